// Arbitrary bytes through the CSV reader, with the delimiter and encoding
// the first byte picks: no crash, no sanitizer report, every refusal placed
// in the input, and every sheet it accepts written back and read again the
// same.
#include "CsvReader.h"
#include "CsvWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Holds one row's number and cell texts, and compares them as a whole, so a sheet written and read
// again can be matched against the first reading.
struct Row {
    std::uint32_t number;
    std::vector<std::string> cells;
    bool operator==(const Row&) const = default;
};

std::vector<Row> ReadAll(std::string_view bytes, const pricelist::CsvReadOptions& options)
{
    pricelist::MemorySource source(bytes);
    pricelist::CsvReader reader(source, "fuzz.csv", options);
    std::vector<Row> rows;
    pricelist::SheetRow row;
    while (reader.next(row)) {
        // Row numbers start at 1 and rise strictly; gaps are allowed because rows without text are
        // skipped.
        check(row.number >= 1 && (rows.empty() || row.number > rows.back().number));
        check(!row.cells.empty() && row.cells.size() <= pricelist::kMaxColumns);
        Row read{row.number, {}};
        bool anything = false;
        for (const pricelist::SheetCell& cell : row.cells) {
            // A cell is Empty exactly when its text is empty.
            check((cell.kind == pricelist::SheetCell::Kind::Empty) == cell.entryText.empty());
            anything = anything || !cell.entryText.empty();
            read.cells.push_back(cell.entryText);
        }
        // Every row that is returned has text in at least one cell.
        check(anything);
        rows.push_back(read);
    }
    // Once the reader is exhausted, progress must report that the whole source was consumed.
    check(reader.progress() == 1.0);
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static constexpr char kDelimiters[] = {',', ';', '\t', '|'};
    // The low two bits pick the delimiter, bit 2 says whether an encoding is named, and bit 3
    // picks which one. For example, 0x0D gives ';' and GB18030. The CSV itself starts after this
    // byte.
    const char delimiter = kDelimiters[data[0] & 3];
    std::optional<pricelist::TextEncoding> encoding;
    if (data[0] & 4)
        encoding = (data[0] & 8) ? pricelist::TextEncoding::Gb18030 : pricelist::TextEncoding::Utf8;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<Row> rows;
    try {
        rows = ReadAll(bytes, {delimiter, encoding});
    } catch (const pricelist::SheetError& error) {
        check(error.file() == "fuzz.csv");
        // A refused row number can be at most one past the input's byte count.
        check(error.row() >= 1 && error.row() <= bytes.size() + 1);
        return 0;
    }
    // The accepted rows are written in both encodings and read back with the same delimiter. The
    // writer turns gaps in row numbers into empty lines, so the numbers must match as well.
    for (pricelist::TextEncoding written : {pricelist::TextEncoding::Utf8, pricelist::TextEncoding::Gb18030}) {
        pricelist::StringSink sink;
        pricelist::CsvWriter writer(sink, {delimiter, written});
        try {
            for (const Row& row : rows) {
                pricelist::SheetRow sheetRow{row.number, {}};
                for (const std::string& text : row.cells) {
                    pricelist::SheetCell cell;
                    cell.kind = text.empty() ? pricelist::SheetCell::Kind::Empty : pricelist::SheetCell::Kind::Text;
                    cell.entryText = text;
                    sheetRow.cells.push_back(cell);
                }
                writer.write(sheetRow, {});
            }
            writer.finish();
        } catch (const pricelist::SheetError&) {
            // Only GB18030 output may refuse, for a character that GB18030 cannot encode.
            check(written == pricelist::TextEncoding::Gb18030); // a character GB18030 lacks
            continue;
        }
        check(ReadAll(sink.bytes, {delimiter, written}) == rows);
    }
    return 0;
}
