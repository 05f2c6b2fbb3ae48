// The character each key press types, as every shell that reports keys
// rather than characters asks it.
#include "KeyPress.h"

#include <gtest/gtest.h>

using form::KeyName;
using form::KeyPress;

namespace {

// One case: a key press, the decimal separator passed beside it, and the character that press
// should type, where kNone means it types nothing.
struct TypedRow {
    const char* what;
    KeyPress press;
    // A '\0' separator means the locale has none; the keypad's decimal key then types '.' whatever
    // character the press carries.
    char separator;
    std::optional<char32_t> typed;
};

// One past U+10FFFF, the last Unicode code point, so no expected character can equal it; the loop
// turns it into std::nullopt.
constexpr char32_t kNone = 0x110000; // no character typed

// Ctrl with a letter types that letter's control code from the key name, not from the layout's
// character (A gives 1, V gives 22, Z gives 26). Ctrl+enter types 13 though the press carries 10.
// Tab, and control characters or DEL that the layout produces on its own, type nothing. The
// keypad's decimal key types the separator passed, not its own character.
const TypedRow kRows[] = {
    {"a digit", {KeyName::Other, 0, false, U'5'}, '.', U'5'},
    {"a letter", {KeyName::Letter, U'A', false, U'a'}, '.', U'a'},
    {"a Chinese character", {KeyName::Other, 0, false, U'价'}, '.', U'价'},
    {"a character beyond the basic plane", {KeyName::Other, 0, false, U'\U0001F600'}, '.', U'\U0001F600'},
    {"backspace", {KeyName::Backspace, 0, false, 8}, '.', 8},
    {"ctrl+backspace", {KeyName::Backspace, 0, true, 127}, '.', 127},
    {"enter", {KeyName::Enter, 0, false, 13}, '.', 13},
    {"ctrl+enter", {KeyName::Enter, 0, true, 10}, '.', 13},
    {"escape", {KeyName::Escape, 0, false, 27}, '.', 27},
    {"tab", {KeyName::Tab, 0, false, 9}, '.', kNone},
    {"ctrl+a", {KeyName::Letter, U'A', true, 1}, '.', 1},
    {"ctrl+v on a layout that prints another letter there", {KeyName::Letter, U'V', true, U'ü'}, '.', 22},
    {"ctrl+z", {KeyName::Letter, U'Z', true, 0}, '.', 26},
    {"ctrl+digit", {KeyName::Other, 0, true, U'1'}, '.', kNone},
    {"ctrl+insert", {KeyName::Other, 0, true, 0}, '.', kNone},
    {"delete, arrows and function keys", {KeyName::Other, 0, false, 0}, '.', kNone},
    {"a control character the layout produces", {KeyName::Other, 0, false, 0x1F}, '.', kNone},
    {"DEL the layout produces", {KeyName::Other, 0, false, 127}, '.', kNone},
    {"the keypad's decimal key under a full stop locale", {KeyName::KeypadDecimal, 0, false, U','}, '.', U'.'},
    {"the keypad's decimal key under a comma locale", {KeyName::KeypadDecimal, 0, false, U'.'}, ',', U','},
    {"the keypad's decimal key without a separator", {KeyName::KeypadDecimal, 0, false, U','}, '\0', U'.'},
    {"ctrl and the keypad's decimal key", {KeyName::KeypadDecimal, 0, true, U'.'}, '.', kNone},
};

} // namespace

TEST(TypedCharacter, EachKeyTypesWhatAWindowsEditControlReceives)
{
    for (const TypedRow& row : kRows) {
        const std::optional<char32_t> typed = form::TypedCharacter(row.press, row.separator);
        const std::optional<char32_t> expected = row.typed == kNone ? std::nullopt : row.typed;
        // All the cases run inside one test, so row.what names the row that failed.
        EXPECT_EQ(typed, expected) << row.what;
    }
}
