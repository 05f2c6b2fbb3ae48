// The layout fonts where the screen scales the layout (run with QT_SCALE_FACTOR=2
// and, for comparison, without it).
#include "qt/Application.h"
#include "LayoutFonts.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// Height in device pixels of the ink of a text drawn in the font at the
// application's scale.
int inkHeight(const QFont& font, const QString& text)
{
    const qreal ratio = qApp->devicePixelRatio();
    QImage image(QSize(200, 40) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 200, 40), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < top ? 0 : bottom - top + 1;
}

} // namespace

class ScaledFontsTest : public QObject {
    Q_OBJECT

private slots:
    // Chinese text keeps its size relative to the layout: at twice the scale
    // its ink is about twice as tall, not the 12 px bitmaps left small.
    void chineseTextScalesWithTheLayout()
    {
        const qreal ratio = qApp->devicePixelRatio();
        const int height = inkHeight(LayoutFont(QStringLiteral("宋体 12px")), QStringLiteral("含税单价箱数"));
        QVERIFY2(height >= 9 * ratio && height <= 13 * ratio,
                 qPrintable(QStringLiteral("ink %1 px at scale %2").arg(height).arg(ratio)));
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    ScaledFontsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScaledFontsTest.moc"
