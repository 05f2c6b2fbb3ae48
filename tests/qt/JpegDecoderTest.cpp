// The banner decoder: the embedded picture, and damaged pictures refused
// with an error instead of a crash or garbage (built with ASan and UBSan).
#include "JpegImage.h"

#include <QFile>
#include <QtTest>

class JpegDecoderTest : public QObject {
    Q_OBJECT

private:
    QByteArray banner;

private slots:
    void initTestCase()
    {
        // PRICECALC_BANNER_PATH is a macro given at build time; the banner bytes are kept for the
        // damaged variants below.
        QFile file(QStringLiteral(PRICECALC_BANNER_PATH));
        QVERIFY(file.open(QIODevice::ReadOnly));
        banner = file.readAll();
    }

    void embeddedBannerDecodesTo248By77()
    {
        const QImage image = DecodeJpeg(banner);
        QCOMPARE(image.size(), QSize(248, 77));
        // Not a flat fill: the picture has its drawing.
        QVERIFY(image.pixelColor(5, 5) != image.pixelColor(124, 30));
    }

    void damagedPicturesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a JPEG") << QByteArray("GIF89a this is something else entirely");
        QTest::newRow("header only") << banner.left(200);
        QTest::newRow("truncated half way") << banner.left(banner.size() / 2);
        QTest::newRow("cut before the end marker") << banner.left(banner.size() - 2);
        QByteArray scrambled = banner;
        // Starting at offset 700, every 37th byte (700, 737, 774, …) becomes 0xFF, stopping 10
        // bytes before the end, so the end of the file stays intact.
        for (qsizetype i = 700; i < scrambled.size() - 10; i += 37)
            scrambled[i] = static_cast<char>(0xFF);
        QTest::newRow("corrupt scan data") << scrambled;
        QByteArray badMarker = banner;
        // Overwrites the fourth byte with 0x01.
        badMarker[3] = static_cast<char>(0x01);
        QTest::newRow("corrupt marker") << badMarker;
    }

    void damagedPicturesAreRefused()
    {
        QFETCH(QByteArray, data);
        // Decoding must throw EJPEG: any image that is returned fails the row, and any other
        // exception is not caught here.
        try {
            DecodeJpeg(data);
            QFAIL("a damaged picture was decoded");
        } catch (const EJPEG& error) {
            // The exception's what() is printed when the message does not have the expected
            // prefix.
            QVERIFY2(QString::fromStdString(error.message()).startsWith(QStringLiteral("JPEG error: ")),
                     error.what());
        }
    }
};

QTEST_GUILESS_MAIN(JpegDecoderTest)
#include "JpegDecoderTest.moc"
