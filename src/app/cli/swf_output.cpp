// The movie of a command-line run.
#include "app/cli/swf_output.h"

#include "app/cli/chart_budget.h"
#include "app/cli/cmd_line.h"
#include "app/cli/error_codes.h"
#include "app/cli/program_entry.h"
#include "app/cli/write_result.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"

namespace {

// What the movie road hands to its producer, and what it learns back.
struct SwfJob {
    FCChartArea* chart;
    bool tooManyObjects;
};

bool produceSwf(ZBOutStreamBase& out, void* context)
{
    SwfJob* job = static_cast<SwfJob*>(context);
    return job->chart->compileMovieTo(nullptr, out, &job->tooManyObjects);
}

} // namespace

void fcGenWriteSwf(FCGenCmdLine const& record, FCChartArea& chart, FCData& data, ZBStringW const& outputName)
{
    uint64_t refused = zbx_alloc_failures();
    FCChartAreaStyle* style = chart.style;
    style->animate = record.animate;
    // The copy made before a reduction restores the size the run asked for
    // once the movie is made.
    FCChartAreaStyle* before = style->clampToMaxMovieSize();
    chart.buildScene(&data, false);
    // The movie goes straight into the output's temporary file where there
    // is one, its header written last over the placeholder at its start;
    // only where the output is written in place is it made in memory first.
    SwfJob job = {&chart, false};
    int cause = 0;
    int result = fcGenProduceResult(outputName, produceSwf, &job, &cause);
    if (before) {
        *style = *before;
        delete before;
    }
    if (result < 0 && job.tooManyObjects)
        fcGenFatal(&record, kFCGenErrSwfTooManyObjects);
    if (result < 0)
        fcGenFailure(record, kFCGenErrSwf, kFCGenErrSwfNoMemory, refused);
    if (result != 0)
        fcGenOutputFailed(record, result, outputName, cause);
}
