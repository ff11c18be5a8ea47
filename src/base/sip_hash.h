// SipHash-2-4: a keyed 64-bit hash of a byte string. A hash table whose
// keys come from outside input hashes them with a key nobody outside knows,
// so that no chosen set of keys lands in one run of buckets; the process
// key is drawn once per process from the entropy pool.
#ifndef KLV_BASE_SIP_HASH_H
#define KLV_BASE_SIP_HASH_H

#include <cstddef>
#include <cstdint>

// A SipHash key: its 16 bytes read as two little-endian words.
struct ZBSipKey {
    uint64_t k0; // bytes 0-7
    uint64_t k1; // bytes 8-15
};

// The key of 16 bytes, the first byte the lowest of k0.
ZBSipKey zbSipKeyFromBytes(unsigned char const bytes[16]);
// SipHash-2-4 of count bytes under key.
uint64_t zbSipHash24(ZBSipKey const& key, void const* bytes, size_t count);
// The process's key for hash tables of outside keys: 16 bytes of the
// entropy pool (zbRandomBytes), drawn on the first call and the same for
// every later call of the process.
ZBSipKey const& zbProcessSipKey();
// The hash of every table whose keys come from outside input: the top 32
// bits of the SipHash-2-4 of count bytes under the process key.
uint32_t zbProcessHash32(void const* bytes, size_t count);
// zbProcessHash32 of the eight bytes of key, lowest first, for a table
// whose keys are one word (a colour, a pair of indices): one message word,
// taken whole.
uint32_t zbProcessHashWord(uint64_t key);

// SipHash-2-4 of a message given in pieces: the hash of their bytes run
// together, whatever the cut.
class ZBSipHasher {
public:
    explicit ZBSipHasher(ZBSipKey const& key);
    // Appends count bytes to the message.
    void add(void const* bytes, size_t count);
    // Appends the 64 bits of value, lowest byte first.
    void addWord64(uint64_t value);
    // The hash of the message added so far; the hasher is spent.
    uint64_t finish();
    // The top 32 bits of finish().
    uint32_t finish32() { return static_cast<uint32_t>(finish() >> 32); }

private:
    void absorb(uint64_t word);

    uint64_t m_v0, m_v1, m_v2, m_v3; // the state
    uint64_t m_pending;              // bytes of the unfinished word, the first lowest
    size_t m_count;                  // bytes added
};

#endif
