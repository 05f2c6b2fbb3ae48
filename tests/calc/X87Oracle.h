#pragma once
// The x87 unit of this machine as the reference for the software Extended
// type: with GCC or Clang on x86-64, long double is the x87 double-extended
// format and its operations run on the x87 with 64-bit precision.
#include "Extended.h"
#include "FloatEnvironment.h"

#include <cfenv>
#include <cfloat>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && LDBL_MANT_DIG == 64 && (defined(__GNUC__) || defined(__clang__))
#define PRICECALC_HAVE_X87_ORACLE 1
#else
#define PRICECALC_HAVE_X87_ORACLE 0
#endif

namespace oracle {

inline long double toLongDouble(calc::Extended value)
{
    long double result = 0;
    const std::uint64_t significand = value.significand();
    const std::uint16_t signExponent = value.signExponent();
    std::memcpy(&result, &significand, 8);
    std::memcpy(reinterpret_cast<char*>(&result) + 8, &signExponent, 2);
    return result;
}

inline calc::Extended fromLongDouble(long double value)
{
    std::uint64_t significand;
    std::uint16_t signExponent;
    std::memcpy(&significand, &value, 8);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&value) + 8, 2);
    return calc::Extended::fromBits(signExponent, significand);
}

// The x87 flags of the last operation, in the bits of calc::FloatFlag.
inline std::uint8_t takeFlags()
{
#if !PRICECALC_HAVE_X87_ORACLE
    return 0; // no floating-point exception flags to read on this target
#else
    const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    std::feclearexcept(FE_ALL_EXCEPT);
    return static_cast<std::uint8_t>(((raised & FE_INVALID) ? calc::kFlagInvalid : 0)
                                     | ((raised & FE_DIVBYZERO) ? calc::kFlagZeroDivide : 0)
                                     | ((raised & FE_OVERFLOW) ? calc::kFlagOverflow : 0));
#endif
}

} // namespace oracle
