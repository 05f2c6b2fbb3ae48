#pragma once
// 64 x 64 -> 128-bit multiplication and 128 / 64-bit division through
// reciprocals on plain integers, with a portable path for compilers without
// a 128-bit type.
#include <algorithm>
#include <cstdint>

namespace calc::wide {

#if defined(__SIZEOF_INT128__) && !defined(CALC_PORTABLE_WIDE_INTEGER)
#define CALC_NATIVE_WIDE_INTEGER 1
__extension__ typedef unsigned __int128 Native;
#endif

struct U128 {
    std::uint64_t high;
    std::uint64_t low;
};

inline U128 multiply(std::uint64_t a, std::uint64_t b)
{
#ifdef CALC_NATIVE_WIDE_INTEGER
    const Native product = static_cast<Native>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
    const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highHigh = aHigh * bHigh;
    const std::uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFFu) + (lowHigh & 0xFFFFFFFFu);
    return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & 0xFFFFFFFFu)};
#endif
}

// Divides high:low by divisor one bit at a time (high < divisor); usable at
// compile time, where the reciprocals of known divisors are made.
constexpr std::uint64_t divideBitwise(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                      std::uint64_t& remainder)
{
    std::uint64_t quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        const bool carry = (high >> 63) != 0;
        high = (high << 1) | (low >> 63);
        low <<= 1;
        quotient <<= 1;
        if (carry || high >= divisor) {
            high -= divisor;
            quotient |= 1;
        }
    }
    remainder = high;
    return quotient;
}

// The reciprocal floor((2^128 - 1) / divisor) - 2^64 of a divisor whose top
// bit is set; it turns division by that divisor into two multiplications.
constexpr std::uint64_t reciprocal(std::uint64_t divisor)
{
    std::uint64_t remainder = 0;
    return divideBitwise(~divisor, ~std::uint64_t{0}, divisor, remainder);
}

// Divides high:low by a divisor with its top bit set through its reciprocal
// (Moeller and Granlund, "Improved division by invariant integers", 2011,
// algorithm 4). Requires high < divisor; gives what divide() gives.
inline std::uint64_t divideByReciprocal(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                        std::uint64_t inverse, std::uint64_t& remainder)
{
    // 1.-2. (q1, q0) = inverse * high + (high, low)
    U128 estimate = multiply(inverse, high);
    estimate.low += low;
    estimate.high += high + (estimate.low < low ? 1 : 0);
    // 3. q1 + 1 is the quotient or one too large.
    std::uint64_t quotient = estimate.high + 1;
    // 4. The remainder modulo 2^64.
    std::uint64_t rest = low - quotient * divisor;
    // 5. One too large: step back.
    if (rest > estimate.low) {
        --quotient;
        rest += divisor;
    }
    // 6. Rarely one too small.
    if (rest >= divisor) {
        ++quotient;
        rest -= divisor;
    }
    remainder = rest;
    return quotient;
}

// Whether (2^64 + inverse) * divisor exceeds 2^128 - 1: then inverse is
// larger than the divisor's reciprocal.
inline bool exceedsReciprocal(std::uint64_t inverse, std::uint64_t divisor)
{
    return multiply(inverse, divisor).high + divisor < divisor;
}

// The reciprocal of a divisor known only at run time, as reciprocal() gives
// it, and several times faster than a 128-bit division.
inline std::uint64_t reciprocalOf(std::uint64_t divisor)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    constexpr double kTwoTo64 = 18446744073709551616.0;
    constexpr double kTwoTo128 = kTwoTo64 * kTwoTo64;
    // 1. A double estimate, within a few times 2^12 of the reciprocal.
    const double truncated = static_cast<double>(static_cast<std::int64_t>(divisor >> 11)) * 2048.0;
    const double estimate = std::min(kTwoTo128 / truncated - kTwoTo64, kTwoTo64 - 65536.0);
    std::uint64_t inverse =
        estimate >= kTwoTo63 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(estimate - kTwoTo63)) | (std::uint64_t{1} << 63)
                             : static_cast<std::uint64_t>(static_cast<std::int64_t>(estimate));
    // 2. One Newton step in integers: with X = (2^64 + inverse) * divisor,
    //    inverse moves by about |2^128 - 1 - X| * (2^64 + inverse) / 2^128.
    const U128 product = multiply(inverse, divisor);
    const std::uint64_t productHigh = product.high + divisor;
    const bool over = productHigh < divisor;
    const std::uint64_t restHigh = over ? productHigh : ~productHigh;
    const std::uint64_t restLow = over ? product.low : ~product.low;
    const U128 scaled = multiply(restHigh, inverse);
    const std::uint64_t step = restHigh + scaled.high + (scaled.low + restLow < restLow ? 1 : 0);
    inverse = over ? inverse - step - 1 : inverse + step;
    // 3. Exactly the largest inverse that does not exceed.
    while (exceedsReciprocal(inverse, divisor))
        --inverse;
    while (inverse != ~std::uint64_t{0} && !exceedsReciprocal(inverse + 1, divisor))
        ++inverse;
    return inverse;
}

} // namespace calc::wide
