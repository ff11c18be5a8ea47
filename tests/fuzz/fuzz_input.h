// Helpers shared by the fuzz targets: the input's bytes as texts of the
// system's character types.
#ifndef KLV_TESTS_FUZZ_FUZZ_INPUT_H
#define KLV_TESTS_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes as a NUL-terminated narrow text (a zero byte ends it early).
inline std::string fuzzNarrow(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Each byte as one wide character, and every fourth byte group as one full
// 32-bit character when the first byte is odd, so both small and huge
// character values reach the code. Terminated.
inline std::wstring fuzzWide(const uint8_t* data, size_t size)
{
    std::wstring text;
    if (size > 0 && (data[0] & 1)) {
        for (size_t i = 1; i + 4 <= size; i += 4)
            text.push_back(static_cast<wchar_t>(uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 |
                                                uint32_t(data[i + 2]) << 16 | uint32_t(data[i + 3]) << 24));
    } else {
        for (size_t i = 0; i < size; ++i)
            text.push_back(static_cast<wchar_t>(data[i]));
    }
    return text;
}

// Splits the input at the first occurrence of separator: the part before it
// and the part after it (empty when there is none).
inline void fuzzSplit(const uint8_t* data, size_t size, uint8_t separator, std::string& first, std::string& second)
{
    size_t i = 0;
    while (i < size && data[i] != separator)
        ++i;
    first.assign(reinterpret_cast<const char*>(data), i);
    second.assign(i < size ? reinterpret_cast<const char*>(data) + i + 1 : "", i < size ? size - i - 1 : 0);
}

#endif
