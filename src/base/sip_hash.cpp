// SipHash-2-4 as its authors define it: two compression rounds per 8-byte
// word, four finalisation rounds, the message length in the top byte of the
// last word.
#include "base/sip_hash.h"

#include "base/random_bytes.h"

namespace {

uint64_t rotate(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

uint64_t littleEndianWord(unsigned char const* b, size_t count)
{
    uint64_t word = 0;
    for (size_t i = 0; i < count; ++i)
        word |= uint64_t(b[i]) << (8 * i);
    return word;
}

struct State {
    uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = rotate(v1, 13);
        v1 ^= v0;
        v0 = rotate(v0, 32);
        v2 += v3;
        v3 = rotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotate(v1, 17);
        v1 ^= v2;
        v2 = rotate(v2, 32);
    }
    void absorb(uint64_t word)
    {
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }
};

} // namespace

ZBSipKey zbSipKeyFromBytes(unsigned char const bytes[16])
{
    return ZBSipKey{littleEndianWord(bytes, 8), littleEndianWord(bytes + 8, 8)};
}

uint64_t zbSipHash24(ZBSipKey const& key, void const* bytes, size_t count)
{
    State s = {key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL, key.k0 ^ 0x6c7967656e657261ULL,
               key.k1 ^ 0x7465646279746573ULL};
    unsigned char const* at = static_cast<unsigned char const*>(bytes);
    size_t whole = count - count % 8;
    for (size_t i = 0; i < whole; i += 8)
        s.absorb(littleEndianWord(at + i, 8));
    s.absorb(littleEndianWord(at + whole, count % 8) | (uint64_t(count & 0xFF) << 56));
    s.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

ZBSipKey const& zbProcessSipKey()
{
    // Initialised once, under the compiler's guard, by whichever thread
    // comes first.
    static ZBSipKey const key = [] {
        unsigned char bytes[16];
        zbRandomBytes(bytes, sizeof bytes);
        return zbSipKeyFromBytes(bytes);
    }();
    return key;
}
