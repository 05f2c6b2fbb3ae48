#pragma once
// What the core's table tests share: the default separators, the worked
// example's entry texts and a readable test name made from a row's name.
#include "NumberFormatSettings.h"

#include <array>
#include <cctype>
#include <string>

namespace test_rows {

// "." for decimals, as at start-up without regional settings.
inline constexpr calc::NumberFormatSettings kDefaultFormat{};

// A 100, B 17, C 17, D 10, E 100, F 10, G 500, H 8.27, I 300, J 8, K 10, L 3.
inline const std::array<const char*, 12> kWorkedExample = {"100", "17", "17", "10",  "100", "10",
                                                           "500", "8.27", "300", "8", "10",  "3"};

// GoogleTest names for rows with a `name` field: letters and digits only.
struct NameOfRow {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }
};

} // namespace test_rows
