#include "InfoDialog.h"

#include "Application.h"
#include "JpegImage.h"
#include "SystemColours.h"
#include "ui_InfoDialog.h"

#include <QFile>
#include <QKeyEvent>
#include <QScreen>

namespace {

// Where a pixel is two or more on the screen, the picture drawn at twice the
// size, so that it is not an enlargement.
QPixmap bannerPicture(qreal devicePixelRatio)
{
    const bool large = devicePixelRatio > 1;
    QFile banner(large ? QStringLiteral(":/banner@2x.jpg") : QStringLiteral(":/banner.jpg"));
    banner.open(QIODevice::ReadOnly);
    QPixmap picture = QPixmap::fromImage(DecodeJpeg(banner.readAll()));
    picture.setDevicePixelRatio(large ? 2 : 1);
    return picture;
}

} // namespace

TInfoDialog::TInfoDialog(QWidget* parent) : QDialog(parent), common_(std::make_unique<Ui::TInfoDialog>())
{
    common_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(269, 223);
    common_->Image1->setPixmap(bannerPicture(devicePixelRatioF()));
    connect(common_->BitBtn1, &QPushButton::clicked, this, &TInfoDialog::BitBtn1Click);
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
