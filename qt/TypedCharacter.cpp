#include "TypedCharacter.h"

#include <QKeyEvent>

namespace {

bool isKeypadDecimalKey(const QKeyEvent& event)
{
    return event.modifiers().testFlag(Qt::KeypadModifier)
           && (event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma);
}

} // namespace

std::optional<QChar> typedCharacter(const QKeyEvent& event, char decimalSeparator)
{
    const int key = event.key();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool control = modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::AltModifier);

    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return std::nullopt;
    case Qt::Key_Backspace:
        return QChar(control ? 127 : 8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    if (isKeypadDecimalKey(event) && !control)
        return QChar::fromLatin1(decimalSeparator != '\0' ? decimalSeparator : '.');
    if (control && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(key - Qt::Key_A + 1);
    const QString text = event.text();
    if (text.isEmpty() || (text.at(0).unicode() < 32 && !control) || text.at(0).unicode() == 127)
        return std::nullopt;
    return text.at(0);
}
