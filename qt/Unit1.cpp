#include "qt/Unit1.h"

#include "qt/Application.h"
#include "EntryLength.h"
#include "EntryTable.h"
#include "Exception.h"
#include "OutOfResources.h"
#include "Formula.h"
#include "LayoutFonts.h"
#include "MenuBarStyle.h"
#include "FormLayout.h"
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

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent, kWindowFlags), TComponent(nullptr), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    ApplyLayoutFonts(this);
    applySystemColours(this);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i] = findChild<QLineEdit*>(QString::fromLatin1(form::FieldName(static_cast<form::Field>(i))));
    // The layout's window size is the client area and the menu bar above it,
    // which the picture of its item may make taller.
    const QSize clientArea(width(), height() - ui->MainMenu1->height());
    move(DesignedPosition(QStringLiteral(":/forms/Unit1.ui")));

    imageList1_ = new TQtImageList(this, "ImageList1");
    imageList1_->Name = "ImageList1";
    trayIcon1_ = new TTrayIcon(this, *TApplication::Instance(), ShellNotificationArea());
    trayIcon1_->Name = "TrayIcon1";
    imageList2_ = new TQtImageList(this, "ImageList2");
    imageList2_->Name = "ImageList2";
    popupMenu1_ = new TQtPopupMenu(this);
    popupMenu1_->Name = "PopupMenu1";
    connectMenuCommands();
    resolveMenuImages();
    auto* menuBarStyle = new MenuBarPictureStyle;
    menuBarStyle->setParent(ui->MainMenu1);
    ui->MainMenu1->setStyle(menuBarStyle);
    setFixedSize(clientArea.width(), ui->MainMenu1->sizeHint().height() + clientArea.height());
    loadTrayIcon();

    for (const auto& [letter, name] : form::kLetterFields) {
        QLineEdit* entry = field(name);
        entry->installEventFilter(this);
        ReportCutInput(entry, [this](int maxLength) { handlers_.EntryCut(maxLength); });
    }
    connect(ui->Button17, &QPushButton::clicked, this, &TForm1::Button17Click);
    connect(ui->Button18, &QPushButton::clicked, this, &TForm1::Button18Click);
}

TForm1::~TForm1() = default;

// The tray menu holds the items of the layout that are on no menu of the
// bar; every item runs the command the layout data gives it.
void TForm1::connectMenuCommands()
{
    for (const layout::MenuCommand& row : layout::kMenuCommands) {
        auto* action = findChild<QAction*>(QString::fromLatin1(row.item.data(), static_cast<qsizetype>(row.item.size())));
        if (action == nullptr)
            throw calc::Exception("No menu item " + std::string(row.item) + " in the window's layout");
        if (row.menu == layout::Menu::PopupMenu1)
            popupMenu1_->menu()->addAction(action);
        connect(action, &QAction::triggered, this, [this, command = row.command] { handlers_.MenuCommand(command); });
    }
}

// Menu items and the menu bar's item name their picture in ImageList1 by
// index; the menu bar's style draws its item's picture beside the caption.
void TForm1::resolveMenuImages()
{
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

void TForm1::FormShow() { handlers_.FormShow(); }

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* press = static_cast<QKeyEvent*>(event);
        const std::optional<char32_t> typed = typedCharacter(*press, NumberFormat().decimalSeparator);
        if (typed) {
            char32_t key = *typed;
            handlers_.Edit4KeyPress(key);
            if (key == 0)
                return true;
            // The entry receives the character typed (the keypad's decimal
            // key types the separator), not the one the keyboard printed.
            const QString text = QString::fromUcs4(&key, 1);
            if (!press->text().isEmpty() && press->text() != text) {
                QKeyEvent retyped(QEvent::KeyPress, press->key(), press->modifiers(), text,
                                  press->isAutoRepeat(), press->count());
                QCoreApplication::sendEvent(watched, &retyped);
                return true;
            }
        }
    } else if (event->type() == QEvent::InputMethod) {
        // Characters committed by an input method are typed characters too.
        auto* input = static_cast<QInputMethodEvent*>(event);
        QString kept;
        for (QChar c : input->commitString()) {
            Edit4KeyPress(watched, c);
            if (c != QChar(0))
                kept.append(c);
        }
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
    char32_t typed = key.unicode();
    handlers_.Edit4KeyPress(typed);
    if (typed == 0)
        key = QChar(0);
}

void TForm1::Button17Click() { handlers_.Button17Click(); }

void TForm1::Button18Click() { handlers_.Button18Click(); }

void TForm1::N1Click() { handlers_.N1Click(); }

void TForm1::H1Click() { handlers_.H1Click(); }

void TForm1::N3Click() { handlers_.N3Click(); }

void TForm1::X1Click() { handlers_.X1Click(); }

void TForm1::N4Click() { handlers_.N4Click(); }

std::string TForm1::FieldText(form::Field name) const { return field(name)->text().toStdString(); }

void TForm1::SetFieldText(form::Field name, std::string_view text)
{
    field(name)->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void TForm1::FocusField(form::Field name) { field(name)->setFocus(); }

void TForm1::ShowMessage(const form::MessageRequest& request) { showMessage(request); }

void TForm1::ShowModal(form::Dialog dialog)
{
    QDialog* shown = dialog == form::Dialog::Formulafrm ? static_cast<QDialog*>(Formulafrm)
                                                         : static_cast<QDialog*>(aboutfrm);
    if (shown == nullptr)
        return;
    TApplication::Instance()->ShowModal(shown);
    activateWindow();
}

void TForm1::CloseMainWindow() { close(); }

std::string TForm1::ApplicationTitle() const { return TApplication::Instance()->Title().toStdString(); }

calc::NumberFormatSettings TForm1::NumberFormat() const { return TApplication::Instance()->NumberFormat(); }

void TForm1::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (TApplication* application = TApplication::Instance(); application && application->MainForm() == this)
        application->Terminate();
}
