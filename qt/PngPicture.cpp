#include "PngPicture.h"

#include <QImage>
#include <QImageReader>
#include <QPixmapCache>

QPixmap LoadPngPicture(const QString& path)
{
    const QString key = QStringLiteral("pricecalc-png:") + path;
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    // Qt's own loader offers every file to each image format plugin before
    // its built-in PNG reader, which loads every plugin library at start;
    // these files are known to be PNG, so only that reader is asked.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return picture;
    picture = QPixmap::fromImage(image);
    QPixmapCache::insert(key, picture);
    return picture;
}
