#pragma once
// Facts of a window's layout that Qt's form loader leaves out: it sizes a
// top-level window from its layout but does not place it.
#include <QPoint>
#include <QString>

// The top-left corner the layout gives its window; the origin when the
// layout has none. A layout that cannot be read stops the program.
QPoint DesignedPosition(const QString& layoutResource);
