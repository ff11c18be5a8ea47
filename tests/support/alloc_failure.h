// Test helper: makes the allocation hooks fail. While a ZBAllocFailure lives,
// the allocate and reallocate hooks succeed for the first `allowed` calls and
// return null from then on, each refusal counted as the system's hooks count
// theirs (zbx_count_alloc_failure); releases still work. The old hooks come
// back when it is destroyed (through the HookGuard it holds).
#ifndef KLV_TESTS_SUPPORT_ALLOC_FAILURE_H
#define KLV_TESTS_SUPPORT_ALLOC_FAILURE_H

#include "base/zbx.h"
#include "support/hook_guard.h"

class ZBAllocFailure {
public:
    explicit ZBAllocFailure(int allowed = 0)
    {
        s_left = allowed;
        s_malloc = zbx_malloc_hook;
        s_realloc = zbx_realloc_hook;
        s_failures = 0;
        zbx_malloc_hook = failingMalloc;
        zbx_realloc_hook = failingRealloc;
    }
    ZBAllocFailure(ZBAllocFailure const&) = delete;
    ZBAllocFailure& operator=(ZBAllocFailure const&) = delete;

    // Calls that were refused so far.
    static int failures() { return s_failures; }
    // Calls still allowed.
    static int left() { return s_left; }

private:
    static void* failingMalloc(size_t size)
    {
        if (s_left <= 0) {
            ++s_failures;
            zbx_count_alloc_failure();
            return nullptr;
        }
        --s_left;
        return s_malloc(size);
    }
    static void* failingRealloc(void* block, size_t size)
    {
        if (s_left <= 0) {
            ++s_failures;
            zbx_count_alloc_failure();
            return nullptr;
        }
        --s_left;
        return s_realloc(block, size);
    }

    HookGuard m_saved; // made before the constructor's body replaces the hooks
    static inline int s_left = 0;
    static inline int s_failures = 0;
    static inline zbx_malloc_fn s_malloc = nullptr;
    static inline zbx_realloc_fn s_realloc = nullptr;
};

#endif
