#include "TrayIcon.h"

#include "CodePage936.h"
#include "OutOfResources.h"
#include "ImageList.h"
#include "MessageWindow.h"
#include "PopupMenu.h"

#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kIconDataSize = 88;
constexpr const char* kCreateError = "Cannot Create System Shell Notification Icon";
constexpr const char* kRemoveError = "Cannot Remove System Shell Notification Icon";

} // namespace

TTrayIcon::TTrayIcon(TComponent* owner, TTrayHost& host, TNotificationArea& area)
    : TComponent(owner), host_(host), area_(area)
{
    // 2.-3. The icon shown and the timer; the application's icon to begin with.
    animateTimer_ = std::make_unique<QTimer>();
    iconIndex_ = 0;
    currentIcon_ = host_.ApplicationIcon();
    // 4. Triggers, the animation step, the flags.
    restoreOn_ = imDoubleClick;
    OnAnimate = [this](TComponent*) { NextIcon(); };
    popupMenuOn_ = imNone;
    visible_ = false;
    hide_ = true;
    // 5. The timer calls what OnAnimate holds now; later assignments change nothing.
    timerEnabled_ = false;
    const TNotifyEvent animate = OnAnimate;
    timerHandler_ = [this, animate] { animate(this); };
    QObject::connect(animateTimer_.get(), &QTimer::timeout, [this] { timerHandler_(); });
    timerInterval_ = 1000;
    applyTimer();
    // 6. The record of every notification-area request.
    if (!designing()) {
        iconData_ = TNotifyIconData{};
        iconData_.cbSize = kIconDataSize;
        messageWindow_ = std::make_unique<TMessageWindow>([this](TMessage& message) { TrayWindowProc(message); });
        iconData_.hWnd = messageWindow_.get();
        iconData_.uID = reinterpret_cast<std::uintptr_t>(this);
        iconData_.hIcon = currentIcon_;
        iconData_.uFlags = NIF_MESSAGE | NIF_ICON;
        iconData_.uCallbackMessage = kTrayCallbackMessage;
        UpdateIcon();
    }
}

TTrayIcon::~TTrayIcon()
{
    if (!designing()) {
        area_.Shell_NotifyIcon(NIM_DELETE, iconData_);
        messageWindow_.reset();
    }
    // No hook of a destroyed component may ever be called.
    for (; hookRegistrations_ > 0; --hookRegistrations_)
        host_.UnhookMainWindow(this);
    animateTimer_.reset();
}

void TTrayIcon::ChangeVisible(bool value)
{
    visible_ = value;
    if (designing())
        return;
    if (value) {
        if (!area_.Shell_NotifyIcon(NIM_ADD, iconData_))
            throw EOutOfResources(kCreateError);
        SetHide(true);
        host_.HookMainWindow(this);
        ++hookRegistrations_;
    } else {
        if (!area_.Shell_NotifyIcon(NIM_DELETE, iconData_))
            throw EOutOfResources(kRemoveError);
        SetHide(false);
        host_.UnhookMainWindow(this);
        hookRegistrations_ = std::max(0, hookRegistrations_ - 1);
    }
}

// Lengths count bytes of code page 936, the form the tip travels in.
void TTrayIcon::SetHint(const QString& value)
{
    if (value == hint_)
        return;
    const QByteArray bytes = ToCodePage936(value);
    if (bytes.size() >= static_cast<qsizetype>(kTipBytes))
        return;
    hint_ = value;
    iconData_.szTip.fill('\0');
    std::memcpy(iconData_.szTip.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (value.isEmpty())
        iconData_.uFlags &= ~NIF_TIP;
    else
        iconData_.uFlags |= NIF_TIP;
    UpdateIcon();
}

void TTrayIcon::SetHide(bool value)
{
    hide_ = value;
    if (!visible_)
        return;
    const bool minimized = host_.IsIconic();
    if (minimized && value)
        host_.ShowWindow(SW_HIDE);
    else if (!minimized && !value)
        host_.ShowWindow(SW_RESTORE);
}

void TTrayIcon::SetAnimate(bool value)
{
    if (icons_ != nullptr || loading())
        animate_ = value;
    if (icons_ != nullptr && !designing())
        setTimerEnabled(value);
}

void TTrayIcon::SetAnimateInterval(int value)
{
    timerInterval_ = value;
    applyTimer();
}

void TTrayIcon::setTimerEnabled(bool enabled)
{
    timerEnabled_ = enabled;
    applyTimer();
}

// Enabled with an interval other than 0, the timer calls its handler once every interval.
void TTrayIcon::applyTimer()
{
    if (timerEnabled_ && timerInterval_ > 0)
        animateTimer_->start(timerInterval_);
    else
        animateTimer_->stop();
}

void TTrayIcon::UpdateIcon()
{
    if (designing())
        return;
    iconData_.hIcon = currentIcon_;
    if (visible_)
        area_.Shell_NotifyIcon(NIM_MODIFY, iconData_);
}

void TTrayIcon::SelectIcon(int index)
{
    iconIndex_ = index;
    if (icons_ != nullptr)
        currentIcon_ = icons_->GetIcon(index);
    UpdateIcon();
}

void TTrayIcon::ResetIcon()
{
    currentIcon_ = host_.ApplicationIcon();
    UpdateIcon();
}

// Without an image list (forgotten after its removal) the step does nothing.
void TTrayIcon::NextIcon()
{
    if (icons_ == nullptr)
        return;
    const int count = icons_->Count();
    if (iconIndex_ < count - 1)
        ++iconIndex_;
    else
        iconIndex_ = 0;
    SelectIcon(iconIndex_);
}

void TTrayIcon::Loaded()
{
    TComponent::Loaded();
    if (icons_ == nullptr) {
        animate_ = false;
        currentIcon_ = host_.ApplicationIcon();
    } else {
        setTimerEnabled(animate_);
        currentIcon_ = icons_->GetIcon(iconIndex_);
    }
    UpdateIcon();
}

void TTrayIcon::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == icons_)
        icons_ = nullptr;
    else if (component == popupMenu_)
        popupMenu_ = nullptr;
}

void TTrayIcon::TrayWindowProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_QUERYENDSESSION:
        message.Result = 1;
        break;
    case WM_ENDSESSION:
        RemoveIcon();
        break;
    case kTrayCallbackMessage:
        mouseCallback(message.LParam);
        break;
    default:
        break;
    }
}

void TTrayIcon::mouseCallback(qintptr mouseMessage)
{
    // A row that needs them reads the shift state first, the cursor second.
    const auto read = [this](TShiftState button, TShiftState& shift, QPoint& cursor) {
        shift = CurrentShiftState() | button;
        cursor = host_.GetCursorPos();
    };
    TShiftState shift = 0;
    QPoint cursor;
    switch (mouseMessage) {
    case WM_MOUSEMOVE:
        if (OnClick) {
            read(0, shift, cursor);
            MouseMove(shift, cursor.x(), cursor.y());
        }
        break;
    case WM_LBUTTONDOWN:
        read(ssLeft, shift, cursor);
        MouseDown(mbLeft, shift, cursor.x(), cursor.y());
        break;
    case WM_LBUTTONUP:
        read(ssLeft, shift, cursor);
        if (OnClick)
            Click();
        MouseUp(mbLeft, shift, cursor.x(), cursor.y());
        if (restoreOn_ == imLeftClickUp)
            RestoreApp();
        if (popupMenuOn_ == imLeftClickUp)
            PopupAtCursor();
        break;
    case WM_LBUTTONDBLCLK:
        DoubleClick();
        if (restoreOn_ == imLeftDoubleClick)
            RestoreApp();
        if (popupMenuOn_ == imLeftDoubleClick)
            PopupAtCursor();
        break;
    case WM_RBUTTONDOWN:
        read(ssRight, shift, cursor);
        MouseDown(mbRight, shift, cursor.x(), cursor.y());
        break;
    case WM_RBUTTONUP:
        read(ssRight, shift, cursor);
        MouseUp(mbRight, shift, cursor.x(), cursor.y());
        if (restoreOn_ == imRightClickUp)
            RestoreApp();
        if (popupMenuOn_ == imRightClickUp)
            PopupAtCursor();
        break;
    case WM_RBUTTONDBLCLK:
        DoubleClick();
        if (restoreOn_ == imRightDoubleClick)
            RestoreApp();
        if (popupMenuOn_ == imRightDoubleClick)
            PopupAtCursor();
        break;
    case WM_MBUTTONDOWN:
        read(ssMiddle, shift, cursor);
        MouseDown(mbMiddle, shift, cursor.x(), cursor.y());
        break;
    case WM_MBUTTONUP:
        read(ssMiddle, shift, cursor);
        MouseUp(mbMiddle, shift, cursor.x(), cursor.y());
        break;
    case WM_MBUTTONDBLCLK:
        DoubleClick();
        break;
    default:
        break;
    }
}

// Each mouse step: the restore trigger, the popup trigger, then the event.
void TTrayIcon::Click()
{
    if (restoreOn_ == imClick)
        RestoreApp();
    if (popupMenuOn_ == imClick)
        PopupAtCursor();
    if (OnClick)
        OnClick(this);
}

void TTrayIcon::DoubleClick()
{
    if (restoreOn_ == imDoubleClick)
        RestoreApp();
    if (popupMenuOn_ == imDoubleClick)
        PopupAtCursor();
    if (FOnDoubleClick)
        FOnDoubleClick(this);
}

void TTrayIcon::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMuuseMove)
        OnMuuseMove(this, shift, x, y);
}

void TTrayIcon::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (restoreOn_ == imMouseDown)
        RestoreApp();
    if (popupMenuOn_ == imMouseDown)
        PopupAtCursor();
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TTrayIcon::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (restoreOn_ == imMouseUp)
        RestoreApp();
    if (popupMenuOn_ == imMouseUp)
        PopupAtCursor();
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

TShiftState TTrayIcon::CurrentShiftState() const
{
    TShiftState shift = 0;
    if (host_.KeyDown(VK_SHIFT))
        shift |= ssShift;
    if (host_.KeyDown(VK_CONTROL))
        shift |= ssCtrl;
    if (host_.KeyDown(VK_MENU))
        shift |= ssAlt;
    return shift;
}

void TTrayIcon::RestoreApp()
{
    host_.RestoreApplication();
    host_.ShowWindow(SW_RESTORE);
    host_.SetForegroundWindow();
    if (OnRestore)
        OnRestore(this);
}

void TTrayIcon::MinimizeApp()
{
    host_.MinimizeApplication();
    if (hide_)
        host_.ShowWindow(SW_HIDE);
    if (OnMinimize)
        OnMinimize(this);
}

// Without a menu (none assigned, or forgotten after its removal) nothing opens.
void TTrayIcon::PopupAtCursor()
{
    const QPoint cursor = host_.GetCursorPos();
    host_.SetActiveFormForeground();
    if (popupMenu_ != nullptr)
        popupMenu_->Popup(cursor.x(), cursor.y());
}

void TTrayIcon::RemoveIcon() { area_.Shell_NotifyIcon(NIM_DELETE, iconData_); }

// Answers false always, so the application handles the message after it.
bool TTrayIcon::MainWindowHook(TMessage& message)
{
    if (message.Msg == WM_SYSCOMMAND) {
        if (message.WParam == SC_MINIMIZE)
            MinimizeApp();
        else if (message.WParam == SC_RESTORE)
            RestoreApp();
    }
    return false;
}
