// CRC-32 of ISO-HDLC (the reflected polynomial 0xEDB88320, the checksum of
// zlib's crc32): the output cache hashes packed chart parameters with it.
#ifndef KLV_BASE_CRC32_H
#define KLV_BASE_CRC32_H

#include <cstdint>

#include "base/tarray.h"

// The CRC-32 of length bytes continued from previous: with 0 the plain
// CRC-32, with the result of an earlier call the CRC of the joined data. A
// length of 0 or less returns previous.
uint32_t zbCrc32(const unsigned char* bytes, int length, uint32_t previous);
// zbCrc32 over the first count bytes of an array.
uint32_t zbCrc32Array(const ZBTArray<unsigned char>& bytes, uint32_t previous);

#endif
