#pragma once
// 64 x 64 -> 128-bit multiplication and 128 / 64-bit division on plain
// integers, with a portable path for compilers without a 128-bit type.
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

// The same division one bit at a time, usable at compile time.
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

// Divides high:low by divisor; requires high < divisor so the quotient fits.
inline std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                            std::uint64_t& remainder)
{
#if defined(CALC_NATIVE_WIDE_INTEGER) && defined(__x86_64__)
    // One divq: the general 128-bit division of the run-time library is slower.
    std::uint64_t quotient;
    __asm__("divq %[divisor]" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), [divisor] "rm"(divisor) : "cc");
    return quotient;
#elif defined(CALC_NATIVE_WIDE_INTEGER)
    const Native dividend = (static_cast<Native>(high) << 64) | low;
    remainder = static_cast<std::uint64_t>(dividend % divisor);
    return static_cast<std::uint64_t>(dividend / divisor);
#else
    return divideBitwise(high, low, divisor, remainder);
#endif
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

} // namespace calc::wide
