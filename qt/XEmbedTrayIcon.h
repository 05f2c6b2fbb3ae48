#pragma once
// An icon in an XEmbed notification area, by the freedesktop System Tray
// protocol: a window of the program's own that asks the tray manager (the
// owner of _NET_SYSTEM_TRAY_S<n>) to dock it, paints the icon's current
// image, shows the tip while the pointer is over it, and reports each
// button's press and release as the mouse message Windows would send. A
// second left press within the double-click interval is a double-click.
#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
struct xcb_connection_t;

class TXEmbedTrayIcon : public QAbstractNativeEventFilter {
public:
    using MouseReport = std::function<void(std::intptr_t mouseMessage)>;

    // Docks at the manager's selection window.
    TXEmbedTrayIcon(xcb_connection_t* connection, std::uint32_t root, std::uint32_t manager, MouseReport report);
    ~TXEmbedTrayIcon() override;
    TXEmbedTrayIcon(const TXEmbedTrayIcon&) = delete;
    TXEmbedTrayIcon& operator=(const TXEmbedTrayIcon&) = delete;

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& tip) { tip_ = tip; }
    std::uint32_t Manager() const { return manager_; }

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void paint();
    void showTip();
    void buttonPressed(std::uint8_t button, std::uint32_t time);

    xcb_connection_t* connection_;
    std::uint32_t manager_;
    std::uint32_t window_ = 0;
    std::uint32_t gc_ = 0;
    std::uint8_t depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    QIcon icon_;
    QString tip_;
    std::unique_ptr<QLabel> tipLabel_;
    MouseReport report_;
    std::uint32_t lastLeftPress_ = 0;
    bool leftPressCounted_ = false;
};
