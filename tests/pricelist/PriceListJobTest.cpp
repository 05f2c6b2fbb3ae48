// Whole sheets through the job: the worked example, one table of rows that
// fail each in one way, thousands of generated rows against CalculatePrices
// itself, and the output file that only ever appears whole.
#include "CalculationRequest.h"
#include "PriceListJob.h"
#include "PriceListTexts.h"
#include "ProgramTexts.h"
#include "RowPricing.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using calc::Letter;
using fixtures::ReadRow;

namespace {

const char* const kWorkedExample[12] = {"100", "17", "17", "10", "100", "10", "500", "8.27", "300", "8", "10", "3"};

std::string CsvLine(const std::vector<std::string>& cells)
{
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += ',';
        if (cells[i].find_first_of(",\"") == std::string::npos) {
            line += cells[i];
            continue;
        }
        line += '"';
        for (char c : cells[i])
            line.append(c == '"' ? 2 : 1, c);
        line += '"';
    }
    return line + "\r\n";
}

std::vector<ReadRow> PriceCsv(const std::string& csv, pricelist::JobOptions options = {},
                              pricelist::JobSummary* summary = nullptr)
{
    pricelist::StringSink sink;
    const pricelist::JobSummary result = pricelist::PriceBytes(csv, "sheet.csv", pricelist::SheetFormat::Csv, sink,
                                                               options);
    if (summary != nullptr)
        *summary = result;
    return fixtures::ReadCsv(sink.bytes);
}

std::vector<std::string> Tail(const ReadRow& row, std::size_t count)
{
    return {row.cells.end() - static_cast<std::ptrdiff_t>(count), row.cells.end()};
}

} // namespace

TEST(PriceListJob, PricesTheWorkedExampleAsTheWindowDoes)
{
    const std::string csv = CsvLine({"货号", "含税单价(A)", "退税率(B)", "增值税率", "D", "E", "F", "G", "H", "I",
                                     "J", "K", "L"})
                            + CsvLine({"X1", "100", "17", "17", "10", "100", "10", "500", "8.27", "300", "8", "10",
                                       "3"});
    pricelist::JobSummary summary;
    const std::vector<ReadRow> rows = PriceCsv(csv, {}, &summary);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Tail(rows[0], 4), (std::vector<std::string>{"FOB价格", "CFR价格", "CFI价格", "说明"}));
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"X1", "100", "17", "17", "10", "100", "10", "500", "8.27",
                                                       "300", "8", "10", "3", "11.42891101", "12.08077834",
                                                       "12.18803303", ""}));
    EXPECT_EQ(summary.rowsRead, 1u);
    EXPECT_EQ(summary.priced, 1u);
    EXPECT_EQ(summary.failed, 0u);
}

TEST(PriceListJob, EmptyRowsComeBackInTheirPlacesOnAnyNumberOfThreads)
{
    // An empty line, the header on line 2, then rows of which every seventh
    // is empty or only delimiters.
    std::string csv = "\r\n货号,A,B,C,D,E,F,G,H,I,J,K,L\r\n";
    std::vector<std::uint32_t> priced = {2};
    for (std::uint32_t r = 0; r < 2000; ++r) {
        if (r % 7 == 3) {
            csv += r % 2 ? "\r\n" : ",,\r\n";
        } else {
            csv += "P,100,17,17,10,100,10,500,8.27,300,8,10,3\r\n";
            priced.push_back(r + 3);
        }
    }
    std::string first;
    for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        pricelist::JobOptions options;
        options.threads = threads;
        pricelist::StringSink sink;
        const pricelist::JobSummary summary
            = pricelist::PriceBytes(csv, "sheet.csv", pricelist::SheetFormat::Csv, sink, options);
        EXPECT_EQ(summary.rowsRead, priced.size() - 1);
        std::vector<std::uint32_t> numbers;
        for (const ReadRow& row : fixtures::ReadCsv(sink.bytes))
            numbers.push_back(row.number);
        EXPECT_EQ(numbers, priced);
        EXPECT_NE(sink.bytes.find("\r\n,,\r\n"), std::string::npos) << "a row of delimiters as it was";
        if (first.empty())
            first = sink.bytes;
        EXPECT_EQ(sink.bytes, first);
    }
}

namespace {

// A reader and a writer that leave the cutting apart and the formatting to
// the job's calling thread, as readers and writers of other formats may.
class WholeRows : public pricelist::SheetReader {
public:
    explicit WholeRows(pricelist::SheetReader& reader) : reader_(reader) {}
    bool next(pricelist::SheetRow& row) override { return reader_.next(row); }
    double progress() const override { return reader_.progress(); }

private:
    pricelist::SheetReader& reader_;
};

class RowByRow : public pricelist::SheetWriter {
public:
    explicit RowByRow(pricelist::SheetWriter& writer) : writer_(writer) {}
    void write(const pricelist::SheetRow& row, const std::vector<pricelist::SheetCell>& added) override
    {
        writer_.write(row, added);
    }
    void finish() override { writer_.finish(); }

private:
    pricelist::SheetWriter& writer_;
};

} // namespace

TEST(PriceListJob, ReadersAndWritersThatWorkRowByRowGiveTheSameSheet)
{
    std::string csv = "货号,A,B,C,D,E,F,G,H,I,J,K,L\r\n";
    for (int r = 0; r < 3000; ++r) {
        if (r % 5 == 2)
            csv += "\r\n";
        else
            csv.append("P").append(std::to_string(r)).append(",100,17,17,10,").append(std::to_string(r % 3))
                .append(",10,500,8.27,300,8,10,3\r\n");
    }
    std::vector<ReadRow> first;
    for (bool wholeRows : {false, true})
        for (bool rowByRow : {false, true})
            for (unsigned threads : {1u, 4u}) {
                SCOPED_TRACE(std::to_string(wholeRows) + std::to_string(rowByRow) + std::to_string(threads));
                pricelist::MemorySource source(csv);
                pricelist::CsvReader csvReader(source, "sheet.csv", {});
                WholeRows whole(csvReader);
                pricelist::StringSink sink;
                pricelist::CsvWriter csvWriter(sink, {});
                RowByRow byRow(csvWriter);
                pricelist::JobOptions options;
                options.threads = threads;
                const pricelist::JobSummary summary = pricelist::PriceSheet(
                    wholeRows ? static_cast<pricelist::SheetReader&>(whole) : csvReader,
                    rowByRow ? static_cast<pricelist::SheetWriter&>(byRow) : csvWriter, options);
                EXPECT_EQ(summary.rowsRead, 2400u);
                EXPECT_EQ(summary.failed, 800u);
                const std::vector<ReadRow> rows = fixtures::ReadCsv(sink.bytes);
                ASSERT_EQ(rows.size(), 2401u);
                if (first.empty())
                    first = rows;
                EXPECT_EQ(rows, first);
            }
}

TEST(PriceListJob, FailedRowsKeepWhatTheWindowKeepsWithTheFirstBadCellNamed)
{
    // The entries stand in reverse order after an item number, so that
    // entry L is in column B and entry A in column M: the first bad cell is
    // the first in the core's letter order, not in the sheet's.
    std::vector<std::string> header = {"货号"};
    for (int i = 11; i >= 0; --i)
        header.push_back(std::string(1, static_cast<char>('A' + i)));
    auto row = [](const char* item, std::initializer_list<std::pair<Letter, const char*>> changes) {
        std::vector<std::string> entries(kWorkedExample, kWorkedExample + 12);
        for (const auto& [letter, text] : changes)
            entries[static_cast<std::size_t>(letter)] = text;
        std::vector<std::string> cells = {item};
        cells.insert(cells.end(), entries.rbegin(), entries.rend());
        return cells;
    };
    const std::string missing(form::kMissingValueMessage);
    const struct {
        std::vector<std::string> cells;
        std::vector<std::string> added; // FOB, CFR, CFI, 说明
    } table[] = {
        {row("priced", {}), {"11.42891101", "12.08077834", "12.18803303", ""}},
        {row("empty cell", {{Letter::G, ""}}), {"", "", "", "G3: " + missing}},
        {row("bad texts in L and D", {{Letter::L, "x"}, {Letter::D, "1,234.50"}}),
         {"", "", "", "J4: '1,234.50' is not a valid floating point value."}},
        {row("division by zero", {{Letter::E, "0"}}), {"", "", "", "Floating point division by zero."}},
        {row("CFI alone", {{Letter::K, "0"}, {Letter::J, "1000"}}),
         {"11.42891101", "12.08077834", "", "Floating point division by zero."}},
        {row("overflow", {{Letter::A, "1e300"}, {Letter::H, "1e-10"}}),
         {"9.40170940170940181E309", "9.68376068376068385E309", "", "Floating point overflow."}},
        {row("too large to store", {{Letter::G, "1e400"}}), {"", "", "", "G8: Floating point overflow."}},
        {{"short row", "3", "10"}, {"", "", "", "M9: " + missing}}, // A, in column M, is missing first
    };
    std::string csv = CsvLine(header);
    for (const auto& entry : table)
        csv += CsvLine(entry.cells);

    pricelist::JobSummary summary;
    const std::vector<ReadRow> rows = PriceCsv(csv, {}, &summary);
    ASSERT_EQ(rows.size(), std::size(table) + 1);
    for (std::size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(table[i].cells[0]);
        const ReadRow& read = rows[i + 1];
        EXPECT_EQ(read.number, i + 2);
        ASSERT_EQ(read.cells.size(), header.size() + 4);
        // The row's own cells as they were, a short row filled up to the header.
        for (std::size_t c = 0; c < header.size(); ++c)
            EXPECT_EQ(read.cells[c], c < table[i].cells.size() ? table[i].cells[c] : "");
        EXPECT_EQ(Tail(read, 4), table[i].added);
    }
    EXPECT_EQ(summary.priced, 1u);
    EXPECT_EQ(summary.failed, std::size(table) - 1);
    ASSERT_FALSE(summary.failures.empty());
    EXPECT_EQ(summary.failures[0], (std::pair<std::string, std::uint64_t>{"Floating point division by zero.", 2}));
}

TEST(PriceListJob, PriceCellsHoldTheNearestDoubleOrTheTextBeyondTheRange)
{
    const calc::NumberFormatSettings point;
    const calc::NumberFormatSettings comma{',', '.'};
    pricelist::SheetCell cell = pricelist::PriceCell("11.42891101", point);
    EXPECT_EQ(cell.kind, pricelist::SheetCell::Kind::Number);
    EXPECT_EQ(cell.number, 11.42891101);
    EXPECT_EQ(cell.entryText, "11.42891101");
    cell = pricelist::PriceCell("-9,37535526", comma);
    EXPECT_EQ(cell.kind, pricelist::SheetCell::Kind::Number);
    EXPECT_EQ(cell.number, -9.37535526);
    EXPECT_EQ(cell.entryText, "-9,37535526");
    cell = pricelist::PriceCell("179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.00000000", point);
    EXPECT_EQ(cell.kind, pricelist::SheetCell::Kind::Number);
    EXPECT_EQ(cell.number, 1.7976931348623157e308);
    cell = pricelist::PriceCell("9.40170940170940181E309", point);
    EXPECT_EQ(cell.kind, pricelist::SheetCell::Kind::Text);
    EXPECT_EQ(cell.entryText, "9.40170940170940181E309");
}

TEST(PriceListJob, GivesTheCoresOwnOutcomeForThousandsOfGeneratedRows)
{
    std::mt19937 random(24);
    const std::vector<std::string> shapes = {"", "0", "1e400", "abc", "1,5", " 7", "1E4999", ".", "-3", "1e-300"};
    auto text = [&](std::size_t letter) -> std::string {
        const unsigned pick = random() % 40;
        if (pick < shapes.size())
            return shapes[pick];
        char value[32];
        std::snprintf(value, sizeof value, pick % 3 ? "%.2f" : "%.0f",
                      std::uniform_real_distribution(0.0, letter == 9 ? 20.0 : 1000.0)(random));
        return value;
    };
    std::vector<calc::EntrySet> sets(3000);
    std::string csv = "货号,A,B,C,D,E,F,G,H,I,J,K,L\r\n";
    for (std::size_t r = 0; r < sets.size(); ++r) {
        std::vector<std::string> cells = {"P" + std::to_string(r)};
        for (std::size_t i = 0; i < calc::kLetterCount; ++i) {
            sets[r].texts[i] = text(i);
            cells.push_back(sets[r].texts[i]);
        }
        csv += CsvLine(cells);
    }
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        pricelist::JobOptions options;
        options.threads = threads;
        const std::vector<ReadRow> rows = PriceCsv(csv, options);
        ASSERT_EQ(rows.size(), sets.size() + 1);
        std::size_t failed = 0;
        for (std::size_t r = 0; r < sets.size(); ++r) {
            const ReadRow& row = rows[r + 1];
            ASSERT_EQ(row.cells.at(0), "P" + std::to_string(r)) << "rows out of order";
            const calc::CalculationOutcome outcome = calc::CalculatePrices(sets[r], calc::NumberFormatSettings{});
            EXPECT_EQ(row.cells.at(13), outcome.results.fob.value_or(""));
            EXPECT_EQ(row.cells.at(14), outcome.results.cfr.value_or(""));
            EXPECT_EQ(row.cells.at(15), outcome.results.cfi.value_or(""));
            const std::string& said = row.cells.at(16);
            const std::string message = outcome.kind == calc::CalculationOutcome::MissingValue
                                            ? std::string(form::kMissingValueMessage)
                                        : outcome.kind == calc::CalculationOutcome::Failed
                                            ? form::ErrorBoxText(outcome.message)
                                            : "";
            failed += !message.empty();
            ASSERT_GE(said.size(), message.size());
            EXPECT_EQ(said.substr(said.size() - message.size()), message);
            // A reference names a cell of this row whose text the
            // conversion's message quotes.
            const std::string reference = said.substr(0, said.size() - message.size());
            if (!reference.empty() && message.front() == '\'') {
                const std::size_t column = static_cast<std::size_t>(reference[0] - 'A');
                EXPECT_EQ(reference.substr(1), std::to_string(r + 2) + ": ");
                EXPECT_EQ(message.substr(0, row.cells.at(column).size() + 2), "'" + row.cells.at(column) + "'");
            }
        }
        EXPECT_GT(failed, sets.size() / 10);
        EXPECT_LT(failed, sets.size());
    }
}

TEST(PriceListJob, RefusesBeforeAnyRowWhatNoRowCouldBePricedWith)
{
    const std::string csv = "A,B,C,D,E,F,G,I,J,K,L\r\n1,2,3,4,5,6,7,8,9,10,11\r\n";
    pricelist::JobOptions options;
    options.values[static_cast<std::size_t>(Letter::H)] = "8,27";
    pricelist::StringSink sink;
    try {
        pricelist::PriceBytes(csv, "sheet.csv", pricelist::SheetFormat::Csv, sink, options);
        FAIL() << "not refused";
    } catch (const pricelist::EntryColumnsError& error) {
        EXPECT_EQ(error.problems(), std::vector<std::string>{pricelist::texts::BadValue(
                                        'H', "'8,27' is not a valid floating point value.")});
    }
    EXPECT_TRUE(sink.bytes.empty());
    EXPECT_THROW(pricelist::PriceBytes("\r\n,,\r\n", "empty.csv", pricelist::SheetFormat::Csv, sink, {}),
                 pricelist::SheetError);
    EXPECT_THROW(pricelist::PriceBytes(csv, "sheet.txt", pricelist::SheetFormat::Csv, sink, options),
                 pricelist::SheetError);
}

namespace {

class OutputFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path()
                  / ("pricelist-job-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
                     + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::string csv = "货号,A,B,C,D,E,F,G,H,I,J,K,L\r\n";
        for (int r = 0; r < 20000; ++r)
            csv.append("P").append(std::to_string(r)).append(",100,17,17,10,100,10,500,8.27,300,8,10,3\r\n");
        write("input.csv", csv);
        write("输出.csv", "an earlier output");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder_ / fixtures::Utf8Path(name), std::ios::binary) << bytes;
    }
    std::string path(const std::string& name) const { return fixtures::Utf8Name(folder_ / fixtures::Utf8Path(name)); }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            found.push_back(fixtures::Utf8Name(entry.path().filename()));
        std::sort(found.begin(), found.end());
        return found;
    }

    std::filesystem::path folder_;
};

} // namespace

TEST_F(OutputFolder, ACompleteRunReplacesTheOutputWhole)
{
    const pricelist::JobSummary summary = pricelist::PriceFile(path("input.csv"), path("输出.csv"), {});
    EXPECT_EQ(summary.priced, 20000u);
    EXPECT_EQ(names(), (std::vector<std::string>{"input.csv", "输出.csv"}));
    const std::vector<ReadRow> rows = fixtures::ReadCsv(fixtures::ReadFile(path("输出.csv")));
    ASSERT_EQ(rows.size(), 20001u);
    EXPECT_EQ(rows.back().cells.at(15), "12.18803303");
}

TEST_F(OutputFolder, ACancelledRunLeavesNoOutputAndTheEarlierOneUntouched)
{
    std::atomic<bool> cancel{false};
    std::uint64_t seen = 0;
    pricelist::JobHooks hooks;
    hooks.cancel = &cancel;
    hooks.progress = [&](const pricelist::JobProgress& progress) {
        seen = progress.rowsRead;
        cancel = progress.rowsRead >= 5000;
    };
    EXPECT_THROW(pricelist::PriceFile(path("input.csv"), path("输出.csv"), {}, hooks), pricelist::JobCancelled);
    EXPECT_GE(seen, 5000u);
    EXPECT_LT(seen, 20000u);
    EXPECT_EQ(names(), (std::vector<std::string>{"input.csv", "输出.csv"}));
    EXPECT_EQ(fixtures::ReadFile(path("输出.csv")), "an earlier output");
    EXPECT_THROW(pricelist::PriceFile(path("input.csv"), path("新.csv"), {}, hooks), pricelist::JobCancelled);
    EXPECT_EQ(names(), (std::vector<std::string>{"input.csv", "输出.csv"}));
}

TEST_F(OutputFolder, AFaultMidWayLeavesNoOutputAndTheEarlierOneUntouched)
{
    std::string csv = fixtures::ReadFile(path("input.csv"));
    csv += "P,\"unclosed\r\n";
    write("input.csv", csv);
    try {
        pricelist::PriceFile(path("input.csv"), path("输出.csv"), {});
        FAIL() << "not refused";
    } catch (const pricelist::SheetError& error) {
        EXPECT_EQ(error.row(), 20002u);
        EXPECT_EQ(error.column(), 2u);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"input.csv", "输出.csv"}));
    EXPECT_EQ(fixtures::ReadFile(path("输出.csv")), "an earlier output");
    EXPECT_THROW(pricelist::PriceFile(path("input.csv"), path("input.csv"), {}), pricelist::SheetError);
    EXPECT_THROW(pricelist::PriceFile(path("none.csv"), path("x.csv"), {}), pricelist::SheetError);
    EXPECT_EQ(names(), (std::vector<std::string>{"input.csv", "输出.csv"}));
}
