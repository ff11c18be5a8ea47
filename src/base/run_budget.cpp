// The budget of one chart: its state, the weighing of allocation requests
// and the looks at the clocks.
#include "base/run_budget.h"

#include "base/zbx.h"

#include <ctime>

namespace zb_budget_detail {

namespace {
// Steps between two looks at the coarse clock while a budget runs. A step
// of the heaviest kind (a row of a large picture with many edges) takes
// well under a millisecond, so a budget is seen passed within some
// milliseconds of it.
constexpr int kStepsPerLook = 16;
// Steps while no budget runs or one runs without a time bound: the count
// then only wraps now and then.
constexpr int kIdleSteps = 1 << 30;
} // namespace

std::atomic<int> stepsLeft{kIdleSteps};
std::atomic<uint64_t> ceiling{UINT64_MAX};

} // namespace zb_budget_detail

namespace {

using zb_budget_detail::ceiling;
using zb_budget_detail::kIdleSteps;
using zb_budget_detail::kStepsPerLook;
using zb_budget_detail::stepsLeft;

// The budget: whether one runs, what it ran out of, the process CPU time
// at which it ends (nanoseconds; 0: unbounded), its sizes, and the coarse
// clock's reading when the CPU clock was last read; the most bytes the
// hooks may hold under it is zb_budget_detail::ceiling. Relaxed atomics:
// one thread does the work a budget bounds; the others only read a
// consistent enough state.
std::atomic<bool> g_running{false};
std::atomic<int> g_passed{kZBBudgetWithin};
std::atomic<int64_t> g_deadline{0};
std::atomic<int64_t> g_lastLook{0};
ZBBudget g_sizes;

int64_t nanosOf(clockid_t clock)
{
    timespec now;
    if (clock_gettime(clock, &now) != 0)
        return 0;
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The process's CPU time, user and system, of every thread.
int64_t cpuNanos()
{
    return nanosOf(CLOCK_PROCESS_CPUTIME_ID);
}

// A clock that costs a few nanoseconds to read and moves in steps of some
// milliseconds: the CPU clock, a system call, is read only once it moved.
int64_t coarseNanos()
{
    return nanosOf(CLOCK_MONOTONIC_COARSE);
}

// Marks the budget passed by what ran out, the first time: from now on
// every request is refused and every step stops. A time that runs out
// counts as a refused request, so that the builds and outputs that compare
// zbx_alloc_failures see the failure also where a loop that allocates
// nothing stopped.
void pass(ZBBudgetPassed what)
{
    int within = kZBBudgetWithin;
    if (g_passed.compare_exchange_strong(within, what, std::memory_order_relaxed) && what == kZBBudgetTime)
        zbx_count_alloc_failure();
    ceiling.store(0, std::memory_order_relaxed);
    stepsLeft.store(1, std::memory_order_relaxed);
}

} // namespace

bool zb_budget_detail::lookAtClock()
{
    if (!g_running.load(std::memory_order_relaxed)) {
        stepsLeft.store(kIdleSteps, std::memory_order_relaxed);
        return true;
    }
    if (g_passed.load(std::memory_order_relaxed) != kZBBudgetWithin) {
        stepsLeft.store(1, std::memory_order_relaxed);
        return false;
    }
    int64_t deadline = g_deadline.load(std::memory_order_relaxed);
    if (deadline == 0) {
        stepsLeft.store(kIdleSteps, std::memory_order_relaxed);
        return true;
    }
    stepsLeft.store(kStepsPerLook, std::memory_order_relaxed);
    // The CPU time cannot have grown more than the time that went by.
    int64_t now = coarseNanos();
    if (now == g_lastLook.load(std::memory_order_relaxed))
        return true;
    g_lastLook.store(now, std::memory_order_relaxed);
    if (cpuNanos() < deadline)
        return true;
    pass(kZBBudgetTime);
    return false;
}

void zbBudgetBegin(ZBBudget const& budget)
{
    g_running.store(false, std::memory_order_relaxed);
    g_sizes = budget;
    g_passed.store(kZBBudgetWithin, std::memory_order_relaxed);
    uint64_t most = UINT64_MAX;
    if (budget.memoryBytes > 0) {
        uint64_t held = zbx_memory_in_use();
        most = budget.memoryBytes > UINT64_MAX - held ? UINT64_MAX : held + budget.memoryBytes;
    }
    ceiling.store(most, std::memory_order_relaxed);
    int64_t deadline = 0;
    if (budget.cpuMicros > 0) {
        int64_t const most = INT64_MAX / 2;
        int64_t span = budget.cpuMicros > uint64_t(most / 1000) ? most : int64_t(budget.cpuMicros) * 1000;
        deadline = cpuNanos() + span;
    }
    g_deadline.store(deadline, std::memory_order_relaxed);
    g_lastLook.store(0, std::memory_order_relaxed);
    g_running.store(true, std::memory_order_relaxed);
    stepsLeft.store(deadline != 0 ? kStepsPerLook : kIdleSteps, std::memory_order_relaxed);
}

void zbBudgetEnd()
{
    g_running.store(false, std::memory_order_relaxed);
    ceiling.store(UINT64_MAX, std::memory_order_relaxed);
    g_deadline.store(0, std::memory_order_relaxed);
    stepsLeft.store(kIdleSteps, std::memory_order_relaxed);
}

void zbBudgetReset()
{
    zbBudgetEnd();
    g_passed.store(kZBBudgetWithin, std::memory_order_relaxed);
}

bool zbBudgetRunning()
{
    return g_running.load(std::memory_order_relaxed);
}

ZBBudget zbBudgetSizes()
{
    return g_sizes;
}

ZBBudgetPassed zbBudgetPassed()
{
    return static_cast<ZBBudgetPassed>(g_passed.load(std::memory_order_relaxed));
}

bool zb_budget_detail::refuse()
{
    // Only a running budget sets a ceiling below UINT64_MAX.
    if (g_running.load(std::memory_order_relaxed))
        pass(kZBBudgetMemory);
    return false;
}
