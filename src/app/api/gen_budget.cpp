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

namespace {

// The table's shape the advice is made of; the run's or the command's,
// until the next is set. No rows: no advice.
struct BudgetAdvice {
    bool seriesInRows = false;
    int32_t rows = 0;
    int32_t columns = 0;
    wchar_t const* columnsRead = L"";
};

BudgetAdvice& budgetAdvice()
{
    static BudgetAdvice advice;
    return advice;
}

} // namespace

void fcGenSetBudgetAdvice(bool seriesInRows, int32_t rows, int32_t columns, wchar_t const* columnsRead)
{
    budgetAdvice() = BudgetAdvice{seriesInRows, rows, columns, columnsRead};
}

void fcGenClearBudgetAdvice()
{
    budgetAdvice() = BudgetAdvice();
}

ZBStringW fcGenSeriesInColumnsAdvice(bool seriesInRows, int32_t rows, int32_t columns, wchar_t const* columnsRead)
{
    if (!seriesInRows || rows < 1000 || columns > 3)
        return ZBStringW();
    return zbFormatW(L"each of the table's %d series is one line: %s reads its columns as series", rows, columnsRead);
}

ZBStringW fcGenBudgetCause()
{
    ZBStringW words = fcGenBudgetWords(zbBudgetPassed(), zbBudgetSizes());
    BudgetAdvice const& shape = budgetAdvice();
    ZBStringW advice = fcGenSeriesInColumnsAdvice(shape.seriesInRows, shape.rows, shape.columns, shape.columnsRead);
    if (!words.isEmpty() && !advice.isEmpty())
        words = words + L"; " + advice;
    return words;
}

ZBStringW fcGenMemoryCause()
{
    ZBStringW cause = fcGenBudgetCause();
    return cause.isEmpty() ? ZBStringW(L"out of memory") : cause;
}
