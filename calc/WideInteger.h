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

// Divides high:low by divisor; requires high < divisor so the quotient fits.
inline std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                            std::uint64_t& remainder)
{
#ifdef CALC_NATIVE_WIDE_INTEGER
    const Native dividend = (static_cast<Native>(high) << 64) | low;
    remainder = static_cast<std::uint64_t>(dividend % divisor);
    return static_cast<std::uint64_t>(dividend / divisor);
#else
    // Restoring division one bit at a time; the bit leaving `high` is kept so
    // that the partial remainder never loses its top bit.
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
#endif
}

} // namespace calc::wide
