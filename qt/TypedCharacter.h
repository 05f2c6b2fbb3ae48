#pragma once
// Which character, if any, a key press types: the Qt key event described
// for the shared rule (form/KeyPress.h).
#include <optional>

class QKeyEvent;

std::optional<char32_t> typedCharacter(const QKeyEvent& event, char decimalSeparator);
