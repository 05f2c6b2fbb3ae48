#include "ShortestNumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

using pricelist::NumberEntryText;

struct Case {
    double value;
    char separator;
    bool percentage;
    const char* text;
};

TEST(ShortestNumberText, EntryTexts)
{
    // Plain digits run up to 1e20, while 1e21 switches to the E form. Small values work the same
    // way: 1e-7 is written in full and 1.5e-8 is not. A percentage is the value times 100, so
    // 1.5e-5 gives 0.0015. A '\0' separator writes the digits as an integer with an exponent: 0.58
    // gives 58E-2.
    const Case cases[] = {
        {0.57999999999999996, '.', false, "0.58"},
        {0.1 + 0.2, '.', false, "0.30000000000000004"},
        {100, '.', false, "100"},
        {0, '.', false, "0"},
        {-0.0, '.', false, "-0"},
        {-12.5, ',', false, "-12,5"},
        {1e20, '.', false, "100000000000000000000"},
        {1e21, '.', false, "1E21"},
        {1e-7, '.', false, "0.0000001"},
        {1.5e-8, '.', false, "1.5E-8"},
        {DBL_MAX, '.', false, "1.7976931348623157E308"},
        {5e-324, '.', false, "5E-324"},
        {0.13, '.', true, "13"},
        {0.125, '.', true, "12.5"},
        {1.5e-5, '.', true, "0.0015"},
        {1.5e-5, ',', true, "0,0015"},
        {3, '.', true, "300"},
        {-0.07, '.', true, "-7"},
        {0.58, '\0', false, "58E-2"},
        {580, '\0', false, "580"},
        {0.125, '\0', true, "125E-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberEntryText(c.value, c.separator, c.percentage), c.text) << c.text;
}

TEST(ShortestNumberText, RandomDoublesComeBackFromTheirDigits)
{
    std::mt19937_64 random(24);
    for (int i = 0; i < 20000; ++i) {
        double value;
        const std::uint64_t bits = random();
        // Raw random bits reach every exponent, subnormals included, unlike a uniform
        // distribution. NaN and infinity patterns are skipped.
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        const std::string text = NumberEntryText(value, '.');
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
        // The search through the C library finds the same digits.
        const auto shortest = pricelist::ShortestDigitsOf(value);
        const auto searched = pricelist::ShortestDigitsBySearch(value);
        EXPECT_EQ(shortest.digits, searched.digits) << text;
        EXPECT_EQ(shortest.exponent, searched.exponent) << text;
    }
}

} // namespace
