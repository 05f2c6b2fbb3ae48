#pragma once
// Watches the X server for an XEmbed notification area: the owner of the
// screen's _NET_SYSTEM_TRAY_S<n> selection. A tray manager that takes the
// selection announces itself by a MANAGER message on the root window; one
// that dies destroys its selection window. Both arrive as events, so the
// watch needs no timer. Off X11 there is never an owner.
#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

struct xcb_connection_t;

class TXEmbedTrayWatcher : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    TXEmbedTrayWatcher();
    ~TXEmbedTrayWatcher() override;

    bool TrayPresent() const { return owner_ != 0; }
    // The tray manager's selection window, which takes dock requests; 0 for none.
    std::uint32_t Owner() const { return owner_; }
    xcb_connection_t* Connection() const { return connection_; }
    std::uint32_t Root() const { return root_; }

signals:
    void Changed();

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void lookUpOwner();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t selection_ = 0;
    std::uint32_t managerAtom_ = 0;
    std::uint32_t owner_ = 0;
};
