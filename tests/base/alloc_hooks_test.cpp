#include "base/zbx.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

int g_allocations = 0;
int g_releases = 0;

void* countingMalloc(size_t size)
{
    ++g_allocations;
    return malloc(size);
}
void countingFree(void* block)
{
    ++g_releases;
    free(block);
}
void* countingRealloc(void* block, size_t size)
{
    ++g_allocations;
    return realloc(block, size);
}

zbx_allocator g_counting = {countingMalloc, countingFree, countingRealloc};

struct ThreadModeTest : testing::Test {
    void SetUp() override { g_allocations = g_releases = 0; }
    void TearDown() override { zbx_set_thread_allocators(0); }
};

} // namespace

TEST(AllocHooks, StartAsTheCLibraryFunctions)
{
    EXPECT_EQ(zbx_malloc_hook, zbx_c_malloc);
    EXPECT_EQ(zbx_free_hook, zbx_c_free);
    EXPECT_EQ(zbx_realloc_hook, zbx_c_realloc);
    EXPECT_EQ(zbx_mem_init(), 0);
    zbx_free_hook(nullptr); // releasing null does nothing
}

// The C-library hooks count the bytes they hold; a request that would take
// them past the limit is refused as no memory, and every refusal is
// counted.
TEST(AllocHooks, TheCLibraryHooksHoldToTheLimit)
{
    uint64_t failures = zbx_alloc_failures();
    uint64_t before = zbx_memory_in_use();
    void* block = zbx_c_malloc(1000);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(zbx_memory_in_use(), before + 1000);
    block = zbx_c_realloc(block, 5000);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(zbx_memory_in_use(), before + 5000);

    zbx_set_memory_limit(zbx_memory_in_use() + 2000);
    EXPECT_EQ(zbx_memory_limit(), zbx_memory_in_use() + 2000);
    EXPECT_EQ(zbx_c_malloc(4000), nullptr);
    EXPECT_EQ(zbx_c_realloc(block, 9000), nullptr) << "the block stays";
    EXPECT_EQ(zbx_alloc_failures(), failures + 2);
    void* small = zbx_c_malloc(100);
    EXPECT_NE(small, nullptr) << "within the limit";
    void* shrunk = zbx_c_realloc(block, 10);
    EXPECT_NE(shrunk, nullptr) << "shrinking needs no room";
    zbx_set_memory_limit(0);
    zbx_c_free(small);
    zbx_c_free(shrunk);
    EXPECT_LE(zbx_memory_in_use(), before + 64);
    EXPECT_EQ(zbx_alloc_failures(), failures + 2);

    // Refusals of hooks put in their place count when those hooks say so.
    zbx_count_alloc_failure();
    EXPECT_EQ(zbx_alloc_failures(), failures + 3);
}

// The memory the process can have: something, and nothing above the
// machine's memory.
TEST(AllocHooks, ProcessMemoryIsWithinTheMachine)
{
    uint64_t memory = zbx_process_memory();
    EXPECT_GT(memory, uint64_t(0));
    uint64_t machine = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
    EXPECT_LE(memory, machine);
}

TEST_F(ThreadModeTest, SwitchingOnAndOffRoutesTheHooks)
{
    zbx_set_thread_allocators(1);
    EXPECT_EQ(zbx_malloc_hook, zbx_thread_malloc);
    EXPECT_EQ(zbx_free_hook, zbx_thread_free);
    EXPECT_EQ(zbx_realloc_hook, zbx_thread_realloc);
    zbx_set_thread_allocators(1); // already on: no second key, nothing changes
    EXPECT_EQ(zbx_malloc_hook, zbx_thread_malloc);
    zbx_free_hook(nullptr);
    zbx_set_thread_allocators(0);
    EXPECT_EQ(zbx_malloc_hook, zbx_c_malloc);
    EXPECT_EQ(zbx_free_hook, zbx_c_free);
    EXPECT_EQ(zbx_realloc_hook, zbx_c_realloc);
    zbx_set_thread_allocators(0); // already off
    EXPECT_EQ(zbx_malloc_hook, zbx_c_malloc);
}

TEST_F(ThreadModeTest, ThreadRecordServesOnlyItsThread)
{
    zbx_set_thread_allocators(1);

    void* before = zbx_malloc_hook(16); // no record yet: the C library
    EXPECT_EQ(g_allocations, 0);
    zbx_free_hook(before);

    zbx_allocator* previous = &g_counting;
    EXPECT_EQ(zbx_set_thread_allocator(&g_counting, &previous), 0);
    EXPECT_EQ(previous, nullptr);

    void* block = zbx_malloc_hook(16);
    block = zbx_realloc_hook(block, 64);
    zbx_free_hook(block);
    zbx_free_hook(nullptr); // null never reaches the record
    EXPECT_EQ(g_allocations, 2);
    EXPECT_EQ(g_releases, 1);

    std::thread other([] {
        void* b = zbx_malloc_hook(8); // this thread has no record
        zbx_free_hook(b);
    });
    other.join();
    EXPECT_EQ(g_allocations, 2);

    EXPECT_EQ(zbx_set_thread_allocator(nullptr, &previous), 0);
    EXPECT_EQ(previous, &g_counting);
    zbx_free_hook(zbx_malloc_hook(4));
    EXPECT_EQ(g_allocations, 2);
}

TEST_F(ThreadModeTest, NoThreadAllocatorWhileTheModeIsOff)
{
    // Off from the start, and off again after a round of the mode: no key
    // of the allocator exists, and none of the process's keys is touched.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        pthread_key_t other;
        ASSERT_EQ(pthread_key_create(&other, nullptr), 0);
        int marker = 0;
        ASSERT_EQ(pthread_setspecific(other, &marker), 0);
        zbx_allocator* previous = &g_counting;
        EXPECT_EQ(zbx_set_thread_allocator(&g_counting, &previous), EINVAL);
        EXPECT_EQ(previous, nullptr);
        EXPECT_EQ(pthread_getspecific(other), &marker);
        EXPECT_EQ(zbx_set_thread_allocator(nullptr, nullptr), EINVAL);
        zbx_free_hook(zbx_malloc_hook(8));
        EXPECT_EQ(g_allocations, 0);
        pthread_key_delete(other);
        zbx_set_thread_allocators(1);
        zbx_set_thread_allocators(0);
    }
}

namespace {

void* reportAndEnd(zbx_thread_start* start, void*)
{
    zbx_thread_started(start, 1);
    return nullptr;
}

} // namespace

TEST_F(ThreadModeTest, ThreadHandshakeStaysOutOfThreadAllocators)
{
    // The creator has a record, the new thread none; the handshake block,
    // released by whichever lets go last, is taken from neither.
    zbx_set_thread_allocators(1);
    ASSERT_EQ(zbx_set_thread_allocator(&g_counting, nullptr), 0);
    for (int i = 0; i < 20; ++i) {
        pthread_t id = 0;
        ASSERT_TRUE(zbx_thread_create(reportAndEnd, nullptr, &id));
        EXPECT_EQ(pthread_join(id, nullptr), 0);
    }
    EXPECT_EQ(zbx_set_thread_allocator(nullptr, nullptr), 0);
    EXPECT_EQ(g_allocations, 0);
    EXPECT_EQ(g_releases, 0);
}
