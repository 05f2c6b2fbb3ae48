#pragma once
// The banner as Qt draws it, decoded by the shared decoder.
#include "JpegDecoder.h"

#include <QByteArray>
#include <QImage>

// Throws EJPEG for data that is not a complete, sound JPEG.
QImage DecodeJpeg(const QByteArray& data);
