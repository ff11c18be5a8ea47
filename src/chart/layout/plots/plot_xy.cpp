// The XY plot: construction, the choice of builder, the static build, the
// scene passes, and the reset, chart-event and Appear helpers that the
// bubble plot shares.
#include "chart/layout/plots/plot_xy.h"

#include "chart/document/chart_data.h"
#include "chart/layout/plots/plot_line.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/node.h"
#include "scene/scene.h"

// Builds, shows and clears the static XY plot, and holds helpers that the bubble plot shares.
// build gets the series list from the style and passes it to one builder, which first clears the
// previous build; layoutXY then gives each styled series its holders, points, line nodes and event
// entry. Two kinds of index run side by side: groups are addressed by list position, holders and
// event nodes by a count of drawn series. The scene passes pair the groups with listedIndices and
// the holders and event nodes with seriesIndices, so those arrays must stay in step.
void fcResetPointPlot(FCPlot* plot, FCNodesArray* labelHolders, FCNodesArray* markerHolders,
                      FCNodesArray* eventNodes, ZBTArray<int>* seriesIndices, FCNodesGroup* const (&groups)[4])
{
    // The children belong to plot->nodes, so they are unlinked before their holders go and are
    // left for that array to delete.
    labelHolders->detachChildren();
    labelHolders->clear();
    eventNodes->clear();
    markerHolders->detachChildren();
    markerHolders->clear();
    // The groups only point at nodes owned by the plot, so their arrays go before the nodes do.
    for (FCNodesGroup* group : groups)
        group->deleteArrays();
    plot->nodes.clear();
    seriesIndices->clear();
}

// d is a length of time, not an end: t = 2 and d = 0.5 take alpha from 0 at 2 to 1 at 2.5.
// Visibility is reset first because layoutXY may already have made a label holder appear at the
// animation start.
void fcFadeNodeIn(FGNode* node, float t, float d)
{
    node->resetVisible();
    node->showFrom(t);
    node->animateAlpha(t, 0.0f, t + d, 1.0f);
}

// end is a moment, unlike the d of fcFadeNodeIn, so all bars finish together whatever t is. Null
// arrays are passed over because a group starts as null slots, one per list position.
void fcFadeInErrorBarGroups(FCNodesGroup const& overlays, FCNodesGroup const& bars, float t, float end)
{
    FCNodesGroup const* groups[2] = {&overlays, &bars};
    for (FCNodesGroup const* group : groups) {
        for (int a = 0; a < group->count; ++a) {
            FCNodesArray const* nodes = group->data[a];
            for (int i = 0; nodes && i < nodes->count; ++i) {
                FGNode* node = nodes->data[i];
                if (!node)
                    continue;
                node->resetVisible();
                node->resetAlpha();
                node->showFrom(t);
                node->animateAlpha(t, 0.0f, end, 1.0f);
            }
        }
    }
}

void fcAppearXYSeries(FCPlot* plot, ZBTArray<FCDataSeries*> const& list, FCNodesGroup const& effects,
                      FCNodesGroup const& bodies, FCNodesArray const& labelHolders,
                      FCNodesArray const& markerHolders, FCNodesGroup const& overlays, FCNodesGroup const& bars,
                      bool interactive)
{
    if (!plot->style)
        return;
    // The drawn series are the listed ones with a series style; the
    // holders count them, the groups count list positions.
    int m = 0;
    for (int k = 0; k < list.count; ++k) {
        if (list.data[k] && plot->getSeriesStyle(list.data[k]->index))
            ++m;
    }
    // With no drawn series there is nothing to stagger, and m - 1 below would be negative.
    if (m == 0)
        return;
    float start = plot->style->animStart;
    float end = plot->style->animEnd;
    float step = 0;
    float duration = 0;
    fgStaggerTiming(start, end, m, plot->style->overlap, &step, &duration);
    int i = 0;
    for (int k = 0; k < list.count; ++k) {
        FCSeriesStyle* seriesStyle = list.data[k] ? plot->getSeriesStyle(list.data[k]->index) : nullptr;
        if (!seriesStyle)
            continue;
        // When the second of three listed series has no style, the third is k = 2 in the groups
        // but i = 1 in the holders, and it starts one step after the first.
        float t = float(i) * step + start;
        FCNodesGroup const* groups[2] = {&effects, &bodies};
        for (FCNodesGroup const* group : groups) {
            FCNodesArray const* nodes = k < group->count ? group->data[k] : nullptr;
            for (int j = 0; nodes && j < nodes->count; ++j) {
                if (nodes->data[j])
                    fcFadeNodeIn(nodes->data[j], t, duration);
            }
        }
        // A label holder under a chart-event node keeps the appearance the
        // static build gave the event node.
        if (i < labelHolders.count && labelHolders.data[i] && !(interactive && seriesStyle->chartEvents != 0))
            fcFadeNodeIn(labelHolders.data[i], t, duration);
        if (i < markerHolders.count && markerHolders.data[i])
            fcFadeNodeIn(markerHolders.data[i], t, duration);
        ++i;
    }
    // The bars start halfway through the last series' fade: start 1, step 1, duration 2 and m = 3
    // give 2 + 1 + 1 = 4.
    fcFadeInErrorBarGroups(overlays, bars, float(m - 1) * step + start + duration * 0.5f, end);
}

// eventNodes must gain one entry per call: makeChartEventNode is given the array for the node it
// makes, and the null is appended here only when there is no node.
FGNode* fcAddChartEventEntry(FCPlot* plot, FCNodesArray* eventNodes, bool make, int seriesIndex, FGScene* scene,
                             FCSeriesStyle* seriesStyle, FGNode* labelHolder, FGNode* markerHolder,
                             ZBTArray<FGPoint> const& points, ZBTArray<int> const& indices)
{
    FGNode* node = make ? FCPlotLine::makeChartEventNode(plot, seriesIndex, scene, seriesStyle, labelHolder,
                                                         markerHolder, points, &indices, eventNodes)
                        : nullptr;
    // A node that could not be made leaves no entry behind: the null entry
    // keeps the series' place.
    if (!node)
        eventNodes->append(nullptr);
    return node;
}

FCPlotXY::FCPlotXY(FCPlotArea* plotArea, FCPlotXYStyle* style_) : FCPlot(plotArea, style_), xyStyle(style_) {}

FCPlotXY::~FCPlotXY()
{
    // Runs while the members still exist, so the holders let go of their children before they are
    // destroyed themselves.
    reset();
}

void FCPlotXY::build(FCData* data, FGScene* scene, bool animate, bool interactive)
{
    ZBTArray<FCDataSeries*> list;
    // Without style or data the list stays empty, and the builder then does no more than clear the
    // previous build.
    if (style && data)
        style->getSeriesList(data, &list);
    int kind = animate && style ? style->getAnim() : kFCAnimNone;
    switch (kind) {
    case 2:
        buildAppear(list, data, scene, interactive);
        break;
    case 3:
        buildDraw(list, data, scene, interactive);
        break;
    case 4:
    case 5:
        buildScale(list, data, scene, kind == 4, interactive);
        break;
    case 6:
    case 7:
        buildSlide(list, data, scene, kind == 6, interactive);
        break;
    // animate is still passed on: an animated chart whose plot has no animation of its own shows
    // its labels or event nodes from the start time.
    default:
        layoutXY(list, data, scene, animate, interactive);
        break;
    }
}

int64_t FCPlotXY::leastMovieDepths(FCData* data, bool animate)
{
    return fcLeastPointPlotDepths(this, data, animate, false);
}

void FCPlotXY::addToScenePass1(FGScene* scene)
{
    // Groups have a slot for every list position, even for series that are not drawn, so their
    // sub-tags come from listedIndices.
    errorBars.addToScene(scene, 42, listedIndices);
    effectNodes.addToScene(scene, 40, listedIndices);
}

void FCPlotXY::addToScenePass2(FGScene* scene)
{
    errorBarOverlays.addToScene(scene, 43, listedIndices);
    lineNodes.addToScene(scene, 41, listedIndices);
}

void FCPlotXY::addToScenePass3(FGScene* scene)
{
    // Holders exist for drawn series only, hence seriesIndices here and in addLabelsToScene.
    markerHolders.addEachToScene(scene, 44, seriesIndices);
}

void FCPlotXY::addLabelsToScene(FGScene* scene)
{
    labelHolders.addEachToScene(scene, 45, seriesIndices);
    eventNodes.addEachToScene(scene, 46, seriesIndices);
}

void FCPlotXY::reset()
{
    FCNodesGroup* const groups[4] = {&effectNodes, &lineNodes, &errorBarOverlays, &errorBars};
    fcResetPointPlot(this, &labelHolders, &markerHolders, &eventNodes, &seriesIndices, groups);
}

bool FCPlotXY::addSeriesHolders(int seriesIndex, FGNode** labelHolder, FGNode** markerHolder)
{
    return fcAddSeriesHolders(this, &labelHolders, &markerHolders, &seriesIndices, seriesIndex, labelHolder, markerHolder);
}

void FCPlotXY::layoutXY(ZBTArray<FCDataSeries*> const& list, FCData* data, FGScene* scene, bool animate,
                        bool interactive)
{
    // Comes before the early return so that an empty list also removes what the last build left.
    reset();
    if (list.count == 0 || !scene)
        return;
    // Sized to the whole list, so that position k is valid in each group even when earlier series
    // are skipped.
    effectNodes.resetToNulls(list.count);
    lineNodes.resetToNulls(list.count);
    errorBarOverlays.resetToNulls(list.count);
    errorBars.resetToNulls(list.count);
    fcListedIndices(list, &listedIndices);

    ZBTArray<FGPoint> segments;
    ZBTArray<FGPoint> points;
    ZBTArray<int> indices;
    for (int k = 0; k < list.count; ++k) {
        FCDataSeries* s = list.data[k];
        FCSeriesStyle* seriesStyle = s ? getSeriesStyle(s->index) : nullptr;
        // A series without a style has nothing to be drawn with.
        if (!seriesStyle)
            continue;
        FGNode* labelHolder = nullptr;
        FGNode* markerHolder = nullptr;
        // A series skipped here gets no event entry either, which keeps eventNodes in line with
        // the holders.
        if (!addSeriesHolders(s->index, &labelHolder, &markerHolder))
            continue;
        // Has to precede the drawing: it fills the segments for the line, and the points and
        // indices for the event node. The null stands for the path lengths, which the static build
        // does not use.
        buildSeriesPoints(k, scene, data, s, &segments, seriesStyle, &points, nullptr, labelHolder, markerHolder,
                          &indices);
        FCLineValueStyle& line = seriesStyle->defaultValueStyle.line;
        FGNode* eventNode = nullptr;
        // Segments are stored as point pairs, so two points are the least that make a line; kind 0
        // or width 0 means no line is drawn.
        if (segments.count >= 2 && line.line.kind != 0 && line.line.width != 0) {
            line.drawLine(scene, segments, &nodes, effectNodes.retrieveNodesArray(k), lineNodes.retrieveNodesArray(k));
            eventNode = fcAddChartEventEntry(this, &eventNodes, interactive && seriesStyle->chartEvents != 0,
                                             s->index, scene, seriesStyle, labelHolder, markerHolder, points,
                                             indices);
            // The event node, when there is one, takes the appearance in place of the label
            // holder, which sits under it.
            if (animate && style)
                (eventNode ? eventNode : labelHolder)->appearAt(style->animStart);
        } else {
            // Holds the series' place: without it the next series' event node would be matched
            // with this one's index.
            eventNodes.append(nullptr);
        }
    }
}
