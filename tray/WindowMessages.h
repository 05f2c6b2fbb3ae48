#pragma once
// Window messages as the tray icon and the main-window hooks see them.
#include <QtGlobal>

struct TMessage {
    unsigned Msg = 0;
    quintptr WParam = 0;
    qintptr LParam = 0;
    qintptr Result = 0;
};

inline constexpr unsigned WM_QUERYENDSESSION = 17;
inline constexpr unsigned WM_ENDSESSION = 22;
inline constexpr unsigned WM_SYSCOMMAND = 274;
inline constexpr unsigned WM_USER = 1024;
// The notification area announces that it exists now (it started after the
// program, or came back after a crash) and, beyond what the shell does, that
// it is gone; each is sent to every message window.
inline constexpr unsigned WM_TASKBARCREATED = 0xC000;
inline constexpr unsigned WM_TASKBARLOST = 0xC001;
inline constexpr quintptr SC_MINIMIZE = 61472;
inline constexpr quintptr SC_RESTORE = 61728;

inline constexpr qintptr WM_MOUSEMOVE = 512;
inline constexpr qintptr WM_LBUTTONDOWN = 513;
inline constexpr qintptr WM_LBUTTONUP = 514;
inline constexpr qintptr WM_LBUTTONDBLCLK = 515;
inline constexpr qintptr WM_RBUTTONDOWN = 516;
inline constexpr qintptr WM_RBUTTONUP = 517;
inline constexpr qintptr WM_RBUTTONDBLCLK = 518;
inline constexpr qintptr WM_MBUTTONDOWN = 519;
inline constexpr qintptr WM_MBUTTONUP = 520;
inline constexpr qintptr WM_MBUTTONDBLCLK = 521;

// Something that watches the messages of the application's window; a hook
// that answers true ends the processing of the message.
class TMainWindowHook {
public:
    virtual bool MainWindowHook(TMessage& message) = 0;

protected:
    ~TMainWindowHook() = default;
};
