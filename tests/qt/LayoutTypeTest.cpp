// The type of the window and the dialogs: the faces and metrics the layouts
// are drawn for, and every caption's ink inside its label.
#include "qt/Application.h"
#include "Formula.h"
#include "QtTrayParts.h"
#include "LayoutFonts.h"
#include "QtNotificationArea.h"
#include "TrayFakes.h"
#include "qt/Unit1.h"
#include "about.h"
#include "ui_Formula.h"
#include "ui_InfoDialog.h"
#include "ui_Unit1.h"
#include "ui_about.h"

#include <QDir>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <QtTest>

namespace {

// The families the glyphs of text come from in font, one per run.
QStringList familiesDrawing(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns())
        families << run.rawFont().familyName();
    return families;
}

bool isInk(QRgb pixel, QRgb background) { return pixel != background; }

// A label drawn by itself with room below, above and to the right: a label
// clips its text to its contents rectangle, so that grows, keeping its left
// edge and its centre, and what the label would clip shows outside. (The
// captions are left-aligned: their text starts where it did.)
constexpr int kRoom = 12;

QImage drawnWithRoom(QLabel& label)
{
    const QRect geometry = label.geometry();
    label.setGeometry(geometry.adjusted(0, -kRoom, kRoom, kRoom));
    const QImage grown = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    label.setGeometry(geometry);
    QImage image(grown.size() + QSize(kRoom, 0), QImage::Format_RGB32);
    image.fill(label.palette().color(label.backgroundRole()));
    QPainter(&image).drawImage(kRoom, 0, grown);
    return image;
}

QRect inkBox(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixel(x, y), background))
                box |= QRect(x, y, 1, 1);
    return box;
}

QString artifactDirectory()
{
    // The test command may ask for the pictures elsewhere, to compare runs.
    const QString directory = qEnvironmentVariableIsSet("PRICECALC_TEST_ARTIFACTS")
                                  ? qEnvironmentVariable("PRICECALC_TEST_ARTIFACTS")
                                  : QStringLiteral(PRICECALC_TEST_ARTIFACTS);
    QDir().mkpath(directory);
    return directory;
}

} // namespace

class LayoutTypeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        auto* application = TApplication::Instance();
        Form1 = application->CreateForm<TForm1>();
        aboutfrm = application->CreateForm<Taboutfrm>();
        Formulafrm = application->CreateForm<TFormulafrm>();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void windowFontHasTheLayoutsLineHeight()
    {
        const QFontMetrics metrics(Form1->font());
        QCOMPARE(metrics.height(), 13);
        QCOMPARE(QFontMetrics(Form1->ui->Label16->font()).horizontalAdvance(QLatin1Char('%')), 8);
        QCOMPARE(QFontMetrics(QApplication::font()).height(), 13); // menus, tooltips, message boxes
    }

    // Every control's Chinese text, wherever its font comes from, is drawn
    // in the one Song face.
    void chineseTextComesFromTheSongFace_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("text");
        QTest::newRow("window label") << Form1->ui->Label1->font() << "FOB价格：";
        QTest::newRow("panel label") << Form1->ui->Label4->font() << "含税单价(A)";
        QTest::newRow("per mille") << Form1->ui->Label20->font() << "%。";
        QTest::newRow("menu bar") << Form1->ui->MainMenu1->font() << "菜单(M)";
        QTest::newRow("menu") << Form1->ui->N2->font() << "公式(F)";
        QTest::newRow("tray menu") << QApplication::font("QMenu") << "关于(A)";
        QTest::newRow("tooltip") << QToolTip::font() << "产品价格计算器";
        QTest::newRow("message box") << QApplication::font("QMessageBox") << "各项的值均不能为空，请重新输入！";
        QTest::newRow("dialog") << aboutfrm->font() << "版本号：V1.0";
        QTest::newRow("dialog button") << aboutfrm->sharedUi->BitBtn1->font() << "确定";
        QTest::newRow("formula label") << Formulafrm->ui->Label2->font() << "1、FOB价格公式：";
    }

    void chineseTextComesFromTheSongFace()
    {
        QFETCH(QFont, font);
        QFETCH(QString, text);
        QString chinese;
        for (QChar c : text)
            if (c.unicode() >= 0x3000)
                chinese += c;
        const QStringList families = familiesDrawing(chinese, font);
        QVERIFY(!families.isEmpty());
        for (const QString& family : families)
            QCOMPARE(family, SongFace());
    }

    // 宋体 at 12 px: Chinese from the Song face's 12 px bitmaps, Latin
    // letters half as wide, as the labels were sized for.
    void songLabelsHaveThe12PixelBitmapsAndHalfWidthLatin()
    {
        for (const QFont& font : {Form1->ui->Label4->font(), aboutfrm->ui->Label2->font()}) {
            QTextLayout layout(QStringLiteral("价"), font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QRawFont song = layout.glyphRuns().value(0).rawFont();
            QCOMPARE(song.familyName(), SongFace());
            QCOMPARE(song.pixelSize(), 12.0);
            const QFontMetrics metrics(font);
            QCOMPARE(metrics.horizontalAdvance(QStringLiteral("价")), 12);
            QCOMPARE(metrics.horizontalAdvance(QStringLiteral("(A)")), 18);
        }
    }

    // Each caption drawn with room around it must leave no ink outside its
    // label, and match what the label itself draws, so that nothing is clipped.
    void captionInkStaysInsideItsLabel_data()
    {
        QTest::addColumn<QLabel*>("label");
        const QList<QWidget*> forms = {Form1, aboutfrm, Formulafrm};
        for (QWidget* form : forms)
            for (QLabel* label : form->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    QTest::addRow("%s %s", form->metaObject()->className(), qPrintable(label->objectName())) << label;
    }

    void captionInkStaysInsideItsLabel()
    {
        QFETCH(QLabel*, label);
        QVERIFY(label->alignment().testFlag(Qt::AlignLeft)); // what drawnWithRoom relies on
        const QRgb background = label->palette().color(label->backgroundRole()).rgb();
        const QImage free = drawnWithRoom(*label);
        const QString name = QString::fromLatin1(label->window()->metaObject()->className()) + QLatin1Char('-')
                             + label->objectName();
        free.scaled(free.size() * 4).save(artifactDirectory() + QStringLiteral("/label-%1.png").arg(name));
        const QRect ink = inkBox(free, background);
        const QRect inside(QPoint(kRoom, kRoom), label->size());
        QVERIFY2(!ink.isEmpty(), qPrintable(label->text()));
        QVERIFY2(inside.contains(ink), qPrintable(QStringLiteral("%1 %2: ink %3,%4 %5x%6 in a %7x%8 label")
                                                      .arg(name, label->text())
                                                      .arg(ink.x() - kRoom).arg(ink.y() - kRoom)
                                                      .arg(ink.width()).arg(ink.height())
                                                      .arg(label->width()).arg(label->height())));
    }

    // The menu bar's item shows image 3 of ImageList1 and, right of it, its
    // caption; the access key still opens the menu.
    void menuBarItemShowsItsPictureBesideItsCaption()
    {
        QMenuBar* bar = Form1->ui->MainMenu1;
        const QRect item = bar->actionGeometry(Form1->ui->N2->menuAction());
        const QImage shot = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage picture = Form1->ImageList1()->GetPixmap(3).toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = shot.pixel(item.right() - 1, item.top() + 1);
        // The picture's opaque pixels, found at one place inside the item.
        QPoint found(-1, -1);
        for (int y = item.top(); y + picture.height() <= item.bottom() + 1 && found.x() < 0; ++y)
            for (int x = item.left(); x + picture.width() <= item.right() + 1 && found.x() < 0; ++x) {
                bool same = true;
                for (int py = 0; py < picture.height() && same; ++py)
                    for (int px = 0; px < picture.width() && same; ++px)
                        if (qAlpha(Form1->ImageList1()->GetPixmap(3).toImage().pixel(px, py)) == 255)
                            same = shot.pixel(x + px, y + py) == picture.pixel(px, py);
                if (same)
                    found = QPoint(x, y);
            }
        QVERIFY2(found.x() >= 0, "image 3 is not drawn in the menu-bar item");
        const QRect rightOfPicture(found.x() + picture.width(), item.top(), item.right() - found.x() - picture.width(),
                                   item.height());
        const QImage caption = shot.copy(rightOfPicture);
        const int width = QFontMetrics(bar->font()).size(Qt::TextShowMnemonic, Form1->ui->N2->title()).width();
        QVERIFY(inkBox(caption, background).width() >= width - 2);
        shot.scaled(shot.size() * 4).save(artifactDirectory() + QStringLiteral("/menu-bar.png"));

        QVERIFY(!Form1->ui->N2->isVisible());
        QTest::keyClick(Form1, Qt::Key_M, Qt::AltModifier);
        QTRY_VERIFY(Form1->ui->N2->isVisible());
        Form1->ui->N2->close();
    }

    // The screenshots a person looks at: the window and both dialogs at 1x.
    void screenshots()
    {
        const QList<QWidget*> forms = {Form1, aboutfrm, Formulafrm};
        for (QWidget* form : forms) {
            const QImage shot = form->grab().toImage();
            QCOMPARE(shot.devicePixelRatio(), 1.0);
            QVERIFY(shot.save(artifactDirectory() + QStringLiteral("/%1.png").arg(QString::fromLatin1(form->metaObject()->className()))));
        }
    }
};

int main(int argc, char** argv)
{
    RecordingNotificationArea notificationArea; // outlives the forms the application owns
    TApplication application(argc, argv);
    SetShellNotificationArea(&notificationArea);
    LayoutTypeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LayoutTypeTest.moc"
