/*
 * Maps colour names to the layout table's RGB values, built once on first use, and paints every
 * widget that carries the colour-name property with that colour.
 */
#include "SystemColours.h"

#include "Exception.h"
#include "Layout.generated.h"

#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include <map>

namespace {

constexpr const char* kPropertyName = "systemColour";

// The scheme's table, from the layout data.
const std::map<QString, QColor>& scheme()
{
    static const std::map<QString, QColor> table = [] {
        // emplace keeps the first row where a name repeats.
        std::map<QString, QColor> colours;
        for (const layout::SystemColour& colour : layout::kSystemColours)
            colours.emplace(QString::fromUtf8(colour.name.data(), static_cast<qsizetype>(colour.name.size())),
                            QColor::fromRgb(colour.rgb));
        return colours;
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
    // Edits take the colour as the background of their text area; other widgets take it as the
    // window background.
    palette.setColor(qobject_cast<QLineEdit*>(widget) ? QPalette::Base : QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto-fill, the Window role is not drawn behind plain widgets.
    widget->setAutoFillBackground(true);
}

} // namespace

QColor systemColour(const QString& name)
{
    const auto found = scheme().find(name);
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
