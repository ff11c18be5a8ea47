// The budget of a command-line run's chart (app/api/gen_budget.h): begun
// once the configuration is read, before the style is loaded and the data
// read, so that the whole run is held to it; and the run's end where
// something could not be made, with words that say which budget ran out.
#ifndef KLV_APP_CLI_CHART_BUDGET_H
#define KLV_APP_CLI_CHART_BUDGET_H

#include <cstdint>

#include "app/cli/error_codes.h"
#include "base/wide_string.h"

class FCGenCmdLine;
class FCGenConfig;

// Begins the run's budget: the options' megabytes and seconds where given,
// else the configuration file's.
void fcGenBeginChartBudget(FCGenCmdLine const& record, FCGenConfig const& config);

// Ends the run for what could not be made. Where the chart's budget ran
// out: error's code and message (argument its "%s"), then ": ", the
// budget's words and the advice set (fcGenBudgetCause). Otherwise noMemory
// where an allocation was refused since refused was read from
// zbx_alloc_failures, else error. The budget ends first.
[[noreturn]] void fcGenFailure(FCGenCmdLine const& record, FCGenError const& error, FCGenError const& noMemory,
                               uint64_t refused, wchar_t const* argument = L"");

#endif
