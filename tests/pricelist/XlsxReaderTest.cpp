/*
 * XlsxReader is tested through ReadFixture, which yields either the sheet's rows or the refusal's
 * text and place. Cells are compared field by field against a table: kind, the entry text a user
 * would type, the number format and the formula. The other tests cover row gaps, the decimal
 * separator option, choosing a sheet by name, size and nesting limits, and truncated or
 * byte-damaged files. Any refusal leaves no rows.
 */
#include "XlsxTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using pricelist::SheetCell;
using xlsxtest::ReadFixture;
using Kind = SheetCell::Kind;

// Rows are matched by their sheet number, not by position, because rows missing from the sheet are
// left out. The result is null when the row is absent or the column lies past the row's last cell.
const SheetCell* CellAt(const xlsxtest::ReadResult& result, std::uint32_t row, std::size_t column)
{
    for (const auto& sheetRow : result.rows) {
        if (sheetRow.number == row)
            return column < sheetRow.cells.size() ? &sheetRow.cells[column] : nullptr;
    }
    return nullptr;
}

struct ExpectedCell {
    const char* fixture;
    std::uint32_t row;
    std::size_t column; // 0 is A
    Kind kind;
    const char* entryText;
    const char* numberFormat;
    const char* formula;
};

// Rows are 1-based sheet numbers and columns are 0-based. An empty numberFormat or formula means
// the cell carries none.
const ExpectedCell kCells[] = {
    {"cells.xlsx", 1, 0, Kind::Text, "Item", "", ""},
    // Stored as 0.57999999999999996, as Excel stores a typed 0.58.
    {"cells.xlsx", 1, 1, Kind::Number, "0.58", "", ""},
    {"cells.xlsx", 1, 2, Kind::Number, "5E-324", "", ""},
    // openpyxl stores 16 digits: this is the double next to the smallest normal one.
    {"cells.xlsx", 1, 3, Kind::Number, "2.225073858507201E-308", "", ""},
    {"cells.xlsx", 1, 4, Kind::Boolean, "TRUE", "", ""},
    {"cells.xlsx", 1, 5, Kind::Boolean, "FALSE", "", ""},
    {"cells.xlsx", 1, 6, Kind::Number, "1.234567890123457E23", "", ""},
    {"cells.xlsx", 1, 7, Kind::Number, "0.0000001", "", ""},
    {"cells.xlsx", 1, 8, Kind::Number, "-0.000000123", "", ""},
    {"cells.xlsx", 1, 9, Kind::Number, "100", "", ""},
    {"cells.xlsx", 3, 0, Kind::Number, "13", "0%", ""},
    {"cells.xlsx", 3, 1, Kind::Number, "12.5", "0.0%", ""},
    {"cells.xlsx", 3, 2, Kind::Number, "0.0015", "0.00%", ""},
    // A quoted percent sign is shown, not applied.
    {"cells.xlsx", 3, 3, Kind::Number, "0.13", "0.0\"%\"", ""},
    {"cells.xlsx", 3, 4, Kind::Number, "50", "[Red]0%", ""},
    {"cells.xlsx", 3, 5, Kind::Number, "0.13", "0.00", ""},
    {"cells.xlsx", 5, 0, Kind::Empty, "", "", ""},
    {"cells.xlsx", 5, 1, Kind::Text, "中文", "", ""},
    // openpyxl writes formulas without a result.
    {"cells.xlsx", 5, 4, Kind::Empty, "", "", "B1*2"},
    {"xlsxwriter.xlsx", 1, 0, Kind::Text, "inline", "", ""},
    // Python's xlsxwriter rounds the largest double to 16 digits, beyond the
    // range of doubles; the digits stand as the entry.
    {"xlsxwriter.xlsx", 1, 1, Kind::Text, "1.797693134862316E+308", "", ""},
    {"xlsxwriter.xlsx", 1, 2, Kind::Number, "0.6000000000000001", "", "B2*2"},
    {"xlsxwriter.xlsx", 1, 3, Kind::Text, "ab", "", "\"a\"&\"b\""},
    {"xlsxwriter.xlsx", 2, 0, Kind::Text, "rich text", "", ""},
    {"xlsxwriter.xlsx", 2, 1, Kind::Number, "0.3", "", ""},
    {"xlsxwriter-shared.xlsx", 1, 0, Kind::Text, "rich text", "", ""},
    {"xlsxwriter-shared.xlsx", 1, 1, Kind::Text, "shared", "", ""},
};

TEST(XlsxReader, CellsComeAsAUserWouldTypeThem)
{
    // Each fixture is read once and cached by name, so the many entries of one file share a single
    // read.
    std::map<std::string, xlsxtest::ReadResult> read;
    for (const ExpectedCell& expected : kCells) {
        if (!read.count(expected.fixture))
            read[expected.fixture] = ReadFixture(expected.fixture);
        const auto& result = read[expected.fixture];
        ASSERT_EQ(result.error, "") << expected.fixture;
        const SheetCell* cell = CellAt(result, expected.row, expected.column);
        ASSERT_NE(cell, nullptr) << expected.fixture << " row " << expected.row << " column " << expected.column;
        SCOPED_TRACE(std::string(expected.fixture) + " row " + std::to_string(expected.row) + " column " +
                     std::to_string(expected.column));
        EXPECT_EQ(cell->kind, expected.kind);
        EXPECT_EQ(cell->entryText, expected.entryText);
        EXPECT_EQ(cell->numberFormat, expected.numberFormat);
        EXPECT_EQ(cell->formula, expected.formula);
    }
    // The number keeps the stored double even when the entry text is shortened: the stored
    // 0.57999999999999996 equals the literal 0.58. A percentage cell's number is the stored
    // fraction, 0.13, while its text is 13.
    const SheetCell* stored = CellAt(read["cells.xlsx"], 1, 1);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->number, 0.58);
    const SheetCell* percentage = CellAt(read["cells.xlsx"], 3, 0);
    ASSERT_NE(percentage, nullptr);
    EXPECT_EQ(percentage->number, 0.13);
}

TEST(XlsxReader, MissingRowsAreLeftOutAndMissingCellsAreEmpty)
{
    const auto result = ReadFixture("cells.xlsx");
    ASSERT_EQ(result.error, "");
    std::vector<std::uint32_t> numbers;
    for (const auto& row : result.rows)
        numbers.push_back(row.number);
    // Rows 2 and 4 hold nothing and are absent. Row 5 is filled up to its formula cell in column
    // E, five cells in all, and the gaps before it come back as Empty.
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 3, 5}));
    ASSERT_EQ(result.rows[2].cells.size(), 5u);
    for (const std::size_t gap : {0u, 2u, 3u})
        EXPECT_EQ(result.rows[2].cells[gap].kind, Kind::Empty) << gap;
}

TEST(XlsxReader, NumbersWithTheDecimalSeparatorInForce)
{
    pricelist::XlsxReadOptions comma;
    comma.decimalSeparator = ',';
    const auto result = ReadFixture("cells.xlsx", comma);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(CellAt(result, 1, 1)->entryText, "0,58");
    EXPECT_EQ(CellAt(result, 3, 1)->entryText, "12,5");
    EXPECT_EQ(CellAt(result, 1, 6)->entryText, "1,234567890123457E23");

    pricelist::XlsxReadOptions none;
    none.decimalSeparator = '\0';
    const auto withoutSeparator = ReadFixture("cells.xlsx", none);
    ASSERT_EQ(withoutSeparator.error, "");
    // With no separator the digits are written as an integer and an exponent, just as
    // NumberEntryText does with '\0'. Whole numbers such as 100 are left as they are.
    EXPECT_EQ(CellAt(withoutSeparator, 1, 1)->entryText, "58E-2");
    EXPECT_EQ(CellAt(withoutSeparator, 1, 9)->entryText, "100");
}

TEST(XlsxReader, TheSheetTheUserNames)
{
    pricelist::XlsxReadOptions second;
    second.sheet = "Second";
    const auto result = ReadFixture("cells.xlsx", second);
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.rows.size(), 1u);
    // Only row 2 of the named sheet has content, and it keeps its sheet number.
    EXPECT_EQ(result.rows[0].number, 2u);
    EXPECT_EQ(result.rows[0].cells[1].entryText, "second sheet");

    pricelist::XlsxReadOptions missing;
    missing.sheet = "Third";
    const auto refused = ReadFixture("cells.xlsx", missing);
    EXPECT_NE(refused.error.find("Third"), std::string::npos) << refused.error;
    // The refusal names the missing sheet and lists the workbook's sheet names.
    EXPECT_NE(refused.error.find("价格、Second"), std::string::npos) << refused.error;
}

struct Refusal {
    const char* fixture;
    const char* reason;
    std::uint32_t row;
    std::uint32_t column;
};

TEST(XlsxReader, LimitsRefuseTheWholeFileNamingThePlace)
{
    // A row or column of 0 means the refusal names no place. The row 1048577 and column 16385
    // cases are each one past the sheet's last row or column.
    const Refusal refusals[] = {
        {"bomb.xlsx", "压缩大小的 200 倍", 0, 0},
        {"entity.xlsx", "DTD", 0, 0},
        {"deep.xlsx", "嵌套超过 256 层", 0, 0},
        {"huge-row.xlsx", "第 1048577 行超出工作表的最后一行", 1048577, 0},
        {"wide-column.xlsx", "超出工作表的最后一列", 2, 16385},
        {"long-cell.xlsx", "超过 32767 个字符", 2, 1},
        {"bad-before-misplaced.xlsx", "数字“1x”不是数字", 2, 1},
    };
    for (const Refusal& refusal : refusals) {
        const auto result = ReadFixture(refusal.fixture);
        SCOPED_TRACE(refusal.fixture);
        // ReadAll clears the rows on any refusal, so the whole file is refused, never partly read.
        EXPECT_TRUE(result.rows.empty());
        EXPECT_NE(result.error.find(refusal.reason), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(refusal.fixture), std::string::npos) << result.error;
        EXPECT_EQ(result.errorRow, refusal.row);
        EXPECT_EQ(result.errorColumn, refusal.column);
    }
    const auto longest = ReadFixture("longest-cell.xlsx");
    ASSERT_EQ(longest.error, "");
    // A cell at the 32767-character limit is still read. Its UTF-8 text is three bytes per
    // character here, 98301 bytes in all.
    EXPECT_EQ(CellAt(longest, 2, 0)->entryText.size(), 32767u * std::strlen("价"));

    pricelist::XlsxReadOptions small;
    // Lowering maxMemberBytes to 1000 makes even the small fixture exceed the per-member cap.
    small.limits.maxMemberBytes = 1000;
    const auto capped = ReadFixture("cells.xlsx", small);
    EXPECT_NE(capped.error.find("超过 1000 字节"), std::string::npos) << capped.error;
}

TEST(XlsxReader, TruncatedAndDamagedFilesAreRefusedWithoutACrash)
{
    const std::string whole = xlsxtest::ReadBytes(xlsxtest::Fixture("cells.xlsx"));
    const auto half = xlsxtest::ReadAll(whole.substr(0, whole.size() / 2), "half.xlsx");
    EXPECT_NE(half.error.find("half.xlsx"), std::string::npos) << half.error;
    EXPECT_NE(half.error.find("不完整"), std::string::npos) << half.error;
    // Prefixes grow in steps of 61 bytes, starting with the empty file, and every one must be
    // refused.
    for (std::size_t length = 0; length < whole.size(); length += 61) {
        const auto cut = xlsxtest::ReadAll(whole.substr(0, length), "cut.xlsx");
        EXPECT_NE(cut.error, "") << length;
    }
    // Bytes changed in turn: each file is read or refused by name, never a
    // crash (a changed date or padding byte still reads).
    std::size_t refused = 0;
    for (std::size_t at = 0; at < whole.size(); at += 7) {
        std::string damaged = whole;
        // XOR with 0x5A always changes the byte, so each damaged copy differs from the whole file
        // at exactly one place.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        const auto result = xlsxtest::ReadAll(damaged, "damaged.xlsx");
        if (!result.error.empty()) {
            ++refused;
            // A start position of 0 for rfind makes this a starts-with test: the message must open
            // with the file's name.
            EXPECT_EQ(result.error.rfind("damaged.xlsx", 0), 0u) << result.error;
        }
    }
    EXPECT_GT(refused, 0u);
}

} // namespace
