// Test helper for hash tables whose keys come from outside: the work (chain
// steps, probes) that a phase of a table's use took for ordinary keys and
// for keys chosen to crowd one bucket of a fixed hash, held to what
// ordinary keys cost.
#ifndef KLV_TESTS_SUPPORT_CHOSEN_KEYS_H
#define KLV_TESTS_SUPPORT_CHOSEN_KEYS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

// One phase (setting, finding, removing...) and its work for each set of
// keys.
struct ZBKeyPhase {
    char const* name;
    uint64_t ordinary; // work for the ordinary keys
    uint64_t chosen;   // work for as many chosen keys
};

// Each phase took at most perKey steps a key for either set, and the
// chosen keys at most twice what the ordinary ones took: no phase walked
// along the keys held before.
inline void zbExpectChosenKeysCostLikeOrdinary(std::initializer_list<ZBKeyPhase> phases, uint64_t keys,
                                               uint64_t perKey)
{
    for (ZBKeyPhase const& phase : phases) {
        SCOPED_TRACE(phase.name);
        EXPECT_LE(phase.ordinary, perKey * keys);
        EXPECT_LE(phase.chosen, perKey * keys);
        EXPECT_LE(phase.chosen, 2 * phase.ordinary);
    }
}

#endif
