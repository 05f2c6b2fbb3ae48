// The end-to-end tests' eyes and hands inside a Wine prefix: Wine shows
// nothing to AT-SPI, so this program, run in the same prefix and display as
// the program under test, reads its windows as a screen reader on Windows
// would (window classes, captions, WM_GETTEXT of every control) and posts
// commands to them.
//
//   probe list [all | PREFIX...]   top-level windows whose class starts with a
//                                  PREFIX (default: T and #32770), as JSON
//   probe command CLASS ID         posts WM_COMMAND ID to the window of CLASS
//   probe close CLASS              posts WM_CLOSE
//   probe post CLASS MSG WPARAM LPARAM
//   probe chars CLASS CONTROL_ID TEXT   posts one WM_CHAR per character
//   probe metrics                  the system's DPI and metrics, as JSON
//   probe registry SUBKEY          the string and number values of a key of
//                                  HKEY_CURRENT_USER, as JSON (null: no key)
//   probe version FILE             the version resource's strings, as JSON
//   probe icon FILE                the first icon of a file, as Explorer
//                                  shows it: its size and a hash of its pixels
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Same two-pass UTF-16 to UTF-8 conversion: first the size, then the fill.
std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::string quoted(const std::wstring& text)
{
    std::string out = "\"";
    for (const char c : utf8(text)) {
        // The unsigned copy is needed because char may be signed, and a UTF-8 byte such as 0xE4
        // would then compare below 0x20 and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::wstring className(HWND window)
{
    wchar_t name[256] = {};
    // The class name is cut at 255 characters.
    GetClassNameW(window, name, 256);
    return name;
}

// The text as the window itself answers WM_GETTEXT, across processes; a
// hung window gives none rather than hanging the probe.
std::wstring windowText(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length))
        return {};
    // One element more than the reported length leaves room for the terminating null. The copied
    // count excludes that null.
    std::vector<wchar_t> buffer(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                             2000, &copied))
        return {};
    return std::wstring(buffer.data(), copied);
}

std::string rectJson(const RECT& r)
{
    char out[96];
    std::snprintf(out, sizeof out, "[%ld,%ld,%ld,%ld]", r.left, r.top, r.right, r.bottom);
    return out;
}

// The handle goes out as a quoted hex string; a null handle gives "0x0".
std::string handle(HWND window)
{
    char out[32];
    std::snprintf(out, sizeof out, "\"0x%llx\"", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    return out;
}

const char* flag(bool value) { return value ? "true" : "false"; }

UINT dpiOf(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // GetDpiForWindow is looked up at run time once, on the first call, and kept in the static.
    // Where user32 lacks it, the DPI is reported as 0.
    static const auto getDpi = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return getDpi ? getDpi(window) : 0;
}

std::string childJson(HWND child)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    std::string out = "{\"hwnd\":" + handle(child);
    out += ",\"id\":" + std::to_string(GetDlgCtrlID(child));
    out += ",\"parent\":" + handle(GetParent(child));
    out += ",\"class\":" + quoted(className(child));
    out += ",\"text\":" + quoted(windowText(child));
    out += ",\"rect\":" + rectJson(rect);
    out += ",\"style\":" + std::to_string(static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE)));
    out += std::string(",\"visible\":") + flag(IsWindowVisible(child));
    out += std::string(",\"enabled\":") + flag(IsWindowEnabled(child));
    return out + "}";
}

std::string windowJson(HWND window)
{
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &process);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    // If GetGUIThreadInfo fails, gui stays zeroed and the focus prints as "0x0".
    GetGUIThreadInfo(thread, &gui);
    RECT rect{}, client{};
    GetWindowRect(window, &rect);
    GetClientRect(window, &client);
    POINT origin{};
    // The client rectangle always starts at 0,0, so mapping the point (0,0) gives the screen
    // position of the client area's top-left corner.
    ClientToScreen(window, &origin);
    wchar_t title[1024] = {};
    // GetWindowTextW is capped at 1023 characters, and its result may differ from the WM_GETTEXT
    // answer below.
    GetWindowTextW(window, title, 1024);

    std::string out = "{\"hwnd\":" + handle(window);
    out += ",\"pid\":" + std::to_string(process);
    out += ",\"class\":" + quoted(className(window));
    out += ",\"title\":" + quoted(title);
    // What the window answers itself: a tooltip's current tip, for one.
    out += ",\"text\":" + quoted(windowText(window));
    out += ",\"rect\":" + rectJson(rect);
    out += ",\"client\":" + rectJson(client);
    out += ",\"client_origin\":[" + std::to_string(origin.x) + "," + std::to_string(origin.y) + "]";
    out += ",\"dpi\":" + std::to_string(dpiOf(window));
    out += ",\"owner\":" + handle(GetWindow(window, GW_OWNER));
    out += ",\"style\":" + std::to_string(static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)));
    out += std::string(",\"visible\":") + flag(IsWindowVisible(window));
    out += std::string(",\"iconic\":") + flag(IsIconic(window));
    out += std::string(",\"enabled\":") + flag(IsWindowEnabled(window));
    out += std::string(",\"foreground\":") + flag(GetForegroundWindow() == window);
    out += ",\"focus\":" + handle(gui.hwndFocus);
    out += ",\"children\":[";
    std::vector<HWND> children;
    // EnumChildWindows visits every descendant, not only direct children, so each child's "parent"
    // field is what shows the nesting.
    EnumChildWindows(
        window,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    for (size_t i = 0; i < children.size(); ++i) {
        if (i)
            out += ',';
        out += childJson(children[i]);
    }
    return out + "]}";
}

std::vector<HWND> topLevelWindows()
{
    std::vector<HWND> windows;
    // EnumWindows visits top-level windows in z-order, top first, and the list keeps that order.
    EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

bool matches(const std::wstring& name, const std::vector<std::wstring>& prefixes)
{
    for (const auto& prefix : prefixes)
        if (prefix == L"all" || name.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

void write(const std::string& text)
{
    DWORD written = 0;
    // The bytes go to the standard output handle unchanged, with no C runtime text-mode
    // translation.
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int list(const std::vector<std::wstring>& prefixes)
{
    // The first flag puts a comma before every entry but the first; with no match the output is
    // [].
    std::string out = "[";
    bool first = true;
    for (HWND window : topLevelWindows()) {
        if (!matches(className(window), prefixes))
            continue;
        if (!first)
            out += ',';
        out += windowJson(window);
        first = false;
    }
    write(out + "]\n");
    return 0;
}

// The window of that class, preferring a visible one.
HWND findWindow(const std::wstring& name)
{
    // Classes are compared exactly. The first visible match in z-order wins. Otherwise the first
    // hidden one is returned, and nullptr if there is none.
    HWND hidden = nullptr;
    for (HWND window : topLevelWindows()) {
        if (className(window) != name)
            continue;
        if (IsWindowVisible(window))
            return window;
        if (!hidden)
            hidden = window;
    }
    return hidden;
}

int post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window) {
        std::fputs("probe: no such window\n", stderr);
        return 2;
    }
    // PostMessageW queues the message without waiting for it to be handled. Exit code 2 means no
    // window, 3 a failed post.
    return PostMessageW(window, message, wParam, lParam) ? 0 : 3;
}

int metrics()
{
    HDC screen = GetDC(nullptr);
    // LOGPIXELSY is the screen's logical DPI, for example 96 at 100% scaling and 144 at 150%.
    const int logPixels = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    char out[160];
    std::snprintf(out, sizeof out, "{\"logpixels\":%d,\"work_area\":%s,\"acp\":%u}\n", logPixels, rectJson(work).c_str(),
                  GetACP());
    write(out);
    return 0;
}

int registry(const wchar_t* subkey)
{
    HKEY key = nullptr;
    // A key that cannot be opened prints null, not an error, so the tests can check that a key is
    // absent.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        write("null\n");
        return 0;
    }
    std::string out = "{";
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0, size = 0;
        // The first call, with no data buffer, returns only the type and size. The loop ends at
        // the first index that fails to enumerate.
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        // One zeroed wide character beyond the stated size keeps a string stored without its null
        // terminated.
        std::vector<BYTE> data(size + sizeof(wchar_t), 0);
        // The first call overwrote nameLength with the name's length, so it must be reset to the
        // buffer size before the second call.
        nameLength = 256;
        RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data.data(), &size);
        // The comma test assumes index 0 produced an entry, which holds because the loop stops at
        // the first failure.
        if (index)
            out += ',';
        out += quoted(name) + ":";
        if (type == REG_DWORD)
            out += std::to_string(*reinterpret_cast<const DWORD*>(data.data()));
        else if (type == REG_SZ || type == REG_EXPAND_SZ)
            out += quoted(reinterpret_cast<const wchar_t*>(data.data()));
        else
            out += "null";
    }
    RegCloseKey(key);
    write(out + "}\n");
    return 0;
}

int version(const wchar_t* file)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    std::vector<BYTE> data(size);
    // A file with no version resource reports size 0 and prints null.
    if (size == 0 || !GetFileVersionInfoW(file, 0, size, data.data())) {
        write("null\n");
        return 0;
    }
    struct Translation {
        WORD language, codePage;
    }* translations = nullptr;
    UINT length = 0;
    VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length);
    wchar_t block[64];
    // The first translation pair picks the string block. With no pair, 0x0409 and code page 1200
    // are used: 1200 is 0x04b0, which gives \StringFileInfo\040904b0\.
    std::swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", length >= sizeof *translations ? translations->language : 0x0409,
                  length >= sizeof *translations ? translations->codePage : 1200);
    std::string out = "{";
    bool first = true;
    for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"LegalCopyright", L"ProductName",
                                L"ProductVersion", L"OriginalFilename"}) {
        wchar_t* value = nullptr;
        UINT valueLength = 0;
        // A string missing from the block is left out of the object, not written as null.
        if (!VerQueryValueW(data.data(), (std::wstring(block) + name).c_str(), reinterpret_cast<void**>(&value),
                            &valueLength) || value == nullptr)
            continue;
        out += std::string(first ? "" : ",") + quoted(name) + ":" + quoted(value);
        first = false;
    }
    write(out + "}\n");
    return 0;
}

int icon(const wchar_t* file)
{
    HICON large = nullptr;
    // Asks only for the large icon at index 0 and prints null when the file has none.
    if (ExtractIconExW(file, 0, &large, nullptr, 1) == 0 || large == nullptr) {
        write("null\n");
        return 0;
    }
    ICONINFO parts{};
    // GetIconInfo hands back colour and mask bitmaps that the caller must delete, which the end of
    // the function does.
    GetIconInfo(large, &parts);
    BITMAP bitmap{};
    GetObjectW(parts.hbmColor, sizeof bitmap, &bitmap);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = bitmap.bmWidth;
    // A negative height asks GetDIBits for top-down rows, so the first pixel is the top-left one.
    info.bmiHeader.biHeight = -bitmap.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<unsigned> pixels(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, parts.hbmColor, 0, bitmap.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // FNV-1a runs over whole 32-bit pixel values rather than single bytes; a 32 x 32 icon folds in
    // 1024 values. The hash prints as 16 hex digits.
    unsigned long long hash = 1469598103934665603ull; // FNV-1a
    for (unsigned pixel : pixels)
        hash = (hash ^ pixel) * 1099511628211ull;
    char out[128];
    std::snprintf(out, sizeof out, "{\"width\":%ld,\"height\":%ld,\"hash\":\"%016llx\"}\n", bitmap.bmWidth,
                  bitmap.bmHeight, hash);
    write(out);
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    DestroyIcon(large);
    return 0;
}

// Base 0 reads "0x111" as hex, "010" as octal and anything else as decimal; text that is not a
// number gives 0.
unsigned long number(const wchar_t* text) { return std::wcstoul(text, nullptr, 0); }

// A control anywhere inside the window (inside a panel or group box too).
HWND findControl(HWND window, int id)
{
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM state) -> BOOL {
            // Returning FALSE stops the walk at the first descendant whose ID matches, so found
            // stays nullptr when none does.
            auto* s = reinterpret_cast<Search*>(state);
            if (GetDlgCtrlID(child) != s->id)
                return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring verb = argc > 1 ? argv[1] : L"";
    if (verb == L"list") {
        // With no prefixes given, the list keeps classes starting with T or #32770, the class of
        // standard dialog boxes.
        std::vector<std::wstring> prefixes(argv + 2, argv + argc);
        if (prefixes.empty())
            prefixes = {L"T", L"#32770"};
        return list(prefixes);
    }
    if (verb == L"command" && argc == 4)
        return post(findWindow(argv[2]), WM_COMMAND, MAKEWPARAM(number(argv[3]), 0), 0);
    if (verb == L"close" && argc == 3)
        return post(findWindow(argv[2]), WM_CLOSE, 0, 0);
    if (verb == L"post" && argc == 6)
        return post(findWindow(argv[2]), static_cast<UINT>(number(argv[3])), number(argv[4]),
                    static_cast<LPARAM>(number(argv[5])));
    if (verb == L"chars" && argc == 5) {
        HWND window = findWindow(argv[2]);
        HWND control = window ? findControl(window, static_cast<int>(number(argv[3]))) : nullptr;
        // One WM_CHAR is posted per UTF-16 unit, with lParam 1 as the repeat count. The exit code
        // is 2 when the window or the control is not found.
        for (const wchar_t* c = argv[4]; control && *c; ++c)
            PostMessageW(control, WM_CHAR, *c, 1);
        return control ? 0 : 2;
    }
    if (verb == L"metrics")
        return metrics();
    if (verb == L"registry" && argc == 3)
        return registry(argv[2]);
    if (verb == L"version" && argc == 3)
        return version(argv[2]);
    if (verb == L"icon" && argc == 3)
        return icon(argv[2]);
    std::fputs("usage: probe list [all | PREFIX...] | command CLASS ID | close CLASS | post CLASS MSG WPARAM LPARAM"
               " | chars CLASS CONTROL_ID TEXT | metrics | registry SUBKEY | version FILE | icon FILE\n",
               stderr);
    return 1;
}
