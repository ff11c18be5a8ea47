// The bubble plot: construction, the choice of builder, the point builder
// (the XY plot's body in its bubble form), the static build with one shape
// node per bubble, the scene passes and the animations.
#include "chart/layout/plots/plot_bubble.h"

#include "chart/document/chart_data.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/layout/plots/plot_xy.h"
#include "chart/layout/plots/series_line.h"
#include "chart/styles/bubble_value_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/node.h"
#include "scene/scene.h"

// The style is handed on to the base and also kept under its own type in bubbleStyle, so both
// refer to one object.
FCPlotBubble::FCPlotBubble(FCPlotArea* plotArea, FCPlotBubbleStyle* style_)
    : FCPlot(plotArea, style_), bubbleStyle(style_)
{
}

FCPlotBubble::~FCPlotBubble()
{
    // The reset runs here, while the node groups, holder lists and index lists it works on are
    // still alive; they are destroyed only after this body ends.
    reset();
}

void FCPlotBubble::build(FCData* data, FGScene* scene, bool animate, bool interactive)
{
    ZBTArray<FCDataSeries*> list;
    if (style && data)
        style->getSeriesList(data, &list);
    // The animation kind is read only for an animated build with a style. Kinds 2 to 6 take the
    // appearing build, and every other kind falls back to the static layout, where animate still
    // delays the labels or event nodes. Without data the list stays empty, so the old build is
    // cleared and nothing is laid out.
    int kind = animate && style ? style->getAnim() : kFCAnimNone;
    if (kind >= 2 && kind <= 6)
        buildAppear(list, data, scene, interactive);
    else
        layoutBubbles(list, data, scene, animate, interactive);
}

int64_t FCPlotBubble::leastMovieDepths(FCData* data, bool animate)
{
    return fcLeastPointPlotDepths(this, data, animate, true);
}

void FCPlotBubble::addToScenePass1(FGScene* scene)
{
    // The passes use rising numbers from 40 to 46. Groups with one entry per list position, like
    // this one, are paired with listedIndices.
    effectNodes.addToScene(scene, 40, listedIndices);
}

void FCPlotBubble::addToScenePass2(FGScene* scene)
{
    bubbleNodes.addToScene(scene, 41, listedIndices);
    errorBars.addToScene(scene, 42, listedIndices);
    errorBarOverlays.addToScene(scene, 43, listedIndices);
}

void FCPlotBubble::addToScenePass3(FGScene* scene)
{
    // Holders exist only for the series that got past the style check in layoutSeries, so they are
    // paired with seriesIndices and not with listedIndices.
    markerHolders.addEachToScene(scene, 44, seriesIndices);
}

void FCPlotBubble::addLabelsToScene(FGScene* scene)
{
    labelHolders.addEachToScene(scene, 45, seriesIndices);
    eventNodes.addEachToScene(scene, 46, seriesIndices);
}

void FCPlotBubble::reset()
{
    FCNodesGroup* const groups[4] = {&effectNodes, &bubbleNodes, &errorBarOverlays, &errorBars};
    fcResetPointPlot(this, &labelHolders, &markerHolders, &eventNodes, &seriesIndices, groups);
}

void FCPlotBubble::buildSeriesBubbles(int position, FGScene* scene, FCData* data, FCDataSeries* series,
                                      FCSeriesStyle* seriesStyle, ZBTArray<FGPoint>* points, ZBTArray<int>* radii,
                                      FGNode* labelHolder, FGNode* markerHolder, ZBTArray<int>* indices)
{
    // The radius list marks the bubble form of the shared body.
    ZBTArray<int> scratch;
    FCXYSeriesOutputs out;
    out.points = points;
    out.indices = indices;
    // A caller that passes no radius list still gets the bubble form: the radii then go into
    // scratch and are dropped on return.
    out.radii = radii ? radii : &scratch;
    out.labelHolder = labelHolder;
    out.markerHolder = markerHolder;
    fcBuildXYSeries(this, &errorBarOverlays, &errorBars, position, scene, data, series, seriesStyle, out);
}

void FCPlotBubble::layoutBubbles(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animate,
                                 bool interactive)
{
    // layoutSeries appends to the holder and event lists without emptying them, so each caller has
    // to reset first.
    reset();
    layoutSeries(list, data, scene, true, false, animate, interactive);
}

void FCPlotBubble::layoutSeries(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool bubbles,
                                bool eventsAlways, bool showAtStart, bool interactive)
{
    if (list.count == 0 || !scene)
        return;
    // Every list position gets an entry, including series that are skipped below, so position k
    // stays valid as a group index.
    effectNodes.resetToNulls(list.count);
    bubbleNodes.resetToNulls(list.count);
    errorBarOverlays.resetToNulls(list.count);
    errorBars.resetToNulls(list.count);
    fcListedIndices(list, &listedIndices);

    // These lists are shared by all turns of the loop, and the code below reads them as holding
    // the current series alone.
    SeriesLine record;
    ZBTArray<int> radii;
    ZBTArray<int> indices;
    for (int k = 0; k < list.count; ++k) {
        FCDataSeries* s = list.data[k];
        FCSeriesStyle* seriesStyle = s ? getSeriesStyle(s->index) : nullptr;
        // A series without a style has nothing to be drawn with.
        FGNode* labelHolder = nullptr;
        FGNode* markerHolder = nullptr;
        if (!seriesStyle
            || !fcAddSeriesHolders(this, &labelHolders, &markerHolders, &seriesIndices, s->index, &labelHolder,
                                   &markerHolder))
            continue;
        buildSeriesBubbles(k, scene, data, s, seriesStyle, &record.points, &radii, labelHolder, markerHolder,
                           &indices);
        // A series without points still adds a null entry, which keeps eventNodes in step with the
        // holders and seriesIndices. With eventsAlways set it goes on to the event entry below
        // instead.
        if (record.points.count == 0 && !eventsAlways) {
            eventNodes.append(nullptr);
            continue;
        }
        // With bubbles off the loop does not run at all. Otherwise the shortest list sets the
        // limit: 5 points, 4 radii and 5 indices give 4 bubbles.
        for (int j = 0; bubbles && j < record.points.count && j < radii.count && j < indices.count; ++j) {
            // The look follows the value's data index, not its place among
            // the drawn points.
            FCValueStyle* vs = seriesStyle->getValueStyle(indices.data[j]);
            if (!vs)
                vs = &seriesStyle->defaultValueStyle;
            // A bubble with no fill and a line of kind 0 or width 0 would show nothing, so it gets
            // no node.
            FCBubbleValueStyle const& bubble = vs->bubble;
            // A bubble centred outside the plot rectangle is left out; the
            // clip layer cuts those centred inside at its edges.
            if ((bubble.fill.type == kFCFillNone && (bubble.line.kind == 0 || bubble.line.width == 0))
                || !insidePlotRect(record.points.data[j]))
                continue;
            FGNode* node = nodes.addShapeNode(scene);
            if (!node)
                continue;
            bubble.drawBubble(node->getShape(scene), radii.data[j]);
            // The group is looked up by list position k, not by the series index.
            FCNodesArray* array = bubbleNodes.retrieveNodesArray(k);
            if (array)
                array->append(node);
            // The shape is given only its radius; the node's fixed position puts it at the point.
            node->position.setConstant();
            node->position.value =
                ZBVector2T<float>(float(record.points.data[j].x), float(record.points.data[j].y));
        }
        FGNode* eventNode =
            fcAddChartEventEntry(this, &eventNodes, interactive && seriesStyle->chartEvents != 0, s->index, scene,
                                 seriesStyle, labelHolder, markerHolder, record.points, indices);
        // Only one node receives the start time: the event node if there is one, else the label
        // holder.
        if (showAtStart && style)
            (eventNode ? eventNode : labelHolder)->appearAt(style->animStart);
    }
}

void FCPlotBubble::buildAppear(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool interactive)
{
    // The layout has to come first, because the animation step works on the groups and holders it
    // fills.
    layoutBubbles(list, data, scene, true, interactive);
    fcAppearXYSeries(this, list, effectNodes, bubbleNodes, labelHolders, markerHolders, errorBarOverlays,
                     errorBars, interactive);
}

void FCPlotBubble::buildErrorBarsFade(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene,
                                      bool interactive)
{
    // Resetting before the check means that an empty list, a missing style or a span such as 30 to
    // 30 leaves the plot empty, not showing the previous build.
    reset();
    if (list.count == 0 || !style || style->animEnd - style->animStart <= 0)
        return;
    // The bubbles are laid out without a start time; only the error bars and their overlays fade
    // in between animStart and animEnd.
    layoutSeries(list, data, scene, true, false, false, interactive);
    fcFadeInErrorBarGroups(errorBarOverlays, errorBars, style->animStart, style->animEnd);
}

void FCPlotBubble::buildWithoutBubbles(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene,
                                       bool interactive)
{
    reset();
    if (list.count == 0 || !style || style->animEnd - style->animStart <= 0)
        return;
    // The series builder still runs, so error bars are made, but no bubble nodes are. Series
    // without points get their event entry too.
    layoutSeries(list, data, scene, false, true, false, interactive);
    fcFadeInErrorBarGroups(errorBarOverlays, errorBars, style->animStart, style->animEnd);
}
