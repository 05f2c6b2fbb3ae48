#pragma once
// Conversions between entry texts, extended values and result texts.
#include "Extended.h"
#include "NumberFormatSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace calc {

// The decimal form 0.d1d2d3... x 10^exponent of a value; no digits is zero.
struct DecimalDigits {
    std::int16_t exponent = 0;
    bool negative = false;
    std::array<char, 18> buffer{};
    std::uint8_t count = 0;

    std::string_view digits() const { return {buffer.data(), count}; }
};

// Parses an entry text with the settings' decimal separator; throws
// EConvertError quoting the whole text when it is not a number or its value
// overflows the extended range.
Extended NumberFromText(std::string_view text, const NumberFormatSettings& settings);

// x * 10^n through the power tables, for n below 5120 (a text's exponent
// stops at 4999 and formatting scales by less); from n = -5120 down the
// result is zero.
Extended ScaleByPowerOfTen(Extended x, int n);

// At most 18 significant digits, rounded to `places` decimals.
DecimalDigits ToDecimalDigits(Extended value, int places);

// The text "%5.8f" makes of the value, with the settings' decimal separator.
std::string FormatResultText(Extended value, const NumberFormatSettings& settings);

} // namespace calc
