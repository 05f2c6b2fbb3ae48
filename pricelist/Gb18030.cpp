/*
 * Converts between GB18030 and UTF-8. DecodeOne reads one character: single bytes directly,
 * two-byte codes through a table indexed by lead and trail, and four-byte codes through a pointer.
 * FourBytePointerToCodePoint maps that pointer through sorted ranges, or, beyond the BMP, by its
 * offset from U+10000. DecodeGb18030 strings DecodeOne together and stops at partial or invalid
 * bytes. The encoder inverts the mapping with a 64K table built from the same data on its first
 * call, in which two-byte codes overwrite four-byte ones.
 */
#include "Gb18030.h"

#include "Gb18030Tables.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <memory>

namespace pricelist {

namespace {

using namespace gb18030;

long FourBytePointerToCodePoint(long pointer)
{
    // Beyond the BMP the mapping is linear: pointer 189000 is U+10000, and each later pointer is
    // the next code point.
    if (pointer >= kSupplementaryPointer && pointer <= kLastSupplementaryPointer)
        return 0x10000 + (pointer - kSupplementaryPointer);
    if (pointer < 0 || pointer >= kBmpPointerEnd)
        return -1;
    const FourByteRange* end = kFourByteRanges + kFourByteRangeCount;
    // upper_bound finds the first range that starts after the pointer, so the range before it
    // holds the pointer. Its code point is offset by the pointer's distance from that range's
    // start.
    const FourByteRange* range
        = std::upper_bound(kFourByteRanges, end, pointer,
                           [](long p, const FourByteRange& r) { return p < r.pointer; });
    --range; // the first range starts at pointer 0
    return range->codePoint < 0 ? -1 : range->codePoint + (pointer - range->pointer);
}

// What one character at the start of `bytes` is: its code point and length;
// length 0 when `bytes` holds only part of it, code point -1 when invalid.
struct Character {
    long codePoint;
    std::size_t length;
};

Character DecodeOne(const unsigned char* p, std::size_t available)
{
    const unsigned char b1 = p[0];
    if (b1 < 0x80)
        return {b1, 1};
    if (b1 == 0x80)
        return {kByte80, 1};
    if (b1 == 0xFF)
        return {-1, 1};
    // Length 0 asks the caller for more bytes, so a lead byte at the end of the input is not
    // called invalid.
    if (available < 2)
        return {0, 0};
    const unsigned char b2 = p[1];
    // A second byte in 0x30..0x39 marks a four-byte code; any other second byte starts a two-byte
    // one.
    if (b2 >= 0x30 && b2 <= 0x39) {
        if (available < 3)
            return {0, 0};
        const unsigned char b3 = p[2];
        if (b3 < 0x81 || b3 > 0xFE)
            return {-1, 1};
        if (available < 4)
            return {0, 0};
        const unsigned char b4 = p[3];
        if (b4 < 0x30 || b4 > 0x39)
            return {-1, 1};
        // The four bytes are mixed-radix digits (10, 126, 10). 0x81 0x30 0x81 0x30 is pointer 0,
        // 0x81 0x30 0x81 0x31 is pointer 1, and 0x82 0x30 0x81 0x30 is pointer 12600.
        const long pointer = (((b1 - 0x81L) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
        return {FourBytePointerToCodePoint(pointer), 4};
    }
    // Trails run 0x40..0x7E and 0x80..0xFE, 190 values, with 0x7F skipped. Trail 0x80 is index 63,
    // so 0x81 0x80 is pointer 63.
    if (b2 < 0x40 || b2 == 0x7F || b2 == 0xFF)
        return {-1, 1};
    const std::size_t pointer = (b1 - 0x81u) * 190 + (b2 - (b2 < 0x7F ? 0x40u : 0x41u));
    const long point = kTwoByte[pointer];
    // A zero in the table marks a code with no character.
    return {point == 0 ? -1 : point, 2};
}

// For the encoder: each BMP code point's two-byte code (lead << 8 | trail),
// or its four-byte pointer with the top bit set; 0 for none.
using EncodeTable = std::array<std::uint32_t, 0x10000>;
constexpr std::uint32_t kFourByteFlag = 0x80000000u;

std::unique_ptr<EncodeTable> MakeEncodeTable()
{
    // At 4 bytes per BMP code point the table takes 256 KB, so it lives on the heap; fill sets
    // every entry to "none" first.
    auto table = std::make_unique<EncodeTable>();
    table->fill(0);
    for (std::size_t i = 0; i < kFourByteRangeCount; ++i) {
        const FourByteRange& range = kFourByteRanges[i];
        // Each range runs up to the next range's start; the last runs up to kBmpPointerEnd.
        const long next = i + 1 < kFourByteRangeCount ? kFourByteRanges[i + 1].pointer : kBmpPointerEnd;
        if (range.codePoint < 0)
            continue;
        for (long pointer = range.pointer; pointer < next; ++pointer)
            (*table)[static_cast<std::size_t>(range.codePoint + (pointer - range.pointer))]
                = kFourByteFlag | static_cast<std::uint32_t>(pointer);
    }
    // Two-byte codes win where both decode to the same character, as the
    // WHATWG encoder's index lookup has it; the first code of a character
    // decoded from two wins.
    for (std::size_t pointer = kTwoByteCount; pointer-- > 0;) {
        // Walking down from the last pointer writes the lowest pointer of a character last, so
        // that code is the one kept.
        const std::uint16_t point = kTwoByte[pointer];
        if (point == 0)
            continue;
        const std::uint32_t lead = static_cast<std::uint32_t>(pointer / 190 + 0x81);
        const std::uint32_t offset = static_cast<std::uint32_t>(pointer % 190);
        // The inverse of the decoder's trail: offset 63 gives 0x80, skipping 0x7F.
        const std::uint32_t trail = offset + (offset < 0x3F ? 0x40 : 0x41);
        (*table)[point] = lead << 8 | trail;
    }
    return table;
}

void AppendFourByte(std::uint32_t pointer, std::string& out)
{
    // Splits the pointer back into its mixed-radix digits. U+10000 is pointer 189000, which gives
    // the bytes 0x90 0x30 0x81 0x30.
    const std::uint32_t b4 = pointer % 10;
    const std::uint32_t b3 = pointer / 10 % 126;
    const std::uint32_t b2 = pointer / 1260 % 10;
    const std::uint32_t b1 = pointer / 12600;
    out += static_cast<char>(b1 + 0x81);
    out += static_cast<char>(b2 + 0x30);
    out += static_cast<char>(b3 + 0x81);
    out += static_cast<char>(b4 + 0x30);
}

} // namespace

std::size_t DecodeGb18030(std::string_view bytes, std::string& out, bool& invalid)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* end = begin + bytes.size();
    invalid = false;
    while (p < end) {
        // A run of ASCII bytes is copied with one append instead of one character at a time.
        const auto* ascii = p;
        while (ascii < end && *ascii < 0x80)
            ++ascii;
        if (ascii != p) {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(ascii - p));
            p = ascii;
            continue;
        }
        const Character c = DecodeOne(p, static_cast<std::size_t>(end - p));
        // The break leaves p at the character's first byte, so the returned count tells the caller
        // where to resume once more bytes arrive.
        if (c.length == 0)
            break;
        if (c.codePoint < 0) {
            invalid = true;
            break;
        }
        out += form::EncodeUtf8(static_cast<char32_t>(c.codePoint));
        p += c.length;
    }
    return static_cast<std::size_t>(p - begin);
}

long DecodeGb18030Character(std::string_view bytes)
{
    if (bytes.empty())
        return -1;
    const Character c = DecodeOne(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // The bytes must be exactly one character; longer, partial or invalid input all give -1.
    return c.length == bytes.size() ? c.codePoint : -1;
}

bool EncodeGb18030(std::string_view utf8, std::string& out)
{
    bool complete = true;
    static const std::unique_ptr<EncodeTable> table = MakeEncodeTable();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        char32_t c = *p;
        // The lead byte tells how many continuation bytes follow, and its mask keeps its payload
        // bits. "é" is 0xC3 0xA9: 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra > 0)
            c &= 0x3F >> extra;
        for (++p; extra > 0 && p < end; --extra, ++p)
            c = c << 6 | (*p & 0x3F);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c >= 0x10000) {
            AppendFourByte(static_cast<std::uint32_t>(kSupplementaryPointer + (c - 0x10000)), out);
        } else {
            const std::uint32_t code = (*table)[c];
            if (code & kFourByteFlag) {
                AppendFourByte(code & ~kFourByteFlag, out);
            } else if (code != 0) {
                out += static_cast<char>(code >> 8);
                out += static_cast<char>(code & 0xFF);
            } else {
                // A BMP character without a code is left out of the output and makes the result
                // false; the rest is still encoded.
                complete = false;
            }
        }
    }
    return complete;
}

} // namespace pricelist
