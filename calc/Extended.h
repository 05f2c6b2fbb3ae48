#pragma once
// A software 80-bit extended value, bit for bit the x87 double-extended
// format: 1 sign bit, a 15-bit exponent with bias 16383 and a 64-bit
// significand with an explicit integer bit. Every operation rounds its exact
// result to 64 significant bits, to nearest with ties to even, in the
// format's own exponent range (denormal results as the x87 delivers them
// with underflow masked). Invalid operations, divisions by zero and overflows
// are reported through signalFloatException.
#include <bit>
#include <cstring>
#include <compare>
#include <cstdint>

#include "WideInteger.h"

namespace calc {

class Extended {
public:
    static constexpr int kExponentBias = 16383;
    static constexpr std::uint16_t kSignBit = 0x8000;
    static constexpr std::uint16_t kExponentMask = 0x7FFF;
    static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

    constexpr Extended() = default;
    static constexpr Extended fromBits(std::uint16_t signExponent, std::uint64_t significand)
    {
        Extended value;
        value.signExponent_ = signExponent;
        value.significand_ = significand;
        return value;
    }
    static constexpr Extended fromUInt64(std::uint64_t magnitude, bool negative = false)
    {
        if (magnitude == 0)
            return fromBits(negative ? kSignBit : 0, 0);
        const int shift = std::countl_zero(magnitude);
        return fromBits(static_cast<std::uint16_t>((negative ? kSignBit : 0) | (kExponentBias + 63 - shift)),
                        magnitude << shift);
    }
    static constexpr Extended fromInt64(std::int64_t value)
    {
        return value < 0 ? fromUInt64(0 - static_cast<std::uint64_t>(value), true)
                         : fromUInt64(static_cast<std::uint64_t>(value));
    }
    // Exact: every double is an extended value.
    static Extended fromDouble(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits); // std::bit_cast is missing from some libc++ builds
        const auto field = static_cast<std::uint16_t>((bits >> 52) & 0x7FF);
        if (field == 0 || field == 0x7FF)
            return fromSpecialDouble(value);
        const auto sign = static_cast<std::uint16_t>((bits >> 48) & kSignBit);
        return fromBits(static_cast<std::uint16_t>(sign | (field - 1023 + kExponentBias)),
                        kIntegerBit | (bits << 11));
    }

    constexpr std::uint16_t signExponent() const { return signExponent_; }
    constexpr std::uint64_t significand() const { return significand_; }
    constexpr int exponentField() const { return signExponent_ & kExponentMask; }
    constexpr bool isNegative() const { return (signExponent_ & kSignBit) != 0; }
    constexpr bool isZero() const { return exponentField() == 0 && significand_ == 0; }
    constexpr bool isInfinity() const
    {
        return exponentField() == kExponentMask && significand_ == kIntegerBit;
    }
    constexpr bool isNaN() const
    {
        return exponentField() == kExponentMask && significand_ != kIntegerBit;
    }

    // Rounds to the nearest double, ties to even; overflows from a magnitude
    // of 2^1024 - 2^970 on. A value below the double range becomes a
    // subnormal or zero silently.
    double toDouble() const
    {
        // A normal value whose double is normal and cannot overflow, even
        // when rounding carries out of the significand: that carry, added to
        // the exponent field, is what it means.
        const int exponent = exponentField() - kExponentBias + 1023;
        if (static_cast<unsigned>(exponent - 1) >= 2045u || !(significand_ & kIntegerBit))
            return toDoubleSpecial(*this);
        const std::uint64_t kept = significand_ >> 11;
        const std::uint64_t rounded = kept + (roundsUp(kept, significand_ << 53) ? 1 : 0);
        const std::uint64_t sign = isNegative() ? std::uint64_t{1} << 63 : 0;
        const std::uint64_t bits = sign | ((static_cast<std::uint64_t>(exponent - 1) << 52) + rounded);
        double result;
        std::memcpy(&result, &bits, sizeof result);
        return result;
    }
    // The magnitude rounded to the nearest integer, ties to even, as the
    // x87 rounds to an integer; 2^64 - 1 for a magnitude of 2^64 or more,
    // infinity and NaN.
    std::uint64_t roundedMagnitude() const;

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator-(Extended a, Extended b);
    friend Extended operator*(Extended a, Extended b);
    friend Extended operator/(Extended a, Extended b);
    friend constexpr Extended operator-(Extended a)
    {
        return fromBits(static_cast<std::uint16_t>(a.signExponent_ ^ kSignBit), a.significand_);
    }

    // Numeric comparison: zeros of both signs are equal, NaN is unordered.
    friend std::partial_ordering operator<=>(Extended a, Extended b);
    friend bool operator==(Extended a, Extended b) { return (a <=> b) == 0; }

    // Bit-pattern identity (distinguishes -0 from +0 and NaN payloads).
    constexpr bool identicalTo(Extended other) const
    {
        return signExponent_ == other.signExponent_ && significand_ == other.significand_;
    }

    // Whether kept, followed by the bits lost to its right (the first of them
    // the top bit of `lost`), rounds up to nearest with ties to even.
    static constexpr bool roundsUp(std::uint64_t kept, std::uint64_t lost)
    {
        return lost > kIntegerBit || (lost == kIntegerBit && (kept & 1));
    }

private:
    // NaN, infinity, zero, and values whose double is subnormal or overflows.
    static double toDoubleSpecial(Extended value);
    // Zeros, subnormals, infinities and NaN.
    static Extended fromSpecialDouble(double value);

    std::uint16_t signExponent_ = 0;
    std::uint64_t significand_ = 0;
};

// A divisor known in advance, with the reciprocal of its significand:
// dividing by it gives exactly what operator/ gives, without a hardware
// division instruction.
class ExtendedDivisor {
public:
    constexpr explicit ExtendedDivisor(Extended value)
        : value_(value), reciprocal_(wide::reciprocal(value.significand() | Extended::kIntegerBit))
    {
    }
    constexpr const Extended& value() const { return value_; }
    constexpr std::uint64_t reciprocal() const { return reciprocal_; }

private:
    Extended value_;
    std::uint64_t reciprocal_;
};

Extended operator/(Extended a, const ExtendedDivisor& b);

} // namespace calc
