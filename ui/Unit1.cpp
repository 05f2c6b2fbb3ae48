#include "Unit1.h"

#include "Application.h"
#include "CalculationRequest.h"
#include "OutOfResources.h"
#include "Formula.h"
#include "about.h"
#include "MessageDialogs.h"
#include "SystemColours.h"
#include "TypedCharacter.h"
#include "ImageList.h"
#include "PopupMenu.h"
#include "QtNotificationArea.h"
#include "TrayIcon.h"
#include "ui_Unit1.h"

#include <QCloseEvent>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <array>
#include <cstdio>

TForm1* Form1 = nullptr;

namespace {

// Shown when OK finds an entry empty.
constexpr const char* kMissingValueMessage = "各项的值均不能为空，请重新输入！";

bool passesKeyFilter(QChar key) { return key == QChar(8) || key == QLatin1Char('.') || key.isDigit(); }

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), TComponent(nullptr), ui(std::make_unique<Ui::TForm1>())
{
    ui->setupUi(this);
    applySystemColours(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The layout's client area is 275 x 346 below the menu bar.
    setFixedSize(275, ui->MainMenu1->sizeHint().height() + 346);
    move(370, 202);

    imageList1_ = new TImageList(this, QStringLiteral(":/imagelists/ImageList1.txt"));
    imageList1_->Name = QStringLiteral("ImageList1");
    trayIcon1_ = new TTrayIcon(this, *TApplication::Instance(), ShellNotificationArea());
    trayIcon1_->Name = QStringLiteral("TrayIcon1");
    imageList2_ = new TImageList(this, QStringLiteral(":/imagelists/ImageList2.txt"));
    imageList2_->Name = QStringLiteral("ImageList2");
    popupMenu1_ = new TPopupMenu(this);
    popupMenu1_->Name = QStringLiteral("PopupMenu1");
    popupMenu1_->menu()->addAction(ui->N3);
    popupMenu1_->menu()->addAction(ui->N4);
    resolveMenuImages();
    loadTrayIcon();

    for (QLineEdit* entry : Entries())
        entry->installEventFilter(this);
    connect(ui->Button17, &QPushButton::clicked, this, &TForm1::Button17Click);
    connect(ui->Button18, &QPushButton::clicked, this, &TForm1::Button18Click);
    connect(ui->N1, &QAction::triggered, this, &TForm1::N1Click);
    connect(ui->H1, &QAction::triggered, this, &TForm1::H1Click);
    connect(ui->X1, &QAction::triggered, this, &TForm1::X1Click);
    connect(ui->N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(ui->N4, &QAction::triggered, this, &TForm1::N4Click);
}

TForm1::~TForm1() = default;

// Menu items name their picture in ImageList1 by index. The menu bar's own
// item stays a caption: Qt's menu bar would show the picture in its place.
void TForm1::resolveMenuImages()
{
    for (QAction* action : findChildren<QAction*>()) {
        const QVariant index = action->property("imageIndex");
        if (index.isValid())
            action->setIcon(imageList1_->GetIcon(index.toInt()));
    }
}

// Applies TrayIcon1's layout data: each property in its order while the
// component is loading, then the references to components declared after
// it, then Loaded.
void TForm1::loadTrayIcon()
{
    QFile layout(QStringLiteral(":/layouts/TrayIcon1.txt"));
    layout.open(QIODevice::ReadOnly | QIODevice::Text);
    TTrayIcon& tray = *trayIcon1_;
    tray.BeginLoading();
    const auto message = [](const QString& text) {
        static const QStringList names = {"imClick",         "imDoubleClick",     "imMouseDown",
                                          "imMouseUp",       "imLeftClickUp",     "imLeftDoubleClick",
                                          "imRightClickUp",  "imRightDoubleClick", "imNone"};
        return static_cast<TTrayIconMessage>(std::max<qsizetype>(0, names.indexOf(text)));
    };
    QString pendingMenu, pendingIcons;
    for (const QByteArray& rawLine : layout.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || equals < 0)
            continue;
        const QString property = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        const bool flag = value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
        if (property == QLatin1String("Visible")) {
            try {
                tray.SetVisible(flag);
            } catch (const EOutOfResources& error) {
                // A desktop without a notification area: run without the icon.
                std::fprintf(stderr, "%s\n", error.what());
            }
        } else if (property == QLatin1String("Hint")) {
            tray.SetHint(value);
        } else if (property == QLatin1String("PopupMenu")) {
            pendingMenu = value;
        } else if (property == QLatin1String("Hide")) {
            tray.SetHide(flag);
        } else if (property == QLatin1String("RestoreOn")) {
            tray.SetRestoreOn(message(value));
        } else if (property == QLatin1String("PopupMenuOn")) {
            tray.SetPopupMenuOn(message(value));
        } else if (property == QLatin1String("Icons")) {
            pendingIcons = value;
        } else if (property == QLatin1String("IconIndex")) {
            tray.SetIconIndex(value.toInt());
        } else if (property == QLatin1String("AnimateInterval")) {
            tray.SetAnimateInterval(value.toInt());
        } else if (property == QLatin1String("Animate")) {
            tray.SetAnimate(flag);
        }
    }
    if (!pendingMenu.isEmpty())
        tray.SetPopupMenu(dynamic_cast<TPopupMenu*>(FindComponent(pendingMenu)));
    if (!pendingIcons.isEmpty())
        tray.SetIcons(dynamic_cast<TImageList*>(FindComponent(pendingIcons)));
    tray.Loaded();
}

QList<QLineEdit*> TForm1::Entries() const
{
    return {ui->Edit4, ui->Edit5, ui->Edit6, ui->Edit7, ui->Edit8, ui->Edit14,
            ui->Edit9, ui->Edit10, ui->Edit11, ui->Edit12, ui->Edit13, ui->Edit15};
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
    ui->Edit4->setFocus();
    ui->Edit5->setText(QStringLiteral("17"));
    ui->Edit6->setText(QStringLiteral("17"));
    ui->Edit13->setText(QStringLiteral("10"));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const std::optional<QChar> typed = typedCharacter(*static_cast<QKeyEvent*>(event));
        if (typed) {
            QChar key = *typed;
            Edit4KeyPress(watched, key);
            if (key == QChar(0))
                return true;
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
    if (!passesKeyFilter(key))
        key = QChar(0);
}

void TForm1::Button17Click()
{
    calc::EntrySet entries;
    const QList<QLineEdit*> fields = Entries();
    for (int letter = 0; letter < fields.size(); ++letter)
        entries.texts[static_cast<std::size_t>(letter)] = fields[letter]->text().toStdString();

    const calc::CalculationOutcome outcome = calc::CalculatePrices(entries, calc::numberFormatSettings());
    const std::array<std::pair<const std::optional<std::string>*, QLineEdit*>, 3> results = {{
        {&outcome.results.fob, ui->Edit1},
        {&outcome.results.cfr, ui->Edit2},
        {&outcome.results.cfi, ui->Edit3},
    }};
    for (const auto& [text, field] : results)
        if (text->has_value())
            field->setText(QString::fromStdString(**text));

    if (outcome.kind == calc::CalculationOutcome::MissingValue)
        showInformation(QString::fromUtf8(kMissingValueMessage));
    else if (outcome.kind == calc::CalculationOutcome::Failed)
        TApplication::Instance()->ShowException(calc::Exception(outcome.message));
}

void TForm1::Button18Click()
{
    for (QLineEdit* field : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit7, ui->Edit8, ui->Edit9,
                             ui->Edit10, ui->Edit11, ui->Edit12, ui->Edit14, ui->Edit15})
        field->clear();
}

void TForm1::showDialog(QDialog* dialog)
{
    if (dialog == nullptr)
        return;
    TApplication::Instance()->ShowModal(dialog);
    activateWindow();
}

void TForm1::N1Click() { showDialog(Formulafrm); }

void TForm1::H1Click() { showDialog(aboutfrm); }

void TForm1::N3Click() { showDialog(aboutfrm); }

void TForm1::X1Click() { close(); }

void TForm1::N4Click() { close(); }

void TForm1::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (TApplication* application = TApplication::Instance(); application && application->MainForm() == this)
        application->Terminate();
}
