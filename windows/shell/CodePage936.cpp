// Code page 936 through Windows' own conversion tables.
#include "CodePage936.h"

#include "Text.h"

#include <windows.h>

std::string ToCodePage936(std::string_view utf8)
{
    const std::wstring wide = Widen(utf8);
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
