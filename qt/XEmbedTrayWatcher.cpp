/*
 * Finds and follows the XEmbed tray manager of the first screen through Qt's own xcb connection.
 * The constructor interns the S0 selection and MANAGER atoms, watches the root window, reads the
 * current owner and then installs the event filter. From then on, nativeEventFilter keeps owner_
 * current from two events: the MANAGER broadcast of a new owner and the DestroyNotify of the old
 * one. Each change is announced through a queued Changed. lookUpOwner is the only place that asks
 * the server for the owner, and it re-arms the destroy watch on each new one.
 */
#include "XEmbedTrayWatcher.h"

#include <QGuiApplication>

#if defined(PRICECALC_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// xcb hands each reply back as a malloc'd block; this pointer frees it on every return path.
template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t internAtom(xcb_connection_t* connection, const std::string& name)
{
    const ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
                              nullptr),
        &std::free);
    // A failed request gives a null reply, so the name maps to XCB_ATOM_NONE.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Adds to what this client already selects on a window, which Qt shares.
void addEventMask(xcb_connection_t* connection, xcb_window_t window, std::uint32_t mask)
{
    // Each client has a single event mask per window, so a plain set would drop what Qt selected;
    // this reads the mask back and ORs the new bits in.
    const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    // The window is gone or the request failed, so nothing is selected.
    if (!attributes)
        return;
    const std::uint32_t value = attributes->your_event_mask | mask;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &value);
}

} // namespace

TXEmbedTrayWatcher::TXEmbedTrayWatcher()
{
    // qGuiApp is null before a QGuiApplication exists, and the X11 interface is null on other
    // platforms; either way connection_ stays null and the destructor skips removal.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    connection_ = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // The first screen's root, which matches the S0 selection interned below.
    root_ = xcb_setup_roots_iterator(setup).data->root;
    selection_ = internAtom(connection_, "_NET_SYSTEM_TRAY_S0");
    managerAtom_ = internAtom(connection_, "MANAGER");
    // Selected before the owner is read, so a manager that starts after the lookup still reaches
    // the filter through its MANAGER message.
    addEventMask(connection_, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    lookUpOwner();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TXEmbedTrayWatcher::~TXEmbedTrayWatcher()
{
    if (connection_ != nullptr && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TXEmbedTrayWatcher::lookUpOwner()
{
    const ReplyPointer<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr),
        &std::free);
    owner_ = reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
    // Its destruction is how a dying tray manager shows.
    if (owner_ != XCB_WINDOW_NONE)
        addEventMask(connection_, owner_, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    // Sends the queued event-mask change, which has no reply that would flush it.
    xcb_flush(connection_);
}

bool TXEmbedTrayWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Clearing the high bit also matches events sent with SendEvent, which is how tray managers
    // broadcast MANAGER.
    switch (event->response_type & ~0x80) {
    case XCB_CLIENT_MESSAGE: {
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // In a MANAGER message, data32[1] names the selection that was taken; other selections'
        // managers are ignored.
        if (client->window == root_ && client->type == managerAtom_ && client->data.data32[1] == selection_) {
            lookUpOwner();
            // Told after the event is handled, as the tray manager's own
            // windows settle first.
            QMetaObject::invokeMethod(this, &TXEmbedTrayWatcher::Changed, Qt::QueuedConnection);
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (owner_ != XCB_WINDOW_NONE && destroyed->window == owner_) {
            owner_ = XCB_WINDOW_NONE;
            QMetaObject::invokeMethod(this, &TXEmbedTrayWatcher::Changed, Qt::QueuedConnection);
        }
        break;
    }
    default:
        break;
    }
    // Never consumes an event, so Qt still gets its own events on these shared windows.
    return false;
}

#else

// Without xcb, owner_ stays 0 and TrayPresent is always false.
TXEmbedTrayWatcher::TXEmbedTrayWatcher() = default;
TXEmbedTrayWatcher::~TXEmbedTrayWatcher() = default;
void TXEmbedTrayWatcher::lookUpOwner() {}
bool TXEmbedTrayWatcher::nativeEventFilter(const QByteArray&, void*, qintptr*) { return false; }

#endif
