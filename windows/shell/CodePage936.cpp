// Code page 936 through Windows' own conversion tables.
#include "CodePage936.h"

#include "Text.h"

#include <windows.h>

std::string ToCodePage936(std::string_view utf8)
{
    // A character beyond the first plane has no code in 936 and is one
    // unknown character, not one for each half of its surrogate pair.
    std::wstring wide = Widen(utf8);
    for (std::size_t i = 0; i + 1 < wide.size(); ++i)
        if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            wide.replace(i, 2, 1, L'?');
    if (wide.empty())
        return {};
    const int size =
        WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, "?", nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), size, "?", nullptr);
    return bytes;
}

std::string FromCodePage936(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const int size = MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), size);
    return Narrow(wide);
}
