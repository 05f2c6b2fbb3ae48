#pragma once
// What the tray icon needs of its platform beyond the notification area: the
// application object (minimise, restore, main-window hooks), the
// application's task-bar window, the active form, the cursor, the keys, a
// timer and a message window.
#include "MessageWindow.h"
#include "WindowMessages.h"

#include <functional>
#include <memory>

namespace sw {
inline constexpr int Hide = 0;
inline constexpr int ShowMinNoActive = 7;
inline constexpr int Restore = 9;
} // namespace sw

namespace vk {
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Menu = 18;
} // namespace vk

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// While enabled with an interval other than 0, calls its handler once every
// interval, from the message loop.
class TTimer {
public:
    virtual ~TTimer() = default;
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
};

class TTrayHost {
public:
    virtual void MinimizeApplication() = 0;
    virtual void RestoreApplication() = 0;
    virtual void HookMainWindow(TMainWindowHook* hook) = 0;
    virtual void UnhookMainWindow(TMainWindowHook* hook) = 0;

    // The application's task-bar window (sw::Hide, sw::ShowMinNoActive, sw::Restore).
    virtual bool IsIconic() const = 0;
    virtual void ShowWindow(int command) = 0;
    virtual void SetForegroundWindow() = 0;
    // Brings the active form to the foreground; false when there is none.
    virtual bool SetActiveFormForeground() = 0;

    virtual TPoint GetCursorPos() const = 0;
    // True while the key (vk::Shift, vk::Control, vk::Menu) is down.
    virtual bool KeyDown(int virtualKey) const = 0;

    virtual std::unique_ptr<TTimer> CreateTimer(std::function<void()> onTimer) = 0;
    virtual std::unique_ptr<TMessageWindow> AllocateHWnd(TMessageWindow::Procedure procedure) = 0;

protected:
    ~TTrayHost() = default;
};
