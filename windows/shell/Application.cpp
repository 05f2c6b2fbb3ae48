/*
 * Creates the program's hidden top-level window, which carries the task-bar button, title and
 * icons, and routes its messages through registered hooks before its own handling. Run shows the
 * main form as the process was asked to start, then pumps messages through ProcessMessage, which
 * runs keyboard navigation for registered windows and turns escaping exceptions into an error box.
 * Minimize and Restore share hidden_ and focus_: Minimize records the visible owned windows and
 * the focused control, and Restore brings both back. The constructor stores itself in instance_,
 * so Instance works only between construction and destruction.
 */
#include "windows/shell/Application.h"

#include "Exceptions.h"
#include "MessageBoxes.h"
#include "Pictures.h"
#include "ProgramTexts.h"
#include "windows/shell/RegionalSettings.h"
#include "Text.h"
#include "WindowClass.h"

#include <algorithm>

// Set by the constructor and cleared by the destructor; Instance dereferences it without checking.
TApplication* TApplication::instance_ = nullptr;

namespace {

constexpr wchar_t kClassName[] = L"TApplication";

std::wstring executablePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // GetModuleFileNameW returns the buffer size when it truncates, so only a shorter length
        // means the whole path fit. For example, a 300-character path fills the first
        // 260-character buffer, and the second pass with 520 returns 300, which becomes the
        // string's size.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Whether window belongs to the application: owned by its window, directly
// or through another of its windows.
bool ownedBy(HWND window, HWND owner)
{
    // Walks the whole owner chain, so a dialog owned by a form that the application window owns
    // still counts.
    for (HWND at = GetWindow(window, GW_OWNER); at != nullptr; at = GetWindow(at, GW_OWNER))
        if (at == owner)
            return true;
    return false;
}

} // namespace

TApplication::TApplication(HINSTANCE instance) : instanceHandle_(instance)
{
    instance_ = this;
    title_ = form::ApplicationTitleFromPath(Narrow(executablePath()));
    numberFormat_ = ReadRegionalSettings();
    // Loaded twice at the two sizes the system reports, so neither icon is scaled from the other;
    // the destructor destroys both.
    icon_ = LoadIconResource(L"MAINICON", GetSystemMetrics(SM_CXICON));
    smallIcon_ = LoadIconResource(L"MAINICON", GetSystemMetrics(SM_CXSMICON));

    RegisterWindowClass(instance, kClassName, OwnedWindowProcedure<TApplication>, icon_, smallIcon_);

    // No size: it is never seen, only its task-bar button.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    handle_ = CreateWindowExW(0, kClassName, Widen(title_).c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              (work.left + work.right) / 2, (work.top + work.bottom) / 2, 0, 0, nullptr, nullptr,
                              instance, this);
    SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    // A zero result means registration failed; handle then skips the comparison, so WM_NULL is
    // never taken for this message.
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
}

TApplication::~TApplication()
{
    // Null when CreateWindowExW failed.
    if (handle_ != nullptr)
        DestroyWindow(handle_);
    DestroyIcon(icon_);
    DestroyIcon(smallIcon_);
    instance_ = nullptr;
}

int TApplication::HookMainWindow(Hook hook)
{
    // Tokens count up from 1 and are never reused, so UnhookMainWindow removes only the hook it
    // was given; an unknown token removes nothing.
    hooks_.emplace_back(nextHook_, std::move(hook));
    return nextHook_++;
}

void TApplication::UnhookMainWindow(int token)
{
    std::erase_if(hooks_, [token](const auto& entry) { return entry.first == token; });
}

void TApplication::SetMainForm(HWND form)
{
    // Later calls are ignored.
    if (mainForm_ == nullptr)
        mainForm_ = form;
}

void TApplication::Minimize()
{
    // A second call returns here, so the record made by the first call is kept.
    if (IsIconic(handle_))
        return;
    focus_ = GetFocus();
    hidden_.clear();
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM self) -> BOOL {
            auto* application = reinterpret_cast<TApplication*>(self);
            // Only windows that are visible now are recorded, so windows the user had already
            // hidden stay hidden after Restore.
            if (IsWindowVisible(window) && ownedBy(window, application->handle_))
                application->hidden_.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    ShowWindow(handle_, SW_MINIMIZE);
    // Windows hides the windows a minimised window owns; these are hidden
    // here too, on systems that leave them.
    for (HWND window : hidden_)
        if (IsWindowVisible(window))
            ShowWindow(window, SW_HIDE);
}

void TApplication::Restore()
{
    ShowWindow(handle_, SW_RESTORE);
    // In reverse z order, so that the topmost comes back on top.
    for (auto at = hidden_.rbegin(); at != hidden_.rend(); ++at)
        if (IsWindow(*at) && !IsWindowVisible(*at))
            ShowWindow(*at, SW_SHOWNA);
    // Cleared, so a later Restore without a Minimize shows nothing again.
    hidden_.clear();
    // GetLastActivePopup gives the application window itself when none of its owned windows was
    // last active; the main form is activated instead.
    HWND active = GetLastActivePopup(handle_);
    if (active == handle_)
        active = mainForm_;
    if (active != nullptr && IsWindowVisible(active)) {
        SetForegroundWindow(active);
        // The remembered control gets the focus only if it still exists and lies inside the window
        // being activated.
        if (focus_ != nullptr && IsWindow(focus_) && GetAncestor(focus_, GA_ROOT) == active)
            SetFocus(focus_);
    }
}

int TApplication::Run(const std::function<void()>& showForm)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // Honours the show command the process was started with, as set by a shortcut; without one,
    // the form opens normally.
    const WORD request = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWNORMAL;
    ShowWindow(handle_, SW_SHOWNOACTIVATE);
    // Only maximised is passed on. A minimised start shows the form normally and minimises after
    // showForm, so Minimize records the windows that are then showing.
    ShowWindow(mainForm_, request == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    try {
        showForm();
    } catch (const std::exception& error) {
        ShowException(error);
    }
    if (request == SW_SHOWMINNOACTIVE || request == SW_SHOWMINIMIZED || request == SW_MINIMIZE)
        Minimize();

    MSG message{};
    // GetMessageW returns 0 on WM_QUIT and -1 on error, and both end the loop. WM_QUIT's wParam,
    // the code given to PostQuitMessage, becomes the exit code.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        ProcessMessage(message);
    return static_cast<int>(message.wParam);
}

void TApplication::ProcessMessage(MSG& message)
{
    try {
        // Navigation runs for the message's root window, so a key pressed in a control nested in
        // panels is handled by the whole dialog; messages that IsDialogMessageW handles skip
        // dispatch.
        HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (root != nullptr && navigable_.contains(root) && IsDialogMessageW(root, &message))
            return;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void TApplication::ShowException(const std::exception& error)
{
    const auto* exception = dynamic_cast<const calc::Exception*>(&error);
    const std::string message = exception != nullptr ? exception->message() : std::string(error.what());
    HWND owner = GetActiveWindow();
    // With no active window, the box is owned by the main form if it is visible, otherwise by
    // nothing.
    if (owner == nullptr && mainForm_ != nullptr && IsWindowVisible(mainForm_))
        owner = mainForm_;
    ShowMessageBox(owner, form::ErrorBoxRequest(title_, message));
}

void TApplication::reloadRegionalSettings() { numberFormat_ = ReloadRegionalSettings(); }

LRESULT TApplication::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Iterates over a copy, so a hook may add or remove hooks during the call; the first hook that
    // returns true ends handling with its result.
    for (auto& [token, hook] : std::vector(hooks_)) {
        LRESULT result = 0;
        if (hook(message, wParam, lParam, result))
            return result;
    }
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        reloadRegionalSettings();
        return 0;
    }
    switch (message) {
    case WM_SYSCOMMAND:
        // The system uses the low four bits of SC_ codes, so they are masked before comparing.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            Minimize();
            return 0;
        case SC_RESTORE:
            Restore();
            return 0;
        default:
            break;
        }
        break;
    case WM_SETFOCUS: {
        // The task-bar button activates this window; the user means the
        // window it stands for. Where the focus comes from a control of that
        // window (the system may hand it here after the window has set it
        // there), the control gets it back; else the window gives it to the
        // control it remembers.
        HWND active = GetLastActivePopup(handle_);
        if (active == handle_)
            active = mainForm_;
        if (active != nullptr && IsWindowVisible(active) && IsWindowEnabled(active)) {
            // For WM_SETFOCUS, wParam is the window that lost the focus.
            HWND lost = reinterpret_cast<HWND>(wParam);
            SetFocus(lost != nullptr && IsChild(active, lost) && IsWindowVisible(lost) ? lost : active);
        }
        return 0;
    }
    case WM_CLOSE:
        // The close goes to the main form, which decides; the application window itself is not
        // destroyed here.
        if (mainForm_ != nullptr)
            PostMessageW(mainForm_, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETTINGCHANGE:
        // After reloading, the message still reaches DefWindowProcW.
        reloadRegionalSettings();
        break;
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}
