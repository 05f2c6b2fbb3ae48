#pragma once
// The notification area over QSystemTrayIcon; it refuses to add an icon
// where the desktop has no notification area.
#include "NotificationArea.h"

#include <map>
#include <memory>
#include <utility>

class QSystemTrayIcon;

class TQtNotificationArea : public TNotificationArea {
public:
    TQtNotificationArea();
    ~TQtNotificationArea() override;

    bool Shell_NotifyIcon(std::uint32_t request, const TNotifyIconData& data) override;

private:
    using Identity = std::pair<TMessageWindow*, std::uintptr_t>;
    std::map<Identity, std::unique_ptr<QSystemTrayIcon>> icons_;
};

// The notification area the program uses; tests put a fake in its place.
TNotificationArea& ShellNotificationArea();
void SetShellNotificationArea(TNotificationArea* area);
