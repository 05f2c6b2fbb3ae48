#pragma once
// A message box as the shared behaviour asks a shell to show it.
#include <string>
#include <string_view>

namespace form {

enum class MessageKind { Information, Error };

struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    std::string caption;
    std::string text;
    std::string button;

    friend bool operator==(const MessageRequest&, const MessageRequest&) = default;
};

// The message dialog of the program's own messages: 提示, one button 确定.
MessageRequest InformationRequest(std::string_view text);

// The application's error box: the title as caption, the full-stop rule, OK.
MessageRequest ErrorBoxRequest(std::string_view applicationTitle, std::string_view message);

// The box of a failure while the windows are created.
MessageRequest FatalStartupRequest(std::string_view text);

} // namespace form
