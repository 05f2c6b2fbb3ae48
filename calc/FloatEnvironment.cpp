/*
 * Reports an arithmetic failure on the calling thread, either as a sticky flag or as a thrown
 * exception.
 */
#include "FloatEnvironment.h"

#include "Exceptions.h"

namespace calc {

void signalFloatException(FloatFlag flag)
{
    detail::ThreadFloatState& state = detail::threadFloatState;
    if (state.mode == ArithmeticMode::Conversion) {
        // The OR keeps earlier flags, so several masked failures all stay pending together.
        state.flags |= flag;
        return;
    }
    switch (flag) {
    case kFlagInvalid: throw EInvalidOp(messages::kInvalidOp);
    case kFlagZeroDivide: throw EZeroDivide(messages::kZeroDivide);
    case kFlagOverflow: throw EOverflow(messages::kOverflow);
    }
}

} // namespace calc
