// The budget of one chart: its state, the weighing of allocation requests
// and the looks at the clocks and at the process's resident memory.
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
// Steps while no budget runs or one runs without a bound: the count then
// only wraps now and then.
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

// The growth of the hooks' count between two readings of the resident
// memory: at most a step, and no more than the room the last reading left
// (down to the least step near the bound), so that what the hooks take
// cannot carry the process past it unread. What the hooks count is
// weighed at once; what they do not see (a library's own blocks, the
// allocator's overhead) shows in the next reading, at this growth or at
// the next look at the clock, whichever comes first. A reading is a
// system call of some microseconds: a chart of 500 MB takes some 125 of
// them, and some more near its bound.
constexpr uint64_t kResidentStep = uint64_t(4) << 20;
constexpr uint64_t kLeastResidentStep = uint64_t(64) << 10;

// The budget: whether one runs, what it ran out of, the process CPU time
// at which it ends (nanoseconds; 0: unbounded), its sizes, the most bytes
// the hooks may hold and the most resident memory the process may have
// under it (UINT64_MAX: unbounded), and the coarse clock's reading when
// the clocks were last read; zb_budget_detail::ceiling is the first of
// those bounds or the count of the next reading. Relaxed atomics: one
// thread does the work a budget bounds; the others only read a consistent
// enough state.
std::atomic<bool> g_running{false};
std::atomic<int> g_passed{kZBBudgetWithin};
std::atomic<int64_t> g_deadline{0};
std::atomic<int64_t> g_lastLook{0};
std::atomic<uint64_t> g_mostHeld{UINT64_MAX};
std::atomic<uint64_t> g_mostResident{UINT64_MAX};
ZBBudget g_sizes;

// The last reading of the resident memory and the hooks' count then; a
// reading is stale (not taken, or taken by a budget as it ran, when
// unhooked blocks may have been held that are gone since) until the next.
struct ResidentReading {
    uint64_t resident = 0;
    uint64_t held = 0;
    bool fresh = false;
};
ResidentReading g_reading;
ZBResidentReader g_reader = zbx_resident_memory;
ZBGiveBack g_giveBack = zbx_mem_give_back;

// What the resident memory holds beside the hooks' count (the program, the
// libraries' blocks, the allocator's overhead) as the process's first
// reading found it, or less where a later reading at a budget's start
// found less. A budget begins from what the hooks hold and this: memory
// that the allocator kept of the work before is no starting point, so
// that a chart that takes it again without the resident memory growing
// is counted as one in a fresh process is.
uint64_t g_unhooked = 0;
bool g_unhookedKnown = false;

// The resident memory read right after the running budget last had the
// allocator give back what it keeps (0: not yet in this budget); the next
// give-back waits until the resident memory grew a step beyond it, so that
// a chart at its bound with nothing to give back does not ask at every
// reading.
uint64_t g_residentAfterGiveBack = 0;

// Where the running budget began: the hooks' count, the resident memory
// (0: unknown) and the CPU time (nanoseconds), from which its sizes count.
uint64_t g_startHeld = 0;
uint64_t g_startResident = 0;
int64_t g_startCpu = 0;

uint64_t saturatedSum(uint64_t a, uint64_t b)
{
    return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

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

// Reads the resident memory (0: unknown) and notes it with the hooks'
// count.
uint64_t readResident()
{
    g_reading.resident = g_reader();
    g_reading.held = zbx_memory_in_use();
    g_reading.fresh = true;
    return g_reading.resident;
}

// Whether the resident memory read with bytes more passes the bound most.
bool beyond(uint64_t resident, uint64_t bytes, uint64_t most)
{
    return resident != 0 && saturatedSum(resident, bytes) > most;
}

// Whether the process's resident memory, with bytes more, stays within the
// running budget; true where it is not weighed or cannot be read. A
// reading made while the budget runs is stale once it ends. Where the
// reading would pass the budget, the allocator first gives back what it
// keeps for reuse (of the work before, or of this chart's blocks freed):
// only then is what it kept in the way of the chart, and the reading is
// made again. Sets the hooks' count at which it is read next, held being
// what they hold with the bytes.
bool residentAllows(uint64_t bytes, uint64_t held)
{
    uint64_t most = g_mostResident.load(std::memory_order_relaxed);
    uint64_t mostHeld = g_mostHeld.load(std::memory_order_relaxed);
    if (most == UINT64_MAX) {
        ceiling.store(mostHeld, std::memory_order_relaxed);
        return true;
    }
    uint64_t resident = readResident();
    bool mayGiveBack = g_residentAfterGiveBack == 0 || resident >= saturatedSum(g_residentAfterGiveBack, kResidentStep);
    if (beyond(resident, bytes, most) && mayGiveBack && g_giveBack()) {
        resident = readResident();
        g_residentAfterGiveBack = resident != 0 ? resident : 1;
    }
    g_reading.fresh = false;
    if (beyond(resident, bytes, most))
        return false;
    uint64_t after = saturatedSum(resident, bytes);
    uint64_t room = resident == 0 ? kResidentStep : most - after;
    room = room > kResidentStep ? kResidentStep : room < kLeastResidentStep ? kLeastResidentStep : room;
    uint64_t next = saturatedSum(held, room);
    ceiling.store(next < mostHeld ? next : mostHeld, std::memory_order_relaxed);
    return true;
}

// The resident memory a budget begins from, the hooks holding held: what
// they hold and what lies beside them (g_unhooked), without what the
// allocator keeps for reuse; 0: unknown. The resident memory is read anew
// unless the last reading is fresh and the hooks' count is within a step
// of what it was then (a budget of little work begins without a system
// call). What the reading finds beside the hooks beyond g_unhooked is what
// the allocator kept of the work before (the blocks of the chart before,
// of a file's reading): it stays with the allocator, and the chart takes
// it again without its pages being faulted in anew, as a worker's next
// chart of the same kind does; as it is resident, it counts against the
// budget until the chart takes it, and it is given back only where a
// reading would otherwise pass the budget (residentAllows).
uint64_t residentAtStart(uint64_t held)
{
    g_residentAfterGiveBack = 0;
    ResidentReading const& last = g_reading;
    bool near = held >= last.held ? held - last.held < kResidentStep : last.held - held < kResidentStep;
    if (last.fresh && near && last.resident != 0)
        return held + g_unhooked;
    uint64_t resident = readResident();
    if (resident == 0)
        return 0;
    uint64_t unhooked = resident > held ? resident - held : 0;
    // The first reading finds what the program holds as it starts: its
    // heap laid out for large pages, nothing of a chart kept. A later one
    // that finds less beside the hooks (a library's blocks gone, pages
    // given back) is the program's own from then on.
    if (!g_unhookedKnown || unhooked < g_unhooked)
        g_unhooked = unhooked;
    g_unhookedKnown = true;
    return held + g_unhooked;
}

// Sets the running budget's bounds from its sizes and starting points, and
// the hooks' count at which the resident memory is read first.
void applySizes(ZBBudget const& budget)
{
    g_sizes = budget;
    uint64_t mostHeld = UINT64_MAX;
    uint64_t mostResident = UINT64_MAX;
    uint64_t first = UINT64_MAX;
    if (budget.memoryBytes > 0) {
        mostHeld = saturatedSum(g_startHeld, budget.memoryBytes);
        if (g_startResident > 0)
            mostResident = saturatedSum(g_startResident, budget.memoryBytes);
        uint64_t step = budget.memoryBytes < kResidentStep ? budget.memoryBytes : kResidentStep;
        uint64_t held = zbx_memory_in_use();
        first = mostResident == UINT64_MAX ? mostHeld : saturatedSum(held > g_startHeld ? held : g_startHeld, step);
        first = first < mostHeld ? first : mostHeld;
    }
    g_mostHeld.store(mostHeld, std::memory_order_relaxed);
    g_mostResident.store(mostResident, std::memory_order_relaxed);
    int64_t deadline = 0;
    if (budget.cpuMicros > 0) {
        int64_t const most = INT64_MAX / 2;
        int64_t span = budget.cpuMicros > uint64_t(most / 1000) ? most : int64_t(budget.cpuMicros) * 1000;
        deadline = g_startCpu + span;
    }
    g_deadline.store(deadline, std::memory_order_relaxed);
    if (g_passed.load(std::memory_order_relaxed) != kZBBudgetWithin)
        return;
    ceiling.store(first, std::memory_order_relaxed);
    bool looks = deadline != 0 || mostResident != UINT64_MAX;
    stepsLeft.store(looks ? kStepsPerLook : kIdleSteps, std::memory_order_relaxed);
}

// Marks the budget passed by what ran out, the first time: from now on
// every request is refused and every step stops. Passed at a look at the
// clocks (the time, or the resident memory), it counts as a refused
// request, so that the builds and outputs that compare zbx_alloc_failures
// see the failure also where a loop that allocates nothing stopped; a
// request refused is counted by its hook.
void pass(ZBBudgetPassed what, bool atLook)
{
    int within = kZBBudgetWithin;
    if (g_passed.compare_exchange_strong(within, what, std::memory_order_relaxed) && atLook)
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
    bool weighed = g_mostResident.load(std::memory_order_relaxed) != UINT64_MAX;
    if (deadline == 0 && !weighed) {
        stepsLeft.store(kIdleSteps, std::memory_order_relaxed);
        return true;
    }
    stepsLeft.store(kStepsPerLook, std::memory_order_relaxed);
    // Neither the CPU time nor, but by the hooks, the memory is likely to
    // have grown much in less time than the coarse clock's step.
    int64_t now = coarseNanos();
    if (now == g_lastLook.load(std::memory_order_relaxed))
        return true;
    g_lastLook.store(now, std::memory_order_relaxed);
    if (deadline != 0 && cpuNanos() >= deadline) {
        pass(kZBBudgetTime, true);
        return false;
    }
    if (!residentAllows(0, zbx_memory_in_use())) {
        pass(kZBBudgetMemory, true);
        return false;
    }
    return true;
}

bool zb_budget_detail::weigh(uint64_t inUse, uint64_t bytes, uint64_t touched)
{
    // Only a running budget sets a ceiling below UINT64_MAX; one passed
    // sets 0.
    if (!g_running.load(std::memory_order_relaxed) || g_passed.load(std::memory_order_relaxed) != kZBBudgetWithin)
        return false;
    uint64_t wanted = saturatedSum(inUse, bytes);
    if (wanted > g_mostHeld.load(std::memory_order_relaxed) || !residentAllows(touched, wanted)) {
        pass(kZBBudgetMemory, false);
        return false;
    }
    return true;
}

void zbBudgetBegin(ZBBudget const& budget)
{
    g_running.store(false, std::memory_order_relaxed);
    g_passed.store(kZBBudgetWithin, std::memory_order_relaxed);
    g_startHeld = zbx_memory_in_use();
    g_startResident = budget.memoryBytes > 0 ? residentAtStart(g_startHeld) : 0;
    g_startCpu = budget.cpuMicros > 0 ? cpuNanos() : 0;
    applySizes(budget);
    g_lastLook.store(0, std::memory_order_relaxed);
    g_running.store(true, std::memory_order_relaxed);
}

void zbBudgetResize(ZBBudget const& budget)
{
    if (!g_running.load(std::memory_order_relaxed))
        return;
    // A bound the budget began without is measured from now on.
    if (budget.memoryBytes > 0 && g_sizes.memoryBytes == 0) {
        g_startHeld = zbx_memory_in_use();
        g_startResident = residentAtStart(g_startHeld);
    }
    if (budget.cpuMicros > 0 && g_sizes.cpuMicros == 0)
        g_startCpu = cpuNanos();
    applySizes(budget);
}

void zbBudgetEnd()
{
    g_running.store(false, std::memory_order_relaxed);
    ceiling.store(UINT64_MAX, std::memory_order_relaxed);
    g_mostHeld.store(UINT64_MAX, std::memory_order_relaxed);
    g_mostResident.store(UINT64_MAX, std::memory_order_relaxed);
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

void zbBudgetReadResidentWith(ZBResidentReader reader, ZBGiveBack giveBack)
{
    g_reader = reader ? reader : zbx_resident_memory;
    g_giveBack = giveBack ? giveBack : zbx_mem_give_back;
    g_reading = ResidentReading();
    g_unhooked = 0;
    g_unhookedKnown = false;
    g_residentAfterGiveBack = 0;
}
