// pricecalc-sheet's entry on Windows: wide arguments as UTF-8, UTF-8 on the
// console, the regional setting and Ctrl+C.
#include "RegionalSettings.h"
#include "SheetProgram.h"

#include <windows.h>

#include <io.h>

#include <string>
#include <vector>

namespace {

std::atomic<bool> stopRequested{false};

BOOL WINAPI RequestStop(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        stopRequested.store(true);
        return TRUE;
    }
    return FALSE;
}

std::string Utf8(const wchar_t* wide)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
    if (length > 1)
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCtrlHandler(RequestStop, TRUE);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8(argv[i]));
    SheetConsole console;
    console.terminal = _isatty(_fileno(stderr)) != 0;
    console.regional = ReadRegionalSettings();
    console.stop = &stopRequested;
    return RunSheetProgram(arguments, console);
}
