// The calculator window's handlers over a recording shell: what each writes,
// in which order, and which box it asks for.
#include "Form1Handlers.h"

#include "EntryTable.h"
#include "KeyFilter.h"
#include "ProgramTexts.h"
#include "RecordingShell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using form::Field;
using Calls = std::vector<std::string>;

namespace {

// The worked example in letter order A to L.
constexpr std::array<const char*, 12> kWorkedExample = {"100", "17", "17", "10", "100", "10",
                                                        "500", "8.27", "300", "8", "10", "3"};

// The handlers are built over a recording shell that holds each field's text and records every
// call as a line; tests write field texts directly, and those writes are not among the recorded
// calls.
class Form1Handlers : public ::testing::Test {
protected:
    void typeWorkedExample()
    {
        // kWorkedExample is indexed by the row's position in kLetterFields, so the i-th row's
        // field gets the i-th text.
        for (std::size_t i = 0; i < form::kLetterFields.size(); ++i)
            shell.text(form::kLetterFields[i].second) = kWorkedExample[i];
    }
    // Looks up a letter's field in kLetterFields and returns a reference into the shell's texts;
    // the throw covers a letter with no row, so the function never ends without returning a
    // reference.
    std::string& entry(calc::Letter letter)
    {
        for (const auto& [rowLetter, field] : form::kLetterFields)
            if (rowLetter == letter)
                return shell.text(field);
        throw std::logic_error("no such letter");
    }

    RecordingShell shell;
    // Members are built in declaration order, so shell exists before handlers takes a reference to
    // it.
    form::TForm1Handlers handlers{shell};
};

} // namespace

// The whole recorded list is compared, so both the order (focus before the presets) and the
// absence of any other call are checked.
TEST_F(Form1Handlers, FormShowPutsTheCaretInAThenWritesThePresets)
{
    handlers.FormShow();
    EXPECT_EQ(shell.calls, (Calls{"focus Edit4", "set Edit5=17", "set Edit6=17", "set Edit13=10"}));
}

// Only the three result writes are recorded, in FOB, CFR, CFI order, and no box is requested.
TEST_F(Form1Handlers, OkWritesTheThreeResultsInOrderAndShowsNothing)
{
    typeWorkedExample();
    handlers.Button17Click();
    EXPECT_EQ(shell.calls, (Calls{"set Edit1=11.42891101", "set Edit2=12.08077834", "set Edit3=12.18803303"}));
}

// A single empty entry stops OK before any result is written, so Edit1 keeps "old" and the only
// call is the message box.
TEST_F(Form1Handlers, OkWithAnEmptyEntryWritesNothingAndAsksForTheValues)
{
    typeWorkedExample();
    shell.text(Field::Edit1) = "old";
    entry(calc::Letter::L).clear();
    handlers.Button17Click();
    EXPECT_EQ(shell.calls, (Calls{"message"}));
    EXPECT_EQ(shell.messages[0], (form::MessageRequest{form::MessageKind::Information, "提示",
                                                       "各项的值均不能为空，请重新输入！", "确定"}));
    EXPECT_EQ(shell.text(Field::Edit1), "old");
}

// J = 1000 is stored as 1 and K = 0, so q = 0: FOB and CFR are written first, then CFI's division
// by zero shows the error box and Edit3 keeps its old text.
TEST_F(Form1Handlers, OkKeepsTheResultsBeforeAFailureAndShowsTheErrorBox)
{
    typeWorkedExample();
    shell.text(Field::Edit3) = "old CFI";
    entry(calc::Letter::K) = "0";
    entry(calc::Letter::J) = "1000";
    handlers.Button17Click();
    EXPECT_EQ(shell.calls, (Calls{"set Edit1=11.42891101", "set Edit2=12.08077834", "message"}));
    EXPECT_EQ(shell.messages[0], (form::MessageRequest{form::MessageKind::Error, "Pricecalc",
                                                       "Floating point division by zero.", "OK"}));
    EXPECT_EQ(shell.text(Field::Edit3), "old CFI");
}

// Under a comma locale a full stop can be typed, and OK says why it is refused
// instead of reading 8.27 as 827.
TEST_F(Form1Handlers, OkUnderACommaLocaleQuotesATypedFullStop)
{
    // The box text is the core's conversion message with a full stop added; with "8,27" the
    // separator is accepted and the results are written with a comma.
    shell.settings.decimalSeparator = ',';
    typeWorkedExample();
    handlers.Button17Click();
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].text, "'8.27' is not a valid floating point value.");

    shell.messages.clear();
    entry(calc::Letter::H) = "8,27";
    handlers.Button17Click();
    EXPECT_TRUE(shell.messages.empty());
    EXPECT_EQ(shell.text(Field::Edit1), "11,42891101");
}

TEST_F(Form1Handlers, CeEmptiesResultsAndEntriesButKeepsThePresetRates)
{
    // Every field starts as "1", so an untouched field is told apart from an emptied one.
    for (std::string& text : shell.texts)
        text = "1";
    handlers.Button18Click();
    for (std::size_t i = 0; i < form::kFieldCount; ++i) {
        const auto field = static_cast<Field>(i);
        const bool preset = field == Field::Edit5 || field == Field::Edit6 || field == Field::Edit13;
        EXPECT_EQ(shell.texts[i], preset ? "1" : "") << form::FieldName(field);
    }
}

TEST_F(Form1Handlers, MenuCommandsOpenTheirDialogOrCloseTheWindow)
{
    // calls is cleared before each row so that each handler's single recorded call is compared on
    // its own.
    const std::vector<std::pair<void (form::TForm1Handlers::*)(), const char*>> rows = {
        {&form::TForm1Handlers::N1Click, "modal Formulafrm"}, {&form::TForm1Handlers::H1Click, "modal aboutfrm"},
        {&form::TForm1Handlers::N3Click, "modal aboutfrm"},   {&form::TForm1Handlers::X1Click, "close"},
        {&form::TForm1Handlers::N4Click, "close"},
    };
    for (const auto& [handler, call] : rows) {
        shell.calls.clear();
        (handlers.*handler)();
        EXPECT_EQ(shell.calls, (Calls{call}));
    }
}

// Every shell hands the handlers the command number of the item chosen.
TEST_F(Form1Handlers, AMenuCommandDoesWhatTheLayoutDataSaysAndAnyOtherNumberNothing)
{
    // The empty string after the switch covers an action value outside the named cases.
    auto expected = [](layout::MenuAction action) -> std::string {
        switch (action) {
        case layout::MenuAction::ShowFormula: return "modal Formulafrm";
        case layout::MenuAction::ShowAbout: return "modal aboutfrm";
        case layout::MenuAction::Close: return "close";
        }
        return "";
    };
    // The smallest and largest command numbers bound the table, so the numbers just outside that
    // range, and 0, must record nothing.
    int lowest = layout::kMenuCommands.front().command, highest = lowest;
    for (const layout::MenuCommand& row : layout::kMenuCommands) {
        shell.calls.clear();
        handlers.MenuCommand(row.command);
        EXPECT_EQ(shell.calls, (Calls{expected(row.action)})) << row.item;
        lowest = std::min(lowest, row.command);
        highest = std::max(highest, row.command);
    }
    for (int other : {0, lowest - 1, highest + 1}) {
        shell.calls.clear();
        handlers.MenuCommand(other);
        EXPECT_EQ(shell.calls, Calls{}) << other;
    }
}

// The notice is an Information box whose text contains the number of characters passed in.
TEST_F(Form1Handlers, ACutPasteIsReported)
{
    handlers.EntryCut(32767);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0], (form::MessageRequest{form::MessageKind::Information, "提示",
                                                       "每项最多可输入 32767 个字符，超出部分已舍去。", "确定"}));
}

// whileShowing runs while the shell shows a box, so the three cuts made then arrive during a
// blocking box and must add no second notice; a cut after the box has closed is reported again.
TEST_F(Form1Handlers, OneCutNoticeAtATimeWhileABlockingBoxShows)
{
    int refusalsWhileShown = 0;
    // The counter lives outside the lambda, so when the later notice shows a box and runs this
    // again, the loop finds it at 3 and does nothing.
    shell.whileShowing = [&] {
        for (; refusalsWhileShown < 3; ++refusalsWhileShown)
            handlers.EntryCut(32767);
    };
    handlers.EntryCut(32767);
    EXPECT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(refusalsWhileShown, 3);
    handlers.EntryCut(32767); // the box has closed: a new refusal is told again
    EXPECT_EQ(shell.messages.size(), 2u);
}

// With a non-blocking shell the box is still open after EntryCut returns, so no second notice
// appears until MessageClosed is called.
TEST_F(Form1Handlers, OneCutNoticeAtATimeUntilANonBlockingBoxCloses)
{
    shell.blocking = false;
    handlers.EntryCut(32767);
    handlers.EntryCut(32767);
    EXPECT_EQ(shell.messages.size(), 1u);
    handlers.MessageClosed();
    handlers.EntryCut(32767);
    EXPECT_EQ(shell.messages.size(), 2u);
}

// The request is recorded before whileShowing throws, and the throw leaves EntryCut; the next cut
// must still show a box, so the first failure does not block the next notice.
TEST_F(Form1Handlers, ANoticeThatFailsToShowDoesNotSilenceTheNext)
{
    shell.whileShowing = [] { throw std::runtime_error("no box"); };
    EXPECT_THROW(handlers.EntryCut(32767), std::runtime_error);
    shell.whileShowing = nullptr;
    handlers.EntryCut(32767);
    EXPECT_EQ(shell.messages.size(), 2u);
}

struct KeyRow {
    char32_t typed;
    char separator;
    bool passes;
};

class KeyFilter : public Form1Handlers, public ::testing::WithParamInterface<KeyRow> {};

// The separator comes from the shell's settings, and Edit4KeyPress sets a discarded key to 0 in
// place.
TEST_P(KeyFilter, DiscardsWhatIsNoPartOfANumber)
{
    const KeyRow row = GetParam();
    shell.settings.decimalSeparator = row.separator;
    char32_t key = row.typed;
    handlers.Edit4KeyPress(key);
    EXPECT_EQ(key, row.passes ? row.typed : 0) << "U+" << std::hex << static_cast<unsigned>(row.typed);
    // A discarded key becomes NUL, so for a typed NUL only the filter's own
    // answer tells passing from discarding.
    EXPECT_EQ(form::PassesKeyFilter(row.typed, row.separator), row.passes)
        << "U+" << std::hex << static_cast<unsigned>(row.typed);
}

// Digits, the active separator and backspace pass; letters, minus, e, control keys and full-width
// forms are discarded. Under a comma locale both the comma and the full stop pass, with no
// separator the full stop still passes, and a separator byte above ASCII matches the character of
// the same value.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyFilter,
    ::testing::Values(KeyRow{U'0', '.', true}, KeyRow{U'9', '.', true}, KeyRow{U'.', '.', true},
                      KeyRow{8, '.', true},                                  // backspace
                      KeyRow{U',', '.', false}, KeyRow{U'a', '.', false}, KeyRow{U'-', '.', false},
                      KeyRow{U'e', '.', false}, KeyRow{22, '.', false},      // Ctrl+V
                      KeyRow{13, '.', false}, KeyRow{27, '.', false}, KeyRow{127, '.', false},
                      KeyRow{U'，', ',', false},                              // full-width comma
                      KeyRow{U'５', '.', false},                              // full-width digit
                      KeyRow{U',', ',', true}, KeyRow{U'.', ',', true},      // the full stop under a comma locale
                      KeyRow{U'.', '\0', true}, KeyRow{0, '\0', false},
                      KeyRow{U'\u00AC', static_cast<char>(0xAC), true}));   // a one-byte separator above ASCII
