// The value labels of a line series kept clear of its own line. A label is
// made where its style puts it while the values are walked, before the
// line is known; once the series' segments are built, a label that its
// line runs through (both segments of a low point pass through the room
// above its marker) moves to another side of the marker that the line
// leaves free.
#include "chart/layout/plots/plot_line.h"

#include "chart/document/chart_data.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/styles/label_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/node.h"

namespace {

// The segments a label looks at for each place it tries: a line that runs
// past one place more often than this crowds the label wherever it stands,
// and the label's cost stays bounded however dense the line.
constexpr int kMostSegmentsNear = 256;

// A run of the segments of a category line and the width it is drawn
// with. x runs one way along them (right to left on a reversed axis), so
// the segments that reach into an x range lie together and the first of
// them is found by halving.
class LineAlongX {
public:
    LineAlongX() : points(nullptr), count(0), sign(1), reach(0) {}
    // Segments first to end (exclusive) of the list.
    LineAlongX(ZBTArray<FGPoint> const& segments, int first, int end, int32_t width)
        : points(segments.data + 2 * first), count(end - first), sign(1),
          reach((int64_t(width < 0 ? -int64_t(width) : int64_t(width)) + 1) / 2)
    {
        if (count > 0 && points[2 * (count - 1) + 1].x < points[0].x)
            sign = -1;
    }

    // Whether the line's stroke (its segments, half its width around them)
    // meets the box of width W and height H at (x, y); a box that more
    // than kMostSegmentsNear segments reach across counts as met.
    bool meets(int64_t x, int64_t y, int64_t W, int64_t H) const
    {
        int64_t const xmin = x - reach;
        int64_t const xmax = x + W + reach;
        int64_t const low = sign > 0 ? xmin : -xmax;
        int64_t const high = sign > 0 ? xmax : -xmin;
        int a = 0;
        int b = count;
        while (a < b) {
            int middle = a + (b - a) / 2;
            if (farEnd(middle) < low)
                a = middle + 1;
            else
                b = middle;
        }
        int seen = 0;
        for (int k = a; k < count && nearEnd(k) <= high; ++k) {
            if (++seen > kMostSegmentsNear)
                return true;
            FGPoint const& a = points[2 * k];
            FGPoint const& b = points[2 * k + 1];
            if (fcSegmentMeetsBox(a.x, a.y, b.x, b.y, double(xmin), double(xmax), double(y - reach),
                                  double(y + H + reach)))
                return true;
        }
        return false;
    }

private:
    FGPoint const* points;
    int count;
    int64_t sign;
    int64_t reach; // half the width, rounded up, twips

    int64_t along(FGPoint const& p) const { return sign * int64_t(p.x); }
    int64_t farEnd(int k) const
    {
        int64_t a = along(points[2 * k]);
        int64_t b = along(points[2 * k + 1]);
        return a > b ? a : b;
    }
    int64_t nearEnd(int k) const
    {
        int64_t a = along(points[2 * k]);
        int64_t b = along(points[2 * k + 1]);
        return a < b ? a : b;
    }
};

} // namespace

void FCPlotLine::beginLabelLines(ZBTArray<FCDataSeries*> const* list)
{
    labelLines.list = list;
    labelLines.traced = false;
    labelLines.segments.clear();
    labelLines.starts.clear();
    labelLines.widths.clear();
}

void FCPlotLine::traceLabelLines()
{
    LabelLines& lines = labelLines;
    if (lines.traced || !lines.list)
        return;
    lines.traced = true;
    ZBTArray<FCDataSeries*> const& list = *lines.list;
    if (list.count > kMostLinesAvoided)
        return;
    bool whole = true;
    for (int k = 0; k < list.count; ++k) {
        FCDataSeries* series = list.data[k];
        FCSeriesStyle* seriesStyle = series ? getSeriesStyle(series->index) : nullptr;
        FCLineStyle const* line = seriesStyle ? &seriesStyle->defaultValueStyle.line.line : nullptr;
        int begin = lines.segments.count;
        SeriesMap map;
        bool drawn = line && line->kind != 0 && line->width != 0 && series->y.values.count > 0
                     && seriesMap(series->y.values.count, &map);
        if (drawn) {
            ZBTArray<FGPoint> traced;
            traceSeriesLine(series, seriesStyle, map, &traced);
            finishPath(&traced, FGRect(map.left, map.right, map.top, map.bottom), nullptr);
            for (int i = 0; i < traced.count && whole; ++i)
                whole = lines.segments.append(traced.data[i]);
        }
        whole = whole && lines.starts.append(begin) && lines.widths.append(drawn ? line->width : 0);
    }
    whole = whole && lines.starts.append(lines.segments.count);
    // A line cut short by memory would let a label onto it unseen: then no
    // other line counts.
    if (!whole) {
        lines.starts.clear();
        lines.widths.clear();
    }
}

void FCPlotLine::placeLabelsOffLine(ZBTArray<PlacedLabel> const& labels, int position, ZBTArray<FGPoint> const& own,
                                    int32_t ownWidth, int32_t labelPosition)
{
    if (labels.count == 0 || own.count < 2 || !plotArea)
        return;
    // The places a label tries, for each label position 1 to 4: its own,
    // the opposite one, then the two across.
    static int32_t const kOrders[4][4] = {{1, 3, 2, 4}, {2, 4, 1, 3}, {3, 1, 2, 4}, {4, 2, 1, 3}};
    // At or centred on its point a label lies on the line whatever the
    // side.
    if (labelPosition < 1 || labelPosition > 4)
        return;
    int32_t const* order = kOrders[labelPosition - 1];
    traceLabelLines();
    FGRect const rect = plotArea->inner;
    LineAlongX const line(own, 0, own.count / 2, ownWidth);
    // The other series' lines.
    ZBTArray<LineAlongX> others;
    LabelLines const& traced = labelLines;
    for (int k = 0; k + 1 < traced.starts.count && k < traced.widths.count; ++k) {
        int begin = traced.starts.data[k];
        int end = traced.starts.data[k + 1];
        if (k != position && traced.widths.data[k] != 0 && end - begin >= 2)
            others.append(LineAlongX(traced.segments, begin / 2, end / 2, traced.widths.data[k]));
    }
    for (int i = 0; i < labels.count; ++i) {
        PlacedLabel const& label = labels.data[i];
        if (label.ownOffset || !label.node || !label.labelStyle)
            continue;
        int64_t const W = int64_t(label.box.xmax) - label.box.xmin;
        int64_t const H = int64_t(label.box.ymax) - label.box.ymin;
        int64_t marker = 0;
        int64_t gap = 0;
        valueLabelRooms(label.valueStyle, *label.labelStyle, &marker, &gap);
        // The first place clear of every line, else the first clear of its
        // own; -1 for none.
        int chosen = -1;
        int64_t chosenX = 0;
        int64_t chosenY = 0;
        for (int k = 0; k < 4; ++k) {
            int64_t x = 0;
            int64_t y = 0;
            valueLabelCorner(order[k], label.point, W, H, marker, gap, &x, &y);
            // Another place must keep the label inside the plot, where it
            // runs into no axis label, title or legend.
            if (k > 0 && !(x >= rect.xmin && x + W <= rect.xmax && y >= rect.ymin && y + H <= rect.ymax))
                continue;
            if (line.meets(x, y, W, H))
                continue;
            bool clear = true;
            for (int j = 0; j < others.count && clear; ++j)
                clear = !others.data[j].meets(x, y, W, H);
            if (chosen < 0 || clear) {
                chosen = k;
                chosenX = x;
                chosenY = y;
            }
            if (clear)
                break;
        }
        if (chosen > 0)
            label.node->position.value = ZBVector2T<float>(float(fcSaturate(chosenX)), float(fcSaturate(chosenY)));
    }
}
