// The tray icon against a recording notification area and a fake application.
#include "CodePage936.h"
#include "ImageList.h"
#include "MessageWindow.h"
#include "OutOfResources.h"
#include "TrayFakes.h"
#include "TrayIcon.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a hint of a chosen byte length from a multibyte piece. For example, 31 copies of a
// two-byte character plus one letter make 63 bytes.
std::string repeated(std::string_view text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

const std::string kPrice = "价"; // two bytes in code page 936
const std::string kTitle = "产品价格计算器";

// Each test starts from a tray that has only been constructed, with a two-image list under the
// same owner. Nothing is visible and nothing has been sent.
class TrayIconTest : public testing::Test {
protected:
    TrayIconTest()
    {
        twoImages = new TImageList(form.get(), "ImageList2", 2);
        tray = new TTrayIcon(form.get(), host, area);
    }

    // Delivers the minimise system command straight to the tray's main-window hook, as the host
    // would while the hook is registered.
    void minimise()
    {
        TMessage m{wm::SysCommand, sc::Minimize, 0, 0};
        tray->MainWindowHook(m);
    }

    RecordingNotificationArea area;
    FakeHost host;
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr); // the owner, as a window is
    TImageList* twoImages = nullptr;
    TTrayIcon* tray = nullptr;
};

TEST_F(TrayIconTest, ConstructionSendsNothingAndFillsTheRecord)
{
    EXPECT_TRUE(area.requests.empty());
    EXPECT_FALSE(tray->Visible());
    EXPECT_TRUE(tray->Hide());
    EXPECT_EQ(tray->RestoreOn(), imDoubleClick);
    EXPECT_EQ(tray->PopupMenuOn(), imNone);
    EXPECT_EQ(tray->AnimateInterval(), 1000);
    EXPECT_FALSE(tray->Animate() || tray->TimerEnabled());
    const TNotifyIconData& data = tray->IconData();
    EXPECT_EQ(data.cbSize, 88u);
    EXPECT_EQ(data.uFlags, nif::Message | nif::Icon);
    EXPECT_EQ(data.uCallbackMessage, 1025u);
    // The record identifies the icon by the tray's own address and points at the tray's message
    // window, where CallbackTable's Perform calls arrive.
    EXPECT_EQ(data.uID, reinterpret_cast<std::uintptr_t>(tray));
    EXPECT_EQ(data.hWnd, tray->Handle());
    EXPECT_EQ(data.hIcon, TIcon::Application());
    EXPECT_EQ(data.contextMenu, 0u);
}

// The calculator window's start-up list, applied as its layout data does.
TEST_F(TrayIconTest, StartUpListSendsAddModifyModify)
{
    auto* menu = new RecordingPopupMenu(form.get(), host.log);
    // Between BeginLoading and Loaded, properties are taken in the order a layout gives them, even
    // when one depends on another set later.
    tray->BeginLoading();
    tray->SetVisible(true);
    tray->SetHint(kTitle);
    tray->SetHide(true);
    tray->SetRestoreOn(imLeftClickUp);
    tray->SetPopupMenuOn(imRightClickUp);
    tray->SetIconIndex(0);
    tray->SetAnimateInterval(2000);
    tray->SetAnimate(true);
    // Animate is held without an image list only because loading is under way, and the timer waits
    // for Loaded.
    EXPECT_TRUE(tray->Animate() && !tray->TimerEnabled());
    tray->SetPopupMenu(menu);
    tray->SetIcons(twoImages);
    tray->Loaded();

    ASSERT_EQ(area.codes(), (std::vector<std::uint32_t>{nim::Add, nim::Modify, nim::Modify}));
    EXPECT_EQ(area.requests[0].data.uFlags, nif::Message | nif::Icon);
    // The Add went out when Visible was written, before the hint, so it carries no tip and the
    // application icon.
    EXPECT_EQ(area.requests[0].tip(), "");
    EXPECT_EQ(area.requests[0].data.hIcon, TIcon::Application());
    EXPECT_EQ(area.requests[1].data.uFlags, nif::Message | nif::Icon | nif::Tip);
    EXPECT_EQ(area.requests[1].tip(), ToCodePage936(kTitle));
    // Seven Chinese characters at two bytes each in code page 936 make 14 bytes.
    EXPECT_EQ(area.requests[1].tip().size(), 14u);
    EXPECT_EQ(area.requests[2].data.hIcon, TIcon::Image("ImageList2", 0));
    EXPECT_EQ(area.requests[2].data.contextMenu, menu->MenuId());
    EXPECT_TRUE(tray->TimerEnabled());
    EXPECT_EQ(host.timer->interval, 2000);
    EXPECT_EQ(host.hooks.size(), 1u);
    EXPECT_TRUE(host.log.empty()); // the application was not minimised: no window changed
}

struct HintCase {
    const char* name;
    std::string hint;
    bool accepted;
};

class HintRule : public TrayIconTest, public testing::WithParamInterface<HintCase> {};

// A hint is stored and sent only when its code page 936 form fits in 63 bytes, otherwise the old
// hint stays and nothing is sent. For example, 31 × 2 + 1 = 63 is accepted and 32 × 2 = 64 is
// refused, and the same limit holds for plain ASCII.
TEST_P(HintRule, SixtyThreeBytesOfCodePage936AtMost)
{
    const HintCase& c = GetParam();
    tray->SetVisible(true);
    // Setting a first hint lets the refused cases show that the old value is kept, not cleared.
    tray->SetHint("old");
    const std::size_t before = area.requests.size();
    tray->SetHint(c.hint);
    EXPECT_EQ(tray->Hint(), c.accepted ? c.hint : "old");
    EXPECT_EQ(area.requests.size(), before + (c.accepted ? 1 : 0));
    if (c.accepted) {
        EXPECT_EQ(area.requests.back().tip(), ToCodePage936(c.hint));
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, HintRule,
                         testing::Values(HintCase{"ChineseAndALetter63", repeated(kPrice, 31) + "A", true},
                                         HintCase{"Chinese64", repeated(kPrice, 32), false},
                                         HintCase{"Ascii63", std::string(63, 'x'), true},
                                         HintCase{"Ascii64", std::string(64, 'x'), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, HintWrittenAgainSendsNothingAndEmptyClearsTheTipFlag)
{
    // Before the icon is visible, the hint is only stored. The Add that SetVisible sends then
    // carries it with the Tip flag set.
    tray->SetHint("tip while hidden");
    EXPECT_TRUE(area.requests.empty());
    tray->SetVisible(true);
    EXPECT_EQ(area.requests.back().tip(), "tip while hidden");
    EXPECT_TRUE(area.requests.back().data.uFlags & nif::Tip);
    const std::size_t before = area.requests.size();
    // Writing the same hint again sends no request.
    tray->SetHint("tip while hidden");
    EXPECT_EQ(area.requests.size(), before);
    // An empty hint is still sent, as a Modify without the Tip flag.
    tray->SetHint("");
    EXPECT_EQ(area.requests.back().request, nim::Modify);
    EXPECT_FALSE(area.requests.back().data.uFlags & nif::Tip);
}

struct HideCase {
    const char* name;
    bool minimized;
    bool value;
    Log actions;
};

class HideRule : public TrayIconTest, public testing::WithParamInterface<HideCase> {};

// While the icon is visible, Hide acts on the window in two cases only: it hides a minimised
// window when set, and restores a shown one when cleared. The other two combinations do nothing.
TEST_P(HideRule, ActsOnTheTaskBarWindowOnlyWhileVisible)
{
    const HideCase& c = GetParam();
    tray->SetHide(!c.value);
    EXPECT_TRUE(host.log.empty()); // not visible: only stored
    tray->SetVisible(true);
    // IsIconic answers from this flag, so setting it here picks the row's window state.
    host.minimized = c.minimized;
    host.log.clear();
    tray->SetHide(c.value);
    EXPECT_EQ(host.log, c.actions);
    EXPECT_EQ(tray->Hide(), c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, HideRule,
                         testing::Values(HideCase{"MinimisedTrueHides", true, true, {"SW_HIDE"}},
                                         HideCase{"MinimisedFalseNone", true, false, {}},
                                         HideCase{"ShownFalseRestores", false, false, {"SW_RESTORE"}},
                                         HideCase{"ShownTrueNone", false, true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, VisibleWritesAddDeleteAndTheHook)
{
    // Making the icon visible turns Hide on even though it was written False, and removing the
    // icon turns it off.
    tray->SetHide(false);
    tray->SetVisible(true);
    EXPECT_TRUE(tray->Hide());
    EXPECT_EQ(host.hooks.size(), 1u);
    tray->SetVisible(true); // sent again, registered once more
    EXPECT_EQ(area.codes(), (std::vector<std::uint32_t>{nim::Add, nim::Add}));
    // Each Add registers one more hook, and one Delete withdraws only one of them.
    EXPECT_EQ(host.hooks.size(), 2u);
    tray->SetVisible(false);
    EXPECT_EQ(area.requests.back().request, nim::Delete);
    EXPECT_FALSE(tray->Hide());
    EXPECT_EQ(host.hooks.size(), 1u);
}

TEST_F(TrayIconTest, RefusedAddAndDeleteRaiseAndKeepTheirFlags)
{
    area.refuseAdd = true;
    tray->SetHide(false);
    try {
        tray->SetVisible(true);
        FAIL() << "no error";
    } catch (const EOutOfResources& error) {
        EXPECT_STREQ(error.what(), "Cannot Create System Shell Notification Icon");
        EXPECT_STREQ(error.className(), "EOutOfResources");
    }
    // The refused Add throws yet leaves Visible True, while Hide keeps what was written and no
    // hook is registered.
    EXPECT_TRUE(tray->Visible());
    EXPECT_FALSE(tray->Hide());
    EXPECT_TRUE(host.hooks.empty());

    area.refuseAdd = false;
    tray->SetVisible(true);
    area.refuseDelete = true;
    try {
        tray->SetVisible(false);
        FAIL() << "no error";
    } catch (const EOutOfResources& error) {
        EXPECT_STREQ(error.what(), "Cannot Remove System Shell Notification Icon");
    }
    // The refused Delete still clears Visible, but Hide and the single hook keep what the
    // successful Add gave them.
    EXPECT_FALSE(tray->Visible());
    EXPECT_TRUE(tray->Hide());
    EXPECT_EQ(host.hooks.size(), 1u);
}

TEST_F(TrayIconTest, AnimateWithoutImageListIsIgnoredOutsideLoading)
{
    tray->SetAnimate(true);
    EXPECT_FALSE(tray->Animate());
    EXPECT_FALSE(tray->TimerEnabled());
    // Layout data that sets Animate without Icons ends with Animate False
    // and the application's icon.
    tray->BeginLoading();
    tray->SetVisible(true);
    tray->SetAnimate(true);
    EXPECT_TRUE(tray->Animate());
    tray->Loaded();
    // Loaded drops a held Animate when no image list arrived, and the icon stays the
    // application's.
    EXPECT_FALSE(tray->Animate());
    EXPECT_EQ(area.requests.back().data.hIcon, TIcon::Application());
}

struct StepCase {
    const char* name;
    int count;
    int start;
    std::vector<int> steps;
};

class NextIconSteps : public TrayIconTest, public testing::WithParamInterface<StepCase> {};

// Each NextIcon sends exactly one Modify with the new image. The rows agree with adding one and
// going back to 0 once the index reaches the image count. With two images, 5 becomes 6, which is
// past the end, so 0; -2 climbs to -1; with no images every step lands on 0.
TEST_P(NextIconSteps, EachStepShowsTheNextImage)
{
    const StepCase& c = GetParam();
    auto* images = new TImageList(form.get(), "steps", c.count);
    tray->SetIcons(images);
    tray->SetIconIndex(c.start);
    tray->SetVisible(true);
    for (int expected : c.steps) {
        // Requests are counted from after the Add, so each step must add exactly one.
        const std::size_t before = area.requests.size();
        tray->NextIcon();
        EXPECT_EQ(tray->IconIndex(), expected);
        ASSERT_EQ(area.requests.size(), before + 1);
        EXPECT_EQ(area.requests.back().data.hIcon, images->GetIcon(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NextIconSteps,
                         testing::Values(StepCase{"TwoImagesAlternate", 2, 0, {1, 0, 1}},
                                         StepCase{"PastTheLastGoesBackTo0", 2, 5, {0, 1}},
                                         StepCase{"ANegativeIndexClimbs", 2, -2, {-1, 0, 1}},
                                         StepCase{"AnEmptyListStaysAt0", 0, 3, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, RemovedComponentsAreForgottenAndNothingFails)
{
    auto* menu = new RecordingPopupMenu(form.get(), host.log);
    tray->SetPopupMenu(menu);
    tray->SetIcons(twoImages);
    // Deleting the components themselves makes the tray drop its pointers, and both getters then
    // return null.
    delete twoImages;
    delete menu;
    EXPECT_EQ(tray->Icons(), nullptr);
    EXPECT_EQ(tray->PopupMenu(), nullptr);
    tray->NextIcon();
    tray->PopupAtCursor();
    // With no menu, PopupAtCursor still reads the cursor and brings the form forward, but nothing
    // pops up. NextIcon with no list logs nothing.
    EXPECT_EQ(host.log, (Log{"GetCursorPos", "ActiveFormForeground"}));
}

struct CallbackCase {
    const char* name;
    std::intptr_t mouseMessage;
    TTrayIconMessage restoreOn;
    TTrayIconMessage popupOn;
    bool onClickAssigned;
    Log expected;
};

// Joins logs so each row can be written as the pieces the tray must log, in order.
Log operator+(Log a, const Log& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A restore logs the host's restore, the window restore, the foreground call, and then the test's
// OnRestore handler.
const Log kRestore = {"Restore", "SW_RESTORE", "SetForegroundWindow", "OnRestore"};
// A popup reads the cursor, brings the active form forward and opens the menu at the fake host's
// cursor, 640,480.
const Log kPopup = {"GetCursorPos", "ActiveFormForeground", "Popup 640,480"};
// Reading the shift state logs GetKeyState once, because the fake logs only the Shift query, and
// the cursor read follows it.
const Log kRead = {"GetKeyState", "GetCursorPos"};

class CallbackTable : public TrayIconTest, public testing::WithParamInterface<CallbackCase> {};

TEST_P(CallbackTable, StepsTriggersAndEventsInOrder)
{
    const CallbackCase& c = GetParam();
    tray->SetPopupMenu(new RecordingPopupMenu(form.get(), host.log));
    tray->SetRestoreOn(c.restoreOn);
    tray->SetPopupMenuOn(c.popupOn);
    if (c.onClickAssigned)
        tray->OnClick = [this](TComponent* sender) {
            EXPECT_EQ(sender, tray);
            host.log.push_back("OnClick");
        };
    tray->OnRestore = [this](TComponent*) { host.log.push_back("OnRestore"); };
    tray->FOnDoubleClick = [this](TComponent*) { host.log.push_back("OnDoubleClick"); };
    tray->OnMuuseMove = [this](TComponent*, TShiftState shift, int, int) {
        host.log.push_back("OnMuuseMove " + std::to_string(shift));
    };
    const auto mouse = [this](const char* name) {
        return [this, name](TComponent*, TMouseButton button, TShiftState shift, int x, int y) {
            // Mouse handlers receive the cursor the host reports.
            EXPECT_EQ((TPoint{x, y}), host.cursor);
            host.log.push_back(std::string(name) + " " + std::to_string(button) + " " + std::to_string(shift));
        };
    };
    tray->OnMouseUp = mouse("OnMouseUp");
    tray->OnMouseDown = mouse("OnMouseDown");
    // 1025 is the callback message the record carries, as
    // ConstructionSendsNothingAndFillsTheRecord checks. The mouse code travels in the last
    // argument.
    tray->Handle()->Perform(1025, 0, c.mouseMessage);
    EXPECT_EQ(host.log, c.expected);
}

// The order differs from trigger to trigger, so each row spells out its whole sequence. A left
// release logs OnMouseUp before restoring, while a left press restores before OnMouseDown. Only
// double clicks skip the shift and cursor reads, and a code outside the handled ones logs nothing
// even with every trigger set.
INSTANTIATE_TEST_SUITE_P(
    Rows, CallbackTable,
    testing::Values(
        CallbackCase{"LeftReleaseRestores", 514, imLeftClickUp, imNone, false, kRead + Log{"OnMouseUp 0 8"} + kRestore},
        CallbackCase{"RightReleasePopsUp", 517, imNone, imRightClickUp, false, kRead + Log{"OnMouseUp 1 16"} + kPopup},
        CallbackCase{"SameTriggerRestoreFirstPopupSecond", 514, imLeftClickUp, imLeftClickUp, false,
                     kRead + Log{"OnMouseUp 0 8"} + kRestore + kPopup},
        CallbackCase{"ImClickNeedsOnClickAssigned", 514, imClick, imNone, false, kRead + Log{"OnMouseUp 0 8"}},
        CallbackCase{"ImClickWithOnClickRestoresBeforeTheEvent", 514, imClick, imNone, true,
                     kRead + kRestore + Log{"OnClick", "OnMouseUp 0 8"}},
        CallbackCase{"MoveOnlyWithOnClick", 512, imNone, imNone, false, {}},
        CallbackCase{"MoveWithOnClick", 512, imNone, imNone, true, kRead + Log{"OnMuuseMove 0"}},
        CallbackCase{"LeftPress", 513, imMouseDown, imNone, false, kRead + kRestore + Log{"OnMouseDown 0 8"}},
        CallbackCase{"DoubleClickReadsNothing", 515, imDoubleClick, imLeftDoubleClick, false,
                     kRestore + Log{"OnDoubleClick"} + kPopup},
        CallbackCase{"RightDoubleClick", 518, imRightDoubleClick, imNone, false, Log{"OnDoubleClick"} + kRestore},
        CallbackCase{"MiddleReleaseOnlyThroughImMouseUp", 520, imMouseUp, imLeftClickUp, false,
                     kRead + kRestore + Log{"OnMouseUp 2 32"}},
        CallbackCase{"MiddleDoubleClick", 521, imNone, imDoubleClick, false, kPopup + Log{"OnDoubleClick"}},
        CallbackCase{"ImNoneNeverTriggers", 517, imNone, imNone, false, kRead + Log{"OnMouseUp 1 16"}},
        CallbackCase{"OtherValuesAreIgnored", 600, imMouseUp, imMouseUp, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, ShiftStateReadsShiftCtrlAlt)
{
    host.keysDown = {vk::Shift, vk::Menu};
    // Each modifier found down adds its own bit, so Shift with the Menu key gives Shift and Alt
    // together.
    EXPECT_EQ(tray->CurrentShiftState(), TShiftState(ssShift | ssAlt));
    host.keysDown = {vk::Control};
    EXPECT_EQ(tray->CurrentShiftState(), ssCtrl);
}

struct HookCase {
    const char* name;
    unsigned message;
    std::uintptr_t command;
    Log expected;
};

class MainWindowHook : public TrayIconTest, public testing::WithParamInterface<HookCase> {};

// The hook never claims a message and answers false in every row. It reacts only to an exact
// command: 61474 differs from the minimise row's 61472 by just 2 in the low bits, and still does
// nothing.
TEST_P(MainWindowHook, TakesExactCommandsOnlyAndAnswersFalse)
{
    const HookCase& c = GetParam();
    tray->OnMinimize = [this](TComponent*) { host.log.push_back("OnMinimize"); };
    tray->SetVisible(true);
    host.log.clear();
    TMessage m{c.message, c.command, 0, 0};
    EXPECT_FALSE(tray->MainWindowHook(m));
    EXPECT_EQ(host.log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MainWindowHook,
    testing::Values(HookCase{"Minimise", 274, 61472, {"Minimize", "SW_HIDE", "OnMinimize"}},
                    HookCase{"MinimiseWithLowBits", 274, 61474, {}},
                    HookCase{"Restore", 274, 61728, {"Restore", "SW_RESTORE", "SetForegroundWindow"}},
                    HookCase{"RestoreWithLowBits", 274, 61730, {}},
                    HookCase{"NotASystemCommand", 273, 61472, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconTest, SessionMessages)
{
    tray->SetVisible(true);
    // Perform returns what the tray answers. The first message is answered 1. The second, with 1
    // as its first argument, deletes the icon while Visible and the hook stay as they were.
    EXPECT_EQ(tray->Handle()->Perform(17, 0, 0), 1);
    EXPECT_EQ(tray->Handle()->Perform(22, 1, 0), 0);
    EXPECT_EQ(area.requests.back().request, nim::Delete);
    EXPECT_TRUE(tray->Visible());
    EXPECT_EQ(host.hooks.size(), 1u);
}

TEST_F(TrayIconTest, DestructionDeletesTheIconAndWithdrawsEveryHook)
{
    tray->SetVisible(true);
    tray->SetVisible(true);
    EXPECT_EQ(host.hooks.size(), 2u);
    const TMessageWindow* window = tray->Handle();
    // Deleting the tray directly also removes it from its owner's component list, as the count
    // afterwards shows.
    delete tray;
    EXPECT_EQ(area.requests.back().request, nim::Delete);
    EXPECT_TRUE(host.hooks.empty());
    EXPECT_FALSE(TMessageWindow::Exists(window));
    EXPECT_EQ(form->Components().size(), 1u); // the image list is left
}

// The window leaves the task bar only while the icon is in an area; when
// the area goes, a hidden window comes back on the task bar, minimised.
TEST_F(TrayIconTest, MinimiseHidesOnlyWhileTheIconIsInAnArea)
{
    tray->OnMinimize = [this](TComponent*) { host.log.push_back("OnMinimize"); };
    tray->SetVisible(true);
    EXPECT_TRUE(tray->InNotificationArea());
    minimise();
    EXPECT_EQ(host.log, (Log{"Minimize", "SW_HIDE", "OnMinimize"}));

    host.log.clear();
    // Losing the area takes the icon out of it. Because the window was hidden, it is put back on
    // the task bar minimised, without activating it.
    tray->Handle()->Perform(wm::TaskbarLost, 0, 0);
    EXPECT_FALSE(tray->InNotificationArea());
    EXPECT_EQ(host.log, Log{"SW_SHOWMINNOACTIVE"});
    tray->Handle()->Perform(wm::TaskbarLost, 0, 0); // told twice, acted on once
    EXPECT_EQ(host.log, Log{"SW_SHOWMINNOACTIVE"});

    host.log.clear();
    host.minimized = false;
    minimise();
    // With no area, a minimise neither hides the window nor skips OnMinimize.
    EXPECT_EQ(host.log, (Log{"Minimize", "OnMinimize"}));
    // Nor does the hide rule hide a minimised window without an icon.
    host.log.clear();
    tray->SetHide(true);
    EXPECT_TRUE(host.log.empty());
}

// An area that appears after start gets the icon as it is by then: its
// tip and the animation frame reached; minimising then goes to the tray.
TEST_F(TrayIconTest, LateAreaGetsTheIconWithTipAndFrame)
{
    area.refuseAdd = true;
    tray->BeginLoading();
    // The refused Add throws even while loading, yet Visible stays True. TaskbarCreated adds only
    // an icon whose Visible is True.
    EXPECT_THROW(tray->SetVisible(true), EOutOfResources);
    tray->SetHint(kTitle);
    tray->SetIcons(twoImages);
    tray->Loaded();
    // The frame moves to 1 while there is no area to tell, and the later Add carries that frame.
    tray->NextIcon();
    EXPECT_TRUE(host.hooks.empty());
    EXPECT_FALSE(tray->InNotificationArea());
    // While no area exists, minimising is a plain minimise.
    minimise();
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "SW_HIDE"), 0);

    area.refuseAdd = false;
    area.requests.clear();
    // The area's arrival sends one Add with the tip and frame reached by then, and registers the
    // hook the refused Add never did.
    tray->Handle()->Perform(wm::TaskbarCreated, 0, 0);
    ASSERT_EQ(area.codes(), std::vector<std::uint32_t>{nim::Add});
    EXPECT_EQ(area.requests[0].tip(), ToCodePage936(kTitle));
    EXPECT_EQ(area.requests[0].data.hIcon, TIcon::Image("ImageList2", 1));
    EXPECT_TRUE(tray->InNotificationArea());
    EXPECT_EQ(host.hooks.size(), 1u);

    // Back after a crash: added again, the hook not registered twice.
    tray->Handle()->Perform(wm::TaskbarLost, 0, 0);
    tray->Handle()->Perform(wm::TaskbarCreated, 0, 0);
    EXPECT_EQ(area.codes(), (std::vector<std::uint32_t>{nim::Add, nim::Add}));
    // The hook from the first arrival is kept, so a second arrival adds the icon again but
    // registers no second hook.
    EXPECT_EQ(host.hooks.size(), 1u);
    host.log.clear();
    host.minimized = false;
    minimise();
    EXPECT_EQ(host.log, (Log{"Minimize", "SW_HIDE"}));
}

// Minimised while the area was gone, then the area comes back: the window
// goes to the tray then, not only at the next minimise.
TEST_F(TrayIconTest, AreaComingBackTakesAMinimisedWindowToTheTray)
{
    tray->SetVisible(true);
    tray->Handle()->Perform(wm::TaskbarLost, 0, 0);
    host.minimized = true;
    host.log.clear();
    tray->Handle()->Perform(wm::TaskbarCreated, 0, 0);
    // A window left minimised while the area was away is hidden as soon as the area returns.
    EXPECT_EQ(host.log, Log{"SW_HIDE"});
    // A window that is shown stays shown.
    tray->Handle()->Perform(wm::TaskbarLost, 0, 0);
    host.minimized = false;
    host.log.clear();
    tray->Handle()->Perform(wm::TaskbarCreated, 0, 0);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "SW_HIDE"), 0);
}

TEST_F(TrayIconTest, AreaAppearingLeavesAHiddenOrRemovedIconAlone)
{
    tray->Handle()->Perform(wm::TaskbarCreated, 0, 0);
    EXPECT_TRUE(area.requests.empty()); // Visible never written
    tray->SetVisible(true);
    tray->SetVisible(false);
    area.requests.clear();
    // After Visible False the icon stays out, even when an area appears.
    tray->Handle()->Perform(wm::TaskbarCreated, 0, 0);
    EXPECT_TRUE(area.requests.empty());
}

struct MenuCase {
    const char* name;
    TTrayIconMessage popupOn;
    bool exported;
};

class RecordCarriesTheMenu : public TrayIconTest, public testing::WithParamInterface<MenuCase> {};

// Hosts that draw the menu themselves get the one a right release opens.
TEST_P(RecordCarriesTheMenu, ThatARightReleaseOpens)
{
    const MenuCase& c = GetParam();
    auto* menu = new RecordingPopupMenu(form.get(), host.log);
    tray->SetPopupMenu(menu);
    tray->SetPopupMenuOn(c.popupOn);
    tray->SetVisible(true);
    // The record carries the menu only for the triggers a right release fires, imRightClickUp and
    // imMouseUp. Otherwise it carries 0, even though the menu has an ID.
    const TMenuId expected = c.exported ? menu->MenuId() : 0;
    EXPECT_NE(menu->MenuId(), 0u);
    EXPECT_EQ(area.requests.back().data.contextMenu, expected);
    // SelectIcon sends a Modify that must carry the same menu field again.
    tray->SelectIcon(0);
    EXPECT_EQ(area.requests.back().data.contextMenu, expected);
    delete menu;
    // Once the menu is deleted, the next record carries 0.
    tray->SelectIcon(0);
    EXPECT_EQ(area.requests.back().data.contextMenu, 0u);
}

INSTANTIATE_TEST_SUITE_P(Triggers, RecordCarriesTheMenu,
                         testing::Values(MenuCase{"ImRightClickUp", imRightClickUp, true},
                                         MenuCase{"ImMouseUp", imMouseUp, true},
                                         MenuCase{"ImLeftClickUp", imLeftClickUp, false},
                                         MenuCase{"ImRightDoubleClick", imRightDoubleClick, false},
                                         MenuCase{"ImNone", imNone, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A message window procedure may destroy a message window while a
// broadcast is under way; the destroyed one is not called.
TEST(MessageWindowTest, BroadcastSkipsWindowsDestroyedOnTheWay)
{
    Log calls;
    std::unique_ptr<TMessageWindow> second;
    TMessageWindow first([&](TMessage& m) {
        calls.push_back("first " + std::to_string(m.Msg));
        second.reset();
    });
    second = std::make_unique<TMessageWindow>([&](TMessage&) { calls.push_back("second"); });
    TMessageWindow::Broadcast(wm::TaskbarCreated);
    // Only the first window's call is expected, so the broadcast reaches it before the second and
    // then skips the second, which the first destroyed.
    EXPECT_EQ(calls, Log{"first " + std::to_string(wm::TaskbarCreated)});
}

TEST_F(TrayIconTest, TimerAnimatesOnItsInterval)
{
    tray->SetIcons(twoImages);
    tray->SetVisible(true);
    tray->SetAnimateInterval(20);
    EXPECT_FALSE(host.timer->Running());
    tray->SetAnimate(true);
    EXPECT_EQ(host.timer->interval, 20);
    // This handler is assigned after the animation started, and Elapse must not call it. A call
    // fails the test.
    tray->OnAnimate = [](TComponent*) { ADD_FAILURE() << "a later OnAnimate is never called"; };
    // Each Elapse counts as one interval, so with two images the index goes from 0 to 1 and back
    // to 0.
    host.timer->Elapse();
    EXPECT_EQ(tray->IconIndex(), 1);
    host.timer->Elapse();
    EXPECT_EQ(tray->IconIndex(), 0);
    tray->SetAnimate(false);
    EXPECT_FALSE(tray->TimerEnabled());
    EXPECT_FALSE(host.timer->Running());
    tray->SetAnimate(true);
    tray->SetAnimateInterval(0); // an interval of 0 holds the timer
    EXPECT_TRUE(tray->TimerEnabled());
    // TimerEnabled follows Animate, while the fake timer runs only with an interval above 0, so
    // the two differ here.
    EXPECT_FALSE(host.timer->Running());
}

// Code page 936 as the tip travels in it, and back.
TEST(CodePage936Test, ChineseTakesTwoBytesAndTheUnknownBecomesAQuestionMark)
{
    // The expected bytes are the fixed code page 936 form of the title. Converting them back must
    // give the UTF-8 title unchanged.
    EXPECT_EQ(ToCodePage936(kTitle), "\xb2\xfa\xc6\xb7\xbc\xdb\xb8\xf1\xbc\xc6\xcb\xe3\xc6\xf7");
    EXPECT_EQ(FromCodePage936(ToCodePage936(kTitle)), kTitle);
    EXPECT_EQ(ToCodePage936("a\xf0\x9f\x98\x80" "b"), "a?b"); // an emoji has no code in 936
    EXPECT_EQ(ToCodePage936(""), "");
}

} // namespace
