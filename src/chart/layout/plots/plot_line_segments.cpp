// The segment generators of line and XY series, and the merge of short
// segments with the thinning by columns that every series path goes
// through. The generators take points normalised along both axes (u
// along the category run, w in value units above the axis minimum) and
// scale them into twips, so one buffer serves every plot size.
//
// Coordinates are held to +-2^28 twips: a value far outside a fixed axis
// range maps far outside the plot, and the held coordinate keeps later
// differences and squares inside the int and float ranges.
#include "chart/layout/plots/plot_line.h"

#include <cmath>

#include "base/column_thinning.h"
#include "chart/layout/layout_math.h"
#include "chart/layout/plots/plot_line_math.h"

namespace {

// A point of a path being thinned: where it lies, and its index among the
// path's points, where segment j starts at point j and a segment joined to
// the next ends at the next one's start.
struct PathPoint {
    FGPoint at;
    int index = 0;
};

// Columns a quarter of a pixel wide; the height is the y.
struct PathColumns {
    static constexpr int kHeights = 1;
    static constexpr int kShortRun = 4;
    static constexpr int64_t kWidth = 5; // twips
    // Heights closer than a quarter of a pixel meet: the gap between them
    // is no wider than a column.
    static constexpr int64_t kNearHeight = 5; // twips

    // The column counts from x 0, where the picture's first pixel column
    // starts: floor(x / kWidth).
    int64_t column(PathPoint const& p) const
    {
        int64_t x = p.at.x;
        return x >= 0 ? x / kWidth : -((-x + kWidth - 1) / kWidth);
    }
    int64_t height(PathPoint const& p, int) const { return p.at.y; }
    bool samePlace(PathPoint const& a, PathPoint const& b) const { return a.at == b.at; }
};

// The runs a column keeps apart at once: bands of a line whose heights lie
// apart in one quarter pixel column.
constexpr int kStretchesAColumn = 8;

} // namespace

FCSegmentGenerator fcLineSegmentGenerator(int32_t kind)
{
    static FCSegmentGenerator const table[5] = {
        &FCPlotLine::addCurveSegments,      &FCPlotLine::addStepSegmentsAfter, &FCPlotLine::addStepSegmentsBefore,
        &FCPlotLine::addHorizontalSegments, &FCPlotLine::addVerticalSegments,
    };
    return kind >= 1 && kind <= 5 ? table[kind - 1] : nullptr;
}

void FCPlotLine::addStepSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                 float yScale, ZBTArray<FGPoint>* segments, bool horizontalFirst, bool horizontals,
                                 bool verticals)
{
    if (!segments || count > buffer.count / 2)
        count = buffer.count / 2;
    if (!segments || count < 2)
        return;
    float const* p = buffer.data;
    int32_t X0 = fcPlaceCoordinate(origin.x, xScale * p[0], 1);
    int32_t Y0 = fcPlaceCoordinate(origin.y, yScale * p[1], -1);
    for (int k = 1; k < count; ++k) {
        int32_t X1 = fcPlaceCoordinate(origin.x, xScale * p[2 * k], 1);
        int32_t Y1 = fcPlaceCoordinate(origin.y, yScale * p[2 * k + 1], -1);
        if (horizontalFirst) {
            if (horizontals && X0 != X1)
                fcAppendSegment(segments, FGPoint(X0, Y0), FGPoint(X1, Y0));
            if (verticals && Y0 != Y1)
                fcAppendSegment(segments, FGPoint(X1, Y0), FGPoint(X1, Y1));
        } else {
            if (Y0 != Y1)
                fcAppendSegment(segments, FGPoint(X0, Y0), FGPoint(X0, Y1));
            if (X0 != X1)
                fcAppendSegment(segments, FGPoint(X0, Y1), FGPoint(X1, Y1));
        }
        X0 = X1;
        Y0 = Y1;
    }
}

void FCPlotLine::addStepSegmentsAfter(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                      float yScale, ZBTArray<FGPoint>* segments)
{
    addStepSegments(buffer, count, origin, xScale, yScale, segments, true, true, true);
}

void FCPlotLine::addStepSegmentsBefore(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                       float yScale, ZBTArray<FGPoint>* segments)
{
    addStepSegments(buffer, count, origin, xScale, yScale, segments, false, true, true);
}

void FCPlotLine::addHorizontalSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                       float yScale, ZBTArray<FGPoint>* segments)
{
    addStepSegments(buffer, count, origin, xScale, yScale, segments, true, true, false);
}

void FCPlotLine::addVerticalSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                     float yScale, ZBTArray<FGPoint>* segments)
{
    addStepSegments(buffer, count, origin, xScale, yScale, segments, true, false, true);
}

void FCPlotLine::addCurveSegments(ZBTArray<float> const& buffer, int count, FGPoint origin, float xScale,
                                  float yScale, ZBTArray<FGPoint>* segments)
{
    if (!segments || count > buffer.count / 2)
        count = buffer.count / 2;
    if (!segments || count < 2)
        return;
    int n = count;
    float const* p = buffer.data;
    auto px = [&](int k) { return xScale * p[2 * k]; };
    auto py = [&](int k) { return yScale * p[2 * k + 1]; };
    auto chord = [&](int k) {
        float dx = px(k + 1) - px(k);
        float dy = py(k + 1) - py(k);
        return sqrtf(dx * dx + dy * dy);
    };

    float sum = 0.0f;
    for (int k = 0; k < n - 1; ++k)
        sum += chord(k);
    float mean = sum / float(n - 1);

    for (int s = 0; s < n - 1; ++s) {
        float ax = px(s), ay = py(s);
        float bx = px(s + 1), by = py(s + 1);
        int prev = s == 0 ? 0 : s - 1;
        int next = s == n - 2 ? n - 1 : s + 2;
        float here = chord(s);
        float before = s == 0 ? chord(0) : chord(s - 1);
        float after = s == n - 2 ? chord(n - 2) : chord(s + 1);
        // A run whose points all coincide has mean chord 0: its curve gets
        // no tangents rather than the NaN weights of 0 / 0.
        float f0 = mean > 0.0f ? 0.5f * (before < here ? before : here) / mean : 0.0f;
        float f1 = mean > 0.0f ? 0.5f * (here < after ? here : after) / mean : 0.0f;
        float t0x = (bx - px(prev)) * f0, t0y = (by - py(prev)) * f0;
        float t1x = (px(next) - ax) * f1, t1y = (py(next) - ay) * f1;

        FGPoint previous;
        for (int j = 0; j <= kFCCurveSteps; ++j) {
            float t = float(j) / float(kFCCurveSteps);
            FGPoint sample = fcHermiteSample(origin, t, ax, ay, bx, by, t0x, t0y, t1x, t1y);
            if (j > 0)
                fcAppendSegment(segments, previous, sample);
            previous = sample;
        }
    }
}

void FCPlotLine::mergeShortSegments(ZBTArray<FGPoint>* segments, FGRect const& rect, ZBTArray<int>* breaks)
{
    if (!segments)
        return;
    int m = segments->count / 2;
    if (m <= 1)
        return;
    int64_t width = int64_t(rect.xmax) - rect.xmin + 1;
    int64_t height = int64_t(rect.ymax) - rect.ymin + 1;
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    int64_t tolerance = (width > height ? width : height) / 400;
    if (tolerance < 20)
        tolerance = 20;
    float limit = float(tolerance) * float(tolerance);

    // b: the next break entry not yet renumbered.
    int b = 0;
    if (breaks) {
        while (b < breaks->count && breaks->data[b] == 0)
            ++b;
    }
    FGPoint* p = segments->data;
    int written = 0;
    int j = 0;
    while (j < m) {
        FGPoint S = p[2 * j];
        FGPoint E = p[2 * j + 1];
        int next = j + 1;
        bool atBreak = false;
        while (next < m) {
            if (breaks && b < breaks->count && breaks->data[b] == next) {
                atBreak = true;
                break;
            }
            FGPoint const& start = p[2 * next];
            if (start.x != E.x || start.y != E.y)
                break;
            float dx = float(E.x) - float(S.x);
            float dy = float(E.y) - float(S.y);
            if (!(dx * dx + dy * dy < limit))
                break;
            E = p[2 * next + 1];
            ++next;
        }
        p[2 * written] = S;
        p[2 * written + 1] = E;
        ++written;
        if (atBreak) {
            while (b < breaks->count && breaks->data[b] <= next) {
                breaks->data[b] = written;
                ++b;
            }
        }
        j = next;
    }
    if (breaks && b == breaks->count - 1)
        breaks->data[b] = written;
    segments->count = 2 * written;
}

// Each stretch of joined segments goes through the column thinning, which
// joins the stretches of a column across the gaps between them where their
// heights meet; the segments it writes are gathered aside (a column's
// stretches joined may give more segments than they had, so they cannot be
// written over the ones read) and take the place of the path's. Breaks
// number segments in the order of the path, so a path with breaks keeps
// its stretches apart, each thinned alone; each break becomes the number of
// the segment that starts at the last point kept at or before it, and
// every break past the last segment the total. Where memory runs out the
// path stays as it was.
void FCPlotLine::thinByColumns(ZBTArray<FGPoint>* segments, ZBTArray<int>* breaks)
{
    if (!segments)
        return;
    FGPoint const* p = segments->data;
    int const m = segments->count / 2;
    ZBTArray<FGPoint> thinned;
    ZBTArray<int> renumbered;
    bool whole = true;
    int b = 0; // the next break not yet renumbered
    auto renumberBefore = [&](int index) {
        for (; breaks && b < breaks->count && breaks->data[b] < index; ++b)
            whole = whole && renumbered.append(thinned.count / 2);
    };
    auto out = [&](PathPoint const& from, PathPoint const& to) {
        renumberBefore(to.index);
        whole = whole && thinned.append(from.at) && thinned.append(to.at);
    };
    ZBGappedColumnThinning<PathPoint, PathColumns, kStretchesAColumn> thinning(PathColumns(), breaks == nullptr);
    FGPoint lastEnd; // the end of the segment read before
    for (int j = 0; j < m && whole; ++j) {
        PathPoint point;
        if (j == 0 || p[2 * j] != lastEnd) {
            point.at = p[2 * j];
            point.index = j;
            thinning.start(point, out);
        }
        lastEnd = p[2 * j + 1];
        point.at = lastEnd;
        point.index = j + 1;
        thinning.to(point, out);
    }
    thinning.finish(out);
    renumberBefore(INT32_MAX);
    if (!whole)
        return;
    zbSwapArrays(*segments, thinned);
    if (breaks)
        zbSwapArrays(*breaks, renumbered);
}

void FCPlotLine::finishPath(ZBTArray<FGPoint>* segments, FGRect const& rect, ZBTArray<int>* breaks)
{
    mergeShortSegments(segments, rect, breaks);
    thinByColumns(segments, breaks);
}

FCLineSegmentWitness::FCLineSegmentWitness(int32_t lineKind, bool dashed_)
    : never((lineKind >= 2 && lineKind <= 5) || (dashed_ && lineKind == 1)), dashed(dashed_), found(false),
      runLength(0), haveChain(false)
{
}

void FCLineSegmentWitness::add(bool present, FGPoint const& point)
{
    if (never || found)
        return;
    if (!present) {
        endRun();
        return;
    }
    if (runLength == 0)
        runFirst = point;
    runLast = point;
    ++runLength;
    // Without dashes every segment stays, even one of no length.
    if (runLength >= 2 && !dashed)
        found = true;
}

void FCLineSegmentWitness::endRun()
{
    if (runLength >= 2) {
        // The merged segments of a chain lead from its first point to its
        // last: when those differ, one of them has a length and gets a
        // dash.
        if (haveChain && runFirst == chainLast) {
            chainLast = runLast;
        } else {
            if (haveChain && !(chainFirst == chainLast))
                found = true;
            chainFirst = runFirst;
            chainLast = runLast;
            haveChain = true;
        }
    }
    runLength = 0;
}

bool FCLineSegmentWitness::sure()
{
    if (never)
        return false;
    endRun();
    if (haveChain && !(chainFirst == chainLast))
        found = true;
    return found;
}
