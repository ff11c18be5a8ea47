// FGShape::compileRecords: the SWF shape record stream of a shape, as the
// definition tags embed it (optionally the fill and line style arrays, the
// index widths, style-change, straight-edge and curved-edge records, the end
// record).
#include "scene/shape.h"

#include "scene/library.h"
#include "scene/morph.h"
#include "scene/path_layers.h"

#include <cstdlib>

namespace {

// Move-to coordinates are announced by a 5-bit width: 31 bits at most.
constexpr int64_t kMaxMove = 0x3FFFFFFF;
// Edge deltas are announced by 4 bits as width - 2: 17 bits at most.
constexpr int64_t kMaxDelta = 65535;

int bitLength(uint64_t m)
{
    int n = 0;
    while (m) {
        ++n;
        m >>= 1;
    }
    return n;
}

uint64_t magnitude(int64_t v)
{
    return v < 0 ? uint64_t(-v) : uint64_t(v);
}

// Width of signed fields up to magnitude m: 2 for 0 and 1, else the
// significant bits plus the sign.
int signedWidth(uint64_t m)
{
    return m <= 1 ? 2 : bitLength(m) + 1;
}

int64_t floorHalf(int64_t v)
{
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// Parts a straight edge of the largest delta m needs.
int64_t straightParts(uint64_t m)
{
    return m > uint64_t(kMaxDelta) ? int64_t((m + kMaxDelta - 1) / kMaxDelta) : 1;
}

// How many times pieces (a power of two) halves a curve.
int halvings(int64_t pieces)
{
    int k = 0;
    while (k < 62 && (int64_t(1) << k) < pieces)
        ++k;
    return k;
}

// The depth of the halving that EdgeWriter::curve does for a curve from p
// through c to q: 0 when it fits one record.
int curveDepth(int64_t px, int64_t py, int64_t cx, int64_t cy, int64_t x, int64_t y)
{
    int64_t d[4] = {cx - px, cy - py, x - cx, y - cy};
    uint64_t m = 0;
    for (int64_t v : d) {
        if (magnitude(v) > m)
            m = magnitude(v);
    }
    if (m <= uint64_t(kMaxDelta))
        return 0;
    int64_t c1x = floorHalf(px + cx), c1y = floorHalf(py + cy);
    int64_t c2x = floorHalf(cx + x), c2y = floorHalf(cy + y);
    int64_t mx = floorHalf(c1x + c2x), my = floorHalf(c1y + c2y);
    int first = curveDepth(px, py, c1x, c1y, mx, my);
    int second = curveDepth(mx, my, c2x, c2y, x, y);
    return 1 + (first > second ? first : second);
}

// Parts a straight edge needs.
int64_t edgeParts(FGShapeEdge const& e)
{
    uint64_t mx = magnitude(int64_t(e.to.x) - e.from.x);
    uint64_t my = magnitude(int64_t(e.to.y) - e.from.y);
    return straightParts(mx > my ? mx : my);
}

// The halvings an edge needs to fit its records.
int edgeDepth(FGShapeEdge const& e)
{
    if (!e.isStraight)
        return curveDepth(e.from.x, e.from.y, e.control.x, e.control.y, e.to.x, e.to.y);
    return halvings(edgeParts(e));
}

// Whether the records must move the pen to the start of edge i: at the
// first edge, after a path separation (which leaves the pen at the
// origin), and where the edge does not start at the previous one's end
// (where every edge record leaves the pen).
bool needsMove(FGShapeEdge const* edges, int i, bool separated)
{
    FGShapeEdge const& e = edges[i];
    if (separated)
        return e.from.x != 0 || e.from.y != 0;
    return i == 0 || e.from.x != edges[i - 1].to.x || e.from.y != edges[i - 1].to.y;
}

// The character id of the bitmap character that shows the picture at a slot
// of the library's picture table; 0 when there is none.
uint16_t bitmapCharacterId(FGLib* library, int32_t picture)
{
    FGBitmap const* bitmap = library ? library->getBitmapForPicture(picture) : nullptr;
    return bitmap ? bitmap->id : 0;
}

void writeStyleCount(FGSWFBuffer& out, int count)
{
    // 255 and more take the extended form: 0xFF, then 16 bits.
    if (count < 255) {
        out.appendByte(unsigned(count));
    } else {
        out.appendByte(0xFF);
        out.appendU16(unsigned(count));
    }
}

void writeColor(FGSWFBuffer& out, unsigned char r, unsigned char g, unsigned char b, unsigned char a, bool alpha)
{
    out.appendByte(r);
    out.appendByte(g);
    out.appendByte(b);
    if (alpha)
        out.appendByte(a);
}

// The fill and line style arrays of a shape, colours with alpha where
// alpha says.
void writeStyleArrays(FGSWFBuffer& out, FGShape const& shape, FGLib* library, bool alpha)
{
    writeStyleCount(out, shape.fillStyles.count);
    for (int i = 0; i < shape.fillStyles.count; ++i) {
        FGFillStyle const& f = shape.fillStyles.data[i];
        out.appendByte(f.type);
        switch (f.type) {
        case FGFillStyle::kSolid:
            writeColor(out, f.red, f.green, f.blue, f.alpha, alpha);
            break;
        case FGFillStyle::kLinearGradient:
        case FGFillStyle::kRadialGradient:
            out.writeMatrix(fgToSWFMatrix(f.matrix));
            out.appendByte(unsigned(f.gradient.usedStops()));
            for (int k = 0; k < f.gradient.usedStops(); ++k) {
                FGGradient::Stop const& s = f.gradient.stops[k];
                out.appendByte(unsigned(s.ratio) & 0xFF);
                writeColor(out, s.red, s.green, s.blue, s.alpha, alpha);
            }
            break;
        case FGFillStyle::kRepeatedBitmap:
        case FGFillStyle::kClippedBitmap:
            out.appendU16(bitmapCharacterId(library, f.bitmap));
            out.writeMatrix(fgToSWFMatrix(f.matrix));
            break;
        default:
            break;
        }
    }
    writeStyleCount(out, shape.lineStyles.count);
    for (int i = 0; i < shape.lineStyles.count; ++i) {
        FGLineStyle const& l = shape.lineStyles.data[i];
        out.appendU16(unsigned(l.width) & 0xFFFF);
        writeColor(out, l.red, l.green, l.blue, l.alpha, alpha);
    }
}

// The record writer's state: the pen point (64-bit: a clamped move may
// leave it where no edge point lies) and the edge emitters.
class EdgeWriter {
public:
    explicit EdgeWriter(FGSWFBuffer& out) : m_out(out), m_x(0), m_y(0) {}

    int64_t x() const { return m_x; }
    int64_t y() const { return m_y; }

    // The move-to field of a style-change record; the pen goes where the
    // record says.
    void move(int64_t x, int64_t y)
    {
        x = x > kMaxMove ? kMaxMove : x < -kMaxMove ? -kMaxMove : x;
        y = y > kMaxMove ? kMaxMove : y < -kMaxMove ? -kMaxMove : y;
        int w = signedWidth(magnitude(x) > magnitude(y) ? magnitude(x) : magnitude(y));
        m_out.writeBits(5, uint32_t(w));
        m_out.writeSignedBits(w, int32_t(x));
        m_out.writeSignedBits(w, int32_t(y));
        m_x = x;
        m_y = y;
    }

    // A straight edge from the pen to (x, y); split into equal parts when a
    // delta passes the field's range, so the edge keeps its length; into at
    // least minParts parts.
    void straight(int64_t x, int64_t y, int64_t minParts = 0)
    {
        int64_t dx = x - m_x;
        int64_t dy = y - m_y;
        uint64_t m = magnitude(dx) > magnitude(dy) ? magnitude(dx) : magnitude(dy);
        int64_t parts = straightParts(m);
        if (minParts > parts)
            parts = minParts;
        int64_t px = m_x;
        int64_t py = m_y;
        for (int64_t j = 1; j <= parts; ++j) {
            int64_t nx = m_x + dx * j / parts;
            int64_t ny = m_y + dy * j / parts;
            straightRecord(nx - px, ny - py);
            px = nx;
            py = ny;
        }
        m_x = x;
        m_y = y;
    }

    // A quadratic edge from the pen through control to (x, y); halved at
    // its middle while a delta passes the field's range.
    void curve(int64_t cx, int64_t cy, int64_t x, int64_t y)
    {
        int64_t d[4] = {cx - m_x, cy - m_y, x - cx, y - cy};
        uint64_t m = 0;
        for (int64_t v : d) {
            if (magnitude(v) > m)
                m = magnitude(v);
        }
        if (m > uint64_t(kMaxDelta)) {
            int64_t c1x = floorHalf(m_x + cx), c1y = floorHalf(m_y + cy);
            int64_t c2x = floorHalf(cx + x), c2y = floorHalf(cy + y);
            int64_t mx = floorHalf(c1x + c2x), my = floorHalf(c1y + c2y);
            curve(c1x, c1y, mx, my);
            curve(c2x, c2y, x, y);
            return;
        }
        curveRecord(d, m);
        m_x = x;
        m_y = y;
    }

    // A quadratic edge halved evenly depth times: 2^depth records whatever
    // their size (a piece that would still not fit is clamped, which the
    // halving of a morph's plan never needs).
    void evenCurve(int64_t cx, int64_t cy, int64_t x, int64_t y, int depth)
    {
        if (depth > 0) {
            int64_t c1x = floorHalf(m_x + cx), c1y = floorHalf(m_y + cy);
            int64_t c2x = floorHalf(cx + x), c2y = floorHalf(cy + y);
            int64_t mx = floorHalf(c1x + c2x), my = floorHalf(c1y + c2y);
            evenCurve(c1x, c1y, mx, my, depth - 1);
            evenCurve(c2x, c2y, x, y, depth - 1);
            return;
        }
        int64_t d[4] = {cx - m_x, cy - m_y, x - cx, y - cy};
        uint64_t m = 0;
        for (int64_t& v : d) {
            v = v > kMaxDelta ? kMaxDelta : v < -kMaxDelta ? -kMaxDelta : v;
            if (magnitude(v) > m)
                m = magnitude(v);
        }
        curveRecord(d, m);
        m_x = x;
        m_y = y;
    }

private:
    void curveRecord(int64_t const d[4], uint64_t m)
    {
        int n = signedWidth(m);
        m_out.writeBits(1, 1); // edge
        m_out.writeBits(1, 0); // curved
        m_out.writeBits(4, uint32_t(n - 2));
        for (int i = 0; i < 4; ++i)
            m_out.writeSignedBits(n, int32_t(d[i]));
    }

    void straightRecord(int64_t dx, int64_t dy)
    {
        int n = signedWidth(magnitude(dx) > magnitude(dy) ? magnitude(dx) : magnitude(dy));
        m_out.writeBits(1, 1); // edge
        m_out.writeBits(1, 1); // straight
        m_out.writeBits(4, uint32_t(n - 2));
        if (dx == 0) {
            m_out.writeBits(1, 0); // not general
            m_out.writeBits(1, 1); // vertical
            m_out.writeSignedBits(n, int32_t(dy));
        } else if (dy == 0) {
            m_out.writeBits(1, 0);
            m_out.writeBits(1, 0); // horizontal
            m_out.writeSignedBits(n, int32_t(dx));
        } else {
            m_out.writeBits(1, 1); // general
            m_out.writeSignedBits(n, int32_t(dx));
            m_out.writeSignedBits(n, int32_t(dy));
        }
    }

    FGSWFBuffer& m_out;
    int64_t m_x;
    int64_t m_y;
};

} // namespace

bool FGShape::compileRecords(FGLib* library, bool withStyles, bool endShape, int32_t const* edgePieces,
                             uint8_t const* recordPlan)
{
    if (!dirty)
        return records && !records->failed;
    dirty = false;
    updateBounds();
    if (!records) {
        records = new FGShapeRecords();
        if (!records) {
            dirty = true;
            return false;
        }
    }
    hasAlpha = false;
    hasLayers = false;

    // Style indices are fields of at most 15 bits (a 4-bit width): a shape
    // that needs more cannot be encoded, nor can one that lost an edge or a
    // style while it was drawn.
    int64_t maxFill = 0;
    int64_t maxLine = 0;
    for (int i = 0; i < edges.count; ++i) {
        FGShapeEdge const& e = edges.data[i];
        if (e.fill0 > maxFill)
            maxFill = e.fill0;
        if (e.fill1 > maxFill)
            maxFill = e.fill1;
        if (e.line > maxLine)
            maxLine = e.line;
    }
    bool encodable = !incomplete && maxFill <= kMaxStyleIndex && maxLine <= kMaxStyleIndex;
    if (withStyles && (fillStyles.count > kMaxStyleIndex || lineStyles.count > kMaxStyleIndex))
        encodable = false;
    if (!encodable) {
        records->fail();
        return false;
    }
    // Encoded into a buffer of this call, then kept at their exact size.
    FGSWFBuffer out;
    int fillBits = 0;
    int lineBits = 0;
    if (!endShape) {
        fillBits = bitLength(uint64_t(maxFill));
        lineBits = bitLength(uint64_t(maxLine));
        if (fillBits < 1)
            fillBits = 1;
        if (lineBits < 1)
            lineBits = 1;
    }

    if (withStyles) {
        for (int i = 0; i < fillStyles.count && !hasAlpha; ++i) {
            FGFillStyle const& f = fillStyles.data[i];
            if (f.type == FGFillStyle::kSolid) {
                hasAlpha = f.alpha != 255;
            } else if (f.type == FGFillStyle::kLinearGradient || f.type == FGFillStyle::kRadialGradient) {
                hasAlpha = !f.gradient.isOpaque();
            }
        }
        for (int i = 0; i < lineStyles.count && !hasAlpha; ++i)
            hasAlpha = lineStyles.data[i].alpha != 255;

        writeStyleArrays(out, *this, library, hasAlpha);
    }

    out.writeBits(4, uint32_t(fillBits));
    out.writeBits(4, uint32_t(lineBits));

    // Paths that overlap an earlier one begin a layer of new styles, which
    // players draw over the layers before it. Glyph outlines and the
    // shapes of a morph carry no style arrays, so they cannot: their paths
    // stay one layer (a morph's records must also pair up edge for edge).
    ZBTArray<uint8_t> layers;
    if (withStyles && !endShape && !recordPlan && !fgPlanPathLayers(edges.data, edges.count, layers)) {
        records->fail();
        return false;
    }
    hasLayers = layers.count > 0;

    EdgeWriter pen(out);
    int32_t fill0 = 0;
    int32_t fill1 = 0;
    int32_t line = 0;
    for (int i = 0; i < edges.count; ++i) {
        FGShapeEdge const& e = edges.data[i];
        bool separate = recordPlan ? (recordPlan[i] & kFGPlanSeparate) != 0 : !endShape && e.newPath && i > 0;
        if (separate && endShape) {
            // The end shape's half of a separation: the same move.
            out.writeBits(1, 0);
            out.writeBits(5, 0x01);
            pen.move(0, 0);
        } else if (separate) {
            // Path separation: back to the origin with every style cleared;
            // for a new layer, the same styles again, then the same widths.
            bool layer = layers.count > 0 && layers.data[i] != 0;
            out.writeBits(1, 0);
            out.writeBits(5, layer ? 0x1F : 0x0F); // (new styles,) line, fill1, fill0, move
            pen.move(0, 0);
            out.writeBits(fillBits, 0);
            out.writeBits(fillBits, 0);
            out.writeBits(lineBits, 0);
            if (layer) {
                writeStyleArrays(out, *this, library, hasAlpha);
                out.writeBits(4, uint32_t(fillBits));
                out.writeBits(4, uint32_t(lineBits));
            }
            fill0 = fill1 = line = 0;
        }
        bool move = recordPlan ? (recordPlan[i] & kFGPlanRecord) != 0 : needsMove(edges.data, i, separate);
        if (endShape) {
            if (move) {
                out.writeBits(1, 0);
                out.writeBits(5, 0x01);
                pen.move(e.from.x, e.from.y);
            }
        } else {
            bool f0 = e.fill0 != fill0;
            bool f1 = e.fill1 != fill1;
            bool ln = e.line != line;
            if (move || f0 || f1 || ln) {
                out.writeBits(1, 0);
                out.writeBits(5, (ln ? 8u : 0u) | (f1 ? 4u : 0u) | (f0 ? 2u : 0u) | (move ? 1u : 0u));
                if (move)
                    pen.move(e.from.x, e.from.y);
                if (f0)
                    out.writeBits(fillBits, uint32_t(e.fill0));
                if (f1)
                    out.writeBits(fillBits, uint32_t(e.fill1));
                if (ln)
                    out.writeBits(lineBits, uint32_t(e.line));
                fill0 = e.fill0;
                fill1 = e.fill1;
                line = e.line;
            }
        }
        int32_t pieces = edgePieces ? edgePieces[i] : 0;
        if (e.isStraight)
            pen.straight(e.to.x, e.to.y, pieces);
        else if (pieces > 0)
            pen.evenCurve(e.control.x, e.control.y, e.to.x, e.to.y, halvings(pieces));
        else
            pen.curve(e.control.x, e.control.y, e.to.x, e.to.y);
    }

    out.writeBits(1, 0);
    out.writeBits(5, 0); // end of shape
    out.align();
    return records->assign(out);
}

namespace {

// Where the style-change records of a morph's two shapes go, one plan byte
// per edge of the longer shape. A player reads the start and end records
// side by side, so both shapes write the same records: a path separation
// where the start's edges begin a new path (the end shape moves to the
// origin with it), and a record with a move before an edge wherever either
// shape needs one: its pen elsewhere, or the start's styles changing (the
// start's record then moves too, to where its pen already is).
bool planMorphRecords(FGShape const& start, FGShape const& end, ZBTArray<uint8_t>& plan)
{
    int count = start.edges.count > end.edges.count ? start.edges.count : end.edges.count;
    int paired = start.edges.count < end.edges.count ? start.edges.count : end.edges.count;
    plan.setSize(count);
    if (plan.count != count)
        return false;
    int32_t fill0 = 0;
    int32_t fill1 = 0;
    int32_t line = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t bits = kFGPlanRecord;
        if (i < paired) {
            FGShapeEdge const& s = start.edges.data[i];
            bool separate = s.newPath && i > 0;
            if (separate)
                fill0 = fill1 = line = 0;
            bool record = needsMove(start.edges.data, i, separate) || needsMove(end.edges.data, i, separate)
                          || s.fill0 != fill0 || s.fill1 != fill1 || s.line != line;
            fill0 = s.fill0;
            fill1 = s.fill1;
            line = s.line;
            bits = uint8_t((separate ? kFGPlanSeparate : 0) | (record ? kFGPlanRecord : 0));
        }
        plan.data[i] = bits;
    }
    return true;
}

} // namespace

// The two shapes of a morph are written edge for edge, and a player pairs
// the i-th edge record of the start with the i-th of the end. A long edge
// splits into several records, and the pair of edges i may need different
// numbers: both are written with the same number, the larger need (for a
// curve in either, the deeper even halving).
bool FGMorph::compileRecords()
{
    if (!start || !end)
        return false;
    if (!start->dirty && !end->dirty)
        return start->records && !start->records->failed && end->records && !end->records->failed;
    // The pair is encoded together: a change to either re-encodes both.
    start->dirty = true;
    end->dirty = true;
    int paired = start->edges.count < end->edges.count ? start->edges.count : end->edges.count;
    ZBTArray<int32_t> startPieces;
    ZBTArray<int32_t> endPieces;
    bool planned = true;
    bool anyLong = false;
    for (int i = 0; i < paired && planned; ++i) {
        FGShapeEdge const& s = start->edges.data[i];
        FGShapeEdge const& e = end->edges.data[i];
        int32_t pieces = 0;
        if (s.isStraight && e.isStraight) {
            int64_t sp = edgeParts(s);
            int64_t ep = edgeParts(e);
            int64_t p = sp > ep ? sp : ep;
            pieces = p > INT32_MAX ? INT32_MAX : int32_t(p);
        } else {
            int sd = edgeDepth(s);
            int ed = edgeDepth(e);
            int depth = sd > ed ? sd : ed;
            pieces = depth >= 31 ? INT32_MAX : int32_t(1) << depth;
        }
        if (pieces > 1)
            anyLong = true;
        planned = startPieces.append(pieces) && endPieces.append(pieces);
    }
    if (!planned)
        return false;
    // Edges beyond the pairs, and shapes without a long edge, split as they
    // need (a count of 0).
    for (int i = paired; i < start->edges.count && anyLong; ++i)
        planned = planned && startPieces.append(0);
    for (int i = paired; i < end->edges.count && anyLong; ++i)
        planned = planned && endPieces.append(0);
    if (!planned)
        return false;
    ZBTArray<uint8_t> plan;
    if (!planMorphRecords(*start, *end, plan))
        return false;
    bool startOk = start->compileRecords(nullptr, false, false, anyLong ? startPieces.data : nullptr, plan.data);
    bool endOk = end->compileRecords(nullptr, false, true, anyLong ? endPieces.data : nullptr, plan.data);
    return startOk && endOk;
}
