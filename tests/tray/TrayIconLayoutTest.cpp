// The tray icon's layout data: applied in order while loading, references
// resolved after every line, and every fault of the data refused loudly.
#include "CodePage936.h"
#include "ImageList.h"
#include "TrayFakes.h"
#include "TrayIcon.h"
#include "TrayIconLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// The fixture builds one tray, an image list and a popup menu under a single owner, with the names
// the layout refers to. form is declared after area and host, so it is destroyed before them, and
// whatever it takes down still finds them alive.
class TrayIconLayoutTest : public testing::Test {
protected:
    TrayIconLayoutTest()
    {
        tray = new TTrayIcon(form.get(), host, area);
        tray->Name = "TrayIcon1";
        images = new TImageList(form.get(), "ImageList2", 2);
        images->Name = "ImageList2";
        menu = new RecordingPopupMenu(form.get(), host.log);
        menu->Name = "PopupMenu1";
    }

    void load(const std::string& text) { LoadTrayIconLayout(*tray, text, "layout.txt"); }

    RecordingNotificationArea area;
    FakeHost host;
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TTrayIcon* tray = nullptr;
    RecordingPopupMenu* menu = nullptr;
    TImageList* images = nullptr;
};

// The program's own layout: add, tip, first frame; every value in place.
TEST_F(TrayIconLayoutTest, ProgramLayoutAppliesEveryProperty)
{
    LoadTrayIconLayoutFile(*tray, PRICECALC_TRAY_LAYOUT);
    // There are three requests in all: the Add, a Modify for the tip, and a Modify for the first
    // frame.
    ASSERT_EQ(area.codes(), (std::vector<std::uint32_t>{nim::Add, nim::Modify, nim::Modify}));
    EXPECT_EQ(area.requests[1].tip(), ToCodePage936("产品价格计算器"));
    // The first frame is image 0 of ImageList2, so the icon sent is that list's icon 0 rather than
    // the application's.
    EXPECT_EQ(area.requests[2].data.hIcon, images->GetIcon(0));
    EXPECT_TRUE(tray->Visible() && tray->Hide());
    EXPECT_EQ(tray->PopupMenu(), menu);
    EXPECT_EQ(tray->Icons(), images);
    EXPECT_EQ(tray->RestoreOn(), imLeftClickUp);
    EXPECT_EQ(tray->PopupMenuOn(), imRightClickUp);
    EXPECT_EQ(tray->AnimateInterval(), 2000);
    EXPECT_TRUE(tray->Animate() && tray->TimerEnabled());
    // The loading flag that let Animate come before Icons is cleared once the file has been
    // applied.
    EXPECT_FALSE(tray->ComponentState & csLoading);
}

// Animate before Icons counts only because the component is loading.
TEST_F(TrayIconLayoutTest, AnimateBeforeIconsHoldsWhileLoading)
{
    // Icons comes on the line after Animate. Outside loading, Animate without an image list would
    // be dropped.
    load("Visible = True\nAnimate = True\nIcons = ImageList2\n");
    EXPECT_TRUE(tray->Animate());
    EXPECT_TRUE(tray->TimerEnabled());
}

TEST_F(TrayIconLayoutTest, NoNotificationAreaIsNoFault)
{
    area.refuseAdd = true;
    testing::internal::CaptureStderr();
    load("Visible = True\nHint = tip\n");
    // The loader reports the refused Add on stderr and goes on, although SetVisible itself throws
    // EOutOfResources, even while loading.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot Create System Shell Notification Icon\n");
    EXPECT_TRUE(tray->Visible());
    EXPECT_EQ(tray->Hint(), "tip");
    EXPECT_FALSE(tray->InNotificationArea());
}

struct FaultCase {
    const char* name;
    std::string layout;
    std::string message;
};

class FaultsAreRefused : public TrayIconLayoutTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultsAreRefused, WithWhereAndWhat)
{
    const FaultCase& c = GetParam();
    try {
        load(c.layout);
        FAIL() << "the layout was accepted";
    } catch (const EReadError& error) {
        const std::string text = error.message();
        // Every message names the file and line first. The case's text only has to appear
        // somewhere after that, so each case gives just the part it checks.
        EXPECT_TRUE(text.starts_with("Error reading layout.txt line ")) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_STREQ(error.className(), "EReadError");
    }
}

// The last argument names each instance after its case, so a failure reads as
// WithWhereAndWhat/UnknownProperty and so on.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultsAreRefused,
    testing::Values(
        FaultCase{"UnknownProperty", "Visible = True\nBlink = True\n",
                  "line 2 (TrayIcon1.Blink): the component has no property 'Blink'"},
        FaultCase{"UnknownTriggerName", "RestoreOn = imLeftClick\n",
                  "(TrayIcon1.RestoreOn): 'imLeftClick' is not a TTrayIconMessage"},
        FaultCase{"TriggerNamesAreCaseSensitive", "PopupMenuOn = imrightclickup\n",
                  "'imrightclickup' is not a TTrayIconMessage"},
        FaultCase{"NotABoolean", "Hide = yes\n", "'yes' is not True or False"},
        FaultCase{"NotAnInteger", "AnimateInterval = 2s\n", "'2s' is not an integer"},
        FaultCase{"ALineWithoutAValue", "# comment\nVisible\n", "line 2: 'Visible' is not 'Property = value'"},
        FaultCase{"NoSuchComponent", "Icons = ImageList9\n", "no component of that kind is named 'ImageList9'"},
        FaultCase{"AComponentOfTheWrongKind", "PopupMenu = ImageList2\n",
                  "no component of that kind is named 'ImageList2'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrayIconLayoutTest, UnreadableFileIsRefused)
{
    const std::string missing = (std::filesystem::temp_directory_path() / "pricecalc-no-such-layout.txt").string();
    try {
        LoadTrayIconLayoutFile(*tray, missing);
        FAIL() << "a missing layout was accepted";
    } catch (const EReadError& error) {
        EXPECT_NE(error.message().find("Error reading " + missing + ": "), std::string::npos) << error.message();
    }
    // A missing file is refused before any property is applied, so the notification area receives
    // nothing.
    EXPECT_TRUE(area.requests.empty());
}

TEST_F(TrayIconLayoutTest, ComponentNamesAreFoundWithoutRegardToCase)
{
    // Component names match in any case, while trigger names must match exactly, as the
    // TriggerNamesAreCaseSensitive fault shows.
    load("Icons = imagelist2\nPopupMenu = POPUPMENU1\n");
    EXPECT_EQ(tray->Icons(), images);
    EXPECT_EQ(tray->PopupMenu(), menu);
}

TEST(TrayIconMessageNames, EveryTriggerNameMapsBothWays)
{
    // Every ordinal from imClick to imNone is walked, so each one in that range must be a member
    // with a name that maps back to it.
    for (int ordinal = imClick; ordinal <= imNone; ++ordinal) {
        const auto member = static_cast<TTrayIconMessage>(ordinal);
        const std::string_view name = TrayIconMessageName(member);
        EXPECT_TRUE(name.starts_with("im"));
        EXPECT_EQ(TrayIconMessageFromName(name), std::optional<TTrayIconMessage>(member));
    }
    // A name that only looks like a trigger maps to nothing rather than to a near match.
    EXPECT_EQ(TrayIconMessageFromName("imMiddleClickUp"), std::nullopt);
}

} // namespace
