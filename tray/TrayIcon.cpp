#include "TrayIcon.h"

#include "CodePage936.h"
#include "ImageList.h"
#include "OutOfResources.h"
#include "PopupMenu.h"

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
    std::intptr_t message;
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
    {wm::MouseMove, MouseStep::Move, mbLeft, 0, imNone},
    {wm::LButtonDown, MouseStep::Down, mbLeft, ssLeft, imNone},
    {wm::LButtonUp, MouseStep::UpWithClick, mbLeft, ssLeft, imLeftClickUp},
    {wm::LButtonDblClk, MouseStep::Double, mbLeft, 0, imLeftDoubleClick},
    {wm::RButtonDown, MouseStep::Down, mbRight, ssRight, imNone},
    {wm::RButtonUp, MouseStep::Up, mbRight, ssRight, imRightClickUp},
    {wm::RButtonDblClk, MouseStep::Double, mbRight, 0, imRightDoubleClick},
    {wm::MButtonDown, MouseStep::Down, mbMiddle, ssMiddle, imNone},
    {wm::MButtonUp, MouseStep::Up, mbMiddle, ssMiddle, imNone},
    {wm::MButtonDblClk, MouseStep::Double, mbMiddle, 0, imNone},
}};

} // namespace

TTrayIcon::TTrayIcon(TComponent* owner, TTrayHost& host, TNotificationArea& area)
    : TComponent(owner), host_(host), area_(area), currentIcon_(TIcon::Application())
{
    // The timer keeps calling the step OnAnimate holds now; assigning
    // OnAnimate later changes nothing.
    OnAnimate = [this](TComponent*) { NextIcon(); };
    const TNotifyEvent animate = OnAnimate;
    timerHandler_ = [this, animate] { animate(this); };
    animateTimer_ = host_.CreateTimer([this] { timerHandler_(); });
    applyTimer();

    // The record that goes whole with every notification-area request.
    iconData_.cbSize = kIconDataSize;
    messageWindow_ = host_.AllocateHWnd([this](TMessage& message) { TrayWindowProc(message); });
    iconData_.hWnd = messageWindow_.get();
    iconData_.uID = reinterpret_cast<std::uintptr_t>(this);
    iconData_.uFlags = nif::Message | nif::Icon;
    iconData_.uCallbackMessage = kTrayCallbackMessage;
    UpdateIcon();
}

TTrayIcon::~TTrayIcon()
{
    area_.NotifyIcon(nim::Delete, iconData_);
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
        if (!area_.NotifyIcon(nim::Add, iconData_))
            throw EOutOfResources(kCreateError);
        inArea_ = true;
        SetHide(true);
        registerHook();
    } else {
        if (!area_.NotifyIcon(nim::Delete, iconData_))
            throw EOutOfResources(kRemoveError);
        inArea_ = false;
        SetHide(false);
        host_.UnhookMainWindow(this);
        if (hookRegistrations_ > 0)
            --hookRegistrations_;
    }
}

void TTrayIcon::registerHook()
{
    host_.HookMainWindow(this);
    ++hookRegistrations_;
}

// Lengths count bytes of code page 936, the form the tip travels in.
void TTrayIcon::SetHint(const std::string& value)
{
    if (value == hint_)
        return;
    const std::string bytes = ToCodePage936(value);
    if (bytes.size() >= kTipBytes)
        return;
    hint_ = value;
    iconData_.szTip.fill('\0');
    std::memcpy(iconData_.szTip.data(), bytes.data(), bytes.size());
    if (value.empty())
        iconData_.uFlags &= ~nif::Tip;
    else
        iconData_.uFlags |= nif::Tip;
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
        host_.ShowWindow(sw::Hide);
    else if (!minimized && !value)
        host_.ShowWindow(sw::Restore);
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
        animateTimer_->Start(timerInterval_);
    else
        animateTimer_->Stop();
}

// Hosts that draw an item's menu themselves show it on a right click and
// report no click: they get the menu a right release would open.
void TTrayIcon::refreshRecord()
{
    iconData_.hIcon = currentIcon_;
    const bool rightReleaseOpensMenu = popupMenuOn_ == imRightClickUp || popupMenuOn_ == imMouseUp;
    iconData_.contextMenu = popupMenu_ != nullptr && rightReleaseOpensMenu ? popupMenu_->MenuId() : TMenuId{0};
}

void TTrayIcon::UpdateIcon()
{
    refreshRecord();
    if (visible_)
        area_.NotifyIcon(nim::Modify, iconData_);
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
    currentIcon_ = TIcon::Application();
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
        currentIcon_ = TIcon::Application();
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
    case wm::QueryEndSession:
        message.Result = 1;
        break;
    case wm::EndSession:
        RemoveIcon();
        break;
    case kTrayCallbackMessage:
        mouseCallback(message.LParam);
        break;
    case wm::TaskbarCreated:
        notificationAreaCreated();
        break;
    case wm::TaskbarLost:
        notificationAreaLost();
        break;
    default:
        break;
    }
}

// An area that starts late or comes back gets the icon as it is now, tip
// and animation frame included; from then on minimising goes to the tray. A
// window already minimised goes there too: the host may show the icon (a
// platform may hand its item to a returning host by itself) before this message
// arrives, and a minimise in between must not leave the window behind.
void TTrayIcon::notificationAreaCreated()
{
    if (!visible_ || !area_.NotifyIcon(nim::Add, iconData_))
        return;
    inArea_ = true;
    if (hookRegistrations_ == 0)
        registerHook();
    if (hide_ && host_.IsIconic())
        host_.ShowWindow(sw::Hide);
}

// The icon went with its area: a window hidden from the task bar goes back
// on it, still minimised.
void TTrayIcon::notificationAreaLost()
{
    if (!inArea_)
        return;
    inArea_ = false;
    host_.ShowWindow(sw::ShowMinNoActive);
}

void TTrayIcon::mouseCallback(std::intptr_t mouseMessage)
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
    const TPoint cursor = host_.GetCursorPos();
    switch (row->step) {
    case MouseStep::Move:
        MouseMove(shift, cursor.X, cursor.Y);
        break;
    case MouseStep::Down:
        MouseDown(row->button, shift, cursor.X, cursor.Y);
        break;
    case MouseStep::UpWithClick:
        if (OnClick)
            Click();
        [[fallthrough]];
    case MouseStep::Up:
        MouseUp(row->button, shift, cursor.X, cursor.Y);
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
    if (host_.KeyDown(vk::Shift))
        shift |= ssShift;
    if (host_.KeyDown(vk::Control))
        shift |= ssCtrl;
    if (host_.KeyDown(vk::Menu))
        shift |= ssAlt;
    return shift;
}

void TTrayIcon::RestoreApp()
{
    host_.RestoreApplication();
    host_.ShowWindow(sw::Restore);
    host_.SetForegroundWindow();
    if (OnRestore)
        OnRestore(this);
}

void TTrayIcon::MinimizeApp()
{
    host_.MinimizeApplication();
    if (hide_ && inArea_)
        host_.ShowWindow(sw::Hide);
    if (OnMinimize)
        OnMinimize(this);
}

// Without a menu (none assigned, or forgotten after its removal) nothing opens.
void TTrayIcon::PopupAtCursor()
{
    const TPoint cursor = host_.GetCursorPos();
    host_.SetActiveFormForeground();
    if (popupMenu_ != nullptr)
        popupMenu_->Popup(cursor.X, cursor.Y);
}

void TTrayIcon::RemoveIcon()
{
    area_.NotifyIcon(nim::Delete, iconData_);
    inArea_ = false;
}

// Answers false always, so the application handles the message after it.
bool TTrayIcon::MainWindowHook(TMessage& message)
{
    if (message.Msg == wm::SysCommand) {
        if (message.WParam == sc::Minimize)
            MinimizeApp();
        else if (message.WParam == sc::Restore)
            RestoreApp();
    }
    return false;
}
