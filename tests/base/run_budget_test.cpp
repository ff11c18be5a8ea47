#include "base/run_budget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/mman.h>

#include "base/zbx.h"
#include "support/budget_resident.h"
#include "support/child_status.h"
#include "support/cpu_time.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

// Every test leaves no budget behind, forgets what one ran out of, and
// puts the suite's reader of the resident memory back.
struct RunBudgetTest : testing::Test {
    void TearDown() override
    {
        zbBudgetReset();
        zbBudgetReadResidentWith(zbUnknownResident);
    }
};

// A resident memory that the test sets, the readings made of it, and an
// allocator that keeps so many bytes of it for reuse until it is asked to
// give them back.
struct FakeResident {
    static inline uint64_t bytes = 0;
    static inline int readings = 0;
    static inline uint64_t kept = 0;
    static inline int givenBack = 0;
    static uint64_t read()
    {
        ++readings;
        return bytes;
    }
    static bool giveBack()
    {
        ++givenBack;
        bool some = kept > 0;
        bytes -= kept;
        kept = 0;
        return some;
    }
    // Installs it at the given size, with nothing kept.
    static void install(uint64_t at)
    {
        bytes = at;
        readings = 0;
        kept = 0;
        givenBack = 0;
        zbBudgetReadResidentWith(read, giveBack);
    }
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

// Takes steps until the resident memory was read so many times in all;
// false where a step answered false first, or no look came within 5 s of
// CPU time.
bool stepUntilRead(int readings)
{
    double began = zbCpuSeconds();
    while (FakeResident::readings < readings)
        if (!zbBudgetStep() || zbCpuSeconds() - began > 5.0)
            return false;
    return true;
}

// Takes steps until one answers false; false where none did within 5 s of
// CPU time.
bool stepUntilStopped()
{
    double began = zbCpuSeconds();
    while (zbBudgetStep())
        if (zbCpuSeconds() - began > 5.0)
            return false;
    return true;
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

// Memory the hooks do not see (a library's own blocks, the allocator's
// overhead) counts too: the process's resident memory is read at the looks
// at the clock, and once it grew beyond the budget from where it was when
// the budget began, the next look stops the steps, counted as a refused
// request, and every request is refused.
TEST_F(RunBudgetTest, ResidentMemoryBeyondTheBudgetStopsTheSteps)
{
    uint64_t const start = uint64_t(100) << 20;
    uint64_t const budget = uint64_t(64) << 20;
    FakeResident::install(start);
    zbBudgetBegin(memoryBudget(budget));
    EXPECT_EQ(FakeResident::readings, 1) << "read where the budget begins";
    // At the bound: within, look after look.
    FakeResident::bytes = start + budget;
    ASSERT_TRUE(stepUntilRead(3));
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetWithin);
    // A page beyond: the next look stops the work.
    FakeResident::bytes = start + budget + 4096;
    uint64_t refused = zbx_alloc_failures();
    ASSERT_TRUE(stepUntilStopped()) << "the resident memory never stopped the steps";
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetMemory);
    EXPECT_EQ(zbx_alloc_failures(), refused + 1);
    EXPECT_EQ(zbx_c_malloc(16), nullptr);
    zbBudgetEnd();
}

// A request is weighed against the resident memory as soon as the hooks'
// count grew by a step of some megabytes since the last reading: memory
// held outside the hooks leaves that much less room for it, and the
// request that would take the process beyond the budget is refused before
// it is made.
TEST_F(RunBudgetTest, RequestsAreWeighedAgainstTheResidentMemory)
{
    uint64_t const start = uint64_t(100) << 20;
    uint64_t const budget = uint64_t(64) << 20;
    FakeResident::install(start);
    zbBudgetBegin(memoryBudget(budget));
    // 60 MB taken outside the hooks: 4 MB are left.
    FakeResident::bytes = start + (uint64_t(60) << 20);
    void* small = zbx_c_malloc(1 << 20);
    EXPECT_NE(small, nullptr) << "within a step of the last reading: not read";
    EXPECT_EQ(FakeResident::readings, 1);
    uint64_t refused = zbx_alloc_failures();
    void* large = zbx_c_malloc(8 << 20);
    EXPECT_EQ(large, nullptr);
    EXPECT_EQ(FakeResident::readings, 2);
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetMemory);
    EXPECT_EQ(zbx_alloc_failures(), refused + 1) << "the refused request, counted once";
    zbBudgetEnd();
    zbx_c_free(small);

    // Without that memory the same request is taken, and reading goes on
    // at each step of the hooks' growth.
    FakeResident::install(start);
    zbBudgetBegin(memoryBudget(budget));
    void* blocks[40];
    for (void*& block : blocks) {
        block = zbx_c_malloc(1 << 20);
        EXPECT_NE(block, nullptr);
    }
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetWithin);
    int const byGrowth = FakeResident::readings - 1;
    EXPECT_GE(byGrowth, 8) << "40 MB in steps of 4 MB";
    EXPECT_LE(byGrowth, 10 + 40 / 16) << "and no more, but for the looks at the clock";
    zbBudgetEnd();
    for (void* block : blocks)
        zbx_c_free(block);
}

// A budget of little work (a batch's setter) begins without reading the
// resident memory: the last reading serves, moved by what the hooks took
// or gave back since, while they moved by less than a step and no budget
// read it as it ran (when a library's blocks may have been held that are
// gone since).
TEST_F(RunBudgetTest, ABudgetBeginsFromTheLastReadingWhileItServes)
{
    FakeResident::install(uint64_t(100) << 20);
    zbBudgetBegin(memoryBudget(uint64_t(64) << 20));
    zbBudgetEnd();
    EXPECT_EQ(FakeResident::readings, 1);
    for (int i = 0; i < 1000; ++i) {
        zbBudgetBegin(memoryBudget(uint64_t(64) << 20));
        void* block = zbx_c_malloc(64);
        zbx_c_free(block);
        zbBudgetEnd();
    }
    EXPECT_EQ(FakeResident::readings, 1) << "little work, no reading";

    // What the hooks took since moves the starting point: 1 MB more held
    // leaves 1 MB less to the resident memory's growth.
    void* held = zbx_c_malloc(1 << 20);
    ASSERT_NE(held, nullptr);
    zbBudgetBegin(memoryBudget(uint64_t(64) << 20));
    EXPECT_EQ(FakeResident::readings, 1);
    FakeResident::bytes = (uint64_t(100 + 64) << 20) + (1 << 20);
    ASSERT_TRUE(stepUntilRead(2)) << "at the bound";
    FakeResident::bytes += 8192; // beyond it, whatever the block's few bytes of overhead
    ASSERT_TRUE(stepUntilStopped());
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetMemory);
    zbBudgetEnd();

    // That budget read as it ran: the next one reads anew, and so does
    // one after the hooks moved by a step or more.
    FakeResident::bytes = uint64_t(100) << 20;
    int readings = FakeResident::readings;
    zbBudgetBegin(memoryBudget(uint64_t(64) << 20));
    zbBudgetEnd();
    EXPECT_EQ(FakeResident::readings, readings + 1);
    void* more = zbx_c_malloc(8 << 20);
    ASSERT_NE(more, nullptr);
    zbBudgetBegin(memoryBudget(uint64_t(64) << 20));
    zbBudgetEnd();
    EXPECT_EQ(FakeResident::readings, readings + 2);
    zbx_c_free(more);
    zbx_c_free(held);
}

// The process's own resident memory is what the kernel counts: it grows
// with the pages the process touches, also where no hook allocated them.
TEST_F(RunBudgetTest, TheResidentMemoryIsTheProcesss)
{
    uint64_t before = zbx_resident_memory();
    ASSERT_GT(before, 0u);
    size_t const size = 32 << 20;
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    memset(block, 1, size);
    uint64_t touched = zbx_resident_memory();
    munmap(block, size);
    EXPECT_GE(touched, before + size - (1 << 20));
    EXPECT_LT(zbx_resident_memory(), touched - size / 2);
    // A forked child reads its own.
    int status = zbStatusInChild([&] {
        void* own = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (own == MAP_FAILED)
            return 2;
        uint64_t start = zbx_resident_memory();
        memset(own, 1, size);
        return zbx_resident_memory() >= start + size - (1 << 20) ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

// Memory the allocator kept of the work before stays with it where a
// budget begins: it is no starting point (the bound is what is in use and
// the budget) and nothing is given back for it, so that the work takes it
// again without faulting its pages in anew. Only a reading that would pass
// the budget has the allocator give back what it keeps first and reads
// again: what it kept in the way then goes, and the work goes on where it
// fits without it; a page beyond the bound with nothing kept passes it.
TEST_F(RunBudgetTest, MemoryKeptForReuseIsGivenBackOnlyWhereItWouldPassTheBudget)
{
    uint64_t const mb = uint64_t(1) << 20;
    uint64_t const budget = 64 * mb;
    uint64_t const held = zbx_memory_in_use();
    FakeResident::install(94 * mb);
    zbBudgetBegin(memoryBudget(budget));
    zbBudgetEnd();
    EXPECT_EQ(FakeResident::givenBack, 0);
    EXPECT_EQ(FakeResident::readings, 1);
    uint64_t const inUse = 94 * mb; // beside the hooks' count

    // What the work before left kept, from none to more than the budget:
    // the work goes on at its bound, and past it where something was kept.
    for (uint64_t kept : {uint64_t(0), 2 * mb, 9 * mb, 300 * mb}) {
        SCOPED_TRACE(kept / mb);
        FakeResident::bytes = inUse + kept;
        FakeResident::kept = kept;
        int givenBack = FakeResident::givenBack;
        zbBudgetBegin(memoryBudget(budget));
        EXPECT_EQ(FakeResident::givenBack, givenBack) << "nothing given back where the budget begins";
        uint64_t bound = inUse + (zbx_memory_in_use() - held) + budget;
        int readings = FakeResident::readings;
        if (kept > budget) {
            // Kept beyond the budget: the first reading would pass it.
            ASSERT_TRUE(stepUntilRead(readings + 2));
            EXPECT_EQ(zbBudgetPassed(), kZBBudgetWithin);
            EXPECT_EQ(FakeResident::givenBack, givenBack + 1);
            EXPECT_EQ(FakeResident::kept, 0u);
            givenBack = FakeResident::givenBack;
            readings = FakeResident::readings;
        }
        // At the bound, what is kept within it stays kept.
        FakeResident::bytes = bound;
        ASSERT_TRUE(stepUntilRead(readings + 2));
        EXPECT_EQ(zbBudgetPassed(), kZBBudgetWithin);
        EXPECT_EQ(FakeResident::givenBack, givenBack);
        // A page beyond it: what is kept is given back, and where that
        // brings the process back within the bound, the work goes on.
        FakeResident::bytes = bound + 4096;
        readings = FakeResident::readings;
        if (FakeResident::kept > 4096) {
            ASSERT_TRUE(stepUntilRead(readings + 2));
            EXPECT_EQ(zbBudgetPassed(), kZBBudgetWithin);
            EXPECT_EQ(FakeResident::givenBack, givenBack + 1);
            FakeResident::bytes = bound + 4096;
        }
        // Nothing kept any more: a page beyond the bound passes it.
        ASSERT_TRUE(stepUntilStopped());
        EXPECT_EQ(zbBudgetPassed(), kZBBudgetMemory);
        zbBudgetReset();
        FakeResident::bytes = inUse;
    }
}

// A budget given new sizes keeps where it began: what was taken before
// counts against them, a larger one lets the work go on, a smaller one
// that is passed already stops it, and one passed stays passed.
TEST_F(RunBudgetTest, NewSizesKeepWhereTheBudgetBegan)
{
    uint64_t const mb = uint64_t(1) << 20;
    FakeResident::install(100 * mb);
    zbBudgetBegin(memoryBudget(500 * mb));
    FakeResident::bytes = 130 * mb; // 30 MB taken under the first size
    zbBudgetResize(memoryBudget(40 * mb));
    EXPECT_EQ(zbBudgetSizes().memoryBytes, 40 * mb);
    FakeResident::bytes = 140 * mb;
    ASSERT_TRUE(stepUntilRead(FakeResident::readings + 2));
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetWithin) << "at the new bound, from where it began";
    FakeResident::bytes = 140 * mb + 4096;
    ASSERT_TRUE(stepUntilStopped());
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetMemory);
    zbBudgetResize(memoryBudget(1000 * mb));
    EXPECT_FALSE(zbBudgetStep()) << "a budget passed stays passed";
    EXPECT_EQ(zbx_c_malloc(16), nullptr);
    zbBudgetReset();

    // A time bound the budget began without counts from where it is set;
    // without a budget running nothing is set.
    zbBudgetBegin(memoryBudget(500 * mb));
    zbBudgetResize(timeBudget(30000));
    double start = zbCpuSeconds();
    EXPECT_TRUE(stepUntilStopped());
    EXPECT_EQ(zbBudgetPassed(), kZBBudgetTime);
    EXPECT_LT(zbCpuSeconds() - start, 0.03 + 0.03);
    zbBudgetReset();
    zbBudgetResize(memoryBudget(mb));
    EXPECT_FALSE(zbBudgetRunning());
    void* block = zbx_c_malloc(2 * mb);
    EXPECT_NE(block, nullptr);
    zbx_c_free(block);
}

namespace {

// A run of the budget probe (tests/tools/budget_probe.cpp, the budget over
// the allocator the program is built with) through klv_peak_rss: its
// status, the megabytes it printed and its peak resident memory in bytes.
struct ProbeRun {
    int status = -1;
    uint64_t megabytes = 0;
    uint64_t peak = 0;
};

ProbeRun runProbe(char const* mode, uint64_t budgetMB, uint64_t sizeMB)
{
    ZBTempDir dir;
    ProbeRun run;
    ZBCommandResult result = zbRunCommand(zbShellQuote(KLV_PEAK_RSS) + " " + zbShellQuote(dir.file("peak")) + " "
                                          + zbShellQuote(KLV_BUDGET_PROBE) + " " + mode + " "
                                          + std::to_string(budgetMB) + " " + std::to_string(sizeMB));
    run.status = result.ran ? result.status : -1;
    run.megabytes = strtoull(result.out.c_str(), nullptr, 10);
    run.peak = strtoull(dir.read("peak").c_str(), nullptr, 10) * 1024;
    return run;
}

} // namespace

// A buffer that grows past the size from which the allocator maps each
// block on its own (an encoded picture or document held in memory) grows
// in place or moves without a copy, as the budget counts it: the process
// never holds the old and the new mapped block at once. A growth that fits
// the budget is taken, one that does not is refused, and either way the
// process's peak stays within the budget.
TEST(RunBudgetOfTheProgram, AGrowingBufferStaysWithinTheBudget)
{
    uint64_t const mb = 1000000;
    uint64_t const mib = uint64_t(1) << 20;
    // The process with the first 16 MiB of the block.
    ProbeRun base = runProbe("grow", 1000, 16);
    ASSERT_EQ(base.status, 0);
    ASSERT_GT(base.peak, 16 * mib);
    uint64_t const start = base.peak - 16 * mib;
    uint64_t const slack = 8 * mib;
    // Budgets just above what the growth takes (the block, and the last
    // copy of it that the heap keeps where it passed into a mapping of its
    // own), and below it.
    struct Case {
        uint64_t budgetMB;
        uint64_t finalMiB;
        bool taken;
    } const cases[] = {{170, 120, true}, {300, 220, true}, {200, 220, false}, {100, 220, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.finalMiB) + " MiB under " + std::to_string(c.budgetMB) + " MB");
        ProbeRun run = runProbe("grow", c.budgetMB, c.finalMiB);
        ASSERT_EQ(run.status, c.taken ? 0 : 3);
        EXPECT_LE(run.peak, start + c.budgetMB * mb + slack)
            << "beyond the budget by " << (double(run.peak) - double(start + c.budgetMB * mb)) / 1e6 << " MB";
        if (c.taken)
            EXPECT_EQ(run.megabytes, c.finalMiB);
        else
            EXPECT_GE(run.megabytes * mib + 32 * mib, c.budgetMB * mb / 2) << "refused long before the budget";
    }
}

// Memory the allocator kept of the work before is given back before a
// budget begins (or counted against it): a library that takes its blocks
// past the hooks, into memory the allocator kept, is stopped at the
// budget as it would be in a fresh process, not at the budget and what
// was kept.
//
// The library's blocks are seen only at a look at the clocks: after 16
// steps, at the coarse clock's next tick. A run on a loaded machine may
// see the bound one look earlier or later than another, and the kernel
// may fill a large page of the heap back in while the library runs (its
// collapsing of pages that were partly given back): each moves the stop
// by up to a look's 16 MiB. What was kept moves it further: 35 MiB and
// 140 MiB of blocks given back here, which, taken again unseen or counted
// without being given back, would move it that far.
TEST(RunBudgetOfTheProgram, MemoryKeptOfTheWorkBeforeIsCounted)
{
    uint64_t const look = 16;
    ProbeRun fresh = runProbe("reuse", 100, 0);
    ASSERT_EQ(fresh.status, 3) << "the budget stops the library";
    ASSERT_GT(fresh.megabytes, 80u);
    for (uint64_t kept : {8, 40, 160}) {
        SCOPED_TRACE(std::to_string(kept) + " MiB kept");
        ProbeRun run = runProbe("reuse", 100, kept);
        ASSERT_EQ(run.status, 3);
        EXPECT_LE(run.megabytes, fresh.megabytes + look + 4);
        EXPECT_GE(run.megabytes + look + 4, fresh.megabytes);
    }
}
