// Which paths of a shape begin a new layer of styles in the SWF records.
//
// Every output draws the paths of a shape one over the other. An SWF
// player reads all edges of one style layer as one set of fill sides, so
// that where a later path covers an earlier one the two cancel or mix;
// only a new layer (a style-change record with new style arrays) draws its
// edges over those before it. A path that overlaps no earlier path in area
// draws the same either way, and keeps the plain separation, which costs
// no bytes.
#ifndef KLV_SCENE_PATH_LAYERS_H
#define KLV_SCENE_PATH_LAYERS_H

#include "base/tarray.h"
#include "scene/shape.h"

#include <cstdint>

// Fills startsLayer with one byte per edge: 1 at the first edge of every
// path whose fill may share area with the fill of a path before it, 0
// elsewhere; the sides of the fills settled. Paths are paired by the boxes
// of their filled edges (in a grid of cells about the size of the mean
// box, with the box sweep of box_pairs.h behind it); where two boxes share
// area, the paths overlap unless their straight edges there meet only end
// to end or along a line and the fill beside each lies outside the other
// (paths side by side, the mitred pieces of a frame), or one of them fills
// nothing of the shared box (a box in the hole of a frame). A curve there,
// or more edges than a small bound, counts as overlapping, which costs
// only bytes (the shape's style arrays again). Strokes are not compared: a
// later fill over an earlier path's stroke stays in its layer, where a
// player draws the stroke over the fill while the other outputs draw the
// fill over it; no chart builds such a shape. Empty when no path needs a
// layer; false when memory runs out.
bool fgPlanPathLayers(FGShapeEdge const* edges, int count, ZBTArray<uint8_t>& startsLayer);

#endif
