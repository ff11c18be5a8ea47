// Test helper: makes one allocation fail. While a ZBRefuseOneAlloc lives,
// the allocate and reallocate hooks count their calls and refuse only the
// one numbered refused() (from 1; none while it is 0), counting the refusal
// as the system's hooks count theirs; the others go to the C-library hooks.
// A test counts the calls of a whole run with no refusal, then refuses
// chosen calls of later runs. The old hooks come back when it is destroyed.
#ifndef KLV_TESTS_SUPPORT_REFUSE_ONE_ALLOC_H
#define KLV_TESTS_SUPPORT_REFUSE_ONE_ALLOC_H

#include "base/zbx.h"
#include "support/hook_guard.h"

#include <gtest/gtest.h>

class ZBRefuseOneAlloc {
public:
    ZBRefuseOneAlloc()
    {
        s_calls = 0;
        s_refused = 0;
        zbx_malloc_hook = refusingMalloc;
        zbx_realloc_hook = refusingRealloc;
    }
    ZBRefuseOneAlloc(ZBRefuseOneAlloc const&) = delete;
    ZBRefuseOneAlloc& operator=(ZBRefuseOneAlloc const&) = delete;

    // Starts counting the calls again, refusing call number refused (0:
    // none).
    static void restart(long refused)
    {
        s_calls = 0;
        s_refused = refused;
    }
    // Calls counted since the last restart.
    static long calls() { return s_calls; }

private:
    static bool refuse()
    {
        if (++s_calls != s_refused)
            return false;
        zbx_count_alloc_failure();
        return true;
    }
    static void* refusingMalloc(size_t size) { return refuse() ? nullptr : zbx_c_malloc(size); }
    static void* refusingRealloc(void* block, size_t size) { return refuse() ? nullptr : zbx_c_realloc(block, size); }

    HookGuard m_saved; // made before the constructor's body replaces the hooks
    static inline long s_calls = 0;
    static inline long s_refused = 0;
};

// Refuses each allocation of a piece of work in turn: for refused = 1, 2,
// ..., round(refused) runs with counting started afresh and nothing refused.
// It makes what must not be counted, calls ZBRefuseOneAlloc::restart(refused)
// before the work, reads ZBRefuseOneAlloc::calls() after it, ends the refusal
// with restart(0) before its objects go, and returns the calls. The rounds
// end after the first whose work made fewer allocations than refused, so
// that every one of them was refused once; a work that never gets there
// fails the test after most rounds. Needs a ZBRefuseOneAlloc alive.
template <class Round>
void zbRefuseEachAllocation(long most, Round round)
{
    for (long refused = 1;; ++refused) {
        ASSERT_LT(refused, most) << "the work never completed";
        ZBRefuseOneAlloc::restart(0);
        long calls = round(refused);
        if (refused > calls)
            break;
    }
}

#endif
