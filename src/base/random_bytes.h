// The entropy pool: 64 words of device randomness with a taus88 generator
// running over them, handing out random bytes for identifiers and unique
// names. Every word handed out is the generator's output XOR a pool word.
#ifndef KLV_BASE_RANDOM_BYTES_H
#define KLV_BASE_RANDOM_BYTES_H

#include <cstdint>

// The three-component combined Tausworthe generator taus88.
struct ZBTaus88 {
    uint32_t s1, s2, s3;  // component states; at least 2, 8 and 16
};

// Seeds from one word through the multiplier-69069 congruential generator,
// raising each component above its minimum, then discards six outputs.
void zbTaus88Seed(ZBTaus88* t, uint32_t word);
// One step; the output is s1 ^ s2 ^ s3.
uint32_t zbTaus88Next(ZBTaus88* t);

constexpr int kZbRandomPoolWords = 64;

// The process-wide pool record.
struct ZBRandomPool {
    unsigned char ready;              // filled once
    uint32_t pool[kZbRandomPoolWords];
    int32_t stir;                     // seedings from a pool word since the last fill (0-63)
    int32_t index;                    // words handed out since the last seeding
    ZBTaus88 taus;                    // the generator over the pool
    unsigned char deviceTried;        // zbRandomOpenDevice has been called
};

// Four 32-bit words, the next four of the pool generator in order.
struct ZBRandomWords128 {
    uint32_t words[4];
};

// 16 random bytes; reseeds when more than 240 words went out since the last
// seeding.
ZBRandomWords128 zbRandom128();
// Fills count random bytes; a count of 0 does nothing at all.
void zbRandomBytes(unsigned char* buffer, uint32_t count);
// The work of zbRandomBytes for a count above 0: whole words first byte most
// significant, the last part word giving its count % 4 high bytes; a partly
// used word is never handed out again.
void zbRandomPoolFill(unsigned char* buffer, uint32_t count);

// Copies the pool record under the pool mutex, for inspection.
void zbRandomPoolSnapshot(ZBRandomPool* out);

#endif
