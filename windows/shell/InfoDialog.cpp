#include "windows/shell/InfoDialog.h"

#include "windows/shell/Application.h"
#include "Pictures.h"
#include "ResourceIds.h"
#include "Text.h"
#include "WindowClass.h"

#include <algorithm>

namespace {

constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

const layout::Window* const kDialogs[] = {&layout::kFormulafrm, &layout::kaboutfrm};

} // namespace

void TInfoDialog::RegisterClasses(HINSTANCE instance)
{
    for (const layout::Window* dialog : kDialogs)
        RegisterWindowClass(instance, dialog->className, OwnedWindowProcedure<TInfoDialog>);
}

TInfoDialog::TInfoDialog(const layout::Window& data, HWND owner,
                         const std::function<std::wstring(std::string_view name)>& additions)
    : layout_(data), additions_(additions), owner_(owner)
{
}

void TInfoDialog::create()
{
    const layout::Window& data = layout_.Data();
    const std::wstring caption = ResourceString(data.caption);
    handle_ = CreateWindowExW(kExStyle, data.className, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                              owner_, nullptr, TApplication::Instance().InstanceHandle(), this);
    try {
        layout_.Build(handle_);
        for (std::size_t i = 0; i < data.controlCount; ++i) {
            const std::wstring more = additions_(data.controls[i].name);
            if (!more.empty()) {
                HWND label = layout_.Control(data.controls[i].name);
                SetWindowTextW(label, (ResourceString(data.controls[i].caption) + more).c_str());
            }
        }
        applyDpi(layout_.Dpi(), nullptr);
    } catch (...) {
        // Made again at the next showing rather than shown half made.
        DestroyWindow(handle_);
        handle_ = nullptr;
        throw;
    }
    TApplication::Instance().AddNavigableWindow(handle_);
}

TInfoDialog::~TInfoDialog()
{
    if (handle_ != nullptr) {
        TApplication::Instance().RemoveNavigableWindow(handle_);
        DestroyWindow(handle_);
    }
    if (banner_ != nullptr)
        DeleteObject(banner_);
    if (glyph_ != nullptr)
        DestroyIcon(glyph_);
}

// Where a pixel is more than one on the screen, the twice-sized pictures,
// so that nothing is an enlargement.
void TInfoDialog::loadPictures()
{
    if (banner_ != nullptr)
        DeleteObject(banner_);
    banner_ = nullptr;
    if (glyph_ != nullptr)
        DestroyIcon(glyph_);
    glyph_ = nullptr;
    for (std::size_t i = 0; i < layout_.Data().controlCount; ++i) {
        const layout::Control& control = layout_.Data().controls[i];
        HWND window = layout_.Control(control.name);
        if (control.kind == layout::Kind::Picture) {
            banner_ = DecodeJpegResource(layout_.Dpi() > 96 ? control.picture + 1 : control.picture, &bannerSize_);
            SetPicture(window, banner_, bannerSize_);
        }
        if (control.kind == layout::Kind::GlyphButton) {
            glyph_ = LoadIconResource(control.picture, layout_.Scale(16));
            SendMessageW(window, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyph_));
        }
    }
}

void TInfoDialog::applyDpi(UINT dpi, const RECT* suggested)
{
    layout_.ApplyDpi(dpi);
    loadPictures();
    const SIZE size = layout_.FrameSize(kStyle, kExStyle, false);
    if (suggested != nullptr)
        SetWindowPos(handle_, nullptr, suggested->left, suggested->top, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    else
        SetWindowPos(handle_, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void TInfoDialog::ShowModal()
{
    TApplication& application = TApplication::Instance();
    if (handle_ == nullptr)
        create();
    // Asked again while it shows (the tray menu stays usable): it comes to
    // the front instead of running a second loop.
    if (IsWindowVisible(handle_)) {
        SetForegroundWindow(handle_);
        return;
    }
    if (!placed_) {
        // Centred on the work area of the calculator window's monitor the
        // first time; later where it was left.
        placed_ = true;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const RECT work = monitor.rcWork;
        const SIZE size = layout_.FrameSize(kStyle, kExStyle, false);
        const LONG left = std::max(work.left, work.left + (work.right - work.left - size.cx) / 2);
        const LONG top = std::max(work.top, work.top + (work.bottom - work.top - size.cy) / 2);
        SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    }
    // The program's other windows: the calculator window and the
    // application's own.
    std::vector<HWND> disabled;
    for (HWND window : {application.MainForm(), application.Handle()})
        if (window != nullptr && IsWindowEnabled(window)) {
            EnableWindow(window, FALSE);
            disabled.push_back(window);
        }
    modalResult_ = 0;
    ShowWindow(handle_, SW_SHOW);
    SetForegroundWindow(handle_);
    SetFocus(GetDlgItem(handle_, IDOK));

    MSG message{};
    bool quit = false;
    while (modalResult_ == 0) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            quit = true;
            break;
        }
        application.ProcessMessage(message);
    }
    // Enabled before the dialog hides, so that the activation returns to the
    // calculator window and not to another program.
    for (HWND window : disabled)
        EnableWindow(window, TRUE);
    ShowWindow(handle_, SW_HIDE);
    if (application.MainForm() != nullptr && IsWindowVisible(application.MainForm()))
        SetActiveWindow(application.MainForm());
    if (quit)
        PostQuitMessage(static_cast<int>(message.wParam));
}

LRESULT TInfoDialog::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT answer = 0; layout_.HandleSurfaceMessage(message, wParam, lParam, answer))
        return answer;
    switch (message) {
    case WM_COMMAND:
        // The glyph button, and Enter through the dialog navigation. Esc
        // (IDCANCEL) does nothing: there is no cancel button.
        if (LOWORD(wParam) == IDOK)
            close();
        return 0;
    case DM_GETDEFID:
        return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_CLOSE:
        close();
        return 0;
    case WM_DPICHANGED:
        applyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}
