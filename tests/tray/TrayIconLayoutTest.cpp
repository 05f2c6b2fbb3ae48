// The tray icon's layout data: applied in order while loading, references
// resolved after every line, and every fault of the data refused loudly.
#include "ImageList.h"
#include "TrayFakes.h"
#include "TrayIcon.h"
#include "TrayIconLayout.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TrayIconLayoutTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    std::unique_ptr<TComponent> form;
    RecordingNotificationArea area;
    FakeHost host;
    TTrayIcon* tray = nullptr;
    RecordingPopupMenu* menu = nullptr;
    TImageList* images = nullptr;

    QString write(const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral("layout.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the layout fixture");
        file.write(text);
        return path;
    }

private slots:
    void init()
    {
        area = RecordingNotificationArea();
        host = FakeHost();
        form = std::make_unique<TComponent>(nullptr);
        tray = new TTrayIcon(form.get(), host, area);
        tray->Name = QStringLiteral("TrayIcon1");
        images = new TImageList(form.get(), QStringLiteral(":/imagelists/ImageList2.txt"));
        images->Name = QStringLiteral("ImageList2");
        menu = new RecordingPopupMenu(form.get(), host.log);
        menu->Name = QStringLiteral("PopupMenu1");
    }

    void cleanup() { form.reset(); }

    // The program's own layout: add, tip, first frame; every value in place.
    void programLayoutAppliesEveryProperty()
    {
        LoadTrayIconLayout(*tray, QStringLiteral(":/layouts/TrayIcon1.txt"));
        QCOMPARE(area.codes(), (std::vector<std::uint32_t>{NIM_ADD, NIM_MODIFY, NIM_MODIFY}));
        QCOMPARE(area.requests[1].tip(), ToCodePage936(QStringLiteral("产品价格计算器")));
        QCOMPARE(area.requests[2].data.hIcon.pixmap(16).toImage(), images->GetPixmap(0).toImage());
        QVERIFY(tray->Visible() && tray->Hide());
        QCOMPARE(tray->PopupMenu(), menu);
        QCOMPARE(tray->Icons(), images);
        QCOMPARE(tray->RestoreOn(), imLeftClickUp);
        QCOMPARE(tray->PopupMenuOn(), imRightClickUp);
        QCOMPARE(tray->AnimateInterval(), 2000);
        QVERIFY(tray->Animate() && tray->TimerEnabled());
        QVERIFY(!(tray->ComponentState & csLoading));
    }

    // Animate before Icons counts only because the component is loading.
    void animateBeforeIconsHoldsWhileLoading()
    {
        LoadTrayIconLayout(*tray, write("Visible = True\nAnimate = True\nIcons = ImageList2\n"));
        QVERIFY(tray->Animate());
        QVERIFY(tray->TimerEnabled());
    }

    void noNotificationAreaIsNoFault()
    {
        area.refuseAdd = true;
        LoadTrayIconLayout(*tray, write("Visible = True\nHint = tip\n"));
        QVERIFY(tray->Visible());
        QCOMPARE(tray->Hint(), QStringLiteral("tip"));
        QVERIFY(!tray->InNotificationArea());
    }

    void faultsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown property") << QByteArray("Visible = True\nBlink = True\n")
                                          << "line 2 (TrayIcon1.Blink): the component has no property 'Blink'";
        QTest::newRow("unknown trigger name") << QByteArray("RestoreOn = imLeftClick\n")
                                              << "(TrayIcon1.RestoreOn): 'imLeftClick' is not a TTrayIconMessage";
        QTest::newRow("trigger names are case-sensitive") << QByteArray("PopupMenuOn = imrightclickup\n")
                                                          << "'imrightclickup' is not a TTrayIconMessage";
        QTest::newRow("not a Boolean") << QByteArray("Hide = yes\n") << "'yes' is not True or False";
        QTest::newRow("not an integer") << QByteArray("AnimateInterval = 2s\n") << "'2s' is not an integer";
        QTest::newRow("a line without a value") << QByteArray("# comment\nVisible\n")
                                                << "line 2: 'Visible' is not 'Property = value'";
        QTest::newRow("no such component") << QByteArray("Icons = ImageList9\n")
                                           << "no component of that kind is named 'ImageList9'";
        QTest::newRow("a component of the wrong kind") << QByteArray("PopupMenu = ImageList2\n")
                                                       << "no component of that kind is named 'ImageList2'";
    }

    void faultsAreRefused()
    {
        QFETCH(QByteArray, layout);
        QFETCH(QString, message);
        try {
            LoadTrayIconLayout(*tray, write(layout));
            QFAIL("the layout was accepted");
        } catch (const EReadError& error) {
            const QString text = QString::fromStdString(error.message());
            QVERIFY2(text.startsWith(QStringLiteral("Error reading ")) && text.contains(message), qPrintable(text));
            QCOMPARE(QLatin1String(error.className()), QLatin1String("EReadError"));
        }
    }

    void unreadableFileIsRefused()
    {
        const QString missing = dir.filePath(QStringLiteral("missing.txt"));
        try {
            LoadTrayIconLayout(*tray, missing);
            QFAIL("a missing layout was accepted");
        } catch (const EReadError& error) {
            QVERIFY(QString::fromStdString(error.message()).contains(missing));
        }
        QVERIFY(area.requests.empty());
    }

    void everyTriggerNameMapsBothWays()
    {
        for (int ordinal = imClick; ordinal <= imNone; ++ordinal) {
            const auto member = static_cast<TTrayIconMessage>(ordinal);
            const std::string_view name = TrayIconMessageName(member);
            QVERIFY(name.starts_with("im"));
            QCOMPARE(TrayIconMessageFromName(name), std::optional<TTrayIconMessage>(member));
        }
        QCOMPARE(TrayIconMessageFromName("imMiddleClickUp"), std::nullopt);
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(pricecalc);
    TrayIconLayoutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TrayIconLayoutTest.moc"
