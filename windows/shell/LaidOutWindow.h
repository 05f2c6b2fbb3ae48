#pragma once
// A window's controls made from its layout table: created once, placed,
// given their fonts and colours at the monitor's DPI, and placed again when
// the DPI changes. Panels and pictures are small window classes of their
// own; bevels are painted by the window that holds them.
#include "LayoutData.h"

#include <windows.h>

#include <map>
#include <string_view>
#include <vector>

class TLaidOutWindow {
public:
    explicit TLaidOutWindow(const layout::Window& data) : data_(data) {}
    ~TLaidOutWindow();
    TLaidOutWindow(const TLaidOutWindow&) = delete;
    TLaidOutWindow& operator=(const TLaidOutWindow&) = delete;

    // Registers the panel and picture classes; once, before any window.
    static void RegisterClasses(HINSTANCE instance);

    const layout::Window& Data() const { return data_; }
    // Creates the controls inside window, at its DPI.
    void Build(HWND window);
    // Places the controls and makes their fonts for a new DPI.
    void ApplyDpi(UINT dpi);
    UINT Dpi() const { return dpi_; }
    int Scale(int length) const { return MulDiv(length, static_cast<int>(dpi_), 96); }
    // The scaled client size of the window.
    SIZE ClientSize() const;
    // The size of a frame of these styles around that client area.
    SIZE FrameSize(DWORD style, DWORD exStyle, bool hasMenu) const;

    HWND Control(std::string_view name) const;
    const layout::Control* ControlOf(HWND control) const;

    // The messages that draw the window's surface: its background, the
    // bevels that sit directly on it and its controls' colours. True, with
    // the answer in result, when the message was one of them and answered.
    bool HandleSurfaceMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    // The answer to WM_CTLCOLOR*: the control's own colour, else the one of
    // the panel or window it sits on; null where the system's own applies.
    HBRUSH colourControl(HWND control, HDC dc);
    void paintBevels(HDC dc) const;
    int colourOf(int index) const;
    HBRUSH brush(int colour);
    void makeFonts();
    RECT scaled(const layout::Rect& rect) const;
    // A caption's place, grown where its text in font needs more room.
    RECT fittedCaption(std::size_t index, HFONT font, RECT placed) const;

    const layout::Window& data_;
    HWND window_ = nullptr;
    UINT dpi_ = 96;
    std::vector<HWND> controls_;
    std::vector<HFONT> fonts_;
    std::map<int, HBRUSH> brushes_;
};

// A panel's window forwards its controls' notifications to the window
// that holds it, as a form's panels do.
LRESULT CALLBACK PanelProcedure(HWND panel, UINT message, WPARAM wParam, LPARAM lParam);

// The picture a picture control shows, stretched to it; not owned.
void SetPicture(HWND picture, HBITMAP bitmap, SIZE size);
