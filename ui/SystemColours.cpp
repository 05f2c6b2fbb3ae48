#include "SystemColours.h"

#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include <array>
#include <utility>

namespace {

constexpr const char* kPropertyName = "systemColour";

const std::array<std::pair<const char*, QRgb>, 4> kScheme = {{
    {"clInactiveCaptionText", qRgb(216, 228, 248)},
    {"clScrollBar", qRgb(212, 208, 200)},
    {"clMenu", qRgb(255, 255, 255)},
    {"clBtnFace", qRgb(236, 233, 216)},
}};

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
    for (const auto& [schemeName, rgb] : kScheme)
        if (name == QLatin1String(schemeName))
            return QColor(rgb);
    return {};
}

void applySystemColours(QWidget* root)
{
    paint(root);
    for (QWidget* child : root->findChildren<QWidget*>())
        paint(child);
}
