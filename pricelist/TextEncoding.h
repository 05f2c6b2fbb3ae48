#pragma once
// The encodings a CSV file is read and written in, and the choice among
// them: a UTF-8 byte-order mark means UTF-8; otherwise text that is valid
// UTF-8 throughout is UTF-8; anything else is GB18030, the encoding of CSV
// that Chinese Excel and WPS save.
#include "ByteStreams.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pricelist {

enum class TextEncoding { Utf8, Gb18030 };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// "utf-8" or "gb18030", in any case; none for another name.
std::optional<TextEncoding> TextEncodingNamed(std::string_view name);
std::string_view TextEncodingName(TextEncoding encoding);

// Checks UTF-8 a piece at a time; a sequence may be split between pieces.
class Utf8Validator {
public:
    // False once an invalid sequence has been met.
    bool feed(std::string_view bytes);
    // True when everything fed is valid and no sequence is left open.
    bool complete() const { return valid_ && pending_ == 0; }

private:
    bool valid_ = true;
    int pending_ = 0;           // continuation bytes still expected
    unsigned char lower_ = 0x80; // bounds of the next continuation byte
    unsigned char upper_ = 0xBF;
};

// The length of the longest valid UTF-8 prefix of `bytes` that ends at a
// character boundary; `incomplete` tells whether the rest is only the start
// of a character (more bytes may complete it) rather than an invalid one.
std::size_t ValidUtf8Prefix(std::string_view bytes, bool& incomplete);

struct DetectedEncoding {
    TextEncoding encoding;
    bool byteOrderMark; // a UTF-8 byte-order mark opens the source
};

// Reads the whole source once.
DetectedEncoding DetectTextEncoding(ByteSource& source);

} // namespace pricelist
