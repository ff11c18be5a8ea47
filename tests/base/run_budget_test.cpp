#include "base/run_budget.h"

#include <gtest/gtest.h>

#include "base/zbx.h"
#include "support/cpu_time.h"

namespace {

// Every test leaves no budget behind, and forgets what one ran out of.
struct RunBudgetTest : testing::Test {
    void TearDown() override { zbBudgetReset(); }
};

ZBBudget memoryBudget(uint64_t bytes)
{
    ZBBudget budget;
    budget.memoryBytes = bytes;
    return budget;
}

ZBBudget timeBudget(uint64_t micros)
{
    ZBBudget budget;
    budget.cpuMicros = micros;
    return budget;
}

} // namespace

// The memory a budget begins with is not its own: requests count from
// there, and the first one that would take the hooks beyond it is refused
// and counted; from then on every request is refused, however small, until
// the budget ends, when what it ran out of is still known.
TEST_F(RunBudgetTest, MemoryCountsFromWhereTheBudgetBegins)
{
    void* held = zbx_c_malloc(1 << 20); // held before: not the budget's
    ASSERT_NE(held, nullptr);
    zbBudgetBegin(memoryBudget(256 * 1024));
    EXPECT_TRUE(zbBudgetRunning());
    void* within = zbx_c_malloc(128 * 1024);
    EXPECT_NE(within, nullptr);
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetWithin);
    uint64_t refused = zbx_alloc_failures();
    void* beyond = zbx_c_malloc(200 * 1024);
    EXPECT_EQ(beyond, nullptr);
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetMemory);
    EXPECT_GT(zbx_alloc_failures(), refused);
    // Passed: even a small request, or a reallocation that grows, fails;
    // the steps stop.
    EXPECT_EQ(zbx_c_malloc(16), nullptr);
    EXPECT_EQ(zbx_c_realloc(within, 130 * 1024), nullptr);
    EXPECT_FALSE(zbBudgetStep());
    zbx_c_free(within);
    EXPECT_EQ(zbx_c_malloc(16), nullptr) << "freeing does not undo a budget passed";

    zbBudgetEnd();
    EXPECT_FALSE(zbBudgetRunning());
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetMemory) << "known after the end, for the message";
    EXPECT_EQ(zbBudgetSizes().memoryBytes, 256u * 1024);
    void* after = zbx_c_malloc(200 * 1024);
    EXPECT_NE(after, nullptr);
    EXPECT_TRUE(zbBudgetStep());
    zbx_c_free(after);
    zbx_c_free(held);

    // A new budget starts within; a reset forgets.
    zbBudgetBegin(memoryBudget(1 << 20));
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetWithin);
    zbBudgetReset();
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetWithin);
}

// Requests of every size up to the budget are taken while the sum stays
// within it; the hooks never hold more than the budget beyond its start.
TEST_F(RunBudgetTest, HoldsTheHooksToTheBudgetExactly)
{
    uint64_t const budget = 1 << 20;
    zbBudgetBegin(memoryBudget(budget));
    uint64_t start = zbx_memory_in_use();
    void* blocks[4096];
    int count = 0;
    uint64_t most = start;
    for (size_t size = 1; count < 4096; size = size * 3 % 65521 + 7) {
        void* block = zbx_c_malloc(size);
        if (!block)
            break;
        blocks[count++] = block;
        most = zbx_memory_in_use() > most ? zbx_memory_in_use() : most;
    }
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetMemory);
    // A block's size as the C library gives it may exceed the request by
    // a few bytes (a page for a mapping of its own).
    EXPECT_LE(most, start + budget + 4096);
    EXPECT_GT(most, start + budget - 65536) << "refused only near the budget";
    zbBudgetEnd();
    for (int i = 0; i < count; ++i)
        zbx_c_free(blocks[i]);
}

// The time of a budget is the process's CPU time: work that only takes
// steps is stopped soon after the time is spent, and counted as a refusal
// so that a build comparing zbx_alloc_failures sees it; requests are
// refused from then on.
TEST_F(RunBudgetTest, StepsStopSoonAfterTheTimeIsSpent)
{
    uint64_t refused = zbx_alloc_failures();
    double start = zbCpuSeconds();
    zbBudgetBegin(timeBudget(50000));
    volatile uint64_t work = 0;
    long steps = 0;
    while (zbBudgetStep()) {
        for (int i = 0; i < 200; ++i)
            work = work + uint64_t(i);
        ++steps;
        ASSERT_LT(zbCpuSeconds() - start, 5.0) << "the budget never stopped the steps";
    }
    double spent = zbCpuSeconds() - start;
    EXPECT_GE(spent, 0.05);
    EXPECT_LT(spent, 0.05 + 0.03) << steps << " steps";
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetTime);
    EXPECT_EQ(zbx_alloc_failures(), refused + 1);
    EXPECT_EQ(zbx_c_malloc(16), nullptr);
    EXPECT_GT(zbx_alloc_failures(), refused + 1);
    zbBudgetEnd();
}

// Allocation requests are steps too: work that allocates and frees, and
// takes no step of its own, stops at the budget's time as well.
TEST_F(RunBudgetTest, RequestsAreStepsOfTheTime)
{
    double start = zbCpuSeconds();
    zbBudgetBegin(timeBudget(50000));
    for (;;) {
        void* block = zbx_c_malloc(64);
        if (!block)
            break;
        zbx_c_free(block);
        ASSERT_LT(zbCpuSeconds() - start, 5.0) << "the budget never refused a request";
    }
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetTime);
    EXPECT_LT(zbCpuSeconds() - start, 0.05 + 0.03);
    zbBudgetEnd();
}

// Without a budget, or with one that bounds neither, nothing is refused
// and every step goes on.
TEST_F(RunBudgetTest, NoBudgetBoundsNothing)
{
    for (bool begun : {false, true}) {
        if (begun)
            zbBudgetBegin(ZBBudget());
        for (int i = 0; i < 100000; ++i)
            ASSERT_TRUE(zbBudgetStep());
        void* block = zbx_c_malloc(8 << 20);
        EXPECT_NE(block, nullptr);
        zbx_c_free(block);
        EXPECT_EQ(zbBudgetPassed(), kZBBudgetWithin);
        zbBudgetEnd();
    }
}
