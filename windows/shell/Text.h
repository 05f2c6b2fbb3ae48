#pragma once
// The shared behaviour speaks UTF-8; Windows' wide calls UTF-16.
#include <string>
#include <string_view>

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// A text of the program's string table.
std::wstring ResourceString(unsigned id);
