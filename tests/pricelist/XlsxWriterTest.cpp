/*
 * Tests the XLSX writer by writing rows of sheet cells into an in-memory sink, saving the bytes to
 * a file and reading them back with openpyxl (through the test support helpers) and with the
 * project's own reader. Each test builds rows and hands each one to write together with the cells
 * to append after it. It then calls finish, and only after that are the sink's bytes written out.
 * Cells are compared by A1-style reference, openpyxl type, value repr and number format. The last
 * test runs the whole pricing job on a fixture and checks the columns it adds.
 */
#include "PriceListJob.h"
#include "XlsxTestSupport.h"
#include "XlsxWriter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

using pricelist::SheetCell;
using pricelist::SheetRow;
using Kind = SheetCell::Kind;

// Output files sit beside the fixtures under an "out-" prefix, so ReadFixture("out-<name>") reads
// back what a test wrote.
std::string Output(const std::string& name)
{
    return xlsxtest::Fixture("out-" + name);
}

// The format string is moved into the cell as given; the default leaves it empty.
SheetCell NumberCell(double value, std::string format = {})
{
    SheetCell cell;
    cell.kind = Kind::Number;
    cell.number = value;
    cell.numberFormat = std::move(format);
    return cell;
}

SheetCell TextCell(std::string text)
{
    SheetCell cell;
    cell.kind = Kind::Text;
    cell.entryText = std::move(text);
    return cell;
}

// strtod turns openpyxl's shortest float repr back into the same double, so the comparison below
// checks the value bit for bit rather than as text; trailing characters are not checked because
// the end pointer is null.
double FromRepr(const std::string& repr)
{
    return std::strtod(repr.c_str(), nullptr);
}

TEST(XlsxWriter, RandomDoublesReadBackExactlyInOpenpyxlAndTheReader)
{
    // The fixed seed 1 makes the 3000 values the same on every run, so a failure names a
    // reproducible reference.
    std::mt19937_64 random(1);
    // Edge values come first: the largest magnitudes, the smallest subnormal, the smallest normal,
    // a sum carrying rounding error, a value that needs 17 significant digits, and values whose
    // shortest text has an exponent.
    std::vector<double> values = {DBL_MAX, -DBL_MAX, 0.1 + 0.2, 5e-324, DBL_MIN, 0.57999999999999996, 1e21, 1e-7};
    while (values.size() < 3000) {
        double value;
        // Random 64-bit patterns reinterpreted as doubles cover every sign and exponent range;
        // memcpy does the reinterpretation, and only finite results are kept.
        const std::uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            values.push_back(value);
    }
    const std::string path = Output("doubles.xlsx");
    {
        pricelist::StringSink sink;
        pricelist::XlsxWriter writer(sink, path);
        for (std::size_t i = 0; i < values.size(); ++i) {
            SheetRow row;
            // Row numbers are 1-based and each row has one cell in column A, so values[i] ends up
            // at reference A(i+1).
            row.number = static_cast<std::uint32_t>(i + 1);
            row.cells.push_back(NumberCell(values[i]));
            writer.write(row, {});
        }
        // finish completes the workbook in the sink; the file is written inside this scope, after
        // finish, so openpyxl reads a complete workbook.
        writer.finish();
        xlsxtest::WriteBytes(path, sink.bytes);
    }
    const auto cells = xlsxtest::ReadWithOpenpyxl(path);
    const auto read = xlsxtest::ReadFixture("out-doubles.xlsx");
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.rows.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string reference = "A" + std::to_string(i + 1);
        ASSERT_TRUE(cells.count(reference)) << reference;
        EXPECT_EQ(FromRepr(cells.at(reference).value), values[i]) << reference << " " << cells.at(reference).value;
        EXPECT_EQ(read.rows[i].cells.at(0).number, values[i]) << reference;
    }
}

TEST(XlsxWriter, EveryCellComesBackWithItsKindFollowedByTheAddedCells)
{
    // cells.xlsx holds rows of different cell kinds; the first row of xlsxwriter.xlsx holds
    // formula cells with cached results.
    const auto input = xlsxtest::ReadFixture("cells.xlsx");
    const auto formulas = xlsxtest::ReadFixture("xlsxwriter.xlsx");
    ASSERT_EQ(input.error, "");
    ASSERT_EQ(formulas.error, "");
    const std::string path = Output("cells.xlsx");
    {
        pricelist::StringSink sink;
        pricelist::XlsxWriter writer(sink, path);
        // Four cells go after each input row's last cell: a price, a text beyond double range, a
        // default cell and a message; the default cell writes nothing but still takes its column,
        // so the message lands two columns after the text.
        const std::vector<SheetCell> added = {NumberCell(11.42891101), TextCell("1.8E+308"), SheetCell{},
                                              TextCell("说明")};
        for (const auto& row : input.rows)
            writer.write(row, added);
        // Renumbered to 7 so that it follows every row of cells.xlsx, because the writer rejects a
        // row number that does not increase.
        SheetRow formulaRow = formulas.rows.at(0);
        formulaRow.number = 7;
        writer.write(formulaRow, {});
        writer.finish();
        xlsxtest::WriteBytes(path, sink.bytes);
    }
    const auto cells = xlsxtest::ReadWithOpenpyxl(path);
    struct Expected {
        const char* reference;
        const char* type;
        const char* value;
        const char* numberFormat;
    };
    // Values are openpyxl reprs: strings quoted, booleans as True, formulas with their leading
    // '='. The appended cells start right after each row's last cell, at K1, G3 and F5, and the
    // price gets the eight-decimal format; row 7 was written without appended cells.
    const Expected expected[] = {
        {"A1", "s", "'Item'", "General"},
        {"B1", "n", "0.58", "General"},
        {"C1", "n", "5e-324", "General"},
        {"E1", "b", "True", "General"},
        {"G1", "n", "1.234567890123457e+23", "General"},
        {"A3", "n", "0.13", "0%"},
        {"C3", "n", "1.5e-05", "0.00%"},
        {"D3", "n", "0.13", "0.0\"%\""},
        {"B5", "s", "'中文'", "General"},
        {"E5", "f", "'=B1*2'", "General"},
        // After the row's last cell: the price, a price beyond doubles, an empty price, the message.
        {"K1", "n", "11.42891101", "0.00000000"},
        {"L1", "s", "'1.8E+308'", "General"},
        {"N1", "s", "'说明'", "General"},
        {"G3", "n", "11.42891101", "0.00000000"},
        {"F5", "n", "11.42891101", "0.00000000"},
        {"A7", "s", "'inline'", "General"},
        {"C7", "f", "'=B2*2'", "General"},
        {"D7", "f", "'=\"a\"&\"b\"'", "General"},
    };
    for (const Expected& cell : expected) {
        ASSERT_TRUE(cells.count(cell.reference)) << cell.reference;
        const auto& got = cells.at(cell.reference);
        EXPECT_EQ(got.type, cell.type) << cell.reference;
        EXPECT_EQ(got.value, cell.value) << cell.reference;
        EXPECT_EQ(got.numberFormat, cell.numberFormat) << cell.reference;
    }
    EXPECT_FALSE(cells.count("M1")) << "an empty price is no cell";
    // cells.xlsx has no row 4, and the writer adds no empty row to fill the gap.
    EXPECT_FALSE(cells.count("A4")) << "a missing row stays missing";

    // The cached results come back too, as the reader finds them.
    const auto again = xlsxtest::ReadFixture("out-cells.xlsx");
    ASSERT_EQ(again.error, "");
    // Cell 2 of the last row is C7: its cached 0.6000000000000001 comes back as a number alongside
    // the formula text without its '='; cell 3, D7, brings back its cached string "ab" as entry
    // text.
    const SheetCell& cached = again.rows.back().cells.at(2);
    EXPECT_EQ(cached.kind, Kind::Number);
    EXPECT_EQ(cached.number, 0.6000000000000001);
    EXPECT_EQ(cached.formula, "B2*2");
    EXPECT_EQ(again.rows.back().cells.at(3).entryText, "ab");
}

TEST(XlsxWriter, AnUnfinishedWorkbookLeavesNothing)
{
    const std::string path = Output("unfinished.xlsx");
    pricelist::StringSink sink;
    {
        // The writer is destroyed at the end of this scope without finish having been called.
        pricelist::XlsxWriter writer(sink, path);
        SheetRow row;
        row.number = 1;
        row.cells.push_back(TextCell("never written"));
        writer.write(row, {});
        // A copy with the same row number counts as out of order, so write throws SheetError.
        SheetRow earlier = row;
        EXPECT_THROW(writer.write(earlier, {}), pricelist::SheetError);
    }
    // With finish never called, no bytes reach the sink, and no file whose name contains the
    // output name is left in the fixture folder.
    EXPECT_TRUE(sink.bytes.empty());
    const auto folder = std::filesystem::path(path).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("out-unfinished"), std::string::npos) << entry.path();
}

TEST(XlsxWriter, AReaderLeftMidwayStopsItsParsing)
{
    pricelist::StringSink sink;
    pricelist::XlsxWriter writer(sink, Output("many-rows.xlsx"));
    // 20000 rows give a sheet large enough that a reader stopped after at most 5000 rows has not
    // parsed all of it.
    for (std::uint32_t number = 1; number <= 20000; ++number) {
        SheetRow row;
        row.number = number;
        row.cells = {TextCell("row"), NumberCell(number)};
        writer.write(row, {});
    }
    writer.finish();
    // Each pass opens a fresh reader on the same bytes, reads rowsRead rows and drops the reader
    // mid-sheet; the pass with 0 destroys a reader before its first next, and the test needs each
    // destruction to return.
    for (int rowsRead : {0, 1, 10, 600, 5000}) {
        pricelist::MemorySource source(sink.bytes);
        pricelist::XlsxReader reader(source, "many-rows.xlsx", {});
        SheetRow row;
        for (int i = 0; i < rowsRead; ++i) {
            ASSERT_TRUE(reader.next(row));
            ASSERT_EQ(row.number, static_cast<std::uint32_t>(i + 1));
            ASSERT_EQ(row.cells.at(1).number, i + 1);
        }
    }
}

TEST(XlsxWriter, TheWorkedExampleFromXlsxToXlsx)
{
    const std::string path = Output("worked-example.xlsx");
    // Any earlier output is removed first, so a stale file cannot satisfy the checks.
    std::filesystem::remove(path);
    pricelist::JobOptions options;
    options.inputName = xlsxtest::Fixture("worked-example.xlsx");
    // PriceFile reads the fixture, prices its rows and writes the workbook; the summary counts
    // priced and failed rows, here one and none.
    const auto summary = pricelist::PriceFile(options.inputName, path, options);
    EXPECT_EQ(summary.priced, 1u);
    EXPECT_EQ(summary.failed, 0u);
    const auto cells = xlsxtest::ReadWithOpenpyxl(path);
    // The three prices follow the input's last column at M2 to O2, each a number with the
    // eight-decimal format; the header row gets their captions and a message caption at P1.
    const std::pair<const char*, const char*> prices[] = {
        {"M2", "11.42891101"}, {"N2", "12.08077834"}, {"O2", "12.18803303"}};
    for (const auto& [reference, value] : prices) {
        ASSERT_TRUE(cells.count(reference)) << reference;
        EXPECT_EQ(cells.at(reference).type, "n") << reference;
        EXPECT_EQ(cells.at(reference).value, value) << reference;
        EXPECT_EQ(cells.at(reference).numberFormat, "0.00000000") << reference;
    }
    EXPECT_EQ(cells.at("M1").value, "'FOB价格'");
    EXPECT_EQ(cells.at("P1").value, "'说明'");
    EXPECT_FALSE(cells.count("P2")) << "a priced row has no message";
    // An input value is carried through to the output unchanged.
    EXPECT_EQ(cells.at("H2").value, "8.27");
}

} // namespace
