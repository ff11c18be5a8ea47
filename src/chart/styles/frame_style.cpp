/*
 * Paints a rectangle as up to five filled quads, four borders and an interior, with an optional
 * shadow or glow in a second shape, and sizes text boxes to match. draw fetches the shapes of two
 * nodes and hands them to drawShapes, which picks a border for each side, narrows two of them when
 * asked, builds the quads and passes the outer box on to drawEffect. Sizing and drawing both take
 * border widths from usedWidth, so a border without a fill counts in neither. Box coordinates come
 * in as 32-bit twips and are worked on in 64 bits, so that adding widths cannot overflow.
 */
#include "chart/styles/frame_style.h"


#include "chart/styles/color_xform.h"
#include "chart/styles/font_style.h"
#include "io/stream.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"

namespace {

constexpr int32_t kRecordVersion = 1;
constexpr int32_t kBorderWidth = 15;
constexpr int32_t kMargin = 20;
constexpr uint8_t kEffectAlpha = 128;
// One unit of the gradient square's half width.
constexpr float kSquare = 1.0f / 32768.0f;
// On the high-x and high-y sides the shadow's gradients start this far
// (twips) inside the box, so the fade begins under the box's edge.
constexpr int64_t kInset = 10;

int64_t magnitude(int64_t v)
{
    return v < 0 ? -v : v;
}

// Two opposite edges that crossed move toward each other one twip at a
// time, the edge 'first' first, until they meet; the meeting point is
// computed at once.
void meet(int64_t& first, int64_t& second)
{
    // With first at 15 and second at 5 the gap is 10, so each moves 5 and both end at 10. An odd
    // gap gives first the extra step: 10 and 5 meet at 7, after three steps of first and two of
    // second.
    int64_t gap = magnitude(first - second);
    int64_t firstSteps = (gap + 1) / 2;
    first = first > second ? first - firstSteps : first + firstSteps;
    second = first;
}

// The 1-based index of a fill equal to style in the shape, appended when
// there is none. A fill that cannot be stored marks the shape incomplete.
int findOrAddFill(FGShape& shape, FGFillStyle const& style)
{
    // Fill indices start at 1, so 0 is free to mean "no fill"; drawShapes relies on this when it
    // skips parts.
    int index = shape.findFillStyle(style);
    if (index != 0)
        return index;
    if (!shape.fillStyles.append(style))
        shape.incomplete = true;
    shape.dirty = true;
    return shape.fillStyles.count;
}

// Adds without searching, so each part of drawEffect gets a slot of its own even where two fills
// are equal. The new fill is the last one, which makes the count its 1-based index.
int appendFill(FGShape& shape, FGFillStyle const& style)
{
    if (!shape.fillStyles.append(style))
        shape.incomplete = true;
    shape.dirty = true;
    return shape.fillStyles.count;
}

// A closed rectangle path of four straight edges between the two corners.
void addBox(FGShape& shape, int64_t xa, int64_t xb, int64_t ya, int64_t yb, int fillIndex)
{
    shape.addQuad(fcPointAt(xa, ya), fcPointAt(xa, yb), fcPointAt(xb, yb), fcPointAt(xb, ya), fillIndex);
}

} // namespace

// Sets only the border widths; the border paint is whatever the default FCLineStyle2 holds.
// Likewise only the alpha of the effect colour is changed here.
FCFrameStyle::FCFrameStyle()
    : allSides(true), horizontalMargin(kMargin), verticalMargin(kMargin)
{
    fill.type = kFCFillSolid;
    fill.color = FCColor(0xE0, 0, 0, 255);
    for (FCLineStyle2& b : borders)
        b.width = kBorderWidth;
    borderNames[kFCBorderTop] = ZBStringW(L"Top");
    borderNames[kFCBorderBottom] = ZBStringW(L"Bottom");
    borderNames[kFCBorderLeft] = ZBStringW(L"Left");
    borderNames[kFCBorderRight] = ZBStringW(L"Right");
    effect.color.alpha = kEffectAlpha;
}

// Delegates to the default constructor first because copyStyle leaves borderNames alone; without
// that step a copy would have empty labels.
FCFrameStyle::FCFrameStyle(FCFrameStyle const& other) : FCFrameStyle()
{
    copyStyle(other);
}

FCFrameStyle& FCFrameStyle::operator=(FCFrameStyle const& other)
{
    copyStyle(other);
    return *this;
}

void FCFrameStyle::copyStyle(FCFrameStyle const& other)
{
    if (this == &other)
        return;
    fill = other.fill;
    allSides = other.allSides;
    for (int i = 0; i < 4; ++i)
        borders[i] = other.borders[i];
    effect = other.effect;
    horizontalMargin = other.horizontalMargin;
    verticalMargin = other.verticalMargin;
}

int FCFrameStyle::isEqual(FCFrameStyle const& other) const
{
    if (this == &other)
        return 1;
    if (!fill.isEqual(other.fill) || allSides != other.allSides)
        return 0;
    // With allSides set, borders 1 to 3 are not drawn, so values left in them from an earlier
    // per-side styling must not make two frames differ.
    int sides = allSides ? 1 : 4;
    for (int i = 0; i < sides; ++i) {
        if (!borders[i].isEqual(other.borders[i]))
            return 0;
    }
    // The frame draws a shadow from its offsets alone, so a shadow's size
    // does not make two frames differ.
    FCEffectStyle const& a = effect;
    FCEffectStyle const& b = other.effect;
    if (a.kind != b.kind)
        return 0;
    if (a.kind == kFCEffectShadow || a.kind == kFCEffectHardShadow)
        return a.color == b.color && a.angle == b.angle && a.distance == b.distance ? 1 : 0;
    if (a.kind == kFCEffectGlow || a.kind == kFCEffectHardGlow)
        return a.color == b.color && a.size == b.size ? 1 : 0;
    return 1;
}

void FCFrameStyle::setNone()
{
    // Only the types change. Colours and border widths stay in place, so switching a type back on
    // brings the former look back.
    fill.type = kFCFillNone;
    allSides = true;
    for (FCLineStyle2& b : borders)
        b.fill.type = kFCFillNone;
    effect.setNone();
}

void FCFrameStyle::setColors(FCColor const& lineColor, FCColor const& fillColor)
{
    fill.type = kFCFillSolid;
    fill.color = fillColor;
    allSides = true;
    for (FCLineStyle2& b : borders) {
        b.fill.type = kFCFillSolid;
        b.fill.color = lineColor;
    }
    effect.setNone();
}

void FCFrameStyle::setFromLineFill(FCLineStyle const& line, FCFillStyle const& newFill)
{
    // Runs first because it clears the fill type and sets allSides: the new fill has to be
    // assigned after it, and border 0 then serves every side.
    setNone();
    FCLineStyle2& border = borders[0];
    border.fill.type = kFCFillSolid;
    border.fill.color = line.color;
    border.width = line.width;
    // Turned off last, so border 0 still holds the line's colour and width while it does not show.
    if (line.kind == 0 || line.width == 0)
        border.fill.type = kFCFillNone;
    fill = newFill;
}

void FCFrameStyle::prepare(FGLib* lib)
{
    fill.prepare(lib);
    for (FCLineStyle2& b : borders) {
        // Only the fill type decides here; a border that has a fill but width 0 is prepared too.
        if (b.fill.type != kFCFillNone)
            b.prepare(lib);
    }
    effect.prepare();
}

void FCFrameStyle::applyColorXForm(FCColorXForm& xform)
{
    xform.applyToFill(fill);
    // Covers all four borders even while allSides is set, so the ones not in use stay in step if
    // the flag is cleared later.
    for (FCLineStyle2& b : borders)
        xform.applyToLine2(b);
    effect.applyColorXForm(xform);
}

void FCFrameStyle::scale(float factor)
{
    for (FCLineStyle2& b : borders)
        b.scale(factor);
    effect.scale(factor);
}

void FCFrameStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    fill.collectBitmaps(bitmaps);
}

void FCFrameStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    fill.write(out);
    out.writeUByte(allSides ? 1 : 0);
    for (FCLineStyle2 const& b : borders)
        b.write(out);
    effect.write(out);
}

void FCFrameStyle::read(ZBInStreamBase& in)
{
    // Each early return keeps the parts already read and leaves the rest as they were. The order
    // must match write exactly. Margins are not in the record, so they keep the values the object
    // had before.
    if (!fcReadVersion1(in))
        return;
    fill.read(in);
    if (!in.isOK())
        return;
    // Read into a local so that a failed read leaves allSides unchanged.
    uint8_t all = 0;
    if (!in.readUByte(&all))
        return;
    allSides = all != 0;
    for (FCLineStyle2& b : borders)
        b.read(in);
    effect.read(in);
}

int32_t FCFrameStyle::usedWidth(int index) const
{
    return borders[index].fill.type != kFCFillNone ? borders[index].width : 0;
}

bool FCFrameStyle::shows() const
{
    if (fill.type != kFCFillNone)
        return true;
    int sides = allSides ? 1 : 4;
    // Looks only at the borders drawShapes would use, so a visible border 1 to 3 does not count
    // while allSides is set.
    for (int i = 0; i < sides; ++i) {
        if (borders[i].fill.type != kFCFillNone && borders[i].width != 0)
            return true;
    }
    return false;
}

// Sums in 64 bits and clamps at the end. For an advance of 600 at size 240, italic adds 24, a
// margin of 20 percent adds 48 on each side and two borders of 15 add 30, giving 750. A frame that
// does not show still gets the italic allowance, but no margins or borders.
int32_t FCFrameStyle::getTextBoxWidth(FCFontStyle const& font, int32_t size, wchar_t const* text) const
{
    int64_t w = font.getTextAdvanceAt(text, size);
    if (font.font.isItalic())
        w += int64_t(size) * 10 / 100;
    if (!shows())
        return fcClampInt(w);
    w += 2 * (int64_t(size) * horizontalMargin / 100);
    if (allSides)
        w += 2 * int64_t(usedWidth(0));
    else
        w += int64_t(usedWidth(kFCBorderLeft)) + usedWidth(kFCBorderRight);
    return fcClampInt(w);
}

int32_t FCFrameStyle::getTextBoxHeight(int32_t contentHeight) const
{
    int64_t h = contentHeight;
    if (!shows())
        return contentHeight;
    // The margin is truncated for one side and then doubled, so both sides stay equal: a height of
    // 199 at 20 percent gives 39 a side and 78 in total, not 79.
    h += 2 * (int64_t(contentHeight) * verticalMargin / 100);
    if (allSides)
        h += 2 * int64_t(usedWidth(0));
    else
        h += int64_t(usedWidth(kFCBorderTop)) + usedWidth(kFCBorderBottom);
    return fcClampInt(h);
}

// A fill whose average is fully transparent is passed over in favour of the borders. out is
// written on every path, since getBorderColor stores opaque black when it finds nothing.
int FCFrameStyle::getAverageColor(FCColor& out) const
{
    if (fill.type != kFCFillNone) {
        FCColor c = fill.getAverageColor();
        if (c.alpha != 0) {
            out = c;
            return 1;
        }
    }
    return getBorderColor(out);
}

int FCFrameStyle::getBorderColor(FCColor& out) const
{
    // Width is not looked at, here or in the loop below: a border of width 0 that has a fill still
    // lends its colour.
    if (allSides) {
        FCFillStyle const& f = borders[0].fill;
        if (f.type != kFCFillNone) {
            FCColor c = f.getAverageColor();
            if (c.alpha != 0) {
                out = c;
                return 1;
            }
        }
        out = FCColor(0, 0, 0, 255);
        return 0;
    }
    // Borders styled one by one: the mean of those that have a colour,
    // rounded to nearest, alpha included.
    unsigned sum[4] = {0, 0, 0, 0};
    unsigned count = 0;
    for (FCLineStyle2 const& b : borders) {
        if (b.fill.type == kFCFillNone)
            continue;
        FCColor c = b.fill.getAverageColor();
        if (c.alpha == 0)
            continue;
        sum[0] += c.red;
        sum[1] += c.green;
        sum[2] += c.blue;
        sum[3] += c.alpha;
        ++count;
    }
    if (count == 0) {
        out = FCColor(0, 0, 0, 255);
        return 0;
    }
    // Adding half the count before dividing rounds to nearest: 100, 101 and 101 sum to 302, and
    // (302 + 1) / 3 is 101. Four channels of 255 still give 255, so the cast loses nothing.
    auto mean = [count](unsigned s) { return uint8_t((s + count / 2) / count); };
    out = FCColor(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
    return 1;
}

void FCFrameStyle::acrossWidths(int64_t across, int64_t* first, int64_t* second)
{
    // Negative widths count as 0 in the test. The 128-bit products keep three times the sum, and
    // the scaling below, from overflowing. Two widths of 0 return here for any across from 0 up,
    // so the division never meets a zero divisor.
    int64_t a = *first > 0 ? *first : 0;
    int64_t b = *second > 0 ? *second : 0;
    if (across < 0 || 3 * (static_cast<__int128>(a) + b) <= across)
        return;
    // Both borders shrink alike, truncated, so that their sum stays within
    // the third.
    __int128 third = 3 * (static_cast<__int128>(a) + b);
    // Borders of 15 and 15 in a box 60 wide need 90, so each becomes 15 * 60 / 90 = 10, together a
    // third of 60. In a box 20 wide each comes out as 3, which is below kFCThinnestPart, and both
    // are dropped.
    int64_t scaledA = int64_t(static_cast<__int128>(a) * across / third);
    int64_t scaledB = int64_t(static_cast<__int128>(b) * across / third);
    *first = scaledA < kFCThinnestPart ? 0 : scaledA;
    *second = scaledB < kFCThinnestPart ? 0 : scaledB;
}

void FCFrameStyle::drawShapes(FGShape* mainShape, FGShape* effectShape, int32_t x0, int32_t x1, int32_t y0,
                              int32_t y1, bool horizontal, int64_t across) const
{
    // x is sorted here while y keeps the caller's order, so the code below handles y0 above y1 as
    // a case of its own.
    int64_t left = x0 < x1 ? x0 : x1;
    int64_t right = x0 < x1 ? x1 : x0;
    bool reversed = x1 < x0 && horizontal;

    // The border along each side of the box.
    int alongY1 = kFCBorderTop, alongY0 = kFCBorderBottom, alongLeft = kFCBorderLeft, alongRight = kFCBorderRight;
    if (allSides) {
        alongY1 = alongY0 = alongLeft = alongRight = 0;
    } else if (horizontal) {
        // A lying bar is a column turned on its side: its bottom border belongs at the base, x0,
        // and its top border at the far end. The base is the left edge normally and the right edge
        // when the bar is reversed.
        alongY1 = kFCBorderRight;
        alongY0 = kFCBorderLeft;
        alongLeft = reversed ? kFCBorderTop : kFCBorderBottom;
        alongRight = reversed ? kFCBorderBottom : kFCBorderTop;
    }
    int64_t wY1 = usedWidth(alongY1), wY0 = usedWidth(alongY0);
    int64_t wLeft = usedWidth(alongLeft), wRight = usedWidth(alongRight);
    // Only the pair along the length is narrowed, left and right for a column, the two y sides for
    // a bar. The borders at the ends keep their widths and depend on meet when the box is too
    // short for them.
    if (across >= 0) {
        if (horizontal)
            acrossWidths(across, &wY0, &wY1);
        else
            acrossWidths(across, &wLeft, &wRight);
    }
    // A frame with neither fill nor usable border leaves here, so it casts no shadow or glow
    // either.
    if (fill.type == kFCFillNone && wY1 == 0 && wY0 == 0 && wLeft == 0 && wRight == 0)
        return;

    if (mainShape) {
        FGShape& shape = *mainShape;
        // Borders wider than the box would cross. A box from 0 to 20 with borders of 15 gives 15
        // and 5, which meet at 10, leaving an interior of no width.
        int64_t innerLeft = left + wLeft, innerRight = right - wRight;
        if (innerLeft > innerRight)
            meet(innerLeft, innerRight);
        int64_t innerY0, innerY1;
        if (y0 <= y1) {
            innerY0 = int64_t(y0) + wY0;
            innerY1 = int64_t(y1) - wY1;
            if (innerY0 > innerY1)
                meet(innerY0, innerY1);
        } else {
            // With y0 above y1 the borders grow the other way, and the edges have crossed when
            // innerY0 falls below innerY1.
            innerY0 = int64_t(y0) - wY0;
            innerY1 = int64_t(y1) + wY1;
            if (innerY0 < innerY1)
                meet(innerY0, innerY1);
        }

        // Each part's fill fitted to its own strip; a reversed bar fits
        // the strips along x and the interior from its base at the right.
        // The parts in drawing order: left, y1, right and y0 borders, then
        // the interior.
        int64_t lo = reversed ? right : left, hi = reversed ? left : right;
        int64_t innerLo = reversed ? innerRight : innerLeft, innerHi = reversed ? innerLeft : innerRight;
        FGFillStyle fitted[5];
        // The order of these flags is shared by fitted, quads and fills; a change to one has to be
        // made in all of them.
        bool drawn[5] = {wLeft != 0, wY1 != 0, wRight != 0, wY0 != 0, fill.type != kFCFillNone};
        if (drawn[0])
            borders[alongLeft].fill.getBoxFGFillStyle(fcPointAt(left, y0), fcPointAt(innerLeft, y1), fitted[0]);
        if (drawn[1])
            borders[alongY1].fill.getBoxFGFillStyle(fcPointAt(lo, innerY1), fcPointAt(hi, y1), fitted[1]);
        if (drawn[2])
            borders[alongRight].fill.getBoxFGFillStyle(fcPointAt(innerRight, y0), fcPointAt(right, y1), fitted[2]);
        if (drawn[3])
            borders[alongY0].fill.getBoxFGFillStyle(fcPointAt(lo, y0), fcPointAt(hi, innerY0), fitted[3]);
        if (drawn[4])
            fill.getBoxFGFillStyle(fcPointAt(innerLo, innerY0), fcPointAt(innerHi, innerY1), fitted[4]);
        FGPoint o1 = fcPointAt(left, y0), o2 = fcPointAt(left, y1);
        FGPoint o3 = fcPointAt(right, y1), o4 = fcPointAt(right, y0);
        // A side without a border has its inner corners on the outer edge, so the neighbouring
        // borders end square there instead of mitred.
        FGPoint i1 = fcPointAt(innerLeft, innerY0), i2 = fcPointAt(innerLeft, innerY1);
        FGPoint i3 = fcPointAt(innerRight, innerY1), i4 = fcPointAt(innerRight, innerY0);
        // Each part's quad; adjacent borders meet along the diagonals:
        // mitred corners.
        FGPoint const quads[5][4] = {
            {o1, o2, i2, i1}, {i2, o2, o3, i3}, {i4, i3, o3, o4}, {o1, i1, i4, o4}, {i1, i2, i3, i4}};

        // Exact room first: a chart of many values draws one such box per
        // value, and the arrays' first growth would leave most of their
        // slots unused. A quad's edges are those addQuad keeps.
        FGFillStyle used[5];
        int parts = 0;
        int edgeCount = 0;
        for (int k = 0; k < 5; ++k) {
            if (!drawn[k])
                continue;
            // An edge whose two ends coincide is not counted unless the shape keeps degenerate
            // edges. When innerLeft equals innerRight, for instance, the interior loses its two
            // edges along x.
            used[parts++] = fitted[k];
            for (int e = 0; e < 4; ++e)
                edgeCount += shape.keepDegenerate || !(quads[k][e] == quads[k][(e + 1) % 4]) ? 1 : 0;
        }
        shape.reserve(edgeCount, used, parts);
        int fills[5] = {0, 0, 0, 0, 0};
        // All fills go in before any quad is drawn. Parts whose fitted fills are equal share one
        // slot.
        for (int k = 0; k < 5; ++k) {
            if (drawn[k])
                fills[k] = findOrAddFill(shape, fitted[k]);
        }

        shape.penFill0 = 0;
        shape.penFill1 = 0;
        shape.penLine = 0;
        for (int k = 0; k < 5; ++k) {
            if (fills[k])
                shape.addQuad(quads[k][0], quads[k][1], quads[k][2], quads[k][3], fills[k]);
        }
    }

    // Works from the outer box alone, whatever the borders took, and also runs when there is no
    // main shape. drawEffect needs its low and high values sorted, hence the swap of y.
    if (effectShape && effect.kind != kFCEffectNone)
        drawEffect(*effectShape, left, right, y0 < y1 ? y0 : y1, y0 < y1 ? y1 : y0);
}

void FCFrameStyle::drawEffect(FGShape& shape, int64_t left, int64_t right, int64_t low, int64_t high) const
{
    // U: the outer box of the effect; C: its core.
    int64_t uLx, uHx, uLy, uHy, cLx = left, cHx = right, cLy = low, cHy = high;
    int64_t bandHighY, bandHighX, bandLowY, bandLowX, radiusX, radiusY;
    bool corners;
    bool glow = effect.kind == kFCEffectGlow || effect.kind == kFCEffectHardGlow;
    if (glow) {
        // A soft glow reaches half as far again as its size because it fades out: size 40 gives
        // 60, while a hard glow stays at 40. The core is the box itself, with equal bands on all
        // four sides.
        int64_t g = effect.kind == kFCEffectHardGlow ? int64_t(effect.size) : int64_t(effect.size) * 3 / 2;
        if (g < 2)
            g = 2;
        uLx = left - g;
        uHx = right + g;
        uLy = low - g;
        uHy = high + g;
        bandHighY = bandHighX = bandLowY = bandLowX = g;
        radiusX = radiusY = g;
        corners = true;
    } else if (effect.kind == kFCEffectShadow || effect.kind == kFCEffectHardShadow) {
        // An offset longer than the box is held to the box's size.
        int64_t limitX = right - left > 1 ? right - left : 1;
        // A limit of at least 1 keeps a trace of the shadow for a box without height.
        int64_t limitY = high - low > 1 ? high - low : 1;
        int64_t dx = effect.offsetX, dy = effect.offsetY;
        dx = dx > limitX ? limitX : dx < -limitX ? -limitX : dx;
        dy = dy > limitY ? limitY : dy < -limitY ? -limitY : dy;
        // The outer box stretches only towards the offset. A box 0 to 100 by 0 to 50 moved by 20
        // and -10 gives an outer box of 0 to 120 by -10 to 50, and a core of 20 to 100 by 0 to 40.
        uLx = dx < 0 ? left + dx : left;
        uHx = dx > 0 ? right + dx : right;
        uLy = dy < 0 ? low + dy : low;
        uHy = dy > 0 ? high + dy : high;
        // The core is where the box and its moved copy overlap.
        cLx = uLx + magnitude(dx);
        cHx = uHx - magnitude(dx);
        cLy = uLy + magnitude(dy);
        cHy = uHy - magnitude(dy);
        // As offsets are held to the box's size, the core can cross only when the box has no
        // extent on that axis: at width 0 with an offset of 1 the edges cross by 1 and meet again.
        if (cLx > cHx)
            meet(cLx, cHx);
        if (cLy > cHy)
            meet(cLy, cHy);
        bandHighY = dy > 0 ? dy : 0;
        bandHighX = dx > 0 ? dx : 0;
        bandLowY = dy < 0 ? -dy : 0;
        bandLowX = dx < 0 ? -dx : 0;
        radiusX = magnitude(dx);
        radiusY = magnitude(dy);
        // A shadow moved along one axis has no corner cells, and one of its radii would be 0.
        corners = dx != 0 && dy != 0;
    } else {
        return;
    }

    // A two-stop gradient of the effect colour: a fade for the soft kinds,
    // uniform for the hard ones.
    FGFillStyle base;
    base.gradient.count = 2;
    FGGradient::Stop stop;
    stop.red = effect.color.red;
    stop.green = effect.color.green;
    stop.blue = effect.color.blue;
    stop.alpha = effect.color.alpha;
    stop.ratio = 0;
    base.gradient.stops[0] = stop;
    bool soft = effect.kind == kFCEffectShadow || effect.kind == kFCEffectGlow;
    // Ratio 0 lies at the core and 255 at the outer edge. The hard kinds use the same alpha at
    // both ends, so they go through the same gradient code without a fade.
    stop.alpha = soft ? 0 : effect.color.alpha;
    stop.ratio = 255;
    base.gradient.stops[1] = stop;

    // The gradient square runs from -16384 to 16384, so a scale of width / 32768 makes it span
    // exactly the band. A band 20 wide beside a core edge at 100 is centred at 100 + 10 - 10 = 100
    // on the high side and covers 90 to 110.
    auto band = [&](float a, float d, float b, float c, int64_t tx, int64_t ty) {
        FGFillStyle f = base;
        f.type = FGFillStyle::kLinearGradient;
        f.matrix = FGMatrix(a, d, b, c, float(tx), float(ty));
        return f;
    };
    // Dividing by 16384, half the square, makes the radial gradient reach its last stop one radius
    // from the core's corner, so its fade lines up with the bands beside it.
    auto corner = [&](int64_t cx, int64_t cy) {
        FGFillStyle f = base;
        f.type = FGFillStyle::kRadialGradient;
        f.matrix = FGMatrix(float(radiusX) / 16384.0f, float(radiusY) / 16384.0f, 0.0f, 0.0f, float(cx), float(cy));
        return f;
    };

    struct Part {
        bool drawn;
        FGFillStyle style;
        int64_t xa, xb, ya, yb;
    };
    // A shadow has at most one band on each axis, and its corner conditions leave out the cell
    // lying between the two sides without bands. Moved by 20 and -10, that is the corner at low x
    // and high y, which the box itself covers. A glow draws all eight parts.
    bool hy = bandHighY != 0, hx = bandHighX != 0, ly = bandLowY != 0, lx = bandLowX != 0;
    // Bands run outward across their width; on the high sides they start
    // kInset inside the core.
    Part parts[8] = {
        {hy, band(0.0f, 0.0f, float(bandHighY) * kSquare, -1.0f, 0, cHy + bandHighY / 2 - kInset), cLx, cHx, cHy, uHy},
        {hx, band(float(bandHighX) * kSquare, 1.0f, 0.0f, 0.0f, cHx + bandHighX / 2 - kInset, 0), cHx, uHx, cLy, cHy},
        {ly, band(0.0f, 0.0f, -float(bandLowY) * kSquare, -1.0f, 0, cLy - bandLowY / 2), cLx, cHx, uLy, cLy},
        {lx, band(-float(bandLowX) * kSquare, 1.0f, 0.0f, 0.0f, cLx - bandLowX / 2, 0), uLx, cLx, cLy, cHy},
        {corners && (hx || hy), corner(cHx - kInset, cHy - kInset), cHx, uHx, cHy, uHy},
        {corners && (hx || ly), corner(cHx - kInset, cLy), cHx, uHx, uLy, cLy},
        {corners && (lx || ly), corner(cLx, cLy), uLx, cLx, uLy, cLy},
        {corners && (lx || hy), corner(cLx, cHy - kInset), uLx, cLx, cHy, uHy},
    };
    int index[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        if (parts[i].drawn)
            index[i] = appendFill(shape, parts[i].style);
    }
    shape.penFill1 = 0;
    shape.penLine = 0;
    for (int i = 0; i < 8; ++i) {
        if (parts[i].drawn)
            addBox(shape, parts[i].xa, parts[i].xb, parts[i].ya, parts[i].yb, index[i]);
    }
}

void FCFrameStyle::draw(FGScene* scene, FGNode* mainNode, FGNode* effectNode, int32_t x0, int32_t x1, int32_t y0,
                        int32_t y1, bool horizontal, int64_t across) const
{
    // A null node gives a null shape, which drawShapes takes as "skip this part", so the box and
    // its effect can be drawn separately.
    FGShape* mainShape = mainNode ? mainNode->getShape(scene) : nullptr;
    FGShape* effectShape = effectNode ? effectNode->getShape(scene) : nullptr;
    drawShapes(mainShape, effectShape, x0, x1, y0, y1, horizontal, across);
}
