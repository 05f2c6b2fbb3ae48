// pricecalc-sheet's entry on Windows: the wide arguments in UTF-8, UTF-8 on
// the console, the regional setting as the window reads it, and Ctrl+C.
#include "RegionalSettings.h"
#include "SheetProgram.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<int> stopEvents{0};
HANDLE finished = nullptr;

// Ctrl+C and Ctrl+Break stop the job between batches, which then leaves no
// output behind; a second one meets the default action, as on Linux. When
// the console closes or the session ends, Windows ends the process as soon
// as this returns: it waits for the job to clean up first.
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    stopRequested.store(true);
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return stopEvents.fetch_add(1) == 0 ? TRUE : FALSE;
    default:
        WaitForSingleObject(finished, 4000);
        return TRUE;
    }
}

std::string Utf8(const wchar_t* wide)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.pop_back();
    return text;
}

// The progress line is rewritten in place with escape sequences, which a
// console shows only with virtual terminal processing on.
bool IsTerminal(HANDLE handle)
{
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode))
        return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0
           || SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    // The program writes UTF-8. Each line goes out in one piece (the program
    // flushes after each), so the console never sees half a character.
    SetConsoleOutputCP(CP_UTF8);
    static char outBuffer[8192], errBuffer[8192];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    std::setvbuf(stderr, errBuffer, _IOFBF, sizeof errBuffer);

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8(argv[i]));

    SheetConsole console;
    console.terminal = IsTerminal(GetStdHandle(STD_ERROR_HANDLE));
    console.regional = ReadRegionalSettings();
    console.stop = &stopRequested;
    const int status = RunSheetProgram(arguments, console);
    std::fflush(stdout);
    std::fflush(stderr);
    SetEvent(finished);
    return status;
}
