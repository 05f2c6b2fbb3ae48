#include "NumberText.h"

#include "Exceptions.h"
#include "FloatEnvironment.h"
#include "NumberFormatSettings.h"
#include "PowersOfTen.h"

#include <algorithm>
#include <limits>

namespace calc {
namespace {

constexpr Extended kTen = Extended::fromInt64(10);
constexpr ExtendedDivisor kTenDivisor{kTen};
constexpr Extended kTenToThe18 = Extended::fromInt64(1'000'000'000'000'000'000);
constexpr int kTableLimit = 5120;       // 10 * 512: beyond the reach of the three tables
constexpr int kLargestTablePower = 4608; // P3[9]
constexpr int kMaxSignificantDigits = 18;
constexpr int kExponentStop = 500;
constexpr std::int32_t kLog10Of2Times2To16 = 19728;

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void refuse(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    throw EConvertError(message);
}

// Gathers the digits of M = M * 10 + digit. While M stays below 2^64 every
// step is exact, so plain integers give the same bits as extended steps.
class DigitAccumulator {
public:
    void take(char digit)
    {
        const std::uint64_t value = static_cast<std::uint64_t>(digit - '0');
        if (exact_) {
            if (integer_ <= (std::numeric_limits<std::uint64_t>::max() - value) / 10) {
                integer_ = integer_ * 10 + value;
                return;
            }
            exact_ = false;
            extended_ = Extended::fromUInt64(integer_);
        }
        extended_ = extended_ * kTen + Extended::fromUInt64(value);
    }

    Extended value() const { return exact_ ? Extended::fromUInt64(integer_) : extended_; }

private:
    bool exact_ = true;
    std::uint64_t integer_ = 0;
    Extended extended_;
};

} // namespace

Extended ScaleByPowerOfTen(Extended x, int n)
{
    if (n == 0)
        return x;
    if (n <= -kTableLimit)
        return Extended{};
    const bool divide = n < 0;
    int m = divide ? -n : n;
    while (m >= kTableLimit) { // never reached by the conversions; overflows naturally
        x = x * powers::P3[9];
        m -= kLargestTablePower;
    }
    const auto apply = [&](const ExtendedDivisor& factor) {
        x = divide ? x / factor : x * factor.value();
    };
    apply(powers::P1Divisors[m % 32]);
    if ((m / 32) % 16 != 0)
        apply(powers::P2Divisors[(m / 32) % 16]);
    if (m / 512 != 0)
        apply(powers::P3Divisors[m / 512]);
    return x;
}

Extended NumberFromText(std::string_view text)
{
    const char separator = numberFormatSettings().decimalSeparator;
    const std::size_t length = text.size();
    std::size_t i = 0;

    // 1. Leading blanks (spaces only).
    while (i < length && text[i] == ' ')
        ++i;
    // 2. Sign, followed at once by the number.
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    const ConversionModeScope conversionMode;
    DigitAccumulator mantissa;
    bool tookNumberCharacter = false;
    // 3. Integer digits.
    while (i < length && isDigit(text[i])) {
        mantissa.take(text[i++]);
        tookNumberCharacter = true;
    }
    // 4. Fraction: one separator, then digits.
    std::int64_t fractionDigits = 0;
    if (separator != '\0' && i < length && text[i] == separator) {
        ++i;
        tookNumberCharacter = true;
        while (i < length && isDigit(text[i])) {
            mantissa.take(text[i++]);
            ++fractionDigits;
        }
    }
    // 5. At least a digit or the separator.
    if (!tookNumberCharacter)
        refuse(text);
    // 6. Exponent; its value stops right after reaching 500.
    int exponent = 0;
    if (i < length && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool exponentNegative = false;
        if (i < length && (text[i] == '+' || text[i] == '-')) {
            exponentNegative = text[i] == '-';
            ++i;
        }
        while (i < length && isDigit(text[i]) && exponent < kExponentStop)
            exponent = exponent * 10 + (text[i++] - '0');
        if (exponentNegative)
            exponent = -exponent;
    }
    // 7. Trailing blanks; 8. nothing may be left over.
    while (i < length && text[i] == ' ')
        ++i;
    if (i != length)
        refuse(text);

    const std::int64_t scale = std::max<std::int64_t>(exponent - fractionDigits, -kTableLimit);
    Extended value = ScaleByPowerOfTen(mantissa.value(), static_cast<int>(scale));
    if (negative)
        value = -value;
    if (pendingFloatFlags() & kFlagOverflow)
        refuse(text);
    return value;
}

DecimalDigits ToDecimalDigits(Extended value, int places)
{
    DecimalDigits result;
    // 1. Exponent field zero (zeros and denormals): zero.
    if (value.exponentField() == 0)
        return result;
    // 2. Sign and an estimate of the decimal exponent.
    const bool negative = value.isNegative();
    const std::int32_t binaryExponent = value.exponentField() - Extended::kExponentBias;
    int exponent = ((binaryExponent * kLog10Of2Times2To16) >> 16) + 1;
    // 3.-4. Scale to 18 integer digits and round.
    const Extended magnitude = negative ? -value : value;
    Extended scaled = ScaleByPowerOfTen(magnitude, kMaxSignificantDigits - exponent).roundToInteger();
    // 5. The estimate was one too small.
    if (scaled >= kTenToThe18) {
        scaled = scaled / kTenDivisor;
        ++exponent;
    }
    // 6. Round again and write exactly 18 digits.
    std::uint64_t integer = static_cast<std::uint64_t>(scaled.roundToInteger().toInt64());
    std::array<char, 18>& d = result.buffer;
    for (int position = kMaxSignificantDigits - 1; position >= 0; --position) {
        d[position] = static_cast<char>('0' + integer % 10);
        integer /= 10;
    }
    // 7. Keep k = exponent + places digits, rounding half away from zero on the 18-digit form.
    const int kept = exponent + places;
    int count;
    if (kept < 0) {
        return result;
    } else if (kept >= kMaxSignificantDigits) {
        count = kMaxSignificantDigits;
    } else if (d[kept] >= '5') {
        int position = kept - 1;
        while (position >= 0 && d[position] == '9')
            --position;
        if (position < 0) {
            d[0] = '1';
            count = 1;
            ++exponent;
        } else {
            ++d[position];
            count = position + 1;
        }
    } else {
        count = kept;
    }
    while (count > 0 && d[count - 1] == '0')
        --count;
    if (count == 0)
        return result;
    result.exponent = static_cast<std::int16_t>(exponent);
    result.negative = negative;
    result.count = static_cast<std::uint8_t>(count);
    return result;
}

std::string FormatResultText(Extended value)
{
    constexpr int kPlaces = 8;
    constexpr int kFieldWidth = 5;
    const char separator = numberFormatSettings().decimalSeparator;
    const DecimalDigits decimal = ToDecimalDigits(value, kPlaces);
    const std::string_view digits = decimal.digits();
    const int exponent = decimal.exponent;

    char text[48];
    int length = 0;
    const auto put = [&](char c) {
        if (c != '\0')
            text[length++] = c;
    };
    if (decimal.negative)
        put('-');
    if (exponent > kMaxSignificantDigits) {
        // 1. Exponent notation: every digit, then E and the power.
        put(digits[0]);
        if (digits.size() > 1) {
            put(separator);
            for (char c : digits.substr(1))
                put(c);
        }
        put('E');
        char power[8];
        int powerLength = 0;
        for (int p = exponent - 1; p > 0; p /= 10)
            power[powerLength++] = static_cast<char>('0' + p % 10);
        while (powerLength > 0)
            put(power[--powerLength]);
    } else {
        // 2. Fixed notation with exactly 8 decimals.
        const int integerDigits = std::max(exponent, 0);
        if (integerDigits == 0)
            put('0');
        for (int i = 0; i < integerDigits; ++i)
            put(i < static_cast<int>(digits.size()) ? digits[i] : '0');
        put(separator);
        int written = 0;
        for (; written < std::min(-exponent, kPlaces); ++written)
            put('0');
        for (std::size_t i = integerDigits; i < digits.size(); ++i, ++written)
            put(digits[i]);
        for (; written < kPlaces; ++written)
            put('0');
    }
    // 3. Right-aligned in a field of 5.
    std::string result;
    if (length < kFieldWidth)
        result.assign(kFieldWidth - length, ' ');
    result.append(text, length);
    return result;
}

} // namespace calc
