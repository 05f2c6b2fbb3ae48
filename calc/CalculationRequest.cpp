/*
 * Turns twelve entry texts into three formatted prices. Any empty text ends the request as
 * MissingValue before anything is converted. Otherwise each text is converted and stored in letter
 * order, then the prices are evaluated and formatted. A calc::Exception from any step becomes
 * Failed with its message, and other exceptions pass through.
 */
#include "CalculationRequest.h"

#include "Exceptions.h"
#include "NumberText.h"

#include <algorithm>

namespace calc {

CalculationOutcome CalculatePrices(const EntrySet& entries, const NumberFormatSettings& settings)
{
    CalculationOutcome outcome;
    if (std::any_of(entries.texts.begin(), entries.texts.end(), [](const std::string& t) { return t.empty(); })) {
        outcome.kind = CalculationOutcome::MissingValue;
        return outcome;
    }
    try {
        PriceInputs inputs;
        for (std::size_t index = 0; index < kLetterCount; ++index) {
            const Letter letter = static_cast<Letter>(index);
            // Set before each conversion, so a throw leaves the failing letter recorded; if a
            // later price throws, the texts of earlier prices stay set.
            outcome.failedEntry = letter;
            inputs[letter] = StoreInput(letter, NumberFromText(entries[letter], settings));
        }
        outcome.failedEntry.reset();
        PriceEvaluation prices(inputs);
        outcome.results.fob = FormatResultText(prices.fob(), settings);
        outcome.results.cfr = FormatResultText(prices.cfr(), settings);
        outcome.results.cfi = FormatResultText(prices.cfi(), settings);
    } catch (const Exception& failure) {
        outcome.kind = CalculationOutcome::Failed;
        outcome.message = failure.message();
    }
    return outcome;
}

} // namespace calc
