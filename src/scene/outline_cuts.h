// The cuts that make the straight edges of filled outlines meet only at
// shared ends, the step before their fill sides are settled
// (shape_sides.cpp): where two edges cross, where the end of one lies on
// the other, and where they run along each other, both are cut, so that
// every piece has one winding number on each side.
#ifndef KLV_SCENE_OUTLINE_CUTS_H
#define KLV_SCENE_OUTLINE_CUTS_H

#include "base/tarray.h"
#include "scene/shape.h"

// Edges cut against each other: the edge indices [first, end) of a list,
// their meetings read on shape decides (0 the first shape, 1 the second).
struct FGCutGroup {
    int first;
    int end;
    int decides;
};

// The two straight edges meet other than at a shared end: they cross, an
// end of one lies inside the other, or they run along each other.
bool fgStraightEdgesMeet(FGShapeEdge const& a, FGShapeEdge const& b);

// Cuts the edges of each group where other edges of the group meet them
// (crossing points rounded to the twip), so that they meet only at shared
// ends; every edge listed is filled and straight. second is null or a
// morph's other shape, paired with first edge for edge: its paired edges
// are cut at the same places along them, and where its two points of one
// crossing round a twip apart they are taken as one, so that its outlines
// close there too. Each cut edge becomes its pieces in place (the indices
// of later edges move); the pieces keep the edge's styles, the first its
// new-path flag. Groups meet each other's edges only where they list them.
// *rounded is set when a crossing point was rounded off the lines of its
// edges: the pieces that end there may meet others anew, and a second
// search finds those. True when done or nothing was to be cut; false, both
// shapes as they were, when memory runs out.
bool fgCutOutlines(FGShape& first, FGShape* second, ZBTArray<int> const& edges, ZBTArray<FGCutGroup> const& groups,
                   bool* rounded);

#endif
