// Table-driven CRC-32, one byte per table step.
#include "base/crc32.h"

namespace {

struct CrcTable {
    uint32_t entry[256];
};

constexpr CrcTable makeTable()
{
    CrcTable table = {};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Eight shifts work one index bit each through the reflected polynomial. For n = 128 the
        // first seven only move the bit down to c = 1, and the eighth gives entry 0xEDB88320.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table.entry[n] = c;
    }
    return table;
}

constexpr CrcTable kTable = makeTable();

inline uint32_t step(uint32_t c, unsigned char b)
{
    return kTable.entry[(c ^ b) & 0xFF] ^ (c >> 8);
}

} // namespace

uint32_t zbCrc32(const unsigned char* bytes, int length, uint32_t previous)
{
    if (length <= 0)
        return previous;
    // The register is kept complemented between calls. A previous of 0 starts it at 0xFFFFFFFF,
    // and an earlier result gets its closing complement undone, so the steps continue as if the
    // data had been one run.
    uint32_t c = ~previous;
    // Eight bytes per round while eight remain: the same steps, fewer loop
    // tests.
    while (length >= 8) {
        c = step(c, bytes[0]);
        c = step(c, bytes[1]);
        c = step(c, bytes[2]);
        c = step(c, bytes[3]);
        c = step(c, bytes[4]);
        c = step(c, bytes[5]);
        c = step(c, bytes[6]);
        c = step(c, bytes[7]);
        bytes += 8;
        length -= 8;
    }
    while (length-- > 0)
        c = step(c, *bytes++);
    return ~c;
}

uint32_t zbCrc32Array(const ZBTArray<unsigned char>& bytes, uint32_t previous)
{
    return zbCrc32(bytes.data, bytes.count, previous);
}
