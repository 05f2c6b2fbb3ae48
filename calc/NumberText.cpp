#include "NumberText.h"

#include "Exceptions.h"
#include "FloatEnvironment.h"
#include "PowersOfTen.h"

#include <algorithm>
#include <limits>

namespace calc {
namespace {

constexpr Extended kTen = Extended::fromInt64(10);
constexpr std::uint64_t kTenToThe18 = 1'000'000'000'000'000'000;
constexpr int kTableLimit = 5120;       // 10 * 512: beyond the reach of the three tables
constexpr int kMaxSignificantDigits = 18;
constexpr int kExponentStop = 500;
constexpr std::int32_t kLog10Of2Times2To16 = 19728;

constexpr bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// Nine digits of a value below 10^9 without a division: the value as a
// fixed-point fraction of 10^9 with 57 fraction bits, whose integer part is
// the first digit; each multiplication by 100 moves the next two digits into
// the integer part. The constant is rounded up; its error never reaches a
// digit, which a run over every value below 10^9 confirmed.
void writeNineDigits(std::uint32_t value, char* out)
{
    constexpr int kFractionBits = 57;
    constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << kFractionBits) - 1;
    constexpr std::uint64_t kTwoTo57Over10To8RoundedUp = 1'441'151'881;
    std::uint64_t fraction = value * kTwoTo57Over10To8RoundedUp;
    out[0] = static_cast<char>('0' + (fraction >> kFractionBits));
    for (int position = 1; position < 9; position += 2) {
        fraction = (fraction & kFractionMask) * 100;
        const auto pair = static_cast<std::uint32_t>(fraction >> kFractionBits);
        out[position] = kDigitPairs[2 * pair];
        out[position + 1] = kDigitPairs[2 * pair + 1];
    }
}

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
    // Takes the digits from `p` on; returns where they end.
    const char* take(const char* p, const char* end)
    {
        if (exact_)
            for (; p != end && isDigit(*p) && integer_ <= kAlwaysFits; ++p)
                integer_ = integer_ * 10 + static_cast<std::uint64_t>(*p - '0');
        for (; p != end && isDigit(*p); ++p)
            takeBeyondAlwaysFits(static_cast<std::uint64_t>(*p - '0'));
        return p;
    }

    Extended value() const { return exact_ ? Extended::fromUInt64(integer_) : extended_; }

private:
    static constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::uint64_t kAlwaysFits = (kMax - 9) / 10;

    void takeBeyondAlwaysFits(std::uint64_t digit)
    {
        if (exact_) {
            if (integer_ <= (kMax - digit) / 10) {
                integer_ = integer_ * 10 + digit;
                return;
            }
            exact_ = false;
            extended_ = Extended::fromUInt64(integer_);
        }
        extended_ = extended_ * kTen + Extended::fromUInt64(digit);
    }

    bool exact_ = true;
    std::uint64_t integer_ = 0;
    Extended extended_;
};

// The texts people type: digits, then perhaps the separator and more
// digits, at most 19 digits in all. M is then exact and at most 19 fraction
// digits scale it: no operation can overflow or fail, so the conversion
// mode has nothing to mask. Every other text takes the whole grammar.
bool readPlainNumber(std::string_view text, char separator, Extended& value)
{
    constexpr int kExactDigits = 19;
    const char* p = text.data();
    const char* const end = p + text.size();
    std::uint64_t integer = 0;
    int digits = 0, fractionDigits = 0;
    // A twentieth digit stops the loops and leaves the text to the grammar.
    for (; p != end && isDigit(*p) && digits < kExactDigits; ++p, ++digits)
        integer = integer * 10 + static_cast<std::uint64_t>(*p - '0');
    if (digits == 0)
        return false;
    if (p != end && *p == separator && separator != '\0') {
        for (++p; p != end && isDigit(*p) && digits + fractionDigits < kExactDigits; ++p, ++fractionDigits)
            integer = integer * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    if (p != end)
        return false;
    value = Extended::fromUInt64(integer);
    if (fractionDigits != 0)
        value = ScaleByPowerOfTen(value, -fractionDigits);
    return true;
}

} // namespace

Extended ScaleByPowerOfTen(Extended x, int n)
{
    if (n == 0)
        return x;
    if (n <= -kTableLimit)
        return Extended{};
    const bool divide = n < 0;
    const int m = divide ? -n : n;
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

namespace {

// The whole grammar; out of line, so that plain texts pay nothing for it.
[[gnu::noinline]] Extended readByGrammar(std::string_view text, char separator)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    // Only spaces are blanks: a tab or a no-break space is refused.
    const auto skipBlanks = [&] {
        while (p != end && *p == ' ')
            ++p;
    };

    skipBlanks();
    // The sign touches the number: "- 5" is refused.
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';

    const ConversionModeScope conversionMode;
    DigitAccumulator mantissa;
    const char* const numberStart = p;
    p = mantissa.take(p, end);
    std::int64_t fractionDigits = 0;
    if (separator != '\0' && p != end && *p == separator) {
        const char* const fractionStart = ++p;
        p = mantissa.take(p, end);
        fractionDigits = p - fractionStart;
    }
    // A digit or the separator makes a number: "." is zero, "+" and "E5" are none.
    if (p == numberStart)
        refuse(text);
    // The exponent stops taking digits once it reaches 500, so it needs no
    // overflow check; a digit after that is left over and refused below.
    int exponent = 0;
    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool exponentNegative = false;
        if (p != end && (*p == '+' || *p == '-'))
            exponentNegative = *p++ == '-';
        while (p != end && isDigit(*p) && exponent < kExponentStop)
            exponent = exponent * 10 + (*p++ - '0');
        if (exponentNegative)
            exponent = -exponent;
    }
    skipBlanks();
    if (p != end)
        refuse(text);

    // Thousands of fraction digits may push the power below what the tables
    // reach; such values are zero anyway.
    const std::int64_t scale = std::max<std::int64_t>(exponent - fractionDigits, -kTableLimit);
    Extended value = mantissa.value();
    if (scale != 0)
        value = ScaleByPowerOfTen(value, static_cast<int>(scale));
    if (negative)
        value = -value;
    // Overflow is masked in the conversion mode; a value beyond the extended
    // range is refused as no number.
    if (pendingFloatFlags() & kFlagOverflow)
        refuse(text);
    return value;
}

} // namespace

Extended NumberFromText(std::string_view text, const NumberFormatSettings& settings)
{
    if (Extended plain; readPlainNumber(text, settings.decimalSeparator, plain))
        return plain;
    return readByGrammar(text, settings.decimalSeparator);
}

DecimalDigits ToDecimalDigits(Extended value, int places)
{
    DecimalDigits result;
    // Zeros and denormals format as zero.
    if (value.exponentField() == 0)
        return result;
    // The decimal exponent estimated from the binary one (19728 / 2^16 is
    // just below log10(2)); an estimate one too small leaves 19 digits in
    // the scaled value, which is mended below.
    const bool negative = value.isNegative();
    const std::int32_t binaryExponent = value.exponentField() - Extended::kExponentBias;
    int exponent = ((binaryExponent * kLog10Of2Times2To16) >> 16) + 1;
    // Scaled to 18 integer digits and rounded to an integer. The scaled
    // value stays below 10^19, within 64 bits.
    const Extended magnitude = negative ? -value : value;
    std::uint64_t integer = ScaleByPowerOfTen(magnitude, kMaxSignificantDigits - exponent).roundedMagnitude();
    // The estimate was one too small: divided by ten, rounded to 64 bits
    // and rounded to an integer again. The quotient keeps at least four
    // fraction bits, so the first rounding makes a half only of a remainder
    // of 5, and the two roundings are one, to nearest with ties to even.
    if (integer >= kTenToThe18) {
        const std::uint64_t quotient = integer / 10, remainder = integer % 10;
        integer = quotient + ((remainder > 5 || (remainder == 5 && (quotient & 1))) ? 1 : 0);
        ++exponent;
    }
    // Exactly 18 digits, written as two halves of nine.
    std::array<char, 18>& d = result.buffer;
    writeNineDigits(static_cast<std::uint32_t>(integer / 1'000'000'000), &d[0]);
    writeNineDigits(static_cast<std::uint32_t>(integer % 1'000'000'000), &d[9]);
    // Keep exponent + places digits, rounding half away from zero on the
    // 18-digit form, so a tie is judged on those digits, not on the value.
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

std::string FormatResultText(Extended value, const NumberFormatSettings& settings)
{
    constexpr int kPlaces = 8;
    constexpr int kFieldWidth = 5;
    const char separator = settings.decimalSeparator;
    const DecimalDigits decimal = ToDecimalDigits(value, kPlaces);
    const std::string_view digits = decimal.digits();
    const int exponent = decimal.exponent;

    char text[48];
    char* out = text;
    if (decimal.negative)
        *out++ = '-';
    if (exponent > kMaxSignificantDigits) {
        // From 10^18 on, exponent notation: every digit, then E and the power.
        *out++ = digits[0];
        if (digits.size() > 1) {
            if (separator != '\0')
                *out++ = separator;
            out = std::copy(digits.begin() + 1, digits.end(), out);
        }
        *out++ = 'E';
        char power[8];
        char* powerEnd = power + sizeof power;
        char* p = powerEnd;
        for (int rest = exponent - 1; rest > 0; rest /= 10)
            *--p = static_cast<char>('0' + rest % 10);
        out = std::copy(p, powerEnd, out);
    } else {
        // Fixed notation: the integer part, a missing digit counting as 0.
        const int count = static_cast<int>(digits.size());
        const int integerDigits = std::max(exponent, 0);
        const int integerFromDigits = std::min(integerDigits, count);
        if (integerDigits == 0)
            *out++ = '0';
        out = std::copy_n(digits.begin(), integerFromDigits, out);
        out = std::fill_n(out, integerDigits - integerFromDigits, '0');
        if (separator != '\0')
            *out++ = separator;
        // Exactly 8 decimals: zeros up to the first digit, the digits, zeros.
        char* const decimals = out;
        out = std::fill_n(out, std::min(-std::min(exponent, 0), kPlaces), '0');
        out = std::copy(digits.begin() + integerFromDigits, digits.end(), out);
        std::fill(out, decimals + kPlaces, '0');
        out = decimals + kPlaces;
    }
    // "%5.8f" right-aligns in a field of 5; only short exponent texts need it.
    const int length = static_cast<int>(out - text);
    if (length >= kFieldWidth)
        return std::string(text, length);
    std::string padded(kFieldWidth - length, ' ');
    padded.append(text, length);
    return padded;
}

} // namespace calc
