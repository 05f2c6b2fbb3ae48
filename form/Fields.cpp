/*
 * Maps fields to and from their layout names through one name table indexed by the enum's value,
 * and names the two dialogs.
 */
#include "Fields.h"

namespace form {

namespace {

// The order must match Field's declaration, since a field's value is its index here.
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8",
    "Edit9", "Edit10", "Edit11", "Edit12", "Edit13", "Edit14", "Edit15",
};

} // namespace

std::string_view FieldName(Field field) { return kFieldNames[static_cast<std::size_t>(field)]; }

// Exact, case-sensitive match: "edit1" gives none.
std::optional<Field> FieldNamed(std::string_view name)
{
    for (std::size_t i = 0; i < kFieldNames.size(); ++i)
        if (kFieldNames[i] == name)
            return static_cast<Field>(i);
    return std::nullopt;
}

// Any value but Formulafrm gives "aboutfrm".
std::string_view DialogName(Dialog dialog) { return dialog == Dialog::Formulafrm ? "Formulafrm" : "aboutfrm"; }

} // namespace form
