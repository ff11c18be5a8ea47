// Test helper: the most bytes the allocation hooks held at once. While a
// ZBPeakMemory lives, the allocate and reallocate hooks pass every request
// on to the hooks they replaced and then note what the C-library hooks hold
// (zbx_memory_in_use); the old hooks come back when it is destroyed.
#ifndef KLV_TESTS_SUPPORT_PEAK_MEMORY_H
#define KLV_TESTS_SUPPORT_PEAK_MEMORY_H

#include <cstdint>

#include "base/zbx.h"
#include "support/hook_guard.h"

class ZBPeakMemory {
public:
    ZBPeakMemory()
    {
        s_malloc = zbx_malloc_hook;
        s_realloc = zbx_realloc_hook;
        s_peak = zbx_memory_in_use();
        zbx_malloc_hook = peakMalloc;
        zbx_realloc_hook = peakRealloc;
    }
    ZBPeakMemory(ZBPeakMemory const&) = delete;
    ZBPeakMemory& operator=(ZBPeakMemory const&) = delete;

    // The most bytes held at once since it was made, in bytes.
    static uint64_t peak() { return s_peak; }

private:
    static void note()
    {
        uint64_t held = zbx_memory_in_use();
        if (held > s_peak)
            s_peak = held;
    }
    static void* peakMalloc(size_t size)
    {
        void* block = s_malloc(size);
        note();
        return block;
    }
    static void* peakRealloc(void* block, size_t size)
    {
        void* moved = s_realloc(block, size);
        note();
        return moved;
    }

    HookGuard m_saved; // made before the constructor's body replaces the hooks
    static inline uint64_t s_peak = 0;
    static inline zbx_malloc_fn s_malloc = nullptr;
    static inline zbx_realloc_fn s_realloc = nullptr;
};

#endif
