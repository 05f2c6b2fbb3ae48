/*
 * Names the two CSV encodings and chooses between them by checking the bytes as UTF-8. SequenceOf
 * gives, for a lead byte, how many continuation bytes follow and the narrower bounds of the first
 * one. Utf8Validator applies that rule across pieces, keeping the open sequence in its members,
 * while ValidUtf8Prefix applies it to a single buffer. Both skip runs of ASCII eight bytes at a
 * time. DetectTextEncoding feeds a source through the validator piece by piece, stopping early at
 * a byte-order mark or at the first invalid byte.
 */
#include "TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pricelist {

namespace {

// How many continuation bytes follow a lead byte, and the bounds of the
// first of them; -1 for a byte that starts no character.
int SequenceOf(unsigned char lead, unsigned char& lower, unsigned char& upper)
{
    lower = 0x80;
    upper = 0xBF;
    if (lead < 0x80)
        return 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 1;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The narrowed bounds reject overlong forms (E0, F0), UTF-16 surrogates (ED) and code
        // points above U+10FFFF (F4). C0, C1, F5 to FF and stray continuation bytes fall through
        // to -1.
        if (lead == 0xE0)
            lower = 0xA0;
        if (lead == 0xED)
            upper = 0x9F;
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0)
            lower = 0x90;
        if (lead == 0xF4)
            upper = 0x8F;
        return 3;
    }
    return -1;
}

bool AllAscii(const unsigned char* p)
{
    std::uint64_t word;
    // memcpy reads eight bytes with no alignment requirement; both callers check that at least
    // eight remain.
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

} // namespace

std::optional<TextEncoding> TextEncodingNamed(std::string_view name)
{
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "utf-8" || lower == "utf8")
        return TextEncoding::Utf8;
    if (lower == "gb18030")
        return TextEncoding::Gb18030;
    return std::nullopt;
}

std::string_view TextEncodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? "utf-8" : "gb18030";
}

bool Utf8Validator::feed(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (valid_ && p < end) {
        if (pending_ == 0) {
            while (end - p >= 8 && AllAscii(p))
                p += 8;
            if (p == end)
                break;
            const unsigned char lead = *p++;
            pending_ = SequenceOf(lead, lower_, upper_);
            if (pending_ < 0)
                valid_ = false;
        } else {
            const unsigned char byte = *p++;
            if (byte < lower_ || byte > upper_)
                valid_ = false;
            // Only the first continuation byte has narrowed bounds; the bytes after it take the
            // full 80 to BF range.
            lower_ = 0x80;
            upper_ = 0xBF;
            --pending_;
        }
    }
    return valid_;
}

std::size_t ValidUtf8Prefix(std::string_view bytes, bool& incomplete)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* end = begin + bytes.size();
    incomplete = false;
    while (p < end) {
        while (end - p >= 8 && AllAscii(p))
            p += 8;
        if (p == end)
            break;
        unsigned char lower, upper;
        const int count = SequenceOf(*p, lower, upper);
        if (count < 0)
            break;
        const unsigned char* q = p + 1;
        bool ok = true;
        for (int i = 0; i < count; ++i, ++q) {
            if (q == end) {
                incomplete = true;
                // The prefix is cut before the lead byte, so it ends on a character boundary.
                return static_cast<std::size_t>(p - begin);
            }
            if (*q < lower || *q > upper) {
                ok = false;
                break;
            }
            lower = 0x80;
            upper = 0xBF;
        }
        if (!ok)
            break;
        p = q;
    }
    return static_cast<std::size_t>(p - begin);
}

DetectedEncoding DetectTextEncoding(ByteSource& source)
{
    // Sizing one more than the source keeps the buffer non-empty for an empty source, which then
    // counts as valid UTF-8. Larger sources are read a mebibyte at a time.
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(1 << 20, source.size() + 1)));
    Utf8Validator validator;
    std::uint64_t offset = 0;
    bool byteOrderMark = false;
    for (;;) {
        const std::size_t n = source.readAt(offset, buffer.data(), buffer.size());
        if (n == 0)
            break;
        std::string_view piece(buffer.data(), n);
        // The mark is looked for only in the first piece; once it is found, the rest of the source
        // is taken as UTF-8 without being checked.
        if (offset == 0 && piece.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
            byteOrderMark = true;
        if (byteOrderMark)
            return {TextEncoding::Utf8, true};
        offset += n;
        if (!validator.feed(piece))
            return {TextEncoding::Gb18030, false};
    }
    return {validator.complete() ? TextEncoding::Utf8 : TextEncoding::Gb18030, false};
}

} // namespace pricelist
