#pragma once
// The few file operations that differ between POSIX and Windows; one
// implementation file for each, chosen by the build.
#include <cstdio>
#include <string>

namespace pricelist::platform {

std::FILE* OpenForReading(const std::string& path);
// A new file in the target's folder, opened for writing; null on failure.
std::FILE* CreateTemporaryBeside(const std::string& target, std::string& temporaryPath);
// Flushes the stream and the system's buffers to the disk.
bool SyncToDisk(std::FILE* file);
// Replaces `target` by `from` in one step (not ReplaceFile: windows.h has that name).
bool RenameOver(const std::string& from, const std::string& target);
void RemoveFile(const std::string& path);
// Seeks by 64-bit offsets.
bool SeekTo(std::FILE* file, unsigned long long offset);
bool FileSize(std::FILE* file, unsigned long long& size);

} // namespace pricelist::platform
