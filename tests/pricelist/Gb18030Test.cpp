// Our GB18030 decoder against the browsers' (node's WHATWG decoder, run by
// the test command): every two-byte code, samples of the four-byte codes and
// invalid sequences; and the encoder back through the decoder.
#include "Gb18030.h"
#include "TextEncoding.h"
#include "Utf8.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Two hex digits per byte; a trailing odd digit is ignored.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

} // namespace

TEST(Gb18030, DecodesAsTheBrowsersDecoder)
{
    // Each entry is a byte sequence in hex and the number node's decoder gave for it, which ours
    // must match.
    std::ifstream reference(fixtures::Folder() + "/gb18030-reference.txt");
    ASSERT_TRUE(reference) << "the test command writes the reference with node";
    std::string hex;
    long expected;
    std::size_t compared = 0, twoByte = 0, differing = 0;
    while (reference >> hex >> expected) {
        const std::string bytes = FromHex(hex);
        const long decoded = pricelist::DecodeGb18030Character(bytes);
        // Only the first ten mismatches are reported, but every one is counted.
        if (decoded != expected && ++differing <= 10)
            ADD_FAILURE() << hex << ": node " << expected << ", ours " << decoded;
        ++compared;
        twoByte += bytes.size() == 2;
    }
    EXPECT_EQ(differing, 0u);
    // 126 lead bytes × 190 trail bytes is 23940, so every two-byte code must be present.
    EXPECT_GE(twoByte, 23940u);
    EXPECT_GT(compared, 23940u + 13000u);
}

TEST(Gb18030, StreamDecodingStopsBeforeSplitAndInvalidCharacters)
{
    // One ASCII byte, the two-byte B0 A1 and the four-byte 81 30 81 30.
    const std::string text = "a\xB0\xA1\x81\x30\x81\x30"; // a, 啊, U+0080
    std::string out;
    bool invalid = false;
    // Cut inside the four-byte code: the decoder keeps its first bytes.
    EXPECT_EQ(pricelist::DecodeGb18030(std::string_view(text).substr(0, 5), out, invalid), 3u);
    EXPECT_FALSE(invalid);
    EXPECT_EQ(out, "a啊");
    out.clear();
    EXPECT_EQ(pricelist::DecodeGb18030(text, out, invalid), text.size());
    EXPECT_EQ(out, "a啊\xC2\x80");
    out.clear();
    // Decoding stops before 0xFF: 2 bytes used, with invalid set.
    EXPECT_EQ(pricelist::DecodeGb18030("ab\xFF" "c", out, invalid), 2u);
    EXPECT_TRUE(invalid);
}

TEST(Gb18030, EveryCharacterAnyCodeDecodesToEncodesToBytesThatDecodeBackToIt)
{
    // What the decoder can give: every two-byte code and every four-byte
    // code of the Basic Multilingual Plane; beyond it every code point.
    std::vector<bool> decodable(0x10000, false);
    // Every lead 0x81–0xFE with every trail 0x40–0xFE; a negative result means no character.
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
            const long c = pricelist::DecodeGb18030Character({bytes, 2});
            if (c >= 0)
                decodable[static_cast<std::size_t>(c)] = true;
        }
    for (unsigned pointer = 0; pointer < 39420; ++pointer) {
        // The pointer counts four-byte codes in mixed radix 126·10·126·10 (12600 = 10 × 126 × 10).
        // Pointer 0 gives 81 30 81 30, and pointer 39419 gives 84 31 A4 39.
        const char bytes[] = {static_cast<char>(0x81 + pointer / 12600), static_cast<char>(0x30 + pointer / 1260 % 10),
                              static_cast<char>(0x81 + pointer / 10 % 126), static_cast<char>(0x30 + pointer % 10)};
        const long c = pricelist::DecodeGb18030Character({bytes, 4});
        if (c >= 0)
            decodable[static_cast<std::size_t>(c)] = true;
    }
    // ASCII is taken as single bytes, so it counts as decodable.
    for (char32_t c = 0; c < 0x80; ++c)
        decodable[c] = true;

    std::size_t failures = 0, unencodable = 0;
    // Every code point of the Basic Multilingual Plane is tried, then every 97th above it,
    // skipping surrogates, which are not characters.
    for (char32_t c = 0; c <= 0x10FFFF; c += (c < 0x10000 ? 1 : 97)) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::string bytes;
        const bool encoded = pricelist::EncodeGb18030(form::EncodeUtf8(c), bytes);
        // A code point that no code decodes to must fail to encode.
        if (c < 0x10000 && !decodable[c]) {
            ++unencodable;
            EXPECT_FALSE(encoded) << "U+" << std::hex << static_cast<unsigned long>(c);
            continue;
        }
        std::string back;
        bool invalid = false;
        const std::size_t used = pricelist::DecodeGb18030(bytes, back, invalid);
        // The encoded bytes must be used up entirely and decode to exactly the original character.
        if ((!encoded || used != bytes.size() || back != form::EncodeUtf8(c)) && ++failures <= 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned long>(c);
    }
    EXPECT_EQ(failures, 0u);
    // Only a few private-use code points lost their codes to the standard's
    // later characters.
    EXPECT_LT(unencodable, 100u);
}

TEST(TextEncoding, ChoosesByByteOrderMarkThenUtf8ValidityElseGb18030)
{
    // A byte order mark decides even when the bytes after it are not UTF-8. Valid UTF-8, including
    // ASCII and empty input, is UTF-8; a cut-short sequence, an encoded surrogate or an overlong
    // form makes it GB18030.
    const struct {
        std::string bytes;
        pricelist::TextEncoding encoding;
        bool mark;
    } cases[] = {
        {"\xEF\xBB\xBF" "a,b\n", pricelist::TextEncoding::Utf8, true},
        {"\xEF\xBB\xBF" "\xB0\xA1", pricelist::TextEncoding::Utf8, true}, // the mark wins
        {"含税单价\n", pricelist::TextEncoding::Utf8, false},
        {"plain ascii", pricelist::TextEncoding::Utf8, false},
        {"", pricelist::TextEncoding::Utf8, false},
        {"\xBA\xAC\xCB\xB0", pricelist::TextEncoding::Gb18030, false},   // 含税
        {"\xE5\x90", pricelist::TextEncoding::Gb18030, false},            // UTF-8 cut short
        {"\xED\xA0\x80", pricelist::TextEncoding::Gb18030, false},        // a surrogate
        {"\xC0\xAF", pricelist::TextEncoding::Gb18030, false},            // overlong
    };
    for (const auto& c : cases) {
        pricelist::MemorySource source(c.bytes);
        const pricelist::DetectedEncoding detected = pricelist::DetectTextEncoding(source);
        EXPECT_EQ(detected.encoding, c.encoding) << c.bytes;
        EXPECT_EQ(detected.byteOrderMark, c.mark) << c.bytes;
    }
}

TEST(TextEncoding, ValidatesUtf8SplitAnywhere)
{
    const std::string text = "价格 €100 𠀀";
    // The cut falls at every byte position from 0 to the end, so each multi-byte character is
    // split at every point inside it. The validator carries a part-sequence from one feed to the
    // next.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        pricelist::Utf8Validator validator;
        EXPECT_TRUE(validator.feed(text.substr(0, cut)));
        EXPECT_TRUE(validator.feed(text.substr(cut)));
        EXPECT_TRUE(validator.complete()) << cut;
    }
    pricelist::Utf8Validator cutShort;
    cutShort.feed(text.substr(0, text.size() - 1));
    // Ending inside a sequence passes feed but fails complete().
    EXPECT_FALSE(cutShort.complete());
}
