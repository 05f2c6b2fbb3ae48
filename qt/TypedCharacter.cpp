/*
 * Reduces a Qt key event to the platform-neutral key press description and lets the shared rule
 * decide the typed character.
 */
#include "TypedCharacter.h"

#include "KeyPress.h"

#include <QKeyEvent>

namespace {

form::KeyPress keyPressOf(const QKeyEvent& event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    form::KeyPress press;
    press.control = modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);
    const QString text = event.text();
    // A character outside the Basic Multilingual Plane arrives as a surrogate pair and is joined
    // here: U+D83D followed by U+DE00 gives U+1F600.
    if (!text.isEmpty())
        press.text = text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate()
                         ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                         : text.at(0).unicode();
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        press.key = form::KeyName::Tab;
        break;
    case Qt::Key_Backspace:
        press.key = form::KeyName::Backspace;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press.key = form::KeyName::Enter;
        break;
    case Qt::Key_Escape:
        press.key = form::KeyName::Escape;
        break;
    default:
        // A keypad period and a keypad comma both count as the decimal key, so either keyboard
        // layout's keypad types the separator.
        if (modifiers.testFlag(Qt::KeypadModifier) && (key == Qt::Key_Period || key == Qt::Key_Comma))
            press.key = form::KeyName::KeypadDecimal;
        else if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            press.key = form::KeyName::Letter;
            // Shift does not matter here: Key_C gives 'C' whatever case the text holds.
            press.letter = static_cast<char32_t>(U'A' + (key - Qt::Key_A));
        }
        break;
    }
    return press;
}

} // namespace

std::optional<char32_t> typedCharacter(const QKeyEvent& event, char decimalSeparator)
{
    return form::TypedCharacter(keyPressOf(event), decimalSeparator);
}
