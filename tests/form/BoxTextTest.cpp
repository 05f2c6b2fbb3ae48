// What a message box shows of a text: within the limits as it is, beyond
// them shortened with "…" in the middle, its start and end kept.
#include "BoxText.h"
#include "ProgramTexts.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The character the shortened text puts in place of the cut middle, U+2026, in UTF-8.
const std::string kEllipsis = "\u2026";
// The end of the conversion message, which every oversized row must keep whole.
const std::string kConversionTail = "' is not a valid floating point value.";

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The widest run without a break, in columns, and the rows of the text
// wrapped at the row width: what the box's size follows.
struct Extent {
    int widestRun = 0;
    int rows = 1;
};

// Widths come from BoxColumns per decoded character: a space, tab, CR or LF ends a run, a line
// feed starts a new row, and a character that would pass kBoxRowColumns opens a new row before it
// is counted, so a single unbroken run wraps by characters. With a row width of 10, eleven
// one-column letters give 2 rows and a widest run of 11.
Extent extentOf(std::string_view text)
{
    Extent extent;
    int run = 0, column = 0;
    for (char32_t c : form::DecodeUtf8(text)) {
        if (c == U'\n') {
            ++extent.rows;
            column = 0;
        }
        if (c == U' ' || c == U'\n' || c == U'\r' || c == U'\t') {
            run = 0;
            continue;
        }
        run += form::BoxColumns(c);
        extent.widestRun = std::max(extent.widestRun, run);
        if (column + form::BoxColumns(c) > form::kBoxRowColumns) {
            ++extent.rows;
            column = 0;
        }
        column += form::BoxColumns(c);
    }
    return extent;
}

// Each text here stays within the limits and must come back unchanged: the quote mark,
// kBoxRunColumns - 2 nines and the closing quote form a run of exactly kBoxRunColumns, and bytes
// that are no UTF-8 and the empty text pass unchanged too.
TEST(BoxText, TheProgramsOwnTextsAndOrdinaryMessagesAreShownAsTheyAre)
{
    for (const std::string& text :
         {std::string(form::kMissingValueMessage), form::EntryCutNotice(30000),
          form::ErrorBoxText("'abc' is not a valid floating point value"),
          form::FatalStartupText("EJPEG", "pricecalc.exe", 0x1234, "JPEG error: empty picture data"),
          std::string("'") + repeated("9", form::kBoxRunColumns - 2) + kConversionTail,
          repeated("一二三四 ", 40), std::string("\xff\xfe bytes that are no UTF-8"), std::string()})
        EXPECT_EQ(form::BoxText(text), text);
}

struct Oversized {
    const char* name;
    std::string quoted; // what the conversion message quotes
};

class OversizedQuote : public ::testing::TestWithParam<Oversized> {};

// The shown text must fit both limits and contain the ellipsis. It must begin with the quote mark
// and the quote's first character, and end with the quote's last character and the whole tail.
// Re-encoding its decoded characters must give it back, so no UTF-8 sequence was split, and
// BoxText must leave its own output as it is.
TEST_P(OversizedQuote, IsCutInItsMiddleSoTheBoxFitsAndTheMessageReadsToItsEnd)
{
    const std::string message = "'" + GetParam().quoted + kConversionTail;
    const std::string shown = form::BoxText(message);
    const Extent extent = extentOf(shown);
    EXPECT_LE(extent.widestRun, form::kBoxRunColumns) << shown;
    EXPECT_LE(extent.rows, form::kBoxRows) << shown;
    EXPECT_NE(shown.find(kEllipsis), std::string::npos);
    const std::u32string quoted = form::DecodeUtf8(GetParam().quoted);
    const std::u32string characters = form::DecodeUtf8(shown);
    EXPECT_EQ(characters.substr(0, 2), U"'" + quoted.substr(0, 1)) << "the quote's start";
    EXPECT_TRUE(shown.ends_with(form::EncodeUtf8(quoted.back()) + kConversionTail)) << "the quote's end";
    EXPECT_EQ(form::EncodeUtf8(characters), shown) << "cut inside no character";
    EXPECT_EQ(form::BoxText(shown), shown) << "a shown text is shown as it is";
}

// The rows reach one column past the run limit, 32767-character entries of narrow, wide and mixed
// characters, a megabyte of short words, many line breaks and many rows that each fill the row
// width.
INSTANTIATE_TEST_SUITE_P(
    Rows, OversizedQuote,
    ::testing::Values(Oversized{"OneColumnPastTheRunLimit", repeated("9", form::kBoxRunColumns - 1)},
                      Oversized{"TheLongestEntry", repeated("W", 32767)},
                      Oversized{"WideCharacters", repeated("价", 32767)},
                      Oversized{"MixedWidths", repeated("１a", 5000)},
                      Oversized{"WordsOfAMegabyte", repeated("1 ", 512 * 1024)},
                      Oversized{"LineBreaks", repeated("\r\n", 32767) + "x"},
                      Oversized{"ShortLines", repeated("12345\n", 1000)},
                      Oversized{"FullRows", repeated(repeated("x", form::kBoxRowColumns - 1) + " ", 100)}),
    [](const auto& info) { return std::string(info.param.name); });

// kBoxRows - 1 line feeds make exactly kBoxRows rows, which pass unchanged; one more row must be
// shortened.
TEST(BoxText, ATextOfExactlyTheRowsItMayTakeIsShownAsItIs)
{
    const std::string text = repeated("row\n", form::kBoxRows - 1) + "row";
    EXPECT_EQ(form::BoxText(text), text);
    EXPECT_NE(form::BoxText(text + "\nrow"), text + "\nrow");
}

} // namespace
