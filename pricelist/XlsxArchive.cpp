/*
 * Adapts a ByteSource to minizip through a table of C callbacks that read and seek at an offset
 * kept in the Position member, and reads one zip member at a time through them. Exceptions thrown
 * by the source are caught inside the callbacks, stored in Position, and rethrown after each
 * minizip call returns. open checks a member's header before inflating it. read checks the
 * inflated size and compression ratio as bytes arrive, then the declared size and CRC at the end.
 * Each refusal throws SheetError naming the file and, after open, the member.
 */
#include "XlsxArchive.h"

#include "ByteStreams.h"
#include "Sheet.h"
#include "XlsxTexts.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <utility>

namespace pricelist {

namespace {

using Position = XlsxArchive::Position;

voidpf ZCALLBACK openSource(voidpf, const void* position, int)
{
    // The stream minizip passes back to every callback is the Position handed to unzOpen2_64.
    return const_cast<void*>(position);
}

uLong ZCALLBACK readSource(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto& position = *static_cast<Position*>(stream);
    // After a failure every read returns 0, so minizip stops and the stored exception is what the
    // caller finally sees.
    if (position.failure)
        return 0;
    try {
        const std::size_t got = position.source->readAt(position.offset, static_cast<char*>(buffer), size);
        position.offset += got;
        return static_cast<uLong>(got);
    } catch (...) {
        // No exception may cross minizip's C frames.
        position.failure = std::current_exception();
        return 0;
    }
}

// The archive is only read; a write always reports no bytes written.
uLong ZCALLBACK writeSource(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellSource(voidpf, voidpf stream)
{
    return static_cast<Position*>(stream)->offset;
}

long ZCALLBACK seekSource(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto& position = *static_cast<Position*>(stream);
    const std::uint64_t size = position.source->size();
    std::uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = position.offset; break;
    case ZLIB_FILEFUNC_SEEK_END: base = size; break;
    default: return -1;
    }
    // Seeking past the end is refused. Comparing against size - base avoids overflowing base +
    // offset.
    if (base > size || offset > size - base)
        return -1;
    position.offset = base + offset;
    return 0;
}

int ZCALLBACK closeSource(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK sourceError(voidpf, voidpf stream)
{
    return static_cast<Position*>(stream)->failure ? 1 : 0;
}

std::string_view unzipErrorText(int error)
{
    switch (error) {
    case UNZ_ERRNO: return xlsxtexts::kUnreadable;
    case UNZ_EOF: return xlsxtexts::kEndsEarly;
    case UNZ_BADZIPFILE: return xlsxtexts::kZipDamagedOrUnsupported;
    case UNZ_INTERNALERROR: return xlsxtexts::kZipDamaged;
    case UNZ_CRCERROR: return xlsxtexts::kCrcMismatch;
    case Z_DATA_ERROR: return xlsxtexts::kCompressedDamaged;
    case Z_MEM_ERROR: return xlsxtexts::kOutOfMemoryInflating;
    case Z_BUF_ERROR: return xlsxtexts::kEndsEarly;
    default: return xlsxtexts::kZipDamaged;
    }
}

} // namespace

XlsxArchive::XlsxArchive(ByteSource& source, std::string name, const XlsxLimits& limits)
    : name_(std::move(name)), limits_(limits)
{
    // position_ is a member, so the address handed to minizip lives as long as zip_; the class
    // cannot be copied, which keeps that address unique.
    position_.source = &source;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openSource;
    functions.zread_file = readSource;
    functions.zwrite_file = writeSource;
    functions.ztell64_file = tellSource;
    functions.zseek64_file = seekSource;
    functions.zclose_file = closeSource;
    functions.zerror_file = sourceError;
    zip_ = unzOpen2_64(&position_, &functions);
    // The source's own exception takes precedence over the general refusal that a null zip_ would
    // give.
    rethrowSourceFailure();
    if (!zip_)
        refuse(std::string(xlsxtexts::kNoZipDirectory));
}

XlsxArchive::~XlsxArchive()
{
    if (zip_) {
        // A member left open is closed before the archive itself.
        if (memberOpen_)
            unzCloseCurrentFile(zip_);
        unzClose(zip_);
    }
}

void XlsxArchive::rethrowSourceFailure()
{
    if (position_.failure)
        std::rethrow_exception(position_.failure);
}

void XlsxArchive::refuse(const std::string& what) const
{
    // Refusals after open are prefixed with the member's name, so the message says which part of
    // the workbook failed.
    throw SheetError(name_, 0, 0, member_.empty() ? what : member_ + "：" + what);
}

bool XlsxArchive::contains(const std::string& member)
{
    // Locating a member changes minizip's current file, so any open member is closed first. The
    // argument 2 asks for a case-insensitive match.
    closeMember();
    return unzLocateFile(zip_, member.c_str(), 2) == UNZ_OK;
}

void XlsxArchive::closeMember()
{
    if (memberOpen_) {
        unzCloseCurrentFile(zip_);
        memberOpen_ = false;
    }
}

void XlsxArchive::open(const std::string& member)
{
    closeMember();
    // member_ is set before locating, so that a missing part's refusal names it.
    member_ = member;
    if (unzLocateFile(zip_, member.c_str(), 2) != UNZ_OK)
        refuse(std::string(xlsxtexts::kNoSuchPart));
    rethrowSourceFailure();
    unz_file_info64 info{};
    int error = unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (error != UNZ_OK)
        refuse(std::string(unzipErrorText(error)));
    // Bit 0 of the general-purpose flag marks an encrypted member.
    if (info.flag & 1)
        refuse(std::string(xlsxtexts::kEncrypted));
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        refuse(std::string(xlsxtexts::kUnsupportedMethod));
    // The header's size is only a first check; read enforces the same limit again on the bytes
    // actually inflated.
    if (info.uncompressed_size > limits_.maxMemberBytes)
        refuse(xlsxtexts::PartTooLarge(limits_.maxMemberBytes));
    error = unzOpenCurrentFile(zip_);
    rethrowSourceFailure();
    if (error != UNZ_OK)
        refuse(std::string(unzipErrorText(error)));
    memberOpen_ = true;
    memberDone_ = false;
    declaredSize_ = info.uncompressed_size;
    inflated_ = 0;
    // The compressed position at the member's start lets read measure how many compressed bytes
    // the member has used so far.
    compressedStart_ = unzGetCurrentFileZStreamPos64(zip_);
}

std::size_t XlsxArchive::read(char* buffer, std::size_t size)
{
    if (!memberOpen_ || memberDone_)
        return 0;
    // Each call asks for at most 1 MiB, so the count fits minizip's unsigned length and its int
    // result.
    const int got = unzReadCurrentFile(zip_, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 20)));
    rethrowSourceFailure();
    if (got < 0)
        refuse(std::string(unzipErrorText(got)));
    inflated_ += static_cast<std::uint64_t>(got);
    if (inflated_ > limits_.maxMemberBytes)
        refuse(xlsxtexts::PartTooLarge(limits_.maxMemberBytes));
    if (inflated_ > limits_.ratioCheckedFrom) {
        const std::uint64_t compressed = unzGetCurrentFileZStreamPos64(zip_) - compressedStart_;
        // For example, past 8 MiB (8,388,608 bytes) inflated from 40,960 compressed bytes, the
        // limit is 200 x 40,960 = 8,192,000 bytes, so the member is refused. The max keeps a zero
        // compressed count from making the limit zero.
        if (inflated_ > limits_.maxCompressionRatio * std::max<std::uint64_t>(compressed, 1))
            refuse(xlsxtexts::PartInflatesTooMuch(limits_.maxCompressionRatio));
    }
    if (got == 0) {
        // minizip checks the CRC only when the declared size was reached.
        if (inflated_ != declaredSize_)
            refuse(std::string(xlsxtexts::kEndsEarly));
        // Closing is where minizip reports a CRC mismatch. The member counts as done before that
        // check, so any later read returns 0.
        const int error = unzCloseCurrentFile(zip_);
        memberOpen_ = false;
        memberDone_ = true;
        if (error != UNZ_OK)
            refuse(std::string(unzipErrorText(error)));
    }
    return static_cast<std::size_t>(got);
}

double XlsxArchive::progress() const
{
    if (memberDone_)
        return 1;
    // Returns zero when the declared size is zero, to avoid dividing by it. The result is clamped
    // because a member may inflate past its declared size before read refuses it.
    if (declaredSize_ == 0)
        return 0;
    return std::min(1.0, static_cast<double>(inflated_) / static_cast<double>(declaredSize_));
}

} // namespace pricelist
