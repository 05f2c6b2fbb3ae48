#include "QtNotificationArea.h"

#include "CodePage936.h"
#include "MessageWindow.h"
#include "WindowMessages.h"
#include "XEmbedTrayWatcher.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

// A StatusNotifier watcher on the session bus that has a host to show items.
bool statusNotifierHostPresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kWatcherService))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// Qt reports activations, not button steps: each becomes the mouse messages
// that click sends. What each kind of host lets us see:
// - XEmbed (the icon is our own window): every press, the left as Trigger,
//   the right as Context, the middle as MiddleClick, and a left press within
//   the double-click interval as DoubleClick alone. Its release still
//   counts, as the release after a double-click does. No movement.
// - StatusNotifier: Trigger when the host sends Activate (a left click),
//   MiddleClick for SecondaryActivate, Context only from a host that calls
//   ContextMenu instead of drawing the exported menu; a host that draws the
//   menu reports nothing of a right click.
std::vector<qintptr> mouseMessagesFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    case QSystemTrayIcon::Context: return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    case QSystemTrayIcon::MiddleClick: return {WM_MBUTTONDOWN, WM_MBUTTONUP};
    case QSystemTrayIcon::DoubleClick: return {WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    default: return {};
    }
}

TNotificationArea*& replacement()
{
    static TNotificationArea* area = nullptr;
    return area;
}

} // namespace

TQtNotificationArea::TQtNotificationArea()
{
    xembedWatcher_ = new TXEmbedTrayWatcher();
    xembedWatcher_->setParent(this);
    connect(xembedWatcher_, &TXEmbedTrayWatcher::Changed, this, &TQtNotificationArea::hostsChanged);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto* watcher = new QDBusServiceWatcher(kWatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TQtNotificationArea::hostsChanged);
        for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            bus.connect(kWatcherService, kWatcherPath, kWatcherService, QLatin1String(signal), this,
                        SLOT(hostsChanged()));
    }
    statusNotifierHost_ = statusNotifierHostPresent();
    available_ = available();
}

TQtNotificationArea::~TQtNotificationArea() = default;

bool TQtNotificationArea::xembedTrayPresent() const { return xembedWatcher_->TrayPresent(); }

bool TQtNotificationArea::available() const
{
    switch (protocol_) {
    case Protocol::StatusNotifier: return statusNotifierHost_;
    case Protocol::XEmbed: return xembedTrayPresent();
    case Protocol::Undecided: break;
    }
    return statusNotifierHost_ || xembedTrayPresent();
}

// An area that went away took its icons with it; one that appears has none.
void TQtNotificationArea::hostsChanged()
{
    statusNotifierHost_ = statusNotifierHostPresent();
    const bool now = available();
    if (now == available_)
        return;
    available_ = now;
    if (!now) {
        icons_.clear();
        TMessageWindow::Broadcast(WM_TASKBARLOST);
    } else {
        TMessageWindow::Broadcast(WM_TASKBARCREATED);
    }
}

void TQtNotificationArea::apply(QSystemTrayIcon& icon, const TNotifyIconData& data) const
{
    if (data.uFlags & NIF_ICON)
        icon.setIcon(data.hIcon);
    const std::size_t tipLength = strnlen(data.szTip.data(), data.szTip.size());
    icon.setToolTip((data.uFlags & NIF_TIP)
                        ? FromCodePage936(QByteArray(data.szTip.data(), static_cast<qsizetype>(tipLength)))
                        : QString());
    // An XEmbed icon is the program's own window: right clicks reach the
    // component, which opens the menu at the cursor.
    QMenu* menu = protocol_ == Protocol::XEmbed ? nullptr : data.contextMenu.data();
    if (icon.contextMenu() != menu)
        icon.setContextMenu(menu);
}

// Qt serves a StatusNotifier item on a bus connection of its own, named
// after the item; the process's first item is number 1. An XEmbed icon is a
// window of the program instead.
TQtNotificationArea::Protocol TQtNotificationArea::protocolOfFirstIcon() const
{
    const QDBusConnection item(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid()));
    if (item.isConnected() && item.objectRegisteredAt(QStringLiteral("/StatusNotifierItem")) != nullptr)
        return Protocol::StatusNotifier;
    return Protocol::XEmbed;
}

// Qt's XEmbed icon asks the tray for a 22 x 22 slot in device-independent
// pixels; scaled up, that overflows a panel sized in device pixels and the
// icon is clipped. Asked for 22 device pixels, it fits at every scale, and
// Qt paints the icon to fill it.
void TQtNotificationArea::fitXEmbedWindows() const
{
    constexpr qreal kSlot = 22;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("QSystemTrayIconSys"))
            continue;
        const int side = std::max(1, static_cast<int>(std::floor(kSlot / window->devicePixelRatioF())));
        window->setMinimumSize(side, side);
        window->resize(side, side);
    }
}

bool TQtNotificationArea::Shell_NotifyIcon(std::uint32_t request, const TNotifyIconData& data)
{
    const Identity identity{data.hWnd, data.uID};
    const auto found = icons_.find(identity);
    switch (request) {
    case NIM_ADD: {
        if (found != icons_.end() || !available())
            return false;
        auto icon = std::make_unique<QSystemTrayIcon>();
        // Until Qt has picked its protocol, a host on the bus means Qt will
        // take that one: the menu goes along before the item is announced.
        if (!protocolDecided_ && statusNotifierHost_)
            protocol_ = Protocol::StatusNotifier;
        apply(*icon, data);
        TMessageWindow* window = data.hWnd;
        const std::uintptr_t id = data.uID;
        const unsigned callback = data.uCallbackMessage;
        QObject::connect(icon.get(), &QSystemTrayIcon::activated, window,
                         [window, id, callback](QSystemTrayIcon::ActivationReason reason) {
                             for (qintptr mouseMessage : mouseMessagesFor(reason))
                                 window->Perform(callback, id, mouseMessage);
                         });
        icon->show();
        if (!protocolDecided_) {
            protocolDecided_ = true;
            protocol_ = protocolOfFirstIcon();
            apply(*icon, data);
        }
        if (protocol_ == Protocol::XEmbed)
            fitXEmbedWindows();
        available_ = available();
        if (!available_)
            return false;
        icons_.emplace(identity, std::move(icon));
        return true;
    }
    case NIM_MODIFY:
        if (found == icons_.end())
            return false;
        apply(*found->second, data);
        return true;
    case NIM_DELETE:
        if (found == icons_.end())
            return false;
        found->second->hide();
        icons_.erase(found);
        return true;
    default:
        return false;
    }
}

// Made once the application object exists, and gone with it.
TNotificationArea& ShellNotificationArea()
{
    if (replacement())
        return *replacement();
    static QPointer<TQtNotificationArea> shell;
    if (!shell) {
        shell = new TQtNotificationArea();
        shell->setParent(QCoreApplication::instance());
    }
    return *shell;
}

void SetShellNotificationArea(TNotificationArea* area) { replacement() = area; }
