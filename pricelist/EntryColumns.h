#pragma once
// Which column of the sheet, or which shipment-wide value, gives each of the
// twelve entries. A column is an entry's when its header, trimmed, is the
// entry's caption in the calculator window with or without its letter
// ("含税单价(A)", "含税单价") or the letter alone ("A").
#include "PriceFormulas.h"
#include "Sheet.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pricelist {

// The caption of the entry's label in the calculator window's layout.
std::string_view EntryCaption(calc::Letter letter);
// The caption without its "(A)".
std::string_view EntryCaptionWithoutLetter(calc::Letter letter);
char LetterChar(calc::Letter letter);
std::optional<calc::Letter> LetterFromChar(char letter);

// The entry a header names; none for any other column.
std::optional<calc::Letter> EntryOfHeader(std::string_view header);

// Shipment-wide texts by entry; an empty optional is no value.
using EntryValues = std::array<std::optional<std::string>, calc::kLetterCount>;

struct EntrySources {
    // 0-based column index in the sheet, or none when the entry's text is
    // `values[letter]` for every row.
    std::array<std::optional<std::uint32_t>, calc::kLetterCount> column;
    std::array<std::string, calc::kLetterCount> value;
};

// Every problem of the mapping at once, before any row is priced.
class EntryColumnsError : public std::runtime_error {
public:
    explicit EntryColumnsError(std::vector<std::string> problems);
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::vector<std::string> problems_;
};

// Every column whose header names the entry, by entry: what a view shows
// as recognised before the user gives the values the sheet lacks.
std::array<std::vector<std::uint32_t>, calc::kLetterCount> EntryColumnsOfHeader(const SheetRow& header);

// The window's preset text of an entry (B, C and K), none for the others.
std::optional<std::string_view> EntryPreset(calc::Letter letter);

// B, C and K take the window's presets when neither a column nor a value
// gives them. Throws EntryColumnsError for an entry with neither, with two
// columns, or with a column and a value.
EntrySources MapEntryColumns(const SheetRow& header, const EntryValues& values);

// "A", ..., "Z", "AA", ... for a 0-based column index.
std::string ColumnName(std::uint32_t column);

} // namespace pricelist
