/*
 * Builds the program's user-facing texts: the title taken from the executable path, error-box and
 * startup-failure texts, and the entry-cut notice.
 */
#include "ProgramTexts.h"

#include "Utf8.h"

#include <cstdio>

namespace form {

std::string ApplicationTitleFromPath(std::string_view executablePath)
{
    std::string_view name = executablePath;
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Cut at the first '.', so "calc.v2.exe" gives "calc"; every character after the first then
    // goes through ToLowerCase.
    if (const std::size_t stop = name.find('.'); stop != std::string_view::npos)
        name = name.substr(0, stop);

    std::u32string characters = DecodeUtf8(name);
    for (std::size_t i = 1; i < characters.size(); ++i)
        characters[i] = ToLowerCase(characters[i]);
    return EncodeUtf8(characters);
}

std::string ErrorBoxText(std::string_view message)
{
    const std::u32string characters = DecodeUtf8(message);
    std::string text(message);
    // Compared by code point: "abc" gains a full stop, while a text ending in '.', '!' or any
    // other character up to '.' stays as it is.
    if (!characters.empty() && characters.back() > U'.')
        text += '.';
    return text;
}

std::string FatalStartupText(std::string_view className, std::string_view moduleName, std::uintptr_t address,
                             std::string_view message)
{
    char hex[2 * sizeof(std::uintptr_t) + 1];
    // At least eight upper-case hex digits, so 0x1A2B gives "00001A2B"; the buffer holds a
    // pointer's full width.
    std::snprintf(hex, sizeof hex, "%08llX", static_cast<unsigned long long>(address));
    std::string text = "Exception ";
    text.append(className).append(" in module ").append(moduleName).append(" at ").append(hex).append(".\r\n");
    text.append(message);
    if (message.empty() || message.back() != '.')
        text += '.';
    text += "\r\n";
    return text;
}

std::string EntryCutNotice(int maxLength)
{
    return "每项最多可输入 " + std::to_string(maxLength) + " 个字符，超出部分已舍去。";
}

} // namespace form
