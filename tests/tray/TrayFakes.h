#pragma once
// A recording notification area and a fake application for the tray icon.
#include "CodePage936.h"
#include "NotificationArea.h"
#include "PopupMenu.h"
#include "TrayHost.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <vector>

struct RecordedRequest {
    std::uint32_t request;
    TNotifyIconData data;

    QByteArray tip() const { return QByteArray(data.szTip.data(), static_cast<qsizetype>(strnlen(data.szTip.data(), kTipBytes))); }
};

class RecordingNotificationArea : public TNotificationArea {
public:
    bool Shell_NotifyIcon(std::uint32_t request, const TNotifyIconData& data) override
    {
        requests.push_back({request, data});
        if ((request == NIM_ADD && refuseAdd) || (request == NIM_DELETE && refuseDelete))
            return false;
        return true;
    }

    std::vector<std::uint32_t> codes() const
    {
        std::vector<std::uint32_t> result;
        for (const RecordedRequest& r : requests)
            result.push_back(r.request);
        return result;
    }

    std::vector<RecordedRequest> requests;
    bool refuseAdd = false;
    bool refuseDelete = false;
};

// Records every call into one log, in order, so tests can assert sequences.
class FakeHost : public TTrayHost {
public:
    QIcon ApplicationIcon() const override { return icon; }
    void MinimizeApplication() override
    {
        log << "Minimize";
        minimized = true;
    }
    void RestoreApplication() override
    {
        log << "Restore";
        minimized = false;
    }
    void HookMainWindow(TMainWindowHook* hook) override { hooks.push_back(hook); }
    void UnhookMainWindow(TMainWindowHook* hook) override
    {
        const auto found = std::find(hooks.begin(), hooks.end(), hook);
        if (found != hooks.end())
            hooks.erase(found);
    }
    bool IsIconic() const override { return minimized; }
    void ShowWindow(int command) override
    {
        switch (command) {
        case SW_HIDE: log << "SW_HIDE"; break;
        case SW_SHOWMINNOACTIVE: log << "SW_SHOWMINNOACTIVE"; break;
        case SW_RESTORE: log << "SW_RESTORE"; break;
        default: log << QStringLiteral("ShowWindow %1").arg(command); break;
        }
    }
    void SetForegroundWindow() override { log << "SetForegroundWindow"; }
    bool SetActiveFormForeground() override
    {
        log << "ActiveFormForeground";
        return true;
    }
    QPoint GetCursorPos() const override
    {
        log << "GetCursorPos";
        return cursor;
    }
    bool KeyDown(int virtualKey) const override
    {
        if (virtualKey == VK_SHIFT)
            log << "GetKeyState";
        return std::find(keysDown.begin(), keysDown.end(), virtualKey) != keysDown.end();
    }

    QIcon icon;
    bool minimized = false;
    QPoint cursor{640, 480};
    std::vector<int> keysDown;
    std::vector<TMainWindowHook*> hooks;
    mutable QStringList log;
};

class RecordingPopupMenu : public TPopupMenu {
public:
    RecordingPopupMenu(TComponent* owner, QStringList& log) : TPopupMenu(owner), log_(log) {}
    void Popup(int x, int y) override { log_ << QStringLiteral("Popup %1,%2").arg(x).arg(y); }

private:
    QStringList& log_;
};
