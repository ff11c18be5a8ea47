// The budget of a command-line run's chart (app/api/gen_budget.h): begun
// before the configuration file is read, and sized by it, so that the
// whole run is held to it (the file, the font list, the style, the data,
// the chart built and written); and the run's end where
// something could not be made, with words that say which budget ran out.
#ifndef KLV_APP_CLI_CHART_BUDGET_H
#define KLV_APP_CLI_CHART_BUDGET_H

#include <cstdint>

#include "app/cli/error_codes.h"
#include "base/wide_string.h"

class FCGenCmdLine;
class FCGenConfig;

// Begins the run's budget before anything of the run is read: the
// options' megabytes and seconds where given, else the defaults, until
// fcGenSizeChartBudget gives it the configuration file's.
void fcGenBeginChartBudget(FCGenCmdLine const& record);
// Sizes the running budget once the configuration file is read: the
// options' megabytes and seconds where given, else the file's; what the
// reading took counts against them.
void fcGenSizeChartBudget(FCGenCmdLine const& record, FCGenConfig const& config);

// Ends the run for what could not be made. Where the chart's budget ran
// out: error's code and message (argument its "%s"), then ": ", the
// budget's words and the advice set (fcGenBudgetCause). Otherwise noMemory
// where an allocation was refused since refused was read from
// zbx_alloc_failures, else error. The budget ends first.
[[noreturn]] void fcGenFailure(FCGenCmdLine const& record, FCGenError const& error, FCGenError const& noMemory,
                               uint64_t refused, wchar_t const* argument = L"");

// Where the chart's budget has passed, ends the run as a chart of the
// run's format that could not be made, with the budget's words: 116 for
// a movie, 139 for a picture, 122 naming outputName for an SVG or PDF
// document. Once passed every allocation is refused, so that what fails
// after it (a file written, the cache's files and index) fails for the
// budget, whatever it reports. Nothing where the budget has not passed.
void fcGenEndForPassedBudget(FCGenCmdLine const& record, ZBStringW const& outputName);

#endif
