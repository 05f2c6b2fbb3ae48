// The user's decimal separator, changed as the regional settings change it
// and watched as a running program sees it.
//   decimal_separator set SEPARATOR   sets it, then sends WM_SETTINGCHANGE
//                                     "intl" to every top-level window
//   decimal_separator watch           prints it, and again after the next
//                                     WM_SETTINGCHANGE (or after 5 minutes)
#include <windows.h>

#include <cstdio>
#include <string_view>

namespace {

void printSeparator()
{
    wchar_t separator[8] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    std::printf("%ls\n", separator);
    std::fflush(stdout);
}

int set(const wchar_t* separator)
{
    if (!SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator)) {
        std::fprintf(stderr, "SetLocaleInfoW failed: %lu\n", GetLastError());
        return 2;
    }
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                             SMTO_ABORTIFHUNG, 5000, &answer)) {
        std::fprintf(stderr, "the broadcast failed: %lu\n", GetLastError());
        return 3;
    }
    return 0;
}

int watch()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_SETTINGCHANGE || message == WM_TIMER) {
            SetThreadLocale(LOCALE_USER_DEFAULT);
            printSeparator();
            PostQuitMessage(message == WM_TIMER ? 4 : 0);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    };
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DecimalSeparatorWatch";
    RegisterClassW(&windowClass);
    // A top-level window, hidden: broadcasts reach it, message-only windows they do not.
    HWND window = CreateWindowW(windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    if (window == nullptr)
        return 2;
    printSeparator();
    SetTimer(window, 1, 5 * 60 * 1000, nullptr);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return static_cast<int>(message.wParam);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && argv[1] == std::wstring_view(L"set"))
        return set(argv[2]);
    if (argc == 2 && argv[1] == std::wstring_view(L"watch"))
        return watch();
    std::fputs("usage: decimal_separator set SEPARATOR | watch\n", stderr);
    return 1;
}
