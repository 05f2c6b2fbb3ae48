// The Formula and About dialogs shown from the calculator window's menus.
#include "qt/Application.h"
#include "Formula.h"
#include "LayoutFonts.h"
#include "QtNotificationArea.h"
#include "TrayFakes.h"
#include "qt/Unit1.h"
#include "about.h"
#include "ui_InfoDialog.h"
#include "ui_Unit1.h"
#include "ui_about.h"
#include "ui_Formula.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

// Opens the calculator window's dialogs through its menu actions and checks that they are modal,
// what they show, their shared layout and how they close; every test uses the forms created once
// in initTestCase.
class DialogsTest : public QObject {
    Q_OBJECT

private:
    // Runs `whileShown` once the next modal dialog is up, then `trigger`
    // (which opens it) returns when the dialog has closed.
    static QWidget* runModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& whileShown)
    {
        // Holds the first visible modal widget only; it stays null when no modal dialog appears,
        // and callers compare it with the dialog they expect.
        QWidget* seen = nullptr;
        QTimer poll;
        // Polling from a timer works because `trigger` blocks in the dialog's nested event loop
        // while it is open, and that loop still delivers these timeouts every 10 ms.
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The `!seen` guard runs `whileShown` once per showing, even when the dialog stays up
            // across later ticks, as it does after Escape in escapeDoesNotCloseButTheButtonDoes.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible() && !seen) {
                seen = modal;
                whileShown(modal);
            }
        });
        poll.start();
        QTimer watchdog; // never hang the suite; gone when this showing is over
        watchdog.setSingleShot(true);
        // After 5000 ms this closes whatever modal widget is active, so a `whileShown` that fails
        // to close the dialog still lets `trigger` return.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        watchdog.start(5000);
        // Both timers are started before this call, so they are already running when the nested
        // loop begins.
        trigger();
        return seen;
    }

    // Return presses the dialog's default button, which sharedLayoutAndBanner checks is BitBtn1.
    static void pressEnter(QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); }

    // Reads the global Form1, so it is valid only after initTestCase has created the window.
    Ui::TForm1* ui() const { return Form1->ui.get(); }

private slots:
    void initTestCase()
    {
        auto* application = TApplication::Instance();
        Form1 = application->CreateForm<TForm1>();
        aboutfrm = application->CreateForm<Taboutfrm>();
        Formulafrm = application->CreateForm<TFormulafrm>();
        Form1->show();
        // The window must be exposed before clickCe sends clicks to its window handle.
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QVERIFY(!aboutfrm->isVisible() && !Formulafrm->isVisible());
    }

    void formulaMenuShowsTheFormulaDialogModally()
    {
        ui()->Edit4->setText(QStringLiteral("100"));
        ui()->Edit10->setText(QStringLiteral("8.27"));
        // A click on CE, as the window system delivers it: it reaches the
        // calculator before the dialog opens, and not while it is shown.
        int ceClicks = 0;
        // The connection is kept so it can be dropped before the test returns, because the lambda
        // holds a reference to this local counter.
        const QMetaObject::Connection counting =
            connect(ui()->Button18, &QPushButton::clicked, [&ceClicks] { ++ceClicks; });
        const auto clickCe = [this] {
            // The button's centre is mapped into Form1's coordinates because the click goes to the
            // window handle, as a window-system event, and not to the button widget; that is what
            // lets modality block it while the dialog is shown.
            const QPoint centre = ui()->Button18->mapTo(Form1, ui()->Button18->rect().center());
            QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, centre);
        };
        clickCe();
        // One click before the dialog opens shows that this click path reaches CE at all.
        QCOMPARE(ceClicks, 1);
        // The entries are set again after that click, so the values checked at the end are the
        // ones present when the dialog opened.
        ui()->Edit4->setText(QStringLiteral("100"));
        ui()->Edit10->setText(QStringLiteral("8.27"));
        QWidget* shown = runModal([this] { ui()->N1->trigger(); }, [&](QWidget* dialog) {
            clickCe();
            pressEnter(dialog);
        });
        disconnect(counting);
        QCOMPARE(shown, static_cast<QWidget*>(Formulafrm));
        // The count is still 1: the click sent while the dialog was shown never reached CE.
        QCOMPARE(ceClicks, 1);
        QVERIFY(!Formulafrm->isVisible());
        QCOMPARE(Formulafrm->windowTitle(), QStringLiteral("公式"));
        QCOMPARE(Formulafrm->ui->Label3->text(), QStringLiteral("(A*(1-(B/(1+C)))*E*D*(F+1)+G)/(H*D*E)"));
        QCOMPARE(Formulafrm->ui->Label1->text(),
                 QStringLiteral("(1+L)*((A*(1-(B/(1+C)))*E*D*(F+1)+G)/H+I)/(D*E)"));
        QCOMPARE(Formulafrm->ui->Label1->font(), LayoutFont(QStringLiteral("宋体 10px")));
        QCOMPARE(Formulafrm->ui->Label6->text(), QStringLiteral("CFR价格/(1-J*(1+K))"));
        // Showing and closing the dialog leaves the entries as they were set.
        QCOMPARE(ui()->Edit4->text(), QStringLiteral("100"));
        QCOMPARE(ui()->Edit10->text(), QStringLiteral("8.27"));
        QCOMPARE(ui()->Edit5->text(), QStringLiteral("17"));
    }

    void bothAboutItemsShowTheSameDialog()
    {
        // H1 is the main menu's item and N3 the tray menu's item; both must return the one
        // aboutfrm instance.
        QWidget* fromMainMenu = runModal([this] { ui()->H1->trigger(); }, pressEnter);
        QWidget* fromTrayMenu = runModal([this] { ui()->N3->trigger(); }, pressEnter);
        QCOMPARE(fromMainMenu, static_cast<QWidget*>(aboutfrm));
        QCOMPARE(fromTrayMenu, static_cast<QWidget*>(aboutfrm));
        QCOMPARE(aboutfrm->windowTitle(), QStringLiteral("关于"));
        QCOMPARE(aboutfrm->ui->Label2->text(), QStringLiteral("版本号：V1.0"));
        QCOMPARE(aboutfrm->ui->Label3->text(), QStringLiteral("适用OS：Win98、Win2000、WinXP"));
        QVERIFY(aboutfrm->ui->Label5->text().startsWith(QStringLiteral("E-Mail：")));
        QVERIFY(aboutfrm->ui->Label1->text().startsWith(QStringLiteral("Website：")));
    }

    void sharedLayoutAndBanner()
    {
        // Both dialogs are used through their common TInfoDialog base, so one loop checks the same
        // layout on each.
        for (TInfoDialog* dialog : {static_cast<TInfoDialog*>(aboutfrm), static_cast<TInfoDialog*>(Formulafrm)}) {
            QCOMPARE(dialog->size(), QSize(269, 223));
            QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            // sharedUi holds the banner panel, its image and the close button that both dialogs
            // have.
            const Ui::TInfoDialog* common = dialog->sharedUi.get();
            QCOMPARE(common->Panel1->geometry(), QRect(0, 0, 269, 65));
            QCOMPARE(common->Image1->geometry(), QRect(1, 1, 267, 63));
            // The pixmap keeps its own 248x77 size; scaled contents stretch it into the 267x63
            // image label.
            QCOMPARE(common->Image1->pixmap().size(), QSize(248, 77));
            QVERIFY(common->Image1->hasScaledContents());
            QCOMPARE(common->BitBtn1->text(), QStringLiteral("确定"));
            QVERIFY(common->BitBtn1->isDefault());
            QVERIFY(!common->BitBtn1->icon().isNull());
            // Painted as it is shown, after the style's own polish.
            QColor shownColour;
            runModal([dialog] { dialog->exec(); }, [&](QWidget* shown) {
                shownColour = shown->palette().color(QPalette::Window);
                pressEnter(shown);
            });
            // The colour is read while the dialog is shown and compared only after exec has
            // returned.
            QCOMPARE(shownColour, QColor(236, 233, 216));
        }
        // One decoded picture, shared, not one decoding per dialog.
        QCOMPARE(aboutfrm->sharedUi->Image1->pixmap().cacheKey(), Formulafrm->sharedUi->Image1->pixmap().cacheKey());
    }

    void escapeDoesNotCloseButTheButtonDoes()
    {
        bool stillShownAfterEscape = false;
        runModal([this] { ui()->N1->trigger(); }, [&](QWidget* dialog) {
            // Escape would normally reject a QDialog; reading the visibility right after it shows
            // that the key is ignored.
            QTest::keyClick(dialog, Qt::Key_Escape);
            stillShownAfterEscape = dialog->isVisible();
            QTest::mouseClick(Formulafrm->sharedUi->BitBtn1, Qt::LeftButton);
        });
        QVERIFY(stillShownAfterEscape);
        QVERIFY(!Formulafrm->isVisible());
        QCOMPARE(Formulafrm->result(), int(QDialog::Rejected));
    }

    // A dialog of its own, never shown before: its first showing is centred,
    // and a move is kept for the next one.
    void firstShowingCentredLaterWhereItWasLeft()
    {
        // A new instance is used because the shared dialogs have already been shown and would
        // reopen where they were left; it is deleted at the end.
        auto* fresh = new Taboutfrm; // never shown yet
        const QRect screen = fresh->screen()->geometry();
        QPoint first;
        QSize whole;
        runModal([fresh] { fresh->exec(); }, [&](QWidget* dialog) {
            first = dialog->frameGeometry().topLeft();
            whole = dialog->frameGeometry().size();
            // Moved by (-100, -50) before closing, so the next showing must start there.
            dialog->move(first.x() - 100, first.y() - 50);
            pressEnter(dialog);
        });
        // The whole window, frame included, is centred.
        QCOMPARE(first, QPoint((screen.width() - whole.width()) / 2, (screen.height() - whole.height()) / 2));
        QPoint second;
        runModal([fresh] { fresh->exec(); }, [&](QWidget* dialog) {
            second = dialog->frameGeometry().topLeft();
            pressEnter(dialog);
        });
        // For example, a first top-left of (400, 300) must give a second of (300, 250).
        QCOMPARE(second, first - QPoint(100, 50));
        delete fresh;
    }
};

int main(int argc, char** argv)
{
    RecordingNotificationArea notificationArea; // outlives the forms the application owns
    TApplication application(argc, argv);
    SetShellNotificationArea(&notificationArea);
    DialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DialogsTest.moc"
