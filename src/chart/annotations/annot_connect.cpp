/*
 * Turns two points and a routing into centre lines for selection, or into one closed outline to be
 * filled. makeNode goes round the widened path: the start end, the corners along one side, the end
 * end, the corners back along the other side, and home to the first point. fcAddConnectorEnd
 * supplies both ends through the shape's current point, so the order of the calls is the order of
 * the outline. prepare must run before makeNode, which takes the line's movie fill. addSelLines
 * and makeNode each have their own switch over the routings; a change to one path needs the same
 * change in the other.
 */
#include "chart/annotations/annot_connect.h"

#include <cmath>

#include "chart/annotations/outline_pen.h"
#include "chart/annotations/selection/element_sel_rep.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"
#include "scene/float_to_int.h"
#include "scene/node.h"
#include "scene/shape.h"

namespace {

// read compares with this constant to decide whether a routing word follows. Raising it without
// changing that test would make version 2 records skip the word and shift all later fields.
constexpr int32_t kConnectRecordVersion = 2;

// The three entries of each size table, by size index.
constexpr int64_t kLengthFactors[3] = {2, 3, 5};
// A head reaches (factor + 1) x base / 2 to either side of the line: with the base at 40 that is
// 40, 60 or 120 twips.
constexpr int64_t kWidthFactors[3] = {1, 2, 5};
// Used twice for an open head: doubled for its length and as it stands for the sideways reach of
// one wing. At base 40, entry 1 gives 160 and 80 twips.
constexpr int64_t kOpenPercents[3] = {150, 200, 300};

// The smallest head base, twips: heads of thin lines keep this size.
constexpr int64_t kMinHeadBase = 40;

// A stored index may hold any value: below 0 picks the first entry, above 2
// the last.
int entryOf(int32_t index)
{
    return index < 0 ? 0 : index > 2 ? 2 : int(index);
}

struct Vec {
    float x;
    float y;
};

Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}

Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}

Vec operator*(float k, Vec a)
{
    return {k * a.x, k * a.y};
}

float dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y;
}

// Twips by truncation toward zero, saturated (NaN gives 0x7FFFFFFF).
FGPoint twips(Vec v)
{
    // Truncated only here, after the geometry is done in floats, so rounding does not build up
    // between steps.
    return FGPoint(fgFloatToInt(v.x), fgFloatToInt(v.y));
}

void visit(FGShape& shape, Vec v)
{
    fcVisitPoint(shape, twips(v));
}

} // namespace

// Every kind enters on the +n side of Q and leaves on the -n side, n being the direction turned by
// a quarter. The two ends of a connector face opposite ways, so the exit of one lies on the same
// side of the path as the entry of the other. An end that ran the other way would cross the
// outline over itself.
void fcAddConnectorEnd(int32_t kind, int32_t lengthIndex, int32_t widthIndex, FGPoint from, FGPoint to,
                       int32_t width, FGShape& shape)
{
    if (kind < kFCEndFlat || kind > kFCEndOpen)
        return;
    // The direction comes from the integer difference, exact in 64 bits.
    Vec q = {float(to.x), float(to.y)};
    Vec d;
    // Equal points have no direction and would divide by a zero length below; the made-up 20 twips
    // also cap the head length at 20.
    if (from == to) {
        q.x = float(int64_t(from.x) + 20);
        d = {20.0f, 0.0f};
    } else {
        d = {float(int64_t(to.x) - from.x), float(int64_t(to.y) - from.y)};
    }
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    Vec u = {d.x / length, d.y / length};
    Vec n = {-u.y, u.x};
    // The integer half width, as at the path's corners, so that the end
    // meets the corners without a one-twip step.
    float half = float(width / 2);
    int64_t base = width > kMinHeadBase ? width : kMinHeadBase;

    switch (kind) {
    case kFCEndFlat:
        visit(shape, q + half * n);
        visit(shape, q - half * n);
        break;
    case kFCEndRound:
        shape.addHalfCircle(twips(q + half * n), twips(q - half * n));
        break;
    case kFCEndTriangle:
    case kFCEndSweptBack: {
        float reach = float(base * kLengthFactors[entryOf(lengthIndex)]);
        // A head never gets longer than the distance from P, so it shrinks on short legs while its
        // breadth stays.
        float h = length < reach ? length : reach;
        Vec b = q - h * u;
        // Default indices and width 20: base 40, reach 120, s = 3 x 40 / 2 = 60. From (0, 0) to
        // (1000, 0) the triangle visits (880, 10), (880, 60), (1000, 0), (880, -60), (880, -10).
        float s = float((kWidthFactors[entryOf(widthIndex)] + 1) * base / 2);
        Vec c = b;
        if (kind == kFCEndSweptBack) {
            // The back edge runs from the wing tip towards a point h / 3 ahead of b on the axis; k
            // is where it meets the shaft's side. With half 10, s 60 and h 120, k = 5/6 x 40,
            // about 33 twips.
            float k = (1.0f - half / s) * (h / 3.0f);
            c = b + k * u;
        }
        visit(shape, c + half * n);
        visit(shape, b + s * n);
        visit(shape, q);
        visit(shape, b - s * n);
        visit(shape, c - half * n);
        break;
    }
    case kFCEndOpen: {
        float reach = float(2 * base * kOpenPercents[entryOf(lengthIndex)] / 100);
        float h = length < reach ? length : reach;
        Vec a = q - h * u;
        // The wings' centre lines meet at m, two thirds of the way from a to the tip.
        float t = h - h / 3.0f;
        Vec m = a + t * u;
        float r = float(base * kOpenPercents[entryOf(widthIndex)] / 100);
        Vec s1 = a + r * n;
        Vec s2 = a - r * n;
        Vec e1 = s1 - m;
        float l1 = std::sqrt(e1.x * e1.x + e1.y * e1.y);
        e1 = {e1.x / l1, e1.y / l1};
        Vec e2 = s2 - m;
        float l2 = std::sqrt(e2.x * e2.x + e2.y * e2.y);
        e2 = {e2.x / l2, e2.y / l2};
        // The first wing's outer edge starts at t1; the shaft's edge meets
        // it at c.
        Vec t1 = s1 + half * Vec{-e1.y, e1.x};
        // Follows the wing's edge from t1, at slope t / r, in to the shaft's side. With width 20,
        // index 1 and room for h = 160: t is 106.7, r is 80, t1 lies at (-6, 72) from a, and j =
        // -6 + 62 x 106.7 / 80, about 76.7. The wings mirror each other, so one j serves both.
        float j = dot(u, t1 - a) + (dot(n, t1 - a) - half) * t / r;
        Vec c = a + j * u;
        visit(shape, c + half * n);
        shape.addHalfCircle(twips(t1), twips(s1 + half * Vec{e1.y, -e1.x}));
        visit(shape, q);
        shape.addHalfCircle(twips(s2 - half * Vec{e2.y, -e2.x}), twips(s2 + half * Vec{e2.y, -e2.x}));
        visit(shape, c - half * n);
        break;
    }
    default:
        break;
    }
}

FCAnnotConnect::FCAnnotConnect()
    : routing(2), startHead(kFCEndFlat), startWidth(1), startLength(1), endHead(kFCEndTriangle), endWidth(1),
      endLength(1)
{
}

FCAnnotConnect::~FCAnnotConnect() {}

FCAnnotConnect& FCAnnotConnect::operator=(FCAnnotConnect const& other)
{
    if (&other == this)
        return *this;
    line = other.line;
    routing = other.routing;
    startHead = other.startHead;
    startWidth = other.startWidth;
    startLength = other.startLength;
    endHead = other.endHead;
    endWidth = other.endWidth;
    endLength = other.endLength;
    return *this;
}

void FCAnnotConnect::prepare(FGLib* lib)
{
    // A line that is off gets no movie fill; makeNode returns before it would need one.
    if (line.kind != 0)
        line.prepare(lib);
}

void FCAnnotConnect::applyColorXForm(FCColorXForm& xform)
{
    xform.applyToLine(line);
}

void FCAnnotConnect::scale(float f)
{
    line.scale(f);
}

void FCAnnotConnect::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kConnectRecordVersion);
    zbWriteLE32(out, uint32_t(routing));
    zbWriteLE32(out, uint32_t(startHead));
    zbWriteLE32(out, uint32_t(startLength));
    zbWriteLE32(out, uint32_t(startWidth));
    zbWriteLE32(out, uint32_t(endHead));
    zbWriteLE32(out, uint32_t(endLength));
    zbWriteLE32(out, uint32_t(endWidth));
    line.write(out);
}

void FCAnnotConnect::read(ZBInStreamBase& in)
{
    int32_t version = 0;
    if (!fcReadVersion(in, 1, kConnectRecordVersion, &version))
        return;
    if (version == kConnectRecordVersion) {
        int32_t route = 0;
        if (!zbReadLE32(in, &route))
            return;
        routing = route;
    }
    // All six words are read before any is stored, so a record that breaks off here leaves the
    // ends unchanged, though routing may already be replaced. Length comes before width, unlike
    // the order of the fields.
    int32_t words[6] = {0, 0, 0, 0, 0, 0};
    for (int32_t& w : words) {
        if (!zbReadLE32(in, &w))
            return;
    }
    startHead = words[0];
    startLength = words[1];
    startWidth = words[2];
    endHead = words[3];
    endLength = words[4];
    endWidth = words[5];
    line.read(in);
}

// Neither the line's kind nor its width is tested, so a line that is off still gets selection
// lines.
void FCAnnotConnect::addSelLines(FGPoint from, FGPoint to, FCElementSelRep* rep, int flags) const
{
    if (!rep)
        return;
    int32_t w = line.width;
    if (from.x == to.x || from.y == to.y) {
        rep->addLine(from, to, w, flags);
        return;
    }
    switch (routing) {
    case 1:
        rep->addLine(from, to, w, flags);
        break;
    case 2: {
        int32_t m = fcClampInt((int64_t(from.x) + to.x) / 2);
        rep->addLine(from, FGPoint(m, from.y), w, flags);
        rep->addLine(FGPoint(m, from.y), FGPoint(m, to.y), w, flags);
        rep->addLine(FGPoint(m, to.y), to, w, flags);
        break;
    }
    case 3: {
        int32_t m = fcClampInt((int64_t(from.y) + to.y) / 2);
        rep->addLine(from, FGPoint(from.x, m), w, flags);
        rep->addLine(FGPoint(from.x, m), FGPoint(to.x, m), w, flags);
        rep->addLine(FGPoint(to.x, m), to, w, flags);
        break;
    }
    case 4:
        rep->addLine(from, FGPoint(to.x, from.y), w, flags);
        rep->addLine(FGPoint(to.x, from.y), to, w, flags);
        break;
    case 5:
        rep->addLine(from, FGPoint(from.x, to.y), w, flags);
        rep->addLine(FGPoint(from.x, to.y), to, w, flags);
        break;
    default:
        break;
    }
}

FGNode* FCAnnotConnect::makeNode(FCChartArea*, FGScene* scene, FGPoint from, FGPoint to, FCElementSelRep* rep,
                                 FGPoint origin) const
{
    if (line.kind == 0 || line.width == 0)
        return nullptr;
    // Without this a bent routing between aligned points would have a leg of length 0.
    int32_t route = from.x == to.x || from.y == to.y ? 1 : routing;

    FGNode* drawn = new FGNode();
    if (!drawn)
        return nullptr;
    FGShape* shape = drawn->getShape(scene);
    if (!shape) {
        delete drawn;
        return nullptr;
    }
    // The outline is filled with the line colour; its edges carry no line.
    if (!shape->fillStyles.append(line.movieFill))
        shape->incomplete = true;
    // Fill indices count from 1, so the count after the append names the new style and 0 means
    // none.
    shape->penFill0 = shape->fillStyles.count;
    shape->penFill1 = 0;
    shape->penLine = 0;
    shape->dirty = true;

    // The corners of the widened path, h to either side of the centre line,
    // so that the outline has square corners. Stored points may hold any
    // value: the sums are taken in 64 bits and saturated.
    int64_t h = line.width / 2;
    int64_t fx = from.x, fy = from.y, tx = to.x, ty = to.y;
    auto corner = [&](int64_t x, int64_t y) { fcVisitPoint(*shape, fcPointAt(x, y)); };
    auto startEnd = [&](FGPoint p) {
        fcAddConnectorEnd(startHead, startLength, startWidth, p, from, line.width, *shape);
    };
    auto endEnd = [&](FGPoint p) { fcAddConnectorEnd(endHead, endLength, endWidth, p, to, line.width, *shape); };
    switch (route) {
    case 1:
        startEnd(to);
        endEnd(from);
        break;
    case 2: {
        // The signs of a and c keep each corner on the side where the end before it left off. From
        // (0, 0) to (1000, 500) with h 10: a = -10, c = 10, the start end leaves at (0, 10), then
        // come (490, 10), (490, 510), and back (510, 490), (510, -10).
        int64_t m = (fx + tx) / 2;
        int64_t a = ty < fy ? h : -h;
        int64_t c = fx < tx ? h : -h;
        // The far x is passed rather than m, which can round onto an endpoint: for x from 0 to 1,
        // m is 0 and the direction would be lost.
        startEnd(FGPoint(to.x, from.y));
        corner(m + a, fy + c);
        corner(m + a, ty + c);
        endEnd(FGPoint(from.x, to.y));
        corner(m - a, ty - c);
        corner(m - a, fy - c);
        break;
    }
    case 3: {
        int64_t m = (fy + ty) / 2;
        int64_t a = fx < tx ? h : -h;
        int64_t c = ty < fy ? h : -h;
        startEnd(FGPoint(from.x, to.y));
        corner(fx + c, m + a);
        corner(tx + c, m + a);
        endEnd(FGPoint(to.x, from.y));
        corner(tx - c, m - a);
        corner(fx - c, m - a);
        break;
    }
    case 4: {
        int64_t a = ty < fy ? h : -h;
        int64_t c = fx < tx ? h : -h;
        startEnd(FGPoint(to.x, from.y));
        corner(tx + a, fy + c);
        endEnd(FGPoint(to.x, from.y));
        corner(tx - a, fy - c);
        break;
    }
    case 5: {
        int64_t a = ty < fy ? h : -h;
        int64_t c = fx < tx ? h : -h;
        startEnd(FGPoint(from.x, to.y));
        corner(fx + a, ty + c);
        endEnd(FGPoint(from.x, to.y));
        corner(fx - a, ty - c);
        break;
    }
    default:
        break;
    }
    // Closes the outline; an unknown routing has no edges and yields a node with an empty shape.
    if (shape->edges.count > 0)
        fcVisitPoint(*shape, shape->edges.data[0].from);

    if (rep) {
        ZBTArray<FGPoint> points;
        points.setSize(shape->edges.count);
        // A count that differs means the array could not grow; the polygon is then left out and
        // the node still returned.
        if (points.count == shape->edges.count) {
            for (int i = 0; i < points.count; ++i)
                points.data[i] = shape->edges.data[i].from;
            rep->addPolygonAt(origin, points, 1);
        }
    }
    return drawn;
}
