#pragma once
// The notification area over QSystemTrayIcon. It answers "refused" while the
// desktop has no notification area, and watches for one to appear or to go
// away (an XEmbed tray manager taking or losing its selection, a
// StatusNotifier watcher with a host coming or going on the session bus),
// announcing each change to every message window. Watching costs no timer:
// both are events the X server or the bus sends.
#include "NotificationArea.h"

#include <QObject>

#include <map>
#include <memory>
#include <utility>

class QSystemTrayIcon;
class TXEmbedTrayWatcher;

class TQtNotificationArea : public QObject, public TNotificationArea {
    Q_OBJECT

public:
    TQtNotificationArea();
    ~TQtNotificationArea() override;

    bool Shell_NotifyIcon(std::uint32_t request, const TNotifyIconData& data) override;

private slots:
    void hostsChanged();

private:
    // Qt picks its tray protocol once, when the first icon is made, and
    // keeps it for the life of the process.
    enum class Protocol { Undecided, StatusNotifier, XEmbed };

    bool available() const;
    bool xembedTrayPresent() const;
    void apply(QSystemTrayIcon& icon, const TNotifyIconData& data) const;
    Protocol protocolOfFirstIcon() const;
    void fitXEmbedWindows() const;

    using Identity = std::pair<TMessageWindow*, std::uintptr_t>;
    std::map<Identity, std::unique_ptr<QSystemTrayIcon>> icons_;
    TXEmbedTrayWatcher* xembedWatcher_ = nullptr;
    Protocol protocol_ = Protocol::Undecided;
    bool protocolDecided_ = false;
    bool available_ = false;
    // The bus's last answer on a StatusNotifier host; asked again only when
    // the watch reports a change, not on every look.
    bool statusNotifierHost_ = false;
};

// The notification area the program uses; tests put a fake in its place.
TNotificationArea& ShellNotificationArea();
void SetShellNotificationArea(TNotificationArea* area);
