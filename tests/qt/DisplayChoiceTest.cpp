// Which display pricecalc starts on, and the one line when there is none.
#include "DisplayChoice.h"

#include <QtTest>

#include <set>

// Lets QTest data columns hold std::optional<std::string> values.
Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {

// An empty optional stands for an absent environment variable, which is not the same as one set to
// an empty string.
std::optional<std::string> unset;
std::optional<std::string> set(const char* value) { return std::string(value); }

} // namespace

class DisplayChoiceTest : public QObject {
    Q_OBJECT

private slots:
    // The first three columns give the qpa, X11 and Wayland settings; the expected failure is
    // compared through value_or(""), so an empty failure means ChooseDisplay reported none.
    void choice_data()
    {
        QTest::addColumn<std::optional<std::string>>("qpa");
        QTest::addColumn<std::optional<std::string>>("x11");
        QTest::addColumn<std::optional<std::string>>("wayland");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("failure");
        // Reachable below: X display ":1" and Wayland socket "wayland-1".
        QTest::newRow("X alone") << unset << set(":1") << unset << "xcb" << "";
        QTest::newRow("a Wayland session with Xwayland runs on X") << unset << set(":1") << set("wayland-1")
                                                                   << "xcb" << "";
        QTest::newRow("Wayland without X") << unset << unset << set("wayland-1") << "wayland" << "";
        QTest::newRow("a dead X display falls back to Wayland") << unset << set(":9") << set("wayland-1")
                                                                << "wayland" << "";
        QTest::newRow("nothing set") << unset << unset << unset << ""
                                     << "pricecalc: cannot open display (none set)";
        QTest::newRow("a dead X display") << unset << set(":9") << unset << ""
                                          << "pricecalc: cannot open display :9";
        QTest::newRow("a dead Wayland socket") << unset << unset << set("wayland-9") << ""
                                               << "pricecalc: cannot open display wayland-9";
        QTest::newRow("both dead: the X display is named") << unset << set(":9") << set("wayland-9") << ""
                                                           << "pricecalc: cannot open display :9";
        // When the user has named a platform, the expected platform is empty, so the choice is
        // left to that setting.
        QTest::newRow("the user's wayland stands") << set("wayland") << set(":1") << set("wayland-1") << "" << "";
        QTest::newRow("the user's xcb on a dead display") << set("xcb") << set(":9") << set("wayland-1") << ""
                                                          << "pricecalc: cannot open display :9";
        // Without a socket name the probe is asked about "wayland-0", which is not in the
        // reachable set, so the choice fails and names it.
        QTest::newRow("the user's wayland without a socket name tries wayland-0")
            << set("wayland") << set(":1") << unset << "" << "pricecalc: cannot open display wayland-0";
        // wayland-9 is dead, but xcb on ":1" is reachable, so the list as a whole succeeds.
        QTest::newRow("a list fails only when every entry does")
            << set("wayland;xcb") << set(":1") << set("wayland-9") << "" << "";
        QTest::newRow("a list of dead displays names the first")
            << set("wayland;xcb") << set(":9") << set("wayland-9") << ""
            << "pricecalc: cannot open display wayland-9";
        QTest::newRow("other platforms are Qt's to judge") << set("offscreen") << unset << unset << "" << "";
    }

    void choice()
    {
        QFETCH(std::optional<std::string>, qpa);
        QFETCH(std::optional<std::string>, x11);
        QFETCH(std::optional<std::string>, wayland);
        QFETCH(QString, platform);
        QFETCH(QString, failure);
        const std::set<std::string> reachable = {":1", "wayland-1"};
        // The same lambda serves as both probes, so only ":1" and "wayland-1" count as live,
        // whichever kind of display is asked about.
        const auto probe = [&reachable](const std::string& name) { return reachable.count(name) > 0; };
        const DisplayChoice choice = ChooseDisplay({qpa, x11, wayland}, probe, probe);
        QCOMPARE(QString::fromStdString(choice.platform), platform);
        QCOMPARE(QString::fromStdString(choice.failure.value_or("")), failure);
    }

    // The probes connect for real: nothing listens on these.
    void probesFailOnDeadDisplays()
    {
        // XDG_RUNTIME_DIR points at an empty temporary directory, so no Wayland socket can be
        // found there, whatever the host machine runs.
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        QVERIFY(!WaylandDisplayReachable("wayland-dead"));
        // An absolute path to a file that does not exist must also fail.
        QVERIFY(!WaylandDisplayReachable(runtime.filePath(QStringLiteral("no-socket")).toStdString()));
        QVERIFY(!X11DisplayReachable(":4242"));
    }
};

// No QApplication object is created, so these tests need no display.
QTEST_APPLESS_MAIN(DisplayChoiceTest)

#include "DisplayChoiceTest.moc"
