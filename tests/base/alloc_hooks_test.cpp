#include "base/zbx.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <pthread.h>
#include <thread>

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
    EXPECT_EQ(zbx_malloc_hook, static_cast<zbx_malloc_fn>(malloc));
    EXPECT_EQ(zbx_free_hook, static_cast<zbx_free_fn>(free));
    EXPECT_EQ(zbx_realloc_hook, static_cast<zbx_realloc_fn>(realloc));
    EXPECT_EQ(zbx_mem_init(), 0);
    zbx_free_hook(nullptr); // releasing null does nothing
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
    EXPECT_EQ(zbx_malloc_hook, static_cast<zbx_malloc_fn>(malloc));
    EXPECT_EQ(zbx_free_hook, static_cast<zbx_free_fn>(free));
    EXPECT_EQ(zbx_realloc_hook, static_cast<zbx_realloc_fn>(realloc));
    zbx_set_thread_allocators(0); // already off
    EXPECT_EQ(zbx_malloc_hook, static_cast<zbx_malloc_fn>(malloc));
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
