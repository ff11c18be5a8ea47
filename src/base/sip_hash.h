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

#endif
