#pragma once
// Which character, if any, a key press types, in the sense of a Windows
// edit control: the character its WM_CHAR message would carry.
#include <QChar>
#include <optional>

class QKeyEvent;

// Keys that type no character (Delete, arrows, Home, End, Tab, function
// keys, Shift+Insert, Ctrl+Insert) give nothing and keep their usual effect.
// Every other key gives the character it types:
//   Backspace 8, Enter 13, Esc 27, Ctrl+Backspace 127;
//   Ctrl+letter the control character of the letter (Ctrl+A 1 ... Ctrl+Z 26),
//     so the clipboard shortcuts Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z arrive as 3, 22, 24, 26;
//   the keypad's decimal key the decimal separator (or "." where the
//     separator is empty), whatever the keyboard layout prints on it;
//   Alt+key the character it types (Windows sends it as a system character);
//   any other key the text it produces.
std::optional<QChar> typedCharacter(const QKeyEvent& event, char decimalSeparator);
