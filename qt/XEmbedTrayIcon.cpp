/*
 * Docks a small override-redirect X window into the XEmbed tray manager with a dock request, then
 * draws the icon into it and turns its X events into Windows-style mouse messages for the report
 * callback. The object filters the application's native events and claims only those addressed to
 * its own window: exposures and resizes repaint, button presses and releases are reported, and
 * entering or leaving shows or drops the tool tip. Without xcb, every member is a stub that docks
 * nothing and reports nothing.
 */
#include "XEmbedTrayIcon.h"

#include "WindowMessages.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStyleHints>
#include <QToolTip>

#if defined(PRICECALC_HAVE_XCB)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Trays lay their icons out in slots of 22 device pixels; one that is
// larger is cut off.
constexpr std::uint16_t kSlot = 22;
constexpr std::uint32_t kRequestDock = 0;
constexpr std::uint32_t kXEmbedMapped = 1;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    // The reply is owned and released with free, as xcb replies are; a failed request leaves it
    // null and yields the atom None.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The bits a pixel of that depth takes in an image sent to the server.
int bitsPerPixel(xcb_connection_t* connection, std::uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    // Zero where the server lists no format for the depth, which makes paint draw nothing.
    return 0;
}

} // namespace

TXEmbedTrayIcon::TXEmbedTrayIcon(xcb_connection_t* connection, std::uint32_t root, std::uint32_t manager,
                                 MouseReport report)
    : connection_(connection), manager_(manager), width_(kSlot), height_(kSlot), report_(std::move(report))
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    depth_ = screen->root_depth;
    window_ = xcb_generate_id(connection_);
    // Override-redirect: should the tray die and hand the window back to
    // the root, no window manager puts a frame around it.
    const std::uint32_t values[] = {screen->black_pixel, 1,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS
                                        | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW
                                        | XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // The values follow the mask bits in increasing order, as the protocol requires: background
    // pixel, then override-redirect, then the event mask.
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root, 0, 0, kSlot, kSlot, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window_, 0, nullptr);

    // Trays and tools name the icon by the program's class.
    const QByteArray name = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    // WM_CLASS holds the instance name and then the class name, each ending in a NUL; both are the
    // executable's file name here.
    const QByteArray wmClass = name + '\0' + name + '\0';
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.constData());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(name.size()), name.constData());
    // The size the tray gives the icon's slot (WM_NORMAL_HINTS: flags for
    // program-given size, minimum size and base size, then the fields).
    std::uint32_t hints[18] = {};
    hints[0] = (1u << 3) | (1u << 4) | (1u << 8);
    hints[3] = hints[4] = hints[5] = hints[6] = hints[15] = hints[16] = kSlot;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    // XEmbed version 0; the tray maps the window once it is docked.
    const xcb_atom_t xembedInfo = internAtom(connection_, "_XEMBED_INFO");
    const std::uint32_t info[] = {0, kXEmbedMapped};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, xembedInfo, xembedInfo, 32, 2, info);

    // The dock request goes to the manager window with an empty event mask, which delivers it to
    // the client that created that window.
    xcb_client_message_event_t dock{};
    dock.response_type = XCB_CLIENT_MESSAGE;
    dock.format = 32;
    dock.window = manager_;
    dock.type = internAtom(connection_, "_NET_SYSTEM_TRAY_OPCODE");
    dock.data.data32[0] = XCB_CURRENT_TIME;
    dock.data.data32[1] = kRequestDock;
    dock.data.data32[2] = window_;
    xcb_send_event(connection_, 0, manager_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&dock));
    // Flushed here so the tray gets the request without waiting for the next flush of the
    // connection's buffer.
    xcb_flush(connection_);
    // From now on every native event of the application passes through nativeEventFilter.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TXEmbedTrayIcon::~TXEmbedTrayIcon()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_free_gc(connection_, gc_);
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
}

void TXEmbedTrayIcon::SetIcon(const QIcon& icon)
{
    icon_ = icon;
    paint();
}

// Drawn on the window's own background colour, as the icon's image has no
// tray behind it to blend with; from the picture made at twice the size
// where the slot is larger than 16 pixels.
void TXEmbedTrayIcon::paint()
{
    // The image is built as 32-bit RGB and sent without conversion, so a depth whose pixels take
    // another number of bits is not drawn; neither is a zero size.
    if (bitsPerPixel(connection_, depth_) != 32 || width_ <= 0 || height_ <= 0)
        return;
    QImage image(width_, height_, QImage::Format_RGB32);
    image.fill(QGuiApplication::palette().color(QPalette::Window));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The icon is a centred square of the shorter side: a 24 by 22 slot draws it at 22 by 22
        // from x = 1, y = 0.
        const int side = std::min(width_, height_);
        const QRect target((width_ - side) / 2, (height_ - side) / 2, side, side);
        // A ratio of 1.0 asks QIcon for the pixmap nearest the side in device pixels, so larger
        // slots can get the 32-pixel version.
        painter.drawPixmap(target, icon_.pixmap(QSize(side, side), 1.0));
    }
    // The painter's scope has closed, so drawing is finished before the bits are sent;
    // Format_RGB32 scanlines need no padding, so sizeInBytes is width times height times four.
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width_),
                  static_cast<std::uint16_t>(height_), 0, 0, 0, depth_, static_cast<std::uint32_t>(image.sizeInBytes()),
                  image.constBits());
    xcb_flush(connection_);
}

// The tip in the style of Qt's own tool tips, below the pointer, or above it
// where the screen ends, as a tray at the bottom edge has it.
void TXEmbedTrayIcon::showTip()
{
    if (tip_.isEmpty())
        return;
    // Replacing the label destroys any previous tip first; the new tip is a top-level tool-tip
    // window with no parent.
    tipLabel_ = std::make_unique<QLabel>(tip_, nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
    tipLabel_->setPalette(QToolTip::palette());
    tipLabel_->setFont(QToolTip::font());
    tipLabel_->setForegroundRole(QPalette::ToolTipText);
    tipLabel_->setBackgroundRole(QPalette::ToolTipBase);
    tipLabel_->setAutoFillBackground(true);
    tipLabel_->setFrameStyle(QFrame::Box | QFrame::Plain);
    tipLabel_->setMargin(2);
    tipLabel_->adjustSize();
    const QPoint cursor = QCursor::pos();
    QPoint at = cursor + QPoint(2, 16);
    if (const QScreen* screen = QGuiApplication::screenAt(cursor)) {
        const QRect area = screen->geometry();
        // Example: with the cursor at y 1070 on a screen ending at 1079 and a label 20 tall, 1086
        // plus 20 passes the edge, so the tip moves up to 1070 - 20 - 12 = 1038.
        if (at.y() + tipLabel_->height() > area.bottom())
            at.setY(cursor.y() - tipLabel_->height() - 12);
        // Pulled left so its right edge meets the screen's.
        if (at.x() + tipLabel_->width() > area.right())
            at.setX(area.right() - tipLabel_->width());
    }
    tipLabel_->move(at);
    tipLabel_->show();
}

void TXEmbedTrayIcon::buttonPressed(std::uint8_t button, std::uint32_t time)
{
    switch (button) {
    case XCB_BUTTON_INDEX_1: {
        const auto interval = static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        // X timestamps are unsigned milliseconds, so the difference also holds across wrap-around.
        // With a 400 ms interval, presses at 1000, 1300 and 1500 report down, then double-click,
        // then down again.
        const bool second = leftPressCounted_ && time - lastLeftPress_ <= interval;
        // A third press starts over, as Windows counts them.
        leftPressCounted_ = !second;
        lastLeftPress_ = time;
        report_(second ? wm::LButtonDblClk : wm::LButtonDown);
        break;
    }
    case XCB_BUTTON_INDEX_2: report_(wm::MButtonDown); break;
    case XCB_BUTTON_INDEX_3: report_(wm::RButtonDown); break;
    default: break;
    }
}

bool TXEmbedTrayIcon::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events that another client sent; stripping it treats them like the
    // server's own.
    switch (event->response_type & ~0x80) {
    case XCB_EXPOSE: {
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
        if (expose->window != window_)
            return false;
        // Exposures come in a series whose count falls to zero; paint redraws the whole window, so
        // once at the last exposure is enough.
        if (expose->count == 0)
            paint();
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configure->window != window_)
            return false;
        // The tray sets the slot size by resizing the window; repainting only on a real change
        // skips plain moves.
        if (configure->width != width_ || configure->height != height_) {
            width_ = configure->width;
            height_ = configure->height;
            paint();
        }
        return true;
    }
    case XCB_BUTTON_PRESS: {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (press->event != window_)
            return false;
        // A click drops the tip before the press is reported.
        tipLabel_.reset();
        buttonPressed(press->detail, press->time);
        return true;
    }
    case XCB_BUTTON_RELEASE: {
        const auto* release = reinterpret_cast<const xcb_button_release_event_t*>(event);
        if (release->event != window_)
            return false;
        switch (release->detail) {
        case XCB_BUTTON_INDEX_1: report_(wm::LButtonUp); break;
        case XCB_BUTTON_INDEX_2: report_(wm::MButtonUp); break;
        case XCB_BUTTON_INDEX_3: report_(wm::RButtonUp); break;
        default: break;
        }
        return true;
    }
    case XCB_ENTER_NOTIFY: {
        const auto* enter = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
        if (enter->event != window_)
            return false;
        showTip();
        return true;
    }
    case XCB_LEAVE_NOTIFY: {
        const auto* leave = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
        if (leave->event != window_)
            return false;
        tipLabel_.reset();
        return true;
    }
    // Events of other kinds, and those for other windows, are left for Qt to handle.
    default: return false;
    }
}

#else

// Without xcb, the icon keeps its connection, manager and callback but makes no window; the
// members below do nothing beyond storing the icon.
TXEmbedTrayIcon::TXEmbedTrayIcon(xcb_connection_t* connection, std::uint32_t, std::uint32_t manager,
                                 MouseReport report)
    : connection_(connection), manager_(manager), report_(std::move(report))
{
}
TXEmbedTrayIcon::~TXEmbedTrayIcon() = default;
void TXEmbedTrayIcon::SetIcon(const QIcon& icon) { icon_ = icon; }
void TXEmbedTrayIcon::paint() {}
void TXEmbedTrayIcon::showTip() {}
void TXEmbedTrayIcon::buttonPressed(std::uint8_t, std::uint32_t) {}
bool TXEmbedTrayIcon::nativeEventFilter(const QByteArray&, void*, qintptr*) { return false; }

#endif
