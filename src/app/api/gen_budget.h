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

// The budget of memoryBytes and cpuMicros (microseconds of CPU time); each
// that is 0 takes the default.
ZBBudget fcGenBudget(uint64_t memoryBytes, uint64_t cpuMicros);

// The two budget settings: --memory-budget and MemoryBudget in megabytes,
// --time-budget and TimeBudget in seconds.
enum FCGenBudgetSetting : int {
    kFCGenMemorySetting = 0,
    kFCGenTimeSetting = 1,
};
// Reads the value of a budget setting, one rule for the command line and
// the configuration file: a decimal number above 0 written with digits and
// at most one decimal point ("500", "1500.5", "0.5", ".5", "5."), at most
// 6 digits after the point and below 1000000000; no sign, exponent, unit,
// grouping or white space. millionths receives the number times 1000000:
// the bytes of megabytes, the microseconds of seconds, exactly. False, and
// millionths 0, for anything else.
bool fcGenReadBudgetSetting(wchar_t const* text, uint64_t& millionths);
// What a value of the setting must be, for the messages that refuse one:
// "a number of megabytes above 0 such as 500 or 1500.5 (...)". Static text.
wchar_t const* fcGenBudgetSettingForm(FCGenBudgetSetting setting);
// A count of millionths as the decimal number it stands for, without
// trailing zeros: 500000000 gives "500", 500000 "0.5".
ZBStringW fcGenMillionthsText(uint64_t millionths);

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
