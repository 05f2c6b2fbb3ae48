/*
 * Colours widgets from a named scheme, looked up in a table of name=colour rows that is parsed
 * once from a resource file. Any widget carrying a systemColour property gets that colour.
 * applySystemColours paints the root and all its descendants: a line edit gets its Base role set,
 * any other widget its Window role. Auto-fill is switched on so the colour shows.
 */
#include "SystemColours.h"

#include "Exception.h"

#include <QFile>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include <map>

namespace {

constexpr const char* kPropertyName = "systemColour";

// The scheme's table, read once from the resources.
const std::map<QString, QColor>& scheme()
{
    // Blank lines and # lines are skipped. A row must be exactly one name=colour pair with a valid
    // colour or parsing throws; "Window = #f0f0f0" gives key Window. emplace keeps the first row
    // of a repeated name.
    static const std::map<QString, QColor> table = [] {
        QFile file(QStringLiteral(":/layouts/SystemColours.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw calc::Exception("Cannot read the system colour table");
        std::map<QString, QColor> rows;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QString row = line.trimmed();
            if (row.isEmpty() || row.startsWith(QLatin1Char('#')))
                continue;
            const QStringList parts = row.split(QLatin1Char('='));
            const QColor colour(parts.value(1).trimmed());
            if (parts.size() != 2 || !colour.isValid())
                throw calc::Exception(("Bad row in the system colour table: " + row).toStdString());
            rows.emplace(parts[0].trimmed(), colour);
        }
        return rows;
    }();
    return table;
}

void paint(QWidget* widget)
{
    const QVariant name = widget->property(kPropertyName);
    if (!name.isValid())
        return;
    const QColor colour = systemColour(name.toString());
    QPalette palette = widget->palette();
    palette.setColor(qobject_cast<QLineEdit*>(widget) ? QPalette::Base : QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

QColor systemColour(const QString& name)
{
    const auto found = scheme().find(name);
    // An unknown name throws instead of falling back to a default colour.
    if (found == scheme().end())
        throw calc::Exception(("Unknown system colour " + name).toStdString());
    return found->second;
}

void applySystemColours(QWidget* root)
{
    paint(root);
    for (QWidget* child : root->findChildren<QWidget*>())
        paint(child);
}
