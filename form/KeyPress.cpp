/*
 * Turns a key press a shell describes into the character a Windows edit control would receive, or
 * none.
 */
#include "KeyPress.h"

namespace form {

std::optional<char32_t> TypedCharacter(const KeyPress& press, char decimalSeparator)
{
    switch (press.key) {
    case KeyName::Tab:
        return std::nullopt;
    case KeyName::Backspace:
        return press.control ? 127 : 8;
    case KeyName::Enter:
        return 13;
    case KeyName::Escape:
        return 27;
    case KeyName::KeypadDecimal:
        if (!press.control)
            return static_cast<char32_t>(static_cast<unsigned char>(decimalSeparator != '\0' ? decimalSeparator : '.'));
        return std::nullopt;
    case KeyName::Letter:
        if (press.control && press.letter >= U'A' && press.letter <= U'Z')
            return press.letter - U'A' + 1;
        break;
    case KeyName::Other:
        break;
    }
    // Ctrl with any remaining key, no text (0) and other control characters type nothing.
    if (press.control || press.text < 32 || press.text == 127)
        return std::nullopt;
    return press.text;
}

} // namespace form
