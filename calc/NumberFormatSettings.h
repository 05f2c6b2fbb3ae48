#pragma once
// The decimal and thousands separators that number texts are read and
// written with. Where they come from is each platform's business; the
// calculation is handed them with every request.

namespace calc {

struct NumberFormatSettings {
    // '\0' stands for a locale whose separator item is empty: no character
    // then separates the integer part from the decimals.
    char decimalSeparator = '.';
    // Loaded with the decimal separator; neither conversion uses it.
    char thousandSeparator = ',';
};

// The one-byte rule: an item of at most one byte is taken as it is (an empty
// item gives '\0'); a longer item, or none at all, gives the fallback.
char SeparatorFromLocaleItem(const char* item, char fallback);

// Both separators from the locale's two items under the one-byte rule.
NumberFormatSettings NumberFormatSettingsFromItems(const char* decimalItem, const char* thousandItem);

} // namespace calc
