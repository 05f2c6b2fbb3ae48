#pragma once
// The arithmetic mode of the calling thread and its sticky exception flags.
//
// In the default mode an invalid operation, a division by zero or an overflow
// raises EInvalidOp, EZeroDivide or EOverflow at the operation that caused it.
// In the conversion mode all three are masked: the operation delivers its
// masked result (NaN or infinity) and only the sticky flag records it.
#include <cstdint>

namespace calc {

enum class ArithmeticMode : std::uint8_t { Default, Conversion };

enum FloatFlag : std::uint8_t {
    kFlagInvalid = 1 << 0,
    kFlagZeroDivide = 1 << 2,
    kFlagOverflow = 1 << 3,
};

namespace detail {
struct ThreadFloatState {
    ArithmeticMode mode = ArithmeticMode::Default;
    std::uint8_t flags = 0;
};
inline constinit thread_local ThreadFloatState threadFloatState;
} // namespace detail

inline ArithmeticMode currentArithmeticMode() { return detail::threadFloatState.mode; }
inline std::uint8_t pendingFloatFlags() { return detail::threadFloatState.flags; }
inline void clearFloatFlags() { detail::threadFloatState.flags = 0; }

// The one place where an arithmetic failure is reported: throws in the
// default mode, sets the sticky flag in the conversion mode.
void signalFloatException(FloatFlag flag);

// Switches the thread to the conversion mode with all flags cleared; restores
// the caller's mode, with no flag pending, when it goes out of scope.
class ConversionModeScope {
public:
    ConversionModeScope() : savedMode_(detail::threadFloatState.mode)
    {
        detail::threadFloatState = {ArithmeticMode::Conversion, 0};
    }
    ~ConversionModeScope() { detail::threadFloatState = {savedMode_, 0}; }
    ConversionModeScope(const ConversionModeScope&) = delete;
    ConversionModeScope& operator=(const ConversionModeScope&) = delete;

private:
    ArithmeticMode savedMode_;
};

} // namespace calc
