// One series of a line plot: the point of every present value at its
// category position, its markers, labels and error bars, the cumulative
// path length, the selection outlines, and the segment list of its line
// (straight, curved or stepped; broken at missing values), merged, dashed
// and ended with the arrow head.
#include "chart/layout/plots/plot_line.h"

#include <cmath>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_data.h"
#include "chart/layout/axis.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/plot_line_math.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"

bool FCPlotLine::errorBarShows(FCErrBarStyle const& bar)
{
    return bar.display != kFCErrBarNone && bar.line.line.kind != 0 && bar.line.line.width != 0;
}

void FCPlotLine::errorBarValues(FCErrBarStyle const& bar, FCDataValues const& values, double asSet,
                                bool logarithmic, double* centre, double* low, double* high)
{
    double c = asSet;
    double a = 0;
    bar.getErrorRange(values, asSet, &c, &a);
    double lo = c - a;
    double hi = c + a;
    if (logarithmic) {
        c = c > 0 ? fcLog10(c) : 0;
        lo = lo > 0 ? fcLog10(lo) : 0;
        hi = hi > 0 ? fcLog10(hi) : 0;
    }
    *centre = c;
    *low = lo;
    *high = hi;
}

void FCPlotLine::setAutoIntervals(FCSeriesStyle* seriesStyle, int seriesIndex, int64_t count, bool thinMarkers,
                                  int32_t* labelInterval, int32_t* markerInterval)
{
    int32_t marker = seriesStyle->markerInterval;
    if (seriesStyle->markerMode == kFCShowEveryNth && !seriesStyle->fixedMarkerInterval)
        marker = thinMarkers ? fcAutoInterval(count, kFCMaxAutoMarkers) : 1;
    if (marker < 1)
        marker = 1;
    int32_t label = seriesStyle->labelInterval;
    if (seriesStyle->labelMode == kFCShowEveryNth && !seriesStyle->fixedLabelInterval)
        label = fcAutoInterval(count, kFCMaxAutoLabels);
    if (label < 1)
        label = 1;
    FCPlotAreaStyle::storeIntervals(seriesStyle, seriesIndex, label, marker);
    *labelInterval = label;
    *markerInterval = marker;
}

FGNode* FCPlotLine::makeMarkerNode(FCPlot* plot, FGScene* scene, FCValueStyle* valueStyle, bool ownLook,
                                   FGShape* seriesShape, FGPoint const& point)
{
    // A marker centred outside the plot rectangle marks nothing there.
    if (!plot->insidePlotRect(point))
        return nullptr;
    FGNode* marker = nullptr;
    FGShape* own = ownLook ? valueStyle->marker.createShape(scene->lib) : nullptr;
    FGShape* shape = ownLook ? own : seriesShape;
    if (shape) {
        marker = plot->nodes.addNode();
        if (marker) {
            marker->setContent(shape);
            marker->position.setConstant();
            marker->position.value = ZBVector2T<float>(float(point.x), float(point.y));
        }
    }
    // The node holds its own reference now.
    if (own)
        own->unref();
    return marker;
}

FGNode* FCPlotLine::makeValueLabelNode(FCPlot* plot, FGScene* scene, ZBStringW const& text,
                                       FCSeriesStyle* seriesStyle, FCValueStyle* valueStyle,
                                       FCLabelStyle* labelStyle, FGPoint const& offset, FGPoint const& point,
                                       FCSeriesSelRep* seriesRep, int index)
{
    FGNode* label = plot->nodes.addNode();
    if (!label)
        return nullptr;
    FGPoint at;
    FGRect box;
    makeValueLabel(plot, scene, label, text, seriesStyle, valueStyle, labelStyle, offset, point, &at, &box);
    label->position.setConstant();
    label->position.value = ZBVector2T<float>(float(at.x), float(at.y));
    if (seriesRep) {
        FGMatrix m;
        if (label->getMatrixAt(0.0f, m))
            box.transform(m);
        FCElementSelRep* rep = seriesRep->getLabelRep(index);
        if (rep)
            rep->addRect(box, 7);
    }
    return label;
}

void FCPlotLine::buildSeriesLine(int position, FGScene* scene, FCData* data, FCDataSeries* series,
                                 ZBTArray<FGPoint>* segments, FCSeriesStyle* seriesStyle, ZBTArray<FGPoint>* points,
                                 ZBTArray<float>* lengths, FGNode* labelHolder, FGNode* markerHolder,
                                 ZBTArray<int>* indices)
{
    if (!segments)
        return;
    segments->clear();
    if (points)
        points->clear();
    if (lengths)
        lengths->clear();
    if (indices)
        indices->clear();
    // The holder's children belong to the plot's node array: they are
    // unlinked before the holder is cleared, never deleted twice.
    if (labelHolder) {
        labelHolder->detachChildren();
        labelHolder->clear();
    }
    if (!scene || !series || !seriesStyle || !plotArea || !hAxis || !vAxis || !hAxis->style || !vAxis->style)
        return;

    FCValueStyle& defaultStyle = seriesStyle->defaultValueStyle;
    FGShape* seriesShape = defaultStyle.marker.createShape(scene->lib);

    FCChartSelRep* selection = getChartSelRep();
    bool generated = style && style->generated;
    FCSeriesSelRep* seriesRep = nullptr;
    FCElementSelRep* lineRep = nullptr;
    if (selection) {
        if (generated) {
            lineRep = selection->getElementRep(seriesStyle->trendIndex);
        } else {
            seriesRep = selection->getSeriesRep(series->index);
            lineRep = seriesRep ? &seriesRep->seriesRep : nullptr;
        }
    }

    FCAxisStyle const& hStyle = *hAxis->style;
    FCAxisStyle const& vStyle = *vAxis->style;
    FGRect const inner = plotArea->inner;
    int32_t left = hStyle.reversed ? inner.xmax : inner.xmin;
    int32_t right = hStyle.reversed ? inner.xmin : inner.xmax;
    int32_t top = vStyle.reversed ? inner.ymax : inner.ymin;
    int32_t bottom = vStyle.reversed ? inner.ymin : inner.ymax;
    int32_t base = bottom;
    double width = double(right) - double(left);
    double minimum = vStyle.minimum;
    double yScale = (double(bottom) - double(top)) / (vStyle.maximum - minimum);
    FGRect const rect(left, right, top, bottom);

    ZBTArray<FCDataValues::Value> const& values = series->y.values;
    int n = values.count;

    FCSegmentGenerator generator = fcLineSegmentGenerator(seriesStyle->lineKind);
    ZBTArray<float> buffer;
    if (generator && n > 0)
        buffer.setSize(n < INT32_MAX / 2 ? 2 * n : 0);
    int buffered = 0;

    FCErrBarStyle* bar = &seriesStyle->valueErrorBars;
    bool errorBarsDrawn = errorBarShows(*bar);

    // A series without values has nothing to place.
    if (n > 0) {
        bool onTicks = categoryAxis && categoryAxis->onTicks;
        int64_t offset = onTicks ? 0 : (int64_t(right) - left) / n / 2;
        double divisor = onTicks && n > 1 ? double(n - 1) : double(n);
        FGPoint const origin(fcHoldCoordinate(double(left) + double(offset)), base);

        int first = 0;
        int last = 0;
        for (int i = 0; i < n; ++i) {
            if (!values.data[i].curMissing) {
                first = i;
                break;
            }
        }
        for (int i = n - 1; i >= 0; --i) {
            if (!values.data[i].curMissing) {
                last = i;
                break;
            }
        }
        int32_t labelInterval = 1;
        int32_t markerInterval = 1;
        setAutoIntervals(seriesStyle, series->index, int64_t(last) - first + 1, true, &labelInterval, &markerInterval);

        ZBStringW text;
        bool havePrevious = false;
        FGPoint previous;
        float running = 0.0f;
        bool haveLengthPoint = false;
        FGPoint lengthPoint;
        for (int i = 0; i < n; ++i) {
            FCDataValues::Value const& value = values.data[i];
            if (value.curMissing) {
                if (generator && buffered > 0) {
                    generator(buffer, buffered, origin, float(width), float(yScale), segments);
                    buffered = 0;
                }
                havePrevious = false;
                continue;
            }
            FCValueStyle* vs = seriesStyle->getValueStyle(i);
            if (!vs)
                vs = &defaultStyle;
            FCLabelStyle* labelStyle = seriesStyle->getLabelStyle(i);
            FGPoint* labelOffset = seriesStyle->getLabelOffset(i);

            double u = double(i) / divisor;
            int32_t x = fcHoldCoordinate(double(left) + double(offset) + std::trunc(width * u + 0.5));
            int32_t y = fcMapValueY(base, yScale, minimum, value.curValue);
            FGPoint const point(x, y);

            if (points)
                points->append(point);
            if (indices)
                indices->append(i);
            if (lengths) {
                if (haveLengthPoint) {
                    float dx = float(int64_t(x) - lengthPoint.x);
                    float dy = float(int64_t(y) - lengthPoint.y);
                    running += sqrtf(dx * dx + dy * dy);
                }
                lengths->append(running);
                lengthPoint = point;
                haveLengthPoint = true;
            }

            if (markerHolder) {
                FGNode* marker = nullptr;
                if (fcValueSelected(seriesStyle->markerMode, markerInterval, i, first, last, value.isMin,
                             value.isMax)
                    && !(i == last && vs->line.arrowHead))
                    marker = makeMarkerNode(this, scene, vs, vs != &defaultStyle, seriesShape, point);
                markerHolder->addChild(marker);
            }

            if (errorBarsDrawn) {
                double c, low, high;
                errorBarValues(*bar, series->y, value.value, vStyle.logarithmic, &c, &low, &high);
                FCNodesArray* overlays = errorBarOverlays.retrieveNodesArray(position);
                FCNodesArray* bars = errorBars.retrieveNodesArray(position);
                drawErrorBar(scene, series, bar, selection, &nodes, overlays, bars, x,
                             fcMapValueY(base, yScale, minimum, c), fcMapValueY(base, yScale, minimum, low),
                             fcMapValueY(base, yScale, minimum, high), true, true);
            }

            if (labelHolder) {
                FGNode* label = nullptr;
                if (fcValueSelected(seriesStyle->labelMode, labelInterval, i, first, last, value.isMin,
                             value.isMax)
                    && makeValueLabelText(data, series, seriesStyle, i, labelStyle, &text))
                    label = makeValueLabelNode(this, scene, text, seriesStyle, vs, labelStyle, *labelOffset, point,
                                               seriesRep, i);
                labelHolder->addChild(label);
            }

            if (generator) {
                if (2 * buffered + 1 < buffer.count) {
                    buffer.data[2 * buffered] = float(u);
                    buffer.data[2 * buffered + 1] = float(value.curValue - minimum);
                    ++buffered;
                }
            } else if (havePrevious) {
                fcAppendSegment(segments, previous, point);
            }
            previous = point;
            havePrevious = true;
        }
        if (generator && buffered > 0)
            generator(buffer, buffered, origin, float(width), float(yScale), segments);
    }

    if (seriesShape)
        seriesShape->unref();

    if (lineRep) {
        int32_t w = defaultStyle.line.line.width > 60 ? defaultStyle.line.line.width : 60;
        lineRep->addSegments(*segments, w, 1);
        lineRep->addSimplifiedSegments(*segments, w, 2, rect);
    }
    mergeShortSegments(segments, rect, nullptr);
    defaultStyle.line.line.dashPolyline(*segments, defaultStyle.line.dashKind);
    if (defaultStyle.line.arrowHead) {
        int64_t h = int64_t(bottom) - top + 1;
        int64_t w = int64_t(right) - left + 1;
        h = h < 0 ? -h : h;
        w = w < 0 ? -w : w;
        defaultStyle.line.line.addArrowHead(*segments, fcSaturate(h < w ? h : w), defaultStyle.line.arrowSize,
                                            defaultStyle.line.arrowLength, defaultStyle.line.arrowWidth);
    }
}
