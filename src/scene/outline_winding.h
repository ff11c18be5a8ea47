// The winding number of a shape's outline beside points on its edges, read
// when the sides of its fills are settled (shape_sides.cpp): a loop of an
// outline takes its fill on the side where the whole outline, as drawn,
// winds round the points.
//
// The winding number of a point is read on the vertical ray from it
// towards smaller y: every filled edge crossing the ray counts +1 where it
// runs towards growing x and -1 where it runs back. An edge counts on the
// half-open range of its x (its start column included where it runs
// forwards, its end column where it runs back), so that two edges meeting
// at a point of the ray count once; a vertical edge never counts. Edges
// without a fill take no part.
#ifndef KLV_SCENE_OUTLINE_WINDING_H
#define KLV_SCENE_OUTLINE_WINDING_H

#include "base/tarray.h"
#include "scene/shape.h"

#include <cstdint>

// A point on an edge of the outline and what the winding number there is.
struct FGWindingProbe {
    int edge;        // index of the edge the point lies on; that edge does not count
    double x;        // the point, twips
    double y;
    int64_t twiceX;  // on a straight edge: 2 x, an odd number (the point lies between two twip
                     //   columns, where no corner of a straight outline lies); 0 on a curve
    int direction;   // +1 where the edge runs towards growing x at the point, -1 back
    int above;       // out: the winding number just above the point (towards smaller y);
                     //   just below it is above + direction
    bool blocked;    // out: another filled edge passes through the point, so that the
                     //   winding numbers beside the edge cannot be read there
};

// Places a probe on edge (its index given): on a straight edge between its
// first two twip columns, on a curve halfway along it (a quarter of the way
// where it runs straight down or up halfway). False, nothing placed, for
// an edge without such a point: vertical or without a fill.
bool fgPlaceWindingProbe(FGShapeEdge const& edge, int index, FGWindingProbe* probe);

// Reads above and blocked of every probe, the edges being the count edges
// at edges: one sweep over x, so that each probe costs the edges crossing
// the vertical line through it. False, probes unread, when memory runs
// out.
bool fgReadWindings(FGShapeEdge const* edges, int count, ZBTArray<FGWindingProbe>& probes);

#endif
