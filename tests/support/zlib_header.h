// Test helper: the two header bytes that zlib's own compressor writes at
// the start of a stream made at a level. The second byte holds the level's
// class (fastest, fast, default, best), so an output that begins with them
// was deflated at a level of that class.
#ifndef KLV_TESTS_SUPPORT_ZLIB_HEADER_H
#define KLV_TESTS_SUPPORT_ZLIB_HEADER_H

#include <string>
#include <zlib.h>

// The header of a zlib stream at level; empty when zlib refuses the level.
inline std::string zbZlibHeader(int level)
{
    unsigned char out[64];
    uLongf size = sizeof out;
    unsigned char const byte = 'x';
    if (compress2(out, &size, &byte, 1, level) != Z_OK || size < 2)
        return std::string();
    return std::string(reinterpret_cast<char const*>(out), 2);
}

#endif
