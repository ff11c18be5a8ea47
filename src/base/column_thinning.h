// The thinning of a polyline by columns: a run of consecutive points that
// lie in one column is replaced by its first point, the points where each of
// its heights is least and greatest, and its last point, in their order
// along the line. The points a run passes between them lie in the same
// column and between the same heights, so the line keeps its box and, where
// a column is a single x, the area on either side of it: a run along one
// vertical line goes up and down along that line and encloses nothing.
//
// Who thins decides what a column is and which heights count, through a
// Place:
//   static constexpr int kHeights;   heights per point whose extremes a run
//                                    keeps (a morph's two shapes: two)
//   static constexpr int kShortRun;  a run of at most this many points is
//                                    handed on as it is (at least
//                                    2 + 2 kHeights)
//   int64_t column(P const&) const;  the column of a point: points of one
//                                    column have equal values
//   int64_t height(P const&, int k) const;   height k of a point
//   bool samePlace(P const&, P const&) const;  two points are one place
// A chart thins the path of each series as it builds it, with columns a
// quarter of a pixel wide (chart/layout/plots/plot_line_segments.cpp), so
// that every output draws a few points a pixel column; the stroker thins
// its lines with columns a quarter of a target pixel wide
// (player/raster/column_thinning.h); a scene thins the filled outlines of
// its shapes with columns of one twip (scene/shape_thinning.cpp).
//
// Thinning parts of a polyline first and the whole of it after still keeps
// the first, last and extreme points of every column (those of the whole
// are among those of its parts).
#ifndef KLV_BASE_COLUMN_THINNING_H
#define KLV_BASE_COLUMN_THINNING_H

#include <cstdint>

template <class P, class Place>
class ZBColumnThinning {
public:
    static constexpr int kHeights = Place::kHeights;
    // The most points add or finish hands back at once.
    static constexpr int kMostKept = Place::kShortRun;
    static_assert(Place::kShortRun >= 2 + 2 * Place::kHeights, "a short run holds the points a long one keeps");

    // A thinning with nothing pending that reads columns and heights
    // through place. Off, every point is handed on as it is.
    ZBColumnThinning(Place const& place, bool on)
        : m_place(place), m_on(on), m_pending(false), m_column(0), m_count(0), m_head(), m_last(), m_low(),
          m_lowIndex(), m_high(), m_highIndex()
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
        if (!m_on || m_place.column(p) != m_column) {
            int n = keptPoints(out);
            startColumn(p);
            return n;
        }
        if (m_count < kMostKept)
            m_head[m_count] = p;
        // The first of equal heights is kept, so a flat stretch keeps its
        // start.
        for (int k = 0; k < kHeights; ++k) {
            int64_t h = m_place.height(p, k);
            if (h < m_place.height(m_low[k], k)) {
                m_low[k] = p;
                m_lowIndex[k] = m_count;
            }
            if (h > m_place.height(m_high[k], k)) {
                m_high[k] = p;
                m_highIndex[k] = m_count;
            }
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
    // Starts the column's run at p, its first point.
    void startColumn(P const& p)
    {
        m_pending = true;
        m_column = m_place.column(p);
        m_count = 1;
        m_head[0] = p;
        m_last = p;
        for (int k = 0; k < kHeights; ++k) {
            m_low[k] = m_high[k] = p;
            m_lowIndex[k] = m_highIndex[k] = 0;
        }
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
        // last point; a point that is several of them is kept once, and so
        // is a point at the place of the one kept before it (a piece of no
        // length: a stroke's run would end there).
        int64_t index[2 + 2 * kHeights];
        P const* point[2 + 2 * kHeights];
        int n = 0;
        auto candidate = [&](int64_t i, P const& p) {
            int at = n++;
            while (at > 0 && index[at - 1] > i) {
                index[at] = index[at - 1];
                point[at] = point[at - 1];
                --at;
            }
            index[at] = i;
            point[at] = &p;
        };
        candidate(0, m_head[0]);
        for (int k = 0; k < kHeights; ++k) {
            candidate(m_lowIndex[k], m_low[k]);
            candidate(m_highIndex[k], m_high[k]);
        }
        candidate(m_count - 1, m_last);
        int kept = 0;
        for (int c = 0; c < n; ++c) {
            if (c > 0 && index[c] == index[c - 1])
                continue;
            if (kept > 0 && m_place.samePlace(*point[c], out[kept - 1]))
                continue;
            out[kept++] = *point[c];
        }
        return kept;
    }

    Place m_place;
    bool m_on;
    bool m_pending;               // a run is pending
    int64_t m_column;             // the pending run's column
    int64_t m_count;              // its points
    P m_head[kMostKept];          // its first points, while there are at most kMostKept
    P m_last;                     // its last point
    P m_low[kHeights];            // per height: its point where the height is least (the first of equals)
    int64_t m_lowIndex[kHeights]; //   and that point's index
    P m_high[kHeights];           // per height: its point where the height is greatest (the first of
    int64_t m_highIndex[kHeights]; //   equals) and that point's index
};

#endif
