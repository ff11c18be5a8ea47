// The MT19937 Mersenne Twister on a caller's record, the process random
// source built on one such generator, and the process's /dev/urandom
// descriptor.
#ifndef KLV_BASE_MERSENNE_H
#define KLV_BASE_MERSENNE_H

#include <cstddef>
#include <cstdint>

constexpr int kZbMersenneWords = 624;

// One MT19937 generator. Owned by the caller; its operations take no lock.
struct ZBMersenneTwister {
    uint32_t mt[kZbMersenneWords];  // state words
    int32_t left;        // words of the current block not yet handed out
    int32_t generation;  // -1 after init_genrand, +1 per regeneration
    int32_t offset;      // 624 after init_genrand, -624 per regeneration:
                         // left + offset = 624 - words handed out since seeding
};

// init_genrand(seed); left is not touched and a regeneration must follow
// before any word is taken.
void zbMersenneInit(ZBMersenneTwister* g, uint32_t seed);
// The transition of all 624 words; left = 624.
void zbMersenneRegenerate(ZBMersenneTwister* g);
// init_by_array over length key words (init_genrand(0) for a length below
// 1), then a regeneration.
void zbMersenneInitByArray(ZBMersenneTwister* g, const uint32_t* key, int32_t length);
// Seeds from the eight bytes of zbHighResTime, least significant first, taken
// four at a time as key words, the first byte of each most significant.
void zbMersenneSeedFromClock(ZBMersenneTwister* g);
// Seeds from bytes taken four at a time as key words, first byte most
// significant, a last short group completed with zero bytes; a length below
// 1 seeds as init_genrand(0).
void zbMersenneSeedFromBytes(ZBMersenneTwister* g, const unsigned char* bytes, int32_t length);
// Writes count bytes: whole tempered words least significant byte first; a
// last part word gives its count % 4 low bytes and the rest of it is lost.
void zbMersenneFill(ZBMersenneTwister* g, unsigned char* buffer, uint32_t count);
// XORs the buffer with the bytes zbMersenneFill would write.
void zbMersenneXor(ZBMersenneTwister* g, unsigned char* buffer, uint32_t count);

// Fills count bytes from the process random source: one generator for the
// process, under its own mutex, seeded from the clock on first use and again
// at the start of any call that finds 624 or more words handed out since the
// last seeding, and mixed with its own output. Never fails.
void zbRandomGenerate(unsigned char* buffer, uint32_t count);
// Makes sure the process holds an open descriptor of /dev/urandom (opened at
// most once, never closed); false when the device cannot be opened.
bool zbRandomOpenDevice();
// The /dev/urandom descriptor, -1 until zbRandomOpenDevice succeeded.
int zbRandomDeviceDescriptor();

// A copy of the process random source's state, for inspection.
struct ZBRandomSourceState {
    ZBMersenneTwister generator;
    uint64_t mix;           // the value fed back from the output
    unsigned char seeded;   // 0 until the first seeding
};
// Copies the state under the source's mutex.
void zbRandomSourceSnapshot(ZBRandomSourceState* out);

#endif
