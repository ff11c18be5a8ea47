// Test helper: how the chart budget reads the resident memory in a test
// process. A test process holds the blocks of the tests before and the
// sanitizer's own, which are no chart's, so the suite's processes bound
// their charts by the hooks' count alone (test_main installs
// zbUnknownResident); the program the tests start reads its own resident
// memory. A test that weighs a resident memory installs its reader and
// puts this one back.
#ifndef KLV_TESTS_SUPPORT_BUDGET_RESIDENT_H
#define KLV_TESTS_SUPPORT_BUDGET_RESIDENT_H

#include <cstdint>

// A resident memory that cannot be read: no bound from it.
inline uint64_t zbUnknownResident()
{
    return 0;
}

#endif
