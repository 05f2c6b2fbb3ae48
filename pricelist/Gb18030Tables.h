#pragma once
// The generated GB18030 tables (see generate_gb18030.js).
#include <cstddef>
#include <cstdint>

namespace pricelist::gb18030 {

inline constexpr std::size_t kTwoByteCount = 126 * 190;
// Four-byte codes are numbered by their pointer; below kBmpPointerEnd they
// lie in the Basic Multilingual Plane, from kSupplementaryPointer on they
// count up from U+10000.
inline constexpr long kBmpPointerEnd = 39420;
inline constexpr long kSupplementaryPointer = 189000;
inline constexpr long kLastSupplementaryPointer = 189000 + 0x10FFFF - 0x10000;

struct FourByteRange {
    std::int32_t pointer;   // the first pointer of the range
    std::int32_t codePoint; // the code point of that pointer; -1 for none in the whole range
};

extern const long kByte80; // what the single byte 0x80 decodes to, -1 for nothing
extern const std::uint16_t kTwoByte[kTwoByteCount];
extern const FourByteRange kFourByteRanges[];
extern const std::size_t kFourByteRangeCount;

} // namespace pricelist::gb18030
