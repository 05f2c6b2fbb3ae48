// One OK click end to end: emptiness first, conversion in letter order,
// results delivered up to the failing step.
#include "CalculationRequest.h"

#include "TestRows.h"

#include <gtest/gtest.h>

using calc::CalculatePrices;
using calc::CalculationOutcome;
using calc::EntrySet;
using calc::Letter;

namespace {

// Copies the worked-example texts from test_rows::kWorkedExample into every letter slot, indexed 0
// to kLetterCount - 1; each row and test starts from this set and changes only what it needs.
EntrySet workedExample()
{
    EntrySet entries;
    for (std::size_t i = 0; i < calc::kLetterCount; ++i)
        entries.texts[i] = test_rows::kWorkedExample[i];
    return entries;
}

// Applies the changes in list order over a fresh worked example, so naming a letter twice keeps
// the last text; listing C before B, as one row does, does not change the letter order in which
// the request checks entries.
EntrySet with(std::initializer_list<std::pair<Letter, const char*>> changes)
{
    EntrySet entries = workedExample();
    for (const auto& [letter, text] : changes)
        entries[letter] = text;
    return entries;
}

// An absent price is written as nullptr and an expected empty message as "", so a row states which
// results must exist as well as their texts.
struct RequestRow {
    const char* name;
    EntrySet entries;
    CalculationOutcome::Kind kind;
    const char* fob;
    const char* cfr;
    const char* cfi;
    const char* message;
};

// Traced rows: setting K to "0" and J to "1000" still yields the worked example's FOB and CFR
// texts while CFI is absent, so prices before the failing step are delivered; "1e400" for G
// converts but overflows on storing into a double, while "1E4999" is already refused during
// conversion.
const RequestRow kRows[] = {
    {"worked example", workedExample(), CalculationOutcome::Computed, "11.42891101", "12.08077834", "12.18803303", ""},
    {"rebate above VAT gives negative prices", with({{Letter::B, "200"}}), CalculationOutcome::Computed,
     "-9.37535526", "-9.34761592", "-9.43060525", ""},
    {"lone separator is zero", with({{Letter::L, "."}}), CalculationOutcome::Computed, "11.42891101", nullptr,
     nullptr, ""},
    {"empty entry stops before any conversion", with({{Letter::A, "abc"}, {Letter::L, ""}}),
     CalculationOutcome::MissingValue, nullptr, nullptr, nullptr, ""},
    {"blanks are not empty", with({{Letter::D, "   "}}), CalculationOutcome::Failed, nullptr, nullptr, nullptr,
     "'   ' is not a valid floating point value"},
    {"only the first bad entry in letter order", with({{Letter::C, "x"}, {Letter::B, "abc"}}),
     CalculationOutcome::Failed, nullptr, nullptr, nullptr, "'abc' is not a valid floating point value"},
    {"typed full stops are not limited", with({{Letter::E, "1.2.3"}}), CalculationOutcome::Failed, nullptr, nullptr,
     nullptr, "'1.2.3' is not a valid floating point value"},
    {"zero cartons", with({{Letter::E, "0"}}), CalculationOutcome::Failed, nullptr, nullptr, nullptr,
     "Floating point division by zero"},
    {"zero over zero", with({{Letter::H, "0"}, {Letter::A, "0"}, {Letter::G, "0"}}), CalculationOutcome::Failed,
     nullptr, nullptr, nullptr, "Invalid floating point operation"},
    {"CFI fails after FOB and CFR", with({{Letter::K, "0"}, {Letter::J, "1000"}}), CalculationOutcome::Failed,
     "11.42891101", "12.08077834", nullptr, "Floating point division by zero"},
    {"too large for a double on store", with({{Letter::G, "1e400"}}), CalculationOutcome::Failed, nullptr, nullptr,
     nullptr, "Floating point overflow"},
    {"too large for the extended range in conversion", with({{Letter::G, "1E4999"}}), CalculationOutcome::Failed,
     nullptr, nullptr, nullptr, "'1E4999' is not a valid floating point value"},
    {"prices beyond the double range", with({{Letter::A, "1e300"}, {Letter::H, "1e-10"}}),
     CalculationOutcome::Failed, "9.40170940170940181E309", "9.68376068376068385E309", nullptr,
     "Floating point overflow"},
};

class RequestRows : public ::testing::TestWithParam<RequestRow> {};

// A null expectation demands absence; otherwise a missing value is replaced by "<absent>" so the
// failure prints a readable mismatch instead of throwing from value().
void expectText(const std::optional<std::string>& actual, const char* expected, const char* which)
{
    if (expected == nullptr)
        EXPECT_FALSE(actual.has_value()) << which << " should be absent, is " << actual.value_or("");
    else
        EXPECT_EQ(actual.value_or("<absent>"), expected) << which;
}

} // namespace

TEST_P(RequestRows, GiveTheirOutcome)
{
    const RequestRow& row = GetParam();
    const CalculationOutcome outcome = CalculatePrices(row.entries, test_rows::kDefaultFormat);
    EXPECT_EQ(outcome.kind, row.kind);
    // A Computed row with nullptr CFR, the lone separator row, pins only the FOB text, so its CFR
    // and CFI go unchecked; every other row checks all three results.
    if (row.kind != CalculationOutcome::Computed || row.cfr != nullptr) {
        expectText(outcome.results.fob, row.fob, "FOB");
        expectText(outcome.results.cfr, row.cfr, "CFR");
        expectText(outcome.results.cfi, row.cfi, "CFI");
    } else {
        expectText(outcome.results.fob, row.fob, "FOB");
    }
    // Computed and MissingValue rows expect an empty message.
    EXPECT_EQ(outcome.message, row.message);
}
INSTANTIATE_TEST_SUITE_P(Table, RequestRows, ::testing::ValuesIn(kRows), test_rows::NameOfRow());

TEST(CalculatePrices, RepeatedRequestsGiveTheSameTexts)
{
    const CalculationOutcome first = CalculatePrices(workedExample(), test_rows::kDefaultFormat);
    // The outcome is discarded; the equality checks below then show that a division by zero in one
    // call changes nothing in the next.
    CalculatePrices(with({{Letter::E, "0"}}), test_rows::kDefaultFormat); // a failure in between leaves nothing behind
    const CalculationOutcome second = CalculatePrices(workedExample(), test_rows::kDefaultFormat);
    EXPECT_EQ(first.results.fob, second.results.fob);
    EXPECT_EQ(first.results.cfr, second.results.cfr);
    EXPECT_EQ(first.results.cfi, second.results.cfi);
}

// With ',' as the separator given, "8,27" for H reproduces the worked example's prices written
// with commas, while the unchanged worked example is refused on its text "8.27".
TEST(CalculatePrices, ReadsAndWritesWithTheSeparatorItIsGiven)
{
    const calc::NumberFormatSettings comma{',', '.'};
    const CalculationOutcome computed = CalculatePrices(with({{Letter::H, "8,27"}}), comma);
    EXPECT_EQ(computed.kind, CalculationOutcome::Computed);
    EXPECT_EQ(computed.results.fob, "11,42891101");
    EXPECT_EQ(computed.results.cfr, "12,08077834");
    EXPECT_EQ(computed.results.cfi, "12,18803303");
    const CalculationOutcome refused = CalculatePrices(workedExample(), comma);
    EXPECT_EQ(refused.message, "'8.27' is not a valid floating point value");
}

// failedEntry is expected only when an entry's own text fails to become a value, including
// overflow on storing into a double; formula failures and missing entries leave it empty, and
// "1,5" fails under the default format.
TEST(CalculatePrices, NamesTheEntryThatFailedBeforeTheFormulas)
{
    const struct {
        EntrySet entries;
        std::optional<Letter> failed;
    } cases[] = {
        {workedExample(), std::nullopt},
        {with({{Letter::C, "x"}, {Letter::B, "abc"}}), Letter::B},
        {with({{Letter::L, "1,5"}}), Letter::L},
        {with({{Letter::G, "1e400"}}), Letter::G},   // converts, then overflows a double on store
        {with({{Letter::G, "1E4999"}}), Letter::G},  // beyond the extended range
        {with({{Letter::E, "0"}}), std::nullopt},    // the formulas fail, no entry
        {with({{Letter::K, "0"}, {Letter::J, "1000"}}), std::nullopt},
        {with({{Letter::A, ""}}), std::nullopt},     // missing, not failed
    };
    for (const auto& c : cases) {
        const CalculationOutcome outcome = CalculatePrices(c.entries, test_rows::kDefaultFormat);
        // The message is streamed so a wrong letter shows which failure produced it.
        EXPECT_EQ(outcome.failedEntry, c.failed) << outcome.message;
    }
}
