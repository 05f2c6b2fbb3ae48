#pragma once
// CSV as RFC 4180 has it: quoted fields with delimiters, quotes and line
// breaks; CRLF, LF or CR; a last line without a break. Streams the source in
// pieces; every refusal names the file, the row and the column.
#include "ByteStreams.h"
#include "Sheet.h"
#include "TextEncoding.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pricelist {

inline constexpr std::uint32_t kMaxRows = 1048576;        // a worksheet's rows
inline constexpr std::uint32_t kMaxColumns = 16384;       // a worksheet's columns
inline constexpr std::uint32_t kMaxCellCharacters = 32767; // in UTF-16 units, as spreadsheets count

struct CsvReadOptions {
    char delimiter = ',';
    std::optional<TextEncoding> encoding; // none: chosen from the bytes
};

class CsvReader : public SheetReader {
public:
    // `fileName` names the input in refusals. Without a named encoding the
    // source is read once beforehand to choose it.
    CsvReader(ByteSource& source, std::string fileName, const CsvReadOptions& options);

    bool next(SheetRow& row) override;
    double progress() const override;
    bool parsesApart() const override { return true; }
    bool nextRaw(std::string& raw, std::uint32_t& number) override;
    bool parseRaw(const std::string& raw, std::uint32_t number, SheetRow& row) const override;
    TextEncoding encoding() const { return encoding_; }

private:
    bool fill();
    [[noreturn]] void refuse(std::uint32_t column, const std::string& reason) const;

    ByteSource& source_;
    std::string fileName_;
    char delimiter_;
    TextEncoding encoding_;
    std::uint64_t offset_ = 0;   // next byte of the source to read
    std::string piece_;          // the bytes of one read
    std::string raw_;            // bytes read but not yet decoded
    std::string text_;           // decoded UTF-8 not yet parsed
    std::size_t position_ = 0;   // in text_
    bool sourceEnded_ = false;
    bool invalidText_ = false;   // text_ stops before bytes that are not valid text
    bool skipLineFeed_ = false;  // a record ended in CR; an LF right after it belongs to it
    std::uint32_t nextRow_ = 1;
    std::string record_;
    std::array<bool, 256> special_{}; // the bytes that end an unquoted cell
};

} // namespace pricelist
