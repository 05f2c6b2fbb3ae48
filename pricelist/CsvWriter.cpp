#include "CsvWriter.h"

#include "Gb18030.h"

namespace pricelist {

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

} // namespace

CsvWriter::CsvWriter(ByteSink& sink, const CsvWriteOptions& options) : sink_(sink), options_(options)
{
    if (options_.encoding == TextEncoding::Utf8)
        buffer_.append(kUtf8ByteOrderMark);
}

void CsvWriter::field(const std::string& text)
{
    bool quote = false;
    for (char c : text)
        if (c == options_.delimiter || c == '"' || c == '\n' || c == '\r') {
            quote = true;
            break;
        }
    const std::string* bytes = &text;
    if (options_.encoding == TextEncoding::Gb18030) {
        encoded_.clear();
        EncodeGb18030(text, encoded_);
        bytes = &encoded_;
    }
    if (!quote) {
        buffer_.append(*bytes);
        return;
    }
    // A quote is one byte in GB18030 too: no multi-byte code holds 0x22.
    buffer_ += '"';
    for (char c : *bytes) {
        if (c == '"')
            buffer_ += '"';
        buffer_ += c;
    }
    buffer_ += '"';
}

void CsvWriter::flushIfFull()
{
    if (buffer_.size() >= kFlushSize) {
        sink_.write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
}

void CsvWriter::write(const SheetRow& row, const std::vector<SheetCell>& added)
{
    for (++lastRow_; lastRow_ < row.number; ++lastRow_)
        buffer_.append("\r\n");
    bool first = true;
    for (const SheetCell& cell : row.cells) {
        if (!first)
            buffer_ += options_.delimiter;
        first = false;
        field(cell.entryText);
    }
    for (const SheetCell& cell : added) {
        if (!first)
            buffer_ += options_.delimiter;
        first = false;
        field(cell.entryText);
    }
    buffer_.append("\r\n");
    flushIfFull();
}

void CsvWriter::finish()
{
    sink_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
}

} // namespace pricelist
