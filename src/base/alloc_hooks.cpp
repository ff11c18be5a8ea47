// The allocation hooks, the C library's hooks with their byte count, limit
// and failure count, and the optional per-thread allocator mode.
#include "base/zbx.h"

#include "base/run_budget.h"

#include <pthread.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

zbx_malloc_fn zbx_malloc_hook = zbx_c_malloc;
zbx_free_fn zbx_free_hook = zbx_c_free;
zbx_realloc_fn zbx_realloc_hook = zbx_c_realloc;

namespace {

// Refused requests; the bytes the C-library hooks hold; their limit (0:
// none). Relaxed atomics: the counts only need to add up, and the limit is
// set before the work it bounds.
std::atomic<uint64_t> g_failures{0};
std::atomic<int64_t> g_inUse{0};
std::atomic<uint64_t> g_limit{0};

// The size from which the C library gives a block a mapping of its own
// (the largest its own threshold reaches, and the one
// zbx_mem_keep_large_blocks sets): such a block grows in its place or is
// remapped, never copied. The address sanitizer's allocator copies every
// block that grows into a new one, and keeps the old one in its
// quarantine: there no block grows without a copy.
size_t const kMappedBlock = size_t(32) << 20;
#if defined(__SANITIZE_ADDRESS__)
size_t const kGrowsWithoutCopy = SIZE_MAX;
#else
size_t const kGrowsWithoutCopy = kMappedBlock;
#endif

// Whether adding bytes to what the hooks hold stays within the limit and
// within the running chart's budget, the process touching so many bytes
// (at least those). Each request is a step of the work, at which the
// budget's time is looked at too. Inlined into the hooks: it runs for
// every request.
inline __attribute__((always_inline)) bool withinLimit(size_t bytes, size_t touched)
{
    int64_t inUse = g_inUse.load(std::memory_order_relaxed);
    uint64_t held = inUse > 0 ? uint64_t(inUse) : 0;
    uint64_t limit = g_limit.load(std::memory_order_relaxed);
    if (limit != 0 && (held > limit || bytes > limit - held))
        return false;
    return zbBudgetAllows(held, bytes, touched) && zbBudgetStep();
}

void addInUse(int64_t bytes)
{
    g_inUse.fetch_add(bytes, std::memory_order_relaxed);
}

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

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
#define ZBX_HEAP_ADVICE 1
uintptr_t const kLargePage = uintptr_t(2) << 20;
// The end of the heap up to which the kernel has been asked for large pages;
// 0 while the heap is not advised.
std::atomic<uintptr_t> g_advisedEnd{0};
// The block that fills the heap up to its first large-page boundary; held
// for the process's life and never touched beyond its header.
void* g_leadIn = nullptr;
// The kernel's page size, set with the advice.
uintptr_t g_pageSize = 0;

// Asks for large pages over whatever the heap grew by since the last call. A
// heap given back by a trim is followed down, so that growing again is
// advised too.
void adviseHeapGrowth()
{
    uintptr_t advised = g_advisedEnd.load(std::memory_order_relaxed);
    if (advised == 0)
        return;
    void* end = sbrk(0);
    if (end == reinterpret_cast<void*>(-1))
        return;
    uintptr_t now = reinterpret_cast<uintptr_t>(end);
    if (now == advised || !g_advisedEnd.compare_exchange_strong(advised, now, std::memory_order_relaxed))
        return;
    // The kernel takes advice from a page boundary on; the heap's end need
    // not lie on one.
    uintptr_t from = (advised + g_pageSize - 1) & ~(g_pageSize - 1);
    if (now > from)
        madvise(reinterpret_cast<void*>(from), now - from, MADV_HUGEPAGE);
}

// Blocks beyond the heap's threshold come in mappings of their own: a block
// of several large pages is advised alone, before anybody touches it. The
// advice covers the pages the block lies in, which for a mapped block are
// its whole mapping (its header in the first page, its end the mapping's):
// advice given to a part of a mapping splits it in the kernel's records,
// and a mapping in several parts can no longer be remapped whole, so that
// a growing block would be copied into a new one beside the old instead of
// growing in place or moving without a copy.
void adviseLargeBlock(void* block, size_t size)
{
    if (size < 2 * kLargePage || g_advisedEnd.load(std::memory_order_relaxed) == 0)
        return;
    uintptr_t start = reinterpret_cast<uintptr_t>(block);
    uintptr_t from = start & ~(g_pageSize - 1);
    uintptr_t to = (start + size + g_pageSize - 1) & ~(g_pageSize - 1);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
#else
void adviseHeapGrowth() {}
void adviseLargeBlock(void*, size_t) {}
#endif

} // namespace

void* zbx_c_malloc(size_t size)
{
    void* block = withinLimit(size, size) ? malloc(size) : nullptr;
    if (!block) {
        zbx_count_alloc_failure();
        return nullptr;
    }
    size_t usable = malloc_usable_size(block);
    addInUse(int64_t(usable));
    adviseHeapGrowth();
    adviseLargeBlock(block, usable);
    return block;
}

void zbx_c_free(void* block)
{
    if (!block)
        return;
    addInUse(-int64_t(malloc_usable_size(block)));
    free(block);
}

void* zbx_c_realloc(void* block, size_t size)
{
    size_t old = block ? malloc_usable_size(block) : 0;
    // A block of the heap that grows may move: the whole new block is
    // touched, and the old one stays with the allocator for reuse. A
    // mapped block grows in place or is remapped without a copy (see
    // adviseLargeBlock), touching only what it adds.
    if (size > old && !withinLimit(size - old, old >= kGrowsWithoutCopy ? size - old : size)) {
        zbx_count_alloc_failure();
        return nullptr;
    }
    void* moved = realloc(block, size);
    if (!moved) {
        // A reallocation to 0 bytes may free the block and give null.
        if (size == 0)
            addInUse(-int64_t(old));
        else
            zbx_count_alloc_failure();
        return nullptr;
    }
    size_t usable = malloc_usable_size(moved);
    addInUse(int64_t(usable) - int64_t(old));
    adviseHeapGrowth();
    adviseLargeBlock(moved, usable);
    return moved;
}

void zbx_set_memory_limit(uint64_t bytes)
{
    g_limit.store(bytes, std::memory_order_relaxed);
}

uint64_t zbx_memory_limit()
{
    return g_limit.load(std::memory_order_relaxed);
}

uint64_t zbx_memory_in_use()
{
    int64_t inUse = g_inUse.load(std::memory_order_relaxed);
    return inUse > 0 ? uint64_t(inUse) : 0;
}

uint64_t zbx_alloc_failures()
{
    return g_failures.load(std::memory_order_relaxed);
}

void zbx_count_alloc_failure()
{
    g_failures.fetch_add(1, std::memory_order_relaxed);
}

int zbx_mem_init()
{
    return 0;
}

void zbx_mem_keep_large_blocks()
{
#if defined(__GLIBC__)
    // Fixed values also end the library's own threshold adjustment, which
    // would trim the heap after each chart and fault the pages in again.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlock));
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

void zbx_mem_prefer_large_pages(uint64_t memory)
{
#ifdef ZBX_HEAP_ADVICE
    // The heap grows in steps of whole large pages, a 64th of the process's
    // memory at most: what a step reserves and nobody touches costs
    // nothing, but it counts against an address-space limit.
    uint64_t step = memory / 64;
    step = step > 16 * kLargePage ? 16 * kLargePage : step & ~uint64_t(kLargePage - 1);
    if (step == 0 || g_advisedEnd.load(std::memory_order_relaxed) != 0)
        return;
    mallopt(M_TOP_PAD, static_cast<int>(step));
    // The heap starts anywhere within a large page, and a large page can
    // only be had where nothing of its range has been touched. One block
    // that nobody touches fills the heap up to a page below a boundary:
    // the free space that follows it keeps its header in that last small
    // page, and the blocks after it reach the boundary's range untouched.
    // The free space at the heap's top starts at the heap's end less its
    // size; a block's header takes 16 bytes before it.
    void* end = sbrk(0);
    long page = sysconf(_SC_PAGESIZE);
    if (end == reinterpret_cast<void*>(-1) || page <= 0 || uintptr_t(page) >= kLargePage)
        return;
    uintptr_t top = reinterpret_cast<uintptr_t>(end) - mallinfo2().keepcost;
    uintptr_t boundary = (top + 64 * 1024 + uintptr_t(page) + kLargePage - 1) & ~(kLargePage - 1);
    void* (*volatile allocate)(size_t) = malloc;
    g_leadIn = allocate(boundary - uintptr_t(page) - top - 2 * sizeof(size_t));
    if (!g_leadIn)
        return;
    end = sbrk(0);
    if (end == reinterpret_cast<void*>(-1) || reinterpret_cast<uintptr_t>(end) <= boundary)
        return;
    g_pageSize = uintptr_t(page);
    g_advisedEnd.store(boundary, std::memory_order_relaxed);
    adviseHeapGrowth();
#else
    (void)memory;
#endif
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();
#endif

bool zbx_mem_give_back()
{
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
    return true;
#elif defined(__GLIBC__)
    // The heap's top beyond the pad and every free block's whole pages.
    return malloc_trim(0) != 0;
#else
    return false;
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
        zbx_malloc_hook = zbx_c_malloc;
        zbx_free_hook = zbx_c_free;
        zbx_realloc_hook = zbx_c_realloc;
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
    if (!record)
        return zbx_c_malloc(size);
    void* block = record->allocate(size);
    if (!block)
        zbx_count_alloc_failure();
    return block;
}

void zbx_thread_free(void* block)
{
    if (!block)
        return;
    zbx_allocator* record = threadRecord();
    if (record)
        record->release(block);
    else
        zbx_c_free(block);
}

void* zbx_thread_realloc(void* block, size_t size)
{
    zbx_allocator* record = threadRecord();
    if (!record)
        return zbx_c_realloc(block, size);
    void* moved = record->reallocate(block, size);
    if (!moved && size > 0)
        zbx_count_alloc_failure();
    return moved;
}
