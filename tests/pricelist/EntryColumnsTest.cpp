// Which column gives which entry, from the window's own captions, and the
// mapping refused before any row is priced.
#include "EntryColumns.h"
#include "PriceListTexts.h"

#include <gtest/gtest.h>

using calc::Letter;
using pricelist::EntryOfHeader;

namespace {

// A header as row 1, every title a Text cell.
pricelist::SheetRow Header(std::initializer_list<const char*> titles)
{
    pricelist::SheetRow row{1, {}};
    for (const char* title : titles) {
        pricelist::SheetCell cell;
        cell.kind = pricelist::SheetCell::Kind::Text;
        cell.entryText = title;
        row.cells.push_back(cell);
    }
    return row;
}

// Entry values indexed by letter; letters not given stay empty.
pricelist::EntryValues Values(std::initializer_list<std::pair<Letter, const char*>> given)
{
    pricelist::EntryValues values;
    for (const auto& [letter, text] : given)
        values[static_cast<std::size_t>(letter)] = text;
    return values;
}

} // namespace

TEST(EntryColumns, CaptionsAreTheWindowsLabels)
{
    EXPECT_EQ(pricelist::EntryCaption(Letter::A), "含税单价(A)");
    EXPECT_EQ(pricelist::EntryCaption(Letter::L), "佣金率(L)");
    EXPECT_EQ(pricelist::EntryCaptionWithoutLetter(Letter::K), "保险加成率");
}

TEST(EntryColumns, RecognisesCaptionWithOrWithoutLetterOrTheLetterTrimmed)
{
    // A header names an entry by its full caption, by the caption without its letter, or by the
    // bare letter, after trimming ASCII white space and the ideographic space U+3000. A lower-case
    // letter, full-width parentheses, the wrong letter, part of a caption or a letter with no
    // entry (M) names none.
    const struct {
        const char* header;
        std::optional<Letter> entry;
    } cases[] = {
        {"含税单价(A)", Letter::A}, {"含税单价", Letter::A},        {"A", Letter::A},
        {" 汇率(H)\t", Letter::H},  {"\u3000汇率\u3000", Letter::H}, {"L", Letter::L},
        {"M", std::nullopt},        {"a", std::nullopt},             {"含税单价(B)", std::nullopt},
        {"含税单价（A）", std::nullopt}, {"单价", std::nullopt},     {"", std::nullopt},
        {"FOB价格", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryOfHeader(c.header), c.entry) << c.header;
}

TEST(EntryColumns, MapsColumnsValuesAndPresets)
{
    // Column indices are 0-based and unknown headers such as "货号" are skipped. H comes from the
    // value given, not from a column.
    const pricelist::EntrySources sources = pricelist::MapEntryColumns(
        Header({"货号", "A", "每箱数量", "箱数(E)", "F", "G", "I", "J", "L", "C"}),
        Values({{Letter::H, "8.27"}}));
    EXPECT_EQ(sources.column[static_cast<std::size_t>(Letter::A)], 1u);
    EXPECT_EQ(sources.column[static_cast<std::size_t>(Letter::D)], 2u);
    EXPECT_EQ(sources.column[static_cast<std::size_t>(Letter::C)], 9u);
    EXPECT_FALSE(sources.column[static_cast<std::size_t>(Letter::H)]);
    EXPECT_EQ(sources.value[static_cast<std::size_t>(Letter::H)], "8.27");
    // B and K from the window's presets; C has its column.
    EXPECT_EQ(sources.value[static_cast<std::size_t>(Letter::B)], "17");
    EXPECT_EQ(sources.value[static_cast<std::size_t>(Letter::K)], "10");
}

TEST(EntryColumns, ShowsEveryColumnOfAnEntryAndThePresets)
{
    // Unlike MapEntryColumns, this lists every column an entry appears in (A at 0 and 2) instead
    // of refusing the duplicate.
    const auto columns = pricelist::EntryColumnsOfHeader(Header({"A", "品名", "含税单价", "汇率(H)"}));
    EXPECT_EQ(columns[static_cast<std::size_t>(Letter::A)], (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(columns[static_cast<std::size_t>(Letter::H)], (std::vector<std::uint32_t>{3}));
    EXPECT_TRUE(columns[static_cast<std::size_t>(Letter::B)].empty());
    EXPECT_EQ(pricelist::EntryPreset(Letter::C), "17");
    EXPECT_EQ(pricelist::EntryPreset(Letter::A), std::nullopt);
}

TEST(EntryColumns, RefusesEveryFaultOfTheMappingAtOnce)
{
    try {
        // The three faults are reported together, in letter order: A in two columns (named A and B
        // as a spreadsheet names them), H in column G and also given as a value, and L with no
        // source at all. B has a value and no column, which is no fault.
        pricelist::MapEntryColumns(Header({"A", "含税单价", "D", "E", "F", "G", "H", "I", "J"}),
                                   Values({{Letter::H, "8.27"}, {Letter::B, "13"}}));
        FAIL() << "not refused";
    } catch (const pricelist::EntryColumnsError& error) {
        EXPECT_EQ(error.problems(),
                  (std::vector<std::string>{
                      pricelist::texts::EntryInTwoColumns("含税单价(A)", "A", "B"),
                      pricelist::texts::EntryInColumnAndValue("汇率(H)", "G", 'H'),
                      pricelist::texts::EntryWithoutSource("佣金率(L)", 'L'),
                  }));
    }
}

TEST(EntryColumns, NamesColumnsAsSpreadsheetsDo)
{
    // Bijective base 26: 26 is AA, and 701 = 26 + 676 − 1 is ZZ. For 16383, taking away 702 leaves
    // 15681 = 23 × 676 + 5 × 26 + 3, which gives X, F, D, the last column of a worksheet.
    EXPECT_EQ(pricelist::ColumnName(0), "A");
    EXPECT_EQ(pricelist::ColumnName(25), "Z");
    EXPECT_EQ(pricelist::ColumnName(26), "AA");
    EXPECT_EQ(pricelist::ColumnName(701), "ZZ");
    EXPECT_EQ(pricelist::ColumnName(702), "AAA");
    EXPECT_EQ(pricelist::ColumnName(16383), "XFD");
}
