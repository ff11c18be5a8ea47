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
// quarter of a pixel wide and across the gaps of missing values
// (ZBGappedColumnThinning below, chart/layout/plots/plot_line_segments.cpp),
// so that every output draws a few points a pixel column; the stroker thins
// its lines with columns a quarter of a target pixel wide
// (player/raster/column_thinning.h); a scene thins the filled outlines of
// its shapes with columns of one twip (scene/shape_thinning.cpp).
//
// Thinning parts of a polyline first and the whole of it after still keeps
// the first, last and extreme points of every column (those of the whole
// are among those of its parts).
//
// ZBGappedColumnThinning thins a path broken by gaps (a series' line where
// values are missing): the stretches of one column whose heights meet are
// thinned as one run, joined across the gaps between them, so that a line
// broken every few values keeps a few points a column too.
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

// The column thinning of a path made of stretches with gaps between them.
// A gap that begins and ends in one column is narrower than a column; where
// the heights that the column's stretches cover meet (the ranges of their
// points, apart by no more than Place::kNearHeight), the stretches are
// drawn as one run there: each stretch that ends in the column is joined to
// the next one by a piece that lies inside the column and inside the
// heights they cover, which they draw already. Stretches whose heights lie
// apart stay apart (a line that leaps across a gap is seen to break), and
// so does a gap from one column into another. A column keeps at most
// kPieces runs at once; a stretch that meets none of them when all are
// taken writes one of them out, so a path whose column shows more bands
// than that keeps a few points more a band, never fewer than it shows.
//
// The column's runs are written out, each thinned as ZBColumnThinning
// thins a run, when the path leaves the column: the run that holds the
// column's first point, where it joins the column before, begins with the
// piece from that column's last point; the run that the path goes on from
// comes last, ending at the column's last point. A run of one point that
// joins nothing on either side is written as a piece of no length, from
// that point to its last point at the same place.
//
// Place is as ZBColumnThinning's, with one height (kHeights 1) and
//   static constexpr int64_t kNearHeight;   heights closer than this meet
// Pieces are written to out(P const& from, P const& to).
template <class P, class Place, int kPieces>
class ZBGappedColumnThinning {
public:
    static_assert(Place::kHeights == 1, "the runs of a column are told apart by one height");
    static_assert(kPieces >= 2, "a column holds the run it began with and another");

    // A thinning with nothing pending; acrossGaps false keeps every
    // stretch apart (a stretch is then thinned alone, in path order).
    ZBGappedColumnThinning(Place const& place, bool acrossGaps)
        : m_place(place), m_across(acrossGaps), m_open(false), m_column(0), m_connected(false), m_connect(),
          m_stretch(place, true), m_stretchLast(), m_stretchEntry(false), m_count(0)
    {
    }

    // Begins a stretch at p: the path's first point or the first point
    // after a gap.
    template <class Out>
    void start(P const& p, Out& out)
    {
        if (m_open && m_across && m_place.column(p) == m_column) {
            endStretch(out);
        } else {
            if (m_open)
                endColumn(false, out);
            openColumn(p, false);
        }
        beginStretch(p, false);
    }
    // The next point of the stretch begun last.
    template <class Out>
    void to(P const& p, Out& out)
    {
        if (m_place.column(p) != m_column) {
            endColumn(true, out);
            openColumn(p, true);
            beginStretch(p, true);
            return;
        }
        P unused[Place::kShortRun];
        m_stretch.add(p, unused);
        m_stretchLast = p;
    }
    // Writes what is pending; the path ends.
    template <class Out>
    void finish(Out& out)
    {
        if (m_open)
            endColumn(false, out);
        m_open = false;
    }

private:
    // A run of the pending column: its kept points in their order.
    struct Run {
        P point[Place::kShortRun];
        int count;
        P last;      // its last point, at the place of point[count - 1]
        int64_t low; // its least and greatest height
        int64_t high;
        bool length; // its points are not all at one place
        bool entry;  // it holds the column's first point, joined to the column before
    };

    void openColumn(P const& p, bool connected)
    {
        m_open = true;
        m_column = m_place.column(p);
        m_connected = connected;
        m_count = 0;
    }

    void beginStretch(P const& p, bool entry)
    {
        m_stretch.begin(p);
        m_stretchLast = p;
        m_stretchEntry = entry;
    }

    // The run of the points a, then b, thinned as one.
    Run joined(Run const& a, Run const& b) const
    {
        ZBColumnThinning<P, Place> thinning(m_place, true);
        P unused[Place::kShortRun];
        thinning.begin(a.point[0]);
        for (int i = 1; i < a.count; ++i)
            thinning.add(a.point[i], unused);
        for (int i = 0; i < b.count; ++i)
            thinning.add(b.point[i], unused);
        Run r;
        r.count = thinning.finish(r.point);
        r.last = b.last;
        r.low = a.low < b.low ? a.low : b.low;
        r.high = a.high > b.high ? a.high : b.high;
        r.length = a.length || b.length || !m_place.samePlace(a.point[0], b.point[0]);
        r.entry = a.entry;
        return r;
    }

    // Whether two runs of the column are drawn as one: their heights meet,
    // and a run of no length (a dot) joins only another at its place or a
    // run with a length that reaches it.
    bool meet(Run const& a, Run const& b) const
    {
        if (!a.length && !b.length)
            return m_place.samePlace(a.point[0], b.point[0]);
        return a.low <= b.high + Place::kNearHeight && b.low <= a.high + Place::kNearHeight;
    }

    // Ends the stretch begun last: it joins every run of the column it
    // meets (the earliest of them takes the others, then the stretch), or
    // becomes a run of its own.
    template <class Out>
    void endStretch(Out& out)
    {
        Run s;
        s.count = m_stretch.finish(s.point);
        s.last = m_stretchLast;
        s.low = s.high = m_place.height(s.point[0], 0);
        s.length = false;
        for (int i = 1; i < s.count; ++i) {
            int64_t h = m_place.height(s.point[i], 0);
            s.low = h < s.low ? h : s.low;
            s.high = h > s.high ? h : s.high;
            s.length = s.length || !m_place.samePlace(s.point[i], s.point[0]);
        }
        s.entry = m_stretchEntry;
        int target = -1;
        int kept = 0;
        for (int i = 0; i < m_count; ++i) {
            if (!meet(m_runs[i], s)) {
                m_runs[kept++] = m_runs[i];
            } else if (target < 0) {
                target = kept;
                m_runs[kept++] = m_runs[i];
            } else {
                m_runs[target] = joined(m_runs[target], m_runs[i]);
            }
        }
        m_count = kept;
        if (target >= 0) {
            m_runs[target] = joined(m_runs[target], s);
            m_holder = target;
            return;
        }
        // The column's first run stays: it may hold the piece from the
        // column before.
        if (m_count == kPieces)
            write(m_runs[--m_count], false, out);
        m_holder = m_count;
        m_runs[m_count++] = s;
    }

    // Ends the column: every run is written, the one that holds the
    // stretch last; with goesOn the path goes on from its last point.
    template <class Out>
    void endColumn(bool goesOn, Out& out)
    {
        endStretch(out);
        for (int i = 0; i < m_count; ++i) {
            if (i != m_holder)
                write(m_runs[i], false, out);
        }
        Run const& last = m_runs[m_holder];
        write(last, goesOn, out);
        m_connect = last.point[last.count - 1];
        m_count = 0;
    }

    template <class Out>
    void write(Run const& r, bool goesOn, Out& out) const
    {
        bool entry = r.entry && m_connected;
        P const* from = entry ? &m_connect : nullptr;
        for (int i = 0; i < r.count; ++i) {
            if (from)
                out(*from, r.point[i]);
            from = &r.point[i];
        }
        if (r.count == 1 && !entry && !goesOn)
            out(r.point[0], r.last);
    }

    Place m_place;
    bool m_across;
    bool m_open;      // a column is pending
    int64_t m_column; // its column
    bool m_connected; // its first point is joined to the last point of the column before,
    P m_connect;      //   this one
    ZBColumnThinning<P, Place> m_stretch; // the pending stretch's points in the column
    P m_stretchLast;                      // its last point
    bool m_stretchEntry;                  // it began with the column, joined to the column before
    Run m_runs[kPieces];                  // the column's runs, the one holding the column's first point first
    int m_count;                          // runs in use
    int m_holder = 0;                     // the run that took the stretch ended last
};

#endif
