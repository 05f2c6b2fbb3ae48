#pragma once
// Decodes a JPEG held in memory with libjpeg into a QImage.
#include "Exception.h"

#include <QByteArray>
#include <QImage>

class EJPEG : public calc::Exception {
public:
    using calc::Exception::Exception;
    const char* className() const override { return "EJPEG"; }
};

// Throws EJPEG with libjpeg's message for data that is not a complete,
// sound JPEG: a truncated or corrupt picture is refused, never half shown.
QImage DecodeJpeg(const QByteArray& data);
