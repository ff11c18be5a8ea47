// Test helpers that draw scene shapes: the pen's styles, and a closed
// polygon of straight edges.
#ifndef KLV_TESTS_SCENE_SHAPE_PEN_H
#define KLV_TESTS_SCENE_SHAPE_PEN_H

#include <cstdint>
#include <vector>

#include "scene/shape.h"

// The styles the next edges take: fills on the fill-style-0 and 1 sides and
// the line, each 1-based, 0 for none.
inline void pen(FGShape& shape, int32_t fill0, int32_t fill1, int32_t line = 0)
{
    shape.penFill0 = fill0;
    shape.penFill1 = fill1;
    shape.penLine = line;
}

// Straight edges through the points and back to the first, with the pen's
// styles; the first edge starts a new path. Points equal to the one before
// are skipped unless the shape keeps such edges.
inline void polygon(FGShape& shape, std::vector<FGPoint> const& points)
{
    shape.penNewPath = true;
    for (size_t i = 0; i < points.size(); ++i)
        shape.addEdge(points[i], points[(i + 1) % points.size()]);
}

#endif
