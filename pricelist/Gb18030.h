#pragma once
// GB18030 as the browsers decode it, the same in every edition: two-byte
// codes from a table generated at build time from the WHATWG decoder, the
// four-byte codes of the Basic Multilingual Plane from ranges generated the
// same way, and the four-byte codes beyond it computed.
#include <cstddef>
#include <string>
#include <string_view>

namespace pricelist {

// Decodes complete characters from `bytes`, appending their UTF-8 to `out`.
// Returns how many bytes it used: it stops before the start of a character
// that `bytes` holds only part of (more bytes may complete it), and before
// an invalid sequence, setting `invalid`.
std::size_t DecodeGb18030(std::string_view bytes, std::string& out, bool& invalid);

// The code point of one character, or -1 when the bytes are not one valid
// character.
long DecodeGb18030Character(std::string_view bytes);

// Appends the GB18030 bytes of valid UTF-8 text. False when a character has
// none: the few private-use code points that no GB18030 code decodes to.
bool EncodeGb18030(std::string_view utf8, std::string& out);

} // namespace pricelist
