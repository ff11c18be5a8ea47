// The budget of a chart on the generator's two roads: the command line runs
// one for its chart, the batch one for each command (its exports, style
// loads and data imports among them). Its sizes come from the command
// line's options, else from the configuration file, else the defaults
// (kFCGenDefaultMemoryBudgetMB, kFCGenDefaultTimeBudgetSeconds); the words
// below tell a failure's reader what ran out and how to set a larger one.
#ifndef KLV_APP_API_GEN_BUDGET_H
#define KLV_APP_API_GEN_BUDGET_H

#include <cstdint>

#include "base/run_budget.h"
#include "base/wide_string.h"

// The budget of megabytes (1000000 bytes) and seconds of CPU time; each
// count that is 0 or less takes the default.
ZBBudget fcGenBudget(int32_t megabytes, int32_t seconds);

// The words a failure's message ends with when a budget of sizes ran out
// of what: "the chart passed its budget of 500 MB of memory (a larger one
// is set with --memory-budget or MemoryBudget in klvchart.ini)", or the
// same of "10 s of CPU time" with --time-budget and TimeBudget. Empty for
// kZBBudgetWithin.
ZBStringW fcGenBudgetWords(ZBBudgetPassed what, ZBBudget const& sizes);
// What a failure for the budget adds after its words: the data's own
// advice on a table of rows lines of at most columns columns
// (fcGenSeriesInColumnsAdvice, made when the failure's words are). Kept as
// plain values, as the budget may have run out when the table's shape is
// known; columnsRead is a static text. The command line sets it for its
// run, the batch for each command; fcGenClearBudgetAdvice sets none.
void fcGenSetBudgetAdvice(bool seriesInRows, int32_t rows, int32_t columns, wchar_t const* columnsRead);
void fcGenClearBudgetAdvice();
// The advice on a table of rows lines of at most so many columns read with
// each line a series, where those lines are many and short (a thousand or
// more of three columns or fewer: a list meant as one series); columnsRead
// names how the road reads columns as series ("-sc"). Empty otherwise.
ZBStringW fcGenSeriesInColumnsAdvice(bool seriesInRows, int32_t rows, int32_t columns, wchar_t const* columnsRead);
// fcGenBudgetWords of what the running or last budget ran out of, then
// "; " and the advice set, where there is one. Empty where the budget did
// not run out. It allocates: the budget must have ended.
ZBStringW fcGenBudgetCause();

// The cause of a failure that found no memory: fcGenBudgetCause where the
// budget ran out, else "out of memory".
ZBStringW fcGenMemoryCause();

#endif
