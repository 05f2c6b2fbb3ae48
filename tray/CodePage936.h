#pragma once
// Texts in code page 936, the ANSI code page of Simplified Chinese Windows,
// in which the notification area counts and carries the icon's tip. Each
// platform provides the conversion (iconv, WideCharToMultiByte).
#include <string>
#include <string_view>

// From and to UTF-8; a character that the other side cannot hold becomes "?".
std::string ToCodePage936(std::string_view utf8);
std::string FromCodePage936(std::string_view bytes);
