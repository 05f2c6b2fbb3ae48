// The power tables against exact integer powers and against glibc's
// correctly rounded strtold.
#include "NumberText.h"
#include "PowersOfTen.h"
#include "X87Oracle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using calc::Extended;
namespace powers = calc::powers;

// 10^19 is the largest power of ten that fits in the 64-bit counter, so the exact comparison stops
// at index 19.
TEST(PowersOfTen, FirstTableIsExactUpToTenToThe19)
{
    std::uint64_t power = 1;
    for (int i = 0; i <= 19; ++i, power *= 10)
        EXPECT_TRUE(powers::P1[i].identicalTo(Extended::fromUInt64(power))) << "10^" << i;
}

// glibc's strtold rounds "1eN" correctly, so its result is the nearest long double to each power;
// P1 is checked from 10^0 to 10^31, P2 at multiples of 32 up to 480 and P3 at multiples of 512 up
// to 4608.
TEST(PowersOfTen, EveryEntryIsTheNearestExtendedValue)
{
    if (!PRICECALC_HAVE_X87_ORACLE)
        GTEST_SKIP() << "no x87 long double to compare with";
    const auto check = [](const Extended& entry, int power) {
        const std::string text = "1e" + std::to_string(power);
        const Extended nearest = oracle::fromLongDouble(std::strtold(text.c_str(), nullptr));
        EXPECT_TRUE(entry.identicalTo(nearest)) << text;
    };
    for (int i = 0; i < 32; ++i)
        check(powers::P1[i], i);
    for (int j = 1; j < 16; ++j)
        check(powers::P2[j], 32 * j);
    for (int k = 1; k < 10; ++k)
        check(powers::P3[k], 512 * k);
}

// 549 splits as 5 + 32 + 512, so the expected value applies P1[5], P2[1] and P3[1] in that order,
// rounding after each product; -549 divides by the same three factors in the same order.
TEST(ScaleByPowerOfTen, AppliesTheThreeFactorsInOrder)
{
    const Extended one = Extended::fromInt64(1);
    // 10^549 = P1[5] * P2[1] * P3[1], each product rounded in turn.
    const Extended expected = one * powers::P1[5] * powers::P2[1] * powers::P3[1];
    EXPECT_TRUE(calc::ScaleByPowerOfTen(one, 549).identicalTo(expected));
    const Extended divided = one / powers::P1[5] / powers::P2[1] / powers::P3[1];
    EXPECT_TRUE(calc::ScaleByPowerOfTen(one, -549).identicalTo(divided));
    EXPECT_TRUE(calc::ScaleByPowerOfTen(Extended::fromInt64(7), 0).identicalTo(Extended::fromInt64(7)));
    // 7 times 10^-5120 lies below the smallest extended subnormal, so scaling gives zero.
    EXPECT_TRUE(calc::ScaleByPowerOfTen(Extended::fromInt64(7), -5120).isZero());
}
