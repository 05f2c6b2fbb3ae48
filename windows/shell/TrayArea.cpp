/*
 * Windows implementations of the tray component's host services: timers on SetTimer, a hidden
 * top-level message window, the notification area on Shell_NotifyIconW, a host that forwards to
 * TApplication, and the popup menu. System messages enter through TWin32MessageWindow::procedure,
 * which passes only a few on to the component. Timer ticks find their TWin32Timer through a static
 * map keyed by timer id. Component callbacks from both paths run inside TApplication::Guarded.
 * Icons are cached by resource and pixel size and destroyed with the notification area.
 */
#include "TrayArea.h"

#include "windows/shell/Application.h"
#include "CodePage936.h"
#include "Dpi.h"
#include "Pictures.h"
#include "Text.h"
#include "WindowClass.h"

#include <shellapi.h>

#include <cstring>

namespace {

constexpr wchar_t kMessageWindowClass[] = L"TTrayIconWindow";

UINT taskbarCreatedMessage()
{
    // Registered once on first use; a failed registration yields 0, which the window procedure
    // guards against.
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// A timer with no window: SetTimer then returns a fresh id, and tick finds the object through the
// running map by that id.
class TWin32Timer final : public TTimer {
public:
    explicit TWin32Timer(std::function<void()> onTimer) : onTimer_(std::move(onTimer)) {}
    ~TWin32Timer() override { Stop(); }

    void Start(int milliseconds) override
    {
        // Starting again first kills the old timer, so one object holds at most one id.
        Stop();
        id_ = SetTimer(nullptr, 0, static_cast<UINT>(milliseconds), tick);
        // An id of 0 means SetTimer failed; the object then never ticks and Stop does nothing.
        if (id_ != 0)
            running()[id_] = this;
    }

    void Stop() override
    {
        if (id_ == 0)
            return;
        KillTimer(nullptr, id_);
        // Once the id is erased, any tick that still arrives for it finds nothing and does
        // nothing.
        running().erase(id_);
        id_ = 0;
    }

private:
    static std::map<UINT_PTR, TWin32Timer*>& running()
    {
        // The map is a function-local static, so it exists before the first timer registers
        // itself.
        static std::map<UINT_PTR, TWin32Timer*> timers;
        return timers;
    }

    static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        const auto found = running().find(id);
        if (found != running().end())
            TApplication::Guarded([&] {
                found->second->onTimer_();
                return LRESULT{0};
            });
    }

    std::function<void()> onTimer_;
    UINT_PTR id_ = 0;
};

} // namespace

void TWin32MessageWindow::RegisterClass(HINSTANCE instance)
{
    RegisterWindowClass(instance, kMessageWindowClass, procedure);
}

TWin32MessageWindow::TWin32MessageWindow(Procedure procedure) : TMessageWindow(std::move(procedure))
{
    // A top-level window, never shown: a message-only window would not get
    // the broadcasts.
    handle_ = CreateWindowExW(WS_EX_TOOLWINDOW, kMessageWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
}

TWin32MessageWindow::~TWin32MessageWindow()
{
    // The pointer is cleared first, so messages sent during DestroyWindow go to DefWindowProcW
    // rather than to the object being destroyed.
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
}

LRESULT CALLBACK TWin32MessageWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Any message before WM_NCCREATE finds no object and falls to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* self = reinterpret_cast<TWin32MessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The component's messages; the shell's TaskbarCreated under the
    // component's own number for it.
    unsigned delivered = 0;
    // The check against 0 keeps a failed registration from matching a real message number.
    if (message == taskbarCreatedMessage() && message != 0)
        delivered = wm::TaskbarCreated;
    else if (message == WM_QUERYENDSESSION || message == WM_ENDSESSION || message == wm::User + 1)
        delivered = message;
    if (self == nullptr || delivered == 0)
        return DefWindowProcW(window, message, wParam, lParam);
    // WM_QUERYENDSESSION gives Guarded TRUE, the answer that lets the session end; the other
    // messages give 0.
    return TApplication::Guarded([&] { return self->Perform(delivered, wParam, lParam); },
                                 message == WM_QUERYENDSESSION ? TRUE : 0);
}

TWin32NotificationArea::~TWin32NotificationArea()
{
    for (const auto& [key, icon] : icons_)
        DestroyIcon(icon);
}

// The small icon's size at the system's DPI, where the shell draws its icons.
HICON TWin32NotificationArea::iconOf(const TIcon& icon)
{
    const int size = SystemMetricForDpi(SM_CXSMICON, SystemDpi());
    int resource = 0;
    if (icon.kind == TIcon::Kind::Image) {
        const auto list = imageLists_.find(icon.imageList);
        // An unknown image list or an index outside it gives no icon.
        if (list == imageLists_.end() || icon.index < 0 || icon.index >= static_cast<int>(list->second.size()))
            return nullptr;
        resource = list->second[static_cast<std::size_t>(icon.index)];
    } else if (icon.kind != TIcon::Kind::Application) {
        return nullptr;
    }
    // The cache key is resource and size; the application icon uses resource 0 and loads by name.
    // operator[] inserts a null entry, so a failed load is tried again on the next call.
    HICON& cached = icons_[{resource, size}];
    if (cached == nullptr)
        cached = resource != 0 ? LoadIconResource(resource, size) : LoadIconResource(L"MAINICON", size);
    return cached;
}

bool TWin32NotificationArea::NotifyIcon(std::uint32_t request, const TNotifyIconData& data)
{
    auto* window = dynamic_cast<TWin32MessageWindow*>(data.hWnd);
    if (window == nullptr)
        return false;
    // The shell knows each icon by a small number of the window's own.
    auto id = ids_.find(data.uID);
    if (id == ids_.end())
        id = ids_.emplace(data.uID, static_cast<UINT>(ids_.size() + 1)).first;

    NOTIFYICONDATAW record{};
    record.cbSize = sizeof record;
    record.hWnd = window->Handle();
    record.uID = id->second;
    // Only the message, icon and tip flags pass through; any other flag is dropped.
    record.uFlags = data.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
    record.uCallbackMessage = data.uCallbackMessage;
    if (record.uFlags & NIF_ICON)
        record.hIcon = iconOf(data.hIcon);
    if (record.uFlags & NIF_TIP) {
        // The tip travels wide, so that it shows whatever the system's code
        // page; its length was counted in code page 936.
        const std::size_t bytes = strnlen(data.szTip.data(), data.szTip.size());
        const std::wstring tip = Widen(FromCodePage936(std::string_view(data.szTip.data(), bytes)));
        // lstrcpynW cuts the tip to fit szTip, terminator included.
        lstrcpynW(record.szTip, tip.c_str(), static_cast<int>(std::size(record.szTip)));
    }
    // Any request other than add or modify becomes NIM_DELETE.
    const DWORD message = request == nim::Add ? NIM_ADD : request == nim::Modify ? NIM_MODIFY : NIM_DELETE;
    return Shell_NotifyIconW(message, &record) != FALSE;
}

void TWin32TrayHost::MinimizeApplication() { application_.Minimize(); }

void TWin32TrayHost::RestoreApplication() { application_.Restore(); }

void TWin32TrayHost::HookMainWindow(TMainWindowHook* hook)
{
    // The token that TApplication returns is kept per hook, so that UnhookMainWindow can remove
    // the same registration.
    const int token = application_.HookMainWindow([hook](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        TMessage seen{message, wParam, lParam, 0};
        const bool handled = hook->MainWindowHook(seen);
        result = seen.Result;
        return handled;
    });
    hooks_.emplace(hook, token);
}

void TWin32TrayHost::UnhookMainWindow(TMainWindowHook* hook)
{
    const auto found = hooks_.find(hook);
    if (found == hooks_.end())
        return;
    // A hook that was never registered is ignored.
    application_.UnhookMainWindow(found->second);
    hooks_.erase(found);
}

bool TWin32TrayHost::IsIconic() const { return ::IsIconic(application_.Handle()) != FALSE; }

// sw::Hide, sw::ShowMinNoActive and sw::Restore are SW_HIDE, SW_SHOWMINNOACTIVE
// and SW_RESTORE.
void TWin32TrayHost::ShowWindow(int command) { ::ShowWindow(application_.Handle(), command); }

void TWin32TrayHost::SetForegroundWindow() { ::SetForegroundWindow(application_.Handle()); }

bool TWin32TrayHost::SetActiveFormForeground()
{
    HWND active = GetLastActivePopup(application_.Handle());
    // GetLastActivePopup returns the window itself when it has no active popup; the main form is
    // used then.
    if (active == application_.Handle())
        active = application_.MainForm();
    // A missing or hidden window leaves the foreground as it is and reports false.
    if (active == nullptr || !IsWindowVisible(active))
        return false;
    ::SetForegroundWindow(active);
    return true;
}

TPoint TWin32TrayHost::GetCursorPos() const
{
    POINT point{};
    ::GetCursorPos(&point);
    return {point.x, point.y};
}

// GetKeyState sets the high bit for a key that is down, which makes the SHORT negative.
bool TWin32TrayHost::KeyDown(int virtualKey) const { return GetKeyState(virtualKey) < 0; }

std::unique_ptr<TTimer> TWin32TrayHost::CreateTimer(std::function<void()> onTimer)
{
    return std::make_unique<TWin32Timer>(std::move(onTimer));
}

std::unique_ptr<TMessageWindow> TWin32TrayHost::AllocateHWnd(TMessageWindow::Procedure procedure)
{
    return std::make_unique<TWin32MessageWindow>(std::move(procedure));
}

// The menu closes when the user clicks elsewhere only if its window is in
// the foreground; the empty message after it lets the next click open it
// again.
void TWin32PopupMenu::Popup(int x, int y)
{
    ::SetForegroundWindow(window_);
    // TPM_RETURNCMD returns the chosen command, or 0 on cancel, instead of posting WM_COMMAND;
    // TPM_NONOTIFY keeps notifications from being sent during tracking.
    const int chosen = static_cast<int>(TrackPopupMenu(menu_, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, x, y,
                                                       0, window_, nullptr));
    PostMessageW(window_, WM_NULL, 0, 0);
    // command_ runs only when an item was chosen.
    if (chosen != 0)
        command_(chosen);
}
