// The winding number of a shape's outline beside its edges, read when the
// sides of its fills are settled (shape_sides.cpp).
//
// fgReadPieceSides reads it on both sides of every piece of straight
// outlines cut where they meet: from the order of the pieces round each
// point where they meet, and one probe for each group of connected pieces
// after the first. Outlines with curves are not cut; each loop of such an
// outline reads it at probes on its edges (fgReadWindings).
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

// A straight piece of an outline, and the value read on its two sides: a
// value that is 0 far from the pieces, constant between them, and changes
// by the piece's step across each piece (the winding number of the pieces
// as drawn: every step -1).
struct FGSidePiece {
    FGPoint from;  // twips
    FGPoint to;    // twips; differs from from
    int32_t step;  // the value on the fill-0 side (left of travel, y growing downwards) less that on
                   //   the fill-1 side
    int32_t side0; // out: the value on the fill-0 side
    int32_t side1; // out: the value on the fill-1 side
    bool repeats;  // out: the piece runs between the same two points as one listed before it, which
                   //   stands for their boundary
};

// Reads side0 and side1 of every piece. The pieces meet only at their ends
// (cut where they cross, touch or run along each other: fgCutOutlines), so
// that each has one value on each side; pieces that run along each other
// between the same two points take the values of the two sides of the
// bunch, and all but the first of them are marked as repeats. Round each
// point where pieces meet, the value steps from piece to piece in the
// order of their directions; a group of connected pieces takes
// the value above its topmost point from a ray that counts the steps of the
// other pieces it crosses (none for the topmost group). False, sides
// unread, when memory runs out.
bool fgReadPieceSides(ZBTArray<FGSidePiece>& pieces);

#endif
