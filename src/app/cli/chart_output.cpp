// Producing the chart of a command-line run in its output format.
#include "app/cli/chart_output.h"

#include "app/cli/cmd_line.h"
#include "app/cli/program_entry.h"
#include "app/cli/write_result.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "io/memory_streams.h"

void fcGenWriteSwf(FCGenCmdLine const& record, FCChartArea* area, FCData* data, ZBStringW const& name)
{
    FCChartAreaStyle* style = area->style;
    style->animate = record.animate;
    // The copy made before a reduction restores the size the run asked for
    // once the movie is made.
    FCChartAreaStyle* before = style->clampToMaxMovieSize();
    area->buildScene(data, false);
    ZBOutMemStream* movie = nullptr;
    bool compiled = area->compileMovie(data, movie);
    if (!compiled || !movie) {
        delete movie;
        fcGenFatal(&record, kFCGenErrSwf);
    }
    if (before) {
        *style = *before;
        delete before;
    }
    fcGenWriteResult(record, name, movie->data, static_cast<size_t>(movie->size));
    delete movie;
}
