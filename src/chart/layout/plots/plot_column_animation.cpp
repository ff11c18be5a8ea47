// The animations of the column and bar plots: the value records that the
// layout made are taken one after another and given curves, so the values
// appear, slide in or grow in turn and their error bars fade in last.
#include "chart/layout/plots/plot_column.h"

#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "scene/node.h"

namespace {

// The stagger of the plot's values over its style's animation time.
struct Timing {
    float start = 0;
    float end = 0;
    float step = 0;
    float duration = 0;
    int count = 0; // the values animated
};

// Whether the animations take the value: when it has bodies, or a label.
// Every value laid out has bodies, but for those of a crowded plot, whose
// pixels hang each of their parts on one of their values only.
bool animated(FCPlot::NDValue const* value)
{
    return value && (value->bodies.count > 0 || value->label);
}

Timing timingOf(FCPlot* plot)
{
    Timing t;
    for (int s = 0; s < plot->seriesNodes.count; ++s) {
        FCPlot::NDSeries const* series = plot->seriesNodes.data[s];
        for (int d = 0; series && d < series->count; ++d)
            t.count += animated(series->data[d]) ? 1 : 0;
    }
    t.start = plot->style->animStart;
    t.end = plot->style->animEnd;
    fgStaggerTiming(t.start, t.end, t.count, plot->style->overlap, &t.step, &t.duration);
    return t;
}

// Calls visit(value, seriesIndex, k) for every value animated in animation
// order: category by category, within one by series index (the records are
// kept by series index), k counting from 0.
template <typename Visit>
void forEachValue(FCPlot* plot, Visit visit)
{
    int values = 0;
    for (int s = 0; s < plot->seriesNodes.count; ++s) {
        FCPlot::NDSeries const* series = plot->seriesNodes.data[s];
        if (series && series->count > values)
            values = series->count;
    }
    int k = 0;
    for (int d = 0; d < values; ++d) {
        for (int s = 0; s < plot->seriesNodes.count; ++s) {
            FCPlot::NDSeries const* series = plot->seriesNodes.data[s];
            if (!series || d >= series->count)
                continue;
            FCPlot::NDValue* value = series->data[d];
            if (!animated(value))
                continue;
            visit(value, series->index, k++);
        }
    }
}

// Whether the value's label is animated: not when it became the hidden
// part of a chart-event button.
bool labelAnimated(FCPlot* plot, FCPlot::NDValue* value, int seriesIndex, bool interactive)
{
    if (!value->label)
        return false;
    if (!interactive)
        return true;
    FCSeriesStyle* series = plot->getSeriesStyle(seriesIndex);
    return !series || series->chartEvents == 0;
}

// Every error-bar node shows once the last value is half-way and fades in
// until the style's end time.
void fadeInErrorBars(FCPlot* plot, Timing const& t)
{
    ZBTArray<FGNode*> nodes;
    plot->collectOverlayNodes(nodes);
    float from = t.start + float(t.count - 1) * t.step + t.duration * 0.5f;
    for (int i = 0; i < nodes.count; ++i) {
        fcFadeInAnew(nodes.data[i], from, t.end);
    }
}

// Applies fn to each node of the value's shadows, then of its bodies.
template <typename Fn>
void forEachBodyNode(FCPlot::NDValue* value, Fn fn)
{
    for (int i = 0; i < value->shadows.count; ++i) {
        if (value->shadows.data[i])
            fn(value->shadows.data[i]);
    }
    for (int i = 0; i < value->bodies.count; ++i) {
        if (value->bodies.data[i])
            fn(value->bodies.data[i]);
    }
}

// Shown during the last eighth of the value's time, fading in.
void fadeInLate(FGNode* node, float t1, float duration)
{
    float from = t1 - duration * 0.125f;
    node->showFrom(from);
    node->animateAlpha(from, 0.0f, t1, 1.0f);
}

} // namespace

void fcAnimateAppear(FCPlot* plot, bool interactive)
{
    if (!plot || !plot->style)
        return;
    Timing t = timingOf(plot);
    if (t.count == 0)
        return;
    forEachValue(plot, [&](FCPlot::NDValue* value, int seriesIndex, int k) {
        float t0 = t.start + float(k) * t.step;
        float t1 = t0 + t.duration;
        forEachBodyNode(value, [&](FGNode* node) { fcFadeIn(node, t0, t1); });
        if (labelAnimated(plot, value, seriesIndex, interactive))
            fcFadeIn(value->label, t0, t1);
    });
    fadeInErrorBars(plot, t);
}

void fcAnimateSlide(FCPlot* plot, bool interactive, bool reverse, int32_t edge, bool vertical)
{
    if (!plot || !plot->style)
        return;
    Timing t = timingOf(plot);
    if (t.count == 0)
        return;
    forEachValue(plot, [&](FCPlot::NDValue* value, int seriesIndex, int k) {
        int slot = reverse ? t.count - 1 - k : k;
        float t0 = t.start + float(slot) * t.step;
        float t1 = t0 + t.duration;
        // The value is drawn at its place; the move starts it with its
        // band edge on the plot's edge.
        float shift = float(int64_t(edge) - value->bandEdge);
        ZBVector2T<float> from = vertical ? ZBVector2T<float>(0.0f, shift) : ZBVector2T<float>(shift, 0.0f);
        forEachBodyNode(value, [&](FGNode* node) {
            node->resetVisible();
            node->showFrom(t0);
            node->animateAlphaPow(t0, 0.0f, t1, 1.0f, 5.0f);
            node->animatePositionPow(t0, from, t1, ZBVector2T<float>(0.0f, 0.0f), 3.0f);
        });
        if (labelAnimated(plot, value, seriesIndex, interactive))
            fadeInLate(value->label, t1, t.duration);
    });
    fadeInErrorBars(plot, t);
}

void fcAnimateGrow(FCPlot* plot, bool interactive)
{
    if (!plot || !plot->style)
        return;
    Timing t = timingOf(plot);
    if (t.count == 0)
        return;
    forEachValue(plot, [&](FCPlot::NDValue* value, int seriesIndex, int k) {
        float t0 = t.start + float(k) * t.step;
        float t1 = t0 + t.duration;
        forEachBodyNode(value, [&](FGNode* node) {
            node->showFrom(t0);
            node->animateAlphaPow(t0, 0.0f, t1, 1.0f, 3.0f);
            node->animateRatioPow(t0, 0.0f, t1, 1.0f, 3.0f);
        });
        if (labelAnimated(plot, value, seriesIndex, interactive))
            fadeInLate(value->label, t1, t.duration);
    });
    fadeInErrorBars(plot, t);
}
