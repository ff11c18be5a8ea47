/*
 * Computes the shape a morph shows at a given ratio, from 0 for the start shape to 65535 for the
 * end shape. setRatio turns the ratio into two weights and hands them to local functions that
 * blend edges, fills and lines of the two end shapes into current. The end shapes are only read,
 * while current is rewritten in place. Parts whose differ flag is clear are left alone, so current
 * must already hold them.
 */
#include "player/model/morph.h"

#include "base/double_convert.h"

ZFMorph::ZFMorph(uint16_t id_)
    : ZFChar(kMorph, id_), startShape(nullptr), endShape(nullptr), fillsDiffer(0), linesDiffer(0),
      edgesDiffer(0), current(nullptr), ratio(kNoRatio)
{
}

ZFMorph::~ZFMorph()
{
    delete startShape;
    delete endShape;
    delete current;
}

namespace {

// The blend of two values, in single precision throughout: each product is
// rounded to float before the sum (no fused multiply-add).
struct Blend {
    // The weights add up to 1. At ratio 13107 t is 0.2 and u is 0.8, so a line width going from
    // 100 to 200 becomes 80 + 40 = 120.
    float u; // weight of the start
    float t; // weight of the end

    float real(float a, float b) const
    {
        float pa = a * u;
        float pb = b * t;
        return pa + pb;
    }
    int32_t integer(int32_t a, int32_t b) const
    {
        // Integers pass through float, which holds every whole number exactly only up to 2^24, so
        // larger coordinates can lose their low bits.
        return zbDoubleToInt(real(static_cast<float>(a), static_cast<float>(b)));
    }
    uint8_t byte(uint8_t a, uint8_t b) const
    {
        return zbDoubleTo<uint8_t>(real(static_cast<float>(a), static_cast<float>(b)));
    }
    void color(ZFColor& out, ZFColor const& a, ZFColor const& b) const
    {
        for (int k = 0; k < 4; ++k)
            out[k] = byte(a[k], b[k]);
    }
    void matrix(ZFMatrix& out, ZFMatrix const& a, ZFMatrix const& b) const
    {
        out.sx = real(a.sx, b.sx);
        out.sy = real(a.sy, b.sy);
        out.r0 = real(a.r0, b.r0);
        out.r1 = real(a.r1, b.r1);
        out.tx = real(a.tx, b.tx);
        out.ty = real(a.ty, b.ty);
    }
};

template <class Table>
Table* firstTable(ZFTArray<Table*> const& tables)
{
    // Only the first style table takes part in a blend; where any of the three shapes has none,
    // the styles of current stay as they are.
    return tables.count > 0 ? tables.data[0] : nullptr;
}

int smallest(int a, int b, int c)
{
    int m = a < b ? a : b;
    return m < c ? m : c;
}

// Edges: coordinates blended, curves wherever either end is a curve; then
// the bounds of the blended edges.
bool blendEdges(ZFShape& current, ZFShape const& start, ZFShape const& end, Blend const& w)
{
    // The start shape sets the number of edges; further edges of the end shape are ignored.
    int n = start.edges.count;
    if (!current.edges.resize(n))
        return false;
    for (int i = 0; i < n; ++i) {
        ZFShapeEdge const& s = start.edges.data[i];
        // A short end shape (never made by the reader) leaves the start edge.
        ZFShapeEdge const& e = i < end.edges.count ? end.edges.data[i] : s;
        ZFShapeEdge& d = current.edges.data[i];
        d.x0 = w.integer(s.x0, e.x0);
        d.y0 = w.integer(s.y0, e.y0);
        d.x1 = w.integer(s.x1, e.x1);
        d.y1 = w.integer(s.y1, e.y1);
        // When only one end is a curve, the control point is still blended from both, so cx and cy
        // of the straight edge are read as well and must hold usable values. For two straight
        // edges the control point of d is not written.
        if (s.straight && e.straight) {
            d.straight = 1;
        } else {
            d.straight = 0;
            d.cx = w.integer(s.cx, e.cx);
            d.cy = w.integer(s.cy, e.cy);
        }
        d.startsOutline = s.startsOutline;
        d.flipped = 0;
    }
    // Without edges there is no first point to seed the bounds with, so this returns before
    // data[0] is read.
    if (n == 0) {
        current.bounds.xMin = current.bounds.xMax = current.bounds.yMin = current.bounds.yMax = 0.0f;
        current.empty = 1;
        return true;
    }
    ZFShapeEdge const& f = current.edges.data[0];
    int32_t xMin = f.x0, xMax = f.x0, yMin = f.y0, yMax = f.y0;
    for (int i = 0; i < n; ++i) {
        ZFShapeEdge const& d = current.edges.data[i];
        int32_t xs[3] = {d.x0, d.x1, d.cx};
        int32_t ys[3] = {d.y0, d.y1, d.cy};
        // A straight edge counts only its end points, since its control point was not set above. A
        // curve lies inside the triangle of its three points, so including the control point makes
        // the box cover it, though perhaps with room to spare.
        int points = d.straight ? 2 : 3;
        for (int k = 0; k < points; ++k) {
            xMin = xs[k] < xMin ? xs[k] : xMin;
            xMax = xs[k] > xMax ? xs[k] : xMax;
            yMin = ys[k] < yMin ? ys[k] : yMin;
            yMax = ys[k] > yMax ? ys[k] : yMax;
        }
    }
    current.bounds.xMin = static_cast<float>(xMin);
    current.bounds.xMax = static_cast<float>(xMax);
    current.bounds.yMin = static_cast<float>(yMin);
    current.bounds.yMax = static_cast<float>(yMax);
    current.empty = 0;
    return true;
}

void blendFills(ZFShape& current, ZFShape const& start, ZFShape const& end, Blend const& w)
{
    ZFFillStyleArray* c = firstTable(current.fillStyles);
    ZFFillStyleArray* s = firstTable(start.fillStyles);
    ZFFillStyleArray* e = firstTable(end.fillStyles);
    if (!c || !s || !e)
        return;
    // The smallest of the three counts keeps each index inside all the tables; styles of current
    // beyond it are not touched.
    int n = smallest(c->count, s->count, e->count);
    for (int i = 0; i < n; ++i) {
        ZFFillStyle& d = c->entries[i];
        ZFFillStyle const& a = s->entries[i];
        ZFFillStyle const& b = e->entries[i];
        // The type and the number of gradient stops come from current and are not blended, so both
        // end styles are read as if they were of that type.
        switch (d.type) {
        case ZFFillStyle::kSolid:
            w.color(d.color, a.color, b.color);
            break;
        case ZFFillStyle::kLinearGradient:
        case ZFFillStyle::kRadialGradient: {
            int stops = d.gradient.stopCount();
            for (int k = 0; k < stops; ++k) {
                w.color(d.gradient.colors[k], a.gradient.colors[k], b.gradient.colors[k]);
                d.gradient.ratios[k] = w.byte(a.gradient.ratios[k], b.gradient.ratios[k]);
            }
            w.matrix(d.matrix, a.matrix, b.matrix);
            break;
        }
        case ZFFillStyle::kRepeatingBitmap:
        case ZFFillStyle::kClippedBitmap:
            w.matrix(d.matrix, a.matrix, b.matrix);
            break;
        default:
            break;
        }
    }
}

void blendLines(ZFShape& current, ZFShape const& start, ZFShape const& end, Blend const& w)
{
    ZFLineStyleArray* c = firstTable(current.lineStyles);
    ZFLineStyleArray* s = firstTable(start.lineStyles);
    ZFLineStyleArray* e = firstTable(end.lineStyles);
    if (!c || !s || !e)
        return;
    int n = smallest(c->count, s->count, e->count);
    for (int i = 0; i < n; ++i) {
        c->entries[i].width = w.integer(s->entries[i].width, e->entries[i].width);
        w.color(c->entries[i].color, s->entries[i].color, e->entries[i].color);
    }
}

} // namespace

bool ZFMorph::setRatio(int r)
{
    if (r == ratio)
        return true;
    if (!current || !startShape || !endShape)
        return false;
    ratio = r;
    // At either end the data is copied instead of blended, which keeps it free of rounding through
    // float.
    if (r == 0 || r == 65535) {
        ZFShape const& s = r == 0 ? *startShape : *endShape;
        if (fillsDiffer && !current->copyFillStyles(s))
            return false;
        if (linesDiffer && !current->copyLineStyles(s))
            return false;
        if (edgesDiffer && !current->copyEdges(s))
            return false;
        return current->finishEdges();
    }
    Blend w;
    w.t = static_cast<float>(r) / 65535.0f;
    w.u = 1.0f - w.t;
    // Edges go first because theirs is the only blend that can fail; the styles are then still
    // untouched.
    if (edgesDiffer && !blendEdges(*current, *startShape, *endShape, w))
        return false;
    if (fillsDiffer)
        blendFills(*current, *startShape, *endShape, w);
    if (linesDiffer)
        blendLines(*current, *startShape, *endShape, w);
    // Linking waits until edges and styles are both blended, and comes before finishEdges, which
    // runs even when nothing differs.
    if (fillsDiffer || linesDiffer || edgesDiffer)
        current->linkEdges();
    return current->finishEdges();
}
