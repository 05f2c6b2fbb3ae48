#pragma once
// The Formula and About dialogs: one window class each, laid out from the
// dialogs' shared frame and their own body, shown modally over the
// calculator window, hidden (never destroyed) when closed. The window and
// its pictures are made when it first shows, not at the program's start.
#include "LaidOutWindow.h"

#include <windows.h>

#include <functional>
#include <string_view>

class TInfoDialog {
public:
    // texts may add to a label's caption (the About dialog's version and
    // contact values).
    TInfoDialog(const layout::Window& data, HWND owner,
                const std::function<std::wstring(std::string_view name)>& additions);
    ~TInfoDialog();
    TInfoDialog(const TInfoDialog&) = delete;
    TInfoDialog& operator=(const TInfoDialog&) = delete;

    static void RegisterClasses(HINSTANCE instance);

    HWND Handle() const { return handle_; }
    // Shows the dialog with the program's other windows disabled and runs
    // a loop of its own until the dialog is closed.
    void ShowModal();

private:
    template <class Owner> friend LRESULT CALLBACK OwnedWindowProcedure(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void create();
    void applyDpi(UINT dpi, const RECT* suggested);
    void loadPictures();
    void close() { modalResult_ = IDCANCEL; }

    TLaidOutWindow layout_;
    std::function<std::wstring(std::string_view name)> additions_;
    HWND handle_ = nullptr;
    HWND owner_;
    bool placed_ = false;
    int modalResult_ = 0;
    HBITMAP banner_ = nullptr;
    SIZE bannerSize_{};
    HICON glyph_ = nullptr;
};
