#pragma once
// Files on disk, named by UTF-8 paths on every platform. An input is only
// ever read. An output is written to a temporary file beside it and takes
// its name only when complete, so a failure or an interruption leaves no
// half-written sheet and an existing file untouched.
#include "ByteStreams.h"

#include <cstdio>
#include <string>

namespace pricelist {

class InputFile : public ByteSource {
public:
    explicit InputFile(std::string path); // throws SheetError
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, char* data, std::size_t count) override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

class OutputFile : public ByteSink {
public:
    explicit OutputFile(std::string path); // creates the temporary file; throws SheetError
    ~OutputFile() override;                // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const char* data, std::size_t count) override;
    // Flushes, syncs and gives the temporary file the output's name.
    void commit();
    const std::string& path() const { return path_; }
    const std::string& temporaryPath() const { return temporaryPath_; }

private:
    void fail(const char* reason);

    std::string path_;
    std::string temporaryPath_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

} // namespace pricelist
