// Test helper: a pseudo-random sequence that a test repeats exactly, the
// same on every machine (a linear congruential step, its upper bits read).
#ifndef KLV_TESTS_SUPPORT_TEST_SEQUENCE_H
#define KLV_TESTS_SUPPORT_TEST_SEQUENCE_H

#include <cstdint>

struct Sequence {
    uint32_t state; // the seed, then the last step

    // The next number, from 0 to range - 1 (range > 0).
    int32_t next(int32_t range)
    {
        state = state * 1664525u + 1013904223u;
        return int32_t((state >> 8) % uint32_t(range));
    }
};

#endif
