// The file operations on Windows: UTF-8 paths as wide paths, and the
// replacement of the output by MoveFileExW.
#include "FilePlatform.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <io.h>
#include <string>

namespace pricelist::platform {

namespace {

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    // The first call only measures the UTF-16 length, and the second converts into a string of
    // that length. Empty input returns early, because a zero length makes the call fail.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

} // namespace

std::FILE* OpenForReading(const std::string& path) { return _wfopen(Wide(path).c_str(), L"rb"); }

std::FILE* CreateTemporaryBeside(const std::string& target, std::string& temporaryPath)
{
    // Both separators count. "C:\data\out.csv" gives the folder "C:\data\" and the name "out.csv".
    const std::size_t slash = target.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // The process id and the tick count plus the attempt keep retries and other processes
        // apart, e.g. ".out.csv.4242-123456.tmp".
        const std::string candidate = folder + "." + name + "." + std::to_string(GetCurrentProcessId()) + "-"
                                      + std::to_string(GetTickCount64() + attempt) + ".tmp";
        // _O_EXCL: never an existing file.
        std::FILE* file = _wfopen(Wide(candidate).c_str(), L"wbx");
        if (file != nullptr) {
            temporaryPath = candidate;
            return file;
        }
        // Only a name already taken is retried, at most 100 times; any other failure, such as a
        // missing folder, ends the search at once.
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

bool SyncToDisk(std::FILE* file)
{
    if (std::fflush(file) != 0)
        return false;
    // fflush only hands the C buffer to the system. FlushFileBuffers on the stream's handle then
    // writes the system's buffers to the disk.
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

bool RenameOver(const std::string& from, const std::string& target)
{
    // MOVEFILE_REPLACE_EXISTING lets the move replace the output, and MOVEFILE_WRITE_THROUGH
    // returns only once the move is on the disk. The source lies beside the target, on the same
    // volume.
    return MoveFileExW(Wide(from).c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
}

void RemoveFile(const std::string& path)
{
    if (!path.empty())
        _wremove(Wide(path).c_str());
}

bool SeekTo(std::FILE* file, unsigned long long offset)
{
    // The 64-bit seek: on Windows, fseek takes a 32-bit long.
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
}

bool FileSize(std::FILE* file, unsigned long long& size)
{
    LARGE_INTEGER value;
    // The size is asked of the stream's handle, not of the path.
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &value))
        return false;
    size = static_cast<unsigned long long>(value.QuadPart);
    return true;
}

} // namespace pricelist::platform
