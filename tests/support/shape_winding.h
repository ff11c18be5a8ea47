// Test helper: the winding number of a scene shape's filled outline round a
// point, read on the ray towards smaller y. Curves are taken by their
// chords, so the tests read it only where chords and curves agree, and at
// points off the vertical lines of the outline's corners.
#ifndef KLV_TESTS_SUPPORT_SHAPE_WINDING_H
#define KLV_TESTS_SUPPORT_SHAPE_WINDING_H

#include "scene/shape.h"

inline int shapeWindingAt(FGShape const& shape, double x, double y)
{
    int winding = 0;
    for (int i = 0; i < shape.edges.count; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
        if (e.fill0 == 0 && e.fill1 == 0)
            continue;
        double x0 = e.from.x, y0 = e.from.y, x1 = e.to.x, y1 = e.to.y;
        if ((x0 <= x) == (x1 <= x))
            continue;
        if (y0 + (x - x0) * (y1 - y0) / (x1 - x0) < y)
            winding += x1 > x0 ? 1 : -1;
    }
    return winding;
}

#endif
