// The chart-area style's part in applying a style pack: the chart's own
// look, then the looks of its element styles.
#include "chart/document/chart_area_style.h"

#include "chart/annotations/annots_list.h"
#include "chart/layout/chart_packs.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/title_style.h"

void FCChartAreaStyle::copyStyle(FCChartPack const* pack)
{
    if (!pack)
        return;
    identifier = pack->id;
    name = pack->name;
    FCChartAreaStyle const* look = pack->chartStyle;
    if (!look)
        return;
    // Sizes and gaps of a look made for another chart are scaled to this
    // one on a copy; a look without a size to scale from is taken as it is.
    FCChartAreaStyle* resized = nullptr;
    if ((look->width != width || look->height != height) && look->width > 0 && look->height > 0) {
        resized = new FCChartAreaStyle();
        if (!resized || !resized->isComplete()) {
            delete resized;
            return;
        }
        *resized = *look;
        resized->setSize(width, height, true);
        look = resized;
    }
    margins = look->margins;
    legendSpace = look->legendSpace;
    titleSpace = look->titleSpace;
    plotInsets = look->plotInsets;
    titleGap = look->titleGap;
    legendGap = look->legendGap;
    fill = look->fill;
    border = look->border;
    holdTime = look->holdTime;
    loopKind = look->loopKind;
    fadeTime = look->fadeTime;
    animate = look->animate;
    if (titleStyle && look->titleStyle)
        titleStyle->copyStyle(*look->titleStyle);
    if (legendStyle && look->legendStyle)
        legendStyle->copyStyle(*look->legendStyle);
    if (plotAreaStyle && look->plotAreaStyle)
        plotAreaStyle->copyStyle(pack, *look->plotAreaStyle);
    if (annotations && look->annotations)
        annotations->copyStyle(*look->annotations);
    delete resized;
}
