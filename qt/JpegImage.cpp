/*
 * Turns JPEG bytes into a QImage: the shared decoder yields RGBX pixels, which are copied row by
 * row into an RGBX8888 image.
 */
#include "JpegImage.h"

#include <cstring>

QImage DecodeJpeg(const QByteArray& data)
{
    const picture::DecodedPicture decoded =
        picture::DecodeJpeg(reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<std::size_t>(data.size()), picture::PixelOrder::RGBX);
    QImage image(decoded.width, decoded.height, QImage::Format_RGBX8888);
    // The decoded rows are packed RGBX, so a 100 px wide picture has 400-byte rows.
    const std::size_t rowBytes = std::size_t(decoded.width) * 4;
    for (int y = 0; y < decoded.height; ++y)
        std::memcpy(image.scanLine(y), decoded.pixels.data() + rowBytes * std::size_t(y), rowBytes);
    return image;
}
