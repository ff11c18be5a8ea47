// The thinning of a polyline before it is stroked: a run of consecutive
// points that lie in one column a quarter of a target pixel wide is
// replaced by its first, its topmost, its bottommost and its last point, in
// their order along the line.
//
// The stroke of the run and that of the kept points cover the same area up
// to a sliver along the sides of the column: both pass through every height
// between the topmost and the bottommost point inside the column, and
// neither leaves the box of the column and those heights widened by the
// stroke's radius. A column is as wide as a column of the 4 x 4 samples of
// an edge pixel, so the two differ only in the cover of some pixels along
// the edge of the stroke (by up to half a pixel's). A line of a million
// values across a few hundred pixels keeps at most sixteen points a pixel,
// and the cost of its stroke follows the picture's width rather than the
// number of values.
//
// A run of four points or fewer is handed on as it is, so a line whose
// points lie apart is stroked exactly as without the thinning. Thinning
// parts of a polyline first and the whole of it after still keeps the
// first, last and extreme points of every column (those of the whole are
// among those of its parts), so the picture renderer can thin a shape's
// lines as it builds the shape; where its parts are the stroke's runs, as
// on a chart's line, the stroke comes out the same.
#ifndef KLV_PLAYER_RASTER_COLUMN_THINNING_H
#define KLV_PLAYER_RASTER_COLUMN_THINNING_H

#include "player/raster/curve_flatten.h"

#include <cstdint>

// The thinning over points of type P: x and y, int64_t, in 16.16 stroke
// space; whatever else P holds travels with the point.
template <class P>
class ZFColumnThinningOf {
public:
    // The most points add or finish hands back at once.
    static constexpr int kMostKept = 4;

    // Columns to a target pixel.
    static constexpr int kColumnsPerPixel = 4;

    // A thinning with nothing pending, for points whose x becomes xScale
    // target pixels (3 on an oversampled target). Off, every point is
    // handed on as it is.
    ZFColumnThinningOf(int xScale, bool on)
        : m_xScale(xScale), m_on(on), m_pending(false), m_column(0), m_count(0), m_head(), m_last(), m_low(),
          m_lowIndex(0), m_high(), m_highIndex(0)
    {
    }

    // Starts a new polyline at p; whatever was pending is forgotten
    // (finish hands it back first).
    void begin(P const& p) { startColumn(p); }
    // The next point of the polyline. When p lies in another column than
    // the points before it, their kept points are written to out (at most
    // kMostKept) and their number returned; otherwise 0.
    int add(P const& p, P* out)
    {
        if (!m_pending) {
            startColumn(p);
            return 0;
        }
        if (!m_on || columnOf(p.x) != m_column) {
            int n = keptPoints(out);
            startColumn(p);
            return n;
        }
        if (m_count < kMostKept)
            m_head[m_count] = p;
        // The first of equal heights is kept, so a flat stretch keeps its
        // start.
        if (p.y < m_low.y) {
            m_low = p;
            m_lowIndex = m_count;
        }
        if (p.y > m_high.y) {
            m_high = p;
            m_highIndex = m_count;
        }
        m_last = p;
        ++m_count;
        return 0;
    }
    // Writes the kept points of the last column to out (at most kMostKept),
    // returns their number and leaves nothing pending.
    int finish(P* out)
    {
        if (!m_pending)
            return 0;
        int n = keptPoints(out);
        m_pending = false;
        return n;
    }
    // Whether a polyline has begun and is not finished.
    bool open() const { return m_pending; }

private:
    // The column of a 16.16 x: floor(x · xScale · kColumnsPerPixel / 65536).
    int64_t columnOf(int64_t x) const { return (x * m_xScale * kColumnsPerPixel) >> 16; }
    static bool samePlace(P const& a, P const& b) { return a.x == b.x && a.y == b.y; }

    // Starts the column's run at p, its first point.
    void startColumn(P const& p)
    {
        m_pending = true;
        m_column = columnOf(p.x);
        m_count = 1;
        m_head[0] = p;
        m_last = p;
        m_low = m_high = p;
        m_lowIndex = m_highIndex = 0;
    }

    // Writes the kept points of the pending run to out; returns their number.
    int keptPoints(P* out) const
    {
        if (m_count <= kMostKept) {
            for (int i = 0; i < m_count; ++i)
                out[i] = m_head[i];
            return static_cast<int>(m_count);
        }
        // The first point, the extremes in their order along the run, the
        // last point; a point that is two of them is kept once, and so is a
        // point at the place of the one kept before it (a piece of no length
        // would end the stroke's run there).
        bool lowFirst = m_lowIndex < m_highIndex;
        int64_t firstExtreme = lowFirst ? m_lowIndex : m_highIndex;
        int64_t secondExtreme = lowFirst ? m_highIndex : m_lowIndex;
        P const& a = lowFirst ? m_low : m_high;
        P const& b = lowFirst ? m_high : m_low;
        int n = 0;
        out[n++] = m_head[0];
        if (firstExtreme > 0 && !samePlace(a, out[n - 1]))
            out[n++] = a;
        if (secondExtreme > firstExtreme && !samePlace(b, out[n - 1]))
            out[n++] = b;
        if (secondExtreme < m_count - 1 && !samePlace(m_last, out[n - 1]))
            out[n++] = m_last;
        return n;
    }

    int64_t m_xScale;
    bool m_on;
    bool m_pending;      // a run is pending
    int64_t m_column;    // the pending run's column
    int64_t m_count;     // its points
    P m_head[kMostKept]; // its first points, while there are at most kMostKept
    P m_last;            // its last point
    P m_low;             // its point of least y (the first of equals) and that point's index
    int64_t m_lowIndex;
    P m_high;            // its point of greatest y (the first of equals) and that point's index
    int64_t m_highIndex;
};

// The thinning of the stroker's points.
typedef ZFColumnThinningOf<ZFPoint64> ZFColumnThinning;

#endif
