#pragma once
// A component holding a list of 16 x 16 images, read from a resource that
// names one image a line. An image with a twice as large version beside it
// (name@2x.png) draws that one where a pixel is two or more on the screen.
#include "Component.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QVector>

class TImageList : public TComponent {
public:
    TImageList(TComponent* owner, const QString& listResource);

    int Count() const { return static_cast<int>(images_.size()); }
    // The image at index as an icon; a null icon outside the list.
    QIcon GetIcon(int index) const;
    QPixmap GetPixmap(int index) const;

private:
    QVector<QPixmap> images_;
    QVector<QIcon> icons_;
};
