#pragma once
// The three tables of powers of ten that both number conversions scale with.
// Each entry is the extended value nearest to the exact power.
#include "Extended.h"

#include <array>

namespace calc::powers {

extern const std::array<Extended, 32> P1; // 10^i for i = 0..31 (exact up to 10^27)
extern const std::array<Extended, 16> P2; // 10^(32 j) for j = 1..15; P2[0] is unused
extern const std::array<Extended, 10> P3; // 10^(512 k) for k = 1..9; P3[0] is unused

// The same entries prepared for division.
extern const std::array<ExtendedDivisor, 32> P1Divisors;
extern const std::array<ExtendedDivisor, 16> P2Divisors;
extern const std::array<ExtendedDivisor, 10> P3Divisors;

} // namespace calc::powers
