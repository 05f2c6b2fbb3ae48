#pragma once
// The process-wide decimal and thousands separators.

namespace calc {

struct NumberFormatSettings {
    // '\0' stands for a locale whose separator item is empty: no character
    // then separates the integer part from the decimals.
    char decimalSeparator = '.';
    // Loaded with the decimal separator; neither conversion uses it.
    char thousandSeparator = ',';
};

namespace detail {
extern constinit NumberFormatSettings processNumberFormatSettings;
}

inline NumberFormatSettings& numberFormatSettings() { return detail::processNumberFormatSettings; }

// Reads both separators from LC_NUMERIC of the environment (LC_ALL,
// LC_NUMERIC, LANG) without touching the process's global locale.
void LoadNumberFormatSettings();

// The one-byte rule: an item of at most one byte is taken as it is (an empty
// item gives '\0'); a longer item, or none at all, gives the fallback.
char SeparatorFromLocaleItem(const char* item, char fallback);

} // namespace calc
