// The tray icon against a recording notification area and a fake application.
#include "CodePage936.h"
#include "OutOfResources.h"
#include "ImageList.h"
#include "MessageWindow.h"
#include "TrayFakes.h"
#include "TrayIcon.h"

#include <QApplication>
#include <QPixmap>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(TTrayIconMessage)

namespace {

QIcon colouredIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

QImage imageOf(const QIcon& icon) { return icon.pixmap(16).toImage(); }

} // namespace

class TrayIconTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TComponent> form; // the owner, as a window is
    RecordingNotificationArea area;
    FakeHost host;
    TTrayIcon* tray = nullptr;
    TImageList* twoImages = nullptr;

    TTrayIcon* makeTray()
    {
        tray = new TTrayIcon(form.get(), host, area);
        return tray;
    }

private slots:
    void init()
    {
        area = RecordingNotificationArea();
        host = FakeHost();
        host.icon = colouredIcon(Qt::red);
        form = std::make_unique<TComponent>(nullptr);
        twoImages = new TImageList(form.get(), QStringLiteral(":/imagelists/ImageList2.txt"));
        makeTray();
    }

    void cleanup() { form.reset(); }

    void constructionSendsNothingAndFillsTheRecord()
    {
        QVERIFY(area.requests.empty());
        QVERIFY(!tray->Visible());
        QVERIFY(tray->Hide());
        QCOMPARE(tray->RestoreOn(), imDoubleClick);
        QCOMPARE(tray->PopupMenuOn(), imNone);
        QCOMPARE(tray->AnimateInterval(), 1000);
        QVERIFY(!tray->Animate() && !tray->TimerEnabled());
        const TNotifyIconData& data = tray->IconData();
        QCOMPARE(data.uFlags, NIF_MESSAGE | NIF_ICON);
        QCOMPARE(data.uCallbackMessage, 1025u);
        QCOMPARE(data.uID, reinterpret_cast<std::uintptr_t>(tray));
        QCOMPARE(data.hWnd, tray->Handle());
        QCOMPARE(imageOf(data.hIcon), imageOf(host.icon));
    }

    // The calculator window's start-up list, applied as its layout data does.
    void startUpListSendsAddModifyModify()
    {
        auto* menu = new RecordingPopupMenu(form.get(), host.log);
        tray->BeginLoading();
        tray->SetVisible(true);
        tray->SetHint(QStringLiteral("产品价格计算器"));
        tray->SetHide(true);
        tray->SetRestoreOn(imLeftClickUp);
        tray->SetPopupMenuOn(imRightClickUp);
        tray->SetIconIndex(0);
        tray->SetAnimateInterval(2000);
        tray->SetAnimate(true);
        QVERIFY(tray->Animate() && !tray->TimerEnabled());
        tray->SetPopupMenu(menu);
        tray->SetIcons(twoImages);
        tray->Loaded();

        QCOMPARE(area.codes(), (std::vector<std::uint32_t>{NIM_ADD, NIM_MODIFY, NIM_MODIFY}));
        QCOMPARE(area.requests[0].data.uFlags, NIF_MESSAGE | NIF_ICON);
        QCOMPARE(area.requests[0].tip(), QByteArray());
        QCOMPARE(area.requests[1].data.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
        QCOMPARE(area.requests[1].tip(), ToCodePage936(QStringLiteral("产品价格计算器")));
        QCOMPARE(area.requests[1].tip().size(), 14);
        QCOMPARE(imageOf(area.requests[2].data.hIcon), twoImages->GetPixmap(0).toImage());
        QVERIFY(tray->TimerEnabled());
        QCOMPARE(host.hooks.size(), size_t(1));
        QVERIFY(host.log.isEmpty()); // the application was not minimised: no window changed
    }

    void hintRule_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("63 bytes: 31 Chinese characters and a letter") << QString(31, QChar(0x4EF7)) + "A" << true;
        QTest::newRow("64 bytes: 32 Chinese characters") << QString(32, QChar(0x4EF7)) << false;
        QTest::newRow("63 ASCII bytes") << QString(63, QLatin1Char('x')) << true;
        QTest::newRow("64 ASCII bytes") << QString(64, QLatin1Char('x')) << false;
    }

    void hintRule()
    {
        QFETCH(QString, hint);
        QFETCH(bool, accepted);
        tray->SetVisible(true);
        tray->SetHint(QStringLiteral("old"));
        const size_t before = area.requests.size();
        tray->SetHint(hint);
        QCOMPARE(tray->Hint(), accepted ? hint : QStringLiteral("old"));
        QCOMPARE(area.requests.size(), before + (accepted ? 1 : 0));
        if (accepted)
            QCOMPARE(area.requests.back().tip(), ToCodePage936(hint));
    }

    void hintWrittenAgainSendsNothingAndEmptyClearsTheTipFlag()
    {
        tray->SetHint(QStringLiteral("tip while hidden"));
        QVERIFY(area.requests.empty());
        tray->SetVisible(true);
        QCOMPARE(area.requests.back().tip(), QByteArray("tip while hidden"));
        QVERIFY(area.requests.back().data.uFlags & NIF_TIP);
        const size_t before = area.requests.size();
        tray->SetHint(QStringLiteral("tip while hidden"));
        QCOMPARE(area.requests.size(), before);
        tray->SetHint(QString());
        QCOMPARE(area.requests.back().request, NIM_MODIFY);
        QVERIFY(!(area.requests.back().data.uFlags & NIF_TIP));
    }

    void hideRule_data()
    {
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("minimised, True: hide") << true << true << QStringList{"SW_HIDE"};
        QTest::newRow("minimised, False: none") << true << false << QStringList{};
        QTest::newRow("shown, False: restore") << false << false << QStringList{"SW_RESTORE"};
        QTest::newRow("shown, True: none") << false << true << QStringList{};
    }

    void hideRule()
    {
        QFETCH(bool, minimized);
        QFETCH(bool, value);
        QFETCH(QStringList, actions);
        tray->SetHide(!value);
        QVERIFY(host.log.isEmpty()); // not visible: only stored
        tray->SetVisible(true);
        host.minimized = minimized;
        host.log.clear();
        tray->SetHide(value);
        QCOMPARE(host.log, actions);
        QCOMPARE(tray->Hide(), value);
    }

    void visibleWritesAddDeleteAndTheHook()
    {
        tray->SetHide(false);
        tray->SetVisible(true);
        QVERIFY(tray->Hide());
        QCOMPARE(host.hooks.size(), size_t(1));
        tray->SetVisible(true); // sent again, registered once more
        QCOMPARE(area.codes(), (std::vector<std::uint32_t>{NIM_ADD, NIM_ADD}));
        QCOMPARE(host.hooks.size(), size_t(2));
        tray->SetVisible(false);
        QCOMPARE(area.requests.back().request, NIM_DELETE);
        QVERIFY(!tray->Hide());
        QCOMPARE(host.hooks.size(), size_t(1));
    }

    void refusedAddAndDeleteRaiseAndKeepTheirFlags()
    {
        area.refuseAdd = true;
        tray->SetHide(false);
        try {
            tray->SetVisible(true);
            QFAIL("no error");
        } catch (const EOutOfResources& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Cannot Create System Shell Notification Icon"));
        }
        QVERIFY(tray->Visible());
        QVERIFY(!tray->Hide());
        QVERIFY(host.hooks.empty());

        area.refuseAdd = false;
        tray->SetVisible(true);
        area.refuseDelete = true;
        try {
            tray->SetVisible(false);
            QFAIL("no error");
        } catch (const EOutOfResources& error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Cannot Remove System Shell Notification Icon"));
        }
        QVERIFY(!tray->Visible());
        QVERIFY(tray->Hide());
        QCOMPARE(host.hooks.size(), size_t(1));
    }

    void animateWithoutImageListIsIgnoredOutsideLoading()
    {
        tray->SetAnimate(true);
        QVERIFY(!tray->Animate());
        QVERIFY(!tray->TimerEnabled());
        // Layout data that sets Animate without Icons ends with Animate False
        // and the application's icon.
        tray->BeginLoading();
        tray->SetVisible(true);
        tray->SetAnimate(true);
        QVERIFY(tray->Animate());
        tray->Loaded();
        QVERIFY(!tray->Animate());
        QCOMPARE(imageOf(area.requests.back().data.hIcon), imageOf(host.icon));
    }

    void nextIconSteps_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("two images alternate") << ":/imagelists/ImageList2.txt" << 0 << QList<int>{1, 0, 1};
        QTest::newRow("past the last goes back to 0") << ":/imagelists/ImageList2.txt" << 5 << QList<int>{0, 1};
        QTest::newRow("a negative index climbs") << ":/imagelists/ImageList2.txt" << -2 << QList<int>{-1, 0, 1};
        QTest::newRow("an empty list stays at 0") << ":/no-such-list" << 3 << QList<int>{0, 0};
    }

    void nextIconSteps()
    {
        QFETCH(QString, list);
        QFETCH(int, start);
        QFETCH(QList<int>, steps);
        auto* images = new TImageList(form.get(), list);
        tray->SetIcons(images);
        tray->SetIconIndex(start);
        tray->SetVisible(true);
        for (int expected : steps) {
            const size_t before = area.requests.size();
            tray->NextIcon();
            QCOMPARE(tray->IconIndex(), expected);
            QCOMPARE(area.requests.size(), before + 1);
            QCOMPARE(imageOf(area.requests.back().data.hIcon), images->GetIcon(expected).pixmap(16).toImage());
        }
    }

    void removedComponentsAreForgottenAndNothingFails()
    {
        auto* menu = new RecordingPopupMenu(form.get(), host.log);
        tray->SetPopupMenu(menu);
        tray->SetIcons(twoImages);
        delete twoImages;
        delete menu;
        QCOMPARE(tray->Icons(), nullptr);
        QCOMPARE(tray->PopupMenu(), nullptr);
        tray->NextIcon();
        tray->PopupAtCursor();
        QCOMPARE(host.log, (QStringList{"GetCursorPos", "ActiveFormForeground"}));
    }

    void callbackTable_data()
    {
        QTest::addColumn<int>("mouseMessage");
        QTest::addColumn<TTrayIconMessage>("restoreOn");
        QTest::addColumn<TTrayIconMessage>("popupOn");
        QTest::addColumn<bool>("onClickAssigned");
        QTest::addColumn<QStringList>("expected");
        const QStringList restore = {"Restore", "SW_RESTORE", "SetForegroundWindow", "OnRestore"};
        const QStringList popup = {"GetCursorPos", "ActiveFormForeground", "Popup 640,480"};
        const QStringList read = {"GetKeyState", "GetCursorPos"};
        QTest::newRow("left release restores") << 514 << imLeftClickUp << imNone << false
                                               << read + QStringList{"OnMouseUp 0 8"} + restore;
        QTest::newRow("right release pops up") << 517 << imNone << imRightClickUp << false
                                               << read + QStringList{"OnMouseUp 1 16"} + popup;
        QTest::newRow("same trigger: restore first, popup second")
            << 514 << imLeftClickUp << imLeftClickUp << false << read + QStringList{"OnMouseUp 0 8"} + restore + popup;
        QTest::newRow("imClick needs OnClick assigned") << 514 << imClick << imNone << false
                                                        << read + QStringList{"OnMouseUp 0 8"};
        QTest::newRow("imClick with OnClick: restore before the event")
            << 514 << imClick << imNone << true << read + restore + QStringList{"OnClick", "OnMouseUp 0 8"};
        QTest::newRow("move only with OnClick") << 512 << imNone << imNone << false << QStringList{};
        QTest::newRow("move with OnClick") << 512 << imNone << imNone << true << read + QStringList{"OnMuuseMove 0"};
        QTest::newRow("left press") << 513 << imMouseDown << imNone << false
                                    << read + restore + QStringList{"OnMouseDown 0 8"};
        QTest::newRow("double click reads nothing") << 515 << imDoubleClick << imLeftDoubleClick << false
                                                    << restore + QStringList{"OnDoubleClick"} + popup;
        QTest::newRow("right double click") << 518 << imRightDoubleClick << imNone << false
                                            << QStringList{"OnDoubleClick"} + restore;
        QTest::newRow("middle release only through imMouseUp")
            << 520 << imMouseUp << imLeftClickUp << false << read + restore + QStringList{"OnMouseUp 2 32"};
        QTest::newRow("middle double click") << 521 << imNone << imDoubleClick << false
                                             << popup + QStringList{"OnDoubleClick"};
        QTest::newRow("imNone never triggers") << 517 << imNone << imNone << false
                                               << read + QStringList{"OnMouseUp 1 16"};
        QTest::newRow("other values are ignored") << 600 << imMouseUp << imMouseUp << true << QStringList{};
    }

    void callbackTable()
    {
        QFETCH(int, mouseMessage);
        QFETCH(TTrayIconMessage, restoreOn);
        QFETCH(TTrayIconMessage, popupOn);
        QFETCH(bool, onClickAssigned);
        QFETCH(QStringList, expected);
        tray->SetPopupMenu(new RecordingPopupMenu(form.get(), host.log));
        tray->SetRestoreOn(restoreOn);
        tray->SetPopupMenuOn(popupOn);
        if (onClickAssigned)
            tray->OnClick = [this](TComponent* sender) { QCOMPARE(sender, tray); host.log << "OnClick"; };
        tray->OnRestore = [this](TComponent*) { host.log << "OnRestore"; };
        tray->FOnDoubleClick = [this](TComponent*) { host.log << "OnDoubleClick"; };
        tray->OnMuuseMove = [this](TComponent*, TShiftState shift, int, int) {
            host.log << QStringLiteral("OnMuuseMove %1").arg(shift);
        };
        const auto mouse = [this](const char* name) {
            return [this, name](TComponent*, TMouseButton button, TShiftState shift, int x, int y) {
                QCOMPARE(QPoint(x, y), host.cursor);
                host.log << QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(button).arg(shift);
            };
        };
        tray->OnMouseUp = mouse("OnMouseUp");
        tray->OnMouseDown = mouse("OnMouseDown");
        tray->Handle()->Perform(1025, 0, mouseMessage);
        QCOMPARE(host.log, expected);
    }

    void shiftStateReadsShiftCtrlAlt()
    {
        host.keysDown = {VK_SHIFT, VK_MENU};
        QCOMPARE(tray->CurrentShiftState(), TShiftState(ssShift | ssAlt));
        host.keysDown = {VK_CONTROL};
        QCOMPARE(tray->CurrentShiftState(), ssCtrl);
    }

    void mainWindowHookTakesExactCommandsOnly_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("minimise") << 274 << 61472 << QStringList{"Minimize", "SW_HIDE", "OnMinimize"};
        QTest::newRow("minimise with low bits") << 274 << 61474 << QStringList{};
        QTest::newRow("restore") << 274 << 61728 << QStringList{"Restore", "SW_RESTORE", "SetForegroundWindow"};
        QTest::newRow("restore with low bits") << 274 << 61730 << QStringList{};
        QTest::newRow("not a system command") << 273 << 61472 << QStringList{};
    }

    void mainWindowHookTakesExactCommandsOnly()
    {
        QFETCH(int, message);
        QFETCH(int, command);
        QFETCH(QStringList, expected);
        tray->OnMinimize = [this](TComponent*) { host.log << "OnMinimize"; };
        tray->SetVisible(true);
        host.log.clear();
        TMessage m{static_cast<unsigned>(message), static_cast<quintptr>(command), 0, 0};
        QVERIFY(!tray->MainWindowHook(m));
        QCOMPARE(host.log, expected);
    }

    void sessionMessages()
    {
        tray->SetVisible(true);
        QCOMPARE(tray->Handle()->Perform(17, 0, 0), qintptr(1));
        QCOMPARE(tray->Handle()->Perform(22, 1, 0), qintptr(0));
        QCOMPARE(area.requests.back().request, NIM_DELETE);
        QVERIFY(tray->Visible());
        QCOMPARE(host.hooks.size(), size_t(1));
    }

    void destructionDeletesTheIconAndWithdrawsEveryHook()
    {
        tray->SetVisible(true);
        tray->SetVisible(true);
        QCOMPARE(host.hooks.size(), size_t(2));
        delete tray;
        QCOMPARE(area.requests.back().request, NIM_DELETE);
        QVERIFY(host.hooks.empty());
        QCOMPARE(form->Components().size(), size_t(1)); // the image list is left
    }

    // The window leaves the task bar only while the icon is in an area; when
    // the area goes, a hidden window comes back on the task bar, minimised.
    void minimiseHidesOnlyWhileTheIconIsInAnArea()
    {
        tray->OnMinimize = [this](TComponent*) { host.log << "OnMinimize"; };
        const auto minimise = [this] {
            TMessage m{WM_SYSCOMMAND, SC_MINIMIZE, 0, 0};
            tray->MainWindowHook(m);
        };
        tray->SetVisible(true);
        QVERIFY(tray->InNotificationArea());
        minimise();
        QCOMPARE(host.log, (QStringList{"Minimize", "SW_HIDE", "OnMinimize"}));

        host.log.clear();
        tray->Handle()->Perform(WM_TASKBARLOST, 0, 0);
        QVERIFY(!tray->InNotificationArea());
        QCOMPARE(host.log, QStringList{"SW_SHOWMINNOACTIVE"});
        tray->Handle()->Perform(WM_TASKBARLOST, 0, 0); // told twice, acted on once
        QCOMPARE(host.log, QStringList{"SW_SHOWMINNOACTIVE"});

        host.log.clear();
        host.minimized = false;
        minimise();
        QCOMPARE(host.log, (QStringList{"Minimize", "OnMinimize"}));
        // Nor does the hide rule hide a minimised window without an icon.
        host.log.clear();
        tray->SetHide(true);
        QVERIFY(host.log.isEmpty());
    }

    // An area that appears after start gets the icon as it is by then: its
    // tip and the animation frame reached; minimising then goes to the tray.
    void lateAreaGetsTheIconWithTipAndFrame()
    {
        area.refuseAdd = true;
        tray->BeginLoading();
        QVERIFY_THROWS_EXCEPTION(EOutOfResources, tray->SetVisible(true));
        tray->SetHint(QStringLiteral("产品价格计算器"));
        tray->SetIcons(twoImages);
        tray->Loaded();
        tray->NextIcon();
        QVERIFY(host.hooks.empty());
        QVERIFY(!tray->InNotificationArea());
        // While no area exists, minimising is a plain minimise.
        TMessage minimise{WM_SYSCOMMAND, SC_MINIMIZE, 0, 0};
        tray->MainWindowHook(minimise);
        QVERIFY(!host.log.contains("SW_HIDE"));

        area.refuseAdd = false;
        area.requests.clear();
        tray->Handle()->Perform(WM_TASKBARCREATED, 0, 0);
        QCOMPARE(area.codes(), std::vector<std::uint32_t>{NIM_ADD});
        QCOMPARE(area.requests[0].tip(), ToCodePage936(QStringLiteral("产品价格计算器")));
        QCOMPARE(imageOf(area.requests[0].data.hIcon), twoImages->GetPixmap(1).toImage());
        QVERIFY(tray->InNotificationArea());
        QCOMPARE(host.hooks.size(), size_t(1));

        // Back after a crash: added again, the hook not registered twice.
        tray->Handle()->Perform(WM_TASKBARLOST, 0, 0);
        tray->Handle()->Perform(WM_TASKBARCREATED, 0, 0);
        QCOMPARE(area.codes(), (std::vector<std::uint32_t>{NIM_ADD, NIM_ADD}));
        QCOMPARE(host.hooks.size(), size_t(1));
        host.log.clear();
        host.minimized = false;
        tray->MainWindowHook(minimise);
        QCOMPARE(host.log, (QStringList{"Minimize", "SW_HIDE"}));
    }

    // Minimised while the area was gone, then the area comes back: the window
    // goes to the tray then, not only at the next minimise.
    void areaComingBackTakesAMinimisedWindowToTheTray()
    {
        tray->SetVisible(true);
        tray->Handle()->Perform(WM_TASKBARLOST, 0, 0);
        host.minimized = true;
        host.log.clear();
        tray->Handle()->Perform(WM_TASKBARCREATED, 0, 0);
        QCOMPARE(host.log, QStringList{"SW_HIDE"});
        // A window that is shown stays shown.
        tray->Handle()->Perform(WM_TASKBARLOST, 0, 0);
        host.minimized = false;
        host.log.clear();
        tray->Handle()->Perform(WM_TASKBARCREATED, 0, 0);
        QVERIFY(!host.log.contains("SW_HIDE"));
    }

    void areaAppearingLeavesAHiddenOrRemovedIconAlone()
    {
        tray->Handle()->Perform(WM_TASKBARCREATED, 0, 0);
        QVERIFY(area.requests.empty()); // Visible never written
        tray->SetVisible(true);
        tray->SetVisible(false);
        area.requests.clear();
        tray->Handle()->Perform(WM_TASKBARCREATED, 0, 0);
        QVERIFY(area.requests.empty());
    }

    // Hosts that draw the menu themselves get the one a right release opens.
    void recordCarriesTheMenuARightReleaseOpens_data()
    {
        QTest::addColumn<TTrayIconMessage>("popupOn");
        QTest::addColumn<bool>("exported");
        QTest::newRow("imRightClickUp") << imRightClickUp << true;
        QTest::newRow("imMouseUp") << imMouseUp << true;
        QTest::newRow("imLeftClickUp") << imLeftClickUp << false;
        QTest::newRow("imRightDoubleClick") << imRightDoubleClick << false;
        QTest::newRow("imNone") << imNone << false;
    }

    void recordCarriesTheMenuARightReleaseOpens()
    {
        QFETCH(TTrayIconMessage, popupOn);
        QFETCH(bool, exported);
        auto* menu = new RecordingPopupMenu(form.get(), host.log);
        tray->SetPopupMenu(menu);
        tray->SetPopupMenuOn(popupOn);
        tray->SetVisible(true);
        QCOMPARE(area.requests.back().data.contextMenu.data(), exported ? menu->menu() : nullptr);
        tray->SelectIcon(0);
        QCOMPARE(area.requests.back().data.contextMenu.data(), exported ? menu->menu() : nullptr);
        delete menu;
        tray->SelectIcon(0);
        QCOMPARE(area.requests.back().data.contextMenu.data(), nullptr);
    }

    // A message window procedure may destroy a message window while a
    // broadcast is under way; the destroyed one is not called.
    void broadcastSkipsWindowsDestroyedOnTheWay()
    {
        QStringList calls;
        std::unique_ptr<TMessageWindow> second;
        TMessageWindow first([&](TMessage& m) {
            calls << QStringLiteral("first %1").arg(m.Msg);
            second.reset();
        });
        second = std::make_unique<TMessageWindow>([&](TMessage&) { calls << "second"; });
        TMessageWindow::Broadcast(WM_TASKBARCREATED);
        QVERIFY(calls.contains(QStringLiteral("first %1").arg(WM_TASKBARCREATED)));
        QVERIFY(!calls.contains("second"));
    }

    // Each tray image has a version drawn at twice the size, which a screen
    // with two device pixels to a pixel gets instead of an enlargement.
    void imagesCarryTheirDoubleSizeVersions()
    {
        for (int index = 0; index < twoImages->Count(); ++index) {
            const QIcon icon = twoImages->GetIcon(index);
            QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
            QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                     twoImages->GetPixmap(index).toImage().convertToFormat(QImage::Format_ARGB32));
            const QImage large = icon.pixmap(QSize(16, 16), 2.0).toImage();
            QCOMPARE(large.size(), QSize(32, 32));
            QVERIFY(large != twoImages->GetPixmap(index).toImage().scaled(32, 32));
        }
    }

    void timerAnimatesOnItsInterval()
    {
        tray->SetIcons(twoImages);
        tray->SetVisible(true);
        tray->SetAnimateInterval(20);
        tray->SetAnimate(true);
        tray->OnAnimate = [](TComponent*) { QFAIL("a later OnAnimate is never called"); };
        QTRY_COMPARE_WITH_TIMEOUT(tray->IconIndex(), 1, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(tray->IconIndex(), 0, 2000);
        tray->SetAnimate(false);
        QVERIFY(!tray->TimerEnabled());
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    Q_INIT_RESOURCE(pricecalc);
    TrayIconTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "TrayIconTest.moc"
