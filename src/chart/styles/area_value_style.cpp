/*
 * Keeps the look of an area as line, fill and effect, and turns outline segments into stroke
 * nodes. Copying, comparing, colour changes and the record hand the work to the members in turn,
 * so a new member has to be added to each of those lists. The still drawing calls settle on a line
 * and a segment count and meet in drawShapeCore, the morph ones in drawMorphCore; both end in
 * fcStrokeSegments and differ there in the rule set and the target outline.
 */
#include "chart/styles/area_value_style.h"

#include "chart/styles/color_xform.h"
#include "chart/styles/line_value_style.h"
#include "chart/styles/pie_value_style.h"
#include "chart/styles/value_strokes.h"
#include "io/stream.h"

namespace {

constexpr int32_t kRecordVersion = 1;

// The two sets differ only in the last flag, off for still strokes and on for morphs.
constexpr FCStrokeRules kStillRules = {false, true, false};
constexpr FCStrokeRules kMorphRules = {false, true, true};

} // namespace

FCAreaValueStyle::FCAreaValueStyle()
{
    fill.type = kFCFillSolid;
    fill.color = FCColor(0xE0, 0, 0, 255);
    effect.setNone();
}

// Starts from the default look and then assigns, so copyStyle stays the one place that lists what
// a copy takes.
FCAreaValueStyle::FCAreaValueStyle(FCAreaValueStyle const& other) : FCAreaValueStyle()
{
    *this = other;
}

FCAreaValueStyle& FCAreaValueStyle::operator=(FCAreaValueStyle const& other)
{
    copyStyle(other);
    return *this;
}

void FCAreaValueStyle::copyStyle(FCAreaValueStyle const& other)
{
    line = other.line;
    fill = other.fill;
    effect = other.effect;
}

void FCAreaValueStyle::prepare(FGLib* lib)
{
    line.prepare(lib);
    fill.prepare(lib);
    effect.prepare();
}

int FCAreaValueStyle::isEqual(FCAreaValueStyle const& other) const
{
    if (this == &other)
        return 1;
    // && binds tighter than ?:, so the whole conjunction picks 1 or 0; the first member that
    // differs ends the comparison.
    return line.isEqual(other.line) && fill.isEqual(other.fill) && effect.isEqual(other.effect) ? 1 : 0;
}

void FCAreaValueStyle::setNone()
{
    // Only the switches change: the line keeps its width and colour and the fill its colour, so a
    // later setLineColor shows the line in its old width.
    line.kind = 0;
    fill.type = kFCFillNone;
    effect.setNone();
}

void FCAreaValueStyle::setLineColor(FCColor const& color)
{
    line.kind = 1;
    line.color = color;
    effect.setNone();
}

int FCAreaValueStyle::getAverageColor(FCColor& out) const
{
    return fcFillLineAverageColor(fill, line, out);
}

void FCAreaValueStyle::applyColorXForm(FCColorXForm& xform)
{
    xform.applyToLine(line);
    xform.applyToFill(fill);
    effect.applyColorXForm(xform);
}

void FCAreaValueStyle::scale(float factor)
{
    // Works in place, so the factors of repeated calls multiply: 2 and then 3 leave about six
    // times the first size.
    line.scale(factor);
    effect.scale(factor);
}

void FCAreaValueStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    fill.collectBitmaps(bitmaps);
}

void FCAreaValueStyle::write(ZBOutStreamBase& out) const
{
    // The version goes first because read tests it before it touches a member; the order of the
    // three records after it must match read.
    zbWriteLE32(out, kRecordVersion);
    line.write(out);
    fill.write(out);
    effect.write(out);
}

void FCAreaValueStyle::read(ZBInStreamBase& in)
{
    // A version that is not accepted leaves the whole style as it was.
    if (!fcReadVersion1(in))
        return;
    line.read(in);
    fill.read(in);
    effect.read(in);
}

// --- Drawing ----------------------------------------------------------------

void FCAreaValueStyle::drawShapeCore(FCLineStyle const& withLine, FGScene* scene, FGPoint const* segments,
                                     int count, FCNodesArray* nodes, FCNodesArray* effectNodes,
                                     FCNodesArray* lineNodes)
{
    // Only nodes is required here; the other two lists go on as given.
    if (!nodes)
        return;
    // The null stands for the target outline, which a still stroke lacks. The effect is this
    // style's own even when withLine comes from elsewhere.
    fcStrokeSegments(kStillRules, withLine, effect, scene, segments, nullptr, count,
                     FCStrokeNodes{nodes, effectNodes, lineNodes});
}

void FCAreaValueStyle::drawMorphCore(FGScene* scene, FGPoint const* from, FGPoint const* to, int count,
                                     FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    // Without a target the call would pass the same null that marks a still stroke in
    // drawShapeCore, so it ends here.
    if (!nodes || !to)
        return;
    fcStrokeSegments(kMorphRules, line, effect, scene, from, to, count, FCStrokeNodes{nodes, effectNodes, lineNodes});
}

int FCAreaValueStyle::strokeNodeCount() const
{
    // Counts for the own line, so the result need not fit drawPolygonWithLine or
    // drawPolygonArrayWithLine when they are given another line.
    return fcStrokeNodeCount(kStillRules, line, effect);
}

FCAreaValueStyle& FCAreaValueStyle::drawPolygonWithLine(FCLineStyle const& withLine, FGScene* scene,
                                                        FGPoint const* segments, int count, FCNodesArray* nodes,
                                                        FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    drawShapeCore(withLine, scene, segments, count, nodes, effectNodes, lineNodes);
    return *this;
}

FCAreaValueStyle& FCAreaValueStyle::drawPolygonArrayWithLine(FCLineStyle const& withLine, FGScene* scene,
                                                             ZBTArray<FGPoint> const& points, FCNodesArray* nodes,
                                                             FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    drawShapeCore(withLine, scene, points.data, fcSegmentCount(points), nodes, effectNodes, lineNodes);
    return *this;
}

FCAreaValueStyle& FCAreaValueStyle::drawPolygon(FGScene* scene, ZBTArray<FGPoint> const& points, int count,
                                                FCNodesArray* nodes, FCNodesArray* effectNodes,
                                                FCNodesArray* lineNodes)
{
    // The count is capped by the array: with 6 points, which make 3 segments, a count of 5 draws
    // 3.
    drawShapeCore(line, scene, points.data, fcSegmentCountWithin(points, count), nodes, effectNodes, lineNodes);
    return *this;
}

FCAreaValueStyle& FCAreaValueStyle::drawPolygonArray(FGScene* scene, ZBTArray<FGPoint> const& points,
                                                     FCNodesArray* nodes, FCNodesArray* effectNodes,
                                                     FCNodesArray* lineNodes)
{
    drawShapeCore(line, scene, points.data, fcSegmentCount(points), nodes, effectNodes, lineNodes);
    return *this;
}

FCAreaValueStyle& FCAreaValueStyle::drawMorphPolygon(FGScene* scene, FGPoint const* from, FGPoint const* to,
                                                     int count, FCNodesArray* nodes, FCNodesArray* effectNodes,
                                                     FCNodesArray* lineNodes)
{
    // Bare pointers carry no length, so the caller must make sure that both lists hold 2 x count
    // points.
    drawMorphCore(scene, from, to, count, nodes, effectNodes, lineNodes);
    return *this;
}

// The shorter list decides: 10 points (5 segments) morphing to 6 points (3 segments) give 3
// morphs, and the last two segments of the start list are left out.
FCAreaValueStyle& FCAreaValueStyle::drawMorphPolygonArray(FGScene* scene, ZBTArray<FGPoint> const& fromPoints,
                                                          ZBTArray<FGPoint> const& toPoints, FCNodesArray* nodes,
                                                          FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    // As many segments as both lists hold: a shorter end list is never
    // read past its end.
    drawMorphCore(scene, fromPoints.data, toPoints.data,
                  fcSegmentCountWithin(toPoints, fcSegmentCount(fromPoints)), nodes, effectNodes, lineNodes);
    return *this;
}
