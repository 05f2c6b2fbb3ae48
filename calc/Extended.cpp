/*
 * Implements x87-style 80-bit extended arithmetic in software: addition, subtraction,
 * multiplication, division, ordering, conversion to and from double, and rounding of a magnitude
 * to a 64-bit integer. Each operator tests for two normal operands and takes a short path. Zeros,
 * denormals, infinities and NaN go to cold *Special functions, which normalise denormals and
 * rejoin the same routines. Every arithmetic result is built as a 64-bit significand plus an extra
 * word whose top bit is the round bit and whose lower bits are sticky, then rounded nearest-even
 * in roundAndPack. Invalid, zero-divide and overflow are reported through signalFloatException,
 * after which the default NaN or infinity is returned if control comes back.
 */
#include "Extended.h"

#include "FloatEnvironment.h"
#include "WideInteger.h"

#include <bit>
#include <cstring>
#include <utility>

namespace calc {
namespace {

// All-ones exponent field: infinities and NaN.
constexpr int kMaxExponentField = Extended::kExponentMask;
constexpr std::uint64_t kIntegerBit = Extended::kIntegerBit;
constexpr std::uint64_t kHalf = kIntegerBit; // the round bit, as the top bit of the extra word

// IEEE double layout: bias, all-ones exponent field, 52 stored fraction bits, the sign bit and the
// quiet bit of a NaN.
constexpr int kDoubleBias = 1023;
constexpr int kDoubleMaxExponentField = 0x7FF;
constexpr int kDoubleFractionBits = 52;
constexpr std::uint64_t kDoubleFractionMask = (std::uint64_t{1} << kDoubleFractionBits) - 1;
constexpr std::uint64_t kDoubleSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kDoubleQuietBit = std::uint64_t{1} << 51;

// x87 "real indefinite": the NaN that a masked invalid operation delivers.
constexpr Extended kDefaultNaN = Extended::fromBits(0xFFFF, 0xC000000000000000u);

// A finite non-zero value as sign, biased exponent of the significand's top
// bit and a significand whose top bit is set (denormals are normalised, so
// the exponent may fall below 1).
struct Unpacked {
    bool negative;
    std::int32_t exponent;
    std::uint64_t significand;
};

Unpacked unpack(Extended value)
{
    std::int32_t exponent = value.exponentField();
    std::uint64_t significand = value.significand();
    // Denormals share the scale of exponent field 1, so shifting left by s to set the top bit
    // gives exponent 1 - s; with only bit 32 set, s = 31 and the exponent is -30. Needs a non-zero
    // significand, as countl_zero(0) is 64.
    if (exponent == 0) {
        const int shift = std::countl_zero(significand);
        significand <<= shift;
        exponent = 1 - shift;
    }
    return {value.isNegative(), exponent, significand};
}

// exponentField must fit the 15-bit field; no range check is made here.
constexpr Extended pack(bool negative, int exponentField, std::uint64_t significand)
{
    return Extended::fromBits(
        static_cast<std::uint16_t>((negative ? Extended::kSignBit : 0) | exponentField), significand);
}

constexpr Extended signedZero(bool negative) { return pack(negative, 0, 0); }
// x87 infinities keep the explicit integer bit set with a zero fraction.
constexpr Extended infinity(bool negative) { return pack(negative, kMaxExponentField, kIntegerBit); }

constexpr bool isSignalingNaN(Extended value) { return value.isNaN() && !(value.significand() & Extended::kQuietBit); }

Extended quiet(Extended nan)
{
    // Sets the quiet bit, keeping sign and payload.
    return Extended::fromBits(nan.signExponent(), nan.significand() | Extended::kQuietBit);
}

// NaN operands: a signalling NaN is an invalid operation; the x87 delivers
// the quiet NaN, preferring a quiet source and otherwise the larger significand.
Extended propagateNaN(Extended a, Extended b)
{
    // The flag is raised first; if it does not end the operation, the choice below still yields a
    // quiet NaN.
    if (isSignalingNaN(a) || isSignalingNaN(b))
        signalFloatException(kFlagInvalid);
    if (!b.isNaN())
        return quiet(a);
    if (!a.isNaN())
        return quiet(b);
    // Both NaN: a quiet one wins over a signalling one, and two of the same kind compare payloads
    // without the quiet bit, ties going to a.
    const bool aQuiet = !isSignalingNaN(a), bQuiet = !isSignalingNaN(b);
    if (aQuiet != bQuiet)
        return aQuiet ? a : b;
    return quiet((a.significand() & ~Extended::kQuietBit) >= (b.significand() & ~Extended::kQuietBit) ? a : b);
}

Extended invalidResult()
{
    signalFloatException(kFlagInvalid);
    return kDefaultNaN;
}

#if defined(__GNUC__) || defined(__clang__)
#define CALC_COLD __attribute__((noinline, cold))
#else
#define CALC_COLD
#endif

// count is at least 64 here. At exactly 64, high moves into low with any bit of the old low folded
// in as sticky; below 128 the bits of high below count - 64 are tested with a left shift by 128 -
// count; from 128 on only a sticky 1 or 0 is left.
CALC_COLD void shiftRightJammingFar(std::uint64_t& high, std::uint64_t& low, std::int64_t count)
{
    if (count == 64) {
        low = high | (low != 0 ? 1 : 0);
        high = 0;
    } else if (count < 128) {
        const bool lost = (high << (128 - count)) != 0 || low != 0;
        low = (high >> (count - 64)) | (lost ? 1 : 0);
        high = 0;
    } else {
        low = (high | low) != 0 ? 1 : 0;
        high = 0;
    }
}

// Shifts high:low right by count, folding every bit shifted out into the
// lowest bit of low so that rounding still sees that something was lost.
inline void shiftRightJamming(std::uint64_t& high, std::uint64_t& low, std::int64_t count)
{
    // Returning at zero also avoids shifting by 64 below, which C++ leaves undefined.
    if (count <= 0)
        return;
    if (count >= 64) {
        shiftRightJammingFar(high, low, count);
        return;
    }
    const bool lost = (low << (64 - count)) != 0;
    low = (high << (64 - count)) | (low >> count) | (lost ? 1 : 0);
    high >>= count;
}

// count must be below 128; the zero case avoids an undefined shift of low by 64.
void shiftLeft(std::uint64_t& high, std::uint64_t& low, int count)
{
    if (count == 0)
        return;
    if (count < 64) {
        high = (high << count) | (low >> (64 - count));
        low <<= count;
    } else {
        high = low << (count - 64);
        low = 0;
    }
}

// Rounds significand:extra to the 64 bits of significand, nearest-even; a
// carry out of the top bit leaves 1.0 with the exponent one higher.
inline void roundSignificand(std::int32_t& exponent, std::uint64_t& significand, std::uint64_t extra)
{
    // Only an all-ones significand wraps to zero on the increment; the rounded value is then
    // exactly the next power of two, 1.0 with exponent + 1.
    if (Extended::roundsUp(significand, extra) && ++significand == 0) {
        significand = kIntegerBit;
        ++exponent;
    }
}

// The results that leave the normal range: denormalised first, or overflowing.
CALC_COLD Extended roundAndPackOutOfRange(bool negative, std::int32_t exponent, std::uint64_t significand,
                                          std::uint64_t extra)
{
    bool denormal = false;
    // A result below field 1 is shifted right by 1 - exponent (exponent -2 shifts by 3) so it sits
    // at the denormal scale with field 0, its lost bits kept sticky.
    if (exponent < 1) {
        shiftRightJamming(significand, extra, 1 - static_cast<std::int64_t>(exponent));
        exponent = 0;
        denormal = true;
    }
    roundSignificand(exponent, significand, extra);
    // Rounding can carry into the integer bit; the value is then the smallest normal and needs
    // field 1.
    if (denormal && (significand & kIntegerBit))
        exponent = 1;
    // Only overflow is signalled; a tiny result is delivered as a denormal or zero without any
    // flag.
    if (exponent >= kMaxExponentField) {
        signalFloatException(kFlagOverflow);
        return infinity(negative);
    }
    return pack(negative, exponent, significand);
}

// Rounds significand:extra to 64 bits, nearest-even, and packs the result;
// every operation ends here. `exponent` is the biased exponent of the
// significand's top bit, which must be set. Denormal results and overflow
// are decided in roundAndPackOutOfRange.
inline Extended roundAndPack(bool negative, std::int32_t exponent, std::uint64_t significand, std::uint64_t extra)
{
    // The upper bound is one below the all-ones field because rounding may carry the exponent up
    // by one, which the out-of-range path turns into infinity.
    if (exponent < 1 || exponent >= kMaxExponentField - 1)
        return roundAndPackOutOfRange(negative, exponent, significand, extra);
    roundSignificand(exponent, significand, extra);
    return pack(negative, exponent, significand);
}

Extended addMagnitudes(Unpacked a, Unpacked b, bool negative)
{
    // After the swap a has the larger exponent, so only b is shifted into alignment.
    if (a.exponent < b.exponent)
        std::swap(a, b);
    std::uint64_t addend = b.significand, extra = 0;
    shiftRightJamming(addend, extra, a.exponent - b.exponent);
    std::uint64_t sum = a.significand + addend;
    std::int32_t exponent = a.exponent;
    // A carry out of 64 bits shows as a sum smaller than the addend. The carry becomes the new top
    // bit and sum's low bit moves into extra, which keeps its sticky bit; 1.0 + 1.0 wraps to 0 and
    // becomes 1.0 with exponent + 1.
    if (sum < addend) {
        extra = (sum << 63) | (extra >> 1) | (extra & 1);
        sum = (sum >> 1) | kIntegerBit;
        ++exponent;
    }
    return roundAndPack(negative, exponent, sum, extra);
}

// |a| - |b| with the sign of a; the result takes b's sign flipped when |b| is larger.
Extended subtractMagnitudes(Unpacked a, Unpacked b)
{
    bool negative = a.negative;
    // Ordering by magnitude keeps the difference non-negative; the sign flips with the swap.
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) {
        std::swap(a, b);
        negative = !negative;
    }
    // Exact cancellation gives +0, the round-to-nearest result of x - x.
    if (a.exponent == b.exponent && a.significand == b.significand)
        return signedZero(false);
    std::uint64_t subtrahend = b.significand, subtrahendExtra = 0;
    shiftRightJamming(subtrahend, subtrahendExtra, a.exponent - b.exponent);
    // 128-bit subtraction: extra takes the low word's difference, and a non-zero subtrahendExtra
    // borrows one from the high word.
    std::uint64_t extra = 0 - subtrahendExtra;
    std::uint64_t difference = a.significand - subtrahend - (subtrahendExtra != 0 ? 1 : 0);
    std::int32_t exponent = a.exponent;
    // Normalises so the top bit is set. When the high word cancelled completely the leading one is
    // in extra, giving a shift of up to 127, and the exponent may fall below 1 into the denormal
    // path.
    const int shift = difference != 0 ? std::countl_zero(difference) : 64 + std::countl_zero(extra);
    shiftLeft(difference, extra, shift);
    exponent -= shift;
    return roundAndPack(negative, exponent, difference, extra);
}

constexpr bool isNormal(Extended value)
{
    // Subtracting 1 in unsigned arithmetic wraps field 0 to a huge value, so one compare accepts
    // exactly fields 1 to kMaxExponentField - 1.
    return static_cast<unsigned>(value.exponentField() - 1) < static_cast<unsigned>(kMaxExponentField - 1);
}

Unpacked unpackNormal(Extended value) { return {value.isNegative(), value.exponentField(), value.significand()}; }

// Zeros, denormals, infinities and NaN, out of the way of normal operands.
CALC_COLD Extended addSpecial(Extended a, Extended b, bool subtract)
{
    // NaN is tested before b is negated, so a subtracted NaN keeps its sign.
    if (a.isNaN() || b.isNaN())
        return propagateNaN(a, b);
    if (subtract)
        b = -b;
    if (a.isInfinity() || b.isInfinity()) {
        if (a.isInfinity() && b.isInfinity() && a.isNegative() != b.isNegative())
            return invalidResult();
        return a.isInfinity() ? a : b;
    }
    if (a.isZero() || b.isZero()) {
        // Two zeros sum to -0 only when both are negative; a single zero returns the other operand
        // unchanged, a denormal included.
        if (a.isZero() && b.isZero())
            return signedZero(a.isNegative() && b.isNegative());
        return a.isZero() ? b : a;
    }
    // Only denormal operands remain here; unpack normalises them and the normal routines finish.
    const Unpacked ua = unpack(a), ub = unpack(b);
    if (ua.negative == ub.negative)
        return addMagnitudes(ua, ub, ua.negative);
    return subtractMagnitudes(ua, ub);
}

inline Extended add(Extended a, Extended b, bool subtract)
{
    if (!isNormal(a) || !isNormal(b))
        return addSpecial(a, b, subtract);
    const Unpacked ua = unpackNormal(a);
    Unpacked ub = unpackNormal(b);
    ub.negative ^= subtract;
    return ua.negative == ub.negative ? addMagnitudes(ua, ub, ua.negative) : subtractMagnitudes(ua, ub);
}

Extended multiplySignificands(Unpacked a, Unpacked b, bool negative)
{
    // Two significands with top bits set give a product in [2^126, 2^128). The +1 in the exponent
    // assumes bit 127; when only bit 126 is set, the product is shifted and the exponent taken
    // back, so 1.0 * 1.0 = 2^126 ends with exponent field equal to the bias.
    wide::U128 product = wide::multiply(a.significand, b.significand);
    std::int32_t exponent = a.exponent + b.exponent - Extended::kExponentBias + 1;
    if (!(product.high & kIntegerBit)) {
        shiftLeft(product.high, product.low, 1);
        --exponent;
    }
    return roundAndPack(negative, exponent, product.high, product.low);
}

// Divides high:low by a 64-bit divisor through wide::divideByReciprocal with a precomputed
// inverse; as the Division parameter of divideSignificands it lets a stored reciprocal be reused.
struct ReciprocalDivision {
    std::uint64_t divisor;
    std::uint64_t inverse;
    std::uint64_t operator()(std::uint64_t high, std::uint64_t low, std::uint64_t& remainder) const
    {
        return wide::divideByReciprocal(high, low, divisor, inverse, remainder);
    }
};

template <class Division>
Extended divideSignificands(Unpacked a, Unpacked b, bool negative, const Division& divide)
{
    std::int32_t exponent = a.exponent - b.exponent + Extended::kExponentBias;
    std::uint64_t high = a.significand, low = 0;
    // The quotient must fit 64 bits with its top bit set. When a < b, a * 2^64 / b already lies in
    // [2^63, 2^64) at one lower exponent; otherwise a is halved first, keeping high below 2^63 and
    // so below b. For 1.0 / 1.0 this gives 2^62 * 2^64 / 2^63 = 2^63 at the bias.
    if (a.significand < b.significand) {
        --exponent;
    } else {
        low = high << 63; // exact: a shift by one keeps the lost bit in low
        high >>= 1;
    }
    std::uint64_t remainder;
    const std::uint64_t quotient = divide(high, low, remainder);
    std::uint64_t extra;
    if (exponent >= 1) {
        // A normal result only needs the remainder's place against half the divisor.
        const std::uint64_t rest = b.significand - remainder;
        // Zero remainder is exact; remainder equal to divisor minus remainder is exactly half;
        // larger is above half; otherwise below half but inexact.
        extra = remainder == 0 ? 0 : remainder == rest ? kHalf : remainder > rest ? kHalf | 1 : 1;
    } else {
        // A denormal result shifts further bits of the quotient into place.
        // They need no sticky bit for the remainder left after them: the
        // shift puts all 64 below the round bit, and they are never all zero
        // while a remainder is left (remainder * 2^64 / divisor >= 1).
        extra = divide(remainder, 0, remainder);
    }
    return roundAndPack(negative, exponent, quotient, extra);
}

// Rounds sig / 2^shift to an integer, nearest-even (shift >= 1).
std::uint64_t roundShiftRight(std::uint64_t sig, std::int64_t shift)
{
    // A shift above 64 leaves less than one half of a unit. Otherwise the lost bits are moved to
    // the top of a word for roundsUp: sig 11 with shift 2 keeps 2, loses 0xC000... (above half)
    // and gives 3, as 11 / 4 = 2.75.
    if (shift > 64)
        return 0; // below one half
    const std::uint64_t kept = shift == 64 ? 0 : sig >> shift;
    const std::uint64_t lost = shift == 64 ? sig : sig << (64 - shift);
    return kept + (Extended::roundsUp(kept, lost) ? 1 : 0);
}

std::uint64_t doubleBits(double value)
{
    std::uint64_t bits;
    // memcpy reinterprets the bits without breaking aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double doubleFromBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

CALC_COLD Extended multiplySpecial(Extended a, Extended b)
{
    const bool negative = a.isNegative() != b.isNegative();
    if (a.isNaN() || b.isNaN())
        return propagateNaN(a, b);
    if (a.isInfinity() || b.isInfinity()) {
        // Infinity times zero is invalid; the zero tested here can only be the operand that is not
        // infinite.
        if (a.isZero() || b.isZero())
            return invalidResult();
        return infinity(negative);
    }
    if (a.isZero() || b.isZero())
        return signedZero(negative);
    return multiplySignificands(unpack(a), unpack(b), negative);
}

CALC_COLD Extended divideSpecial(Extended a, Extended b)
{
    const bool negative = a.isNegative() != b.isNegative();
    if (a.isNaN() || b.isNaN())
        return propagateNaN(a, b);
    // Order settles the overlapping cases: inf/inf and 0/0 are invalid, inf/x is infinite, x/inf
    // is zero, and x/0 signals zero-divide before yielding infinity.
    if (a.isInfinity()) {
        if (b.isInfinity())
            return invalidResult();
        return infinity(negative);
    }
    if (b.isInfinity())
        return signedZero(negative);
    if (b.isZero()) {
        if (a.isZero())
            return invalidResult();
        signalFloatException(kFlagZeroDivide);
        return infinity(negative);
    }
    if (a.isZero())
        return signedZero(negative);
    // The reciprocal is taken of the normalised significand, since a denormal divisor's stored
    // significand lacks its top bit.
    const Unpacked ub = unpack(b);
    return divideSignificands(unpack(a), ub, negative,
                              ReciprocalDivision{ub.significand, wide::reciprocalOf(ub.significand)});
}

} // namespace

Extended operator+(Extended a, Extended b) { return add(a, b, false); }
Extended operator-(Extended a, Extended b) { return add(a, b, true); }

Extended operator*(Extended a, Extended b)
{
    if (!isNormal(a) || !isNormal(b))
        return multiplySpecial(a, b);
    return multiplySignificands(unpackNormal(a), unpackNormal(b), a.isNegative() != b.isNegative());
}

Extended operator/(Extended a, Extended b)
{
    if (!isNormal(a) || !isNormal(b))
        return divideSpecial(a, b);
    // Computes the reciprocal on each call; the ExtendedDivisor overload reuses one stored with
    // the divisor.
    return divideSignificands(unpackNormal(a), unpackNormal(b), a.isNegative() != b.isNegative(),
                              ReciprocalDivision{b.significand(), wide::reciprocalOf(b.significand())});
}

Extended operator/(Extended a, const ExtendedDivisor& b)
{
    // The stored reciprocal is used only for a normal divisor; otherwise divideSpecial computes
    // one from the normalised significand.
    if (!isNormal(a) || !isNormal(b.value()))
        return divideSpecial(a, b.value());
    const bool negative = a.isNegative() != b.value().isNegative();
    return divideSignificands(unpackNormal(a), unpackNormal(b.value()), negative,
                              ReciprocalDivision{b.value().significand(), b.reciprocal()});
}

std::partial_ordering operator<=>(Extended a, Extended b)
{
    // Short path for two normal values of one sign, whose sign/exponent words differ exactly when
    // the exponents do. For negatives the larger magnitude is the smaller value: -2 against -1 has
    // aLarger true and gives less.
    if (isNormal(a) && isNormal(b) && a.isNegative() == b.isNegative()) {
        const bool aLarger = a.signExponent() != b.signExponent() ? a.exponentField() > b.exponentField()
                                                                  : a.significand() > b.significand();
        if (a.identicalTo(b))
            return std::partial_ordering::equivalent;
        return aLarger != a.isNegative() ? std::partial_ordering::greater : std::partial_ordering::less;
    }
    if (a.isNaN() || b.isNaN())
        return std::partial_ordering::unordered;
    // +0 and -0 compare equal.
    if (a.isZero() && b.isZero())
        return std::partial_ordering::equivalent;
    if (a.isNegative() != b.isNegative())
        return a.isNegative() ? std::partial_ordering::less : std::partial_ordering::greater;
    // Exponent field first, then significand; spelled out because not every
    // standard library has operator<=> on std::pair yet.
    if (a.exponentField() == b.exponentField() && a.significand() == b.significand())
        return std::partial_ordering::equivalent;
    // Field then significand orders denormals, normals and infinities of one sign by magnitude,
    // infinity having the all-ones field.
    const bool aLarger = a.exponentField() != b.exponentField() ? a.exponentField() > b.exponentField()
                                                                : a.significand() > b.significand();
    return (aLarger != a.isNegative()) ? std::partial_ordering::greater : std::partial_ordering::less;
}

// Expects a zero, subnormal, infinite or NaN double: apart from the all-ones case the exponent
// field is not read.
Extended Extended::fromSpecialDouble(double value)
{
    const std::uint64_t bits = doubleBits(value);
    const bool negative = (bits & kDoubleSignBit) != 0;
    const int exponentField = static_cast<int>((bits >> kDoubleFractionBits) & kDoubleMaxExponentField);
    const std::uint64_t fraction = bits & kDoubleFractionMask;
    // A NaN's fraction moves up 11 bits under the integer bit, so the double's quiet bit lands on
    // bit 62 and the payload is kept; no flag is raised.
    if (exponentField == kDoubleMaxExponentField)
        return fraction == 0 ? infinity(negative) : pack(negative, kMaxExponentField, kIntegerBit | (fraction << 11));
    if (fraction == 0)
        return signedZero(negative);
    // A subnormal is fraction * 2^-1074; moving its top bit to bit 63 needs field bias - 1011 -
    // shift, so fraction 1 (shift 63) gives field bias - 1074.
    const int shift = std::countl_zero(fraction);
    return pack(negative, kExponentBias - kDoubleBias + 1 + 11 - shift, fraction << shift);
}

CALC_COLD double Extended::toDoubleSpecial(Extended value)
{
    const std::uint64_t sign = value.isNegative() ? kDoubleSignBit : 0;
    constexpr std::uint64_t kDoubleInfinity = std::uint64_t{kDoubleMaxExponentField} << kDoubleFractionBits;
    // The result keeps the top 52 fraction bits below the integer bit and is always quiet; a
    // signalling source also raises invalid.
    if (value.isNaN()) {
        if (isSignalingNaN(value))
            signalFloatException(kFlagInvalid);
        return doubleFromBits(sign | kDoubleInfinity | kDoubleQuietBit
                              | ((value.significand() & ~kIntegerBit) >> 11));
    }
    if (value.isInfinity())
        return doubleFromBits(sign | kDoubleInfinity);
    if (value.isZero())
        return doubleFromBits(sign);
    const Unpacked u = unpack(value);
    // Rebias from the extended to the double exponent; a denormal source was normalised by unpack.
    std::int64_t exponent = static_cast<std::int64_t>(u.exponent) - Extended::kExponentBias + kDoubleBias;
    std::uint64_t mantissa;
    if (exponent >= 1) {
        // 64 significant bits round to 53 by dropping 11; a carry to 2^53 halves the mantissa and
        // raises the exponent, and the mask then drops the implicit bit.
        mantissa = roundShiftRight(u.significand, 11);
        if (mantissa >> (kDoubleFractionBits + 1)) {
            mantissa >>= 1;
            ++exponent;
        }
        // An exponent of 2047 or more does not fit a finite double: overflow, then infinity.
        if (exponent >= kDoubleMaxExponentField) {
            signalFloatException(kFlagOverflow);
            return doubleFromBits(sign | kDoubleInfinity);
        }
        return doubleFromBits(sign | (static_cast<std::uint64_t>(exponent) << kDoubleFractionBits)
                              | (mantissa & kDoubleFractionMask));
    }
    // Subnormal or zero: a carry into bit 52 yields the smallest normal.
    mantissa = roundShiftRight(u.significand, 11 + 1 - exponent);
    // Exponent 0 shifts by 12, placing units at 2^-1074; a carry into bit 52 lands in the exponent
    // field as 1, and values far below shift past 64 and round to a signed zero.
    return doubleFromBits(sign | mantissa);
}


// Rounds the magnitude to an integer, nearest-even, ignoring the sign; infinities, NaN and
// magnitudes of 2^64 or more saturate to all ones.
std::uint64_t Extended::roundedMagnitude() const
{
    constexpr std::uint64_t kSaturated = ~std::uint64_t{0};
    const int power = exponentField() - kExponentBias; // of the integer bit
    if (exponentField() == kMaxExponentField || power > 63)
        return kSaturated;
    // power -1 covers [0.5, 1) and reaches roundShiftRight with shift 64, where exactly one half
    // rounds to even 0; denormals have power far below and give 0.
    if (power < -1) // below one half, zeros and denormals included
        return 0;
    // 2.5 has power 1 and significand 0xA000...; shift 62 keeps 2 and loses exactly half, so it
    // rounds to even 2. power 63 needs no shift.
    return power == 63 ? significand_ : roundShiftRight(significand_, 63 - power);
}

} // namespace calc
