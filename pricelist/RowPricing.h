#pragma once
// One row of the sheet priced as OK prices the window's entries, and the
// four cells the price list adds to it: "FOB价格", "CFR价格", "CFI价格",
// "说明".
#include "CalculationRequest.h"
#include "EntryColumns.h"
#include "Sheet.h"

#include <string>
#include <vector>

namespace pricelist {

inline constexpr std::size_t kAddedColumnCount = 4;

struct PricedRow {
    calc::CalculationOutcome::Kind kind = calc::CalculationOutcome::Computed;
    // The message as the window shows it, without the cell reference; empty
    // for a priced row. The summary counts failures by it.
    std::string message;
    // FOB, CFR, CFI and the message with the first bad cell's reference in
    // front ("D17: '1,234.50' is not a valid floating point value.").
    std::vector<SheetCell> added = std::vector<SheetCell>(kAddedColumnCount);
};

// The entry texts of a row: its cells where a column gives the entry, an
// Empty cell or one beyond the row as an empty entry.
calc::EntrySet RowEntries(const SheetRow& row, const EntrySources& sources);

void PriceRow(const SheetRow& row, const EntrySources& sources, const calc::NumberFormatSettings& settings,
              PricedRow& priced);

// A price text as a cell: a number with the double nearest the text, or the
// text itself when it lies beyond the double range.
SheetCell PriceCell(std::string text, const calc::NumberFormatSettings& settings);

} // namespace pricelist
