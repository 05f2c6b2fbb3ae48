#include "XlsxNumberFormats.h"

#include <array>
#include <utility>

namespace pricelist {

namespace {

// The built-in formats with a fixed code; the currencies (5 to 8, 42, 44)
// and the East Asian dates (27 to 36, 50 to 81) are drawn in the reader's
// locale and have none.
constexpr std::array<std::pair<unsigned, std::string_view>, 28> kBuiltInFormats{{
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "mm-dd-yy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"},
    {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"},
    {39, "#,##0.00;(#,##0.00)"},
    {40, "#,##0.00;[Red](#,##0.00)"},
    {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
    {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mmss.0"},
    {48, "##0.0E+0"},
}};

} // namespace

std::optional<std::string_view> BuiltInNumberFormat(unsigned id)
{
    if (id == 49)
        return std::string_view("@");
    for (const auto& [builtInId, code] : kBuiltInFormats) {
        if (builtInId == id)
            return code;
    }
    return std::nullopt;
}

bool IsPercentageFormat(std::string_view code)
{
    bool quoted = false;
    bool bracketed = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (bracketed) {
            bracketed = c != ']';
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i; // the next character is shown (or padded with) as it is
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            bracketed = true;
        } else if (c == '%') {
            return true;
        }
    }
    return false;
}

} // namespace pricelist
