// CSV read as spreadsheet exporters write it (files made by Python's csv
// module at test time), refused with the place of the fault, and written
// back so that it reads the same.
#include "CsvReader.h"
#include "CsvWriter.h"
#include "PriceListTexts.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

using fixtures::ReadRow;
using pricelist::TextEncoding;

namespace {

// Two hex digits per byte; a trailing odd digit is ignored, and std::stoi throws on non-hex text.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Each line of expected.txt is tab-separated: the row number in decimal, then each cell's bytes in
// hex. If the file is missing the stream fails at once and an empty vector comes back, which the
// size check in the test then catches.
std::vector<ReadRow> ExpectedRows()
{
    std::vector<ReadRow> rows;
    std::ifstream in(fixtures::Folder() + "/expected.txt");
    std::string line;
    while (std::getline(in, line)) {
        ReadRow row{0, {}};
        std::size_t start = 0;
        bool first = true;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            // The last field has no tab after it and runs to the end of the line.
            const std::string field = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (first)
                row.number = static_cast<std::uint32_t>(std::stoul(field));
            else
                row.cells.push_back(FromHex(field));
            first = false;
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        rows.push_back(row);
    }
    return rows;
}

// A fixture file, the delimiter to read it with, and the encoding the reader should detect in it.
struct Variant {
    const char* file;
    char delimiter;
    TextEncoding detected;
};

const Variant kVariants[] = {
    {"utf8-lf.csv", ',', TextEncoding::Utf8},
    {"utf8-bom-crlf.csv", ',', TextEncoding::Utf8},
    {"gb18030-crlf.csv", ',', TextEncoding::Gb18030},
    {"semicolon.csv", ';', TextEncoding::Utf8},
};

class WrittenByPython : public ::testing::TestWithParam<Variant> {};

} // namespace

// Each file is read twice, once with the encoding left to detection (nullopt) and once with it
// named; both reads must give the same rows. Progress must reach 1.0 once every row is read.
TEST_P(WrittenByPython, ReadsAsWrittenWithTheEncodingChosenOrNamed)
{
    const Variant& variant = GetParam();
    const std::string bytes = fixtures::ReadFile(fixtures::Folder() + "/" + variant.file);
    ASSERT_FALSE(bytes.empty()) << "the test command writes the fixtures";
    const std::vector<ReadRow> expected = ExpectedRows();
    ASSERT_EQ(expected.size(), 6u);

    pricelist::MemorySource source(bytes);
    pricelist::CsvReader detecting(source, variant.file, {variant.delimiter, std::nullopt});
    EXPECT_EQ(detecting.encoding(), variant.detected);
    EXPECT_EQ(fixtures::ReadAll(detecting), expected);
    EXPECT_DOUBLE_EQ(detecting.progress(), 1.0);

    EXPECT_EQ(fixtures::ReadCsv(bytes, {variant.delimiter, variant.detected}), expected);
}

// Each file is written back in both encodings. Only the UTF-8 output starts with the byte order
// mark, and reading either output with its encoding named gives the expected rows.
TEST_P(WrittenByPython, WrittenBackReadsTheSameInEitherEncoding)
{
    const Variant& variant = GetParam();
    const std::string bytes = fixtures::ReadFile(fixtures::Folder() + "/" + variant.file);
    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Gb18030}) {
        pricelist::MemorySource source(bytes);
        pricelist::CsvReader reader(source, variant.file, {variant.delimiter, std::nullopt});
        pricelist::StringSink sink;
        pricelist::CsvWriter writer(sink, {variant.delimiter, encoding});
        pricelist::SheetRow row;
        while (reader.next(row))
            writer.write(row, {});
        writer.finish();
        EXPECT_EQ(sink.bytes.rfind("\xEF\xBB\xBF", 0) == 0, encoding == TextEncoding::Utf8);
        EXPECT_EQ(fixtures::ReadCsv(sink.bytes, {variant.delimiter, encoding}), ExpectedRows());
    }
}
INSTANTIATE_TEST_SUITE_P(Fixtures, WrittenByPython, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return "variant" + std::to_string(info.index); });

TEST(CsvReader, TakesLfCrlfAndCrAndSkipsEmptyRowsKeepingTheirNumbers)
{
    EXPECT_EQ(fixtures::ReadCsv("a,b\r\nc\rd\n\n,\r\n\"\"\ne,"),
              (std::vector<ReadRow>{{1, {"a", "b"}}, {2, {"c"}}, {3, {"d"}}, {7, {"e", ""}}}));
    // A CR at the end of one read and its LF at the start of the next: one
    // line break, no empty row between.
    std::string big;
    // 2^19 − 1 lines of "x\n" fill 2^20 − 2 bytes, so the next "x" is byte 2^20 − 2 and the CR
    // byte 2^20 − 1, the last of the first 2^20; that gives 2^19 + 1 rows in all.
    for (std::size_t i = 0; i + 1 < (1 << 19); ++i)
        big += "x\n";
    big += "x\r\ny";
    ASSERT_EQ(big[(1 << 20) - 1], '\r');
    const std::vector<ReadRow> rows = fixtures::ReadCsv(big);
    ASSERT_EQ(rows.size(), (1u << 19) + 1);
    EXPECT_EQ(rows.back().number, (1u << 19) + 1);
}

TEST(CsvReader, TakesCharactersThatAReadCutsInTwo)
{
    // Each character lands across the end of the first read at every offset.
    const struct {
        std::string bytes;
        TextEncoding encoding;
        std::string text;
    } characters[] = {
        {"价", TextEncoding::Utf8, "价"},
        {"𠀀", TextEncoding::Utf8, "𠀀"},
        {"\xBC\xDB", TextEncoding::Gb18030, "价"},
        {"\x95\x32\x82\x36", TextEncoding::Gb18030, "𠀀"},
    };
    for (const auto& c : characters) {
        // before is how many of the character's bytes fall inside the first 2^20. The "x\n" lines
        // and the padding of 'y's end exactly at 2^20 − before, so each split point inside the
        // character is tried.
        for (std::size_t before = 1; before < c.bytes.size(); ++before) {
            std::string bytes;
            while (bytes.size() + 2 < (1u << 20) - before)
                bytes += "x\n";
            bytes.append((1u << 20) - before - bytes.size(), 'y');
            bytes += c.bytes + "\n";
            const std::vector<ReadRow> rows = fixtures::ReadCsv(bytes, {',', c.encoding});
            ASSERT_FALSE(rows.empty());
            const std::string& last = rows.back().cells.at(0);
            // The substring takes the last 'y' of the padding and the character, so a lost or
            // doubled byte at the split shows up here.
            EXPECT_EQ(last.substr(last.size() - c.text.size() - 1), "y" + c.text) << before;
        }
    }
}

TEST(CsvReader, RefusesNamingTheFileRowAndColumn)
{
    using pricelist::kMaxCellCharacters;
    std::string manyRows;
    // kMaxRows + 1 rows of "a", one more than allowed.
    for (std::uint32_t i = 0; i <= pricelist::kMaxRows; ++i)
        manyRows += "a\n";
    std::string manyColumns; // as many as a worksheet has
    // Exactly kMaxColumns cells; the case below adds ",a" to go one over.
    for (std::uint32_t i = 1; i < pricelist::kMaxColumns; ++i)
        manyColumns += "a,";
    manyColumns += "a";
    std::string wideCharacters; // two UTF-16 units each
    // kMaxCellCharacters / 2 + 1 of these are fewer code points than the limit but more UTF-16
    // units, so the limit counts units.
    for (std::uint32_t i = 0; i < kMaxCellCharacters / 2 + 1; ++i)
        wideCharacters += "𠀀";

    const struct {
        const char* name;
        std::string bytes;
        std::optional<TextEncoding> encoding;
        std::uint32_t row, column;
        std::string reason;
    } cases[] = {
        {"unclosed quote", "a,b\nc,\"de\nf", std::nullopt, 2, 2, std::string(pricelist::texts::kUnclosedQuote)},
        {"text after a closing quote", "a,\"b\"c", std::nullopt, 1, 2, std::string(pricelist::texts::kTextAfterQuote)},
        {"invalid UTF-8", "a,b\nc,d\xFF", TextEncoding::Utf8, 2, 2, std::string(pricelist::texts::kInvalidUtf8)},
        {"invalid GB18030", "a\n\"x\",\x81\x20", TextEncoding::Gb18030, 2, 2,
         std::string(pricelist::texts::kInvalidGb18030)},
        {"GB18030 cut short", "a,\x81\x30", TextEncoding::Gb18030, 1, 2, std::string(pricelist::texts::kInvalidGb18030)},
        {"cell too long", "a\nb," + std::string(kMaxCellCharacters + 1, 'x'), std::nullopt, 2, 2,
         pricelist::texts::CellTooLong(kMaxCellCharacters)},
        {"cell too long in UTF-16 units", wideCharacters, std::nullopt, 1, 1,
         pricelist::texts::CellTooLong(kMaxCellCharacters)},
        {"cell of quotes too long", "\"" + std::string(10 * kMaxCellCharacters, '"'), std::nullopt, 1, 1,
         pricelist::texts::CellTooLong(kMaxCellCharacters)},
        {"too many columns", manyColumns + ",a", std::nullopt, 1, pricelist::kMaxColumns + 1,
         pricelist::texts::TooManyColumns(pricelist::kMaxColumns)},
        {"too many rows", manyRows, std::nullopt, pricelist::kMaxRows + 1, 0,
         pricelist::texts::TooManyRows(pricelist::kMaxRows)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            fixtures::ReadCsv(c.bytes, {',', c.encoding});
            ADD_FAILURE() << "not refused";
        } catch (const pricelist::SheetError& error) {
            EXPECT_EQ(error.file(), "test.csv");
            EXPECT_EQ(error.row(), c.row);
            EXPECT_EQ(error.column(), c.column);
            EXPECT_EQ(error.reason(), c.reason);
            // what() begins with the file name, a full-width comma and the row number as "第 n 行".
            EXPECT_EQ(std::string(error.what()).rfind("test.csv，第 " + std::to_string(c.row) + " 行", 0), 0u)
                << error.what();
        }
    }
    // At the limits themselves nothing is refused.
    EXPECT_EQ(fixtures::ReadCsv(std::string(kMaxCellCharacters, 'x')).size(), 1u);
    EXPECT_EQ(fixtures::ReadCsv(manyColumns).at(0).cells.size(), pricelist::kMaxColumns);
}

// Default options write UTF-8 with a byte order mark and CRLF line ends.
TEST(CsvWriter, QuotesOnlyWhatNeedsItAndKeepsEmptyRows)
{
    pricelist::StringSink sink;
    pricelist::CsvWriter writer(sink, {});
    pricelist::SheetRow row{1, {}};
    for (const char* text : {"plain", " spaced ", "a,b", "say \"x\"", "two\nlines", ""}) {
        pricelist::SheetCell cell;
        cell.entryText = text;
        row.cells.push_back(cell);
    }
    writer.write(row, {});
    row.number = 4;
    row.cells.resize(1);
    pricelist::SheetCell added;
    added.entryText = "11.42891101";
    // The second argument's cells follow the row's own cells, so this row becomes "plain", the
    // added text, and an empty cell.
    writer.write(row, {added, {}});
    writer.finish();
    // Only cells with the delimiter, a quote or a line break are quoted, with inner quotes
    // doubled, and spaces stay unquoted. Rows 2 and 3 were never written, so two empty lines keep
    // row 4 on the fourth line.
    EXPECT_EQ(sink.bytes, "\xEF\xBB\xBFplain, spaced ,\"a,b\",\"say \"\"x\"\"\",\"two\nlines\",\r\n\r\n\r\nplain,11.42891101,\r\n");
}
