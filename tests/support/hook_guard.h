// Test helper: saves the three allocation hooks and puts them back when it
// goes out of scope, so a test may install failing or counting hooks. The
// two refusing hooks below take one kind of allocation away; ZBAllocFailure
// (alloc_failure.h) takes both, after an allowance.
#ifndef KLV_TESTS_SUPPORT_HOOK_GUARD_H
#define KLV_TESTS_SUPPORT_HOOK_GUARD_H

#include "base/zbx.h"

class HookGuard {
public:
    HookGuard() : malloc_(zbx_malloc_hook), free_(zbx_free_hook), realloc_(zbx_realloc_hook) {}
    ~HookGuard()
    {
        zbx_malloc_hook = malloc_;
        zbx_free_hook = free_;
        zbx_realloc_hook = realloc_;
    }
    HookGuard(const HookGuard&) = delete;
    HookGuard& operator=(const HookGuard&) = delete;

private:
    zbx_malloc_fn malloc_;
    zbx_free_fn free_;
    zbx_realloc_fn realloc_;
};

// Hooks that refuse every request, counting each refusal as the system's
// hooks do.
inline void* zbFailingMalloc(size_t)
{
    zbx_count_alloc_failure();
    return nullptr;
}
inline void* zbFailingRealloc(void*, size_t)
{
    zbx_count_alloc_failure();
    return nullptr;
}

#endif
