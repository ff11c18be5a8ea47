// Size arithmetic for blocks whose size comes from counts: every count times
// element size (plus header) is computed here, so an overflow or a size that
// the stored formats' 32-bit sizes cannot express becomes a failed allocation
// instead of a short block.
#ifndef KLV_BASE_CHECKED_SIZE_H
#define KLV_BASE_CHECKED_SIZE_H

#include <cstddef>
#include <cstdint>

// The largest block the system requests, in bytes.
constexpr size_t kZbMaxBlockSize = 0xFFFFFFFFu;

// Stores count * elementSize + header in *bytes and returns true; false (and
// *bytes untouched) for a negative count or a size above kZbMaxBlockSize.
inline bool zbBlockSize(int64_t count, size_t elementSize, size_t header, size_t* bytes)
{
    if (count < 0)
        return false;
    uint64_t n = static_cast<uint64_t>(count);
    if (elementSize != 0 && n > (kZbMaxBlockSize - header) / elementSize)
        return false;
    if (header > kZbMaxBlockSize)
        return false;
    *bytes = static_cast<size_t>(n * elementSize + header);
    return true;
}

#endif
