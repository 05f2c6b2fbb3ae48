#include "QtNotificationArea.h"

#include "CodePage936.h"
#include "MessageWindow.h"
#include "QtTrayParts.h"
#include "WindowMessages.h"
#include "XEmbedTrayIcon.h"
#include "XEmbedTrayWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <cstring>
#include <string>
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

// Qt reports a StatusNotifier host's activations, not button steps: each
// becomes the mouse messages that click sends. Trigger comes when the host
// sends Activate (a left click), MiddleClick for SecondaryActivate, Context
// only from a host that calls ContextMenu instead of drawing the exported
// menu; a host that draws the menu reports nothing of a right click.
std::vector<std::intptr_t> mouseMessagesFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: return {wm::LButtonDown, wm::LButtonUp};
    case QSystemTrayIcon::Context: return {wm::RButtonDown, wm::RButtonUp};
    case QSystemTrayIcon::MiddleClick: return {wm::MButtonDown, wm::MButtonUp};
    case QSystemTrayIcon::DoubleClick: return {wm::LButtonDblClk, wm::LButtonUp};
    default: return {};
    }
}

TNotificationArea*& replacement()
{
    static TNotificationArea* area = nullptr;
    return area;
}

} // namespace

TQtNotificationArea::Shown::Shown() = default;
TQtNotificationArea::Shown::~Shown()
{
    if (statusNotifier)
        statusNotifier->hide();
}
TQtNotificationArea::Shown::Shown(Shown&&) noexcept = default;
TQtNotificationArea::Shown& TQtNotificationArea::Shown::operator=(Shown&&) noexcept = default;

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
    available_ = preferredHost() != Host::None;
}

TQtNotificationArea::~TQtNotificationArea() = default;

TQtNotificationArea::Host TQtNotificationArea::preferredHost() const
{
    if (statusNotifierHost_ && statusNotifierUsable_)
        return Host::StatusNotifier;
    if (xembedWatcher_->TrayPresent())
        return Host::XEmbed;
    return Host::None;
}

// Whether the host that shows the icon is still there: an XEmbed icon
// belongs to the one tray manager it docked with.
bool TQtNotificationArea::hostOf(const Shown& shown) const
{
    if (shown.statusNotifier)
        return statusNotifierHost_;
    if (shown.xembed)
        return xembedWatcher_->TrayPresent() && shown.xembed->Manager() == xembedWatcher_->Owner();
    return false;
}

// A host that appears gets the icons from the program (wm::TaskbarCreated);
// the last that goes took them with it (wm::TaskbarLost). In between, an
// icon whose host went moves to the other kind of host.
void TQtNotificationArea::hostsChanged()
{
    statusNotifierHost_ = statusNotifierHostPresent();
    const bool now = preferredHost() != Host::None;
    if (!now) {
        if (!available_)
            return;
        available_ = false;
        icons_.clear();
        TMessageWindow::Broadcast(wm::TaskbarLost);
        return;
    }
    if (!available_) {
        available_ = true;
        TMessageWindow::Broadcast(wm::TaskbarCreated);
        return;
    }
    for (auto entry = icons_.begin(); entry != icons_.end();) {
        if (hostOf(entry->second) || show(entry->second, preferredHost()))
            ++entry;
        else
            entry = icons_.erase(entry);
    }
}

void TQtNotificationArea::apply(Shown& shown) const
{
    const TNotifyIconData& data = shown.data;
    const std::size_t tipLength = strnlen(data.szTip.data(), data.szTip.size());
    const QString tip = (data.uFlags & nif::Tip)
                            ? QString::fromStdString(FromCodePage936(std::string(data.szTip.data(), tipLength)))
                            : QString();
    if (shown.statusNotifier) {
        if (data.uFlags & nif::Icon)
            shown.statusNotifier->setIcon(QtIcon(data.hIcon));
        shown.statusNotifier->setToolTip(tip);
        QMenu* menu = TQtPopupMenu::Find(data.contextMenu);
        if (shown.statusNotifier->contextMenu() != menu)
            shown.statusNotifier->setContextMenu(menu);
    }
    // The XEmbed icon is our own window: right clicks reach the component,
    // which opens the menu at the cursor.
    if (shown.xembed) {
        shown.xembed->SetToolTip(tip);
        if (data.uFlags & nif::Icon)
            shown.xembed->SetIcon(QtIcon(data.hIcon));
    }
}

// Qt serves a StatusNotifier item on a bus connection of its own, named
// after the item; the process's first item is number 1.
bool TQtNotificationArea::qtServesStatusNotifier() const
{
    const QDBusConnection item(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid()));
    return item.isConnected() && item.objectRegisteredAt(QStringLiteral("/StatusNotifierItem")) != nullptr;
}

// Puts the icon into the host, in place of any item it had; false when
// there is no such host.
bool TQtNotificationArea::show(Shown& shown, Host host)
{
    shown.statusNotifier.reset();
    shown.xembed.reset();
    TMessageWindow* window = shown.data.hWnd;
    const std::uintptr_t id = shown.data.uID;
    const unsigned callback = shown.data.uCallbackMessage;
    const auto report = [window, id, callback](std::intptr_t mouseMessage) {
        if (TMessageWindow::Exists(window))
            window->Perform(callback, id, mouseMessage);
    };
    if (host == Host::StatusNotifier) {
        shown.statusNotifier = std::make_unique<QSystemTrayIcon>();
        QObject::connect(shown.statusNotifier.get(), &QSystemTrayIcon::activated,
                         [report](QSystemTrayIcon::ActivationReason reason) {
                             for (std::intptr_t mouseMessage : mouseMessagesFor(reason))
                                 report(mouseMessage);
                         });
        // The menu goes along before the item is announced.
        apply(shown);
        shown.statusNotifier->show();
        if (++statusNotifierIcons_ == 1 && !qtServesStatusNotifier()) {
            statusNotifierUsable_ = false;
            shown.statusNotifier.reset();
            host = preferredHost();
        }
    }
    if (host == Host::XEmbed) {
        shown.xembed = std::make_unique<TXEmbedTrayIcon>(xembedWatcher_->Connection(), xembedWatcher_->Root(),
                                                         xembedWatcher_->Owner(), report);
        apply(shown);
    }
    return shown.statusNotifier || shown.xembed;
}

bool TQtNotificationArea::NotifyIcon(std::uint32_t request, const TNotifyIconData& data)
{
    const Identity identity{data.hWnd, data.uID};
    const auto found = icons_.find(identity);
    switch (request) {
    case nim::Add: {
        if (found != icons_.end() || preferredHost() == Host::None)
            return false;
        Shown shown;
        shown.data = data;
        if (!show(shown, preferredHost()))
            return false;
        icons_.emplace(identity, std::move(shown));
        return true;
    }
    case nim::Modify:
        if (found == icons_.end())
            return false;
        found->second.data = data;
        apply(found->second);
        return true;
    case nim::Delete:
        if (found == icons_.end())
            return false;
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
