// Extended value to the text of "%5.8f": named rows, round trips and a
// comparison with glibc's correctly rounded digits.
#include "NumberText.h"
#include "X87Oracle.h"

#include "TestRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

using calc::Extended;
using calc::FormatResultText;
using calc::NumberFromText;

namespace {

// The quotient is rounded in Extended arithmetic, so ratio(2, 3) is the nearest extended value to
// two thirds, not the exact fraction.
Extended ratio(std::int64_t numerator, std::int64_t denominator)
{
    return Extended::fromInt64(numerator) / Extended::fromInt64(denominator);
}

// One value and the exact text expected from FormatResultText under the default format.
struct FormatRow {
    const char* name;
    Extended value;
    const char* text;
};

// Traced: 0.123456785 parsed as extended has the 18-digit form 0.123456785000000000, a tie at the
// 8th decimal that rounds away from zero to ...79, while the double nearest 0.123456785 lies below
// it and gives ...78; a text shorter than five characters is padded on the left, so 1E18 becomes "
// 1E18" while "-1E18" and "1.5E18" need no padding.
const FormatRow kRows[] = {
    {"zero", Extended{}, "0.00000000"},
    {"negative zero", -Extended{}, "0.00000000"},
    {"one and a half", ratio(3, 2), "1.50000000"},
    {"negative one and a half", ratio(-3, 2), "-1.50000000"},
    {"an eighth", ratio(1, 8), "0.12500000"},
    {"four digits before the separator", ratio(2469, 2), "1234.50000000"},
    {"two thirds round up", ratio(2, 3), "0.66666667"},
    {"negative two thirds", ratio(-2, 3), "-0.66666667"},
    {"tie settled on the 18-digit form", NumberFromText("0.123456785", test_rows::kDefaultFormat), "0.12345679"},
    {"the double just below the tie", Extended::fromDouble(0.123456785), "0.12345678"},
    {"carry through every digit", NumberFromText("0.999999995", test_rows::kDefaultFormat), "1.00000000"},
    {"negative value rounding to zero loses its sign", NumberFromText("-0.000000004", test_rows::kDefaultFormat), "0.00000000"},
    {"negative value rounding away from zero", NumberFromText("-0.000000005", test_rows::kDefaultFormat), "-0.00000001"},
    {"far below the last place", NumberFromText("-1e-10", test_rows::kDefaultFormat), "0.00000000"},
    {"cut at 18 significant digits", NumberFromText("12345678901.123456789", test_rows::kDefaultFormat), "12345678901.12345680"},
    {"largest fixed notation", Extended::fromInt64(1'000'000'000'000'000'000) - ratio(5, 8),
     "999999999999999999.00000000"},
    {"ten to the 18 is exponent notation", Extended::fromInt64(1'000'000'000'000'000'000), " 1E18"},
    {"negative one digit exponent has no padding", -Extended::fromInt64(1'000'000'000'000'000'000), "-1E18"},
    {"exponent notation with a fraction", Extended::fromInt64(1'500'000'000'000'000'000), "1.5E18"},
    {"exponent notation keeps 18 digits", NumberFromText("123456789012345678901", test_rows::kDefaultFormat), "1.23456789012345679E20"},
    {"negative exponent notation", NumberFromText("-2.5e20", test_rows::kDefaultFormat), "-2.5E20"},
    {"ten to the 100", NumberFromText("1e100", test_rows::kDefaultFormat), "1E100"},
    {"zeros between separator and digits", NumberFromText("0.000123", test_rows::kDefaultFormat), "0.00012300"},
    {"denormal counts as zero", Extended::fromBits(0, 12345), "0.00000000"},
    // 1.18973149535723176502E4932: the low estimate of the exponent rounds it at
    // 19 digits (...1765) and then at 18, where the tie goes to even.
    {"largest extended value rounds twice", Extended::fromBits(0x7FFE, ~std::uint64_t{0}), "1.18973149535723176E4932"},
};

class FormatRows : public ::testing::TestWithParam<FormatRow> {};

} // namespace

TEST_P(FormatRows, GiveTheirText) { EXPECT_EQ(FormatResultText(GetParam().value, test_rows::kDefaultFormat), GetParam().text); }
INSTANTIATE_TEST_SUITE_P(Table, FormatRows, ::testing::ValuesIn(kRows), test_rows::NameOfRow());

// The second argument is the number of decimals kept, and exponent counts digits before the point:
// -9.5 at 0 decimals rounds away to -10, digits "1" with exponent 2; 1234.5 at 30 decimals drops
// trailing zeros to "12345", exponent 4; 0.004 at 2 decimals rounds to nothing and loses its sign.
TEST(ToDecimalDigits, RoundsOnTheEighteenDigitFormHalfAwayFromZero)
{
    const calc::DecimalDigits d = calc::ToDecimalDigits(NumberFromText("-9.5", test_rows::kDefaultFormat), 0);
    EXPECT_EQ(d.digits(), "1");
    EXPECT_EQ(d.exponent, 2);
    EXPECT_TRUE(d.negative);
    const calc::DecimalDigits kept = calc::ToDecimalDigits(NumberFromText("1234.5", test_rows::kDefaultFormat), 30);
    EXPECT_EQ(kept.digits(), "12345");
    EXPECT_EQ(kept.exponent, 4);
    const calc::DecimalDigits none = calc::ToDecimalDigits(NumberFromText("0.004", test_rows::kDefaultFormat), 2);
    EXPECT_EQ(none.digits(), "");
    EXPECT_FALSE(none.negative);
}

// Texts have a nonzero first digit, 1 to 9 integer digits and exactly 8 decimals, so at most 17
// significant digits, within the 18-digit form, and no value is zero, so a minus sign must
// survive.
TEST(FormatResultText, RoundTripsTextsOfUpToEightDecimals)
{
    std::mt19937_64 random(8);
    for (int i = 0; i < 200'000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const int integerDigits = 1 + static_cast<int>(random() % 9);
        text += static_cast<char>('1' + random() % 9);
        for (int d = 1; d < integerDigits; ++d)
            text += static_cast<char>('0' + random() % 10);
        text += '.';
        for (int d = 0; d < 8; ++d)
            text += static_cast<char>('0' + random() % 10);
        ASSERT_EQ(FormatResultText(NumberFromText(text, test_rows::kDefaultFormat), test_rows::kDefaultFormat), text);
    }
}

// glibc's %.17Le gives the correctly rounded 18 significant digits. The
// formatter's own 18-digit form comes from rounded extended arithmetic, so
// the two texts may differ only where the digits after the 8th decimal sit
// within a unit of the last of the 18 digits from a tie.
TEST(FormatResultText, AgreesWithCorrectlyRoundedDigitsAwayFromTies)
{
    if (!PRICECALC_HAVE_X87_ORACLE)
        GTEST_SKIP() << "no x87 long double to compare with";
    std::mt19937_64 random(1812);
    int compared = 0;
    for (int i = 0; i < 100'000; ++i) {
        // Exponents within 60 of the bias, magnitudes roughly 2^-60 to 2^61, so many values have
        // digits past the 8th decimal.
        const int exponent = 16383 + static_cast<int>(random() % 120) - 60;
        const Extended value = Extended::fromBits(static_cast<std::uint16_t>((random() % 2 ? 0x8000 : 0) | exponent),
                                                  random() | Extended::kIntegerBit);
        char scientific[64];
        std::snprintf(scientific, sizeof scientific, "%.17Le", oracle::toLongDouble(value));
        // scientific: [-]d.ddddddddddddddddde[+-]xx
        const std::string s = scientific;
        const bool negative = s[0] == '-';
        // The 18 significant digits, the leading one plus the 17 after the point, without sign or
        // point.
        const std::string digits = s.substr(negative ? 1 : 0, 1) + s.substr(negative ? 3 : 2, 17);
        // decimalExponent counts digits before the point and kept is the number of digits up to
        // the 8th decimal: 1.23...e+02 gives 3 and 11. Below zero the value rounds to zero, and at
        // 18 or more no digit lies past the 8th decimal, so both are skipped.
        const int decimalExponent = std::stoi(s.substr(s.find('e') + 1)) + 1;
        const int kept = decimalExponent + 8;
        if (kept < 0 || kept >= 18)
            continue;
        const std::string tail = digits.substr(kept);
        // The tail is the digits past the 8th decimal; a first digit followed only by zeros, like
        // "5000", or only by nines before the last, like "4999x", lies within a unit of the last
        // digit from a tie, where the two roundings may disagree.
        const bool nearTie = tail.find_first_not_of('0', 1) == std::string::npos
                             || tail.substr(0, tail.size() - 1).find_first_not_of('9', 1) == std::string::npos;
        if (nearTie)
            continue;
        // Round half away from zero at the 8th decimal, in decimal.
        long double magnitude = negative ? -oracle::toLongDouble(value) : oracle::toLongDouble(value);
        char fixed[128];
        std::snprintf(fixed, sizeof fixed, "%.8Lf", magnitude);
        std::string expected = fixed;
        // The sign is added only when a nonzero digit remains, matching the formatter dropping it
        // on values that round to zero.
        if (expected.find_first_not_of("0.") != std::string::npos && negative)
            expected = "-" + expected;
        ASSERT_EQ(FormatResultText(value, test_rows::kDefaultFormat), expected) << scientific;
        ++compared;
    }
    // Requiring 40,000 comparisons out of 100,000 keeps the skipped cases from emptying the test.
    EXPECT_GT(compared, 40'000);
}
