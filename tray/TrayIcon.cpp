#include "TrayIcon.h"

#include "CodePage936.h"
#include "OutOfResources.h"
#include "ImageList.h"
#include "MessageWindow.h"
#include "PopupMenu.h"

#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t kIconDataSize = 88;
constexpr const char* kCreateError = "Cannot Create System Shell Notification Icon";
constexpr const char* kRemoveError = "Cannot Remove System Shell Notification Icon";

// What one mouse message of the notification area runs: the step, the
// button it names (with its bit in the shift state), and the trigger that
// fires after the step.
enum class MouseStep : std::uint8_t { Move, Down, Up, UpWithClick, Double };

struct CallbackRow {
    qintptr message;
    MouseStep step;
    TMouseButton button;
    TShiftState buttonBit;
    TTrayIconMessage trigger;
};

// Quirks the tests pin down:
// - movement is read and reported only while OnClick is assigned;
// - Click runs, and so imClick triggers, only on a left release and only
//   while OnClick is assigned;
// - the middle button has no trigger of its own, yet its double-click runs
//   DoubleClick and with it the imDoubleClick triggers.
constexpr std::array<CallbackRow, 10> kCallbackTable{{
    {WM_MOUSEMOVE, MouseStep::Move, mbLeft, 0, imNone},
    {WM_LBUTTONDOWN, MouseStep::Down, mbLeft, ssLeft, imNone},
    {WM_LBUTTONUP, MouseStep::UpWithClick, mbLeft, ssLeft, imLeftClickUp},
    {WM_LBUTTONDBLCLK, MouseStep::Double, mbLeft, 0, imLeftDoubleClick},
    {WM_RBUTTONDOWN, MouseStep::Down, mbRight, ssRight, imNone},
    {WM_RBUTTONUP, MouseStep::Up, mbRight, ssRight, imRightClickUp},
    {WM_RBUTTONDBLCLK, MouseStep::Double, mbRight, 0, imRightDoubleClick},
    {WM_MBUTTONDOWN, MouseStep::Down, mbMiddle, ssMiddle, imNone},
    {WM_MBUTTONUP, MouseStep::Up, mbMiddle, ssMiddle, imNone},
    {WM_MBUTTONDBLCLK, MouseStep::Double, mbMiddle, 0, imNone},
}};

} // namespace

TTrayIcon::TTrayIcon(TComponent* owner, TTrayHost& host, TNotificationArea& area)
    : TComponent(owner), host_(host), area_(area), currentIcon_(host.ApplicationIcon()),
      animateTimer_(std::make_unique<QTimer>())
{
    // The timer keeps calling the step OnAnimate holds now; assigning
    // OnAnimate later changes nothing.
    OnAnimate = [this](TComponent*) { NextIcon(); };
    const TNotifyEvent animate = OnAnimate;
    timerHandler_ = [this, animate] { animate(this); };
    QObject::connect(animateTimer_.get(), &QTimer::timeout, [this] { timerHandler_(); });
    applyTimer();

    // The record that goes whole with every notification-area request.
    iconData_.cbSize = kIconDataSize;
    messageWindow_ = std::make_unique<TMessageWindow>([this](TMessage& message) { TrayWindowProc(message); });
    iconData_.hWnd = messageWindow_.get();
    iconData_.uID = reinterpret_cast<std::uintptr_t>(this);
    iconData_.uFlags = NIF_MESSAGE | NIF_ICON;
    iconData_.uCallbackMessage = kTrayCallbackMessage;
    UpdateIcon();
}

TTrayIcon::~TTrayIcon()
{
    area_.Shell_NotifyIcon(NIM_DELETE, iconData_);
    messageWindow_.reset();
    // No hook of a destroyed component may ever be called.
    for (; hookRegistrations_ > 0; --hookRegistrations_)
        host_.UnhookMainWindow(this);
    animateTimer_.reset();
}

void TTrayIcon::ChangeVisible(bool value)
{
    visible_ = value;
    if (value) {
        refreshRecord();
        if (!area_.Shell_NotifyIcon(NIM_ADD, iconData_))
            throw EOutOfResources(kCreateError);
        inArea_ = true;
        SetHide(true);
        registerHook();
    } else {
        if (!area_.Shell_NotifyIcon(NIM_DELETE, iconData_))
            throw EOutOfResources(kRemoveError);
        inArea_ = false;
        SetHide(false);
        host_.UnhookMainWindow(this);
        hookRegistrations_ = std::max(0, hookRegistrations_ - 1);
    }
}

void TTrayIcon::registerHook()
{
    host_.HookMainWindow(this);
    ++hookRegistrations_;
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

// A window taken off the task bar without an icon in a notification area
// could not be brought back: it is hidden only while the icon is there.
void TTrayIcon::SetHide(bool value)
{
    hide_ = value;
    if (!visible_)
        return;
    const bool minimized = host_.IsIconic();
    if (minimized && value && inArea_)
        host_.ShowWindow(SW_HIDE);
    else if (!minimized && !value)
        host_.ShowWindow(SW_RESTORE);
}

void TTrayIcon::SetAnimate(bool value)
{
    if (icons_ != nullptr || loading())
        animate_ = value;
    if (icons_ != nullptr)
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

// Hosts that draw an item's menu themselves show it on a right click and
// report no click: they get the menu a right release would open.
void TTrayIcon::refreshRecord()
{
    iconData_.hIcon = currentIcon_;
    const bool rightReleaseOpensMenu = popupMenuOn_ == imRightClickUp || popupMenuOn_ == imMouseUp;
    iconData_.contextMenu = popupMenu_ != nullptr && rightReleaseOpensMenu ? popupMenu_->menu() : nullptr;
}

void TTrayIcon::UpdateIcon()
{
    refreshRecord();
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
    case WM_TASKBARCREATED:
        notificationAreaCreated();
        break;
    case WM_TASKBARLOST:
        notificationAreaLost();
        break;
    default:
        break;
    }
}

// An area that starts late or comes back gets the icon as it is now, tip
// and animation frame included; from then on minimising goes to the tray. A
// window already minimised goes there too: the host may show the icon (Qt
// registers its item with a returning host by itself) before this message
// arrives, and a minimise in between must not leave the window behind.
void TTrayIcon::notificationAreaCreated()
{
    if (!visible_ || !area_.Shell_NotifyIcon(NIM_ADD, iconData_))
        return;
    inArea_ = true;
    if (hookRegistrations_ == 0)
        registerHook();
    if (hide_ && host_.IsIconic())
        host_.ShowWindow(SW_HIDE);
}

// The icon went with its area: a window hidden from the task bar goes back
// on it, still minimised.
void TTrayIcon::notificationAreaLost()
{
    if (!inArea_)
        return;
    inArea_ = false;
    host_.ShowWindow(SW_SHOWMINNOACTIVE);
}

void TTrayIcon::mouseCallback(qintptr mouseMessage)
{
    const auto row = std::find_if(kCallbackTable.begin(), kCallbackTable.end(),
                                  [mouseMessage](const CallbackRow& r) { return r.message == mouseMessage; });
    if (row == kCallbackTable.end())
        return;
    // A double-click reads neither the shift state nor the cursor.
    if (row->step == MouseStep::Double) {
        DoubleClick();
        fireTriggers(row->trigger);
        return;
    }
    if (row->step == MouseStep::Move && !OnClick)
        return;
    // The shift state first, the cursor second, before any step.
    const TShiftState shift = CurrentShiftState() | row->buttonBit;
    const QPoint cursor = host_.GetCursorPos();
    switch (row->step) {
    case MouseStep::Move:
        MouseMove(shift, cursor.x(), cursor.y());
        break;
    case MouseStep::Down:
        MouseDown(row->button, shift, cursor.x(), cursor.y());
        break;
    case MouseStep::UpWithClick:
        if (OnClick)
            Click();
        [[fallthrough]];
    case MouseStep::Up:
        MouseUp(row->button, shift, cursor.x(), cursor.y());
        break;
    case MouseStep::Double:
        break;
    }
    fireTriggers(row->trigger);
}

// The restore trigger runs before the popup trigger; imNone names no step.
void TTrayIcon::fireTriggers(TTrayIconMessage trigger)
{
    if (trigger == imNone)
        return;
    if (restoreOn_ == trigger)
        RestoreApp();
    if (popupMenuOn_ == trigger)
        PopupAtCursor();
}

// Each mouse step fires its triggers, then its event.
void TTrayIcon::Click()
{
    fireTriggers(imClick);
    if (OnClick)
        OnClick(this);
}

void TTrayIcon::DoubleClick()
{
    fireTriggers(imDoubleClick);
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
    fireTriggers(imMouseDown);
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TTrayIcon::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    fireTriggers(imMouseUp);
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
    if (hide_ && inArea_)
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

void TTrayIcon::RemoveIcon()
{
    area_.Shell_NotifyIcon(NIM_DELETE, iconData_);
    inArea_ = false;
}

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
