/*
 * Main calculator window. The constructor builds the layout, fonts, scheme colours, image lists,
 * tray icon and popup menu, then makes the window the event filter of the twelve entry fields. Key
 * presses and input-method commits on those fields pass through Edit4KeyPress, which zeroes
 * rejected characters. OK (Button17) reads the entries by letter, runs the price calculation with
 * the current number format, writes whichever results came back and reports a missing value or a
 * failure. CE (Button18) clears the results and most entries, and the menu items open the formula
 * or about dialog or close the window.
 */
#include "Unit1.h"

#include "Application.h"
#include "CalculationRequest.h"
#include "EntryLength.h"
#include "OutOfResources.h"
#include "Formula.h"
#include "LayoutFonts.h"
#include "MenuBarStyle.h"
#include "NumberFormatSettings.h"
#include "about.h"
#include "MessageDialogs.h"
#include "SystemColours.h"
#include "TypedCharacter.h"
#include "QtNotificationArea.h"
#include "QtTrayParts.h"
#include "TrayIcon.h"
#include "ui_Unit1.h"

#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <array>

TForm1* Form1 = nullptr;

namespace {

// Single border, system menu and minimise box only. Given to the constructor:
// changing the flags after the layout is built re-parents the window and
// polishes every control a second time.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                         | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Shown when OK finds an entry empty.
constexpr const char* kMissingValueMessage = "各项的值均不能为空，请重新输入！";

} // namespace

// Order matters here. The layout must exist before fonts and colours are applied to its widgets,
// and ImageList1 must exist before resolveMenuImages looks icons up in it.
TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent, kWindowFlags), TComponent(nullptr), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    ApplyLayoutFonts(this);
    applySystemColours(this);
    move(370, 202);

    imageList1_ = new TQtImageList(this, QStringLiteral(":/imagelists/ImageList1.txt"));
    imageList1_->Name = "ImageList1";
    trayIcon1_ = new TTrayIcon(this, *TApplication::Instance(), ShellNotificationArea());
    trayIcon1_->Name = "TrayIcon1";
    imageList2_ = new TQtImageList(this, QStringLiteral(":/imagelists/ImageList2.txt"));
    imageList2_->Name = "ImageList2";
    popupMenu1_ = new TQtPopupMenu(this);
    popupMenu1_->Name = "PopupMenu1";
    popupMenu1_->menu()->addAction(ui->N3);
    popupMenu1_->menu()->addAction(ui->N4);
    resolveMenuImages();
    auto* menuBarStyle = new MenuBarPictureStyle;
    menuBarStyle->setParent(ui->MainMenu1);
    ui->MainMenu1->setStyle(menuBarStyle);
    // The layout's client area is 275 x 346 below the menu bar, which the
    // picture of its item may make taller.
    setFixedSize(275, ui->MainMenu1->sizeHint().height() + 346);
    loadTrayIcon();

    // From here on every entry's events reach this window's eventFilter before the entry sees
    // them.
    for (const auto& [letter, entry] : letterEntries()) {
        entry->installEventFilter(this);
        ReportCutInput(entry);
    }
    connect(ui->Button17, &QPushButton::clicked, this, &TForm1::Button17Click);
    connect(ui->Button18, &QPushButton::clicked, this, &TForm1::Button18Click);
    connect(ui->N1, &QAction::triggered, this, &TForm1::N1Click);
    connect(ui->H1, &QAction::triggered, this, &TForm1::H1Click);
    connect(ui->X1, &QAction::triggered, this, &TForm1::X1Click);
    connect(ui->N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(ui->N4, &QAction::triggered, this, &TForm1::N4Click);
}

TForm1::~TForm1() = default;

// Menu items and the menu bar's item name their picture in ImageList1 by
// index; the menu bar's style draws its item's picture beside the caption.
void TForm1::resolveMenuImages()
{
    // Actions and menus without an imageIndex property keep whatever icon they already have.
    for (QAction* action : findChildren<QAction*>()) {
        const QVariant index = action->property("imageIndex");
        if (index.isValid())
            action->setIcon(imageList1_->GetIcon(index.toInt()));
    }
    for (QMenu* menu : ui->MainMenu1->findChildren<QMenu*>()) {
        const QVariant index = menu->property("imageIndex");
        if (index.isValid())
            menu->setIcon(imageList1_->GetIcon(index.toInt()));
    }
}

// TrayIcon1 is configured by its layout data alone.
void TForm1::loadTrayIcon() { LoadTrayIconLayoutResource(*trayIcon1_, QStringLiteral(":/layouts/TrayIcon1.txt")); }

// The fields are not in numeric order: F is Edit14, G to K are Edit9 to Edit13, and L is Edit15.
// The constructor and Button17Click both rely on this table.
std::array<std::pair<calc::Letter, QLineEdit*>, calc::kLetterCount> TForm1::letterEntries() const
{
    using calc::Letter;
    return {{{Letter::A, ui->Edit4},
             {Letter::B, ui->Edit5},
             {Letter::C, ui->Edit6},
             {Letter::D, ui->Edit7},
             {Letter::E, ui->Edit8},
             {Letter::F, ui->Edit14},
             {Letter::G, ui->Edit9},
             {Letter::H, ui->Edit10},
             {Letter::I, ui->Edit11},
             {Letter::J, ui->Edit12},
             {Letter::K, ui->Edit13},
             {Letter::L, ui->Edit15}}};
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Shown once at start-up; coming back from the tray or from a minimise
    // is no new showing and leaves the entries alone.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TForm1::FormShow()
{
    // Only B, C and K get start values; the other entries keep what the layout gave them.
    ui->Edit4->setFocus();
    ui->Edit5->setText(QStringLiteral("17"));
    ui->Edit6->setText(QStringLiteral("17"));
    ui->Edit13->setText(QStringLiteral("10"));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses that type a character are filtered; any key for which typedCharacter yields
    // nothing goes on to the base filter unchanged.
    if (event->type() == QEvent::KeyPress) {
        auto* press = static_cast<QKeyEvent*>(event);
        const std::optional<QChar> typed = typedCharacter(*press, calc::numberFormatSettings().decimalSeparator);
        if (typed) {
            QChar key = *typed;
            Edit4KeyPress(watched, key);
            // A rejected character consumes the whole key press, so the entry never sees it.
            if (key == QChar(0))
                return true;
            // The entry receives the character typed (the keypad's decimal
            // key types the separator), not the one the keyboard printed.
            if (!press->text().isEmpty() && press->text() != QString(key)) {
                // Suppose typedCharacter maps the keypad's decimal key to ',' while the keyboard
                // printed '.'. The entry then receives a press whose text is ',', and the original
                // event is consumed.
                QKeyEvent retyped(QEvent::KeyPress, press->key(), press->modifiers(), QString(key),
                                  press->isAutoRepeat(), press->count());
                QCoreApplication::sendEvent(watched, &retyped);
                return true;
            }
        }
    } else if (event->type() == QEvent::InputMethod) {
        // Characters committed by an input method are typed characters too.
        auto* input = static_cast<QInputMethodEvent*>(event);
        QString kept;
        // Each committed character is filtered on its own, and the kept ones stay in order. A
        // commit of "1a2" becomes "12", since 'a' fails the filter.
        for (QChar c : input->commitString()) {
            Edit4KeyPress(watched, c);
            if (c != QChar(0))
                kept.append(c);
        }
        // Only a commit that lost characters is replaced; the preedit text and attributes are
        // carried over unchanged.
        if (kept != input->commitString()) {
            QInputMethodEvent filtered(input->preeditString(), input->attributes());
            filtered.setCommitString(kept, input->replacementStart(), input->replacementLength());
            QCoreApplication::sendEvent(watched, &filtered);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::Edit4KeyPress(QObject*, QChar& key)
{
    if (!passesKeyFilter(key, calc::numberFormatSettings().decimalSeparator))
        key = QChar(0);
}

void TForm1::Button17Click()
{
    // Entry texts are passed as typed, empty ones included; the outcome kind reports whether a
    // value was missing.
    calc::EntrySet entries;
    for (const auto& [letter, field] : letterEntries())
        entries[letter] = field->text().toStdString();

    const calc::CalculationOutcome outcome = calc::CalculatePrices(entries, calc::numberFormatSettings());
    const std::array<std::pair<const std::optional<std::string>*, QLineEdit*>, 3> results = {{
        {&outcome.results.fob, ui->Edit1},
        {&outcome.results.cfr, ui->Edit2},
        {&outcome.results.cfi, ui->Edit3},
    }};
    // A result field is written only when the outcome holds that result; otherwise it keeps its
    // previous text, even after a failure.
    for (const auto& [text, field] : results)
        if (text->has_value())
            field->setText(QString::fromStdString(**text));

    // The message comes after the results are written, so any results produced are already visible
    // while the modal box is open.
    if (outcome.kind == calc::CalculationOutcome::MissingValue)
        showInformation(QString::fromUtf8(kMissingValueMessage));
    else if (outcome.kind == calc::CalculationOutcome::Failed)
        TApplication::Instance()->ShowError(QString::fromStdString(outcome.message));
}

void TForm1::Button18Click()
{
    // B, C and K (Edit5, Edit6, Edit13), the entries FormShow presets, are left as they are.
    for (QLineEdit* field : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit7, ui->Edit8, ui->Edit9,
                             ui->Edit10, ui->Edit11, ui->Edit12, ui->Edit14, ui->Edit15})
        field->clear();
}

void TForm1::showDialog(QDialog* dialog)
{
    // A dialog whose global has not been created yet is ignored.
    if (dialog == nullptr)
        return;
    TApplication::Instance()->ShowModal(dialog);
    // Focus comes back to this window once the modal dialog returns.
    activateWindow();
}

void TForm1::N1Click() { showDialog(Formulafrm); }

void TForm1::H1Click() { showDialog(aboutfrm); }

void TForm1::N3Click() { showDialog(aboutfrm); }

void TForm1::X1Click() { close(); }

void TForm1::N4Click() { close(); }

void TForm1::closeEvent(QCloseEvent* event)
{
    // The close is always accepted. When this is the application's main form, the whole
    // application is also told to terminate.
    event->accept();
    if (TApplication* application = TApplication::Instance(); application && application->MainForm() == this)
        application->Terminate();
}
