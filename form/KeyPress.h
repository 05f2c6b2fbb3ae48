#pragma once
// Which character, if any, a key press types, in the sense of a Windows
// edit control: the character its WM_CHAR message would carry. A shell
// whose toolkit reports keys rather than characters describes each press in
// these terms and types what comes back.
#include <optional>

namespace form {

enum class KeyName { Other, Tab, Backspace, Enter, Escape, KeypadDecimal, Letter };

struct KeyPress {
    KeyName key = KeyName::Other;
    char32_t letter = 0;  // 'A' to 'Z' on a letter key, whatever the keyboard layout prints
    bool control = false; // Ctrl without Alt (Ctrl+Alt is AltGr, which types characters)
    char32_t text = 0;    // the character the keyboard layout produces, 0 for none
};

// Keys that type no character (Tab, Delete, arrows, Home, End, function
// keys, Shift+Insert, Ctrl+Insert, Ctrl with any key but those below) give
// nothing and keep their usual effect. Every other key gives the character
// it types:
//   Backspace 8, Enter 13, Esc 27, Ctrl+Backspace 127;
//   Ctrl+letter the control character of the letter (Ctrl+A 1 ... Ctrl+Z 26),
//     so the clipboard shortcuts Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z arrive as 3, 22, 24, 26;
//   the keypad's decimal key the decimal separator (or "." where the
//     separator is empty), whatever the keyboard layout prints on it;
//   any other key the character it produces, unless that is a control character.
std::optional<char32_t> TypedCharacter(const KeyPress& press, char decimalSeparator);

} // namespace form
