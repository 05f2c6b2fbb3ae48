#pragma once
// Pictures of the program's own resources, all PNG.
#include <QPixmap>
#include <QString>

// The PNG picture at path, read once and shared after; a null picture when
// it cannot be read.
QPixmap LoadPngPicture(const QString& path);
