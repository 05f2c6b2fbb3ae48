#pragma once
// One click on OK: twelve entry texts in, three result texts or a message out.
#include "NumberFormatSettings.h"
#include "PriceFormulas.h"

#include <array>
#include <optional>
#include <string>

namespace calc {

// The entry texts A to L, exactly as the entry fields hold them.
struct EntrySet {
    std::array<std::string, kLetterCount> texts;

    std::string& operator[](Letter letter) { return texts[static_cast<std::size_t>(letter)]; }
    const std::string& operator[](Letter letter) const { return texts[static_cast<std::size_t>(letter)]; }
};

// A text is present only for a price that was computed.
struct PriceResults {
    std::optional<std::string> fob;
    std::optional<std::string> cfr;
    std::optional<std::string> cfi;
};

struct CalculationOutcome {
    enum Kind { Computed, MissingValue, Failed };

    Kind kind = Computed;
    PriceResults results;
    std::string message; // for Failed: the failure's message, without a closing full stop
    // The entry whose text could not be converted or stored, for a failure
    // before the formulas; none when the formulas themselves failed.
    std::optional<Letter> failedEntry;
};

// Reads and writes number texts with the settings' decimal separator.
CalculationOutcome CalculatePrices(const EntrySet& entries, const NumberFormatSettings& settings);

} // namespace calc
