#pragma once
// The calculator window's edit fields, by the names the layout gives them.
// Every shell maps these onto its own controls.
#include <array>
#include <optional>
#include <string_view>

namespace form {

enum class Field {
    Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8,
    Edit9, Edit10, Edit11, Edit12, Edit13, Edit14, Edit15,
};

inline constexpr std::size_t kFieldCount = 15;

std::string_view FieldName(Field field);

// The field a layout name stands for; none for a name that is no field.
std::optional<Field> FieldNamed(std::string_view name);

// The two dialogs the window shows modally.
enum class Dialog { Formulafrm, aboutfrm };

std::string_view DialogName(Dialog dialog);

} // namespace form
