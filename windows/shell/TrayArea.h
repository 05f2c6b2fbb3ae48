#pragma once
// The tray icon component's platform on Windows: the notification area on
// Shell_NotifyIconW, a hidden top-level message window (it must see the
// broadcasts TaskbarCreated and the session's end), SetTimer, the popup menu
// on TrackPopupMenu and the application object behind the host.
#include "ImageList.h"
#include "MessageWindow.h"
#include "NotificationArea.h"
#include "PopupMenu.h"
#include "TrayHost.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TApplication;

class TWin32MessageWindow final : public TMessageWindow {
public:
    explicit TWin32MessageWindow(Procedure procedure);
    ~TWin32MessageWindow() override;
    static void RegisterClass(HINSTANCE instance);
    HWND Handle() const { return handle_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND handle_ = nullptr;
};

class TWin32NotificationArea final : public TNotificationArea {
public:
    // Image lists by their source, as the tray icon names its pictures.
    explicit TWin32NotificationArea(std::map<std::string, std::vector<int>> imageLists)
        : imageLists_(std::move(imageLists))
    {
    }
    ~TWin32NotificationArea() override;
    bool NotifyIcon(std::uint32_t request, const TNotifyIconData& data) override;

private:
    HICON iconOf(const TIcon& icon);

    std::map<std::string, std::vector<int>> imageLists_;
    std::map<std::pair<int, int>, HICON> icons_; // (resource, size)
    std::map<std::uintptr_t, UINT> ids_;          // the component's ID, the shell's
};

class TWin32TrayHost final : public TTrayHost {
public:
    explicit TWin32TrayHost(TApplication& application) : application_(application) {}

    void MinimizeApplication() override;
    void RestoreApplication() override;
    void HookMainWindow(TMainWindowHook* hook) override;
    void UnhookMainWindow(TMainWindowHook* hook) override;
    bool IsIconic() const override;
    void ShowWindow(int command) override;
    void SetForegroundWindow() override;
    bool SetActiveFormForeground() override;
    TPoint GetCursorPos() const override;
    bool KeyDown(int virtualKey) const override;
    std::unique_ptr<TTimer> CreateTimer(std::function<void()> onTimer) override;
    std::unique_ptr<TMessageWindow> AllocateHWnd(TMessageWindow::Procedure procedure) override;

private:
    TApplication& application_;
    std::multimap<TMainWindowHook*, int> hooks_;
};

// A popup menu component over a menu its window made and owns, opened for
// window; a chosen item is handed to command.
class TWin32PopupMenu final : public TPopupMenu {
public:
    TWin32PopupMenu(TComponent* owner, HMENU menu, HWND window, std::function<void(int)> command)
        : TPopupMenu(owner), menu_(menu), window_(window), command_(std::move(command))
    {
    }
    void Popup(int x, int y) override;

private:
    HMENU menu_;
    HWND window_;
    std::function<void(int)> command_;
};
