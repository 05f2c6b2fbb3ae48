#pragma once
// Which field holds which letter, which fields show the results, what the
// window presets when it is first shown and what CE empties.
#include "Fields.h"
#include "PriceFormulas.h"

#include <array>
#include <string_view>
#include <utility>

namespace form {

// The entry fields are not numbered in letter order.
inline constexpr std::array<std::pair<calc::Letter, Field>, calc::kLetterCount> kLetterFields = {{
    {calc::Letter::A, Field::Edit4},
    {calc::Letter::B, Field::Edit5},
    {calc::Letter::C, Field::Edit6},
    {calc::Letter::D, Field::Edit7},
    {calc::Letter::E, Field::Edit8},
    {calc::Letter::F, Field::Edit14},
    {calc::Letter::G, Field::Edit9},
    {calc::Letter::H, Field::Edit10},
    {calc::Letter::I, Field::Edit11},
    {calc::Letter::J, Field::Edit12},
    {calc::Letter::K, Field::Edit13},
    {calc::Letter::L, Field::Edit15},
}};

// FOB, CFR, CFI.
inline constexpr std::array<Field, 3> kResultFields = {Field::Edit1, Field::Edit2, Field::Edit3};

// Written when the window is first shown: the rebate, VAT and mark-up
// rates that most quotations use.
inline constexpr std::array<std::pair<Field, std::string_view>, 3> kPresets = {{
    {Field::Edit5, "17"},
    {Field::Edit6, "17"},
    {Field::Edit13, "10"},
}};

// CE empties the results and every entry but the three preset ones.
inline constexpr std::array<Field, 12> kClearedByCE = {
    Field::Edit1, Field::Edit2,  Field::Edit3,  Field::Edit4,  Field::Edit7,  Field::Edit8,
    Field::Edit9, Field::Edit10, Field::Edit11, Field::Edit12, Field::Edit14, Field::Edit15,
};

// The field that has the focus when the window is first shown.
inline constexpr Field kFirstFocus = Field::Edit4;

bool IsEntryField(Field field);

} // namespace form
