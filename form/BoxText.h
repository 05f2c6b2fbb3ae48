#pragma once
// What a message box shows of its text, the same in every shell: a text of
// any length, a pasted one quoted whole among them, is shortened with "…"
// until the box fits a screen with its button in view. The message itself
// is left as it is; only what the box shows is shortened.
//
// Measured in columns, not pixels: every shell shows the same text, the
// page's box before any font is laid out as well as the desktop's. A
// character of East Asian width wide or full-width (ideographs, kana,
// hangul, full-width forms) takes two columns, every other one; the box
// fonts advance by about that much.
//
// Both limits keep the message's start and end: a long quote is cut in its
// middle, so its first and last characters stay, with the quotes around
// it and the words after it ("… is not a valid floating point value.").
#include <string>
#include <string_view>

namespace form {

// A box wraps its text where a space or a line break allows; a run without
// one is as wide as it is long, and is cut to this many columns.
inline constexpr int kBoxRunColumns = 48;
// The rows a box shows at most, counting kBoxRowColumns columns to the row
// as it wraps; a text taller than that loses its middle rows.
inline constexpr int kBoxRowColumns = 64;
inline constexpr int kBoxRows = 16;

// The columns a character takes.
int BoxColumns(char32_t character);

// The text as a message box shows it (UTF-8 in, UTF-8 out, never cut
// inside a character); a text within the limits comes back unchanged.
std::string BoxText(std::string_view text);

} // namespace form
