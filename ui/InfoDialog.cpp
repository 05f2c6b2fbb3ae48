#include "InfoDialog.h"

#include "Application.h"
#include "JpegImage.h"
#include "LayoutFonts.h"
#include "SystemColours.h"
#include "ui_InfoDialog.h"

#include <QFile>
#include <QKeyEvent>
#include <QPixmapCache>
#include <QScreen>

namespace {

// Dialog border with a close box, fixed size. Given to the constructor, as
// setting them later polishes every control again.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                         | Qt::MSWindowsFixedSizeDialogHint;

// Both dialogs show the same banner: it is decoded for the first and shared.
QPixmap bannerPicture()
{
    const QString key = QStringLiteral(":/banner.jpg");
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        QFile banner(key);
        banner.open(QIODevice::ReadOnly);
        picture = QPixmap::fromImage(DecodeJpeg(banner.readAll()));
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

} // namespace

TInfoDialog::TInfoDialog(QWidget* parent)
    : QDialog(parent, kDialogFlags), sharedUi(std::make_unique<Ui::TInfoDialog>())
{
    sharedUi->setupUi(this);
    ApplyLayoutFonts(this);
    setFixedSize(269, 223);
    sharedUi->Image1->setPixmap(bannerPicture());
    connect(sharedUi->BitBtn1, &QPushButton::clicked, this, &TInfoDialog::BitBtn1Click);
}

TInfoDialog::~TInfoDialog() = default;

void TInfoDialog::adoptBody(QWidget* body)
{
    body->setParent(this);
    body->setGeometry(rect());
    body->setAttribute(Qt::WA_TransparentForMouseEvents);
    body->lower();
    setWindowTitle(body->windowTitle());
}

void TInfoDialog::BitBtn1Click() { reject(); }

// Centred on the screen the first time, frame included, never above or left
// of the screen's origin; later showings keep the place it was left at.
void TInfoDialog::showEvent(QShowEvent* event)
{
    // The style sheet's polish on showing resets the palette: paint after it.
    applySystemColours(this);
    if (!placed_) {
        placed_ = true;
        QMargins frame;
        if (const QWidget* main = TApplication::Instance() ? TApplication::Instance()->MainForm() : nullptr;
            main && main->isVisible())
            frame = QMargins(main->geometry().left() - main->frameGeometry().left(),
                             main->geometry().top() - main->frameGeometry().top(),
                             main->frameGeometry().right() - main->geometry().right(),
                             main->frameGeometry().bottom() - main->geometry().bottom());
        const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
        const QSize whole = size().grownBy(frame);
        const int left = std::max(screen.left(), screen.left() + (screen.width() - whole.width()) / 2);
        const int top = std::max(screen.top(), screen.top() + (screen.height() - whole.height()) / 2);
        move(left, top);
    }
    QDialog::showEvent(event);
}

// Neither dialog has a cancel button: Esc does nothing.
void TInfoDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
