#pragma once
// The decimal and thousands separators that number texts are read and
// written with.

namespace calc {

struct NumberFormatSettings {
    // '\0' stands for a locale whose separator item is empty: no character
    // then separates the integer part from the decimals.
    char decimalSeparator = '.';
    // Loaded with the decimal separator; neither conversion uses it.
    char thousandSeparator = ',';
};

// The separators of LC_NUMERIC of the environment (LC_ALL, LC_NUMERIC, LANG),
// read without touching the process's global locale.
NumberFormatSettings NumberFormatSettingsFromEnvironment();

// The process-wide settings: what LoadNumberFormatSettings last loaded. The
// window hands them to each calculation; no conversion reads them itself.
NumberFormatSettings& numberFormatSettings();

// Loads the process-wide settings from the environment; called at start-up
// and whenever the regional settings change.
void LoadNumberFormatSettings();

// The one-byte rule: an item of at most one byte is taken as it is (an empty
// item gives '\0'); a longer item, or none at all, gives the fallback.
char SeparatorFromLocaleItem(const char* item, char fallback);

} // namespace calc
