/*
 * Converts between UTF-8 bytes and code points and lowers the case of letters in a few alphabets.
 * DecodeUtf8 uses leadByte to get each sequence's length and payload bits, and adds six bits from
 * each continuation byte. shortestForm then refuses overlong forms, surrogates and values above
 * U+10FFFF. A refused sequence yields one U+FFFD and decoding resumes at the very next byte.
 * EncodeUtf8 of a string encodes each code point in turn and writes U+FFFD for anything that is
 * not a character.
 */
#include "Utf8.h"

namespace form {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the sequence a lead byte starts and the bits it carries.
bool leadByte(unsigned char byte, int& length, char32_t& bits)
{
    // 0xC0 and 0xC1 are refused as leads because they could only start an overlong two-byte form,
    // and leads above 0xF4 would carry values past U+10FFFF.
    if (byte < 0x80) { length = 1; bits = byte; }
    else if (byte >= 0xC2 && byte < 0xE0) { length = 2; bits = byte & 0x1F; }
    else if (byte >= 0xE0 && byte < 0xF0) { length = 3; bits = byte & 0x0F; }
    else if (byte >= 0xF0 && byte < 0xF5) { length = 4; bits = byte & 0x07; }
    else return false;
    return true;
}

// kLeast is indexed by sequence length, so E0 80 80 decodes to 0, which is below 0x800 for length
// 3 and is refused.
bool shortestForm(char32_t c, int length)
{
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    return c >= kLeast[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

} // namespace

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string characters;
    characters.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        int length = 0;
        char32_t c = 0;
        // A byte that starts nothing, or a sequence the text ends inside, costs one replacement
        // and one byte, so the bytes after it are tried as leads.
        if (!leadByte(static_cast<unsigned char>(text[i]), length, c) || i + length > text.size()) {
            characters += kReplacement;
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k < length && valid; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            // With E4 B8 AD the bits go 0x4, then 0x138, then 0x4E2D.
            c = (c << 6) | (next & 0x3F);
        }
        // Only the lead byte is consumed here, so each stray continuation byte that follows later
        // becomes its own replacement.
        if (!valid || !shortestForm(c, length)) {
            characters += kReplacement;
            ++i;
            continue;
        }
        characters += c;
        i += static_cast<std::size_t>(length);
    }
    return characters;
}

std::string EncodeUtf8(char32_t c)
{
    std::string bytes;
    // Surrogates have no UTF-8 form, so they are written as U+FFFD.
    if (c >= 0xD800 && c <= 0xDFFF)
        c = kReplacement;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        return EncodeUtf8(kReplacement);
    }
    return bytes;
}

std::string EncodeUtf8(std::u32string_view characters)
{
    std::string bytes;
    // One byte per code point is only a lower bound; longer sequences grow the string.
    bytes.reserve(characters.size());
    for (char32_t c : characters)
        bytes += EncodeUtf8(c);
    return bytes;
}

char32_t ToLowerCase(char32_t c)
{
    // Latin-1 capitals sit 32 below their small letters, for example 0xC9 gives 0xE9; 0xD7 is the
    // multiplication sign and is not a letter.
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    // Latin Extended-A pairs its letters upper then lower, with three runs
    // that start on an odd code point.
    if (c >= 0x100 && c <= 0x17F) {
        const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // These code points do not follow the upper-then-lower pairing, so they are returned
        // unchanged.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        // U+0178's small letter is U+00FF, outside this block.
        if (c == 0x178)
            return 0xFF;
        // In an even run 0x100 becomes 0x101; in an odd run 0x139 becomes 0x13A; a small letter
        // maps to itself.
        return oddRun ? (c % 2 == 1 ? c + 1 : c) : (c % 2 == 0 ? c + 1 : c);
    }
    // Greek capitals skip the unassigned 0x3A2, and Cyrillic capitals from 0x410 to 0x42F sit 32
    // below their small letters.
    if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    // These Cyrillic capitals sit 80 below their small letters, so 0x401 gives 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

} // namespace form
