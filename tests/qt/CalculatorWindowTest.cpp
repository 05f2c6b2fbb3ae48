// The calculator window on Qt's offscreen platform.
#include "qt/Application.h"
#include "CalculationRequest.h"
#include "Exceptions.h"
#include "LayoutFonts.h"
#include "OutOfResources.h"
#include "MessageRecorder.h"
#include "NumberFormatSettings.h"
#include "CodePage936.h"
#include "QtNotificationArea.h"
#include "QtTrayParts.h"
#include "TrayFakes.h"
#include "TrayIcon.h"
#include "MessageWindow.h"
#include "qt/Unit1.h"
#include "ui_Unit1.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <array>
#include <memory>

namespace {

// The entry fields as a screen reader finds them: by their accessible
// names, in letter order A to L.
const std::array<const char*, calc::kLetterCount> kEntryNames = {
    "含税单价(A)", "退税率(B)", "增值税率(C)", "每箱数量(D)", "箱数(E)", "利润率(F)",
    "国内运杂费和(G)", "汇率(H)", "国外运杂费和(I)", "保险费率(J)", "保险加成率(K)", "佣金率(L)"};

using EntryTexts = std::array<const char*, calc::kLetterCount>;

// A 100, B 17, C 17, D 10, E 100, F 10, G 500, H 8.27, I 300, J 8, K 10, L 3.
const EntryTexts kWorkedExample = {"100", "17", "17", "10", "100", "10", "500", "8.27", "300", "8", "10", "3"};

// Twelve different values, so that entries matched to the wrong letters
// change a result (D and E aside: they enter the formulas only as D × E).
const EntryTexts kAllDifferent = {"128", "13", "9", "24", "60", "15", "750", "6.35", "420", "4", "11", "2"};

// Searches all line-edit descendants for the accessible name and returns the first match; qFatal
// ends the whole run when none matches, so a renamed caption stops every test that uses this.
QLineEdit* entryNamed(const QWidget& window, const char* name)
{
    const QString wanted = QString::fromUtf8(name);
    for (QLineEdit* field : window.findChildren<QLineEdit*>())
        if (field->accessibleName() == wanted)
            return field;
    qFatal("no entry named %s", name);
}

// Fills the entries by accessible name in letter order A to L, so the tests do not depend on which
// EditN object holds which letter.
void fill(const QWidget& window, const EntryTexts& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        entryNamed(window, kEntryNames[i])->setText(QString::fromUtf8(texts[i]));
}

// Builds the core's input from the same texts, so a test can compare the window with a direct
// CalculatePrices call.
calc::EntrySet entrySet(const EntryTexts& texts)
{
    calc::EntrySet entries;
    for (std::size_t i = 0; i < texts.size(); ++i)
        entries.texts[i] = texts[i];
    return entries;
}

// Gives the FOB, CFR and CFI results in that order; a missing result becomes an empty QString, so
// the list has three items and a missing one shows up as contains(QString()).
QStringList resultTexts(const calc::CalculationOutcome& outcome)
{
    QStringList texts;
    for (const auto* result : {&outcome.results.fob, &outcome.results.cfr, &outcome.results.cfi})
        texts << (result->has_value() ? QString::fromStdString(**result) : QString());
    return texts;
}

// The application's decimal separator for one test, restored afterwards.
class DecimalSeparator {
public:
    // Copies the current settings, changes only the decimal separator and installs them; the
    // destructor reinstalls the whole saved copy, so a test row's separator does not leak into the
    // next test.
    explicit DecimalSeparator(char separator) : saved_(TApplication::Instance()->NumberFormat())
    {
        calc::NumberFormatSettings settings = saved_;
        settings.decimalSeparator = separator;
        TApplication::Instance()->SetNumberFormat(settings);
    }
    ~DecimalSeparator() { TApplication::Instance()->SetNumberFormat(saved_); }

private:
    calc::NumberFormatSettings saved_;
};

// A receiver whose event handler fails, as a handler that raises does.
class FailingReceiver : public QObject {
protected:
    // Used by escapingFailuresEndInTheErrorBox: a QEvent::User event makes the handler throw, and
    // every other event goes to QObject.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw calc::EZeroDivide(calc::messages::kZeroDivide);
        return QObject::event(event);
    }
};

} // namespace

// Installed in main before any window exists, so tray requests from every test's window land here;
// tests replace it with a fresh recorder before creating a window.
RecordingNotificationArea notificationArea;

class CalculatorWindowTest : public QObject {
    Q_OBJECT

private:
    // Created by init and destroyed by cleanup, so each test gets a new window and a new tray
    // icon.
    std::unique_ptr<TForm1> window;
    // Points into the window's own ui object; it is valid only while window holds that window.
    Ui::TForm1* ui = nullptr;

    // The window must be active before focus checks and key clicks reach it; a failed QVERIFY here
    // returns from showWindow only, but still fails the running test.
    void showWindow()
    {
        window = std::make_unique<TForm1>();
        ui = window->ui.get();
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

private slots:
    void init()
    {
        // Reset before the window is created, so the recorded requests start with this window's
        // tray add.
        notificationArea = RecordingNotificationArea();
        showWindow();
    }
    void cleanup() { window.reset(); }

    void startsWithPresetsAndTheCaretInA()
    {
        // B, C and K start preset to 17, 17 and 10 in Edit5, Edit6 and Edit13; every other entry
        // and all three results start empty, and the caret starts in A, which is Edit4.
        QCOMPARE(ui->Edit5->text(), QStringLiteral("17"));
        QCOMPARE(ui->Edit6->text(), QStringLiteral("17"));
        QCOMPARE(ui->Edit13->text(), QStringLiteral("10"));
        for (QLineEdit* field : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit7, ui->Edit8, ui->Edit9,
                                 ui->Edit10, ui->Edit11, ui->Edit12, ui->Edit14, ui->Edit15})
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
        QCOMPARE(QApplication::focusWidget(), ui->Edit4);
        QCOMPARE(window->windowTitle(), QStringLiteral("产品价格计算器"));
    }

    void layoutAsDesigned()
    {
        QCOMPARE(window->centralWidget()->size(), QSize(275, 346));
        // Equal minimum and maximum sizes plus the missing maximise button keep the window at its
        // designed size.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(ui->Edit4->geometry(), QRect(22, 21, 100, 21));
        QCOMPARE(ui->Edit1->geometry(), QRect(80, 8, 180, 21));
        QCOMPARE(ui->Panel1->geometry(), QRect(3, 81, 270, 264));
        QCOMPARE(ui->Button17->geometry(), QRect(168, 232, 60, 30));
        QCOMPARE(ui->Label20->text(), QStringLiteral("%。"));
        QCOMPARE(ui->Edit5->palette().color(QPalette::Base), QColor(212, 208, 200));
        QCOMPARE(ui->Edit4->palette().color(QPalette::Base), QColor(255, 255, 255));
        QCOMPARE(ui->Label4->font(), LayoutFont(QStringLiteral("宋体 12px")));
        QVERIFY(ui->Button17->font().bold());
        QVERIFY(!ui->Button17->isDefault() && !ui->Button17->autoDefault());
        // The result fields are read-only yet can still take focus, so their text can be selected.
        QVERIFY(ui->Edit1->isReadOnly() && ui->Edit1->focusPolicy() != Qt::NoFocus);
        for (const char* name : kEntryNames) // the customary single-line limit
            QCOMPARE(entryNamed(*window, name)->maxLength(), 32767);
    }

    void tabOrderIsTheDesignedOneNotTheVisualOne()
    {
        // Tab follows the designed order, not the on-screen layout; the list starts at Edit9,
        // where focus is placed, and ends at Edit9 again to show that the order wraps around, so
        // the loop starts comparing at index 1.
        const QList<QWidget*> expected = {ui->Edit9,  ui->Edit10, ui->Edit11,   ui->Edit12,   ui->Edit13, ui->Edit14,
                                          ui->Edit8,  ui->Edit7,  ui->Edit6,    ui->Edit5,    ui->Edit4,  ui->Button17,
                                          ui->Button18, ui->Edit15, ui->Edit1,  ui->Edit2,    ui->Edit3,  ui->Edit9};
        ui->Edit9->setFocus();
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), expected[i]->objectName());
        }
    }

    void fieldsCarryTheirCaptionsAsAccessibleNames()
    {
        QCOMPARE(ui->Edit4->accessibleName(), QStringLiteral("含税单价(A)"));
        QCOMPARE(ui->Edit15->accessibleName(), QStringLiteral("佣金率(L)"));
        QCOMPARE(ui->Edit1->accessibleName(), QStringLiteral("FOB价格："));
        QCOMPARE(ui->Edit3->accessibleName(), QStringLiteral("CFI 价格："));
        // Label12's buddy is Edit10, so activating the label moves focus to that entry.
        QCOMPARE(ui->Label12->buddy(), ui->Edit10);
    }

    void keyFilter_data()
    {
        // Each row has a key and modifiers, an optional text for layouts whose character differs
        // from the key code, the separator in force, and the entry's text after that key and a
        // following 7. From "12" with the caret after the 1: a passing 5 gives "1572", a dropped
        // key gives "172", Left or Home gives "712", End gives "127", Delete gives "17", Backspace
        // gives "72" and shift+insert pastes "34", giving "13472".
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text"); // what the keyboard layout types; empty: QtTest's own
        QTest::addColumn<char>("separator");
        QTest::addColumn<QString>("expected");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier,
                  keypad = Qt::KeypadModifier;
        const QString own;
        QTest::newRow("digit passes") << int(Qt::Key_5) << none << own << '.' << "1572";
        QTest::newRow("full stop passes") << int(Qt::Key_Period) << none << own << '.' << "1.72";
        QTest::newRow("backspace passes") << int(Qt::Key_Backspace) << none << own << '.' << "72";
        QTest::newRow("letter discarded") << int(Qt::Key_A) << none << own << '.' << "172";
        QTest::newRow("minus discarded") << int(Qt::Key_Minus) << none << own << '.' << "172";
        QTest::newRow("comma discarded") << int(Qt::Key_Comma) << none << own << '.' << "172";
        QTest::newRow("blank discarded") << int(Qt::Key_Space) << none << own << '.' << "172";
        QTest::newRow("enter discarded") << int(Qt::Key_Return) << none << own << '.' << "172";
        QTest::newRow("escape discarded") << int(Qt::Key_Escape) << none << own << '.' << "172";
        QTest::newRow("ctrl+v pastes nothing") << int(Qt::Key_V) << ctrl << own << '.' << "172";
        QTest::newRow("ctrl+backspace deletes no word") << int(Qt::Key_Backspace) << ctrl << own << '.' << "172";
        QTest::newRow("delete keeps its effect") << int(Qt::Key_Delete) << none << own << '.' << "17";
        QTest::newRow("left arrow keeps its effect") << int(Qt::Key_Left) << none << own << '.' << "712";
        QTest::newRow("home keeps its effect") << int(Qt::Key_Home) << none << own << '.' << "712";
        QTest::newRow("end keeps its effect") << int(Qt::Key_End) << none << own << '.' << "127";
        QTest::newRow("shift+insert pastes") << int(Qt::Key_Insert) << shift << own << '.' << "13472";
        // Full-width and Arabic-Indic digits are digits in Unicode but not ASCII, and they are
        // dropped; the text column supplies characters that QtTest would not produce from the key
        // code.
        QTest::newRow("full-width digit discarded") << 0xFF15 << none << "５" << '.' << "172";
        QTest::newRow("Arabic-Indic digit discarded") << int(Qt::Key_unknown) << none << "٥" << '.' << "172";
        // A keypad decimal key inserts the application's separator whatever text it carries: with
        // '.', a keypad comma gives "1.72", and with ',', a keypad full stop gives "1,72".
        QTest::newRow("keypad decimal gives the full stop, whatever it prints")
            << int(Qt::Key_Comma) << keypad << "," << '.' << "1.72";
        QTest::newRow("de_DE: comma passes") << int(Qt::Key_Comma) << none << own << ',' << "1,72";
        QTest::newRow("de_DE: full stop still passes") << int(Qt::Key_Period) << none << own << ',' << "1.72";
        QTest::newRow("de_DE: keypad decimal gives the comma") << int(Qt::Key_Period) << keypad << "." << ','
                                                               << "1,72";
        QTest::newRow("de_DE: letter discarded") << int(Qt::Key_A) << none << own << ',' << "172";
    }

    // The entry holds "12" with the caret after the 1 and "34" on the
    // clipboard; the key is pressed, then 7 typed to show where the caret went.
    void keyFilter()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(char, separator);
        QFETCH(QString, expected);
        // The separator applies to this row only and is restored when the guard leaves scope.
        const DecimalSeparator setting(separator);
        QApplication::clipboard()->setText(QStringLiteral("34"));
        ui->Edit4->setText(QStringLiteral("12"));
        ui->Edit4->setCursorPosition(1);
        ui->Edit4->setFocus();
        const auto keyModifiers = static_cast<Qt::KeyboardModifiers>(modifiers);
        // Without a text, QtTest derives the character from the key; otherwise sendKeyEvent sends
        // the given text with the key code, as an unusual layout would.
        if (text.isEmpty())
            QTest::keyClick(ui->Edit4, static_cast<Qt::Key>(key), keyModifiers);
        else
            QTest::sendKeyEvent(QTest::Click, ui->Edit4, static_cast<Qt::Key>(key), text, keyModifiers);
        QTest::keyClick(ui->Edit4, Qt::Key_7);
        QCOMPARE(ui->Edit4->text(), expected);
        // The clipboard still holding "34" shows that no key here, including ctrl+v and
        // shift+insert, wrote to it.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("34"));
    }

    // Characters an input method commits pass the same filter.
    void inputMethodCommitsAreFiltered_data()
    {
        QTest::addColumn<QString>("commit");
        QTest::addColumn<char>("separator");
        QTest::addColumn<QString>("expected");
        // A commit keeps only those characters the key filter would pass, one by one: from "1２3"
        // only 1 and 3 survive, and a full-width comma is dropped even when the separator is a
        // comma.
        QTest::newRow("ASCII digits kept") << "100" << '.' << "100";
        QTest::newRow("full-width digits discarded") << "１００" << '.' << "";
        QTest::newRow("mixed: only the ASCII kept") << "1２3" << '.' << "13";
        QTest::newRow("de_DE: comma kept") << "8,27" << ',' << "8,27";
        QTest::newRow("full-width comma discarded") << "8，27" << ',' << "827";
    }

    void inputMethodCommitsAreFiltered()
    {
        QFETCH(QString, commit);
        QFETCH(char, separator);
        QFETCH(QString, expected);
        const DecimalSeparator setting(separator);
        // Cleared first, so the compared text is exactly what survived the commit.
        ui->Edit4->clear();
        ui->Edit4->setFocus();
        QInputMethodEvent event;
        event.setCommitString(commit);
        // The commit is sent as a QInputMethodEvent, without any key event, to show that
        // input-method text goes through the same filter.
        QCoreApplication::sendEvent(ui->Edit4, &event);
        QCOMPARE(ui->Edit4->text(), expected);
    }

    // Under a comma locale the fraction can be typed and gives the worked
    // example's results, written with the comma.
    void commaLocaleTypesAndComputesTheWorkedExample()
    {
        const DecimalSeparator setting(',');
        MessageRecorder recorder;
        // H is typed key by key instead of filled: 8, comma, 2, then a keypad full stop that
        // becomes a comma, removed by backspace, then 7, giving "8,27".
        EntryTexts texts = kWorkedExample;
        texts[std::size_t(calc::Letter::H)] = "";
        fill(*window, texts);
        QLineEdit* h = entryNamed(*window, "汇率(H)");
        h->setFocus();
        QTest::keyClick(h, Qt::Key_8);
        QTest::keyClick(h, Qt::Key_Comma);
        QTest::keyClick(h, Qt::Key_2);
        QTest::keyClick(h, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClick(h, Qt::Key_Backspace);
        QTest::keyClick(h, Qt::Key_7);
        QCOMPARE(h->text(), QStringLiteral("8,27"));
        ui->Button17->click();
        QVERIFY(recorder.messages.empty());
        // The results are written with the comma as well, so result formatting follows the same
        // setting as input.
        QCOMPARE((QStringList{ui->Edit1->text(), ui->Edit2->text(), ui->Edit3->text()}),
                 (QStringList{"11,42891101", "12,08077834", "12,18803303"}));
    }

    void ctrlShortcutsDoNothingButCtrlInsertCopies()
    {
        ui->Edit4->setText(QStringLiteral("8.27"));
        ui->Edit4->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        // Ctrl+C leaves the clipboard alone, while Ctrl+Insert copies the selection.
        QTest::keyClick(ui->Edit4, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
        QTest::keyClick(ui->Edit4, Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("8.27"));
        ui->Edit4->deselect();
        QTest::keyClicks(ui->Edit4, QStringLiteral("5"));
        QTest::keyClick(ui->Edit4, Qt::Key_Z, Qt::ControlModifier); // no undo
        QCOMPARE(ui->Edit4->text(), QStringLiteral("8.275"));
        QTest::keyClick(ui->Edit4, Qt::Key_A, Qt::ControlModifier); // no select-all
        QVERIFY(!ui->Edit4->hasSelectedText());
        // Digits and every full stop pass, even a repeated one, while x and the minus are dropped:
        // the filter checks single characters, not whether the text is a valid number.
        QTest::keyClicks(ui->Edit4, QStringLiteral("1.2.3x-"));
        QCOMPARE(ui->Edit4->text(), QStringLiteral("8.2751.2.3"));
    }

    void okComputesTheWorkedExample()
    {
        MessageRecorder recorder;
        fill(*window, kWorkedExample);
        ui->Button17->click();
        QCOMPARE(ui->Edit1->text(), QStringLiteral("11.42891101"));
        QCOMPARE(ui->Edit2->text(), QStringLiteral("12.08077834"));
        QCOMPARE(ui->Edit3->text(), QStringLiteral("12.18803303"));
        QVERIFY(recorder.messages.empty());
        QCOMPARE(QApplication::focusWidget(), ui->Edit4); // OK leaves the focus where it was
    }

    // The expected results come from the core on the texts by letter; the
    // window matches them only if it hands each entry to its own letter.
    void okHandsEachEntryToItsLetter()
    {
        // The expected texts come straight from the core with default settings; none may be
        // missing, or the swap check below would compare empty results.
        const QStringList expected = resultTexts(calc::CalculatePrices(entrySet(kAllDifferent), calc::NumberFormatSettings{}));
        QVERIFY(!expected.contains(QString()));
        // The row tells every pair of letters apart, D and E aside.
        for (std::size_t x = 0; x < calc::kLetterCount; ++x)
            for (std::size_t y = x + 1; y < calc::kLetterCount; ++y) {
                EntryTexts swapped = kAllDifferent;
                std::swap(swapped[x], swapped[y]);
                const bool onlyTheProduct = x == std::size_t(calc::Letter::D) && y == std::size_t(calc::Letter::E);
                const bool changed = resultTexts(calc::CalculatePrices(entrySet(swapped), calc::NumberFormatSettings{})) != expected;
                QVERIFY2(changed != onlyTheProduct, qPrintable(QStringLiteral("swap %1 %2").arg(x).arg(y)));
            }
        MessageRecorder recorder;
        fill(*window, kAllDifferent);
        ui->Button17->click();
        // The window's results match the core's only if each entry was handed to its own letter.
        QCOMPARE((QStringList{ui->Edit1->text(), ui->Edit2->text(), ui->Edit3->text()}), expected);
        QVERIFY(recorder.messages.empty());
    }

    // The entries are converted in letter order and the first unreadable one
    // is quoted: from letter X on every entry holds its own bad text, so the
    // message names X's entry. This tells D and E apart too.
    void okQuotesTheFirstUnreadableEntryInLetterOrder_data()
    {
        QTest::addColumn<int>("first");
        // One row per letter, named by that entry's accessible name.
        for (int letter = 0; letter < int(calc::kLetterCount); ++letter)
            QTest::newRow(kEntryNames[std::size_t(letter)]) << letter;
    }

    void okQuotesTheFirstUnreadableEntryInLetterOrder()
    {
        QFETCH(int, first);
        const std::array<const char*, calc::kLetterCount> bad = {"a?", "b?", "c?", "d?", "e?", "f?",
                                                                 "g?", "h?", "i?", "j?", "k?", "l?"};
        EntryTexts texts = kAllDifferent;
        // From letter first onwards every entry holds its own bad text, so only the first
        // unreadable entry in letter order can produce the expected quote; D and E get different
        // texts, so they are told apart even though their product is symmetric.
        for (std::size_t letter = std::size_t(first); letter < calc::kLetterCount; ++letter)
            texts[letter] = bad[letter];
        MessageRecorder recorder;
        fill(*window, texts);
        ui->Button17->click();
        // Exactly one message: conversion stops at the first unreadable entry.
        QCOMPARE(recorder.messages.size(), size_t(1));
        QCOMPARE(recorder.messages[0].text,
                 QStringLiteral("'%1' is not a valid floating point value.").arg(QString::fromUtf8(bad[std::size_t(first)])));
    }

    void okWithAnEmptyEntryShowsTheMissingValueMessage()
    {
        MessageRecorder recorder;
        fill(*window, kWorkedExample);
        // The first click with complete data fills the results. The second click has one empty
        // entry and one unreadable entry: the empty-value check wins, shows an information box and
        // leaves the earlier results in place.
        QTest::mouseClick(ui->Button17, Qt::LeftButton);
        ui->Edit7->clear();
        ui->Edit4->setText(QStringLiteral("abc"));
        QTest::mouseClick(ui->Button17, Qt::LeftButton);
        QCOMPARE(recorder.messages.size(), size_t(1));
        QCOMPARE(int(recorder.messages[0].kind), int(MessageKind::Information));
        QCOMPARE(recorder.messages[0].caption, QStringLiteral("提示"));
        QCOMPARE(recorder.messages[0].text, QStringLiteral("各项的值均不能为空，请重新输入！"));
        QCOMPARE(recorder.messages[0].button, QStringLiteral("确定"));
        QCOMPARE(ui->Edit1->text(), QStringLiteral("11.42891101")); // results kept
    }

    void okWithABadTextShowsTheErrorBox()
    {
        MessageRecorder recorder;
        fill(*window, kWorkedExample);
        // Two bad texts, but only 'abc' is quoted, because Edit5 (B) comes before Edit6 (C) in
        // letter order. A failed conversion writes no result, so "earlier" stays in Edit1.
        ui->Edit5->setText(QStringLiteral("abc"));
        ui->Edit6->setText(QStringLiteral("x"));
        ui->Edit1->setText(QStringLiteral("earlier"));
        QTest::mouseClick(ui->Button17, Qt::LeftButton);
        QCOMPARE(recorder.messages.size(), size_t(1));
        QCOMPARE(int(recorder.messages[0].kind), int(MessageKind::Error));
        QCOMPARE(recorder.messages[0].caption, TApplication::Instance()->Title());
        QCOMPARE(recorder.messages[0].text, QStringLiteral("'abc' is not a valid floating point value."));
        QCOMPARE(recorder.messages[0].button, QStringLiteral("OK"));
        QCOMPARE(ui->Edit1->text(), QStringLiteral("earlier"));
    }

    void resultsBeforeAFailureAreWrittenBeforeTheMessage()
    {
        MessageRecorder recorder;
        QStringList shownWhileMessage;
        // Runs while the message is shown, capturing the result fields at that moment.
        recorder.onMessage = [&](const MessageRequest&) {
            shownWhileMessage = {ui->Edit1->text(), ui->Edit2->text(), ui->Edit3->text()};
        };
        EntryTexts values = kWorkedExample;
        // With these values FOB and CFR are computed and CFI fails with division by zero, as the
        // expectations below show.
        values[static_cast<std::size_t>(calc::Letter::K)] = "0";
        values[static_cast<std::size_t>(calc::Letter::J)] = "1000";
        fill(*window, values);
        ui->Edit3->setText(QStringLiteral("previous CFI"));
        QTest::mouseClick(ui->Button17, Qt::LeftButton);
        QCOMPARE(recorder.messages.size(), size_t(1));
        QCOMPARE(recorder.messages[0].text, QStringLiteral("Floating point division by zero."));
        const QStringList expected = {QStringLiteral("11.42891101"), QStringLiteral("12.08077834"),
                                      QStringLiteral("previous CFI")};
        // FOB and CFR are already in their fields when the message appears, and the CFI field
        // keeps its earlier text.
        QCOMPARE(shownWhileMessage, expected);
    }

    void ceClearsResultsAndNineEntriesButKeepsBCAndK()
    {
        fill(*window, kWorkedExample);
        // B is changed to 13 so the test can show that CE keeps the current value of B rather than
        // resetting it to its preset 17.
        ui->Edit5->setText(QStringLiteral("13"));
        MessageRecorder recorder;
        QTest::mouseClick(ui->Button17, Qt::LeftButton);
        ui->Edit10->setFocus();
        // CE (Button18) empties the three results and nine entries, keeps B, C and K, and leaves
        // focus on the entry that had it.
        ui->Button18->click();
        for (QLineEdit* field : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit7, ui->Edit8, ui->Edit9,
                                 ui->Edit10, ui->Edit11, ui->Edit12, ui->Edit14, ui->Edit15})
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
        QCOMPARE(ui->Edit5->text(), QStringLiteral("13"));
        QCOMPARE(ui->Edit6->text(), QStringLiteral("17"));
        QCOMPARE(ui->Edit13->text(), QStringLiteral("10"));
        QCOMPARE(QApplication::focusWidget(), ui->Edit10);
        // After CE the cleared entries are empty, so OK shows the missing-value box with its own
        // caption.
        QTest::mouseClick(ui->Button17, Qt::LeftButton);
        QCOMPARE(recorder.messages.back().caption, QStringLiteral("提示"));
    }

    void menusCarryTheirCaptionsAndImages()
    {
        QCOMPARE(ui->N2->title(), QStringLiteral("菜单(&M)"));
        QCOMPARE(ui->N1->text(), QStringLiteral("公式(&F)"));
        QCOMPARE(ui->H1->text(), QStringLiteral("关于(&A)"));
        QCOMPARE(ui->X1->text(), QStringLiteral("退出(&X)"));
        const QList<QAction*> popup = window->PopupMenu1()->menu()->actions();
        // The tray's popup menu holds only about and exit, in that order.
        QCOMPARE(popup.size(), 2);
        QCOMPARE(popup[0]->text(), QStringLiteral("关于(&A)"));
        QCOMPARE(popup[1]->text(), QStringLiteral("退出(&X)"));
        QCOMPARE(window->ImageList1()->Count(), 5);
        QCOMPARE(window->ImageList2()->Count(), 2);
        // The menu icons come from ImageList1: exit uses image 0 and about uses image 2.
        QCOMPARE(ui->X1->icon().pixmap(16).toImage(), window->ImageList1()->GetPixmap(0).toImage());
        QCOMPARE(ui->H1->icon().pixmap(16).toImage(), window->ImageList1()->GetPixmap(2).toImage());
    }

    void exitEndsTheMessageLoop()
    {
        // The per-test window is not the application's main window, so closing it would not end
        // exec.
        window.reset();
        auto* application = TApplication::Instance();
        // A fresh main window: the application ends its loop when this one closes.
        TForm1* main = application->MainForm() ? nullptr : application->CreateForm<TForm1>();
        // When an earlier test already created the main window, no fresh one can be had and the
        // test is skipped.
        if (main == nullptr)
            QSKIP("the application already has its main window");
        main->show();
        // The zero timer queues the exit action so that it fires only after exec has started its
        // loop.
        QTimer::singleShot(0, main->ui->X1, &QAction::trigger);
        QTimer watchdog; // ends a loop that the exit did not end; stopped with this test
        watchdog.setSingleShot(true);
        // The watchdog ends a hung loop with 99, which turns a hang into a failed comparison
        // instead of a stuck run.
        connect(&watchdog, &QTimer::timeout, application, [] { QCoreApplication::exit(99); });
        watchdog.start(5000);
        // A return of 0 shows the exit action ended the loop; the main window is hidden as well.
        QCOMPARE(application->exec(), 0);
        QVERIFY(!main->isVisible());
    }

    void escapingFailuresEndInTheErrorBox()
    {
        MessageRecorder recorder;
        FailingReceiver receiver;
        QEvent event(QEvent::User);
        // The event is sent directly, so the handler's exception escapes during this call and the
        // error box is recorded before sendEvent returns.
        QCoreApplication::sendEvent(&receiver, &event);
        QCOMPARE(recorder.messages.size(), size_t(1));
        QCOMPARE(recorder.messages[0].text, QStringLiteral("Floating point division by zero."));
        QCOMPARE(recorder.messages[0].caption, TApplication::Instance()->Title());
    }

    void localeChangeReloadsTheSeparators()
    {
        const QByteArray savedLocale = qgetenv("LC_ALL");
        // LC_ALL=C supplies a full-stop locale. After the change event, the comma installed by the
        // guard is replaced by '.', which shows that the change reloaded the settings from the
        // locale.
        qputenv("LC_ALL", "C");
        const DecimalSeparator comma(',');
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
        QCOMPARE(TApplication::Instance()->NumberFormat().decimalSeparator, '.');
        qputenv("LC_ALL", savedLocale);
    }

    void trayIconIsLoadedFromTheLayoutData()
    {
        // Creating the window made three tray requests: an add, then a modify carrying the title
        // in code page 936 as its tip, then a modify carrying the first ImageList2 image and the
        // popup menu's id.
        QCOMPARE(notificationArea.codes(), (std::vector<std::uint32_t>{nim::Add, nim::Modify, nim::Modify}));
        QCOMPARE(notificationArea.requests[1].tip(), ToCodePage936("产品价格计算器"));
        TTrayIcon* tray = window->TrayIcon1();
        // These tray properties come from the layout data rather than from code in the test.
        QVERIFY(tray->Visible() && tray->Hide() && tray->Animate() && tray->TimerEnabled());
        QCOMPARE(tray->RestoreOn(), imLeftClickUp);
        QCOMPARE(tray->PopupMenuOn(), imRightClickUp);
        QCOMPARE(tray->AnimateInterval(), 2000);
        QCOMPARE(static_cast<TComponent*>(tray->PopupMenu()), static_cast<TComponent*>(window->PopupMenu1()));
        QCOMPARE(static_cast<TComponent*>(tray->Icons()), static_cast<TComponent*>(window->ImageList2()));
        QCOMPARE(QtIcon(notificationArea.requests[2].data.hIcon).pixmap(16).toImage(),
                 window->ImageList2()->GetPixmap(0).toImage());
        QCOMPARE(notificationArea.requests[2].data.contextMenu, window->PopupMenu1()->MenuId());
        QCOMPARE(TQtPopupMenu::Find(window->PopupMenu1()->MenuId()), window->PopupMenu1()->menu());
        const auto& hooks = TApplication::Instance()->MainWindowHooks();
        // While the window exists, the tray has exactly one hook on the application's main window;
        // destroying the window removes the hook and ends with a delete request.
        QCOMPARE(std::count(hooks.begin(), hooks.end(), tray), 1);
        window.reset();
        QCOMPARE(std::count(hooks.begin(), hooks.end(), tray), 0);
        QCOMPARE(notificationArea.requests.back().request, nim::Delete);
    }

    void minimisingTakesTheWindowOffTheTaskBarOnlyWithAnIcon()
    {
        // The main window of the application: its minimise reaches the hooks.
        window.reset();
        // Fresh recorder, so only requests from the main window's tray are recorded from here on.
        notificationArea = RecordingNotificationArea();
        auto* application = TApplication::Instance();
        if (application->MainForm() == nullptr)
            application->CreateForm<TForm1>();
        auto* main = static_cast<TForm1*>(application->MainForm());
        main->showNormal();
        QApplication::setActiveWindow(main);
        QVERIFY(QTest::qWaitForWindowActive(main));
        // Focus and text are set before minimising, so the test can check that both survive the
        // hide and the restore.
        main->ui->Edit7->setFocus();
        main->ui->Edit7->setText(QStringLiteral("10"));
        main->showMinimized();
        // With an icon in the tray, minimising hides the window; QTRY_VERIFY waits for the
        // asynchronous state change.
        QTRY_VERIFY(!main->isVisible());
        main->ui->Edit4->setFocus(); // moved while hidden: the restore brings back the earlier one
        int restores = 0;
        application->OnRestore = [&restores] { ++restores; };
        // Sent straight to the tray's handle, as the notification area would deliver the click.
        main->TrayIcon1()->Handle()->Perform(1025, 0, 514); // left button released over the icon
        QVERIFY(main->isVisible() && !main->isMinimized());
        QTRY_COMPARE(main->focusWidget(), main->ui->Edit7); // the focus is back where it was
        QCOMPARE(main->ui->Edit7->text(), QStringLiteral("10"));
        // The tray's restore, its showing of the task-bar window, the state
        // change it causes and the application's own handling of the
        // command: one restore for all of them.
        QTest::qWait(50);
        QCOMPARE(restores, 1);
        application->OnRestore = nullptr;
    }

    // A minimise and a restore by the window manager reach the application
    // as system commands, which the tray's hook and the application's own
    // handling both see; the application minimises and restores once each.
    // Here the icon has lost its area, so the window stays on the task bar.
    void aRestoreByTheWindowManagerRunsTheApplicationsRestoreOnce()
    {
        window.reset();
        auto* application = TApplication::Instance();
        if (application->MainForm() == nullptr)
            application->CreateForm<TForm1>();
        auto* main = static_cast<TForm1*>(application->MainForm());
        main->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // Tells the tray its area is gone: its hook stays registered, but a minimise no longer
        // hides the window.
        main->TrayIcon1()->Handle()->Perform(wm::TaskbarLost, 0, 0);
        const auto hooks = application->MainWindowHooks();
        QVERIFY(std::find(hooks.begin(), hooks.end(), main->TrayIcon1()) != hooks.end());
        int minimises = 0;
        int restores = 0;
        application->OnMinimize = [&minimises] { ++minimises; };
        application->OnRestore = [&restores] { ++restores; };

        main->setWindowState(Qt::WindowMinimized); // as the window manager does
        QTRY_VERIFY(application->IsMinimized());
        QVERIFY(main->isVisible() && main->isMinimized());
        main->setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(!application->IsMinimized());
        // The wait lets any repeated minimise or restore arrive before the counts are checked.
        QTest::qWait(50);
        QCOMPARE(minimises, 1);
        QCOMPARE(restores, 1);
        application->OnMinimize = nullptr;
        application->OnRestore = nullptr;
        // Gives the tray its area back, so later tests find the icon in its normal state.
        main->TrayIcon1()->Handle()->Perform(wm::TaskbarCreated, 0, 0);
    }

    // Each tray image has a version drawn at twice the size, which a screen
    // with two device pixels to a pixel gets instead of an enlargement.
    void trayImagesCarryTheirDoubleSizeVersions()
    {
        TQtImageList* images = window->ImageList2();
        // Each image offers 16 and 32 pixel sizes: the 16 pixel one at scale 1 matches the list's
        // pixmap, and the one at scale 2 is 32 pixels and differs from a plain enlargement of the
        // 16 pixel image.
        for (int index = 0; index < images->Count(); ++index) {
            const QIcon icon = images->GetIcon(index);
            QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
            QCOMPARE(icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
                     images->GetPixmap(index).toImage().convertToFormat(QImage::Format_ARGB32));
            const QImage large = icon.pixmap(QSize(16, 16), 2.0).toImage();
            QCOMPARE(large.size(), QSize(32, 32));
            QVERIFY(large != images->GetPixmap(index).toImage().scaled(32, 32));
        }
        // ImageList2 holds two images, so index 2 is past the end and gives a null icon.
        QVERIFY(images->GetIcon(2).isNull());
    }

    void withoutANotificationAreaTheWindowStaysOnTheTaskBar()
    {
        window.reset();
        notificationArea = RecordingNotificationArea();
        // The recorder refuses the add request; the icon still reports itself visible, but it
        // registers no hook, so a minimise stays the window's own.
        notificationArea.refuseAdd = true;
        showWindow();
        QVERIFY(window->TrayIcon1()->Visible());
        QCOMPARE(notificationArea.requests.front().request, nim::Add);
        // No hook was registered: a minimise stays the window's own.
        const auto& hooks = TApplication::Instance()->MainWindowHooks();
        QVERIFY(std::find(hooks.begin(), hooks.end(), window->TrayIcon1()) == hooks.end());
    }

    void fatalStartupText()
    {
        // The expected text has the exception class, the module name, an address of eight hex
        // digits and the message with a full stop added, each line ending in CR LF.
        const QString text = FatalStartupText(EOutOfResources("Cannot Create System Shell Notification Icon"),
                                              QStringLiteral("pricecalc"));
        const QRegularExpression pattern(QStringLiteral(
            "^Exception EOutOfResources in module pricecalc at [0-9A-F]{8}\\.\r\nCannot Create System Shell "
            "Notification Icon\\.\r\n$"));
        QVERIFY2(pattern.match(text).hasMatch(), qPrintable(text));
    }
};

int main(int argc, char** argv)
{
    // The application object must exist before any widget, and the recording area is installed
    // before the first window so that its first tray request is recorded.
    TApplication application(argc, argv);
    SetShellNotificationArea(&notificationArea);
    CalculatorWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CalculatorWindowTest.moc"
