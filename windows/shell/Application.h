#pragma once
// The application object: the hidden top-level window that owns the
// task-bar button and carries the title and icon, the hooks on it, the
// message loop with its error box, minimise and restore, and the regional
// settings reloaded when the system announces a change.
#include "NumberFormatSettings.h"

#include <windows.h>

#include <exception>
#include <functional>
#include <set>
#include <string>
#include <vector>

class TApplication {
public:
    // A hook returns true when it has handled the message.
    using Hook = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

    explicit TApplication(HINSTANCE instance);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    static TApplication& Instance() { return *instance_; }

    HWND Handle() const { return handle_; }
    HINSTANCE InstanceHandle() const { return instanceHandle_; }
    const std::string& Title() const { return title_; }
    HICON Icon() const { return icon_; }
    HICON SmallIcon() const { return smallIcon_; }
    const calc::NumberFormatSettings& NumberFormat() const { return numberFormat_; }

    int HookMainWindow(Hook hook);
    void UnhookMainWindow(int token);

    // The first window given becomes the main window.
    void SetMainForm(HWND form);
    HWND MainForm() const { return mainForm_; }
    // Windows whose keyboard navigation (Tab, Enter, mnemonics) the loop runs.
    void AddNavigableWindow(HWND window) { navigable_.insert(window); }
    void RemoveNavigableWindow(HWND window) { navigable_.erase(window); }

    void Minimize();
    void Restore();
    void Terminate() { PostQuitMessage(0); }

    // Shows the main window as the process was asked to start, runs
    // showForm, then the loop until Terminate; gives the exit code.
    int Run(const std::function<void()>& showForm);
    // One message: navigation, dispatch, and the error box for what escapes.
    void ProcessMessage(MSG& message);
    // The error box: the title as caption, the message, one OK button.
    void ShowException(const std::exception& error);

    // Runs a window procedure's body; what it throws goes to the error box,
    // so that no exception crosses the system's code.
    template <typename Body> static LRESULT Guarded(Body&& body, LRESULT failed = 0)
    {
        try {
            return body();
        } catch (const std::exception& error) {
            Instance().ShowException(error);
        }
        return failed;
    }

private:
    template <class Owner> friend LRESULT CALLBACK OwnedWindowProcedure(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void reloadRegionalSettings();

    static TApplication* instance_;
    HINSTANCE instanceHandle_;
    HWND handle_ = nullptr;
    HWND mainForm_ = nullptr;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::string title_;
    calc::NumberFormatSettings numberFormat_;
    UINT taskbarCreated_ = 0;
    std::vector<std::pair<int, Hook>> hooks_;
    int nextHook_ = 1;
    std::set<HWND> navigable_;
    // The windows that Minimize hid, shown again by Restore, and where the
    // focus was.
    std::vector<HWND> hidden_;
    HWND focus_ = nullptr;
};
