/*
 * Builds SheetError's one-line message with texts::PlacedMessage, and keeps the bare reason, file,
 * row and column apart for callers.
 */
#include "Sheet.h"

#include "PriceListTexts.h"

namespace pricelist {

SheetError::SheetError(std::string file, std::uint32_t row, std::uint32_t column, const std::string& what)
    : std::runtime_error(texts::PlacedMessage(file, row, column, what)),
      reason_(what),
      file_(std::move(file)),
      row_(row),
      column_(column)
{
}

} // namespace pricelist
