#pragma once
// Window messages as the tray icon and the main-window hooks see them. The
// numbers are the Windows ones, under names of their own, so that this
// header stands beside <windows.h> and its macros.
#include <cstdint>

struct TMessage {
    unsigned Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

namespace wm {
inline constexpr unsigned QueryEndSession = 17;
inline constexpr unsigned EndSession = 22;
inline constexpr unsigned SysCommand = 274;
inline constexpr unsigned User = 1024;
// The notification area announces that it exists now (it started after the
// program, or came back after a crash) and, beyond what the shell does, that
// it is gone; each is sent to every message window.
inline constexpr unsigned TaskbarCreated = 0xC000;
inline constexpr unsigned TaskbarLost = 0xC001;

inline constexpr std::intptr_t MouseMove = 512;
inline constexpr std::intptr_t LButtonDown = 513;
inline constexpr std::intptr_t LButtonUp = 514;
inline constexpr std::intptr_t LButtonDblClk = 515;
inline constexpr std::intptr_t RButtonDown = 516;
inline constexpr std::intptr_t RButtonUp = 517;
inline constexpr std::intptr_t RButtonDblClk = 518;
inline constexpr std::intptr_t MButtonDown = 519;
inline constexpr std::intptr_t MButtonUp = 520;
inline constexpr std::intptr_t MButtonDblClk = 521;
} // namespace wm

// The system commands of wm::SysCommand.
namespace sc {
inline constexpr std::uintptr_t Minimize = 61472;
inline constexpr std::uintptr_t Restore = 61728;
} // namespace sc

// Something that watches the messages of the application's window; a hook
// that answers true ends the processing of the message.
class TMainWindowHook {
public:
    virtual bool MainWindowHook(TMessage& message) = 0;

protected:
    ~TMainWindowHook() = default;
};
