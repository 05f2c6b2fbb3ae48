#pragma once
// UTF-8 as the shared texts travel, and the few character rules they need.
#include <string>
#include <string_view>

namespace form {

// Malformed bytes become U+FFFD, one for each byte that starts no sequence.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view characters);
std::string EncodeUtf8(char32_t character);

// The lower-case letter of an upper-case one in the Latin, Greek and
// Cyrillic alphabets; every other character as it is.
char32_t ToLowerCase(char32_t character);

} // namespace form
