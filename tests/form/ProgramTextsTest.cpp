// The rules that shape the program's own texts.
#include "ProgramTexts.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// A given text and what the rule under test should make of it.
struct TextRow {
    const char* given;
    const char* shown;
};

class TitleRule : public ::testing::TestWithParam<TextRow> {};

TEST_P(TitleRule, TakesTheFileNameToItsFirstFullStopInLowerCase)
{
    EXPECT_EQ(form::ApplicationTitleFromPath(GetParam().given), GetParam().shown);
}

// Rows cover both '/' and '\' separators and cut at the first full stop, so "Calc.Tool.exe" gives
// "Calc". The first character is kept as given and the rest are lowered in Latin, Greek and
// Cyrillic, while characters without case stay as they are. A name that begins with a full stop
// gives an empty title.
INSTANTIATE_TEST_SUITE_P(Rows, TitleRule,
                         ::testing::Values(TextRow{"/usr/bin/PriceCalc.exe", "Pricecalc"},
                                           TextRow{"C:\\Program Files\\PRICECALC.EXE", "Pricecalc"},
                                           TextRow{"pricecalc", "pricecalc"}, TextRow{"Calc.Tool.exe", "Calc"},
                                           TextRow{"ÄBÇ", "Äbç"}, TextRow{"ŁÓDŹ.exe", "Łódź"},
                                           TextRow{"ΣΟΦΙΑ", "Σοφια"}, TextRow{"ЦЕНА", "Цена"},
                                           TextRow{"ЂОРЂЕ", "Ђорђе"}, TextRow{"ЖЀЏ", "Жѐџ"},
                                           TextRow{"计算器ABC.exe", "计算器abc"}, TextRow{".hidden", ""},
                                           TextRow{"", ""}));

class FullStopRule : public ::testing::TestWithParam<TextRow> {};

TEST_P(FullStopRule, EndsTheMessageWithAFullStopWhenItsLastCharacterSortsAbove)
{
    EXPECT_EQ(form::ErrorBoxText(GetParam().given), GetParam().shown);
}

// The rows show that text ending in '.', '!', '-' or '\'' stays as it is, while '/', a letter or
// the full-width '！' gets a full stop. Empty text stays empty.
INSTANTIATE_TEST_SUITE_P(Rows, FullStopRule,
                         ::testing::Values(TextRow{"Floating point overflow", "Floating point overflow."},
                                           TextRow{"Done.", "Done."}, TextRow{"Stop!", "Stop!"},
                                           TextRow{"a-", "a-"}, TextRow{"a/", "a/."},
                                           TextRow{"请重新输入！", "请重新输入！."}, TextRow{"'1,5'", "'1,5'"},
                                           TextRow{"", ""}));

TEST(FatalStartupText, NamesClassModuleAddressAndMessage)
{
    // The address is written as eight upper-case hex digits, the message gets a full stop, and
    // each line ends in CRLF.
    EXPECT_EQ(form::FatalStartupText("EOutOfResources", "pricecalc.exe", 0x4A2B,
                                     "Cannot Create System Shell Notification Icon"),
              "Exception EOutOfResources in module pricecalc.exe at 00004A2B.\r\n"
              "Cannot Create System Shell Notification Icon.\r\n");
    // A message that already ends in '.' gets no second one.
    EXPECT_EQ(form::FatalStartupText("Exception", "m", 0, "Ends."), "Exception Exception in module m at 00000000.\r\nEnds.\r\n");
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(form::DecodeUtf8("a\xFF" "b"), U"a\uFFFDb");
    // Each byte of an overlong form, an encoded surrogate or a cut-short sequence becomes its own
    // U+FFFD. The last line checks that valid text, including a four-byte character, survives
    // decoding and re-encoding.
    EXPECT_EQ(form::DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");        // overlong
    EXPECT_EQ(form::DecodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD"); // a surrogate
    EXPECT_EQ(form::DecodeUtf8("\xE4\xBD"), U"\uFFFD\uFFFD");        // cut short
    EXPECT_EQ(form::EncodeUtf8(form::DecodeUtf8("价格 €1 \U0001F600")), "价格 €1 \U0001F600");
}

} // namespace
