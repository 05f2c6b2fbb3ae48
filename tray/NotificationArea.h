#pragma once
// The notification area as the tray icon uses it: add, modify and delete
// requests that carry the icon's whole record and answer done or refused.
#include <QIcon>
#include <QPointer>

#include <array>
#include <cstdint>

class QMenu;
class TMessageWindow;

inline constexpr std::uint32_t NIM_ADD = 0;
inline constexpr std::uint32_t NIM_MODIFY = 1;
inline constexpr std::uint32_t NIM_DELETE = 2;

inline constexpr std::uint32_t NIF_MESSAGE = 1;
inline constexpr std::uint32_t NIF_ICON = 2;
inline constexpr std::uint32_t NIF_TIP = 4;

inline constexpr std::size_t kTipBytes = 64;

// The icon's record: the pair of hWnd and uID identifies the icon; szTip holds
// the tip in code page 936, at most 63 bytes and a zero byte. contextMenu is
// for hosts that draw an item's menu themselves on a right click and report
// no click to the program: the menu they show, or none.
struct TNotifyIconData {
    std::uint32_t cbSize = 0;
    TMessageWindow* hWnd = nullptr;
    std::uintptr_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    QIcon hIcon;
    std::array<char, kTipBytes> szTip{};
    QPointer<QMenu> contextMenu;
};

class TNotificationArea {
public:
    virtual ~TNotificationArea() = default;
    // True when the request was carried out.
    virtual bool Shell_NotifyIcon(std::uint32_t request, const TNotifyIconData& data) = 0;
};
