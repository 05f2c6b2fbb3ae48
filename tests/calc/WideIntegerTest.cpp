// The 128-bit helpers against plain bit-by-bit arithmetic on fixed seeds.
// Built twice: on __int128 where the compiler has it, and on the portable
// path that compilers without it take.
#include "WideInteger.h"

#include <gtest/gtest.h>

#include <random>

namespace wide = calc::wide;

namespace {

// The product by shift and add, one bit of b at a time, independent of
// either path.
wide::U128 schoolbookProduct(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t high = 0, low = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if (!((b >> bit) & 1))
            continue;
        const std::uint64_t addLow = bit == 0 ? a : a << bit;
        const std::uint64_t addHigh = bit == 0 ? 0 : a >> (64 - bit);
        low += addLow;
        high += addHigh + (low < addLow ? 1 : 0);
    }
    return {high, low};
}

// Operands with long runs of ones and zeros, where carries go far.
std::uint64_t operand(std::mt19937_64& random)
{
    switch (random() % 4) {
    case 0: return ~std::uint64_t{0} >> (random() % 64);
    case 1: return ~std::uint64_t{0} << (random() % 64);
    default: return random();
    }
}

} // namespace

TEST(WideInteger, MultiplyGivesTheFullProduct)
{
#ifdef CALC_NATIVE_WIDE_INTEGER
    RecordProperty("path", "__int128");
#else
    RecordProperty("path", "portable");
#endif
    std::mt19937_64 random(128);
    for (int i = 0; i < 200'000; ++i) {
        const std::uint64_t a = operand(random), b = operand(random);
        const wide::U128 product = wide::multiply(a, b);
        const wide::U128 expected = schoolbookProduct(a, b);
        ASSERT_EQ(product.high, expected.high) << a << " * " << b;
        ASSERT_EQ(product.low, expected.low) << a << " * " << b;
    }
}

TEST(WideInteger, DivisionThroughTheReciprocalMatchesBitwiseDivision)
{
    std::mt19937_64 random(64);
    for (int i = 0; i < 100'000; ++i) {
        const std::uint64_t divisor = operand(random) | (std::uint64_t{1} << 63);
        const std::uint64_t inverse = wide::reciprocalOf(divisor);
        ASSERT_EQ(inverse, wide::reciprocal(divisor)) << divisor;
        const std::uint64_t high = operand(random) % divisor, low = operand(random);
        std::uint64_t remainder = 0, expectedRemainder = 0;
        const std::uint64_t quotient = wide::divideByReciprocal(high, low, divisor, inverse, remainder);
        ASSERT_EQ(quotient, wide::divideBitwise(high, low, divisor, expectedRemainder)) << high << ":" << low;
        ASSERT_EQ(remainder, expectedRemainder);
    }
}
