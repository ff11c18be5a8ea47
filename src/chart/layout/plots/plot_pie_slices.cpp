// The pie's slices: per value a closed outline (a wedge, or a ring sector
// when the ring does not reach the centre) at 64 arc segments a turn, its
// fill, shadow and outline line, and its selection outlines.
#include <cmath>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/document/chart_data.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plots/plot_pie.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// Arc segments of a full turn.
constexpr float kTurnSegments = 64.0f;

// The largest hole and explosion, percent: a ring keeps some width and a
// slice stays attached to its centre.
constexpr int32_t kMaxPercent = 99;

// This form returns a at t = 0 and b at t = 1 without rounding error, so the outermost ring ends
// at R itself.
float lerp(float a, float b, float t)
{
    return (1.0f - t) * a + t * b;
}

// The points of an arc at radius r from angle a to b around the offset
// centre (ox, oy), segs segments, a point equal to the previous one
// dropped (the list starts empty). A radius of exactly 0 gives the centre
// alone. Widens the box (xmin, ymin, xmax, ymax).
void addArc(ZBTArray<FGPoint>& out, float r, float a, float b, int segs, int32_t ox, int32_t oy, int32_t box[4])
{
    for (int k = 0; k <= segs; ++k) {
        // The end points use a and b directly, so slices that share an angle also share the point
        // there and leave no gap.
        float angle = k == 0 ? a : k == segs ? b : lerp(a, b, float(k) / float(segs));
        FGPoint p(fcPieNear(r * std::cos(angle)) + ox, fcPieNear(r * std::sin(angle)) + oy);
        // On a small radius neighbouring points can round to the same place, and a repeat would
        // make an edge of no length.
        if (out.count == 0 || !(p == out.data[out.count - 1])) {
            if (out.append(p)) {
                box[0] = p.x < box[0] ? p.x : box[0];
                box[1] = p.y < box[1] ? p.y : box[1];
                box[2] = p.x > box[2] ? p.x : box[2];
                box[3] = p.y > box[3] ? p.y : box[3];
            }
        }
        if (r == 0.0f)
            break;
    }
}

// The closed path of points as straight edges, moved by (dx, dy).
void drawPath(FGShape* shape, ZBTArray<FGPoint> const& points, int32_t dx, int32_t dy)
{
    if (!shape)
        return;
    // No closing edge is added here; the caller's list has to end with its first point.
    for (int i = 1; i < points.count; ++i) {
        FGPoint const& a = points.data[i - 1];
        FGPoint const& b = points.data[i];
        shape->addEdge(FGPoint(a.x + dx, a.y + dy), FGPoint(b.x + dx, b.y + dy));
    }
}

// Appends fill to the shape's fill styles and makes it the pen's fill.
void useFill(FGShape* shape, FGFillStyle const& fill)
{
    if (!shape)
        return;
    if (!shape->fillStyles.append(fill))
        shape->incomplete = true;
    // Fill numbers start at 1, so the count after appending is the number of the new fill.
    shape->penFill0 = shape->fillStyles.count;
    shape->dirty = true;
}

// The pairs of consecutive points of list appended to out.
void addPairs(ZBTArray<FGPoint>& out, ZBTArray<FGPoint> const& list)
{
    // Four points become three edges, stored as six entries.
    for (int i = 1; i < list.count; ++i) {
        out.append(list.data[i - 1]);
        out.append(list.data[i]);
    }
}

} // namespace

int32_t FCPlotPie::holePercent() const
{
    int32_t hole = pieStyle ? pieStyle->holeSize : 0;
    return hole < 0 ? 0 : hole > kMaxPercent ? kMaxPercent : hole;
}

// Expects collectValues to have filled pieValues in the order of list. Each series becomes a ring
// from the hole outward, and each value a closed path around the origin, shifted by its explosion.
// Nodes are also recorded per slice, which is how layout places them and animateSlices moves them.
void FCPlotPie::buildSlices(FGScene* scene, FCData* data, ZBTArray<FCDataSeries*>& list, int radius, float explode,
                            bool animate, bool interactive)
{
    // Cleared ahead of the checks, so a build that stops early leaves no nodes of the previous
    // one.
    nodes.clear();
    labelNodes.clear();
    if (!scene || !plotArea || !pieStyle)
        return;

    // Takes off the explosion room: radius 2000 and explode 0.25 give R = 1600, and a slice moved
    // out by 400 reaches 2000 again.
    int32_t R = fcPieNear(float(radius) / (explode + 1.0f));
    if (R < kFCPieMinOuterRadius)
        R = kFCPieMinOuterRadius;
    float H = float(holePercent()) / 100.0f * float(R);

    FCChartSelRep* selection = getChartSelRep();
    FGRect const rect = plotArea->inner;
    int32_t cx = int32_t((int64_t(rect.xmin) + rect.xmax) / 2);
    int32_t cy = int32_t((int64_t(rect.ymin) + rect.ymax) / 2);

    int n = list.count < pieValues.count ? list.count : pieValues.count;
    if (n == 0)
        return;
    ZBTArray<FGPoint> A;
    ZBTArray<FGPoint> B;
    ZBTArray<FGPoint> P;
    ZBTArray<FGPoint> S;
    ZBTArray<FGPoint> marks;
    for (int s = 0; s < n; ++s) {
        FCDataSeries* series = list.data[s];
        ZBTArray<PieValue>* values = pieValues.data[s];
        FCSeriesStyle* seriesStyle = series ? getSeriesStyle(series->index) : nullptr;
        // The record is stored even if the series has no values or style, which keeps the indexes
        // of sliceSeries and pieValues in step. If storing fails, it is deleted here because
        // nothing else owns it.
        SeriesNodes* record = series ? new SeriesNodes(series->index) : nullptr;
        if (record && !sliceSeries.append(record)) {
            delete record;
            record = nullptr;
        }
        if (!record || !values || !seriesStyle)
            continue;
        FCSeriesSelRep* seriesRep = selection ? selection->getSeriesRep(series->index) : nullptr;
        // Rings share the space between hole and R equally. H 800, R 1600 and two rings give 800
        // to 1200 and 1200 to 1600.
        float rIn = lerp(H, float(R), float(s) / float(n));
        float rOut = lerp(H, float(R), float(s + 1) / float(n));

        for (int j = 0; j < values->count; ++j) {
            PieValue& v = values->data[j];
            // A value that draws nothing still gets a slice, as animateSlices looks up its angle
            // by position.
            SliceNodes* slice = new SliceNodes();
            if (slice && !record->slices.append(slice)) {
                delete slice;
                slice = nullptr;
            }
            if (!slice)
                continue;
            FCPieValueStyle& look = seriesStyle->getValueStyle(v.index)->pie;

            float e = float(look.explodePercent) / 100.0f;
            if (e < 0.0f)
                e = 0.0f;
            if (!(e < 0.99f))
                e = 0.99f;
            // Inner rings stay in place, since a slice moved outward would run into the next ring.
            if (s < n - 1)
                e = 0.0f;
            int32_t d = fcPieNear(float(R) * e);
            v.offsetX = fcPieNear(float(d) * std::cos(v.midAngle));
            v.offsetY = fcPieNear(float(d) * std::sin(v.midAngle));
            // The box starts at the shifted centre, so a fill stretched over it spans from there
            // even for a ring sector.
            int32_t box[4] = {v.offsetX, v.offsetY, v.offsetX, v.offsetY};

            // A quarter turn gives 16 segments, and a sliver still gets one.
            int segs = fcPieNear(std::fabs(v.endAngle - v.startAngle) / kTwoPi * kTurnSegments);
            if (segs < 1)
                segs = 1;
            // A sweep that is not finite cannot come from collectValues;
            // hold the count to one turn all the same.
            if (segs > int(kTurnSegments))
                segs = int(kTurnSegments);

            A.count = 0;
            B.count = 0;
            P.count = 0;
            // The inner arc runs forward and the outer one back, so joining them and repeating the
            // first point closes the path. With rIn 0 the inner arc is a single point and the path
            // is a wedge.
            addArc(A, rIn, v.startAngle, v.endAngle, segs, v.offsetX, v.offsetY, box);
            addArc(B, rOut, v.endAngle, v.startAngle, segs, v.offsetX, v.offsetY, box);
            for (int i = 0; i < A.count; ++i)
                P.append(A.data[i]);
            for (int i = 0; i < B.count; ++i)
                P.append(B.data[i]);
            if (A.count > 0)
                P.append(A.data[0]);

            if (seriesRep) {
                FCElementSelRep* valueRep = seriesRep->getValueRep(v.index);
                if (valueRep) {
                    // P already contains the explosion offset, so it is placed at the plain
                    // centre. The marks are computed without it and have it added to their centre.
                    valueRep->addPolygonAt(FGPoint(cx, cy), P, 1);
                    float mid = (v.startAngle + v.endAngle) * 0.5f;
                    // Three marks on the inner arc, then three on the outer in reverse. On a wedge
                    // the first three coincide.
                    float const angles[6] = {v.startAngle, mid, v.endAngle, v.endAngle, mid, v.startAngle};
                    marks.count = 0;
                    for (int i = 0; i < 6; ++i) {
                        float r = i < 3 ? rIn : rOut;
                        marks.append(FGPoint(fcPieNear(r * std::cos(angles[i])), fcPieNear(r * std::sin(angles[i]))));
                    }
                    valueRep->addPolygonAt(FGPoint(cx + v.offsetX, cy + v.offsetY), marks, 2);
                }
            }

            bool filled = look.fill.type != kFCFillNone;
            if (filled) {
                FGNode* fillNode = nodes.addShapeNode(scene);
                FGShape* shape = fillNode ? fillNode->getShape(scene) : nullptr;
                if (fillNode) {
                    slice->fills.append(fillNode);
                    slice->nodes.append(fillNode);
                }
                if (shape) {
                    // A radial fill is centred on the shifted centre with the full radius R, so
                    // rings share one scale. Other fills stretch over the slice's own box.
                    if (look.fill.type == kFCFillRadial) {
                        FGFillStyle fill;
                        look.fill.getFGFillStyle(FGPoint(v.offsetX, v.offsetY), R, fill);
                        useFill(shape, fill);
                    } else {
                        look.fill.addToShape(*shape, FGPoint(box[0], box[1]), FGPoint(box[2], box[3]));
                    }
                    drawPath(shape, P, 0, 0);
                }
            }

            S.count = 0;
            // S holds separate edges as pairs of points; by default they are the whole path.
            addPairs(S, P);

            int32_t effect = look.effect.kind;
            if (filled && (effect == kFCEffectShadow || effect == kFCEffectHardShadow)) {
                FGNode* shadowNode = nodes.addShapeNode(scene);
                FGShape* shape = shadowNode ? shadowNode->getShape(scene) : nullptr;
                if (shadowNode) {
                    slice->shadows.append(shadowNode);
                    slice->nodes.append(shadowNode);
                }
                if (shape) {
                    FCFillStyle shade;
                    shade.type = kFCFillSolid;
                    shade.color = look.effect.color;
                    // The local style is prepared before its movieFill is read below.
                    shade.prepare(scene->lib);
                    useFill(shape, shade.movieFill);
                    drawPath(shape, P, look.effect.offsetX, look.effect.offsetY);
                }
            }

            // Mode 1 keeps the two arcs and drops the straight sides.
            if (look.outlineMode == 1) {
                S.count = 0;
                addPairs(S, A);
                addPairs(S, B);
            } else if (look.outlineMode == 2) {
                // Mode 2 keeps the straight sides: inner to outer at the end angle, then outer to
                // inner at the start angle.
                S.count = 0;
                if (A.count > 0 && B.count > 0) {
                    S.append(A.data[A.count - 1]);
                    S.append(B.data[0]);
                    S.append(B.data[B.count - 1]);
                    S.append(A.data[0]);
                }
            }
            // The line may add several nodes. Those past this mark are copied to the slice, or
            // they would be neither placed nor animated with it.
            int before = nodes.count;
            look.drawShapeWithLine(look.line, scene, S, &nodes, &slice->shadows, &slice->outlines);
            for (int i = before; i < nodes.count; ++i)
                slice->nodes.append(nodes.data[i]);

            // Comes after the copying above, so the button that buildLabel adds to nodes stays out
            // of slice->nodes. Its records already contain the pie centre, and layout would
            // otherwise move it a second time.
            buildLabel(scene, data, series, seriesStyle, v, slice, seriesRep, P, d, rIn, rOut, cx, cy, n, animate,
                       interactive);
        }
    }
}
