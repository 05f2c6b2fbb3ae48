#include "QtNotificationArea.h"

#include "CodePage936.h"
#include "MessageWindow.h"
#include "WindowMessages.h"

#include <QSystemTrayIcon>

#include <cstring>
#include <vector>

namespace {

void apply(QSystemTrayIcon& icon, const TNotifyIconData& data)
{
    if (data.uFlags & NIF_ICON)
        icon.setIcon(data.hIcon);
    const std::size_t tipLength = strnlen(data.szTip.data(), data.szTip.size());
    icon.setToolTip((data.uFlags & NIF_TIP)
                        ? FromCodePage936(QByteArray(data.szTip.data(), static_cast<qsizetype>(tipLength)))
                        : QString());
}

// Qt reports activations, not button steps: each becomes the mouse
// messages a click of that kind sends.
std::vector<qintptr> mouseMessagesFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger: return {WM_LBUTTONDOWN, WM_LBUTTONUP};
    case QSystemTrayIcon::Context: return {WM_RBUTTONDOWN, WM_RBUTTONUP};
    case QSystemTrayIcon::MiddleClick: return {WM_MBUTTONDOWN, WM_MBUTTONUP};
    case QSystemTrayIcon::DoubleClick: return {WM_LBUTTONDBLCLK};
    default: return {};
    }
}

TNotificationArea*& replacement()
{
    static TNotificationArea* area = nullptr;
    return area;
}

} // namespace

TQtNotificationArea::TQtNotificationArea() = default;
TQtNotificationArea::~TQtNotificationArea() = default;

bool TQtNotificationArea::Shell_NotifyIcon(std::uint32_t request, const TNotifyIconData& data)
{
    const Identity identity{data.hWnd, data.uID};
    const auto found = icons_.find(identity);
    switch (request) {
    case NIM_ADD: {
        if (found != icons_.end() || !QSystemTrayIcon::isSystemTrayAvailable())
            return false;
        auto icon = std::make_unique<QSystemTrayIcon>();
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

TNotificationArea& ShellNotificationArea()
{
    static TQtNotificationArea shell;
    return replacement() ? *replacement() : shell;
}

void SetShellNotificationArea(TNotificationArea* area) { replacement() = area; }
