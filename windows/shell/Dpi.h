#pragma once
// The DPI of the system and of each window. Windows 10 1607 and later have
// per-window calls for them; they are found at run time, so that the
// program starts on Windows 7 and 8.1 too, where every window is at the
// system's DPI.
#include <windows.h>

UINT SystemDpi();
UINT WindowDpi(HWND window);
// AdjustWindowRectEx at that DPI.
void AdjustWindowRectForDpi(RECT* rect, DWORD style, bool hasMenu, DWORD exStyle, UINT dpi);
// GetSystemMetrics at that DPI.
int SystemMetricForDpi(int index, UINT dpi);
