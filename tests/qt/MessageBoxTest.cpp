// The real message boxes: plain text, and always within the screen's
// available area whatever they quote; and the entries' length limit, which
// reports a paste it cuts.
#include "qt/Application.h"
#include "BoxText.h"
#include "MessageDialogs.h"
#include "MessageRecorder.h"
#include "QtNotificationArea.h"
#include "TrayFakes.h"
#include "qt/Unit1.h"
#include "ui_Unit1.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// Defined at namespace scope so it exists before the application object in main and outlives it;
// main passes it to SetShellNotificationArea.
RecordingNotificationArea notificationArea;

namespace {

// The fields are kind, caption, text and button label, in that order.
MessageRequest errorBox(const QString& text) { return {MessageKind::Error, QStringLiteral("Pricecalc"), text, "OK"}; }

// Finds the message box's text label by object name and returns null when there is none.
QLabel* textLabel(QMessageBox& box) { return box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")); }

} // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    // Both kinds are checked with text holding HTML tags, which the label must show literally and
    // not render.
    void markupIsQuotedAsTyped()
    {
        for (const MessageKind kind : {MessageKind::Error, MessageKind::Information}) {
            const QString text = QStringLiteral("'<b>17</b>' is not a valid floating point value.");
            const auto box = createMessageBox({kind, "caption", text, "OK"}, nullptr);
            box->show();
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QCOMPARE(textLabel(*box)->textFormat(), Qt::PlainText);
            QCOMPARE(textLabel(*box)->text(), text);
            QVERIFY(box->detailedText().isEmpty());
            // A short text gets a single button and no details.
            QCOMPARE(box->buttons().size(), 1);
        }
    }

    void fitsTheAvailableArea_data()
    {
        QTest::addColumn<QString>("text");
        // 32767 digits, as many as one entry takes, all in one row with nowhere to break.
        const QString digits(32767, QLatin1Char('1'));
        QTest::newRow("one long row") << QStringLiteral("'%1' is not a valid floating point value.").arg(digits);
        // 512 × 1024 = 524288 rows, each of a single digit.
        QTest::newRow("a million rows") << QStringLiteral("'%1' is not a valid floating point value.")
                                               .arg(QStringLiteral("1\n").repeated(512 * 1024));
        // 200 rows of 3000 digits each, both too wide and too many.
        QTest::newRow("long rows and many") << QString(QString(3000, QLatin1Char('8')) + '\n').repeated(200);
        // 20000 wide characters with no space to break at.
        QTest::newRow("one long word of wide characters") << QString(20000, QChar(0x4E2D));
    }

    void fitsTheAvailableArea()
    {
        QFETCH(QString, text);
        // The available geometry leaves out the areas taken by the desktop's panels, and the whole
        // frame must stay inside it.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const auto box = createMessageBox(errorBox(text), nullptr);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect whole = box->frameGeometry();
        QVERIFY2(area.contains(whole), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(whole.x()).arg(whole.y())
                                                       .arg(whole.width()).arg(whole.height())));
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QLatin1String("OK"))
                ok = button;
        QVERIFY(ok != nullptr && ok->isVisible());
        // The OK button itself, in global coordinates, must also lie inside the area.
        QVERIFY(area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        // With its details shown it still fits.
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::ActionRole)
                button->click();
        // QTRY waits because the details widget shows only after the click has been processed.
        QTRY_VERIFY(box->findChild<QTextEdit*>() && box->findChild<QTextEdit*>()->isVisible());
        QVERIFY2(area.contains(box->frameGeometry()), "the box with its details shown is within the area");
        QVERIFY(area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        // Cut in the middle for showing, never silently: the whole text is in the details.
        const QString label = textLabel(*box)->text();
        // The shown text is shortened with an ellipsis but keeps its first and last two
        // characters.
        QVERIFY(label.contains(QStringLiteral("…")));
        QCOMPARE(label.left(2), text.left(2));
        QCOMPARE(label.right(2), text.right(2));
        QCOMPARE(box->detailedText(), text);
        QTextEdit* details = box->findChild<QTextEdit*>();
        QVERIFY(details != nullptr);
        QVERIFY(details->isReadOnly());
        QCOMPARE(details->toPlainText(), text);
    }

    void aShortTextIsShownWhole()
    {
        const QString text = QStringLiteral("Floating point division by zero.");
        const auto box = createMessageBox(errorBox(text), nullptr);
        box->show();
        QCOMPARE(textLabel(*box)->text(), text);
        QVERIFY(box->detailedText().isEmpty());
    }

    void aQuoteTooLongForEveryShellIsShortenedAsEveryShellShortensIt()
    {
        // Narrow enough for this screen's pixels, longer than any shell shows
        // in one run.
        const QString text = QStringLiteral("'%1' is not a valid floating point value.")
                                 .arg(QString(form::kBoxRunColumns + 2, QLatin1Char('1')));
        const auto box = createMessageBox(errorBox(text), nullptr);
        box->show();
        // The label must match form::BoxText exactly, the same shortening that the shells apply.
        QCOMPARE(textLabel(*box)->text(), QString::fromStdString(form::BoxText(text.toStdString())));
        QVERIFY(textLabel(*box)->text().contains(QStringLiteral("…")));
        QCOMPARE(box->detailedText(), text);
    }

    void entriesTakeThe32767CharactersOfASingleLineEdit()
    {
        // Each test builds its own window on the stack, separate from the global forms, and it is
        // destroyed when the test returns.
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MessageRecorder recorder;
        for (QLineEdit* entry : window.findChildren<QLineEdit*>()) {
            // Read-only entries take no paste, so they are skipped.
            if (entry->isReadOnly()) // the results
                continue;
            recorder.messages.clear();
            // 40000 sevens followed by an 'x': the cut at 32767 drops the 'x' together with the
            // extra sevens.
            QGuiApplication::clipboard()->setText(QString(40000, QLatin1Char('7')) + QStringLiteral("x"));
            entry->clear();
            entry->setFocus();
            // Shift+Insert pastes the clipboard into the focused entry.
            QTest::keyClick(entry, Qt::Key_Insert, Qt::ShiftModifier);
            QCOMPARE(entry->text(), QString(32767, QLatin1Char('7')));
            // QTRY waits because the report comes later, through the event loop, and it must come
            // exactly once.
            QTRY_COMPARE(recorder.messages.size(), size_t(1));
            QCOMPARE(recorder.messages[0].caption, QStringLiteral("提示"));
            QCOMPARE(recorder.messages[0].text, QStringLiteral("每项最多可输入 32767 个字符，超出部分已舍去。"));
        }
    }

    void aPasteThatFitsIsNotReported()
    {
        TForm1 window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MessageRecorder recorder;
        QLineEdit* entry = window.ui->Edit5;
        entry->clear();
        entry->setFocus();
        // A paste of exactly 32767 characters reaches the limit without going past it, so it must
        // not be reported.
        const QString fits(32767, QLatin1Char('5'));
        QGuiApplication::clipboard()->setText(fits);
        QTest::keyClick(entry, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(entry->text(), fits);
        // Processing pending events first means a report still waiting in the queue would show up
        // before the check.
        QCoreApplication::processEvents();
        QVERIFY(recorder.messages.empty());
    }
};

int main(int argc, char** argv)
{
    // The application is created here, after the global notification area that it is then given.
    TApplication application(argc, argv);
    SetShellNotificationArea(&notificationArea);
    MessageBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MessageBoxTest.moc"
