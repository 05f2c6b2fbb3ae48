#pragma once
// The error classes of conversion and arithmetic, with their messages.
#include "Exception.h"

namespace calc {

#define CALC_DECLARE_EXCEPTION(Name, Base)                                      \
    class Name : public Base {                                                  \
    public:                                                                     \
        using Base::Base;                                                       \
        const char* className() const override { return #Name; }               \
    }

CALC_DECLARE_EXCEPTION(EConvertError, Exception);
CALC_DECLARE_EXCEPTION(EExternal, Exception);
CALC_DECLARE_EXCEPTION(EMathError, EExternal);
CALC_DECLARE_EXCEPTION(EZeroDivide, EMathError);
CALC_DECLARE_EXCEPTION(EInvalidOp, EMathError);
CALC_DECLARE_EXCEPTION(EOverflow, EMathError);
// Never raised: underflow is masked in both arithmetic modes, so a result
// too small for its format becomes a denormal or zero. Kept so that the
// family of math errors, and what a handler for them may name, is whole.
CALC_DECLARE_EXCEPTION(EUnderflow, EMathError);

#undef CALC_DECLARE_EXCEPTION

namespace messages {
inline constexpr const char* kZeroDivide = "Floating point division by zero";
inline constexpr const char* kInvalidOp = "Invalid floating point operation";
inline constexpr const char* kOverflow = "Floating point overflow";
} // namespace messages

} // namespace calc
