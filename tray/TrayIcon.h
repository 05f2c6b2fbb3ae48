#pragma once
// The tray icon component: keeps one icon with its tip in the notification
// area, turns the area's mouse reports into events and into two actions
// (restore the application, pop up a menu at the cursor), takes the
// application off the task bar while it is minimised and animates the icon
// through an image list.
//
// Beyond the shell's own rules: a notification area that appears after the
// program started, or comes back after a crash, gets the icon then; and the
// application leaves the task bar only while the icon really is in an area.
#include "Component.h"
#include "Icon.h"
#include "MessageWindow.h"
#include "NotificationArea.h"
#include "TrayHost.h"
#include "WindowMessages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TImageList;
class TPopupMenu;

enum TTrayIconMessage : std::uint8_t {
    imClick,
    imDoubleClick,
    imMouseDown,
    imMouseUp,
    imLeftClickUp,
    imLeftDoubleClick,
    imRightClickUp,
    imRightDoubleClick,
    imNone,
};

enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

using TShiftState = std::uint8_t;
inline constexpr TShiftState ssShift = 1 << 0;
inline constexpr TShiftState ssAlt = 1 << 1;
inline constexpr TShiftState ssCtrl = 1 << 2;
inline constexpr TShiftState ssLeft = 1 << 3;
inline constexpr TShiftState ssRight = 1 << 4;
inline constexpr TShiftState ssMiddle = 1 << 5;
inline constexpr TShiftState ssDouble = 1 << 6;

using TNotifyEvent = std::function<void(TComponent* sender)>;
using TMouseMoveEvent = std::function<void(TComponent* sender, TShiftState shift, int x, int y)>;
using TMouseEvent = std::function<void(TComponent* sender, TMouseButton button, TShiftState shift, int x, int y)>;

inline constexpr std::uint32_t kTrayCallbackMessage = wm::User + 1;

class TTrayIcon : public TComponent, public TMainWindowHook {
public:
    TTrayIcon(TComponent* owner, TTrayHost& host, TNotificationArea& area);
    ~TTrayIcon() override;

    // Published properties, in declaration order.
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { ChangeVisible(value); }
    // UTF-8.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value);
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* value) { popupMenu_ = value; }
    bool Hide() const { return hide_; }
    void SetHide(bool value);
    TTrayIconMessage RestoreOn() const { return restoreOn_; }
    void SetRestoreOn(TTrayIconMessage value) { restoreOn_ = value; }
    TTrayIconMessage PopupMenuOn() const { return popupMenuOn_; }
    void SetPopupMenuOn(TTrayIconMessage value) { popupMenuOn_ = value; }
    TImageList* Icons() const { return icons_; }
    void SetIcons(TImageList* value) { icons_ = value; }
    int IconIndex() const { return iconIndex_; }
    void SetIconIndex(int value) { iconIndex_ = value; }
    int AnimateInterval() const { return timerInterval_; }
    void SetAnimateInterval(int value);
    bool Animate() const { return animate_; }
    void SetAnimate(bool value);
    TMessageWindow* Handle() const { return messageWindow_.get(); }

    // Published events, in declaration order.
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    TNotifyEvent OnClick;
    TMouseMoveEvent OnMouseEnter;
    TMouseMoveEvent OnMouseExit;
    TMouseMoveEvent OnMuuseMove;
    TMouseEvent OnMouseUp;
    TMouseEvent OnMouseDown;
    TNotifyEvent OnAnimate;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent FOnDoubleClick;

    // Virtual operations, in slot order.
    virtual void ChangeVisible(bool value);
    virtual void TrayWindowProc(TMessage& message);
    virtual void Click();
    virtual void DoubleClick();
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void NextIcon();
    virtual void MinimizeApp();
    virtual void RestoreApp();
    virtual void UpdateIcon();
    virtual void PopupAtCursor();
    virtual void SelectIcon(int index);
    virtual void ResetIcon();

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

    TShiftState CurrentShiftState() const;
    void RemoveIcon();
    bool MainWindowHook(TMessage& message) override;

    const TNotifyIconData& IconData() const { return iconData_; }
    bool TimerEnabled() const { return timerEnabled_; }
    // Whether the icon is in a notification area now.
    bool InNotificationArea() const { return inArea_; }

private:
    bool loading() const { return (ComponentState & csLoading) != 0; }
    void setTimerEnabled(bool enabled);
    void applyTimer();
    void mouseCallback(std::intptr_t mouseMessage);
    void fireTriggers(TTrayIconMessage trigger);
    void refreshRecord();
    void registerHook();
    void notificationAreaCreated();
    void notificationAreaLost();

    TTrayHost& host_;
    TNotificationArea& area_;
    TIcon currentIcon_;
    std::unique_ptr<TTimer> animateTimer_;
    std::function<void()> timerHandler_;
    bool timerEnabled_ = false;
    int timerInterval_ = 1000;
    TNotifyIconData iconData_;
    std::unique_ptr<TMessageWindow> messageWindow_;
    int hookRegistrations_ = 0;
    bool inArea_ = false;

    bool visible_ = false;
    std::string hint_;
    TPopupMenu* popupMenu_ = nullptr;
    bool hide_ = true;
    TTrayIconMessage restoreOn_ = imDoubleClick;
    TTrayIconMessage popupMenuOn_ = imNone;
    TImageList* icons_ = nullptr;
    int iconIndex_ = 0;
    bool animate_ = false;
};
