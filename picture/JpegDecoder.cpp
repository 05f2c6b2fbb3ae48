#include "JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>

namespace picture {

namespace {

// libjpeg reports errors through a callback that must not return; it jumps
// back to decode(), which creates no C++ object between setjmp and longjmp.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void failDecoding(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// Warnings (corrupt data, a premature end) would leave grey filler in the
// picture: they fail the decoding as errors do.
void failOnWarning(j_common_ptr info, int level)
{
    if (level < 0)
        failDecoding(info);
}

// Returns false with the message in errors.message when libjpeg fails. The
// picture's storage is made before the jump target, so the jump skips no
// destructor.
bool decode(const unsigned char* bytes, unsigned long size, PixelOrder order, DecodedPicture* picture,
            ErrorManager* errors)
{
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&errors->base);
    errors->base.error_exit = failDecoding;
    errors->base.emit_message = failOnWarning;
    if (setjmp(errors->escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = order == PixelOrder::RGBX ? JCS_EXT_RGBX : JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    picture->width = static_cast<int>(info.output_width);
    picture->height = static_cast<int>(info.output_height);
    picture->pixels.resize(std::size_t{info.output_width} * info.output_height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture->pixels.data() + std::size_t{info.output_scanline} * info.output_width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

DecodedPicture DecodeJpeg(const unsigned char* bytes, std::size_t size, PixelOrder order)
{
    if (bytes == nullptr || size == 0)
        throw EJPEG("JPEG error: empty picture data");
    DecodedPicture picture;
    ErrorManager errors{};
    if (!decode(bytes, static_cast<unsigned long>(size), order, &picture, &errors))
        throw EJPEG(std::string("JPEG error: ") + errors.message);
    return picture;
}

} // namespace picture
