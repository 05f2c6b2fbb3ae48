/*
 * Looks up the per-window DPI calls in user32 once by name, and falls back to the system-wide
 * calls and device caps where they are absent.
 */
#include "Dpi.h"

namespace {

struct PerMonitorCalls {
    UINT(WINAPI* getDpiForSystem)() = nullptr;
    UINT(WINAPI* getDpiForWindow)(HWND) = nullptr;
    BOOL(WINAPI* adjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
    int(WINAPI* getSystemMetricsForDpi)(int, UINT) = nullptr;
};

template <typename Function> void find(HMODULE module, const char* name, Function& function)
{
    // Through void*: GCC warns of a cast between unrelated function types.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The static is initialised on the first call, once and thread-safely under C++11; each pointer
// stays null when its export is missing.
const PerMonitorCalls& calls()
{
    static const PerMonitorCalls found = [] {
        PerMonitorCalls calls;
        if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
            find(user32, "GetDpiForSystem", calls.getDpiForSystem);
            find(user32, "GetDpiForWindow", calls.getDpiForWindow);
            find(user32, "AdjustWindowRectExForDpi", calls.adjustWindowRectExForDpi);
            find(user32, "GetSystemMetricsForDpi", calls.getSystemMetricsForDpi);
        }
        return calls;
    }();
    return found;
}

UINT deviceDpi()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr)
        ReleaseDC(nullptr, screen);
    // Zero or negative readings, or no screen DC, give the standard 96.
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

} // namespace

UINT SystemDpi() { return calls().getDpiForSystem != nullptr ? calls().getDpiForSystem() : deviceDpi(); }

UINT WindowDpi(HWND window)
{
    const UINT dpi = calls().getDpiForWindow != nullptr ? calls().getDpiForWindow(window) : 0;
    // A zero from GetDpiForWindow, as for a window it cannot resolve, falls back to the system
    // DPI.
    return dpi != 0 ? dpi : SystemDpi();
}

void AdjustWindowRectForDpi(RECT* rect, DWORD style, bool hasMenu, DWORD exStyle, UINT dpi)
{
    if (calls().adjustWindowRectExForDpi != nullptr)
        calls().adjustWindowRectExForDpi(rect, style, hasMenu, exStyle, dpi);
    else
        AdjustWindowRectEx(rect, style, hasMenu, exStyle);
}

int SystemMetricForDpi(int index, UINT dpi)
{
    if (calls().getSystemMetricsForDpi != nullptr)
        return calls().getSystemMetricsForDpi(index, dpi);
    // Scales the system-DPI metric proportionally; for example, 16 at a system DPI of 96, asked
    // for 144, gives MulDiv(16, 144, 96) = 24.
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}
