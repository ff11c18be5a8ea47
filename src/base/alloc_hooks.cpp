// The allocation hooks and the optional per-thread allocator mode.
#include "base/zbx.h"

#include <pthread.h>
#include <cerrno>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

zbx_malloc_fn zbx_malloc_hook = malloc;
zbx_free_fn zbx_free_hook = free;
zbx_realloc_fn zbx_realloc_hook = realloc;

namespace {

// Per-thread mode: the flag and the key are plain process-wide variables; the
// mode may only change while a single thread runs.
unsigned char g_threadMode = 0;
pthread_key_t g_threadKey;
// The key exists: the mode is on and creating it succeeded.
unsigned char g_keyReady = 0;

zbx_allocator* threadRecord()
{
    if (!g_keyReady)
        return nullptr;
    return static_cast<zbx_allocator*>(pthread_getspecific(g_threadKey));
}

} // namespace

int zbx_mem_init()
{
    return 0;
}

void zbx_mem_keep_large_blocks()
{
#if defined(__GLIBC__)
    // Fixed values also end the library's own threshold adjustment, which
    // would trim the heap after each chart and fault the pages in again.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

void zbx_set_thread_allocators(int on)
{
    bool wanted = on != 0;
    if (wanted == (g_threadMode != 0))
        return;
    if (wanted) {
        // A failure to create the key is not reported: lookups then find no
        // record and fall back to the C library.
        g_keyReady = pthread_key_create(&g_threadKey, nullptr) == 0;
        g_threadMode = 1;
        zbx_malloc_hook = zbx_thread_malloc;
        zbx_free_hook = zbx_thread_free;
        zbx_realloc_hook = zbx_thread_realloc;
    } else {
        if (g_keyReady)
            pthread_key_delete(g_threadKey);
        g_keyReady = 0;
        g_threadMode = 0;
        zbx_malloc_hook = malloc;
        zbx_free_hook = free;
        zbx_realloc_hook = realloc;
    }
}

int zbx_set_thread_allocator(zbx_allocator* allocator, zbx_allocator** previous)
{
    // Without the mode there is no key of ours: touching the key variable
    // would reach whatever key of the process carries its value.
    if (!g_keyReady) {
        if (previous)
            *previous = nullptr;
        return EINVAL;
    }
    if (previous)
        *previous = static_cast<zbx_allocator*>(pthread_getspecific(g_threadKey));
    return pthread_setspecific(g_threadKey, allocator);
}

void* zbx_thread_malloc(size_t size)
{
    zbx_allocator* record = threadRecord();
    return record ? record->allocate(size) : malloc(size);
}

void zbx_thread_free(void* block)
{
    if (!block)
        return;
    zbx_allocator* record = threadRecord();
    if (record)
        record->release(block);
    else
        free(block);
}

void* zbx_thread_realloc(void* block, size_t size)
{
    zbx_allocator* record = threadRecord();
    return record ? record->reallocate(block, size) : realloc(block, size);
}
