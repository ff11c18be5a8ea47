// The chart budget's sizes and words.
#include "app/api/gen_budget.h"

#include "app/cache/cache_settings.h"

ZBBudget fcGenBudget(int32_t megabytes, int32_t seconds)
{
    ZBBudget budget;
    int64_t mb = megabytes > 0 ? megabytes : kFCGenDefaultMemoryBudgetMB;
    int64_t s = seconds > 0 ? seconds : kFCGenDefaultTimeBudgetSeconds;
    budget.memoryBytes = uint64_t(mb) * 1000000;
    budget.cpuMicros = uint64_t(s) * 1000000;
    return budget;
}

ZBStringW fcGenBudgetWords(ZBBudgetPassed what, ZBBudget const& sizes)
{
    switch (what) {
    case kZBBudgetMemory:
        return zbFormatW(L"the chart passed its budget of %lld MB of memory (a larger one is set with "
                         L"--memory-budget or MemoryBudget in klvchart.ini)",
                         static_cast<long long>(sizes.memoryBytes / 1000000));
    case kZBBudgetTime:
        return zbFormatW(L"the chart passed its budget of %lld s of CPU time (a longer one is set with "
                         L"--time-budget or TimeBudget in klvchart.ini)",
                         static_cast<long long>(sizes.cpuMicros / 1000000));
    default:
        return ZBStringW();
    }
}

ZBStringW fcGenBudgetCause()
{
    return fcGenBudgetWords(zbBudgetPassed(), zbBudgetSizes());
}

ZBStringW fcGenMemoryCause()
{
    ZBStringW cause = fcGenBudgetCause();
    return cause.isEmpty() ? ZBStringW(L"out of memory") : cause;
}
