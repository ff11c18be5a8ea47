// The chart budget's sizes and words.
#include "app/api/gen_budget.h"

#include "app/cache/cache_settings.h"

namespace {

// A megabyte in bytes and a second in microseconds.
constexpr uint64_t kMillion = 1000000;
// A budget setting's whole part stays below this.
constexpr uint64_t kMostWholeUnits = 1000000000;
// The most digits a budget setting holds after its point: a byte of
// megabytes, a microsecond of seconds.
constexpr int kMostDecimals = 6;

} // namespace

// The two sizes fall back separately, so a given memory size can go with the default time.
// FCGen1::loadConfig relies on 0 meaning unset: it passes the option where there is one, else the
// configuration file's value, and a 0 from both ends here as the default.
ZBBudget fcGenBudget(uint64_t memoryBytes, uint64_t cpuMicros)
{
    ZBBudget budget;
    budget.memoryBytes = memoryBytes ? memoryBytes : uint64_t(kFCGenDefaultMemoryBudgetMB) * kMillion;
    budget.cpuMicros = cpuMicros ? cpuMicros : uint64_t(kFCGenDefaultTimeBudgetSeconds) * kMillion;
    return budget;
}

// One pass gathers the digits before and after the point as two integers, which are joined at the
// end: "1500.5" gives whole 1500 and part 5 with one decimal, part is scaled to 500000, and
// millionths becomes 1500500000.
bool fcGenReadBudgetSetting(wchar_t const* text, uint64_t& millionths)
{
    millionths = 0;
    if (!text)
        return false;
    // In whole numbers throughout: a double would read 0.1 s as 99999
    // microseconds and let an exponent or a huge count through.
    uint64_t whole = 0;
    uint64_t part = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (wchar_t const* c = text; *c; ++c) {
        // Only the first point is taken here; a second one falls through to the digit test and is
        // refused.
        if (*c == L'.' && !point) {
            point = true;
            continue;
        }
        if (*c < L'0' || *c > L'9')
            return false;
        uint64_t digit = static_cast<uint64_t>(*c - L'0');
        ++digits;
        if (!point) {
            whole = whole * 10 + digit;
            // Tested after each digit, so whole is below 1000000000 before the next multiplication
            // and cannot overflow, however long the text is.
            if (whole >= kMostWholeUnits)
                return false;
        } else {
            // Zeros count as decimals too, so "1.0000000" is refused although its value would fit.
            if (++decimals > kMostDecimals)
                return false;
            part = part * 10 + digit;
        }
    }
    // Refuses the empty text and a lone ".", which pass the loop without a digit.
    if (digits == 0)
        return false;
    // Brings part to millionths: ".5" has one decimal, so 5 is multiplied by ten five times and
    // gives 500000.
    for (int d = decimals; d < kMostDecimals; ++d)
        part *= 10;
    millionths = whole * kMillion + part;
    // "0" and "0.0" are well formed but refused here, as fcGenBudget would take a 0 for an unset
    // size.
    return millionths > 0;
}

wchar_t const* fcGenBudgetSettingForm(FCGenBudgetSetting setting)
{
    return setting == kFCGenMemorySetting
               ? L"a number of megabytes above 0 such as 500 or 1500.5 (digits and at most one decimal point, "
                 L"at most 6 decimals, below 1000000000)"
               : L"a number of seconds above 0 such as 10 or 0.5 (digits and at most one decimal point, "
                 L"at most 6 decimals, below 1000000000)";
}

ZBStringW fcGenMillionthsText(uint64_t millionths)
{
    unsigned long long whole = millionths / kMillion;
    unsigned long long part = millionths % kMillion;
    if (part == 0)
        return zbFormatW(L"%llu", whole);
    // The padding to six digits keeps the zeros after the point: 1050000 gives "1.050000", then
    // "1.05".
    ZBStringW text = zbFormatW(L"%llu.%06llu", whole, part);
    int length = text.getLength();
    // Needs no test for the point: part is not 0 here, so a digit other than 0 stops the loop
    // first.
    while (text.getChars()[length - 1] == L'0')
        --length;
    return text.substring(0, length);
}

ZBStringW fcGenBudgetWords(ZBBudgetPassed what, ZBBudget const& sizes)
{
    switch (what) {
    case kZBBudgetMemory:
        return zbFormatW(L"the chart passed its budget of %s MB of memory (a larger one is set with "
                         L"--memory-budget or MemoryBudget in klvchart.ini)",
                         fcGenMillionthsText(sizes.memoryBytes).getChars());
    case kZBBudgetTime:
        return zbFormatW(L"the chart passed its budget of %s s of CPU time (a longer one is set with "
                         L"--time-budget or TimeBudget in klvchart.ini)",
                         fcGenMillionthsText(sizes.cpuMicros).getChars());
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

// The one advice the setter, the clearer and fcGenBudgetCause share; it starts with no rows.
BudgetAdvice& budgetAdvice()
{
    static BudgetAdvice advice;
    return advice;
}

} // namespace

void fcGenSetBudgetAdvice(bool seriesInRows, int32_t rows, int32_t columns, wchar_t const* columnsRead)
{
    // Keeps the columnsRead pointer, not a copy of its text.
    budgetAdvice() = BudgetAdvice{seriesInRows, rows, columns, columnsRead};
}

void fcGenClearBudgetAdvice()
{
    budgetAdvice() = BudgetAdvice();
}

ZBStringW fcGenSeriesInColumnsAdvice(bool seriesInRows, int32_t rows, int32_t columns, wchar_t const* columnsRead)
{
    // A cleared advice has 0 rows and so ends here as well.
    if (!seriesInRows || rows < 1000 || columns > 3)
        return ZBStringW();
    return zbFormatW(L"each of the table's %d series is one line: %s reads its columns as series", rows, columnsRead);
}

ZBStringW fcGenBudgetCause()
{
    ZBStringW words = fcGenBudgetWords(zbBudgetPassed(), zbBudgetSizes());
    BudgetAdvice const& shape = budgetAdvice();
    ZBStringW advice = fcGenSeriesInColumnsAdvice(shape.seriesInRows, shape.rows, shape.columns, shape.columnsRead);
    // The advice only follows budget words; it is no cause by itself.
    if (!words.isEmpty() && !advice.isEmpty())
        words = words + L"; " + advice;
    return words;
}

ZBStringW fcGenMemoryCause()
{
    ZBStringW cause = fcGenBudgetCause();
    return cause.isEmpty() ? ZBStringW(L"out of memory") : cause;
}
