#pragma once
// The program's error classes. Each carries the text the error box shows and
// knows its own class name, which the fatal start-up box prints.
#include <exception>
#include <string>
#include <utility>

namespace calc {

class Exception : public std::exception {
public:
    // Records the address of the code that raises it.
    explicit Exception(std::string message);
    // The whole message, embedded zero bytes of a quoted text included.
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    virtual const char* className() const { return "Exception"; }
    const void* address() const { return address_; }

private:
    std::string message_;
    const void* address_;
};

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
CALC_DECLARE_EXCEPTION(EUnderflow, EMathError);
CALC_DECLARE_EXCEPTION(EOutOfResources, Exception);

#undef CALC_DECLARE_EXCEPTION

namespace messages {
inline constexpr const char* kZeroDivide = "Floating point division by zero";
inline constexpr const char* kInvalidOp = "Invalid floating point operation";
inline constexpr const char* kOverflow = "Floating point overflow";
inline constexpr const char* kUnderflow = "Floating point underflow";
} // namespace messages

} // namespace calc
