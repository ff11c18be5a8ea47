#include "chart/layout/grid_line.h"

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/annotations/selection/selection.h"
#include "chart/layout/axis.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/grid_line_style.h"
#include "chart/styles/line_style.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"

namespace {

// A closing position is added when the axis end lies further than this
// beyond the last tick position, twips.
constexpr int64_t kClosingGap = 40;
// Lines this close to a visible plot-area border are left to the border.
constexpr int64_t kBorderSnap = 19;

bool lineDrawable(FCGridLineStyle const& style)
{
    return style.line.fill.type != kFCFillNone && style.line.width != 0;
}

bool bandsWanted(FCGridLineStyle const& style)
{
    return style.bandFill1.type != kFCFillNone || style.bandFill2.type != kFCFillNone;
}

// Whether the grid of this style may draw anything against axis.
bool drawsAgainst(FCGridLineStyle const* style, FCAxis const* axis)
{
    if (!style || !axis || !axis->style)
        return false;
    if (!style->majorLines && !style->minorLines)
        return false;
    if (!lineDrawable(*style) && !bandsWanted(*style))
        return false;
    return axis->plots.count > 0 && axis->style->tickCount > 0;
}

} // namespace

FCGridLine::FCGridLine(int kind_) : kind(kind_), style(nullptr) {}

FCGridLine::~FCGridLine() {}

bool FCGridLine::isShown(FCHAxis* hAxis, FCVAxis* vAxis) const
{
    FCAxis const* axis = kind == 1 ? static_cast<FCAxis const*>(vAxis) : static_cast<FCAxis const*>(hAxis);
    return drawsAgainst(style, axis);
}

void FCGridLine::build(FCPlotArea* plotArea, FCHAxis* hAxis, FCVAxis* vAxis, FGScene* scene, bool animate)
{
    (void)animate; // the plot area animates the grid itself
    bands.clear();
    lines.clear();
    FCAxis* axis = kind == 1 ? static_cast<FCAxis*>(vAxis) : static_cast<FCAxis*>(hAxis);
    if (!plotArea || !scene || !drawsAgainst(style, axis))
        return;
    FCAxisStyle const& scale = *axis->style;
    bool vertical = kind == 0; // kind 0 draws vertical lines along x positions

    // R: the plot rectangle; B: R inside half the plot-area border.
    FGRect r = plotArea->inner;
    FGRect b = r;
    bool borderVisible = false;
    if (plotArea->style && plotArea->style->border.kind != 0) {
        int64_t half = plotArea->style->border.width / 2;
        b.xmin = fcSaturate(r.xmin + half);
        b.xmax = fcSaturate(r.xmax - half);
        b.ymin = fcSaturate(r.ymin + half);
        b.ymax = fcSaturate(r.ymax - half);
        borderVisible = plotArea->style->border.width != 0;
    }

    bool drawable = lineDrawable(*style);
    bool wanted = bandsWanted(*style);
    if (drawable && (style->line.fill.type == kFCFillLinear || style->line.fill.type == kFCFillRadial)) {
        // The gradient runs across the lines; prepared again so that the
        // lines of this build already use it.
        style->line.fill.type = kFCFillLinear;
        style->line.fill.direction = vertical ? 1 : 0;
        style->line.prepare(scene->lib);
    }

    // The tick positions of the axis, as the axis draws its ticks, without
    // its reversal.
    FGPoint o = axis->getAxisOrigin();
    int64_t len = axis->getAxisLength();
    ZBTArray<int32_t> positions;
    FCAxis::TickWalk walk(scale);
    while (walk.next()) {
        bool wantedSlot = walk.major ? style->majorLines : style->minorLines && walk.minorCounts();
        if (!wantedSlot)
            continue;
        double f = (walk.value - scale.minimum) / (scale.maximum - scale.minimum);
        int64_t p = vertical ? int64_t(o.x) + fcRoundHalf(double(len) * (walk.value - scale.minimum)
                                                          / (scale.maximum - scale.minimum))
                             : int64_t(o.y) + fcRoundHalf((1.0 - f) * double(len));
        if (!positions.append(fcSaturate(p)))
            return;
    }
    if (positions.count > 0) {
        int64_t last = positions.data[positions.count - 1];
        if (vertical && int64_t(o.x) + len - last > kClosingGap)
            positions.append(fcSaturate(int64_t(o.x) + len));
        else if (!vertical && last - int64_t(o.y) > kClosingGap)
            positions.append(o.y);
    }

    FCChartSelRep* reps = plotArea->getChartSelRep();
    FCElementSelRep* rep = reps ? reps->getFixedRep(kFCSelGridLines + kind) : nullptr;

    // Lines: one record (position, from, to) per kept position.
    int64_t edgeLow = vertical ? r.xmin : r.ymin;
    int64_t edgeHigh = vertical ? r.xmax : r.ymax;
    ZBTArray<int> records;
    for (int i = 0; i < positions.count; ++i) {
        int64_t p = positions.data[i];
        if (borderVisible) {
            int64_t toLow = p - edgeLow < 0 ? edgeLow - p : p - edgeLow;
            int64_t toHigh = p - edgeHigh < 0 ? edgeHigh - p : p - edgeHigh;
            if (toLow <= kBorderSnap || toHigh <= kBorderSnap)
                continue;
        }
        int triple[3] = {int(p), vertical ? r.ymin : r.xmin, vertical ? r.ymax : r.xmax};
        if (!records.append(triple[0]) || !records.append(triple[1]) || !records.append(triple[2]))
            break;
        if (rep) {
            FGPoint from = vertical ? FGPoint(int32_t(p), r.ymin) : FGPoint(r.xmin, int32_t(p));
            FGPoint to = vertical ? FGPoint(int32_t(p), r.ymax) : FGPoint(r.xmax, int32_t(p));
            rep->addLine(from, to, style->line.width, !vertical && wanted ? 2 : 3);
        }
    }
    records.count -= records.count % 3; // a triple cut short by memory is dropped
    if (drawable) {
        FGNode* node = lines.addShapeNode(scene);
        FGShape* shape = node ? node->getShape(scene) : nullptr;
        if (shape && vertical)
            style->line.drawVLines(records, r.ymin, r.ymax, style->dashKind, scene->stage(), *shape);
        else if (shape)
            style->line.drawHLines(records, r.xmin, r.xmax, style->dashKind, scene->stage(), *shape);
    }

    // Bands between neighbouring positions, closing one included, the
    // border not considered; the two fills take turns by pair index.
    if (!wanted || positions.count < 2)
        return;
    for (int i = 0; i + 1 < positions.count; ++i) {
        int64_t p0 = positions.data[i];
        int64_t p1 = positions.data[i + 1];
        if (p0 == p1)
            continue;
        FCFillStyle const& fill = i % 2 == 0 ? style->bandFill1 : style->bandFill2;
        if (fill.type == kFCFillNone)
            continue;
        FGNode* node = bands.addShapeNode(scene);
        FGShape* shape = node ? node->getShape(scene) : nullptr;
        if (!shape)
            continue;
        FGPoint c0 = vertical ? fcPointAt(p0, b.ymin) : fcPointAt(b.xmin, p0);
        FGPoint c1 = vertical ? fcPointAt(p1 - 1, b.ymax) : fcPointAt(b.xmax, p1 - 1);
        fcDrawRect(*shape, c0, c1, &fill, nullptr);
        if (rep && !vertical)
            rep->addRectFromPoints(c0, c1, 1);
    }
}
