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
// an edge pixel, so the two differ by no more than about one such column of
// samples in the pixels along the edge of the stroke. A line of a million
// values across a few hundred pixels keeps at most sixteen points a pixel,
// and the cost of its stroke follows the picture's width rather than the
// number of values.
//
// A run of four points or fewer is handed on as it is, so a line whose
// points lie apart is stroked exactly as without the thinning.
#ifndef KLV_PLAYER_RASTER_COLUMN_THINNING_H
#define KLV_PLAYER_RASTER_COLUMN_THINNING_H

#include "player/raster/curve_flatten.h"

#include <cstdint>

class ZFColumnThinning {
public:
    // The most points add or finish hands back at once.
    static constexpr int kMostKept = 4;

    // Columns to a target pixel.
    static constexpr int kColumnsPerPixel = 4;

    // A thinning with nothing pending, for points in 16.16 stroke space
    // whose x becomes xScale target pixels (3 on an oversampled target).
    // Off, every point is handed on as it is.
    ZFColumnThinning(int xScale, bool on);

    // Starts a new polyline at p; whatever was pending is forgotten
    // (finish hands it back first).
    void begin(ZFPoint64 const& p);
    // The next point of the polyline. When p lies in another column than
    // the points before it, their kept points are written to out (at most
    // kMostKept) and their number returned; otherwise 0.
    int add(ZFPoint64 const& p, ZFPoint64* out);
    // Writes the kept points of the last column to out (at most kMostKept),
    // returns their number and leaves nothing pending.
    int finish(ZFPoint64* out);
    // Whether a polyline has begun and is not finished.
    bool open() const { return m_pending; }

private:
    // The column of a 16.16 x: floor(x · xScale · kColumnsPerPixel / 65536).
    int64_t columnOf(int64_t x) const { return (x * m_xScale * kColumnsPerPixel) >> 16; }
    // Starts the column's run at p, its first point.
    void startColumn(ZFPoint64 const& p);
    // Writes the kept points of the pending run to out; returns their number.
    int keptPoints(ZFPoint64* out) const;

    int64_t m_xScale;
    bool m_on;
    bool m_pending;              // a run is pending
    int64_t m_column;            // the pending run's column
    int64_t m_count;             // its points
    ZFPoint64 m_head[kMostKept]; // its first points, while there are at most kMostKept
    ZFPoint64 m_last;            // its last point
    ZFPoint64 m_low;             // its point of least y (the first of equals) and that point's index
    int64_t m_lowIndex;
    ZFPoint64 m_high;            // its point of greatest y (the first of equals) and that point's index
    int64_t m_highIndex;
};

#endif
