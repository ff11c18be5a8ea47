#include "chart/layout/plot_area.h"

#include <cmath>
#include <initializer_list>

#include "base/number_printer_params.h"
#include "chart/annotations/annots_list.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/text_fit.h"
#include "chart/layout/plots/plot.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/plot_style.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace {

// What an axis carries while the plots are given their axes.
enum AxisMode { kAxisFree, kAxisCategory, kAxisValue };

// The plot types in the order they are drawn below the axes, then above
// them.
constexpr int32_t kBelowAxes[] = {kFCPlotArea, kFCPlotPie, kFCPlotBubble, kFCPlotColumn, kFCPlotBar};
constexpr int32_t kAboveAxes[] = {kFCPlotLine, kFCPlotXY};

// Whether an axis standing at crossing's crossing value for its role
// (primary or secondary) meets crossing at its far end (farEnd) or at its
// near end, within a hundredth of crossing's step. The near end is the
// minimum, the far end the maximum; a reversed axis swaps them.
bool meetsEnd(FCAxis const& crossing, bool primary, bool farEnd)
{
    FCAxisStyle const* s = crossing.style;
    if (!s)
        return false;
    double value = primary ? s->primaryCrossing : s->secondaryCrossing;
    double t = s->majorStep / 100;
    bool atMax = std::fabs(s->maximum - value) < t;
    bool atMin = std::fabs(s->minimum - value) < t;
    if (farEnd)
        return s->reversed ? atMin : atMax;
    return s->reversed ? atMax : atMin;
}

// How a category axis' names stand as fitted, to tell which of two places
// shows them better: more of the names, then in a way the order of giving
// way names earlier (one row, two rows, turned), turned the less steeply,
// then larger.
struct NamesStanding {
    int64_t characters; // shownCharacters
    int way;            // 0 one row, 1 two rows, 2 turned
    int32_t angle;      // degrees, either way round
    int32_t size;       // labelFontSize, twips

    bool betterThan(NamesStanding const& other) const
    {
        if (characters != other.characters)
            return characters > other.characters;
        if (way != other.way)
            return way < other.way;
        if (angle != other.angle)
            return angle < other.angle;
        return size > other.size;
    }
};

NamesStanding standingOf(FCAxis const& axis)
{
    int32_t angle = axis.style ? axis.style->labelAngle : 0;
    angle = angle < 0 ? -angle : angle;
    bool twoRows = axis.horizontal && static_cast<FCHAxis const&>(axis).stagger;
    return NamesStanding{axis.shownCharacters(), angle != 0 ? 2 : twoRows ? 1 : 0, angle, axis.labelFontSize};
}

// Adds the annotations up to the layer mark when the chart has a list.
void addAnnotationLayer(FCAnnotsList* annotations, FGScene* scene, int layer, int* position)
{
    if (annotations && position)
        annotations->addToScene(scene, layer, position);
}

// Appends the plots whose types are listed, type by type, each type in
// list order.
void collectGroup(ZBTArray<FCPlot*> const& plots, int32_t const* types, int typeCount, ZBTArray<FCPlot*>& out)
{
    for (int t = 0; t < typeCount; ++t) {
        for (int i = 0; i < plots.count; ++i) {
            FCPlot* plot = plots.data[i];
            if (plot->style && plot->style->plotType == types[t])
                out.append(plot);
        }
    }
}

} // namespace

FCPlotArea::FCPlotArea()
    : chartArea(nullptr), style(nullptr), gridLines{FCGridLine(0), FCGridLine(1)}, hAxis1(true), hAxis2(false),
      vAxis1(true), vAxis2(false), background(nullptr), settling(false)
{
}

FCPlotArea::~FCPlotArea()
{
    delete background;
    background = nullptr;
    deleteClipLayers();
    deletePlots();
}

void FCPlotArea::deleteClipLayers()
{
    // The children belong to the plots: they leave the layers first.
    clipLayers.detachChildren();
    clipLayers.clear();
}

void FCPlotArea::releasePlots()
{
    deleteClipLayers();
    labelSpacing.clear();
    deletePlots();
    FCAxis* axes[4] = {&hAxis1, &hAxis2, &vAxis1, &vAxis2};
    for (FCAxis* axis : axes)
        axis->plots.clear();
}

void FCPlotArea::setChartArea(FCChartArea* area)
{
    chartArea = area;
    hAxis1.setPlotArea(this);
    hAxis2.setPlotArea(this);
    vAxis1.setPlotArea(this);
    vAxis2.setPlotArea(this);
}

void FCPlotArea::setStyle(FCChartAreaStyle* chartStyle)
{
    style = chartStyle ? chartStyle->plotAreaStyle : nullptr;
    gridLines[0].style = style ? &style->gridLines[0] : nullptr;
    gridLines[1].style = style ? &style->gridLines[1] : nullptr;
    hAxis1.style = style ? &style->hAxis1Style : nullptr;
    hAxis2.style = style ? &style->hAxis2Style : nullptr;
    vAxis1.style = style ? &style->vAxis1Style : nullptr;
    vAxis2.style = style ? &style->vAxis2Style : nullptr;
}

void FCPlotArea::deletePlots()
{
    zbDestroyTArray(plots);
}

void FCPlotArea::createPlots()
{
    deletePlots();
    if (!style)
        return;
    for (int i = 0; i < style->plotStyles.count; ++i) {
        FCPlot* plot = fcCreatePlot(this, style->plotStyles.data[i]);
        // A kind without a plot adds none; the list never holds null.
        if (plot && !plots.append(plot))
            delete plot;
    }
}

bool FCPlotArea::isAxisUsed(int which) const
{
    switch (which) {
    case kFCAxisV1:
        return vAxis1.plots.count > 0;
    case kFCAxisV2:
        return vAxis2.plots.count > 0;
    case kFCAxisH1:
        return hAxis1.plots.count > 0;
    case kFCAxisH2:
        return hAxis2.plots.count > 0;
    default:
        return false;
    }
}

FCVAxis* FCPlotArea::uprightNames()
{
    for (FCVAxis* axis : {&vAxis1, &vAxis2}) {
        if (axis->plots.count > 0 && axis->categoryAxis)
            return axis;
    }
    return nullptr;
}

ZBNumberPrinterParams* FCPlotArea::getNumberParams() const
{
    return chartArea && chartArea->style ? chartArea->style->numberFormat : nullptr;
}

int32_t FCPlotArea::getLocale() const
{
    ZBNumberPrinterParams* params = getNumberParams();
    return params ? params->lcid : 0;
}

FCChartSelRep* FCPlotArea::getChartSelRep() const
{
    return chartArea ? chartArea->selectionReps : nullptr;
}

// --- Axis assignment --------------------------------------------------------

void FCPlotArea::assignAxes()
{
    FCAxis* axes[4] = {&hAxis1, &hAxis2, &vAxis1, &vAxis2};
    AxisMode modes[4] = {kAxisFree, kAxisFree, kAxisFree, kAxisFree};
    for (FCAxis* axis : axes)
        axis->plots.clear();

    for (int i = 0; i < plots.count; ++i) {
        FCPlot* plot = plots.data[i];
        plot->hAxis = nullptr;
        plot->vAxis = nullptr;
        plot->categoryAxis = nullptr;
        plot->valueAxis = nullptr;
        FCPlotStyle const* ps = plot->style;
        if (!ps)
            continue;
        bool categoriesHorizontal = ps->valuesVertical;
        bool numericX = ps->numericHorizontal;
        bool secondary = ps->secondaryAxis;

        // For each direction: slots 0 and 1 of axes and modes, the first
        // choice first.
        for (int direction = 0; direction < 2; ++direction) {
            bool horizontal = direction == 0;
            if (horizontal ? !ps->usesHorizontalAxis : !ps->usesVerticalAxis)
                continue;
            int base = horizontal ? 0 : 2;
            bool categories = (horizontal ? categoriesHorizontal : !categoriesHorizontal) && !numericX;
            AxisMode wanted = categories ? kAxisCategory : kAxisValue;
            // A value axis takes the secondary axis first only for a plot
            // on its secondary axis whose values run this way: bars
            // horizontally, the others vertically.
            bool secondFirst = !categories && secondary && (horizontal ? !categoriesHorizontal : true);
            AxisMode blocking = categories ? kAxisValue : kAxisCategory;
            int first = base + (secondFirst ? 1 : 0);
            int second = base + (secondFirst ? 0 : 1);
            int chosen = -1;
            if (modes[first] != blocking)
                chosen = first;
            else if (modes[second] != blocking)
                chosen = second;
            if (chosen < 0)
                continue;
            FCAxis* axis = axes[chosen];
            if (!axis->plots.append(plot))
                continue;
            modes[chosen] = wanted;
            if (horizontal)
                plot->hAxis = static_cast<FCHAxis*>(axis);
            else
                plot->vAxis = static_cast<FCVAxis*>(axis);
            if (categories)
                plot->categoryAxis = axis;
            else
                plot->valueAxis = axis;
            axis->setCategoryAxis(categories);
            axis->setXValuesAxis((horizontal ? categoriesHorizontal : !categoriesHorizontal) && numericX);
        }
    }

    for (FCAxis* axis : axes) {
        if (axis->style)
            axis->style->inUse = axis->plots.count > 0;
    }

    // The primary and secondary styles of a direction share one look unless
    // each holds its own.
    FCAxis* pairs[2][2] = {{&hAxis1, &hAxis2}, {&vAxis1, &vAxis2}};
    for (auto& pair : pairs) {
        FCAxisStyle* s1 = pair[0]->style;
        FCAxisStyle* s2 = pair[1]->style;
        if (s1 && s2 && pair[0]->plots.count > 0 && !s1->enabled && s2->enabled) {
            *s1 = *s2;
            s1->enabled = true;
        }
    }
    for (auto& pair : pairs) {
        FCAxisStyle* s1 = pair[0]->style;
        FCAxisStyle* s2 = pair[1]->style;
        if (s1 && s2 && pair[1]->plots.count > 0 && !s2->enabled) {
            *s2 = *s1;
            s2->enabled = true;
        }
    }
    for (auto& pair : pairs) {
        if (pair[0]->style && (pair[0]->plots.count > 0 || pair[1]->plots.count > 0))
            pair[0]->style->enabled = true;
    }
}

// --- Layout -----------------------------------------------------------------

namespace {

// The most times settledMargins asks the margins again.
constexpr int kSettleSteps = 64;

// a and b shrunk in proportion so that they add up to room, when they add
// up to more.
void share(int64_t& a, int64_t& b, int64_t room)
{
    int64_t sum = a + b;
    if (sum <= room || sum <= 0)
        return;
    int64_t first = int64_t(double(room) * double(a) / double(sum));
    a = first;
    b = room - first;
}

} // namespace

FCPlotArea::Margins FCPlotArea::Margins::sharing(int64_t roomX, int64_t roomY) const
{
    Margins m = *this;
    share(m.left, m.right, roomX);
    share(m.top, m.bottom, roomY);
    return m;
}

FGRect FCPlotArea::Margins::inside(FGRect const& strips) const
{
    int64_t il = int64_t(strips.xmin) + left;
    int64_t ir = int64_t(strips.xmax) - right;
    int64_t it = int64_t(strips.ymin) + top;
    int64_t ib = int64_t(strips.ymax) - bottom;
    if (ir - il < 1)
        ir = il + 1;
    if (ib - it < 1)
        ib = it + 1;
    return FGRect(fcSaturate(il), fcSaturate(ir), fcSaturate(it), fcSaturate(ib));
}

void FCPlotArea::giveRooms(Margins const& rooms)
{
    FCHAxis* horizontal[2] = {&hAxis1, &hAxis2};
    for (FCHAxis* axis : horizontal) {
        axis->labelRoom = fcSaturate(axis->marginBottom >= axis->marginTop ? rooms.bottom : rooms.top);
        axis->roomBefore = fcSaturate(rooms.left);
        axis->roomAfter = fcSaturate(rooms.right);
    }
    FCVAxis* vertical[2] = {&vAxis1, &vAxis2};
    for (FCVAxis* axis : vertical) {
        axis->labelRoom = fcSaturate(axis->marginLeft >= axis->marginRight ? rooms.left : rooms.right);
        axis->roomBefore = fcSaturate(rooms.top);
        axis->roomAfter = fcSaturate(rooms.bottom);
    }
}

void FCPlotArea::crossings(FCVAxis** h1, FCVAxis** h2, FCHAxis** v1, FCHAxis** v2)
{
    bool usedH1 = hAxis1.plots.count > 0;
    bool usedH2 = hAxis2.plots.count > 0;
    bool usedV1 = vAxis1.plots.count > 0;
    bool usedV2 = vAxis2.plots.count > 0;
    *h1 = usedV1 ? &vAxis1 : (usedV2 ? &vAxis2 : &vAxis1);
    *h2 = usedV2 ? &vAxis2 : (usedV1 ? &vAxis1 : &vAxis2);
    *v1 = usedH1 ? &hAxis1 : (usedH2 ? &hAxis2 : &hAxis1);
    *v2 = usedH2 ? &hAxis2 : (usedH1 ? &hAxis1 : &hAxis2);
}

FCAxis* FCPlotArea::crossingOf(FCAxis const* axis)
{
    Slot all[4];
    axisSlots(all);
    for (Slot const& slot : all) {
        if (slot.axis == axis)
            return slot.crossing;
    }
    return nullptr;
}

FCPlotArea::Margins FCPlotArea::fitMargins(FGRect const& strips)
{
    Margins margins = {0, 0, 0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        giveLineRooms(strips);
        fitLabels();
        margins = settledMargins(strips);
    }
    return margins;
}

FCPlotArea::Margins FCPlotArea::settledMargins(FGRect const& strips)
{
    // The end labels of a narrower plot reach further past its ends: the
    // margins asked around the plot they leave are asked again until they
    // stay. They move one way only, by less each time, and settle.
    Margins margins = axisMargins();
    inner = margins.inside(strips);
    for (int i = 0; i < kSettleSteps; ++i) {
        Margins again = axisMargins();
        if (again.left == margins.left && again.right == margins.right && again.top == margins.top
            && again.bottom == margins.bottom)
            break;
        margins = again;
        inner = margins.inside(strips);
    }
    return margins;
}

void FCPlotArea::fitLabels()
{
    Slot all[4];
    axisSlots(all);
    for (int i : {2, 3, 0, 1}) {
        if (all[i].used)
            all[i].axis->fitLabels();
    }
}

FCPlotArea::Margins FCPlotArea::axisMargins()
{
    bool usedH1 = hAxis1.plots.count > 0;
    bool usedH2 = hAxis2.plots.count > 0;
    bool usedV1 = vAxis1.plots.count > 0;
    bool usedV2 = vAxis2.plots.count > 0;
    FCVAxis *crossH1, *crossH2;
    FCHAxis *crossV1, *crossV2;
    crossings(&crossH1, &crossH2, &crossV1, &crossV2);
    FGRect current = inner;
    int32_t marginL = 0, marginR = 0, marginT = 0, marginB = 0;
    auto take = [&](int32_t ml, int32_t mr, int32_t mt, int32_t mb) {
        marginL = ml > marginL ? ml : marginL;
        marginR = mr > marginR ? mr : marginR;
        marginT = mt > marginT ? mt : marginT;
        marginB = mb > marginB ? mb : marginB;
    };
    if (usedH1) {
        hAxis1.computeMargins(current, crossH1);
        take(hAxis1.marginLeft, hAxis1.marginRight, hAxis1.marginTop, hAxis1.marginBottom);
    }
    if (usedH2) {
        hAxis2.computeMargins(current, crossH2);
        take(hAxis2.marginLeft, hAxis2.marginRight, hAxis2.marginTop, hAxis2.marginBottom);
    }
    if (usedV1) {
        vAxis1.computeMargins(current, crossV1);
        take(vAxis1.marginLeft, vAxis1.marginRight, vAxis1.marginTop, vAxis1.marginBottom);
    }
    if (usedV2) {
        vAxis2.computeMargins(current, crossV2);
        take(vAxis2.marginLeft, vAxis2.marginRight, vAxis2.marginTop, vAxis2.marginBottom);
    }
    return Margins{marginL, marginR, marginT, marginB};
}

void FCPlotArea::axisSlots(Slot out[4])
{
    FCVAxis *crossH1, *crossH2;
    FCHAxis *crossV1, *crossV2;
    crossings(&crossH1, &crossH2, &crossV1, &crossV2);
    out[0] = Slot{&hAxis1, crossH1, hAxis1.plots.count > 0};
    out[1] = Slot{&hAxis2, crossH2, hAxis2.plots.count > 0};
    out[2] = Slot{&vAxis1, crossV1, vAxis1.plots.count > 0};
    out[3] = Slot{&vAxis2, crossV2, vAxis2.plots.count > 0};
}

void FCPlotArea::giveLineRoom(Slot const& slot, FGRect const& strips)
{
    FCAxis* axis = slot.axis;
    axis->labelRoom = fcSaturate(axis->lineRoom(slot.crossing, strips));
    axis->roomBefore = 0;
    axis->roomAfter = 0;
}

void FCPlotArea::giveLineRooms(FGRect const& strips)
{
    Slot all[4];
    axisSlots(all);
    for (Slot const& slot : all) {
        FCAxis* axis = slot.axis;
        if (slot.used && !axis->labelsOutside && axis->labelsAtLine(slot.crossing))
            giveLineRoom(slot, strips);
    }
}

bool FCPlotArea::drawsPastLine(Slot const& slot, FCData* data) const
{
    FCAxis const* axis = slot.axis;
    for (int i = 0; i < axis->plots.count; ++i) {
        FCPlot const* plot = axis->plots.data[i];
        FCAxis const* values = plot ? plot->valueAxis : nullptr;
        double lo = 0, hi = 0;
        if (!values || !values->style || values->horizontal == axis->horizontal
            || !plot->drawnValueRange(data, &lo, &hi))
            continue;
        // The positions run one way with the values: the span reaches past
        // the line where one of its ends does.
        if (axis->pastLine(slot.crossing, values->valuePosition(lo)) > 0
            || axis->pastLine(slot.crossing, values->valuePosition(hi)) > 0)
            return true;
    }
    return false;
}

void FCPlotArea::chooseLabelSides(FGRect const& strips, FCData* data)
{
    Slot all[4];
    axisSlots(all);
    for (Slot const& slot : all) {
        FCAxis* axis = slot.axis;
        axis->labelsOutside = false;
        if (!slot.used || !axis->categoryAxis || !axis->labelsAtLine(slot.crossing))
            continue;
        // Beside the line the names would cross the columns, bars, lines
        // or areas drawn there.
        if (drawsPastLine(slot, data)) {
            axis->labelsOutside = true;
            continue;
        }
        int32_t edge = axis->labelRoom;
        int32_t before = axis->roomBefore;
        int32_t after = axis->roomAfter;
        // The names as they fit beside the line, then, where they give way
        // there, as they would fit at the edge; the fitting that follows is
        // made for the side chosen.
        giveLineRoom(slot, strips);
        axis->fitLabels();
        if (!axis->givingWay)
            continue;
        NamesStanding atLine = standingOf(*axis);
        axis->labelRoom = edge;
        axis->roomBefore = before;
        axis->roomAfter = after;
        axis->fitLabels();
        axis->labelsOutside = standingOf(*axis).betterThan(atLine);
    }
}

void FCPlotArea::layout(FCData* data)
{
    assignAxes();
    for (int i = 0; i < plots.count; ++i)
        plots.data[i]->prepareData(data);

    bool usedH1 = hAxis1.plots.count > 0;
    bool usedH2 = hAxis2.plots.count > 0;
    bool usedV1 = vAxis1.plots.count > 0;
    bool usedV2 = vAxis2.plots.count > 0;

    FCVAxis *crossH1, *crossH2;
    FCHAxis *crossV1, *crossV2;
    crossings(&crossH1, &crossH2, &crossV1, &crossV2);

    Slot slots[4];
    axisSlots(slots);

    if (usedH1)
        hAxis1.prepareScale(data, &hAxis1.plots, crossH1, !usedH2 && usedV1 && usedV2);
    if (usedH2)
        hAxis2.prepareScale(data, &hAxis2.plots, crossH2, false);
    if (usedV1)
        vAxis1.prepareScale(data, &vAxis1.plots, crossV1, !usedV2 && usedH1 && usedH2);
    if (usedV2)
        vAxis2.prepareScale(data, &vAxis2.plots, crossV2, false);

    // Sides: a primary axis that meets its crossing axis at the far end
    // moves there, a secondary one that meets it at the near end comes
    // near.
    for (Slot& slot : slots) {
        slot.axis->farSide = !slot.axis->primary;
        if (!slot.used)
            continue;
        if (slot.axis->primary && meetsEnd(*slot.crossing, true, true))
            slot.axis->farSide = true;
        else if (!slot.axis->primary && meetsEnd(*slot.crossing, false, false))
            slot.axis->farSide = false;
    }

    // A secondary axis lying on top of its visible primary is hidden.
    for (int d = 0; d < 2; ++d) {
        Slot& p = slots[2 * d];
        Slot& q = slots[2 * d + 1];
        if (!p.used || !q.used || !p.axis->style || !p.axis->style->shown)
            continue;
        bool bothNear = meetsEnd(*p.crossing, true, false) && meetsEnd(*q.crossing, false, false);
        bool bothFar = meetsEnd(*p.crossing, true, true) && meetsEnd(*q.crossing, false, true);
        if (bothNear || bothFar)
            q.axis->shown = false;
    }

    for (Slot& slot : slots) {
        if (slot.used)
            slot.axis->measureTitle();
    }

    // Title strips along the element rectangle. A title's gap lies across
    // its axis: held to the chart's height for a horizontal axis, its width
    // for a vertical one.
    FCChartAreaStyle const* chart = chartArea ? chartArea->style : nullptr;
    int64_t l = left, r = right, t = top, b = bottom;
    for (Slot& slot : slots) {
        FCAxis* axis = slot.axis;
        if (!slot.used || axis->title.isEmpty())
            continue;
        int64_t w = axis->titleWidth;
        int64_t h = axis->titleHeight;
        int64_t gap = axis->style ? axis->style->titleGap : 0;
        if (chart)
            gap = fcHoldToChart(gap, axis->horizontal ? chart->height : chart->width);
        if (axis->horizontal && axis->primary) {
            axis->titleRect.ymin = fcSaturate(b - h);
            axis->titleRect.ymax = fcSaturate(b - 1);
            b -= h + gap;
        } else if (axis->horizontal) {
            axis->titleRect.ymin = fcSaturate(t);
            axis->titleRect.ymax = fcSaturate(t + h - 1);
            t += h + gap;
        } else if (axis->primary) {
            axis->titleRect.xmin = fcSaturate(l);
            axis->titleRect.xmax = fcSaturate(l + w - 1);
            l += w + gap;
        } else {
            axis->titleRect.xmin = fcSaturate(r - w);
            axis->titleRect.xmax = fcSaturate(r - 1);
            r -= w + gap;
        }
    }
    FGRect strips(fcSaturate(l), fcSaturate(r), fcSaturate(t), fcSaturate(b));
    inner = strips;
    settling = true;
    settlingStrips = strips;

    // The plot keeps a share of the chart; the axis labels may take the
    // rest of the strips (each direction's room), and give way when they
    // would take more, meet or shrink below the least readable size.
    int64_t leastWidth = chart ? int64_t(chart->width) / kFCPlotShare : 0;
    int64_t leastHeight = chart ? int64_t(chart->height) / kFCPlotShare : 0;
    int64_t roomX = int64_t(strips.xmax) - strips.xmin + 1 - leastWidth;
    int64_t roomY = int64_t(strips.ymax) - strips.ymin + 1 - leastHeight;
    roomX = roomX > 0 ? roomX : 0;
    roomY = roomY > 0 ? roomY : 0;
    Margins whole = {roomX, roomX, roomY, roomY};
    giveRooms(whole);
    chooseLabelSides(strips, data);
    Margins margins = fitMargins(strips);
    bool crowded = false;
    for (Slot& slot : slots)
        crowded = crowded || (slot.used && slot.axis->labelsCrowded());
    if (margins.left + margins.right > roomX || margins.top + margins.bottom > roomY || crowded) {
        // Each side takes its part of the room, in proportion to what its
        // labels asked for, where its direction's labels asked for more
        // than the room; else the room the other side leaves, so that
        // labels that gave way can take it (names turned to show whole).
        // The labels are fitted into it.
        Margins shared = margins.sharing(roomX, roomY);
        Margins rooms = shared;
        if (margins.left + margins.right <= roomX) {
            rooms.left = roomX - margins.right;
            rooms.right = roomX - margins.left;
        }
        if (margins.top + margins.bottom <= roomY) {
            rooms.top = roomY - margins.bottom;
            rooms.bottom = roomY - margins.top;
        }
        giveRooms(rooms);
        inner = shared.inside(strips);
        margins = fitMargins(strips).sharing(roomX, roomY);
        inner = margins.inside(strips);
        // The last fitting is made in the plot rectangle the labels are
        // placed against, within the margins it leaves; where it takes less
        // of them (names that gave way further than the fitting before),
        // the plot takes the rest back. Labels that fit a plot keep their
        // room along it in a wider one.
        giveRooms(margins);
        giveLineRooms(strips);
        fitLabels();
        Margins taken = axisMargins();
        margins.left = taken.left < margins.left ? taken.left : margins.left;
        margins.right = taken.right < margins.right ? taken.right : margins.right;
        margins.top = taken.top < margins.top ? taken.top : margins.top;
        margins.bottom = taken.bottom < margins.bottom ? taken.bottom : margins.bottom;
        inner = margins.inside(strips);
    }
    // Labels beside a line inside the plot that reach past the edge of the
    // plot rectangle's final strips (the line moved with the last margins)
    // are fitted once more, into the room the line now leaves.
    for (Slot& slot : slots) {
        FCAxis* axis = slot.axis;
        if (!slot.used || axis->labelsOutside || !axis->labelsAtLine(slot.crossing))
            continue;
        if (axis->labelReach() <= axis->lineRoom(slot.crossing, strips))
            continue;
        giveLineRoom(slot, strips);
        axis->fitLabels();
    }

    settling = false;

    // Titles centred along their axes, each cut to the side of the plot it
    // names: within it, no title reaches another's strip.
    for (Slot& slot : slots) {
        FCAxis* axis = slot.axis;
        if (!slot.used || axis->title.isEmpty())
            continue;
        axis->cutTitle(axis->horizontal ? int64_t(inner.xmax) - inner.xmin + 1 : int64_t(inner.ymax) - inner.ymin + 1);
        if (axis->horizontal) {
            int64_t l0 = (int64_t(inner.xmin) + inner.xmax) / 2 - axis->titleWidth / 2;
            axis->titleRect.xmin = fcSaturate(l0);
            axis->titleRect.xmax = fcSaturate(l0 + axis->titleWidth - 1);
        } else {
            int64_t t0 = (int64_t(inner.ymin) + inner.ymax) / 2 - axis->titleHeight / 2;
            axis->titleRect.ymin = fcSaturate(t0);
            axis->titleRect.ymax = fcSaturate(t0 + axis->titleHeight - 1);
        }
    }

    if (usedH1)
        hAxis1.placeAxis(crossH1);
    if (usedH2)
        hAxis2.placeAxis(crossH2);
    if (usedV1)
        vAxis1.placeAxis(crossV1);
    if (usedV2)
        vAxis2.placeAxis(crossV2);
    for (Slot& slot : slots) {
        if (slot.used)
            slot.axis->placeLabels(slot.crossing);
    }
}

// --- Drawing ----------------------------------------------------------------

void FCPlotArea::buildBackground(FGScene* scene, bool animate)
{
    delete background;
    background = nullptr;
    if (!style || !scene)
        return;
    bool borderOn = style->border.kind != 0 && style->border.width != 0;
    if (style->fill.type != kFCFillNone || borderOn) {
        background = new FGNode();
        FGShape* shape = background ? background->getShape(scene) : nullptr;
        if (shape) {
            int64_t w = int64_t(inner.xmax) - inner.xmin;
            int64_t h = int64_t(inner.ymax) - inner.ymin;
            fcDrawRect(*shape, FGPoint(0, 0), FGPoint(fcSaturate(w), fcSaturate(h)), &style->fill, &style->border);
        }
    }

    FCHAxis* h = hAxis1.plots.count > 0 ? &hAxis1 : (hAxis2.plots.count > 0 ? &hAxis2 : nullptr);
    FCVAxis* v = vAxis1.plots.count > 0 ? &vAxis1 : (vAxis2.plots.count > 0 ? &vAxis2 : nullptr);
    gridLines[1].build(this, h, v, scene, animate);
    gridLines[0].build(this, h, v, scene, animate);

    if (animate && style->animKind == 2) {
        float start = style->animStart;
        float end = style->animEnd;
        auto fade = [start, end](FGNode* node) {
            if (node) {
                node->showFrom(start);
                node->animateAlpha(start, 0.0f, end, 1.0f);
            }
        };
        fade(background);
        for (FCGridLine& grid : gridLines) {
            for (int i = 0; i < grid.bands.count; ++i)
                fade(grid.bands.data[i]);
            for (int i = 0; i < grid.lines.count; ++i)
                fade(grid.lines.data[i]);
        }
    }
}

void FCPlotArea::build(FCData* data, FGScene* scene, bool animate, bool interactive)
{
    buildBackground(scene, animate);
    FCAxis* axes[4] = {&hAxis1, &hAxis2, &vAxis1, &vAxis2};
    for (FCAxis* axis : axes) {
        if (axis->plots.count > 0)
            axis->draw(scene, animate, interactive);
    }
    labelSpacing.clear();
    for (int i = 0; i < plots.count; ++i) {
        if (builds(plots.data[i]))
            plots.data[i]->build(data, scene, animate, interactive);
    }
    // Every plot's labels are known only now: a column plot's labels meet
    // a line plot's as they meet each other.
    labelSpacing.setApart(inner, scene ? scene->duration : 0.0f);
}

int64_t FCPlotArea::leastMovieDepths(FCData* data, bool animate)
{
    int64_t sum = 0;
    for (int i = 0; i < plots.count; ++i) {
        if (builds(plots.data[i]))
            sum += plots.data[i]->leastMovieDepths(data, animate);
    }
    return sum;
}

bool FCPlotArea::builds(FCPlot const* plot)
{
    FCPlotStyle const* ps = plot->style;
    return ps && !(ps->usesVerticalAxis && !plot->vAxis) && !(ps->usesHorizontalAxis && !plot->hAxis);
}

namespace {

// Opens a new clip layer over the plot rectangle (inclusive) as the scene's
// layer, kept in layers; nothing is opened when it cannot be made, and the
// plots then draw unclipped.
void beginClipLayer(FGScene* scene, FCNodesArray& layers, FGRect const& inner)
{
    FGNode* layer = layers.addNode();
    if (!layer)
        return;
    if (!layer->setClipBox(scene, inner)) {
        layers.remove(layer);
        delete layer;
        return;
    }
    layer->tag = 9;
    scene->beginLayer(layer);
}

// Ends the scene's layer; a layer that holds nothing leaves the scene.
void endClipLayer(FGScene* scene)
{
    FGNode* layer = scene->layer;
    scene->endLayer();
    if (layer && layer->children.count == 0)
        layer->removeFromParent();
}

} // namespace

void FCPlotArea::addToScene(FGScene* scene, ZBTArray<FCPlot*>& order, FCAnnotsList* annotations,
                            int* annotationCounter)
{
    order.clear();
    deleteClipLayers();
    if (!scene)
        return;
    if (background) {
        background->position.setConstant();
        background->position.value = ZBVector2T<float>(float(inner.xmin), float(inner.ymin));
        background->tag = 8;
        scene->addChild(background);
    }
    addAnnotationLayer(annotations, scene, -29, annotationCounter);

    gridLines[0].bands.addToScene(scene, 11, -1);
    gridLines[1].bands.addToScene(scene, 12, -1);
    gridLines[0].lines.addToScene(scene, 11, -1);
    gridLines[1].lines.addToScene(scene, 12, -1);
    addAnnotationLayer(annotations, scene, -28, annotationCounter);

    ZBTArray<FCPlot*> below;
    ZBTArray<FCPlot*> above;
    collectGroup(plots, kBelowAxes, int(sizeof kBelowAxes / sizeof kBelowAxes[0]), below);
    collectGroup(plots, kAboveAxes, int(sizeof kAboveAxes / sizeof kAboveAxes[0]), above);
    for (int i = 0; i < below.count; ++i)
        order.append(below.data[i]);
    for (int i = 0; i < above.count; ++i)
        order.append(above.data[i]);

    FCChartSelRep* reps = getChartSelRep();
    if (reps) {
        // The series of the plots in drawing order, reversed: the top-most
        // series first.
        reps->seriesOrder.clear();
        for (int p = order.count - 1; p >= 0; --p) {
            ZBTArray<int> const& series = order.data[p]->style->seriesIndices;
            for (int k = series.count - 1; k >= 0; --k)
                reps->seriesOrder.append(series.data[k]);
        }
    }

    beginClipLayer(scene, clipLayers, inner);
    for (int i = 0; i < below.count; ++i) {
        below.data[i]->addToScenePass1(scene);
        below.data[i]->addToScenePass2(scene);
    }
    endClipLayer(scene);
    addAnnotationLayer(annotations, scene, -27, annotationCounter);

    FCAxis* axes[4] = {&hAxis1, &hAxis2, &vAxis1, &vAxis2};
    for (FCAxis* axis : axes) {
        if (axis->plots.count > 0)
            axis->addToScene(scene);
    }
    for (int i = 0; i < below.count; ++i)
        below.data[i]->addToScenePass3(scene);
    addAnnotationLayer(annotations, scene, -26, annotationCounter);

    for (int i = 0; i < above.count; ++i) {
        beginClipLayer(scene, clipLayers, inner);
        above.data[i]->addToScenePass1(scene);
        above.data[i]->addToScenePass2(scene);
        endClipLayer(scene);
        above.data[i]->addToScenePass3(scene);
    }
    addAnnotationLayer(annotations, scene, -25, annotationCounter);
}

void FCPlotArea::addLabelsToScene(FGScene* scene, ZBTArray<FCPlot*> const& order, FCAnnotsList* annotations,
                                  int* annotationCounter)
{
    if (!scene)
        return;
    FCAxis* axes[4] = {&hAxis1, &hAxis2, &vAxis1, &vAxis2};
    for (FCAxis* axis : axes) {
        if (axis->plots.count > 0)
            axis->addLabelsToScene(scene);
    }
    addAnnotationLayer(annotations, scene, -22, annotationCounter);
    for (int i = 0; i < order.count; ++i)
        order.data[i]->addLabelsToScene(scene);
    addAnnotationLayer(annotations, scene, -23, annotationCounter);
}
