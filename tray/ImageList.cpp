#include "ImageList.h"

#include <QFile>

TImageList::TImageList(TComponent* owner, const QString& listResource) : TComponent(owner)
{
    QFile list(listResource);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line).trimmed();
        if (!path.isEmpty())
            images_.append(QPixmap(QStringLiteral(":/") + path));
    }
}

QIcon TImageList::GetIcon(int index) const
{
    return index >= 0 && index < Count() ? QIcon(images_[index]) : QIcon();
}

QPixmap TImageList::GetPixmap(int index) const
{
    return index >= 0 && index < Count() ? images_[index] : QPixmap();
}
