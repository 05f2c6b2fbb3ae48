// Entry text to extended value: the grammar, the digit accumulation, the
// exponent that stops at 500, and the differential check against strtold.
#include "Exceptions.h"
#include "FloatEnvironment.h"
#include "NumberText.h"
#include "Raises.h"
#include "X87Oracle.h"

#include "TestRows.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

using calc::Extended;
using calc::NumberFromText;

namespace {

struct AcceptedRow {
    const char* name;
    const char* text;
    long double expected; // exact or the nearest long double of a literal
};

const AcceptedRow kAccepted[] = {
    {"plain integer", "12", 12},
    {"blanks around", "  3.5  ", 3.5L},
    {"plus sign", "+7", 7},
    {"negative fraction", "-2.25", -2.25L},
    {"separator alone is zero", ".", 0},
    {"trailing separator", "5.", 5},
    {"leading separator", ".5", 0.5L},
    {"leading zeros", "00012", 12},
    {"lower-case exponent", "1e3", 1000},
    {"negative exponent", "2.5E-3", 2.5e-3L},
    {"exponent letter without digits", "1E", 1},
    {"exponent sign without digits", "1E+", 1},
    {"negative sign without digits", "1E-", 1},
    {"separator with exponent", ".E5", 0},
    {"within the extended range", "1E499", 1e499L},
    {"underflows to zero", "1E-4999", 0},
    {"nineteen digits stay exact", "9999999999999999999", 9999999999999999999.0L},
    {"exponent with leading zeros", "1e0000003", 1000},
};

const char* const kRefused[] = {
    "E5", "+", "   ", "1,000", "1 000", "1.2.3", "- 5", "1 E5", "1E 5", "\t1", "0x1F",
    "\xEF\xBC\x91",  // full-width digit one
    "1E4999",        // overflows the extended range
    "1E5000",        // the exponent stops at 500 and leaves the last 0 over
    "1E-5000", "--1", "1e5e", "abc", "12a", "1\xC2\xA0",
};

class AcceptedTexts : public ::testing::TestWithParam<AcceptedRow> {};
class RefusedTexts : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(AcceptedTexts, GiveTheirValue)
{
    const AcceptedRow& row = GetParam();
    const Extended value = NumberFromText(row.text, test_rows::kDefaultFormat);
    if (PRICECALC_HAVE_X87_ORACLE)
        EXPECT_TRUE(value.identicalTo(oracle::fromLongDouble(row.expected))) << row.text;
    else if (std::fabs(row.expected) <= DBL_MAX)
        EXPECT_EQ(value.toDouble(), static_cast<double>(row.expected));
    else // beyond the doubles: at least the binary exponent must agree
        EXPECT_EQ(value.exponentField() - 16383, std::ilogb(row.expected)) << row.text;
}
INSTANTIATE_TEST_SUITE_P(Grammar, AcceptedTexts, ::testing::ValuesIn(kAccepted), test_rows::NameOfRow());

TEST_P(RefusedTexts, RaiseTheConversionErrorQuotingTheText)
{
    const std::string text = GetParam();
    EXPECT_TRUE(test_rows::Raises<calc::EConvertError>([&] { NumberFromText(text, test_rows::kDefaultFormat); },
                                                        "EConvertError",
                                                        "'" + text + "' is not a valid floating point value"));
    EXPECT_EQ(calc::currentArithmeticMode(), calc::ArithmeticMode::Default);
    EXPECT_EQ(calc::pendingFloatFlags(), 0);
}
INSTANTIATE_TEST_SUITE_P(Grammar, RefusedTexts, ::testing::ValuesIn(kRefused));

TEST(NumberFromText, MinusZeroAndMinusSeparatorGiveNegativeZero)
{
    for (const char* text : {"-0", "-.", "-0.000"}) {
        const Extended value = NumberFromText(text, test_rows::kDefaultFormat);
        EXPECT_TRUE(value.isZero()) << text;
        EXPECT_TRUE(value.isNegative()) << text;
    }
}

TEST(NumberFromText, PercentSignsInTheQuotedTextAreCopiedUnchanged)
{
    EXPECT_TRUE(test_rows::Raises<calc::EConvertError>([] { NumberFromText(" 5%s%d ", test_rows::kDefaultFormat); },
                                                        "EConvertError",
                                                        "' 5%s%d ' is not a valid floating point value"));
}

TEST(NumberFromText, AllDigitsAreGatheredBeforeScaling)
{
    // 4933 ones still fit the extended range as an integer; 4934 do not.
    const std::string fits = "." + std::string(4933, '1');
    EXPECT_EQ(calc::FormatResultText(NumberFromText(fits, test_rows::kDefaultFormat), test_rows::kDefaultFormat), "0.11111111");
    EXPECT_THROW(NumberFromText("." + std::string(4934, '1'), test_rows::kDefaultFormat), calc::EConvertError);
}

TEST(NumberFromText, LeavesTheDefaultModeInForce)
{
    NumberFromText("1E4000", test_rows::kDefaultFormat);
    EXPECT_EQ(calc::currentArithmeticMode(), calc::ArithmeticMode::Default);
    EXPECT_EQ(calc::pendingFloatFlags(), 0);
    EXPECT_THROW((void)(Extended::fromInt64(1) / Extended{}), calc::EZeroDivide);
}

TEST(NumberFromText, UsesTheDecimalSeparatorOfItsSettingsOnly)
{
    const Extended oneAndAHalf = Extended::fromInt64(3) / Extended::fromInt64(2);
    const calc::NumberFormatSettings comma{',', '.'};
    EXPECT_TRUE(NumberFromText("1,5", comma).identicalTo(oneAndAHalf));
    EXPECT_THROW(NumberFromText("1.5", comma), calc::EConvertError);
    EXPECT_EQ(calc::FormatResultText(oneAndAHalf, comma), "1,50000000");
    const calc::NumberFormatSettings none{'\0', ','}; // an empty locale item: no separator at all
    EXPECT_TRUE(NumberFromText("15", none).identicalTo(Extended::fromInt64(15)));
    EXPECT_THROW(NumberFromText(std::string("1\0", 2), none), calc::EConvertError);
    EXPECT_EQ(calc::FormatResultText(oneAndAHalf, none), "150000000");
}

// Plain digits with a separator, as typed, against the same texts with an
// exponent of zero, which the whole grammar reads: 17 to 21 digits cross the
// point where M stops being exact.
TEST(NumberFromText, PlainTextsGiveWhatTheWholeGrammarGives)
{
    std::mt19937_64 random(1219);
    for (int i = 0; i < 100'000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 21);
        const int integerDigits = 1 + static_cast<int>(random() % digits);
        std::string text;
        for (int d = 0; d < digits; ++d) {
            if (d == integerDigits)
                text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (integerDigits == digits && random() % 4 == 0)
            text += '.'; // a separator with no digits after it
        const Extended plain = NumberFromText(text, test_rows::kDefaultFormat);
        ASSERT_TRUE(plain.identicalTo(NumberFromText(text + "e0", test_rows::kDefaultFormat))) << text;
        ASSERT_TRUE(plain.identicalTo(NumberFromText(" " + text, test_rows::kDefaultFormat))) << text;
    }
}

// Texts of up to 19 significant digits: M is exact, so the result is the
// same sequence of roundings the x87 makes; compared with a reference that
// does those roundings in long double.
TEST(NumberFromText, MatchesTheX87ComputationOnRandomTexts)
{
    if (!PRICECALC_HAVE_X87_ORACLE)
        GTEST_SKIP() << "no x87 long double to compare with";
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 200'000; ++i) {
        const int integerDigits = static_cast<int>(random() % 10);
        const int fractionDigits = static_cast<int>(random() % 10);
        const int exponent = static_cast<int>(random() % 80) - 40;
        std::string text;
        for (int d = 0; d < integerDigits; ++d)
            text += static_cast<char>('0' + random() % 10);
        text += '.';
        for (int d = 0; d < fractionDigits; ++d)
            text += static_cast<char>('0' + random() % 10);
        text += 'e' + std::to_string(exponent);

        long double m = 0;
        for (char c : text) {
            if (c == 'e')
                break;
            if (c != '.')
                m = m * 10 + (c - '0');
        }
        const Extended reference = calc::ScaleByPowerOfTen(oracle::fromLongDouble(m), exponent - fractionDigits);
        ASSERT_TRUE(NumberFromText(text, test_rows::kDefaultFormat).identicalTo(reference)) << text;
        // Short texts are correctly rounded, so glibc agrees as well.
        const int scale = exponent - fractionDigits;
        if (integerDigits + fractionDigits <= 15 && scale >= -27 && scale <= 27) {
            const Extended glibc = oracle::fromLongDouble(std::strtold(text.c_str(), nullptr));
            ASSERT_TRUE(NumberFromText(text, test_rows::kDefaultFormat).identicalTo(glibc)) << text;
        }
    }
}
