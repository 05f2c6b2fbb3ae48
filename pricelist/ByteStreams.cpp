/*
 * Serves reads from a buffer the caller holds. An offset at or past the end yields 0 bytes;
 * otherwise the copy is clamped to the bytes that remain.
 */
#include "ByteStreams.h"

#include <algorithm>
#include <cstring>

namespace pricelist {

std::size_t MemorySource::readAt(std::uint64_t offset, char* data, std::size_t count)
{
    if (offset >= bytes_.size())
        return 0;
    const std::size_t n = std::min<std::uint64_t>(count, bytes_.size() - offset);
    std::memcpy(data, bytes_.data() + offset, n);
    return n;
}

} // namespace pricelist
