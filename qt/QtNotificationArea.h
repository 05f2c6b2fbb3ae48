#pragma once
// The notification area on the Qt desktops. An icon goes to a StatusNotifier
// host (a watcher on the session bus with a host registered) through
// QSystemTrayIcon, and otherwise to an XEmbed tray manager (the owner of
// _NET_SYSTEM_TRAY_S0) through our own tray window. Qt picks its tray
// protocol once per process, at its first icon, so QSystemTrayIcon is made
// only while a StatusNotifier host is there and the XEmbed side is ours.
//
// The area answers "refused" while the desktop has neither, and watches both
// come and go; both are events the X server or the bus sends, so watching
// costs no timer. An icon whose host goes while the other kind exists moves
// there; when the last host goes, or the first one comes, every message
// window is told (wm::TaskbarLost, wm::TaskbarCreated).
#include "NotificationArea.h"

#include <QObject>

#include <map>
#include <memory>
#include <utility>

class QSystemTrayIcon;
class TXEmbedTrayIcon;
class TXEmbedTrayWatcher;

class TQtNotificationArea : public QObject, public TNotificationArea {
    Q_OBJECT

public:
    TQtNotificationArea();
    ~TQtNotificationArea() override;

    bool NotifyIcon(std::uint32_t request, const TNotifyIconData& data) override;

private slots:
    void hostsChanged();

private:
    enum class Host { None, StatusNotifier, XEmbed };

    // One icon shown: its record as last requested and the one host's item.
    struct Shown {
        Shown();
        ~Shown();
        Shown(Shown&&) noexcept;
        Shown& operator=(Shown&&) noexcept;

        TNotifyIconData data;
        std::unique_ptr<QSystemTrayIcon> statusNotifier;
        std::unique_ptr<TXEmbedTrayIcon> xembed;
    };

    Host preferredHost() const;
    bool hostOf(const Shown& shown) const;
    bool show(Shown& shown, Host host);
    void apply(Shown& shown) const;
    bool qtServesStatusNotifier() const;

    using Identity = std::pair<TMessageWindow*, std::uintptr_t>;
    std::map<Identity, Shown> icons_;
    TXEmbedTrayWatcher* xembedWatcher_ = nullptr;
    bool available_ = false;
    // The bus's last answer on a StatusNotifier host; asked again only when
    // the watch reports a change, not on every look.
    bool statusNotifierHost_ = false;
    // False once Qt, asked for an icon while a host was there, made an
    // XEmbed one of its own: then the XEmbed side is ours alone.
    bool statusNotifierUsable_ = true;
    int statusNotifierIcons_ = 0;
};

// The notification area the program uses; tests put a fake in its place.
TNotificationArea& ShellNotificationArea();
void SetShellNotificationArea(TNotificationArea* area);
