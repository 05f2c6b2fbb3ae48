/*
 * A proxy style that draws a menu-bar item's small icon and its caption side by side. Both
 * overrides act only on menu-bar items that have an icon and a non-empty caption, and hand every
 * other case to the base style unchanged. sizeFromContents reserves room for the picture, the gap
 * and the caption. drawControl lets the base style paint a stripped copy of the item, then draws
 * the picture and the caption centred as one block.
 */
#include "MenuBarStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

constexpr int kPictureGap = 3; // between the picture and the caption

const QStyleOptionMenuItem* pictureItem(const QStyleOption* option)
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    return item != nullptr && !item->icon.isNull() && !item->text.isEmpty() ? item : nullptr;
}

} // namespace

QSize MenuBarPictureStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                            const QSize& contentsSize, const QWidget* widget) const
{
    const QStyleOptionMenuItem* item = type == CT_MenuBarItem ? pictureItem(option) : nullptr;
    if (item == nullptr)
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    const int picture = pixelMetric(PM_SmallIconSize, option, widget);
    const QSize caption = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
    // The width adds the picture, the gap and the caption; the height is the taller of the two.
    // For example, a 16 px icon and a 40×13 caption give 59×16, which the base style then pads.
    const QSize both(picture + kPictureGap + caption.width(), std::max(picture, caption.height()));
    return QProxyStyle::sizeFromContents(type, option, both, widget);
}

void MenuBarPictureStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const
{
    const QStyleOptionMenuItem* item = element == CE_MenuBarItem ? pictureItem(option) : nullptr;
    if (item == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The base style paints the item's background and highlight; the picture
    // and the caption go on top, side by side and centred together.
    QStyleOptionMenuItem background = *item;
    // Clearing the icon and text keeps the base style from drawing either of them itself.
    background.icon = QIcon();
    background.text.clear();
    QProxyStyle::drawControl(element, &background, painter, widget);

    const int extent = pixelMetric(PM_SmallIconSize, option, widget);
    const QSize caption = item->fontMetrics.size(Qt::TextShowMnemonic, item->text);
    const int width = extent + kPictureGap + caption.width();
    // Centres the combined block horizontally: a 59 px block in an 80 px item starts 10 px in.
    const QRect content(item->rect.x() + (item->rect.width() - width) / 2, item->rect.y(), width, item->rect.height());
    const bool enabled = item->state.testFlag(State_Enabled);
    const QPixmap picture = item->icon.pixmap(QSize(extent, extent), painter->device()->devicePixelRatio(),
                                              enabled ? QIcon::Normal : QIcon::Disabled);
    drawItemPixmap(painter, QRect(content.left(), content.top(), extent, content.height()), Qt::AlignCenter, picture);

    int alignment = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    // Mnemonic underlines are hidden when the style says shortcuts are not underlined.
    if (!styleHint(SH_UnderlineShortcut, item, widget))
        alignment |= Qt::TextHideMnemonic;
    const QRect text(content.left() + extent + kPictureGap, content.top(), caption.width(), content.height());
    // The highlighted text colour is used only while the item is both selected and pressed.
    const bool highlighted = item->state.testFlag(State_Selected) && item->state.testFlag(State_Sunken);
    drawItemText(painter, text, alignment, item->palette, enabled, item->text,
                 highlighted ? QPalette::HighlightedText : QPalette::ButtonText);
}
