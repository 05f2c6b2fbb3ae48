#include "RowPricing.h"

#include "ProgramTexts.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <version>
#if defined(__cpp_lib_to_chars)
#include <charconv>
#endif

namespace pricelist {

namespace {

// The double nearest a decimal text; false when it lies beyond the range.
bool NearestDouble(const std::string& text, double& value)
{
#if defined(__cpp_lib_to_chars)
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
#else
    // The C locale's full stop: no shell of this layer sets another.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return errno != ERANGE && end == text.c_str() + text.size() && std::isfinite(value);
#endif
}

SheetCell TextCell(std::string text)
{
    SheetCell cell;
    cell.kind = text.empty() ? SheetCell::Kind::Empty : SheetCell::Kind::Text;
    cell.entryText = std::move(text);
    return cell;
}

std::string CellReference(const EntrySources& sources, calc::Letter letter, std::uint32_t row)
{
    const auto& column = sources.column[static_cast<std::size_t>(letter)];
    return column ? ColumnName(*column) + std::to_string(row) : std::string();
}

} // namespace

calc::EntrySet RowEntries(const SheetRow& row, const EntrySources& sources)
{
    calc::EntrySet entries;
    for (std::size_t i = 0; i < calc::kLetterCount; ++i) {
        if (const auto& column = sources.column[i]) {
            if (*column < row.cells.size())
                entries.texts[i] = row.cells[*column].entryText;
        } else {
            entries.texts[i] = sources.value[i];
        }
    }
    return entries;
}

SheetCell PriceCell(std::string text, const calc::NumberFormatSettings& settings)
{
    if (settings.decimalSeparator == '\0')
        return TextCell(std::move(text)); // no separator marks where the decimals begin
    double number = 0;
    bool nearest;
    if (settings.decimalSeparator == '.') {
        nearest = NearestDouble(text, number);
    } else {
        std::string decimal = text;
        for (char& c : decimal)
            if (c == settings.decimalSeparator)
                c = '.';
        nearest = NearestDouble(decimal, number);
    }
    SheetCell cell = TextCell(std::move(text));
    if (nearest) {
        cell.kind = SheetCell::Kind::Number;
        cell.number = number;
    }
    return cell;
}

void PriceRow(const SheetRow& row, const EntrySources& sources, const calc::NumberFormatSettings& settings,
              PricedRow& priced)
{
    const calc::EntrySet entries = RowEntries(row, sources);
    calc::CalculationOutcome outcome = calc::CalculatePrices(entries, settings);
    priced.kind = outcome.kind;
    std::optional<std::string>* prices[] = {&outcome.results.fob, &outcome.results.cfr, &outcome.results.cfi};
    for (std::size_t i = 0; i < 3; ++i)
        priced.added[i] = prices[i]->has_value() ? PriceCell(std::move(**prices[i]), settings) : SheetCell{};

    // The reference is the first bad cell's, in the order the core takes the
    // entries. A failure of the formulas themselves belongs to no one cell
    // but to the row, which the message already stands in: no reference.
    std::string reference;
    if (outcome.kind == calc::CalculationOutcome::MissingValue) {
        priced.message = std::string(form::kMissingValueMessage);
        for (std::size_t i = 0; i < calc::kLetterCount && reference.empty(); ++i)
            if (entries.texts[i].empty())
                reference = CellReference(sources, static_cast<calc::Letter>(i), row.number);
    } else if (outcome.kind == calc::CalculationOutcome::Failed) {
        priced.message = form::ErrorBoxText(outcome.message);
        if (outcome.failedEntry)
            reference = CellReference(sources, *outcome.failedEntry, row.number);
    } else {
        priced.message.clear();
    }
    priced.added[3] = TextCell(reference.empty() ? priced.message : reference + ": " + priced.message);
}

} // namespace pricelist
