#pragma once
// What every window class of the shell shares: its registration, and a
// procedure that hands each message to the object owning the window.
#include "windows/shell/Application.h"

#include <windows.h>

// A class with the arrow cursor; the icons where given.
void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon = nullptr,
                         HICON smallIcon = nullptr);

// The procedure of windows owned one each by an Owner, the object passed as
// CreateWindowEx's last argument. The owner learns its handle at
// WM_NCCREATE, before CreateWindowEx returns, since it answers messages
// from then on; what its handle() throws goes to the error box.
template <class Owner> LRESULT CALLBACK OwnedWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
        static_cast<Owner*>(created->lpCreateParams)->handle_ = window;
    }
    auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return TApplication::Guarded([&] { return owner->handle(message, wParam, lParam); });
}
