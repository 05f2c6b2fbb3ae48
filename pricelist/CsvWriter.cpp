/*
 * Writes rows as CSV into a buffer and hands the buffer to the sink once it reaches a megabyte,
 * and again on finish. Each row is one CRLF-ended line, and gaps in row numbers become empty lines
 * so that the numbers come back on reading. UTF-8 output starts with a byte order mark. GB18030
 * output transcodes each field and refuses a character it cannot encode with a SheetError naming
 * the row and a one-based column. Fields holding the delimiter, a quote or a line break are
 * quoted, with inner quotes doubled.
 */
#include "CsvWriter.h"

#include "Gb18030.h"
#include "PriceListTexts.h"

namespace pricelist {

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

} // namespace

CsvWriter::CsvWriter(ByteSink& sink, const CsvWriteOptions& options, std::string fileName)
    : sink_(sink), options_(options), fileName_(std::move(fileName))
{
    buffer_.reserve(1 << 16);
    if (options_.encoding == TextEncoding::Utf8)
        buffer_.append(kUtf8ByteOrderMark);
}

void CsvWriter::field(const std::string& text, std::uint32_t row, std::size_t column, std::string& out,
                      std::string& encoded) const
{
    bool quote = false;
    // Whether to quote is decided on the UTF-8 text, before any transcoding.
    for (char c : text)
        if (c == options_.delimiter || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    const std::string* bytes = &text;
    if (options_.encoding == TextEncoding::Gb18030) {
        encoded.clear();
        if (!EncodeGb18030(text, encoded))
            throw SheetError(fileName_, row, static_cast<std::uint32_t>(column + 1),
                             std::string(texts::kNotInGb18030));
        bytes = &encoded;
    }
    if (!quote) {
        out.append(*bytes);
        return;
    }
    // A quote is one byte in GB18030 too: no multi-byte code holds 0x22.
    out += '"';
    for (char c : *bytes) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void CsvWriter::flushIfFull()
{
    if (buffer_.size() >= kFlushSize) {
        sink_.write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
}

void CsvWriter::format(std::uint32_t previousRow, const SheetRow& row, const std::vector<SheetCell>& added,
                       std::string& bytes) const
{
    // With previousRow 3 and row 6, two empty lines stand for rows 4 and 5.
    for (std::uint32_t skipped = previousRow + 1; skipped < row.number; ++skipped)
        bytes.append("\r\n");
    std::string encoded;
    std::size_t column = 0;
    // The added cells follow the row's own cells on the same line and continue its column count.
    for (const std::vector<SheetCell>* cells : {&row.cells, &added})
        for (const SheetCell& cell : *cells) {
            if (column > 0)
                bytes += options_.delimiter;
            field(cell.entryText, row.number, column++, bytes, encoded);
        }
    bytes.append("\r\n");
}

void CsvWriter::write(const SheetRow& row, const std::vector<SheetCell>& added)
{
    format(lastRow_, row, added, buffer_);
    // The gap before the next row is counted from this number.
    lastRow_ = row.number;
    flushIfFull();
}

void CsvWriter::writeBytes(const std::string& bytes)
{
    // A batch's bytes are many rows: they go out without another copy.
    if (!buffer_.empty()) {
        sink_.write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    sink_.write(bytes.data(), bytes.size());
}

void CsvWriter::finish()
{
    // Rows still in the buffer reach the sink only here, so a writer needs finish after its last
    // write.
    sink_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
}

} // namespace pricelist
