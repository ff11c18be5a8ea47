// Test helper: passes the chart budget at a chosen request. While a
// ZBBudgetPassAt lives, the allocate and reallocate hooks count the
// requests made while a budget runs (in the batch, only those of the
// commands of one row, counted afresh at each such command) and, at the
// request numbered at, shrink the running budget's memory to one byte:
// that request passes it where it takes the hooks beyond what they held
// where the budget began, as a chart at its bound does; where it does not
// (the work then holds less than it began with), the budget's time shrinks
// to a microsecond and its steps are taken until they stop, so that it
// passes right after the request. From then on every request is refused. The requests go on to the hooks that
// were installed before; those come back when it is destroyed, and the
// batch's dispatch hook is cleared.
#ifndef KLV_TESTS_SUPPORT_BUDGET_PASS_AT_H
#define KLV_TESTS_SUPPORT_BUDGET_PASS_AT_H

#include "app/api/batch_commands.h"
#include "base/run_budget.h"
#include "base/zbx.h"
#include "support/hook_guard.h"

class ZBBudgetPassAt {
public:
    ZBBudgetPassAt()
    {
        s_malloc = zbx_malloc_hook;
        s_realloc = zbx_realloc_hook;
        zbx_malloc_hook = countingMalloc;
        zbx_realloc_hook = countingRealloc;
        fcGCmdsDispatchHook = dispatched;
        arm(-1, 0);
    }
    ~ZBBudgetPassAt() { fcGCmdsDispatchHook = nullptr; }
    ZBBudgetPassAt(ZBBudgetPassAt const&) = delete;
    ZBBudgetPassAt& operator=(ZBBudgetPassAt const&) = delete;

    // Counts from now the requests of the batch commands of row (-1: every
    // request while a budget runs, as on the command line), passing the
    // budget at request number at (0: never).
    static void arm(int row, long at)
    {
        s_row = row;
        s_at = at;
        s_calls = 0;
        s_counting = row < 0;
        s_passed = false;
        s_due = false;
    }
    // The requests counted since the last arming (the last command of the
    // row).
    static long calls() { return s_calls; }
    // Whether the budget passed at or after the chosen request.
    static bool passed() { return s_passed; }

private:
    static bool dispatched(int row)
    {
        if (s_row >= 0) {
            s_counting = row == s_row;
            if (s_counting)
                s_calls = 0;
        }
        return true;
    }
    static void count()
    {
        if (!s_counting || !zbBudgetRunning())
            return;
        if (++s_calls == s_at) {
            s_due = true;
            ZBBudget sizes = zbBudgetSizes();
            sizes.memoryBytes = 1;
            zbBudgetResize(sizes);
        }
    }
    static void notePassed()
    {
        if (s_at != 0 && s_calls >= s_at && zbBudgetPassed() != kZBBudgetWithin)
            s_passed = true;
    }
    // After the chosen request: where its memory did not pass the budget,
    // its time does.
    static void passByTime()
    {
        bool due = s_due;
        s_due = false;
        if (!due || !zbBudgetRunning() || zbBudgetPassed() != kZBBudgetWithin)
            return;
        ZBBudget sizes = zbBudgetSizes();
        sizes.cpuMicros = 1;
        zbBudgetResize(sizes);
        while (zbBudgetStep()) {
        }
    }
    static void* countingMalloc(size_t size)
    {
        count();
        void* block = s_malloc(size);
        passByTime();
        notePassed();
        return block;
    }
    static void* countingRealloc(void* block, size_t size)
    {
        count();
        void* moved = s_realloc(block, size);
        passByTime();
        notePassed();
        return moved;
    }

    HookGuard m_saved; // made before the constructor's body replaces the hooks
    static inline zbx_malloc_fn s_malloc = nullptr;
    static inline zbx_realloc_fn s_realloc = nullptr;
    static inline int s_row = -1;
    static inline long s_at = 0;
    static inline long s_calls = 0;
    static inline bool s_counting = false;
    static inline bool s_passed = false;
    static inline bool s_due = false; // the chosen request is being made
};

#endif
