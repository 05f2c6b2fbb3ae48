#include "qt/InfoDialog.h"

#include "qt/Application.h"
#include "Exception.h"
#include "JpegImage.h"
#include "LayoutFonts.h"
#include "Layout.generated.h"
#include "SystemColours.h"
#include "ui_InfoDialog.h"

#include <QFile>
#include <QKeyEvent>
#include <QPixmapCache>
#include <QScreen>
#include <QWindow>

namespace {

// Dialog border with a close box, fixed size. Given to the constructor, as
// setting them later polishes every control again.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                                         | Qt::MSWindowsFixedSizeDialogHint;

// The file the layout data names for a picture label, or the one beside it
// drawn at twice the size.
QString pictureFile(std::string_view label, bool large)
{
    for (const layout::LabelPicture& picture : layout::kPictures) {
        if (picture.label != label)
            continue;
        const std::string_view file = large ? picture.largeFile : picture.file;
        return QStringLiteral(":/") + QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size()));
    }
    throw calc::Exception("Pictures: no picture for " + std::string(label));
}

// Both dialogs show the same banner: it is decoded for the first and shared.
// Where a pixel is two or more on the screen, the picture drawn at twice the
// size, so that it is not an enlargement.
QPixmap bannerPicture(qreal devicePixelRatio)
{
    const bool large = devicePixelRatio > 1;
    const QString key = pictureFile("Image1", large);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        QFile banner(key);
        if (!banner.open(QIODevice::ReadOnly))
            throw calc::Exception("Cannot read the picture " + key.toStdString());
        picture = QPixmap::fromImage(DecodeJpeg(banner.readAll()));
        picture.setDevicePixelRatio(large ? 2 : 1);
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
    // The loader sized the dialog as its layout says; it keeps that size.
    setFixedSize(size());
    sharedUi->Image1->setPixmap(bannerPicture(devicePixelRatioF()));
    connect(sharedUi->BitBtn1, &QPushButton::clicked, this, &TInfoDialog::BitBtn1Click);
}

TInfoDialog::~TInfoDialog() = default;

void TInfoDialog::adoptBody(QWidget* body)
{
    body->setParent(this);
    ApplyLayoutFonts(body); // once it inherits the dialog's font
    body->setGeometry(rect());
    body->setAttribute(Qt::WA_TransparentForMouseEvents);
    body->lower();
    setWindowTitle(body->windowTitle());
}

void TInfoDialog::BitBtn1Click() { reject(); }

// The main window's frame, the best guess at ours before the window manager
// has framed us: both have the same decoration.
QMargins TInfoDialog::estimatedFrameMargins() const
{
    const QWidget* main = TApplication::Instance() ? TApplication::Instance()->MainForm() : nullptr;
    if (main == nullptr || !main->isVisible())
        return {};
    const QRect client = main->geometry(), whole = main->frameGeometry();
    return {client.left() - whole.left(), client.top() - whole.top(), whole.right() - client.right(),
            whole.bottom() - client.bottom()};
}

// Places the client area so that the whole window, frame included, is
// centred on the screen, never above or left of the screen's origin.
void TInfoDialog::centreOnScreen(const QMargins& frame)
{
    const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
    const QSize whole = size().grownBy(frame);
    const int left = std::max(screen.left(), screen.left() + (screen.width() - whole.width()) / 2);
    const int top = std::max(screen.top(), screen.top() + (screen.height() - whole.height()) / 2);
    const QRect client(QPoint(left + frame.left(), top + frame.top()), size());
    if (geometry() != client)
        setGeometry(client);
}

// Centred the first time it is shown; later showings keep the place it was
// left at, a move by the user included.
void TInfoDialog::showEvent(QShowEvent* event)
{
    // The style sheet's polish on showing resets the palette: paint after it.
    applySystemColours(this);
    if (!placed_) {
        placed_ = true;
        awaitingFrame_ = true;
        centreOnScreen(estimatedFrameMargins());
    }
    QDialog::showEvent(event);
}

// The real frame is known once the window manager has framed the dialog and
// mapped it (_NET_FRAME_EXTENTS, which Qt reads into the frame margins), by
// its first painting; the first placement is corrected with it if the
// estimate was wrong. Without a window manager there is no frame to wait for.
bool TInfoDialog::event(QEvent* event)
{
    if (awaitingFrame_ && (event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate)) {
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        if (!frame.isNull()) {
            awaitingFrame_ = false;
            centreOnScreen(frame);
        }
    }
    return QDialog::event(event);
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
