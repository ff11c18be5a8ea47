// The thinning of a polyline before it is stroked (base/column_thinning.h):
// a run of consecutive points that lie in one column a quarter of a target
// pixel wide is replaced by its first, its topmost, its bottommost and its
// last point, in their order along the line.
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

#include "base/column_thinning.h"
#include "player/raster/curve_flatten.h"

#include <cstdint>

// The columns and heights of the stroker's points of type P: x and y,
// int64_t, in 16.16 stroke space; whatever else P holds travels with the
// point.
template <class P>
struct ZFStrokeColumns {
    static constexpr int kHeights = 1;
    static constexpr int kShortRun = 4;
    // Columns to a target pixel.
    static constexpr int kColumnsPerPixel = 4;

    int64_t xScale; // target pixels to a stroke-space unit of x (3 on an oversampled target)

    // floor(x · xScale · kColumnsPerPixel / 65536).
    int64_t column(P const& p) const { return (p.x * xScale * kColumnsPerPixel) >> 16; }
    int64_t height(P const& p, int) const { return p.y; }
    bool samePlace(P const& a, P const& b) const { return a.x == b.x && a.y == b.y; }
};

// The thinning over points of type P, for points whose x becomes xScale
// target pixels; off, every point is handed on as it is.
template <class P>
class ZFColumnThinningOf : public ZBColumnThinning<P, ZFStrokeColumns<P>> {
public:
    ZFColumnThinningOf(int xScale, bool on) : ZBColumnThinning<P, ZFStrokeColumns<P>>(ZFStrokeColumns<P>{xScale}, on)
    {
    }
};

// The thinning of the stroker's points.
typedef ZFColumnThinningOf<ZFPoint64> ZFColumnThinning;

#endif
