// The file operations on POSIX systems, and in emscripten's file systems.
#include "FilePlatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace pricelist::platform {

namespace {

std::string FolderOf(const std::string& path)
{
    // "out.csv" gives ".", "/out.csv" gives "/", and "a/b/out.csv" gives "a/b".
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::FILE* OpenForReading(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    struct stat status;
    // A folder can open for reading here, so it is refused and reported like a file that cannot be
    // opened.
    if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

std::FILE* CreateTemporaryBeside(const std::string& target, std::string& temporaryPath)
{
    const std::size_t slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    // The leading dot hides the file, and the target's own folder keeps the later rename within
    // one file system. "a/out.csv" gives "a/.out.csv.XXXXXX", and mkstemp replaces the X's.
    std::string pattern = folder + "." + name + ".XXXXXX";
    // mkstemp rewrites its template in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int descriptor = mkstemp(buffer.data());
    if (descriptor < 0)
        return nullptr;
    // mkstemp makes the file private; the output gets the mode a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    temporaryPath.assign(buffer.data());
    std::FILE* file = fdopen(descriptor, "wb");
    // If the descriptor cannot become a stream, it is closed and the new file unlinked.
    if (file == nullptr) {
        close(descriptor);
        unlink(temporaryPath.c_str());
    }
    return file;
}

bool SyncToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool RenameOver(const std::string& from, const std::string& target)
{
    // rename replaces an existing target in one step within one file system.
    if (std::rename(from.c_str(), target.c_str()) != 0)
        return false;
    // The new name lasts only once the folder is on the disk too.
    const int folder = open(FolderOf(target).c_str(), O_RDONLY);
    // A folder that cannot be opened or synced does not fail the call, because the rename has
    // already taken place.
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

void RemoveFile(const std::string& path)
{
    // An empty path is ignored.
    if (!path.empty())
        unlink(path.c_str());
}

bool SeekTo(std::FILE* file, unsigned long long offset)
{
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// The size comes from the open descriptor, not from the path.
bool FileSize(std::FILE* file, unsigned long long& size)
{
    struct stat status;
    if (fstat(fileno(file), &status) != 0)
        return false;
    size = static_cast<unsigned long long>(status.st_size);
    return true;
}

} // namespace pricelist::platform
