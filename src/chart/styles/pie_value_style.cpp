/*
 * Holds one slice's look and turns the slice's outline segments into stroke nodes. The four public
 * drawing methods differ only in where the line and the segment count come from; all end in
 * drawCore, which hands the chosen line and the style's own effect to the shared stroking code.
 * The fill is kept, copied and stored here but takes no part in the strokes. Reading and writing
 * go through the same fields in the same order, so a change to one needs the matching change to
 * the other.
 */
#include "chart/styles/pie_value_style.h"

#include "chart/styles/color_xform.h"
#include "chart/styles/line_value_style.h"
#include "chart/styles/value_strokes.h"
#include "io/stream.h"

namespace {

// Written by write and checked through fcReadVersion1 in read, so a new number needs a new reader
// too.
constexpr int32_t kRecordVersion = 1;
constexpr int32_t kLineWidth = 20;

constexpr FCStrokeRules kPieRules = {false, false, false};

} // namespace

FCPieValueStyle::FCPieValueStyle() : explodePercent(0), outlineMode(0)
{
    // Only the width departs from the line style's own defaults; kind and colour stay as its
    // constructor left them.
    line.width = kLineWidth;
    fill.type = kFCFillSolid;
    fill.color = FCColor(0xE0, 0, 0, 255);
}

FCPieValueStyle::FCPieValueStyle(FCPieValueStyle const& other) : FCPieValueStyle()
{
    *this = other;
}

FCPieValueStyle& FCPieValueStyle::operator=(FCPieValueStyle const& other)
{
    copyStyle(other, 1);
    return *this;
}

void FCPieValueStyle::copyStyle(FCPieValueStyle const& other, int withExplode)
{
    line = other.line;
    fill = other.fill;
    // With 0 the target keeps its own pull-out, so a look can be passed on without moving the
    // slice.
    if (withExplode != 0)
        explodePercent = other.explodePercent;
    outlineMode = other.outlineMode;
    effect = other.effect;
}

void FCPieValueStyle::prepare(FGLib* lib)
{
    line.prepare(lib);
    fill.prepare(lib);
    effect.prepare();
}

int FCPieValueStyle::isEqual(FCPieValueStyle const& other) const
{
    return line.isEqual(other.line) && fill.isEqual(other.fill) && explodePercent == other.explodePercent
                   && outlineMode == other.outlineMode && effect.isEqual(other.effect)
               ? 1
               : 0;
}

void FCPieValueStyle::setNone()
{
    line.kind = 0;
    fill.type = kFCFillNone;
    effect.setNone();
}

void FCPieValueStyle::setColors(FCColor const& lineColor, FCColor const& fillColor)
{
    line.kind = 1;
    line.color = lineColor;
    // Set along with the kind because a width of 0 also counts as hidden, so a kind of 1 alone
    // would not bring the line back.
    line.width = kLineWidth;
    fill.type = kFCFillSolid;
    fill.color = fillColor;
    effect.setNone();
}

int FCPieValueStyle::getAverageColor(FCColor& out) const
{
    return fcFillLineAverageColor(fill, line, out);
}

int fcFillLineAverageColor(FCFillStyle const& fill, FCLineStyle const& line, FCColor& out)
{
    if (fill.type != kFCFillNone) {
        out = fill.getAverageColor();
        // A fully transparent fill falls through to the line: fill alpha 0 with a black line of
        // kind 1, width 20 and alpha 255 gives black and 1. When the line is hidden as well, the
        // result is 0 and out still holds the transparent fill colour.
        if (out.alpha != 0)
            return 1;
    }
    if (line.kind != 0 && line.width != 0) {
        out = line.color;
        return out.alpha != 0 ? 1 : 0;
    }
    return 0;
}

void FCPieValueStyle::applyColorXForm(FCColorXForm& xform)
{
    xform.applyToLine(line);
    xform.applyToFill(fill);
    effect.applyColorXForm(xform);
}

void FCPieValueStyle::scale(float factor)
{
    // The explode value is a percentage of the radius, so it follows the pie's size without being
    // scaled.
    line.scale(factor);
    effect.scale(factor);
}

void FCPieValueStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    fill.collectBitmaps(bitmaps);
}

void FCPieValueStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    line.write(out);
    fill.write(out);
    zbWriteLE32(out, uint32_t(explodePercent));
    zbWriteLE32(out, uint32_t(outlineMode));
    effect.write(out);
}

void FCPieValueStyle::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    line.read(in);
    fill.read(in);
    if (!in.isOK())
        return;
    // Locals take the words first, so a failed read leaves the old value in place; fields read
    // before the failure keep their new values.
    int32_t newExplode = 0, newMode = 0;
    if (!zbReadLE32(in, &newExplode))
        return;
    explodePercent = newExplode;
    if (!zbReadLE32(in, &newMode))
        return;
    outlineMode = newMode;
    effect.read(in);
}

// --- Drawing ----------------------------------------------------------------

void FCPieValueStyle::drawCore(FCLineStyle const& withLine, FGScene* scene, FGPoint const* segments, int count,
                               FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    if (!nodes)
        return;
    fcStrokeSegments(kPieRules, withLine, effect, scene, segments, nullptr, count,
                     FCStrokeNodes{nodes, effectNodes, lineNodes});
}

int FCPieValueStyle::strokeNodeCount(FCLineStyle const& withLine) const
{
    // Same rules and effect as drawCore, so the count fits the drawing only when withLine is the
    // line drawn with.
    return fcStrokeNodeCount(kPieRules, withLine, effect);
}

FCPieValueStyle& FCPieValueStyle::drawShape(FGScene* scene, ZBTArray<FGPoint> const& points, FCNodesArray* nodes,
                                            FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    drawCore(line, scene, points.data, fcSegmentCount(points), nodes, effectNodes, lineNodes);
    return *this;
}

FCPieValueStyle& FCPieValueStyle::drawShapeWithLine(FCLineStyle const& withLine, FGScene* scene,
                                                    ZBTArray<FGPoint> const& points, FCNodesArray* nodes,
                                                    FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    drawCore(withLine, scene, points.data, fcSegmentCount(points), nodes, effectNodes, lineNodes);
    return *this;
}

FCPieValueStyle& FCPieValueStyle::drawSegments(FGScene* scene, ZBTArray<FGPoint> const& points, int count,
                                               FCNodesArray* nodes, FCNodesArray* effectNodes,
                                               FCNodesArray* lineNodes)
{
    // The count is capped by the points: 6 points hold 3 segments, so a count of 5 draws 3.
    drawCore(line, scene, points.data, fcSegmentCountWithin(points, count), nodes, effectNodes, lineNodes);
    return *this;
}

FCPieValueStyle& FCPieValueStyle::drawSegmentsWithLine(FCLineStyle const& withLine, FGScene* scene,
                                                       FGPoint const* segments, int count, FCNodesArray* nodes,
                                                       FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    // A bare pointer carries no length to cap by, so the caller must supply 2 x count points.
    drawCore(withLine, scene, segments, count, nodes, effectNodes, lineNodes);
    return *this;
}
