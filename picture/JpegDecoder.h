#pragma once
// Decodes a JPEG held in memory with libjpeg-turbo, for every shell: the
// banner comes out of the same library the same way everywhere.
#include "Exception.h"

#include <cstddef>
#include <vector>

class EJPEG : public calc::Exception {
public:
    using calc::Exception::Exception;
    const char* className() const override { return "EJPEG"; }
};

namespace picture {

// Four bytes a pixel, the fourth unused; the order each shell's bitmaps take.
enum class PixelOrder { RGBX, BGRX };

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // rows top to bottom, width * 4 bytes each
};

// Throws EJPEG with libjpeg's message for data that is not a complete,
// sound JPEG: a truncated or corrupt picture is refused, never half shown.
DecodedPicture DecodeJpeg(const unsigned char* bytes, std::size_t size, PixelOrder order);

} // namespace picture
