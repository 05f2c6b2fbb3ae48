// pricecalc-sheet's entry on Windows: the wide arguments in UTF-8, Unicode
// on the console, the regional setting as the window reads it, and Ctrl+C.
#include "RegionalSettings.h"
#include "SheetProgram.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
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

// A console shows the program's UTF-8 as it is only through WriteConsoleW:
// the C library's stream writes to a console take the bytes in another code
// page (Wine's always, whatever SetConsoleOutputCP says). The program writes
// to a pipe instead, whose bytes a thread hands to the console as UTF-16,
// never cutting a character in two. The progress line's "erase to the end of
// the line" is done through the console's own calls, which every console
// has; not every one reads escape sequences.
class ConsoleRelay {
public:
    explicit ConsoleRelay(HANDLE console) : console_(console)
    {
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0))
            return;
        const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_BINARY);
        stream_ = descriptor == -1 ? nullptr : _fdopen(descriptor, "wb");
        if (!stream_) {
            CloseHandle(readEnd);
            if (descriptor == -1)
                CloseHandle(writeEnd);
            else
                _close(descriptor);
            return;
        }
        relay_ = std::thread([this, readEnd] { relay(readEnd); });
    }

    ~ConsoleRelay()
    {
        if (stream_)
            std::fclose(stream_);
        if (relay_.joinable())
            relay_.join();
    }

    ConsoleRelay(const ConsoleRelay&) = delete;
    ConsoleRelay& operator=(const ConsoleRelay&) = delete;

    std::FILE* stream() const { return stream_; }

private:
    void relay(HANDLE readEnd)
    {
        std::string pending;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            pending.append(buffer, got);
            // Up to the last whole character and escape sequence; a part of
            // either waits for the rest.
            std::size_t whole = pending.size();
            const std::size_t escape = pending.find('\x1b', pending.size() < 2 ? 0 : pending.size() - 2);
            if (escape != std::string::npos && pending.compare(escape, std::string::npos, kEraseLine, 0,
                                                               pending.size() - escape) == 0)
                whole = escape;
            for (std::size_t back = 1; back <= 3 && back <= pending.size(); ++back) {
                const auto byte = static_cast<unsigned char>(pending[pending.size() - back]);
                if ((byte & 0xC0) == 0x80)
                    continue;
                const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
                if (length > back)
                    whole = std::min(whole, pending.size() - back);
                break;
            }
            write(pending.substr(0, whole));
            pending.erase(0, whole);
        }
        write(pending);
        CloseHandle(readEnd);
    }

    void write(const std::string& text)
    {
        for (std::size_t start = 0;;) {
            const std::size_t escape = text.find(kEraseLine, start);
            writeText(text.substr(start, escape - start));
            if (escape == std::string::npos)
                return;
            eraseToEndOfLine();
            start = escape + std::strlen(kEraseLine);
        }
    }

    void eraseToEndOfLine()
    {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(console_, &info))
            return;
        DWORD written = 0;
        FillConsoleOutputCharacterW(console_, L' ', static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X),
                                    info.dwCursorPosition, &written);
    }

    void writeText(const std::string& utf8)
    {
        if (utf8.empty())
            return;
        const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
        DWORD written = 0;
        WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    }

    static constexpr const char* kEraseLine = "\x1b[K";

    HANDLE console_;
    std::FILE* stream_ = nullptr;
    std::thread relay_;
};

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8(argv[i]));

    // Redirected to a file or a pipe, the output is the program's UTF-8 bytes.
    // Both on the console, they share one relay, which keeps the progress
    // line's erasing and the summary in the order they were written.
    const HANDLE outHandle = GetStdHandle(STD_OUTPUT_HANDLE), errHandle = GetStdHandle(STD_ERROR_HANDLE);
    std::unique_ptr<ConsoleRelay> outRelay, errRelay;
    SheetConsole console;
    if (IsConsole(errHandle)) {
        errRelay = std::make_unique<ConsoleRelay>(errHandle);
        console.err = errRelay->stream() ? errRelay->stream() : stderr;
    }
    if (IsConsole(outHandle)) {
        if (errRelay && errRelay->stream()) {
            console.out = errRelay->stream();
        } else {
            outRelay = std::make_unique<ConsoleRelay>(outHandle);
            console.out = outRelay->stream() ? outRelay->stream() : stdout;
        }
    }
    console.terminal = IsConsole(errHandle);
    console.regional = ReadRegionalSettings();
    console.stop = &stopRequested;
    const int status = RunSheetProgram(arguments, console);
    std::fflush(stdout);
    std::fflush(stderr);
    outRelay.reset();
    errRelay.reset();
    SetEvent(finished);
    return status;
}
