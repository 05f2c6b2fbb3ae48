// SIGTERM, SIGHUP and SIGINT reach the message loop through the pipe, and
// the first one leaves the default actions in place for any that follow.
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QtTest>

#include <csignal>

namespace {

bool hasDefaultAction(int signal)
{
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

} // namespace

class TerminationSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void eachSignalEndsTheLoopOnceAndLeavesTheDefaultAction_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void eachSignalEndsTheLoopOnceAndLeavesTheDefaultAction()
    {
        QFETCH(int, signal);
        int ends = 0;
        const TTerminationSignals signals_([&ends] { ++ends; });
        for (int handled : {SIGTERM, SIGHUP, SIGINT})
            QVERIFY(!hasDefaultAction(handled));
        std::raise(signal);
        QCOMPARE(ends, 0); // not inside the handler: from the loop
        QTRY_COMPARE(ends, 1);
        // A second signal of any of the three ends the process at once.
        for (int handled : {SIGTERM, SIGHUP, SIGINT})
            QVERIFY(hasDefaultAction(handled));
        QCoreApplication::processEvents();
        QCOMPARE(ends, 1);
    }

    void theDefaultActionsComeBackWhenTheLoopIsOver()
    {
        {
            const TTerminationSignals signals_([] {});
            QVERIFY(!hasDefaultAction(SIGTERM));
        }
        for (int handled : {SIGTERM, SIGHUP, SIGINT})
            QVERIFY(hasDefaultAction(handled));
    }
};

QTEST_GUILESS_MAIN(TerminationSignalsTest)
#include "TerminationSignalsTest.moc"
