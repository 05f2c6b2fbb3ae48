/*
 * Test doubles for the tray icon: a notification area that records each request and can refuse Add
 * or Delete, a host that appends its calls to one log and hands out timers the test fires by hand,
 * and a popup menu that writes its pops into a log it is given. A menu built with the host's log
 * writes into that same vector, so a test sees window actions, cursor reads and popups as one
 * ordered sequence. The host keeps only a raw pointer to the last timer it made. The timer itself
 * belongs to whoever called CreateTimer.
 */
#pragma once
// A recording notification area, a fake application with a hand-driven
// timer, and a recording popup menu for the tray icon.
#include "NotificationArea.h"
#include "PopupMenu.h"
#include "TrayHost.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

struct RecordedRequest {
    std::uint32_t request;
    TNotifyIconData data;

    // A full szTip need not end in a null, so strnlen stops at kTipBytes and the result is exactly
    // the bytes sent.
    std::string tip() const { return std::string(data.szTip.data(), strnlen(data.szTip.data(), kTipBytes)); }
};

class RecordingNotificationArea : public TNotificationArea {
public:
    bool NotifyIcon(std::uint32_t request, const TNotifyIconData& data) override
    {
        // The request is recorded before the refusal check, so refused requests also show up in
        // requests and codes().
        requests.push_back({request, data});
        if ((request == nim::Add && refuseAdd) || (request == nim::Delete && refuseDelete))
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

// A timer the test runs by hand: Elapse is one interval gone by.
class FakeTimer : public TTimer {
public:
    explicit FakeTimer(std::function<void()> onTimer) : onTimer_(std::move(onTimer)) {}
    // interval doubles as the running state. Start with 0 and Stop both leave the timer stopped,
    // and Elapse then calls nothing.
    void Start(int milliseconds) override { interval = milliseconds; }
    void Stop() override { interval = 0; }
    bool Running() const { return interval > 0; }
    void Elapse()
    {
        if (Running())
            onTimer_();
    }

    int interval = 0;

private:
    std::function<void()> onTimer_;
};

// Records every call into one log, in order, so tests can assert sequences.
class FakeHost : public TTrayHost {
public:
    void MinimizeApplication() override
    {
        log.push_back("Minimize");
        minimized = true;
    }
    void RestoreApplication() override
    {
        log.push_back("Restore");
        minimized = false;
    }
    void HookMainWindow(TMainWindowHook* hook) override { hooks.push_back(hook); }
    void UnhookMainWindow(TMainWindowHook* hook) override
    {
        const auto found = std::find(hooks.begin(), hooks.end(), hook);
        // Only the first match is removed, so a hook registered twice needs two unhooks. A hook
        // that was never registered is ignored.
        if (found != hooks.end())
            hooks.erase(found);
    }
    bool IsIconic() const override { return minimized; }
    void ShowWindow(int command) override
    {
        switch (command) {
        case sw::Hide: log.push_back("SW_HIDE"); break;
        case sw::ShowMinNoActive: log.push_back("SW_SHOWMINNOACTIVE"); break;
        case sw::Restore: log.push_back("SW_RESTORE"); break;
        default: log.push_back("ShowWindow " + std::to_string(command)); break;
        }
    }
    void SetForegroundWindow() override { log.push_back("SetForegroundWindow"); }
    bool SetActiveFormForeground() override
    {
        log.push_back("ActiveFormForeground");
        return true;
    }
    TPoint GetCursorPos() const override
    {
        log.push_back("GetCursorPos");
        return cursor;
    }
    bool KeyDown(int virtualKey) const override
    {
        // Only the Shift query is logged, so reading the full shift state shows up once in the
        // log, while Ctrl and Alt are still answered from keysDown.
        if (virtualKey == vk::Shift)
            log.push_back("GetKeyState");
        return std::find(keysDown.begin(), keysDown.end(), virtualKey) != keysDown.end();
    }
    std::unique_ptr<TTimer> CreateTimer(std::function<void()> onTimer) override
    {
        auto made = std::make_unique<FakeTimer>(std::move(onTimer));
        // This is a raw pointer to a timer the caller owns, valid only while whoever asked for it
        // still holds it.
        timer = made.get();
        return made;
    }
    std::unique_ptr<TMessageWindow> AllocateHWnd(TMessageWindow::Procedure procedure) override
    {
        return std::make_unique<TMessageWindow>(std::move(procedure));
    }

    bool minimized = false;
    TPoint cursor{640, 480};
    std::vector<int> keysDown;
    std::vector<TMainWindowHook*> hooks;
    FakeTimer* timer = nullptr; // the last one made
    // The log is mutable so the const queries can log too.
    mutable Log log;
};

class RecordingPopupMenu : public TPopupMenu {
public:
    RecordingPopupMenu(TComponent* owner, Log& log) : TPopupMenu(owner), log_(log) {}
    void Popup(int x, int y) override { log_.push_back("Popup " + std::to_string(x) + "," + std::to_string(y)); }

private:
    Log& log_;
};
