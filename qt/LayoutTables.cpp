/*
 * Reads a layout table resource whole and passes its bytes and name to the shared parser.
 */
#include "LayoutTables.h"

#include "Exception.h"

#include <QFile>

form::LayoutTable ReadLayoutTable(const QString& resource)
{
    QFile file(resource);
    // A resource that cannot be opened throws, naming its path.
    if (!file.open(QIODevice::ReadOnly))
        throw calc::Exception(("Cannot read the layout table " + resource).toStdString());
    const QByteArray text = file.readAll();
    return form::ParseLayoutTable(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                  resource.toStdString());
}
