// The converted Song face against the PCF it comes from: the same bitmaps,
// advances and line, and the program takes the file where it is installed.
#include "Application.h"
#include "LayoutFonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QtTest>

namespace {

QFont songAt12(const QString& family)
{
    QFont font(family);
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// One line of text drawn in black on white, wide enough for every glyph.
QImage drawn(const QString& text, const QFont& font)
{
    QImage image(text.size() * 14 + 8, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(4, 15, text);
    return image;
}

// The program's texts, and a stride through the common ideographs, full-width
// forms and punctuation: a few thousand characters the window can show.
QString sampleText()
{
    QString text = QString::fromUtf8("产品价格计算器菜单含税单价退税率增值税率每箱数量箱数利润率国内运杂费和汇率"
                                     "国外运杂费和保险费率保险加成率佣金率：，。！（）、％%。(A)0123456789.");
    for (char32_t code = 0x4E00; code <= 0x9FA5; code += 5)
        text += QChar(static_cast<char16_t>(code));
    for (char32_t code = 0xFF01; code <= 0xFF5E; ++code)
        text += QChar(static_cast<char16_t>(code));
    for (char32_t code = 0x3000; code <= 0x3017; ++code)
        text += QChar(static_cast<char16_t>(code));
    return text;
}

} // namespace

class SongBitmapFontTest : public QObject {
    Q_OBJECT

    QString pcfFamily;

private slots:
    void initTestCase()
    {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf"));
        QVERIFY(id >= 0);
        pcfFamily = QFontDatabase::applicationFontFamilies(id).value(0);
        QCOMPARE(pcfFamily, QString::fromUtf8(kSongFace));
    }

    // Where the converted face is installed beside the program it is the one
    // drawn; the test command runs this suite both with and without it.
    void theInstalledFileIsTakenWhereItIs()
    {
        const QByteArray expected = qgetenv("PRICECALC_TEST_EXPECTED_SONG_FACE");
        QVERIFY2(!expected.isEmpty(), "the test command names the face it expects");
        QCOMPARE(SongFace(), QString::fromUtf8(expected));
    }

    void everyGlyphIsThePcfsBitmap()
    {
        if (SongFace() != QString::fromUtf8(kInstalledSongFace))
            QSKIP("the converted face is not installed beside this suite");
        const QFont converted = songAt12(SongFace());
        const QFont original = songAt12(pcfFamily);
        QCOMPARE(QRawFont::fromFont(converted).familyName(), SongFace());
        QCOMPARE(QRawFont::fromFont(original).familyName(), pcfFamily);
        const QString text = sampleText();
        const int chunk = 64;
        for (int start = 0; start < text.size(); start += chunk) {
            const QString part = text.mid(start, chunk);
            const QImage a = drawn(part, converted), b = drawn(part, original);
            QVERIFY2(a == b, qPrintable(QStringLiteral("glyphs differ in: ") + part));
        }
    }

    void theLineIsThePcfsLine()
    {
        if (SongFace() != QString::fromUtf8(kInstalledSongFace))
            QSKIP("the converted face is not installed beside this suite");
        const QFontMetrics converted(songAt12(SongFace())), original(songAt12(pcfFamily));
        QCOMPARE(converted.ascent(), 12);
        QCOMPARE(converted.descent(), 3);
        QCOMPARE(converted.height(), original.height());
        QCOMPARE(converted.ascent(), original.ascent());
        QCOMPARE(converted.horizontalAdvance(sampleText()), original.horizontalAdvance(sampleText()));
    }
};

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    SongBitmapFontTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SongBitmapFontTest.moc"
