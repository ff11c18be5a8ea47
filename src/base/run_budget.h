// The budget of one chart: the memory the process may take beyond what it
// held when it began, and the CPU time it may spend from then on. Its cost
// is measured where it is incurred, as an operator measures it: the hooks
// weigh every request against the memory left; the process's resident
// memory (every library's blocks, the allocator's own, the pages the
// program touches) is read each time the hooks' count has grown by a step
// since the last reading, and at the looks at the clock; the work reads
// the process's CPU clock now and then at its natural steps (every
// allocation, and the loops that allocate nothing: pixel rows scanned,
// picture rows encoded, blocks compressed).
//
// A budget once passed stays passed until the next one begins: every later
// allocation request is refused (and counted as zbx_alloc_failures counts
// a refusal) and every step answers false, so that the work stops soon and
// each road that handles memory running out carries the failure out: no
// output is made of a chart built in part. The first time a budget passes
// counts as a refused request too, so that a step that stops a loop which
// allocates nothing is seen as a failure by the same comparison of
// zbx_alloc_failures. What ran out stays readable after the budget ends,
// for the failure's message.
//
// One budget runs at a time, for the whole process; the command line runs
// one for its chart, the batch one per command.
#ifndef KLV_BASE_RUN_BUDGET_H
#define KLV_BASE_RUN_BUDGET_H

#include <atomic>
#include <cstdint>

// What a budget ran out of.
enum ZBBudgetPassed : int {
    kZBBudgetWithin = 0, // nothing: still within it, or no budget ran
    kZBBudgetMemory = 1, // the memory: a request would have taken the hooks beyond it, or the
                         // process's resident memory grew beyond it
    kZBBudgetTime = 2    // the CPU time
};

// The two sizes of a budget.
struct ZBBudget {
    uint64_t memoryBytes = 0; // bytes the hooks may hold beyond what they held at the start, and the
                              // process's resident memory beyond what it held in use then (see
                              // zbBudgetBegin); 0: unbounded
    uint64_t cpuMicros = 0;   // microseconds of the process's CPU time from the start; 0: unbounded
};

// Begins a budget (ending the one that runs): what the hooks hold now, the
// process's resident memory and the CPU time spent so far are its starting
// points; nothing has passed. The resident memory is read anew only where
// the hooks' count moved by a step since the last reading, or the last
// budget read it as it ran (a budget of little work begins without a
// system call). Memory the allocator keeps for reuse (of the work since
// the process's first budget) is not the starting point's: it stays with
// the allocator for the work to take again, counted against the budget
// while it is resident, and it is given back to the system
// (zbx_mem_give_back) only where a reading of the resident memory would
// otherwise pass the budget.
void zbBudgetBegin(ZBBudget const& budget);
// Ends the running budget: requests are no longer weighed or refused for
// it. zbBudgetPassed still tells what ran out until the next one begins.
void zbBudgetEnd();
// Ends the running budget and forgets what it ran out of.
void zbBudgetReset();
// Whether a budget runs (begun and not ended).
bool zbBudgetRunning();
// The sizes of the budget that runs, or of the last one that ran.
ZBBudget zbBudgetSizes();
// What the running budget, or the last one that ran, ran out of.
ZBBudgetPassed zbBudgetPassed();
// Sets new sizes to the running budget, keeping where it began: what was
// taken since counts against the new sizes (a size that was 0 counts from
// now). A budget passed stays passed. Nothing where none runs. The command
// line begins its budget before it reads the configuration file, whose
// sizes it takes then.
void zbBudgetResize(ZBBudget const& budget);
// The reader of the process's resident memory, in bytes (0: unknown, no
// bound from it), and what gives back the memory the allocator keeps for
// reuse (true where it may have given some back): zbx_resident_memory and
// zbx_mem_give_back, or others set here (null sets those back). For tests.
using ZBResidentReader = uint64_t (*)();
using ZBGiveBack = bool (*)();
void zbBudgetReadResidentWith(ZBResidentReader reader, ZBGiveBack giveBack = nullptr);

namespace zb_budget_detail {
// The most bytes the hooks may hold before a request is weighed on the slow
// path: UINT64_MAX without a budget or without a memory bound, 0 once it
// is passed; otherwise the budget's bound or, below it, the count at which
// the resident memory is read next.
extern std::atomic<uint64_t> ceiling;
// The slow part of zbBudgetAllows: whether the hooks may add bytes to the
// inUse they hold, the process touching so many more. Marks the running
// budget passed (memory) where they would hold more than its bound, or
// where the process's resident memory with the touched bytes would;
// otherwise sets the next reading.
bool weigh(uint64_t inUse, uint64_t bytes, uint64_t touched);
// Steps left before the clocks are looked at again; large while no budget
// runs. Relaxed loads and stores: a step taken twice or missed only moves
// the next look by one.
extern std::atomic<int> stepsLeft;
// The slow part of a step: looks at the clocks (the CPU clock, and the
// resident memory, when the coarse clock moved); false once passed.
bool lookAtClock();
} // namespace zb_budget_detail

// Whether the hooks may add bytes to the inUse they hold under the running
// budget, where the request has the process touch so many bytes, at least
// those (a block that grows may move: the process then touches all of it,
// and its old place stays with the allocator); false marks the budget
// passed (memory). Always true without one. Called by the hooks for each
// request.
inline bool zbBudgetAllows(uint64_t inUse, uint64_t bytes, uint64_t touched)
{
    uint64_t most = zb_budget_detail::ceiling.load(std::memory_order_relaxed);
    if (inUse <= most && touched <= most - inUse)
        return true;
    return zb_budget_detail::weigh(inUse, bytes, touched);
}

// One step of the work: false once the running budget is passed, true
// otherwise (always without one). Cheap: the clocks are looked at only
// every few steps, and the CPU clock only when some time went by.
inline bool zbBudgetStep()
{
    int left = zb_budget_detail::stepsLeft.load(std::memory_order_relaxed) - 1;
    if (left > 0) {
        zb_budget_detail::stepsLeft.store(left, std::memory_order_relaxed);
        return true;
    }
    return zb_budget_detail::lookAtClock();
}

#endif
