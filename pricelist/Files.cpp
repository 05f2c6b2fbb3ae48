/*
 * Wraps the platform file calls in the input and output streams that sheet readers and writers
 * use, and turns every failure into a SheetError naming the path. InputFile reads at offsets and
 * seeks only when a read does not follow the last one. OutputFile writes into a temporary file.
 * commit, called after the last write, syncs the file and renames it over the output; without it,
 * the destructor deletes the file.
 */
#include "Files.h"

#include "FilePlatform.h"
#include "PriceListTexts.h"
#include "Sheet.h"

namespace pricelist {

InputFile::InputFile(std::string path) : path_(std::move(path))
{
    file_ = platform::OpenForReading(path_);
    if (file_ == nullptr)
        throw SheetError(path_, 0, 0, std::string(texts::kCannotOpen));
    unsigned long long size = 0;
    if (!platform::FileSize(file_, size)) {
        std::fclose(file_);
        throw SheetError(path_, 0, 0, std::string(texts::kCannotRead));
    }
    size_ = size;
}

InputFile::~InputFile() { std::fclose(file_); }

std::size_t InputFile::readAt(std::uint64_t offset, char* data, std::size_t count)
{
    // Sequential reads skip the seek: after 4096 bytes read at offset 0, a read at 4096 goes
    // straight on.
    if (offset != position_) {
        if (!platform::SeekTo(file_, offset))
            throw SheetError(path_, 0, 0, std::string(texts::kCannotRead));
        position_ = offset;
    }
    const std::size_t n = std::fread(data, 1, count, file_);
    // A short count without an error means the end of the file and is returned as it is; 0 means
    // nothing is left.
    if (n < count && std::ferror(file_))
        throw SheetError(path_, 0, 0, std::string(texts::kCannotRead));
    position_ += n;
    return n;
}

OutputFile::OutputFile(std::string path) : path_(std::move(path))
{
    file_ = platform::CreateTemporaryBeside(path_, temporaryPath_);
    if (file_ == nullptr)
        throw SheetError(path_, 0, 0, std::string(texts::kCannotCreate));
}

OutputFile::~OutputFile()
{
    if (file_ != nullptr)
        std::fclose(file_);
    // Any exit before a successful commit, thrown or not, deletes the temporary file.
    if (!committed_)
        platform::RemoveFile(temporaryPath_);
}

void OutputFile::fail(const char* reason)
{
    // Closing here lets later writes and commit see a null file and fail too, and keeps the
    // destructor from closing twice.
    std::fclose(file_);
    file_ = nullptr;
    throw SheetError(path_, 0, 0, reason);
}

void OutputFile::write(const char* data, std::size_t count)
{
    if (file_ == nullptr || std::fwrite(data, 1, count, file_) != count)
        fail(texts::kCannotWrite.data());
}

void OutputFile::commit()
{
    if (file_ == nullptr)
        fail(texts::kCannotWrite.data());
    if (!platform::SyncToDisk(file_))
        fail(texts::kCannotWrite.data());
    // Closing can still fail on data the stream held. file_ is cleared before the throw, and
    // committed_ stays false, so the temporary file is removed.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed)
        throw SheetError(path_, 0, 0, std::string(texts::kCannotWrite));
    // If the rename fails, the existing output keeps its content and the destructor removes the
    // temporary file.
    if (!platform::RenameOver(temporaryPath_, path_))
        throw SheetError(path_, 0, 0, std::string(texts::kCannotReplace));
    committed_ = true;
}

} // namespace pricelist
