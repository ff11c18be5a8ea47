// The chart's texts held to the scale at which its upright category names
// keep their own size (FCChartArea::holdNamesSize). A bar chart's names
// stand level beside the plot and share the chart's width with the plot's
// third, the legend beside it, the value axis' numbers and the gaps; those
// grow with the chart's smaller side, so that a chart grown taller would
// leave its names less of a width that did not grow and draw them smaller
// than a shorter chart does. Its texts stop growing instead.
#include "chart/document/chart_area.h"

#include <utility>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/text_fit.h"
#include "chart/styles/axis_style.h"
#include "scene/scene.h"

namespace {

// How the names of an axis stand as laid out: how many show, how many of
// those whole, and whether every one shows whole at its own size.
struct NamesStanding {
    int shown = 0;
    int whole = 0;
    bool atOwnSize = false;

    // At least as many shown, and of those as many whole.
    bool holds(NamesStanding const& other) const
    {
        return shown > other.shown || (shown == other.shown && whole >= other.whole);
    }
};

NamesStanding standingOf(FCAxis const* axis)
{
    NamesStanding standing;
    if (!axis || !axis->style)
        return standing;
    for (int i = 0; i < axis->labels.count; ++i) {
        FCAxis::AxisLabel const* label = axis->labels.data[i];
        if (!label || label->hidden)
            continue;
        ++standing.shown;
        standing.whole += label->text == label->full ? 1 : 0;
    }
    standing.atOwnSize = axis->namesWhole() && axis->labelFontSize >= axis->style->labelFont.size;
    return standing;
}

} // namespace

void FCChartArea::holdNamesSize(FCData* data, FCChartAreaStyle* kept)
{
    FCVAxis* names = plotArea->uprightNames();
    if (!names || !names->style || !names->fitsLabels())
        return;
    NamesStanding given = standingOf(names);
    if (given.atOwnSize)
        return;
    int32_t own = names->style->labelFont.size;
    int32_t drawn = names->labelFontSize;
    int32_t least = fcLeastTextSize(own);
    if (least >= own || own <= 0)
        return;
    // The chart's contents scaled so that the names' own size is size. The
    // names' own size shrinks with the scale, the room the texts beside
    // them take too: the smaller the scale, the more of the names show
    // whole; the least scale tried is the one at which their own size is
    // the least size.
    int32_t tried = 0;
    auto standingAt = [&](int32_t size) {
        tried = size;
        if (!layOutScaled(data, kept, float(size) / float(own)))
            return NamesStanding();
        return standingOf(plotArea->uprightNames());
    };
    NamesStanding most = standingAt(least);
    int32_t best = 0;
    if (most.atOwnSize) {
        // Every name whole at its own size: at the largest scale that holds
        // them so, where they are largest.
        best = fcHalve(least, own, [&](int32_t size) { return standingAt(size).atOwnSize; });
    } else if (most.holds(given) && !given.holds(most)) {
        // As many shown and whole as any scale shows them: at the largest
        // scale that does.
        best = fcHalve(least, own, [&](int32_t size) { return standingAt(size).holds(most); });
    }
    if (best > 0) {
        NamesStanding taken = tried == best ? standingOf(plotArea->uprightNames()) : standingAt(best);
        FCVAxis* axis = plotArea->uprightNames();
        // Taken where it shows more of the names, or draws them larger.
        if (axis && (!given.holds(taken) || (taken.holds(given) && axis->labelFontSize > drawn)))
            return;
    }
    layOutScaled(data, kept, 1.0f);
}

bool FCChartArea::layOutScaled(FCData* data, FCChartAreaStyle* kept, float factor)
{
    FCChartAreaStyle* copy = nullptr;
    if (factor != 1.0f) {
        copy = new FCChartAreaStyle();
        if (!copy || !copy->isComplete()) {
            delete copy;
            return false;
        }
        // The texts and the number format are not the record's copy.
        *copy = *kept;
        copy->title = kept->title;
        copy->subtitle = kept->subtitle;
        for (int slot = 0; slot < FCChartAreaStyle::kAxisTitleCount; ++slot)
            copy->setAxisTitle(slot, kept->getAxisTitle(slot));
        copy->scaleContents(factor);
    }
    // The number format stays one: the copy in use borrows the style's.
    if (style != kept)
        std::swap(style->numberFormat, kept->numberFormat);
    if (copy)
        std::swap(copy->numberFormat, kept->numberFormat);
    style = copy ? copy : kept;
    pointElementsAtStyle();
    plotArea->createPlots();
    delete builtStyle;
    builtStyle = copy;
    style->prepare(scene->lib);
    if (selectionReps)
        selectionReps->clear();
    layout(data);
    return true;
}

void FCChartArea::dropBuiltStyle()
{
    if (!builtStyle)
        return;
    pointElementsAtStyle();
    plotArea->createPlots();
    delete builtStyle;
    builtStyle = nullptr;
}
