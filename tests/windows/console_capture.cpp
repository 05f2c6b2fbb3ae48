// The end-to-end tests' console reader: runs a console program in a console
// of its own, as from a command prompt, and prints in UTF-8 what the console
// showed: every line seen while the program ran, then the screen at its end
// and its exit code.
//
//   console_capture.exe PROGRAM [ARGUMENTS...]
#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Two passes: the call with no buffer returns the UTF-8 byte count, and the second fills a string
// of exactly that size. Empty input returns early, since a zero-length conversion is reported as a
// failure.
std::string Utf8(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

// Reads rows 0 through the cursor's row, each as wide as the buffer. Trailing spaces are trimmed,
// and the rows below the cursor are skipped. Returns no lines if the buffer info cannot be read.
std::vector<std::string> ScreenLines(HANDLE screen)
{
    std::vector<std::string> lines;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info))
        return lines;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD got = 0;
        ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()), COORD{0, y}, &got);
        // The row is cut to the characters the read actually returned.
        line.resize(got);
        while (!line.empty() && line.back() == L' ')
            line.pop_back();
        lines.push_back(Utf8(line));
    }
    return lines;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
    if (argc < 2)
        return 2;
    // The program leaves the console it was started in, so AllocConsole can give it a fresh one
    // that the child inherits. The report still goes to the standard output handle taken before.
    FreeConsole();
    if (!AllocConsole())
        return 3;
    std::wstring command;
    // Each argument is wrapped in double quotes and separated by a space: prog and a b become
    // "prog" "a b".
    for (int i = 1; i < argc; ++i)
        command += (i > 1 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 4;
    // CONOUT$ opens the new console's active screen buffer, which is the one the child writes to.
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    std::set<std::string> seen;
    // The screen is polled every 50 ms until the child ends. The std::set drops repeats and sorts
    // the lines, so the seen lines print in byte order, not in the order they appeared.
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT)
        for (const std::string& line : ScreenLines(screen))
            seen.insert(line);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);

    std::string text;
    for (const std::string& line : seen)
        text += "seen: " + line + "\n";
    for (const std::string& line : ScreenLines(screen))
        text += "screen: " + line + "\n";
    text += "exit: " + std::to_string(status) + "\n";
    DWORD written = 0;
    WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return 0;
}
