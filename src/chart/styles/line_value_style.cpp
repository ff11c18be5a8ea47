/*
 * Keeps the look of a stroked line (line, dash, arrow head and effect) and turns lists of segments
 * into strokes in a scene. The public draw methods differ in where the line, the points and the
 * segment count come from; still ones meet in drawCore, morphing ones in drawMorphCore, and both
 * hand over to fcStrokeSegments with their own rule set. setColor and scale change the line but
 * not the movie line and fill cached in it, so prepare has to follow them for the caches to match.
 */
#include "chart/styles/line_value_style.h"

#include "chart/styles/color_xform.h"
#include "chart/styles/value_strokes.h"
#include "io/stream.h"

namespace {

constexpr int32_t kRecordVersion = 1;
constexpr int32_t kLineWidth = 60;
constexpr int32_t kArrowSize = 100;
constexpr int32_t kArrowIndex = 1;

// The sets differ in their first and third flags. strokeNodeCount must use the same set as
// drawCore, or its count would describe a different kind of drawing.
constexpr FCStrokeRules kStillRules = {true, true, false};
constexpr FCStrokeRules kMorphRules = {false, true, true};

} // namespace

// The line's kind is not set here: FCLineStyle already starts as kind 1, so a new style has a
// visible line, 60 twips wide.
FCLineValueStyle::FCLineValueStyle()
    : dashKind(0), arrowHead(false), arrowSize(kArrowSize), arrowLength(kArrowIndex), arrowWidth(kArrowIndex)
{
    line.color = FCColor(0xE0, 0, 0, 255);
    line.width = kLineWidth;
    effect.setNone();
}

FCLineValueStyle::FCLineValueStyle(FCLineValueStyle const& other) : FCLineValueStyle()
{
    *this = other;
}

// Assigning the line also copies its cached movie line and fill, so a copy of a prepared style has
// them without another prepare.
FCLineValueStyle& FCLineValueStyle::operator=(FCLineValueStyle const& other)
{
    line = other.line;
    dashKind = other.dashKind;
    arrowHead = other.arrowHead;
    arrowSize = other.arrowSize;
    arrowLength = other.arrowLength;
    arrowWidth = other.arrowWidth;
    effect = other.effect;
    return *this;
}

// Dash kind and arrow fields stay: copying from a dashed style onto a solid one gives the new
// colour and width, still with dash kind 0.
void FCLineValueStyle::copyStyle(FCLineValueStyle const& other)
{
    line = other.line;
    effect = other.effect;
}

void FCLineValueStyle::prepare(FGLib* lib)
{
    line.prepare(lib);
    effect.prepare();
}

// Two lines of kind 0 match whatever their colours and widths, but dash kind and arrow fields are
// compared even then, so two styles without a line can still differ.
int FCLineValueStyle::isEqual(FCLineValueStyle const& other) const
{
    return line.isEqual(other.line) && dashKind == other.dashKind && arrowHead == other.arrowHead
                   && arrowSize == other.arrowSize && arrowLength == other.arrowLength
                   && arrowWidth == other.arrowWidth && effect.isEqual(other.effect)
               ? 1
               : 0;
}

// Colour, width and the arrow's measures survive, so a later setColor brings the line back at its
// former width.
void FCLineValueStyle::setNone()
{
    line.kind = 0;
    dashKind = 0;
    arrowHead = false;
    effect.setNone();
}

void FCLineValueStyle::setColor(FCColor const& color)
{
    line.kind = 1;
    line.color = color;
    dashKind = 0;
    arrowHead = false;
    effect.setNone();
}

// With kind 0 or width 0, out is left untouched. Otherwise it is written even when the result is
// 0: a colour with alpha 0 is stored in out and still reported as no colour.
int FCLineValueStyle::getAverageColor(FCColor& out) const
{
    if (line.kind == 0 || line.width == 0)
        return 0;
    out = line.color;
    return out.alpha != 0 ? 1 : 0;
}

void FCLineValueStyle::applyColorXForm(FCColorXForm& xform)
{
    xform.applyToLine(line);
    effect.applyColorXForm(xform);
}

// Dash kind and arrow measures need no scaling, since FCLineStyle works both out from the width:
// dash kind 1 at width 60 has a period of 8 * 60 = 480 twips.
void FCLineValueStyle::scale(float factor)
{
    line.scale(factor);
    effect.scale(factor);
}

void FCLineValueStyle::collectBitmaps(ZBTArray<int>&) const {}

void FCLineValueStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    line.write(out);
    zbWriteLE32(out, uint32_t(dashKind));
    out.writeUByte(arrowHead ? 1 : 0);
    zbWriteLE32(out, uint32_t(arrowSize));
    zbWriteLE32(out, uint32_t(arrowLength));
    zbWriteLE32(out, uint32_t(arrowWidth));
    effect.write(out);
}

// Each field is stored as soon as it arrives, so a stream that ends midway leaves the earlier
// fields new and the later ones as they were.
void FCLineValueStyle::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    line.read(in);
    if (!in.isOK())
        return;
    int32_t newDash = 0, newSize = 0, newLength = 0, newWidth = 0;
    uint8_t newArrow = 0;
    if (!zbReadLE32(in, &newDash))
        return;
    dashKind = newDash;
    if (!in.readUByte(&newArrow))
        return;
    // Any nonzero byte counts as true; a flag read as 5 is written back as 1.
    arrowHead = newArrow != 0;
    if (!zbReadLE32(in, &newSize))
        return;
    arrowSize = newSize;
    if (!zbReadLE32(in, &newLength))
        return;
    arrowLength = newLength;
    if (!zbReadLE32(in, &newWidth))
        return;
    arrowWidth = newWidth;
    effect.read(in);
}

// --- Drawing ----------------------------------------------------------------

void FCLineValueStyle::drawCore(FCLineStyle const& withLine, FGScene* scene, FGPoint const* segments, int count,
                                FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    // The null pointer stands where a morph passes its end points. The effect is the style's own
    // even when withLine replaces the line.
    fcStrokeSegments(kStillRules, withLine, effect, scene, segments, nullptr, count,
                     FCStrokeNodes{nodes, effectNodes, lineNodes});
}

void FCLineValueStyle::drawMorphCore(FGScene* scene, FGPoint const* from, FGPoint const* to, int count,
                                     FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    // Without an end list nothing is drawn at all, not even a still stroke of the start list.
    if (!to)
        return;
    fcStrokeSegments(kMorphRules, line, effect, scene, from, to, count, FCStrokeNodes{nodes, effectNodes, lineNodes});
}

int FCLineValueStyle::strokeNodeCount() const
{
    // Counts for the style's own line; a different line passed to drawLineWithLine or
    // drawSegmentsWithLine is not considered.
    return fcStrokeNodeCount(kStillRules, line, effect);
}

FCLineValueStyle& FCLineValueStyle::drawLine(FGScene* scene, ZBTArray<FGPoint> const& points, FCNodesArray* nodes,
                                             FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    drawCore(line, scene, points.data, fcSegmentCount(points), nodes, effectNodes, lineNodes);
    return *this;
}

FCLineValueStyle& FCLineValueStyle::drawLineSegments(FGScene* scene, ZBTArray<FGPoint> const& points, int count,
                                                     FCNodesArray* nodes, FCNodesArray* effectNodes,
                                                     FCNodesArray* lineNodes)
{
    // The caller's count is limited to the segments the array holds.
    drawCore(line, scene, points.data, fcSegmentCountWithin(points, count), nodes, effectNodes, lineNodes);
    return *this;
}

FCLineValueStyle& FCLineValueStyle::drawLineWithLine(FCLineStyle const& withLine, FGScene* scene,
                                                     ZBTArray<FGPoint> const& points, FCNodesArray* nodes,
                                                     FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    drawCore(withLine, scene, points.data, fcSegmentCount(points), nodes, effectNodes, lineNodes);
    return *this;
}

// A bare pointer carries no size, so count is passed on as given: the caller must make sure that
// segments holds that many.
FCLineValueStyle& FCLineValueStyle::drawSegmentsWithLine(FCLineStyle const& withLine, FGScene* scene,
                                                         FGPoint const* segments, int count, FCNodesArray* nodes,
                                                         FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    drawCore(withLine, scene, segments, count, nodes, effectNodes, lineNodes);
    return *this;
}

// The shorter list decides: 5 start segments and 3 end segments morph 3, and so do 3 and 5.
FCLineValueStyle& FCLineValueStyle::drawMorphLine(FGScene* scene, ZBTArray<FGPoint> const& fromPoints,
                                                  ZBTArray<FGPoint> const& toPoints, FCNodesArray* nodes,
                                                  FCNodesArray* effectNodes, FCNodesArray* lineNodes)
{
    // The end list may hold fewer segments than the start list; the morph
    // then stops where the end list does, instead of reading past it.
    drawMorphCore(scene, fromPoints.data, toPoints.data, fcSegmentCountWithin(toPoints, fcSegmentCount(fromPoints)),
                  nodes, effectNodes, lineNodes);
    return *this;
}

// Both lists must hold count segments, since no array size is at hand here to limit it as
// drawMorphLine does.
FCLineValueStyle& FCLineValueStyle::drawMorphSegments(FGScene* scene, FGPoint const* from, FGPoint const* to,
                                                      int count, FCNodesArray* nodes, FCNodesArray* effectNodes,
                                                      FCNodesArray* lineNodes)
{
    drawMorphCore(scene, from, to, count, nodes, effectNodes, lineNodes);
    return *this;
}
