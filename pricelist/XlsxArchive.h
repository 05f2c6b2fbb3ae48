#pragma once
// The zip container of a workbook, read one member at a time through
// minizip, with the limits that keep a hostile file from exhausting memory
// or disk: members are checked while they inflate, not by their headers.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace pricelist {

struct XlsxLimits {
    std::uint64_t maxMemberBytes = std::uint64_t{1} << 30;
    // Inflated bytes per compressed byte; deflate reaches about 1,030.
    // Small parts may compress better than this, so it is checked only
    // once a member has inflated past `ratioCheckedFrom`.
    std::uint64_t maxCompressionRatio = 200;
    std::uint64_t ratioCheckedFrom = std::uint64_t{8} << 20;
    // The shared string table is the one part held in memory whole.
    std::uint64_t maxSharedStringBytes = std::uint64_t{256} << 20;
};

class ByteSource;

class XlsxArchive {
public:
    // `name` is what refusals call the file. Throws SheetError.
    XlsxArchive(ByteSource& source, std::string name, const XlsxLimits& limits);
    ~XlsxArchive();
    XlsxArchive(const XlsxArchive&) = delete;
    XlsxArchive& operator=(const XlsxArchive&) = delete;

    const std::string& name() const { return name_; }
    const XlsxLimits& limits() const { return limits_; }

    // Package part names are case-insensitive.
    bool contains(const std::string& member);
    // Opens `member` for reading, closing any member open before.
    void open(const std::string& member);
    // Up to `size` inflated bytes of the open member; 0 at its end, once its
    // size and CRC have been checked. Throws SheetError.
    std::size_t read(char* buffer, std::size_t size);
    // How much of the open member has been read, 0 to 1.
    double progress() const;

    // Where minizip reads: the source, and its failure to hand back.
    struct Position {
        ByteSource* source = nullptr;
        std::uint64_t offset = 0;
        std::exception_ptr failure;
    };

private:
    [[noreturn]] void refuse(const std::string& what) const;
    void closeMember();
    void rethrowSourceFailure();

    std::string name_;
    XlsxLimits limits_;
    Position position_;
    void* zip_ = nullptr;
    std::string member_;
    bool memberOpen_ = false;
    bool memberDone_ = false;
    std::uint64_t declaredSize_ = 0;
    std::uint64_t inflated_ = 0;
    std::uint64_t compressedStart_ = 0;
};

} // namespace pricelist
