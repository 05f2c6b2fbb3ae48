#pragma once
// What the tray icon needs of its platform beyond the notification area: the
// application object (icon, minimise, restore, main-window hooks), the
// application's task-bar window, the active form, the cursor and the keys.
#include "WindowMessages.h"

#include <QIcon>
#include <QPoint>

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_RESTORE = 9;

inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_CONTROL = 17;
inline constexpr int VK_MENU = 18;

class TTrayHost {
public:
    virtual QIcon ApplicationIcon() const = 0;
    virtual void MinimizeApplication() = 0;
    virtual void RestoreApplication() = 0;
    virtual void HookMainWindow(TMainWindowHook* hook) = 0;
    virtual void UnhookMainWindow(TMainWindowHook* hook) = 0;

    // The application's task-bar window.
    virtual bool IsIconic() const = 0;
    virtual void ShowWindow(int command) = 0;
    virtual void SetForegroundWindow() = 0;
    // Brings the active form to the foreground; false when there is none.
    virtual bool SetActiveFormForeground() = 0;

    virtual QPoint GetCursorPos() const = 0;
    // True while the key is down.
    virtual bool KeyDown(int virtualKey) const = 0;

protected:
    ~TTrayHost() = default;
};
