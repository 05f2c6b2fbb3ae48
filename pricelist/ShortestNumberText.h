#pragma once
// A double as the decimal text a user would type for it: the fewest
// significant digits that convert back to the same double.
#include <string>

namespace pricelist {

// value = 0.d1d2d3... x 10^exponent, with d1 != 0; no digits for zero.
struct ShortestDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// `value` must be finite.
ShortestDigits ShortestDigitsOf(double value);
// The same digits by trying 1 to 17 significant digits through the C
// library, for standard libraries without a floating-point std::to_chars.
ShortestDigits ShortestDigitsBySearch(double value);

// The digits as an entry text with `decimalSeparator` ('\0': the locale has
// none, so a fraction is written as an integer with an exponent). A
// percentage moves the decimal point two places to the right. Plain digits
// from 1e-7 to below 1e21, as a user would type them; beyond that an E
// exponent, which entries accept as well.
std::string NumberEntryText(double value, char decimalSeparator, bool percentage = false);

} // namespace pricelist
