#pragma once
// CSV as RFC 4180 writes it: CRLF line ends, a field quoted when it holds
// the delimiter, a quote or a line break. Rows the reader skipped as empty
// come back as empty lines, so every row keeps its number.
#include "ByteStreams.h"
#include "Sheet.h"
#include "TextEncoding.h"

#include <string>

namespace pricelist {

struct CsvWriteOptions {
    char delimiter = ',';
    TextEncoding encoding = TextEncoding::Utf8; // UTF-8 with a byte-order mark, so Excel opens it right
};

class CsvWriter : public SheetWriter {
public:
    // `fileName` names the output in refusals.
    CsvWriter(ByteSink& sink, const CsvWriteOptions& options, std::string fileName = {});

    void write(const SheetRow& row, const std::vector<SheetCell>& added) override;
    void finish() override;
    bool formatsApart() const override { return true; }
    void format(std::uint32_t previousRow, const SheetRow& row, const std::vector<SheetCell>& added,
                std::string& bytes) const override;
    void writeBytes(const std::string& bytes) override;

private:
    void field(const std::string& text, std::uint32_t row, std::size_t column, std::string& out,
               std::string& encoded) const;
    void flushIfFull();

    ByteSink& sink_;
    CsvWriteOptions options_;
    std::string fileName_;
    std::string buffer_;
    std::uint32_t lastRow_ = 0;
};

} // namespace pricelist
