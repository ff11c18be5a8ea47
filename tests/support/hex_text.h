// Bytes as lower-case hexadecimal text, two digits a byte, for test
// messages and for the digests and records tests compare.
#ifndef KLV_TESTS_SUPPORT_HEX_TEXT_H
#define KLV_TESTS_SUPPORT_HEX_TEXT_H

#include <cstddef>
#include <string>

inline std::string zbHexOf(unsigned char const* bytes, size_t n)
{
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        hex.push_back(kHex[bytes[i] >> 4]);
        hex.push_back(kHex[bytes[i] & 15]);
    }
    return hex;
}

#endif
