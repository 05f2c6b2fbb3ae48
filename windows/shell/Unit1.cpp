/*
 * Builds and runs the calculator's main window. The constructor creates the window through
 * OwnedWindowProcedure, builds the main and tray menus from one table, lays out and subclasses the
 * controls, and sizes everything for the DPI. It then hooks the application window so that the
 * tray menu's self-drawn pictures are answered, and creates the non-visual components last.
 * handle() lets the layout and the menu-picture code answer first, then maps commands, entry
 * overflow, minimising, focus, closing and DPI changes onto handlers_ or the application. The
 * destructor undoes this in reverse order.
 */
#include "windows/shell/Unit1.h"

#include "windows/shell/Application.h"
#include "Dpi.h"
#include "EntryTable.h"
#include "windows/shell/InfoDialog.h"
#include "MessageBoxes.h"
#include "Pictures.h"
#include "ResourceIds.h"
#include "Text.h"
#include "TrayIcon.h"
#include "TrayIconLayout.h"
#include "WindowClass.h"

#include <commctrl.h>

#include <algorithm>

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
// Single border, system menu and minimise box: no maximise, no resizing.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Told by an entry that refused part of an insertion; shown once the entry
// is done with it, since the box runs a loop of its own.
constexpr UINT WM_ENTRYCUT = WM_APP + 1;

// Control IDs of the two buttons, matched against WM_COMMAND's low word together with BN_CLICKED
// in handle().
constexpr int kButton17 = 317;
constexpr int kButton18 = 318;

} // namespace

void TForm1::RegisterClass(HINSTANCE instance)
{
    // Registered without icons: the constructor sets them on the window with WM_SETICON.
    RegisterWindowClass(instance, kClassName, OwnedWindowProcedure<TForm1>);
}

TForm1::TForm1()
    : layout_(layout::kForm1), handlers_(*this),
      notificationArea_({{"ImageList1", {std::begin(layout::kImageList1), std::end(layout::kImageList1)}},
                         {"ImageList2", {std::begin(layout::kImageList2), std::end(layout::kImageList2)}}}),
      trayHost_(TApplication::Instance())
{
    TApplication& application = TApplication::Instance();
    const std::wstring caption = ResourceString(layout::kForm1.caption);
    // The designed place, in pixels of the system's DPI.
    const UINT systemDpi = SystemDpi();
    // The position is scaled from 96 DPI: a designed left of 100 at 144 DPI becomes MulDiv(100,
    // 144, 96) = 150. The size is 0×0 until applyDpi sets it. Passing this lets
    // OwnedWindowProcedure set handle_ at WM_NCCREATE, before this call returns.
    handle_ = CreateWindowExW(kExStyle, kClassName, caption.c_str(), kStyle,
                              MulDiv(layout::kForm1.rect.left, static_cast<int>(systemDpi), 96),
                              MulDiv(layout::kForm1.rect.top, static_cast<int>(systemDpi), 96), 0, 0,
                              application.Handle(), nullptr, application.InstanceHandle(), this);
    application.SetMainForm(handle_);
    SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(application.Icon()));
    SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(application.SmallIcon()));
    // The menus must exist before applyDpi, which sets their pictures and sizes the frame with the
    // menu bar included; buildMenus also needs handle_ for SetMenu.
    buildMenus();
    layout_.Build(handle_);
    // Each entry field gets entryProcedure, with this as its reference data, so that typed
    // characters reach handlers_.
    for (std::size_t i = 0; i < form::kFieldCount; ++i) {
        const auto field = static_cast<form::Field>(i);
        if (form::IsEntryField(field))
            SetWindowSubclass(fieldWindow(field), entryProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    // With no suggested rectangle, applyDpi only sizes the window and keeps the position set
    // above.
    applyDpi(layout_.Dpi(), nullptr);
    // Runs after sizing, since only the scaled size shows whether the window still fits.
    keepOnWorkArea();
    application.AddNavigableWindow(handle_);
    // The tray icon's menu belongs to the application window.
    applicationHook_ = application.HookMainWindow([this](UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
        return menuPictureMessage(message, lParam, result);
    });
    // Last, because the popup menu component wraps popupMenu1_, which buildMenus made.
    createComponents();
}

// The tray icon's layout is applied as the window loads; the references to
// the image list and the menu declared after it are resolved at its end.
void TForm1::createComponents()
{
    // A root with no owner; the components below name it as their owner, and resetting it in the
    // destructor removes them.
    components_ = std::make_unique<TComponent>(nullptr);
    auto* imageList1 = new TImageList(components_.get(), "ImageList1", static_cast<int>(std::size(layout::kImageList1)));
    imageList1->Name = "ImageList1";
    trayIcon1_ = new TTrayIcon(components_.get(), trayHost_, notificationArea_);
    trayIcon1_->Name = "TrayIcon1";
    auto* imageList2 = new TImageList(components_.get(), "ImageList2", static_cast<int>(std::size(layout::kImageList2)));
    imageList2->Name = "ImageList2";
    // The tray menu opens for the application window, and a chosen item goes through Command, the
    // same path as the main menu.
    auto* popupMenu1 = new TWin32PopupMenu(components_.get(), popupMenu1_, TApplication::Instance().Handle(),
                                           [this](int command) { Command(command); });
    popupMenu1->Name = "PopupMenu1";

    HMODULE module = GetModuleHandleW(nullptr);
    // Each step checks the previous one, so a missing resource gives LoadTrayIconLayout empty
    // text. The length comes from SizeofResource because the data need not end in a terminator.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_TRAYICON1), MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const char* text = loaded != nullptr ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    LoadTrayIconLayout(*trayIcon1_, text != nullptr ? std::string_view(text, SizeofResource(module, found)) : "",
                       "TrayIcon1");
}

TForm1::~TForm1()
{
    // The tray icon first: it takes its icon out of the notification area.
    components_.reset();
    // Before DestroyWindow, since the hook's lambda uses this object.
    TApplication::Instance().UnhookMainWindow(applicationHook_);
    TApplication::Instance().RemoveNavigableWindow(handle_);
    DestroyWindow(handle_); // with its menu bar
    // The tray menu was never attached to a window, so it is destroyed on its own.
    DestroyMenu(popupMenu1_);
    // Freed only after their menus are gone.
    for (HBITMAP picture : menuPictures_)
        DeleteObject(picture);
    for (HICON icon : menuIcons_)
        DestroyIcon(icon);
}

// Either may be null; ShowModal then does nothing for that dialog.
void TForm1::SetDialogs(TInfoDialog* formulafrm, TInfoDialog* aboutfrm)
{
    formulafrm_ = formulafrm;
    aboutfrm_ = aboutfrm;
}

void TForm1::buildMenus()
{
    // Walks kMenuItems in order. Tray items go into popupMenu1_ by command ID, a depth-0 item
    // opens a new submenu on the bar, and deeper items join the latest submenu. Each bar item must
    // therefore come before its entries.
    mainMenu1_ = CreateMenu();
    popupMenu1_ = CreatePopupMenu();
    HMENU submenu = nullptr;
    for (const layout::MenuItem& item : layout::kMenuItems) {
        const std::wstring caption = ResourceString(item.caption);
        if (item.menu == layout::Menu::PopupMenu1) {
            AppendMenuW(popupMenu1_, MF_STRING, static_cast<UINT_PTR>(item.command), caption.c_str());
        } else if (item.depth == 0) {
            submenu = CreatePopupMenu();
            AppendMenuW(mainMenu1_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu), caption.c_str());
        } else {
            AppendMenuW(submenu, MF_STRING, static_cast<UINT_PTR>(item.command), caption.c_str());
        }
    }
    SetMenu(handle_, mainMenu1_);
}

// The items' pictures at the size of a small icon on this window's monitor.
void TForm1::setMenuPictures()
{
    const int size = layout_.Scale(16);
    // Where the system blends menu bitmaps, each icon becomes a bitmap and is freed. Otherwise the
    // icons are kept, and the items use HBMMENU_CALLBACK so that the window draws them.
    const bool blended = SystemBlendsMenuBitmaps();
    std::vector<HBITMAP> pictures;
    std::vector<HICON> icons;
    for (int id : layout::kImageList1) {
        HICON icon = LoadIconResource(id, size);
        if (blended) {
            pictures.push_back(MenuBitmapFromIcon(icon, size));
            DestroyIcon(icon);
        } else {
            icons.push_back(icon);
        }
    }
    int bar = 0;
    HMENU submenu = nullptr;
    for (const layout::MenuItem& item : layout::kMenuItems) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_BITMAP | MIIM_DATA;
        // The image index, read back by menuPictureMessage. An image of -1 becomes a huge
        // ULONG_PTR and fails its bound check.
        info.dwItemData = static_cast<ULONG_PTR>(item.image);
        if (item.image < 0)
            info.hbmpItem = nullptr;
        else
            info.hbmpItem = blended ? pictures[static_cast<std::size_t>(item.image)] : HBMMENU_CALLBACK;
        if (item.menu == layout::Menu::PopupMenu1) {
            SetMenuItemInfoW(popupMenu1_, static_cast<UINT>(item.command), FALSE, &info);
        } else if (item.depth == 0) {
            // Bar items are addressed by position (TRUE), and entries by command ID.
            submenu = GetSubMenu(mainMenu1_, bar);
            SetMenuItemInfoW(mainMenu1_, static_cast<UINT>(bar++), TRUE, &info);
        } else {
            SetMenuItemInfoW(submenu, static_cast<UINT>(item.command), FALSE, &info);
        }
    }
    // The old handles are freed only after every item points at the new pictures.
    for (HBITMAP picture : menuPictures_)
        DeleteObject(picture);
    menuPictures_ = std::move(pictures);
    for (HICON icon : menuIcons_)
        DestroyIcon(icon);
    menuIcons_ = std::move(icons);
    menuPictureSize_ = size;
    DrawMenuBar(handle_);
}

bool TForm1::menuPictureMessage(UINT message, LPARAM lParam, LRESULT& result)
{
    // Reached both from this window and from the application window's hook. Items are answered
    // only if their index is within menuIcons_; that vector is empty when blended bitmaps are
    // used.
    if (message == WM_MEASUREITEM) {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU || item->itemData >= menuIcons_.size())
            return false;
        item->itemWidth = static_cast<UINT>(menuPictureSize_);
        item->itemHeight = static_cast<UINT>(menuPictureSize_);
    } else if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU || item->itemData >= menuIcons_.size())
            return false;
        DrawMenuPicture(*item, menuIcons_[item->itemData], menuPictureSize_);
    } else {
        return false;
    }
    result = TRUE;
    return true;
}

void TForm1::applyDpi(UINT dpi, const RECT* suggested)
{
    // DPI first, then the pictures, since both change the menu and so the frame size that follows.
    layout_.ApplyDpi(dpi);
    setMenuPictures();
    SIZE size = layout_.FrameSize(kStyle, kExStyle, true);
    // WM_DPICHANGED supplies a rectangle to move to; otherwise the position is kept.
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (suggested != nullptr ? 0 : SWP_NOMOVE);
    SetWindowPos(handle_, nullptr, suggested != nullptr ? suggested->left : 0,
                 suggested != nullptr ? suggested->top : 0, size.cx, size.cy, flags);
    // A menu bar that wraps, or is taller than the frame's guess, takes from
    // the client area: the window grows by what is missing.
    RECT client;
    GetClientRect(handle_, &client);
    const SIZE wanted = layout_.ClientSize();
    // For a wanted client area of 300×200 where a wrapped menu bar leaves 300×180, the window
    // grows by 20 in height.
    if (client.bottom != wanted.cy || client.right != wanted.cx) {
        size.cx += wanted.cx - client.right;
        size.cy += wanted.cy - client.bottom;
        SetWindowPos(handle_, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

// The designed place, moved up or left only as far as needed for the whole
// window to be on its monitor's work area (a scaled window may not fit there).
void TForm1::keepOnWorkArea()
{
    RECT window;
    GetWindowRect(handle_, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT work = monitor.rcWork;
    // On a work area of 0 to 1920, a window at 1800 that is 400 wide gives min(1800, 1520) = 1520.
    // A window wider than the work area is clamped to work.left.
    const LONG left = std::max(work.left, std::min(window.left, work.right - (window.right - window.left)));
    const LONG top = std::max(work.top, std::min(window.top, work.bottom - (window.bottom - window.top)));
    if (left != window.left || top != window.top)
        SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

void TForm1::rememberFocus()
{
    HWND focus = GetFocus();
    // Only this window's own children are kept, so focus inside a dialog does not replace the
    // remembered control.
    if (focus != nullptr && IsChild(handle_, focus))
        focus_ = focus;
}

HWND TForm1::fieldWindow(form::Field field) const { return layout_.Control(form::FieldName(field)); }

std::string TForm1::FieldText(form::Field field) const
{
    HWND window = fieldWindow(field);
    // One extra character for the terminator; the text is then cut to the count actually copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void TForm1::SetFieldText(form::Field field, std::string_view text)
{
    SetWindowTextW(fieldWindow(field), Widen(text).c_str());
}

void TForm1::FocusField(form::Field field) { SetFocus(fieldWindow(field)); }

void TForm1::ShowMessage(const form::MessageRequest& request)
{
    // Owned by the active window, such as an open dialog, so the box stays above it.
    HWND owner = GetActiveWindow();
    ShowMessageBox(owner != nullptr ? owner : handle_, request);
}

void TForm1::ShowModal(form::Dialog dialog)
{
    // Any dialog other than Formulafrm shows aboutfrm_.
    TInfoDialog* shown = dialog == form::Dialog::Formulafrm ? formulafrm_ : aboutfrm_;
    if (shown != nullptr)
        shown->ShowModal();
}

// Goes through WM_CLOSE, so closing ends the application the same way the caption button does.
void TForm1::CloseMainWindow() { SendMessageW(handle_, WM_CLOSE, 0, 0); }

std::string TForm1::ApplicationTitle() const { return TApplication::Instance().Title(); }

calc::NumberFormatSettings TForm1::NumberFormat() const { return TApplication::Instance().NumberFormat(); }

void TForm1::Command(int id) { handlers_.MenuCommand(id); }

// Every typed character of an entry passes the key filter as the WM_CHAR it
// is; paste by menu or Shift+Insert arrives as WM_PASTE and is not filtered.
LRESULT CALLBACK TForm1::entryProcedure(HWND entry, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self)
{
    if (message == WM_CHAR) {
        // What the handler throws goes to the error box. The handler may replace the key, or set
        // it to 0 to swallow it.
        return TApplication::Guarded([&]() -> LRESULT {
            char32_t key = static_cast<char32_t>(wParam);
            reinterpret_cast<TForm1*>(self)->handlers_.Edit4KeyPress(key);
            if (key == 0)
                return 0;
            return DefSubclassProc(entry, message, static_cast<WPARAM>(key), lParam);
        });
    }
    // Removed as the entry is destroyed, so the subclass never outlives its window.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(entry, entryProcedure, 0);
    return DefSubclassProc(entry, message, wParam, lParam);
}

LRESULT TForm1::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The layout answers its own messages before the form sees them.
    if (LRESULT answer = 0; layout_.HandleSurfaceMessage(message, wParam, lParam, answer))
        return answer;
    if (LRESULT answer = 0; menuPictureMessage(message, lParam, answer))
        return answer;
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // lParam of 0 means a menu or accelerator, not a control.
        if (lParam == 0) {
            Command(id);
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED && id == kButton17)
            handlers_.Button17Click();
        else if (HIWORD(wParam) == BN_CLICKED && id == kButton18)
            handlers_.Button18Click();
        else if (HIWORD(wParam) == EN_MAXTEXT && !cutPending_)
            cutPending_ = PostMessageW(handle_, WM_ENTRYCUT, 0, lParam) != FALSE;
        return 0;
    }
    case WM_ENTRYCUT: {
        // Refusals while one notice waits to be shown tell nothing new.
        cutPending_ = false;
        // lParam carries the entry's window, which maps back to its layout control and length
        // limit.
        const layout::Control* entry = layout_.ControlOf(reinterpret_cast<HWND>(lParam));
        if (entry != nullptr && entry->maxLength > 0)
            handlers_.EntryCut(entry->maxLength);
        return 0;
    }
    case DM_GETDEFID:
        return 0; // neither button is a default button
    case WM_SYSCOMMAND:
        // Minimising the main window minimises the application: its window
        // and the hooks on it see the command.
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            rememberFocus();
            // Focus is remembered first, so a restore can give it back.
            SendMessageW(TApplication::Instance().Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return 0;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            rememberFocus();
        } else if (focus_ != nullptr && IsWindow(focus_)) {
            SetFocus(focus_);
            // Returns without DefWindowProc, which would move focus to the window itself.
            return 0;
        }
        break;
    case WM_SETFOCUS:
        // Given to the window itself (by the application window, or by a
        // restore): the control that had it takes it on.
        if (focus_ != nullptr && IsWindow(focus_) && IsChild(handle_, focus_) && IsWindowVisible(focus_))
            SetFocus(focus_);
        else if (HWND first = GetNextDlgTabItem(handle_, nullptr, FALSE))
            SetFocus(first);
        return 0;
    case WM_CLOSE:
        // Ends the application rather than destroying the window; the destructor does that.
        TApplication::Instance().Terminate();
        return 0;
    case WM_DPICHANGED:
        // Both words of wParam carry the new DPI; lParam is the suggested rectangle.
        applyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        break;
    }
    return DefWindowProcW(handle_, message, wParam, lParam);
}
