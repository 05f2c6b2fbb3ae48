#pragma once
// The base of the program's error classes. Each carries the text the error
// box shows and knows its own class name, which the fatal start-up box
// prints. Each class lives with the code that raises it:
//
//   EConvertError    an entry text that is not a number, or whose value
//                    overflows the extended range (NumberFromText).
//   EZeroDivide, EInvalidOp, EOverflow
//                    an arithmetic operation that traps in the default mode,
//                    or a value too large for a double where one is stored
//                    (signalFloatException, calc/Exceptions.h).
//   EUnderflow       never: see calc/Exceptions.h.
//   EOutOfResources  the tray icon's notification-area icon cannot be added
//                    or removed (TTrayIcon, tray/OutOfResources.h).
//   EJPEG            the banner picture is not a complete, sound JPEG
//                    (DecodeJpeg, picture/JpegDecoder.h).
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

} // namespace calc
