/*
 * Records an element's shapes as a flat run of header and data cells and finds whether a point
 * hits one of them. The add methods remember the cell count first, so that a failed growth can be
 * rolled back to the last whole record. hitTest maps the point into local coordinates when a
 * matrix is set, then steps from header to header and hands each enabled record to recordContains.
 * That walk relies on each header's count matching the cells behind it, so code that adds or drops
 * cells must keep the two in step.
 */
#include "chart/annotations/selection/element_sel_rep.h"

#include <climits>
#include <cmath>

#include "scene/float_to_int.h"

namespace {

// Clamps a sum formed in 64 bits: 2147483000 + 1000 becomes 2147483647 instead of wrapping to a
// negative coordinate.
int32_t saturate(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

int32_t minOf(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

int32_t maxOf(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

int64_t absOf(int64_t v)
{
    return v < 0 ? -v : v;
}

// Whether (x, y) lies on the line from (x0, y0) to (x1, y1) drawn width
// wide, at least 40 twips to either side. Axis-parallel lines are tested in
// integers; differences are taken in 64 bits, so no coordinate overflows.
bool hitsLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t x, int32_t y)
{
    // The tolerance is half the line width but at least 40: width 60 gives 40, width 200 gives
    // 100.
    int64_t w = width / 2;
    if (w < 40)
        w = 40;
    int64_t dx = int64_t(x1) - x0;
    int64_t dy = int64_t(y1) - y0;
    int64_t px = int64_t(x) - x0;
    int64_t py = int64_t(y) - y0;
    // A line of zero length is tested as a square around its point; this also keeps the length
    // used as a divisor below from being 0.
    if (dx == 0 && dy == 0)
        return absOf(px) <= w && absOf(py) <= w;
    // The range is relative to x0 and works in either direction. From x0 = 1000 to x1 = 400, dx is
    // -600, so with w = 40 px may run from -640 to 40, which is x from 360 to 1040.
    if (dy == 0)
        return absOf(py) <= w && px >= (dx < 0 ? dx : 0) - w && px <= (dx > 0 ? dx : 0) + w;
    if (dx == 0)
        return absOf(px) <= w && py >= (dy < 0 ? dy : 0) - w && py <= (dy > 0 ? dy : 0) + w;
    float fdx = static_cast<float>(dx);
    float fdy = static_cast<float>(dy);
    float fpx = static_cast<float>(px);
    float fpy = static_cast<float>(py);
    float fw = static_cast<float>(w);
    // The cross product over the length is the signed distance from the line, the dot product over
    // the length the position along it. For (0, 0) to (300, 400) and the point (190, 220), length
    // is 500, across -20 and along 290, a hit with w = 40.
    float length = sqrtf(fdx * fdx + fdy * fdy);
    float across = (fpy * fdx - fpx * fdy) / length;
    float along = (fpx * fdx + fpy * fdy) / length;
    return across >= -fw && across <= fw && along >= -fw && along <= length + fw;
}

// Even-odd rule over the n points of a closed polygon.
bool hitsPolygon(FCElementSelRep::Point const* cells, int n, int32_t x, int32_t y)
{
    int crossings = 0;
    for (int k = 0; k < n; ++k) {
        FCElementSelRep::Point const& p = cells[k];
        FCElementSelRep::Point const& q = cells[k + 1 < n ? k + 1 : 0];
        // A horizontal edge cannot be crossed by the horizontal ray and would make the division
        // below divide by zero.
        if (p.y == q.y)
            continue;
        // Each edge includes its lower y and excludes its upper y, so where the outline passes
        // through a vertex at exactly this y, only one of the two edges counts.
        if (!((p.y <= y && y < q.y) || (q.y <= y && y < p.y)))
            continue;
        float crossing = static_cast<float>(int64_t(q.x) - p.x) * static_cast<float>(int64_t(y) - p.y)
                             / static_cast<float>(int64_t(q.y) - p.y)
                         + static_cast<float>(p.x);
        // Only crossings at or to the right of x count. In a square from 0 to 100, the point (50,
        // 50) counts just the edge at x = 100 and is inside; (-10, 50) counts both sides and is
        // outside.
        if (fgFloatToInt(crossing) >= x)
            ++crossings;
    }
    return (crossings & 1) != 0;
}

// Whether the record of kind with n data cells at cells contains (x, y).
bool recordContains(int kind, FCElementSelRep::Point const* cells, int n, int32_t width, int32_t x, int32_t y)
{
    // The checks on n keep a record with too few cells from reading past its own data; such a
    // record simply does not hit.
    switch (kind) {
    case FCElementSelRep::kLine:
        // The four values are packed across cells, so x1 sits in cells[0].z and y1 in cells[1].x;
        // the rectangle below keeps xmax and ymax in the same places.
        return n >= 2 && hitsLine(cells[0].x, cells[0].y, cells[0].z, cells[1].x, width, x, y);
    case FCElementSelRep::kRect:
        return n >= 2 && cells[0].x <= x && x <= cells[0].z && cells[0].y <= y && y <= cells[1].x;
    case FCElementSelRep::kCircle: {
        if (n < 2)
            return false;
        float dx = static_cast<float>(int64_t(x) - cells[0].x);
        float dy = static_cast<float>(int64_t(y) - cells[0].y);
        int64_t radius = cells[0].z;
        // Comparing squares avoids a square root, and the radius is squared in 64 bits so that the
        // product cannot overflow.
        return dx * dx + dy * dy <= static_cast<float>(radius * radius);
    }
    case FCElementSelRep::kPolyline:
        for (int k = 0; k + 1 < n; ++k) {
            if (hitsLine(cells[k].x, cells[k].y, cells[k + 1].x, cells[k + 1].y, width, x, y))
                return true;
        }
        return false;
    case FCElementSelRep::kPolygon:
        return n >= 1 && hitsPolygon(cells, n, x, y);
    default:
        return false;
    }
}

// The last segment of the run of joined segments that starts at segment i
// of the point list.
int runEnd(ZBTArray<FGPoint> const& points, int i)
{
    int segments = points.count / 2;
    int j = i;
    // Segment j is joined to the next when its second point equals the next one's first. For
    // points A B B C D E with C and D different, the run from segment 0 ends at 1 and segment 2 is
    // a run of its own.
    while (j + 1 < segments && points.data[2 * j + 1] == points.data[2 * (j + 1)])
        ++j;
    return j;
}

} // namespace

int32_t FCElementSelRep::headerWord(int kind, int recordFlags)
{
    // Narrowing to 16 bits first keeps a negative kind from spilling its sign bits into the flags.
    // Kind 4 with flags 3 gives 0x00030004.
    return static_cast<int32_t>(uint32_t(uint16_t(kind)) | (uint32_t(uint16_t(recordFlags)) << 16));
}

int FCElementSelRep::headerKind(int32_t word)
{
    return static_cast<int16_t>(uint32_t(word) & 0xFFFFu);
}

int FCElementSelRep::headerFlags(int32_t word)
{
    return static_cast<int16_t>(uint32_t(word) >> 16);
}

FCElementSelRep::FCElementSelRep() : hasBounds(false), ownerId(0), hasMatrix(false)
{
    for (bool& f : flags)
        f = false;
}

FCElementSelRep::~FCElementSelRep() {}

void FCElementSelRep::clear()
{
    records.clear();
    hasBounds = false;
    bounds = FGRect();
    for (bool& f : flags)
        f = false;
    ends[0] = ends[1] = FGPoint();
    // The id is lost here as well, so an owner that needs it must set it again, as
    // FCAnnotSelRep::clear does.
    ownerId = 0;
    hasMatrix = false;
    localToWorld = FGMatrix();
    worldToLocal = FGMatrix();
}

void FCElementSelRep::setBounds(FGRect const& rect, bool byte0, bool byte1)
{
    // The FGRect constructor takes both x values first and then both y values.
    bounds = FGRect(minOf(rect.xmin, rect.xmax), maxOf(rect.xmin, rect.xmax), minOf(rect.ymin, rect.ymax),
                    maxOf(rect.ymin, rect.ymax));
    flags[0] = byte0;
    flags[1] = byte1;
    hasBounds = true;
}

void FCElementSelRep::setMatrix(FGMatrix const& toWorld, FGMatrix const& toLocal)
{
    localToWorld = toWorld;
    worldToLocal = toLocal;
    hasMatrix = true;
}

bool FCElementSelRep::beginRecord(int kind, int recordFlags, int cellCount, int32_t width)
{
    // The count is promised before the data exists: the caller must add exactly cellCount cells,
    // correct the header afterwards or roll back.
    Point header = {headerWord(kind, recordFlags), cellCount, width};
    return records.append(header);
}

bool FCElementSelRep::addCell(int32_t x, int32_t y, int32_t z)
{
    Point cell = {x, y, z};
    return records.append(cell);
}

void FCElementSelRep::addFourValues(int kind, int recordFlags, int32_t width, int32_t v0, int32_t v1, int32_t v2,
                                    int32_t v3)
{
    int start = records.count;
    // A record is added whole or not at all.
    if (!beginRecord(kind, recordFlags, 2, width) || !addCell(v0, v1, v2) || !addCell(v3, 0, 0))
        records.count = start;
}

void FCElementSelRep::addPointRecord(int kind, int recordFlags, int32_t width, FGPoint const* points, int count,
                                     int step, FGPoint origin)
{
    int start = records.count;
    if (!beginRecord(kind, recordFlags, count, width)) {
        records.count = start;
        return;
    }
    for (int k = 0; k < count; ++k) {
        // step picks the points: 1 takes each one, 2 takes the first of each pair.
        FGPoint const& p = points[k * step];
        if (!addCell(saturate(int64_t(p.x) + origin.x), saturate(int64_t(p.y) + origin.y), 0)) {
            records.count = start;
            return;
        }
    }
}

void FCElementSelRep::addLine(FGPoint a, FGPoint b, int32_t width, int recordFlags)
{
    addFourValues(kLine, recordFlags, width, a.x, a.y, b.x, b.y);
}

void FCElementSelRep::addRectFromPoints(FGPoint a, FGPoint b, int recordFlags)
{
    addFourValues(kRect, recordFlags, 0, minOf(a.x, b.x), minOf(a.y, b.y), maxOf(a.x, b.x), maxOf(a.y, b.y));
}

void FCElementSelRep::addRectFromSize(FGPoint origin, int32_t width, int32_t height, int recordFlags)
{
    // A negative size is fine because the corners are sorted later: origin x 500 with width -200
    // gives 300 to 500.
    addRectFromPoints(origin, FGPoint(saturate(int64_t(origin.x) + width), saturate(int64_t(origin.y) + height)),
                      recordFlags);
}

void FCElementSelRep::addRect(FGRect const& rect, int recordFlags)
{
    addFourValues(kRect, recordFlags, 0, minOf(rect.xmin, rect.xmax), minOf(rect.ymin, rect.ymax),
                  maxOf(rect.xmin, rect.xmax), maxOf(rect.ymin, rect.ymax));
}

void FCElementSelRep::addRectOutline(FGRect const& rect, int32_t width, int recordFlags)
{
    int32_t xmin = minOf(rect.xmin, rect.xmax), xmax = maxOf(rect.xmin, rect.xmax);
    int32_t ymin = minOf(rect.ymin, rect.ymax), ymax = maxOf(rect.ymin, rect.ymax);
    // The first corner is repeated to close the outline. As a polyline it is hit near its border
    // only, not across its interior as a kRect record is.
    FGPoint corners[5] = {FGPoint(xmin, ymin), FGPoint(xmin, ymax), FGPoint(xmax, ymax), FGPoint(xmax, ymin),
                          FGPoint(xmin, ymin)};
    addPointRecord(kPolyline, recordFlags, width, corners, 5, 1, FGPoint());
}

void FCElementSelRep::addCircle(FGPoint centre, int32_t radius, int recordFlags)
{
    if (radius <= 0)
        return;
    addFourValues(kCircle, recordFlags, 0, centre.x, centre.y, radius, 0);
}

void FCElementSelRep::addPolylineFromSegments(FGPoint const* segments, int count, int32_t width, int recordFlags)
{
    if (!segments || count <= 0)
        return;
    if (count == 1) {
        addLine(segments[0], segments[1], width, recordFlags);
        return;
    }
    int start = records.count;
    if (!beginRecord(kPolyline, recordFlags, count + 1, width)) {
        records.count = start;
        return;
    }
    for (int k = 0; k <= count; ++k) {
        // Joined segments share points, so count segments need count + 1 cells: three segments use
        // points 0, 2, 4 and finally 5.
        FGPoint const& p = k < count ? segments[2 * k] : segments[2 * count - 1];
        if (!addCell(p.x, p.y, 0)) {
            records.count = start;
            return;
        }
    }
}

void FCElementSelRep::addSegments(ZBTArray<FGPoint> const& points, int32_t width, int recordFlags)
{
    int segments = points.count / 2;
    for (int i = 0; i < segments;) {
        int j = runEnd(points, i);
        addPolylineFromSegments(points.data + 2 * i, j - i + 1, width, recordFlags);
        i = j + 1;
    }
}

void FCElementSelRep::addSimplifiedSegments(ZBTArray<FGPoint> const& points, int32_t width, int recordFlags,
                                            FGRect const& area)
{
    // Both thresholds scale with the larger side of the area. An area of 3000 by 1500 gives side
    // 3001, keep 200 and endDistance 100 after integer division.
    int64_t side = absOf(int64_t(area.xmax) - area.xmin) + 1;
    int64_t other = absOf(int64_t(area.ymax) - area.ymin) + 1;
    if (other > side)
        side = other;
    int64_t keep = side / 15;
    float keepSquared = static_cast<float>(keep * keep);
    float endDistance = static_cast<float>(side / 30);

    int segments = points.count / 2;
    for (int i = 0; i < segments;) {
        int j = runEnd(points, i);
        FGPoint const* run = points.data + 2 * i;
        int joints = j - i; // segment k of the run ends at joint k (its second point)

        // The kept points are written as cells straight away; the header's
        // kind and count are settled at the end of the run.
        int start = records.count;
        bool ok = beginRecord(kPolyline, recordFlags, 0, width) && addCell(run[0].x, run[0].y, 0);
        FGPoint last = run[0];
        int kept = 0;
        for (int k = 0; ok && k < joints; ++k) {
            FGPoint joint = run[2 * k + 1];
            float dx = static_cast<float>(int64_t(joint.x) - last.x);
            float dy = static_cast<float>(int64_t(joint.y) - last.y);
            // The distance is measured from the last kept point, not from the previous joint, so
            // many short steps add up until one joint is kept.
            if (dx * dx + dy * dy > keepSquared) {
                ok = addCell(joint.x, joint.y, 0);
                last = joint;
                ++kept;
            }
        }
        FGPoint end = run[2 * joints + 1];
        // kept > 0 protects the run's start point, which must never be dropped. With endDistance
        // 100, a last kept joint 50 from the end is removed and the end point takes its cell.
        if (ok && kept > 0) {
            float dx = static_cast<float>(int64_t(end.x) - last.x);
            float dy = static_cast<float>(int64_t(end.y) - last.y);
            if (sqrtf(dx * dx + dy * dy) < endDistance)
                --records.count;
        }
        // The end point is added in every case, so a finished run has at least two cells.
        ok = ok && addCell(end.x, end.y, 0);
        if (!ok) {
            records.count = start;
        } else {
            int cells = records.count - start - 1;
            if (cells == 2) {
                // A line keeps its four values in two cells.
                Point* c = records.data + start + 1;
                // x1 and y1 are read before their cell is overwritten: (0, 0, 0), (300, 400, 0)
                // becomes (0, 0, 300), (400, 0, 0), the layout recordContains expects for kLine.
                int32_t x1 = c[1].x, y1 = c[1].y;
                c[0].z = x1;
                c[1] = Point{y1, 0, 0};
                records.data[start].x = headerWord(kLine, recordFlags);
            }
            // Replaces the provisional 0; without it hitTest would take the first data cell for
            // the next header.
            records.data[start].y = cells;
        }
        i = j + 1;
    }
}

void FCElementSelRep::addPolygon(ZBTArray<FGPoint> const& points, int recordFlags)
{
    int pairs = points.count / 2;
    if (pairs < 2)
        return;
    // Eight points make four corners, taken from points 0, 2, 4 and 6; the edge back to the first
    // corner is supplied by hitsPolygon.
    addPointRecord(kPolygon, recordFlags, 0, points.data, pairs, 2, FGPoint());
}

void FCElementSelRep::addPolygonAt(FGPoint origin, ZBTArray<FGPoint> const& points, int recordFlags)
{
    if (points.count < 3)
        return;
    addPointRecord(kPolygon, recordFlags, 0, points.data, points.count, 1, origin);
}

bool FCElementSelRep::hitTest(int32_t x, int32_t y) const
{
    if (hasMatrix) {
        float fx, fy;
        // The records stay in local coordinates, so the point is mapped once, before the walk, and
        // not each shape.
        worldToLocal.map(static_cast<float>(x), static_cast<float>(y), &fx, &fy);
        x = fgFloatToInt(fx);
        y = fgFloatToInt(fy);
    }
    int i = 0;
    while (i < records.count) {
        Point const& header = records.data[i];
        int remaining = records.count - i - 1;
        // Clamping the stored count to the cells that remain keeps the reads inside the array, and
        // since n is never negative, i always advances by at least one.
        int n = header.y < 0 ? 0 : header.y > remaining ? remaining : header.y;
        // Flags 1, 3 and 7 have bit 0 set and are tested; a record with flags 2 is stepped over.
        if ((headerFlags(header.x) & 1)
            && recordContains(headerKind(header.x), records.data + i + 1, n, header.z, x, y))
            return true;
        i += 1 + n;
    }
    return false;
}
