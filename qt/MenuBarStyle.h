#pragma once
// The menu bar's items with their picture beside the caption, as a Windows
// menu bar draws an item that has an image. Qt's own styles draw either the
// picture or the caption of a menu-bar item, never both.
#include <QProxyStyle>

class MenuBarPictureStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};
