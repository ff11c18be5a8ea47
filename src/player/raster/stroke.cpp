// Strokes of the software drawer: the line styles of a shape's edges turned
// into filled outlines (a rectangle per straight piece, round caps at the
// ends of every connected run, round or direct joins) and painted with the
// one-sided rule, so that the union of the pieces is painted once.
//
// Stroke geometry is built in true pixel space (with horizontal
// oversampling the matrix is first narrowed back by 3), so circles stay
// round; fillEdgeList widens it again. Every outline runs clockwise on the
// target, as the circles do.
#include "player/raster/sw_draw.h"

#include "base/double_convert.h"
#include "player/model/shape.h"
#include "player/raster/column_thinning.h"
#include "player/raster/curve_flatten.h"

#include <cmath>
#include <cstring>

namespace {

// The unit circle as eight quadratic arcs (start, control, end) in 16.16,
// clockwise on the target: a = 46341 (0xB505), b = 27147 (0x6A0B).
int32_t const kA = 46341;
int32_t const kB = 27147;
int32_t const kOne = 65536;
int32_t const kUnitArcs[8][6] = {
    {kA, -kA, kOne, -kB, kOne, 0},    {kOne, 0, kOne, kB, kA, kA},      {kA, kA, kB, kOne, 0, kOne},
    {0, kOne, -kB, kOne, -kA, kA},    {-kA, kA, -kOne, kB, -kOne, 0},   {-kOne, 0, -kOne, -kB, -kA, -kA},
    {-kA, -kA, -kB, -kOne, 0, -kOne}, {0, -kOne, kB, -kOne, kA, -kA},
};

// Two pieces meeting at a turn sharper than 40 degrees get a round join.
// Computed on first use; the initialisation of a local static is
// thread-safe.
double cos40()
{
    static double const value = std::cos(40.0 * 3.14159265358979323846 / 180.0);
    return value;
}

// The widest stroke kept, 16.16 (2^28 pixels): beyond every band, and small
// enough that the circle and offset arithmetic stays inside 64 bits.
float const kWidestStroke = 17592186044416.0f; // 2^44

} // namespace

bool ZFSWDraw::addCircle(int64_t centreX, int64_t centreY, int64_t radius, ZFFillStyle* fill, int* counter)
{
    int const xScale = strokeXScale();
    for (auto const& arc : kUnitArcs) {
        ZFPoint64 p[3];
        for (int i = 0; i < 3; ++i) {
            p[i].x = ((radius * arc[2 * i]) >> 16) + centreX;
            p[i].y = ((radius * arc[2 * i + 1]) >> 16) + centreY;
        }
        bool ok = zfFlattenCurve(p[0], p[1], p[2], [&](ZFPoint64 const& a, ZFPoint64 const& b) {
            return offerSegment(a.x, a.y, b.x, b.y, nullptr, fill, false, xScale, counter);
        });
        if (!ok)
            return false;
    }
    return true;
}

ZFMatrix ZFSWDraw::strokeMatrix(ZFMatrix const& matrix) const
{
    ZFMatrix m = matrix;
    if (oversample) {
        m.sx /= 3.0f;
        m.r1 /= 3.0f;
        m.tx /= 3.0f;
    }
    return m;
}

bool ZFSWDraw::strokeEdges(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFShapeEdge* first, ZFShapeEdge* end)
{
    restartPools();
    ZFMatrix const m = strokeMatrix(matrix);
    // Pixels per twip: the mean length of the matrix's two rows.
    float scale = (std::sqrt(m.sx * m.sx + m.r1 * m.r1) + std::sqrt(m.r0 * m.r0 + m.sy * m.sy)) * 0.5f;
    int const xScale = strokeXScale();

    ZFFillStyle fill;
    memset(static_cast<void*>(&fill), 0, sizeof fill);
    fill.type = ZFFillStyle::kSolid;
    fill.gradient.opaque = 1;

    ZFLineStyle* style = nullptr; // line style of the edges being stroked
    float w = 65536.0f;           // stroke width, 16.16
    int64_t r = 0x8001;           // cap and join radius, 16.16
    int count = 0;                // edges made since the last painting
    bool open = false;            // a run's end side is pending
    ZFPoint64 last = {0, 0};      // the run's last point
    ZFPoint64 endC = {0, 0};      // the pending end side's corners
    ZFPoint64 endD = {0, 0};
    int64_t pdx = 0;              // direction of the run's last piece
    int64_t pdy = 0;
    bool havePrevious = false;    // the previous edge's end, in twips
    int32_t prevX = 0;
    int32_t prevY = 0;

    auto side = [&](ZFPoint64 const& a, ZFPoint64 const& b) {
        return offerSegment(a.x, a.y, b.x, b.y, nullptr, &fill, false, xScale, &count);
    };
    auto circle = [&](ZFPoint64 const& p) { return addCircle(p.x, p.y, r, &fill, &count); };
    // The end of a run: its pending end side and a cap at its last point.
    auto closeRun = [&]() {
        if (!open)
            return true;
        open = false;
        return side(endC, endD) && circle(last);
    };
    auto paint = [&]() {
        if (count == 0)
            return true;
        int n = count;
        count = 0;
        return fillEdgeList(matrix, cxform, n);
    };
    auto piece = [&](ZFPoint64 const& p0, ZFPoint64 const& p1, bool startsRun) {
        int64_t const left = int64_t(clipLeft) * 65536 - r;
        int64_t const right = int64_t(clipRight) * 65536 + r;
        int64_t const top = int64_t(clipTop) * 65536 - r;
        int64_t const bottom = int64_t(clipBottom) * 65536 + r;
        bool outside = (p0.x < left && p1.x < left) || (p0.x > right && p1.x > right) || (p0.y < top && p1.y < top)
                       || (p0.y > bottom && p1.y > bottom);
        if (p0 == p1 || outside) {
            // A skipped piece ends the run; what is pending is painted. A
            // piece after it starts a new run, so every outline stays
            // closed.
            return closeRun() && paint();
        }
        int64_t dx = p1.x - p0.x;
        int64_t dy = p1.y - p0.y;
        double length = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
        int64_t nx = zbDoubleToInt64(double(static_cast<float>(dy) * w) / length);
        int64_t ny = zbDoubleToInt64(double(-static_cast<float>(dx) * w) / length);
        int64_t hx = nx / 2;
        int64_t hy = ny / 2;
        ZFPoint64 a = {p0.x + hx, p0.y + hy};
        ZFPoint64 b = {a.x - nx, a.y - ny};
        ZFPoint64 c = {p1.x + hx, p1.y + hy};
        ZFPoint64 d = {c.x - nx, c.y - ny};
        if (startsRun || !open) {
            // A plain disconnection closes the run before; the new one gets
            // its start side and a cap.
            if (!closeRun() || !side(b, a) || !circle(p0))
                return false;
        } else {
            double turn = (double(pdx) * double(dx) + double(pdy) * double(dy))
                          / (std::sqrt(double(pdx) * double(pdx) + double(pdy) * double(pdy)) * length);
            if (turn < cos40()) {
                // A sharp join: both sides made and a circle over them.
                if (!side(endC, endD) || !side(b, a) || !circle(p0))
                    return false;
            } else {
                // A smooth join: the corners are connected and the two
                // rectangles become one ribbon.
                if (!side(endC, a) || !side(b, endD))
                    return false;
            }
        }
        if (!side(a, c) || !side(d, b))
            return false;
        endC = c;
        endD = d;
        last = p1;
        pdx = dx;
        pdy = dy;
        open = true;
        return true;
    };

    // The points of each connected run go through the column thinning;
    // the pieces between the points it keeps are stroked. pen: the last
    // point kept; penDown: the run has one; runStarts: the next piece is
    // the run's first.
    ZFColumnThinning thinning(xScale, thinLines != 0);
    ZFPoint64 kept[ZFColumnThinning::kMostKept];
    ZFPoint64 pen = {0, 0};
    bool penDown = false;
    bool runStarts = false;
    auto stroke = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (penDown) {
                if (!piece(pen, kept[i], runStarts))
                    return false;
                runStarts = false;
            }
            pen = kept[i];
            penDown = true;
        }
        return true;
    };
    auto startRun = [&](ZFPoint64 const& p) {
        if (!stroke(thinning.finish(kept)))
            return false;
        thinning.begin(p);
        penDown = false;
        runStarts = true;
        return true;
    };
    auto to = [&](ZFPoint64 const& p) { return stroke(thinning.add(p, kept)); };

    for (ZFShapeEdge* e = first; e && e != end; e = e->next) {
        ZFLineStyle* line = e->line;
        if (line != style) {
            // Another line style, or none: what is pending is finished and
            // painted.
            if (!stroke(thinning.finish(kept)) || !closeRun() || !paint())
                return false;
            style = line;
            if (line) {
                fill.color = line->color;
                w = static_cast<float>(line->width) * scale * 65536.0f;
                if (!(w >= 65536.0f))
                    w = 65536.0f;
                if (w > kWidestStroke)
                    w = kWidestStroke;
                r = zbDoubleToInt64(double(w) + 0.5) / 2 + 1;
            }
        }
        bool continues = havePrevious && e->x0 == prevX && e->y0 == prevY;
        havePrevious = true;
        prevX = e->x1;
        prevY = e->y1;
        if (!line)
            continue;
        ZFPoint64 p0 = zfMapPoint(m, e->x0, e->y0);
        ZFPoint64 p1 = zfMapPoint(m, e->x1, e->y1);
        if ((!continues || !thinning.open()) && !startRun(p0))
            return false;
        if (e->straight) {
            if (!to(p1))
                return false;
            continue;
        }
        ZFPoint64 control = zfMapPoint(m, e->cx, e->cy);
        if (!zfFlattenCurve(p0, control, p1, [&](ZFPoint64 const&, ZFPoint64 const& b) { return to(b); }))
            return false;
    }
    return stroke(thinning.finish(kept)) && closeRun() && paint();
}
