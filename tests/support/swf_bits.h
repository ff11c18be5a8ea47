// Test helper: reads SWF bit fields and little-endian fields back from
// record bytes, as a movie reader would. Bit fields are packed from the most
// significant bit of each byte down; byte fields start at the next byte.
// Reading past the end yields zero bits and sets `overrun`.
#ifndef KLV_TESTS_SUPPORT_SWF_BITS_H
#define KLV_TESTS_SUPPORT_SWF_BITS_H

#include <cstddef>
#include <cstdint>
#include <vector>

class SwfBitReader {
public:
    explicit SwfBitReader(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    // n unsigned bits (0..32).
    uint32_t ubits(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            size_t byte = m_bit / 8;
            int bit = 0;
            if (byte < m_bytes.size())
                bit = (m_bytes[byte] >> (7 - m_bit % 8)) & 1;
            else
                overrun = true;
            v = (v << 1) | uint32_t(bit);
            ++m_bit;
        }
        return v;
    }
    // n bits in two's complement.
    int32_t sbits(int n)
    {
        uint32_t v = ubits(n);
        if (n > 0 && n < 32 && (v >> (n - 1)) & 1)
            v |= ~((1u << n) - 1);
        return int32_t(v);
    }
    // Skips to the next byte boundary.
    void align() { m_bit = (m_bit + 7) / 8 * 8; }
    uint32_t u8()
    {
        align();
        return ubits(8);
    }
    uint32_t u16()
    {
        uint32_t lo = u8();
        return lo | (u8() << 8);
    }
    uint32_t u32()
    {
        uint32_t lo = u16();
        return lo | (u16() << 16);
    }
    // Byte position (after alignment) and whether every byte was read.
    size_t bytePos() const { return (m_bit + 7) / 8; }
    bool atEnd() const { return bytePos() == m_bytes.size(); }

    bool overrun = false;

private:
    std::vector<unsigned char> m_bytes;
    size_t m_bit = 0;
};

// The bytes held by a record buffer (anything with data and size).
template <class Buffer>
std::vector<unsigned char> swfBytes(Buffer const& buffer)
{
    return std::vector<unsigned char>(buffer.data, buffer.data + buffer.size);
}

#endif
