/*
 * Turns a finite double into its shortest round-tripping decimal digits. It uses std::to_chars
 * where available; otherwise it tries more and more significant digits through snprintf and
 * strtod. Both routes end in the same parse of scientific text into sign, digits and exponent.
 * NumberEntryText then lays those digits out as the text a user would type, with the given decimal
 * separator, a shift of two places for percentages, and an E exponent for very large or very small
 * magnitudes.
 */
#include "ShortestNumberText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace pricelist {

namespace {

// Reads "[-]d[.ddd]e[+-]xx", whatever character stands for the point.
ShortestDigits fromScientific(std::string_view text)
{
    ShortestDigits result;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        result.negative = true;
        ++i;
    }
    int exponent = 0;
    bool exponentNegative = false;
    bool inExponent = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (inExponent) {
            if (c == '-')
                exponentNegative = true;
            else if (c >= '0' && c <= '9')
                exponent = exponent * 10 + (c - '0');
        } else if (c == 'e' || c == 'E') {
            inExponent = true;
        } else if (c >= '0' && c <= '9') {
            result.digits += c;
        }
    }
    // Trailing zeros carry no value and would spoil the shortest form; zero, however it is
    // spelled, ends with no digits and exponent 0.
    while (!result.digits.empty() && result.digits.back() == '0')
        result.digits.pop_back();
    if (result.digits.empty() || result.digits == "0") {
        result.digits.clear();
        result.exponent = 0;
        return result;
    }
    // d.ddd x 10^e equals 0.dddd x 10^(e+1), so "1.25e+01" gives digits "125" and exponent 2.
    result.exponent = (exponentNegative ? -exponent : exponent) + 1;
    return result;
}

} // namespace

ShortestDigits ShortestDigitsBySearch(double value)
{
    char buffer[40];
    // The loop stops at the first precision that reads back to the same double. Seventeen
    // significant digits always round-trip a double, so the buffer ends holding a round-tripping
    // form.
    for (int precision = 1; precision <= 17; ++precision) {
        // The C library prints and reads with the same locale's point.
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return fromScientific(buffer);
}

ShortestDigits ShortestDigitsOf(double value)
{
#if defined(__cpp_lib_to_chars)
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    return fromScientific(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
#else
    return ShortestDigitsBySearch(value);
#endif
}

std::string NumberEntryText(double value, char decimalSeparator, bool percentage)
{
    const ShortestDigits shortest = ShortestDigitsOf(value);
    std::string text;
    if (shortest.negative)
        text += '-';
    if (shortest.digits.empty())
        return text + '0';
    const std::string& digits = shortest.digits;
    const int count = static_cast<int>(digits.size());
    // The point stands after `point` digits (before them when negative).
    const int point = shortest.exponent + (percentage ? 2 : 0);
    if (decimalSeparator == '\0') {
        // With no separator a fraction cannot be written plainly, so 0.5 (digits "5", point 0)
        // becomes "5E-1".
        if (point >= count && point <= 21)
            return text + digits + std::string(static_cast<std::size_t>(point - count), '0');
        return text + digits + 'E' + std::to_string(point - count);
    }
    if (point > 21 || point < -6) {
        text += digits[0];
        if (count > 1) {
            text += decimalSeparator;
            text.append(digits, 1);
        }
        return text + 'E' + std::to_string(point - 1);
    }
    // For 0.05, the digits are "5" with point -1, so one zero follows the separator before the
    // digits: "0" + separator + "0" + "5".
    if (point <= 0) {
        text += '0';
        text += decimalSeparator;
        text.append(static_cast<std::size_t>(-point), '0');
        return text + digits;
    }
    if (point >= count)
        return text + digits + std::string(static_cast<std::size_t>(point - count), '0');
    text.append(digits, 0, static_cast<std::size_t>(point));
    text += decimalSeparator;
    text.append(digits, static_cast<std::size_t>(point));
    return text;
}

} // namespace pricelist
