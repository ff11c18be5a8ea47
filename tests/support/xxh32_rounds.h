// Test helper for keys chosen against XXH32, the fixed hash the tables once
// had: one round of a lane, and the inverse of the prime a word is
// multiplied by, so that a test can pick words that leave a lane alike.
#ifndef KLV_TESTS_SUPPORT_XXH32_ROUNDS_H
#define KLV_TESTS_SUPPORT_XXH32_ROUNDS_H

#include <cstdint>

constexpr uint32_t kXxh32Prime1 = 2654435761u;
constexpr uint32_t kXxh32Prime2 = 2246822519u;

// One round of XXH32 on one of its four lanes.
inline uint32_t zbXxh32Round(uint32_t lane, uint32_t word)
{
    uint32_t x = lane + word * kXxh32Prime2;
    return ((x << 13) | (x >> 19)) * kXxh32Prime1;
}

// The inverse of the second prime modulo 2^32.
inline uint32_t zbXxh32Prime2Inverse()
{
    uint32_t inverse = 1;
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - kXxh32Prime2 * inverse;
    return inverse;
}

#endif
