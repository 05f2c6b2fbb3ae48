#pragma once
// The calculator window, TForm1: its controls and menus from the layout
// table, the accessors the shared handlers work through, and the mapping
// of window messages onto those handlers.
#include "Form1Handlers.h"
#include "Form1Shell.h"
#include "LaidOutWindow.h"
#include "TrayArea.h"

#include <windows.h>

#include <array>
#include <memory>
#include <vector>

class TInfoDialog;
class TTrayIcon;

class TForm1 final : public form::TForm1Shell {
public:
    TForm1();
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    static void RegisterClass(HINSTANCE instance);

    HWND Handle() const { return handle_; }
    // The dialogs the menu commands show, created after the window.
    void SetDialogs(TInfoDialog* formulafrm, TInfoDialog* aboutfrm);
    // The tray icon's menu, made from the same table as the main menu; the
    // window owns it.
    HMENU PopupMenu1() const { return popupMenu1_; }
    // A menu command, from the main menu or the tray icon's menu.
    void Command(int id);

    // The first showing.
    void FormShow() { handlers_.FormShow(); }

    // form::TForm1Shell
    std::string FieldText(form::Field field) const override;
    void SetFieldText(form::Field field, std::string_view text) override;
    void FocusField(form::Field field) override;
    void ShowMessage(const form::MessageRequest& request) override;
    void ShowModal(form::Dialog dialog) override;
    void CloseMainWindow() override;
    std::string ApplicationTitle() const override;
    calc::NumberFormatSettings NumberFormat() const override;

private:
    template <class Owner> friend LRESULT CALLBACK OwnedWindowProcedure(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK entryProcedure(HWND entry, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    HWND fieldWindow(form::Field field) const;
    void buildMenus();
    void setMenuPictures();
    // WM_MEASUREITEM and WM_DRAWITEM of a menu picture the window draws.
    bool menuPictureMessage(UINT message, LPARAM lParam, LRESULT& result);
    void applyDpi(UINT dpi, const RECT* suggested);
    void keepOnWorkArea();
    // The control with the focus, given back when the window gets it again.
    void rememberFocus();

    void createComponents();

    TLaidOutWindow layout_;
    form::TForm1Handlers handlers_;
    TWin32NotificationArea notificationArea_;
    TWin32TrayHost trayHost_;
    // The non-visual parts, owned here: ImageList1, TrayIcon1, ImageList2,
    // PopupMenu1, in that order.
    std::unique_ptr<TComponent> components_;
    TTrayIcon* trayIcon1_ = nullptr;
    HWND handle_ = nullptr;
    HMENU mainMenu1_ = nullptr;
    HMENU popupMenu1_ = nullptr;
    std::vector<HBITMAP> menuPictures_;
    // The pictures as icons, where the window draws them itself.
    std::vector<HICON> menuIcons_;
    int menuPictureSize_ = 16;
    int applicationHook_ = 0;
    TInfoDialog* formulafrm_ = nullptr;
    TInfoDialog* aboutfrm_ = nullptr;
    HWND focus_ = nullptr;
    bool cutPending_ = false;
};
