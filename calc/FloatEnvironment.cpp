#include "FloatEnvironment.h"

#include "Exceptions.h"

namespace calc {
namespace {

struct ThreadFloatState {
    ArithmeticMode mode = ArithmeticMode::Default;
    std::uint8_t flags = 0;
};

thread_local ThreadFloatState threadState;

} // namespace

ArithmeticMode currentArithmeticMode() { return threadState.mode; }
std::uint8_t pendingFloatFlags() { return threadState.flags; }
void clearFloatFlags() { threadState.flags = 0; }

void signalFloatException(FloatFlag flag)
{
    if (threadState.mode == ArithmeticMode::Conversion) {
        threadState.flags |= flag;
        return;
    }
    switch (flag) {
    case kFlagInvalid: throw EInvalidOp(messages::kInvalidOp);
    case kFlagZeroDivide: throw EZeroDivide(messages::kZeroDivide);
    case kFlagOverflow: throw EOverflow(messages::kOverflow);
    }
}

ConversionModeScope::ConversionModeScope() : savedMode_(threadState.mode)
{
    threadState.flags = 0;
    threadState.mode = ArithmeticMode::Conversion;
}

ConversionModeScope::~ConversionModeScope()
{
    threadState.flags = 0;
    threadState.mode = savedMode_;
}

} // namespace calc
