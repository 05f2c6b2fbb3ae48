/*
 * Builds a window's child controls from a static layout table, then gives them fonts, sizes and
 * places them at the window's DPI, rebuilding the fonts at each DPI change. controls_ is indexed
 * like the table and holds null where no window is made (bevels). A control's parent entry must
 * come before it, because Build looks up the parent's window already made. The owning window
 * passes erase, paint and control-colour messages to HandleSurfaceMessage, which fills the
 * background, paints bevel lines and colours labels and panels like what they sit on. Panels
 * forward command and colour messages to their parent; pictures stretch a bitmap over themselves.
 */
#include "LaidOutWindow.h"

#include "Dpi.h"
#include "Text.h"
#include "WindowClass.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

namespace {

constexpr wchar_t kPanelClass[] = L"TPanel";
constexpr wchar_t kPictureClass[] = L"TImage";

struct PictureData {
    HBITMAP bitmap = nullptr;
    SIZE size{};
};

// The layout gives colours as 0xRRGGBB; for example, 0x336699 becomes RGB(0x33, 0x66, 0x99).
COLORREF colourRef(int rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

LRESULT CALLBACK pictureProcedure(HWND picture, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null on WM_NCCREATE, which installs the struct; it is freed on WM_NCDESTROY, the window's
    // last message.
    auto* data = reinterpret_cast<PictureData*>(GetWindowLongPtrW(picture, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(picture, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PictureData));
        break;
    case WM_NCDESTROY:
        delete data;
        SetWindowLongPtrW(picture, GWLP_USERDATA, 0);
        break;
    case WM_ERASEBKGND:
        // Not erased: with a bitmap set, WM_PAINT covers the whole client area.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(picture, &paint);
        RECT area;
        GetClientRect(picture, &area);
        if (data != nullptr && data->bitmap != nullptr) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, data->bitmap);
            // Stretched to the whole control: the banner fills the panel.
            SetStretchBltMode(dc, HALFTONE);
            // HALFTONE stretching needs the brush origin reset after the mode is set.
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchBlt(dc, 0, 0, area.right, area.bottom, source, 0, 0, data->size.cx, data->size.cy, SRCCOPY);
            SelectObject(source, old);
            DeleteDC(source);
        }
        EndPaint(picture, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(picture, message, wParam, lParam);
}

} // namespace

LRESULT CALLBACK PanelProcedure(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        // Forwarded so that notifications and colour queries from controls inside a panel reach
        // the window, one panel level at a time.
        return SendMessageW(GetParent(panel), message, wParam, lParam);
    case WM_ERASEBKGND: {
        RECT area;
        GetClientRect(panel, &area);
        // Asks the parent for the panel's own static colour, so the panel is filled with the
        // colour colourControl gives it.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(panel), WM_CTLCOLORSTATIC, wParam,
                                                           reinterpret_cast<LPARAM>(panel)));
        FillRect(reinterpret_cast<HDC>(wParam), &area, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(panel, &paint);
        RECT area;
        GetClientRect(panel, &area);
        // The bevel kind that Build stored in the panel's user data.
        const auto bevel = static_cast<layout::Bevel>(GetWindowLongPtrW(panel, GWLP_USERDATA));
        if (bevel == layout::Bevel::Raised)
            DrawEdge(dc, &area, BDR_RAISEDOUTER, BF_RECT);
        else if (bevel == layout::Bevel::Lowered)
            DrawEdge(dc, &area, BDR_SUNKENINNER, BF_RECT);
        EndPaint(panel, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(panel, message, wParam, lParam);
    }
}

void SetPicture(HWND picture, HBITMAP bitmap, SIZE size)
{
    // Only windows whose procedure made a PictureData are set. The bitmap is not taken over:
    // PictureData is deleted without it, so the caller keeps and deletes it.
    if (auto* data = reinterpret_cast<PictureData*>(GetWindowLongPtrW(picture, GWLP_USERDATA))) {
        data->bitmap = bitmap;
        data->size = size;
        InvalidateRect(picture, nullptr, FALSE);
    }
}

void TLaidOutWindow::RegisterClasses(HINSTANCE instance)
{
    RegisterWindowClass(instance, kPanelClass, PanelProcedure);
    RegisterWindowClass(instance, kPictureClass, pictureProcedure);
}

TLaidOutWindow::~TLaidOutWindow()
{
    // The fonts and brushes are owned here and deleted with the layout.
    for (HFONT font : fonts_)
        DeleteObject(font);
    for (const auto& [colour, brush] : brushes_)
        DeleteObject(brush);
}

void TLaidOutWindow::Build(HWND window)
{
    window_ = window;
    dpi_ = WindowDpi(window);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Entries stay null for bevels, which get no window.
    controls_.assign(data_.controlCount, nullptr);
    for (std::size_t i = 0; i < data_.controlCount; ++i) {
        const layout::Control& control = data_.controls[i];
        // A parent index refers to an earlier entry, whose window already exists.
        HWND parent = control.parent < 0 ? window : controls_[static_cast<std::size_t>(control.parent)];
        const wchar_t* className = nullptr;
        DWORD style = WS_CHILD | WS_VISIBLE, exStyle = 0;
        switch (control.kind) {
        case layout::Kind::Label:
            className = L"STATIC";
            style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX; // clipped, never wrapped, as the layout sizes them
            break;
        case layout::Kind::Edit:
            className = L"EDIT";
            style |= ES_AUTOHSCROLL | (control.readOnly ? ES_READONLY : 0);
            exStyle |= WS_EX_CLIENTEDGE;
            break;
        case layout::Kind::Button:
        case layout::Kind::GlyphButton:
            className = L"BUTTON";
            style |= control.isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            break;
        case layout::Kind::Panel:
            className = kPanelClass;
            exStyle |= WS_EX_CONTROLPARENT;
            break;
        case layout::Kind::Picture:
            className = kPictureClass;
            break;
        case layout::Kind::Bevel:
            continue; // painted by its window
        }
        if (control.tabStop)
            style |= WS_TABSTOP;
        const std::wstring caption = control.caption != 0 ? ResourceString(control.caption) : std::wstring();
        HWND created = CreateWindowExW(exStyle, className, caption.c_str(), style, 0, 0, 0, 0, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance, nullptr);
        controls_[i] = created;
        if (control.kind == layout::Kind::Panel)
            SetWindowLongPtrW(created, GWLP_USERDATA, static_cast<LONG_PTR>(control.bevel));
        if (control.kind == layout::Kind::Edit && control.maxLength > 0)
            SendMessageW(created, EM_SETLIMITTEXT, static_cast<WPARAM>(control.maxLength), 0);
    }
    // Controls are created at zero size; this places them.
    ApplyDpi(dpi_);
}

void TLaidOutWindow::makeFonts()
{
    for (HFONT font : fonts_)
        DeleteObject(font);
    fonts_.clear();
    for (const layout::Font& font : layout::kFonts) {
        LOGFONTW description{};
        description.lfHeight = Scale(font.height);
        description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
        // The default character set, so that the face is taken by its name on
        // a system of any language; font linking brings in what it lacks.
        description.lfCharSet = DEFAULT_CHARSET;
        description.lfQuality = DEFAULT_QUALITY;
        lstrcpynW(description.lfFaceName, font.face, LF_FACESIZE);
        // One font per kFonts entry, so layout font numbers index fonts_; the previous set is
        // deleted first.
        fonts_.push_back(CreateFontIndirectW(&description));
    }
}

void TLaidOutWindow::ApplyDpi(UINT dpi)
{
    dpi_ = dpi;
    makeFonts();
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[static_cast<std::size_t>(data_.font)]), FALSE);
    for (std::size_t i = 0; i < data_.controlCount; ++i) {
        HWND control = controls_[i];
        if (control == nullptr)
            continue;
        const layout::Control& item = data_.controls[i];
        // A control without a font of its own takes its panel's, as the
        // panel takes the window's.
        int font = item.font;
        // Walks up the parents until one has a font. For example, a label with font -1 inside a
        // panel with font 2 takes font 2; with no font found, it takes the window's.
        for (int at = item.parent; font < 0 && at >= 0; at = data_.controls[at].parent)
            font = data_.controls[at].font;
        if (font < 0)
            font = data_.font;
        HFONT handle = fonts_[static_cast<std::size_t>(font)];
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(handle), FALSE);
        RECT placed = scaled(item.rect);
        if (item.kind == layout::Kind::Label)
            placed = fittedCaption(i, handle, placed);
        SetWindowPos(control, nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Erase requested so the background is filled again at the new size.
    InvalidateRect(window_, nullptr, TRUE);
}

RECT TLaidOutWindow::scaled(const layout::Rect& rect) const
{
    // The right edge is Scale(left) + Scale(width), not Scale(left + width), so controls of equal
    // width stay equal after rounding.
    return {Scale(rect.left), Scale(rect.top), Scale(rect.left) + Scale(rect.width), Scale(rect.top) + Scale(rect.height)};
}

// The layout sizes a caption to its text in 宋体, the face Windows has; where
// another face is drawn (on Wine, or a system without 宋体) the text may be
// wider or taller. The caption then grows to its text: to the right and
// upwards, so that it stays beside and above what it captions, or the other
// way where that would cover a neighbour. It never shrinks: with 宋体 the
// design stays as it is.
RECT TLaidOutWindow::fittedCaption(std::size_t index, HFONT font, RECT placed) const
{
    HWND control = controls_[index];
    const int length = GetWindowTextLengthW(control);
    // An empty caption keeps its place.
    if (length <= 0)
        return placed;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // Trimmed to the characters actually copied.
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(control, dc);

    const auto coversNeighbour = [&](const RECT& rect) {
        const layout::Control& item = data_.controls[index];
        for (std::size_t i = 0; i < data_.controlCount; ++i) {
            const layout::Control& other = data_.controls[i];
            if (i == index || other.parent != item.parent || other.kind == layout::Kind::Bevel)
                continue;
            RECT overlap, theirs = scaled(other.rect), before;
            // A candidate covers a neighbour only when it meets a sibling that the original
            // placement did not already meet, so overlaps in the layout itself do not count;
            // bevels are ignored.
            if (IntersectRect(&overlap, &rect, &theirs) && !IntersectRect(&before, &placed, &theirs))
                return true;
        }
        return false;
    };
    RECT fitted = placed;
    // For example, placed 100..160 (60 wide) with text 75 wide: wider is 15, right is 100..175 and
    // left is 85..160. Left is taken only if right covers a neighbour and left does not.
    if (const LONG wider = extent.cx - (placed.right - placed.left); wider > 0) {
        RECT right = fitted, left = fitted;
        right.right += wider;
        // Clamped at the parent's left edge, with the width set to exactly the text's.
        left.left = std::max(0L, left.left - wider);
        left.right = left.left + extent.cx;
        fitted = coversNeighbour(right) && !coversNeighbour(left) ? left : right;
    }
    if (const LONG taller = extent.cy - (placed.bottom - placed.top); taller > 0) {
        RECT up = fitted, down = fitted;
        // Upwards by default, clamped at the top, with the height set to exactly the text's.
        up.top = std::max(0L, up.top - taller);
        up.bottom = up.top + extent.cy;
        down.bottom += taller;
        fitted = coversNeighbour(up) && !coversNeighbour(down) ? down : up;
    }
    return fitted;
}

SIZE TLaidOutWindow::ClientSize() const { return {Scale(data_.rect.width), Scale(data_.rect.height)}; }

HWND TLaidOutWindow::Control(std::string_view name) const
{
    for (std::size_t i = 0; i < data_.controlCount; ++i)
        if (name == data_.controls[i].name && controls_[i] != nullptr)
            return controls_[i];
    return nullptr;
}

const layout::Control* TLaidOutWindow::ControlOf(HWND control) const
{
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i] == control)
            return &data_.controls[i];
    return nullptr;
}

int TLaidOutWindow::colourOf(int index) const
{
    // The nearest colour set on the control or one of its parents; without one, the window's
    // colour.
    for (int at = index; at >= 0; at = data_.controls[at].parent)
        if (data_.controls[at].colour >= 0)
            return data_.controls[at].colour;
    return data_.colour;
}

HBRUSH TLaidOutWindow::brush(int colour)
{
    auto found = brushes_.find(colour);
    if (found == brushes_.end())
        found = brushes_.emplace(colour, CreateSolidBrush(colourRef(colour))).first;
    return found->second;
}

HBRUSH TLaidOutWindow::colourControl(HWND control, HDC dc)
{
    int colour = data_.colour;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i] != control)
            continue;
        const layout::Control& item = data_.controls[i];
        // Entries and buttons keep the system's own colours unless the
        // layout gives them one; labels and panels show what they sit on.
        const bool inherits = item.kind == layout::Kind::Label || item.kind == layout::Kind::Panel
                              || item.kind == layout::Kind::Picture;
        // Null leaves the message to default handling, so the control keeps the system colours.
        if (!inherits && item.colour < 0)
            return nullptr;
        colour = colourOf(static_cast<int>(i));
    }
    // A handle not found in controls_ gets the window's colour.
    SetBkColor(dc, colourRef(colour));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return brush(colour);
}

void TLaidOutWindow::paintBevels(HDC dc) const
{
    for (std::size_t i = 0; i < data_.controlCount; ++i) {
        const layout::Control& item = data_.controls[i];
        // Only bevels directly on the window are painted here.
        if (item.kind != layout::Kind::Bevel || item.parent >= 0)
            continue;
        RECT line{Scale(item.rect.left), Scale(item.rect.top), Scale(item.rect.left + item.rect.width),
                  Scale(item.rect.top) + std::max(1, Scale(1))};
        HBRUSH brush = CreateSolidBrush(colourRef(item.lineColour));
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
}

bool TLaidOutWindow::HandleSurfaceMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_ERASEBKGND: {
        RECT area;
        GetClientRect(window_, &area);
        // The whole client area is filled with the window's colour.
        FillRect(reinterpret_cast<HDC>(wParam), &area, brush(data_.colour));
        result = 1;
        return true;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window_, &paint);
        paintBevels(dc);
        EndPaint(window_, &paint);
        result = 0;
        return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (HBRUSH answer = colourControl(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam))) {
            result = reinterpret_cast<LRESULT>(answer);
            return true;
        }
        return false;
    default:
        return false;
    }
}

SIZE TLaidOutWindow::FrameSize(DWORD style, DWORD exStyle, bool hasMenu) const
{
    const SIZE client = ClientSize();
    RECT frame{0, 0, client.cx, client.cy};
    // Adjusted at the layout's DPI, so the outer size matches the scaled client size on that
    // monitor.
    AdjustWindowRectForDpi(&frame, style, hasMenu, exStyle, dpi_);
    return {frame.right - frame.left, frame.bottom - frame.top};
}
