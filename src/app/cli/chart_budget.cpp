// The command-line run's budget and its failures.
#include "app/cli/chart_budget.h"

#include "app/api/gen_budget.h"
#include "app/cache/cache_settings.h"
#include "app/cli/cmd_line.h"
#include "app/cli/picture_output.h"
#include "app/cli/program_entry.h"

void fcGenBeginChartBudget(FCGenCmdLine const& record)
{
    // An option the user left out stands as 0 in the record, which asks fcGenBudget for its
    // default, so the two limits can be given independently.
    zbBudgetBegin(fcGenBudget(record.memoryBudgetBytes, record.timeBudgetMicros));
}

void fcGenSizeChartBudget(FCGenCmdLine const& record, FCGenConfig const& config)
{
    // Memory and time are chosen separately: 0 means the option was not given, so a run with just
    // a time option still takes its memory limit from the file.
    uint64_t bytes = record.memoryBudgetBytes ? record.memoryBudgetBytes : config.memoryBudgetBytes;
    uint64_t micros = record.timeBudgetMicros ? record.timeBudgetMicros : config.timeBudgetMicros;
    zbBudgetResize(fcGenBudget(bytes, micros));
}

void fcGenFailure(FCGenCmdLine const& record, FCGenError const& error, FCGenError const& noMemory, uint64_t refused,
                  wchar_t const* argument)
{
    // Ended before any text is built: a passed budget refuses allocations, and the message below
    // needs them.
    zbBudgetEnd();
    ZBStringW words = fcGenBudgetCause();
    if (words.isEmpty())
        fcGenFatal(&record, fcGenFailureCause(error, noMemory, refused), argument);
    // The joined text goes out through "%s", so a percent sign in a file name is not read as a
    // format.
    ZBStringW message = zbFormatW(error.message, argument) + L": " + words;
    fcGenFatal(&record, error.code, L"%s", message.getChars());
}

void fcGenEndForPassedBudget(FCGenCmdLine const& record, ZBStringW const& outputName)
{
    if (zbBudgetPassed() == kZBBudgetWithin)
        return;
    // The refused count is of no matter: the budget's words are the cause.
    uint64_t refused = zbx_alloc_failures();
    if (record.format == kFCGenFormatSwf)
        fcGenFailure(record, kFCGenErrSwf, kFCGenErrSwfNoMemory, refused);
    if (fcGenIsPictureFormat(record.format))
        fcGenFailure(record, kFCGenErrPicture, kFCGenErrPictureNoMemory, refused);
    fcGenFailure(record, kFCGenErrWriteFile, kFCGenErrWriteFileNoMemory, refused, outputName.getChars());
}
