// SipHash-2-4 as its authors define it: two compression rounds per 8-byte
// word, four finalisation rounds, the message length in the top byte of the
// last word.
#include "base/sip_hash.h"

#include "base/random_bytes.h"

namespace {

// Message bytes gather lowest first in m_pending until eight of them complete a word, which absorb
// mixes into the four state words. m_count says both where the next byte goes and what length
// finish records, so it advances with every byte taken in. finish changes the state as it closes
// it, so a hasher yields one hash. The free functions that hash run on this class, the
// process-wide ones under the key from zbProcessSipKey.
uint64_t rotate(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

// Each step reads values the steps before it have just changed, so their order is part of the
// hash.
void round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3)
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

} // namespace

ZBSipKey zbSipKeyFromBytes(unsigned char const bytes[16])
{
    uint64_t k0 = 0;
    uint64_t k1 = 0;
    for (int i = 0; i < 8; ++i) {
        // Widening before the shift matters: a promoted int could not be shifted by up to 56 bits.
        k0 |= uint64_t(bytes[i]) << (8 * i);
        k1 |= uint64_t(bytes[8 + i]) << (8 * i);
    }
    return ZBSipKey{k0, k1};
}

ZBSipHasher::ZBSipHasher(ZBSipKey const& key)
    : m_v0(key.k0 ^ 0x736f6d6570736575ULL), m_v1(key.k1 ^ 0x646f72616e646f6dULL),
      m_v2(key.k0 ^ 0x6c7967656e657261ULL), m_v3(key.k1 ^ 0x7465646279746573ULL), m_pending(0), m_count(0)
{
}

void ZBSipHasher::absorb(uint64_t word)
{
    m_v3 ^= word;
    round(m_v0, m_v1, m_v2, m_v3);
    round(m_v0, m_v1, m_v2, m_v3);
    m_v0 ^= word;
}

void ZBSipHasher::add(void const* bytes, size_t count)
{
    unsigned char const* at = static_cast<unsigned char const*>(bytes);
    size_t i = 0;
    // Bytes go one by one into an unfinished word, whole words at once.
    for (;;) {
        // On a word boundary m_pending is 0, so whole words can bypass it.
        if (m_count % 8 == 0) {
            for (; count - i >= 8; i += 8, m_count += 8) {
                uint64_t word = 0;
                for (int b = 0; b < 8; ++b)
                    word |= uint64_t(at[i + b]) << (8 * b);
                absorb(word);
            }
        }
        if (i == count)
            return;
        // With m_count at 13, the byte lands in bits 40 to 47.
        m_pending |= uint64_t(at[i++]) << (8 * (m_count % 8));
        if (++m_count % 8 == 0) {
            absorb(m_pending);
            m_pending = 0;
        }
    }
}

void ZBSipHasher::addWord64(uint64_t value)
{
    // Gives the same state as adding the eight bytes lowest first, without splitting the word.
    if (m_count % 8 == 0) {
        absorb(value);
        m_count += 8;
        return;
    }
    // Elsewhere it goes as its bytes.
    unsigned char bytes[8];
    for (int b = 0; b < 8; ++b)
        bytes[b] = static_cast<unsigned char>(value >> (8 * b));
    add(bytes, sizeof bytes);
}

uint64_t ZBSipHasher::finish()
{
    // At most seven bytes are pending, so the top byte is free for the length modulo 256. An
    // 8-byte message still absorbs a second word, 8 shifted left by 56.
    absorb(m_pending | (uint64_t(m_count & 0xFF) << 56));
    m_v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i)
        round(m_v0, m_v1, m_v2, m_v3);
    return m_v0 ^ m_v1 ^ m_v2 ^ m_v3;
}

uint64_t zbSipHash24(ZBSipKey const& key, void const* bytes, size_t count)
{
    ZBSipHasher hasher(key);
    hasher.add(bytes, count);
    return hasher.finish();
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

uint32_t zbProcessHashWord(uint64_t key)
{
    ZBSipHasher hasher(zbProcessSipKey());
    hasher.addWord64(key);
    return hasher.finish32();
}

uint32_t zbProcessHash32(void const* bytes, size_t count)
{
    // Keeps the same half as finish32, so zbProcessHashWord agrees with this for the same eight
    // bytes.
    return static_cast<uint32_t>(zbSipHash24(zbProcessSipKey(), bytes, count) >> 32);
}
