#pragma once
// The program's own texts and the rules that shape the texts it shows. All
// texts are UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace form {

// OK with an empty entry.
inline constexpr std::string_view kMissingValueMessage = "各项的值均不能为空，请重新输入！";

// The message dialog of the program's own messages.
inline constexpr std::string_view kInformationCaption = "提示";
inline constexpr std::string_view kInformationButton = "确定";

// The error box's one button, and the caption of the box that reports a
// failure while the windows are created.
inline constexpr std::string_view kErrorButton = "OK";
inline constexpr std::string_view kFatalStartupCaption = "Application Error";

// The executable's file name without its directory, cut at its first full
// stop, every character after the first in lower case. Both '/' and '\\'
// end a directory.
std::string ApplicationTitleFromPath(std::string_view executablePath);

// The error box's text: a full stop is appended when the message's last
// character sorts above the full stop.
std::string ErrorBoxText(std::string_view message);

// "Exception %s in module %s at %p.\r\n%s%s\r\n": the class name, the
// module's file name, the raising code's address (eight upper-case hex
// digits at least), the message and a full stop unless it ends in one.
std::string FatalStartupText(std::string_view className, std::string_view moduleName, std::uintptr_t address,
                             std::string_view message);

// Told when a paste or a drop brought more than an entry holds.
std::string EntryCutNotice(int maxLength);

} // namespace form
