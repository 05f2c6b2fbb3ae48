/*
 * Reads a window's designed top-left corner from its layout XML. DesignedPosition opens the
 * resource and turns an unreadable file or malformed XML into calc::Exception. readTopLevelCorner
 * scans for the first geometry property.
 */
#include "FormLayout.h"

#include "Exception.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// The first geometry property of the layout is its window's own.
QPoint readTopLevelCorner(QXmlStreamReader& reader)
{
    // Reset at each property element, so only x and y inside a geometry property count; x 120 then
    // y 80 return QPoint(120, 80).
    bool inGeometry = false;
    int x = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("property"))
            inGeometry = reader.attributes().value(QLatin1String("name")) == QLatin1String("geometry");
        else if (inGeometry && reader.name() == QLatin1String("x"))
            x = reader.readElementText().toInt();
        else if (inGeometry && reader.name() == QLatin1String("y"))
            return QPoint(x, reader.readElementText().toInt());
    }
    // No y was found: the origin. A parse error is left for the caller's hasError.
    return {};
}

} // namespace

QPoint DesignedPosition(const QString& layoutResource)
{
    QFile file(layoutResource);
    if (!file.open(QIODevice::ReadOnly))
        throw calc::Exception(("Cannot read the layout " + layoutResource).toStdString());
    QXmlStreamReader reader(&file);
    const QPoint corner = readTopLevelCorner(reader);
    if (reader.hasError())
        throw calc::Exception(("Cannot read the layout " + layoutResource + ": " + reader.errorString()).toStdString());
    return corner;
}
