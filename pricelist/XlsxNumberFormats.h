#pragma once
// Number formats as a workbook's styles name them: built-in ids and the
// codes that display a value as a percentage.
#include <optional>
#include <string_view>

namespace pricelist {

// The code of a built-in format; none for General (id 0) and for the ids
// whose code depends on the reader's locale (currencies, East Asian dates).
std::optional<std::string_view> BuiltInNumberFormat(unsigned id);

// A code displays its value times 100 when it holds a '%' outside quotes,
// brackets and escapes.
bool IsPercentageFormat(std::string_view code);

} // namespace pricelist
