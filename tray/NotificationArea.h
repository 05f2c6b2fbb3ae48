#pragma once
// The notification area as the tray icon uses it: add, modify and delete
// requests that carry the icon's whole record and answer done or refused.
#include "Icon.h"

#include <array>
#include <cstddef>
#include <cstdint>

class TMessageWindow;

namespace nim {
inline constexpr std::uint32_t Add = 0;
inline constexpr std::uint32_t Modify = 1;
inline constexpr std::uint32_t Delete = 2;
} // namespace nim

namespace nif {
inline constexpr std::uint32_t Message = 1;
inline constexpr std::uint32_t Icon = 2;
inline constexpr std::uint32_t Tip = 4;
} // namespace nif

inline constexpr std::size_t kTipBytes = 64;

// A popup menu by the id its component carries; 0 is none.
using TMenuId = std::uint32_t;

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
    TIcon hIcon;
    std::array<char, kTipBytes> szTip{};
    TMenuId contextMenu = 0;
};

class TNotificationArea {
public:
    virtual ~TNotificationArea() = default;
    // True when the request (nim::Add, nim::Modify, nim::Delete) was carried out.
    virtual bool NotifyIcon(std::uint32_t request, const TNotifyIconData& data) = 0;
};
