// The generator object's life, its installation directory, the chart
// preparation that applies the overrides before every export, and the copy
// that a setter keeps of a text argument.
#include "app/api/gen.h"

#include <cwchar>

#include "app/api/gen_budget.h"
#include "app/api/gen_failures.h"
#include "base/date_parser.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/raw_sheet_parser.h"
#include "chart/layout/plot_area_style.h"
#include "io/path_functions.h"
#include "media/font_dirs.h"
#include "media/font_system.h"
#include "player/model/player_setup.h"

bool fcGenCopyText(wchar_t const* text, ZBStringW& copy)
{
    copy = ZBStringW(text);
    // A copy that found no memory is the empty string.
    return !text || size_t(copy.getLength()) == wcslen(text);
}

FCGen::FCGen(FCGenFailures* failureObject)
    : failures(failureObject), data(new FCData()), chartArea(new FCChartArea()), loadedStyle(nullptr),
      useCache(false), budget(fcGenBudget(0, 0))
{
    if (chartArea && chartArea->style)
        loadedStyle = copyLoadedStyle(*chartArea->style);
    zfInitialize();
    version.format(L"%d.%d.%d.%d", 4, 1, 0, 0);
}

FCGen::~FCGen()
{
    delete data;
    data = nullptr;
    delete chartArea;
    chartArea = nullptr;
    delete loadedStyle;
    loadedStyle = nullptr;
}

namespace {

// Copies from into to whole: the style's own assignment leaves out the
// texts and, of each axis, what a build decides (the axis in use, its look
// enabled, taken from its twin) and the crossing and category placement;
// a build changes some of these, so they come from the style as loaded
// too. False when an allocation was refused meanwhile, which may have
// left a part out.
bool copyStyle(FCChartAreaStyle& to, FCChartAreaStyle const& from)
{
    uint64_t refused = zbx_alloc_failures();
    to = from;
    to.title = from.title;
    to.subtitle = from.subtitle;
    for (int slot = 0; slot < FCChartAreaStyle::kAxisTitleCount; ++slot)
        to.axisTitles[slot] = from.axisTitles[slot];
    if (to.plotAreaStyle && from.plotAreaStyle) {
        FCPlotAreaStyle& t = *to.plotAreaStyle;
        FCPlotAreaStyle const& f = *from.plotAreaStyle;
        FCAxisStyle* axes[4] = {&t.vAxis1Style, &t.vAxis2Style, &t.hAxis1Style, &t.hAxis2Style};
        FCAxisStyle const* loaded[4] = {&f.vAxis1Style, &f.vAxis2Style, &f.hAxis1Style, &f.hAxis2Style};
        for (int i = 0; i < 4; ++i) {
            axes[i]->inUse = loaded[i]->inUse;
            axes[i]->enabled = loaded[i]->enabled;
            axes[i]->crossAtMaximum = loaded[i]->crossAtMaximum;
            axes[i]->categoryPlacement = loaded[i]->categoryPlacement;
        }
    }
    return zbx_alloc_failures() == refused;
}

} // namespace

FCChartAreaStyle* FCGen::copyLoadedStyle(FCChartAreaStyle const& style)
{
    FCChartAreaStyle* copy = new FCChartAreaStyle();
    if (copy && (!copy->isComplete() || !copyStyle(*copy, style))) {
        delete copy;
        copy = nullptr;
    }
    return copy;
}

bool FCGen::restoreLoadedStyle()
{
    if (!loadedStyle || !chartArea || !chartArea->style)
        return false;
    return copyStyle(*chartArea->style, *loadedStyle);
}

FCChartAreaStyle* FCGen::reportedStyle() const
{
    if (loadedStyle)
        return loadedStyle;
    return chartArea ? chartArea->style : nullptr;
}

void FCGen::setInstallDir(ZBStringW const& directory)
{
    installDir = directory;
    zbNormalizeDirPath(installDir);
    ZBFontSystem* fonts = ZBFontSystem::instance();
    if (fonts && fonts->dirs)
        fonts->dirs->addDirectory(installDir + L"ttf", true);
}

bool FCGen::gateClosed() const
{
    return failures->code != 0;
}

int FCGen::gateStatus() const
{
    return failures->quiet || failures->debug ? 0 : failures->status;
}

FCGen1::FCGen1(FCGenFailures* failureObject)
    : FCGen(failureObject), parser(new FCRawSheetParser()), separators(L";"), ignoreMultDelimiters(false),
      unicode(false)
{
    // A value such as 1.5 must never read as a date.
    if (parser && parser->dateParser)
        parser->dateParser->removeDateSeparator(L'.');
}

FCGen1::~FCGen1()
{
    forgetImportedSheet();
    delete parser;
    parser = nullptr;
}

int FCGen1::prepareChart(bool noAnimation, bool interactive)
{
    // Only a generator whose memory ran out lacks these; its exports must
    // fail rather than deliver a chart that was never built.
    FCChartAreaStyle* style = chartArea ? chartArea->style : nullptr;
    if (!style || !style->plotAreaStyle || !data || !chartArea->scene)
        return 0;
    FCPlotAreaStyle& plotStyle = *style->plotAreaStyle;

    // Every chart starts from the style as loaded: what an earlier chart
    // wrote into the working style (its overrides, the series styles and
    // plot assignments of its data, the room its legend took) must not
    // reach this one, which would then differ from the chart the same
    // request makes in a new generator. A style copied in part would do
    // the same: no chart then.
    uint64_t refused = zbx_alloc_failures();
    if (!restoreLoadedStyle())
        return 0;
    // A movie takes the style's own size at most 2880 pixels each way; the
    // generator's size, applied below, is not reduced.
    if (interactive)
        delete style->clampToMaxMovieSize();

    // Every series gets a series style and a plot before the request's
    // colours find them.
    int seriesCount = data->series.count;
    plotStyle.ensureSeriesStyles(seriesCount);
    fcGenAssignSeriesToPlots(chartArea, seriesCount, data);
    if (!fcGenApplyRequest(request, *style, loadedStyle, data))
        return 0;

    // The build fills in what the plots need (category names, missing
    // values, X values 1 .. n) and keeps it: on a copy, so that the data
    // stays as the commands set it.
    FCData* built = new FCData();
    if (built)
        *built = *data;
    if (!built || zbx_alloc_failures() != refused) {
        delete built;
        return 0;
    }
    fcGenBuildScene(chartArea, built, noAnimation, interactive);
    delete built;
    return 1;
}
