#pragma once
// Where a price list's bytes come from and go to: a file, or memory handed
// over by the web worker. Readers read at positions (a zip needs to seek);
// writers append.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pricelist {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Up to `count` bytes from `offset`; fewer only at the end. Throws
    // SheetError when the medium fails.
    virtual std::size_t readAt(std::uint64_t offset, char* data, std::size_t count) = 0;
};

// Bytes held by the caller for as long as the source is used.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, char* data, std::size_t count) override;

private:
    std::string_view bytes_;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Throws SheetError when the medium fails.
    virtual void write(const char* data, std::size_t count) = 0;
};

class StringSink : public ByteSink {
public:
    void write(const char* data, std::size_t count) override { bytes.append(data, count); }
    std::string bytes;
};

} // namespace pricelist
