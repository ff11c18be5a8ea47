// The movie of a command-line run.
#include "app/cli/swf_output.h"

#include "app/cli/cmd_line.h"
#include "app/cli/program_entry.h"
#include "app/cli/write_result.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "io/memory_streams.h"

void fcGenWriteSwf(FCGenCmdLine const& record, FCChartArea& chart, FCData& data, ZBStringW const& outputName)
{
    FCChartAreaStyle* style = chart.style;
    style->animate = record.animate;
    // The copy made before a reduction restores the size the run asked for
    // once the movie is made.
    FCChartAreaStyle* before = style->clampToMaxMovieSize();
    chart.buildScene(&data, false);
    ZBOutMemStream* movie = nullptr;
    bool tooManyObjects = false;
    bool compiled = chart.compileMovie(&data, movie, &tooManyObjects);
    if (before) {
        *style = *before;
        delete before;
    }
    if (!compiled || !movie) {
        delete movie;
        fcGenFatal(&record, tooManyObjects ? kFCGenErrSwfTooManyObjects : kFCGenErrSwf);
    }
    fcGenWriteResult(record, outputName, movie->data, static_cast<size_t>(movie->size));
    delete movie;
}
