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

#endif
