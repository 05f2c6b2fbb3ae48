#include "PowersOfTen.h"

#include <bit>
#include <cstdint>
#include <utility>

// The tables are derived at compile time with exact integer arithmetic:
// 10^n = 5^n * 2^n, so each entry is 5^n rounded to its top 64 bits
// (nearest, ties to even) with n added to the binary exponent.
namespace calc::powers {
namespace {

constexpr int kLargestPower = 512 * 9;
// 5^4608 has 10700 bits.
constexpr int kLimbCount = 10700 / 32 + 2;

class PowerOfFive {
public:
    constexpr PowerOfFive() { limbs_[0] = 1; }

    constexpr void multiplyBy(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
            limbs_[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            limbs_[size_++] = static_cast<std::uint32_t>(carry);
    }

    // The extended value nearest to this 5^n times 2^n.
    constexpr Extended nearestExtended(int n) const
    {
        const int bitLength = (size_ - 1) * 32 + 32 - std::countl_zero(limbs_[size_ - 1]);
        std::uint64_t significand = 0;
        for (int i = 0; i < 64; ++i) {
            const int position = bitLength - 1 - i;
            significand = (significand << 1) | (position >= 0 ? bit(position) : 0);
        }
        int exponentField = Extended::kExponentBias + n + bitLength - 1;
        // 5^n is odd, so below a round bit other than bit 0 there is always a
        // set bit: no power is halfway between two extended values, and a set
        // round bit rounds up. The round bit would be bit 0 only in a power of
        // 65 bits, and there is none (5^27 has 63 bits, 5^28 has 66).
        if (bitLength == 65)
            throw "a power of five of 65 bits would need ties to even";
        const int roundPosition = bitLength - 65;
        if (roundPosition > 0 && bit(roundPosition)) {
            ++significand;
            if (significand == 0) {
                significand = Extended::kIntegerBit;
                ++exponentField;
            }
        }
        return Extended::fromBits(static_cast<std::uint16_t>(exponentField), significand);
    }

private:
    constexpr std::uint64_t bit(int position) const
    {
        return (limbs_[position / 32] >> (position % 32)) & 1;
    }

    std::uint32_t limbs_[kLimbCount] = {};
    int size_ = 1;
};

struct Tables {
    std::array<Extended, 32> p1{};
    std::array<Extended, 16> p2{};
    std::array<Extended, 10> p3{};
};

constexpr Tables makeTables()
{
    Tables tables;
    PowerOfFive power;
    tables.p2[0] = tables.p3[0] = power.nearestExtended(0); // 10^0, never used
    for (int n = 0; n <= kLargestPower; ++n) {
        if (n < 32)
            tables.p1[n] = power.nearestExtended(n);
        else if (n % 512 == 0)
            tables.p3[n / 512] = power.nearestExtended(n);
        if (n % 32 == 0 && n / 32 < 16 && n > 0)
            tables.p2[n / 32] = power.nearestExtended(n);
        if (n < kLargestPower) {
            // Steps of 5^8 past the first table keep the evaluation short;
            // every later table entry is a multiple of 8.
            const bool singleStep = n < 32;
            power.multiplyBy(singleStep ? 5 : 390625);
            if (!singleStep)
                n += 7;
        }
    }
    return tables;
}

constexpr Tables kTables = makeTables();

template <std::size_t N, std::size_t... I>
constexpr std::array<ExtendedDivisor, N> divisorsOf(const std::array<Extended, N>& values, std::index_sequence<I...>)
{
    return {ExtendedDivisor(values[I])...};
}

template <std::size_t N>
constexpr std::array<ExtendedDivisor, N> divisorsOf(const std::array<Extended, N>& values)
{
    return divisorsOf(values, std::make_index_sequence<N>{});
}

} // namespace

constinit const std::array<Extended, 32> P1 = kTables.p1;
constinit const std::array<Extended, 16> P2 = kTables.p2;
constinit const std::array<Extended, 10> P3 = kTables.p3;
constinit const std::array<ExtendedDivisor, 32> P1Divisors = divisorsOf(kTables.p1);
constinit const std::array<ExtendedDivisor, 16> P2Divisors = divisorsOf(kTables.p2);
constinit const std::array<ExtendedDivisor, 10> P3Divisors = divisorsOf(kTables.p3);

} // namespace calc::powers
