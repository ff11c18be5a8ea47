/*
 * Keeps the outline, fill and effect of a bubble and turns the first two into drawing styles plus
 * a circle in a shape. Copying, comparing, recolouring and the record treat the three members
 * alike, while drawing leaves the effect out. Reading and writing must handle the members in the
 * same order, because the record is one unbroken sequence.
 */
#include "chart/styles/bubble_value_style.h"

#include "chart/styles/color_xform.h"
#include "chart/styles/pie_value_style.h"
#include "io/stream.h"
#include "scene/shape.h"

namespace {

constexpr int32_t kRecordVersion = 1;
constexpr int32_t kLineWidth = 20;

} // namespace

// The line and the effect keep the defaults of their own constructors; just the fill is set here.
FCBubbleValueStyle::FCBubbleValueStyle()
{
    fill.type = kFCFillSolid;
    fill.color = FCColor(0xE0, 0, 0, 255);
}

FCBubbleValueStyle::FCBubbleValueStyle(FCBubbleValueStyle const& other) : FCBubbleValueStyle()
{
    *this = other;
}

FCBubbleValueStyle& FCBubbleValueStyle::operator=(FCBubbleValueStyle const& other)
{
    copyStyle(other);
    return *this;
}

void FCBubbleValueStyle::copyStyle(FCBubbleValueStyle const& other)
{
    line = other.line;
    fill = other.fill;
    effect = other.effect;
}

void FCBubbleValueStyle::prepare(FGLib* lib)
{
    line.prepare(lib);
    fill.prepare(lib);
    effect.prepare();
}

int FCBubbleValueStyle::isEqual(FCBubbleValueStyle const& other) const
{
    if (this == &other)
        return 1;
    // The fills are compared first, and a difference there ends the comparison.
    return fill.isEqual(other.fill) && line.isEqual(other.line) && effect.isEqual(other.effect) ? 1 : 0;
}

void FCBubbleValueStyle::setNone()
{
    line.kind = 0;
    fill.type = kFCFillNone;
    effect.setNone();
}

void FCBubbleValueStyle::setColors(FCColor const& lineColor, FCColor const& fillColor)
{
    line.kind = 1;
    line.color = lineColor;
    line.width = kLineWidth;
    fill.type = kFCFillSolid;
    fill.color = fillColor;
    effect.setNone();
}

void FCBubbleValueStyle::drawBubble(FGShape* shape, int32_t r) const
{
    if (!shape || r < kMinRadius)
        return;
    if (line.kind != 0 && line.width != 0) {
        // When the list cannot grow the last line style stays selected;
        // the shape is marked, so that it is not written short.
        if (!shape->lineStyles.append(line.movieLine))
            shape->incomplete = true;
        // Line styles are numbered from 1, so the new count is the number of the style just
        // appended: with two already there, the new one is 3.
        shape->penLine = shape->lineStyles.count;
        shape->dirty = true;
    }
    if (fill.type != kFCFillNone)
        fill.addToShape(*shape, FGPoint(-r, -r), FGPoint(r, r));
    // The circle comes last because it takes the styles that are current when it is added.
    shape->addCircle(FGPoint(0, 0), r);
}

bool FCBubbleValueStyle::drawsBubble(int32_t r) const
{
    // Must test the same conditions as drawBubble, or callers would expect a bubble that does not
    // show.
    return r >= kMinRadius && (fill.type != kFCFillNone || (line.kind != 0 && line.width != 0));
}

int FCBubbleValueStyle::getAverageColor(FCColor& out) const
{
    return fcFillLineAverageColor(fill, line, out);
}

void FCBubbleValueStyle::applyColorXForm(FCColorXForm& xform)
{
    xform.applyToLine(line);
    xform.applyToFill(fill);
    effect.applyColorXForm(xform);
}

void FCBubbleValueStyle::scale(float factor)
{
    line.scale(factor);
    effect.scale(factor);
}

void FCBubbleValueStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    fill.collectBitmaps(bitmaps);
}

void FCBubbleValueStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    line.write(out);
    fill.write(out);
    effect.write(out);
}

void FCBubbleValueStyle::read(ZBInStreamBase& in)
{
    // When the version is refused, the members keep the values they had.
    if (!fcReadVersion1(in))
        return;
    line.read(in);
    fill.read(in);
    effect.read(in);
}
