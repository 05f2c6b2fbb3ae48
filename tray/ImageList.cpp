#include "ImageList.h"

#include "PngPicture.h"

#include <QFile>
#include <QFileInfo>

TImageList::TImageList(TComponent* owner, const QString& listResource) : TComponent(owner)
{
    QFile list(listResource);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line).trimmed();
        if (path.isEmpty())
            continue;
        const QString resource = QStringLiteral(":/") + path;
        images_.append(LoadPngPicture(resource));
        QIcon icon(images_.back());
        const QString large = QFileInfo(resource).path() + QLatin1Char('/') + QFileInfo(resource).completeBaseName()
                              + QStringLiteral("@2x.") + QFileInfo(resource).suffix();
        // Qt reads an @2x file as two device pixels to a pixel; the icon
        // wants its pixel size, to pick it where 32 device pixels are asked.
        if (QFile::exists(large)) {
            QPixmap pixmap = LoadPngPicture(large);
            pixmap.setDevicePixelRatio(1);
            icon.addPixmap(pixmap);
        }
        icons_.append(icon);
    }
}

QIcon TImageList::GetIcon(int index) const
{
    return index >= 0 && index < Count() ? icons_[index] : QIcon();
}

QPixmap TImageList::GetPixmap(int index) const
{
    return index >= 0 && index < Count() ? images_[index] : QPixmap();
}
