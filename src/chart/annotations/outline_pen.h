// The pen by which the annotation outlines are drawn: connectors with their
// arrow ends, callout arrows and the polygon shapes build closed paths on an
// FGShape point by point, through the shape's current point (its penPoint
// and penHasPoint, which FGShape::addHalfCircle moves as well).
#ifndef KLV_CHART_ANNOTATIONS_OUTLINE_PEN_H
#define KLV_CHART_ANNOTATIONS_OUTLINE_PEN_H

#include "scene/geometry.h"
#include "scene/shape.h"

// Visits p: a straight edge from the current point to p when the shape has
// a current point and it differs from p; p becomes the current point. The
// first visit only sets it. p is taken by value: it may be a point of the
// shape's own edges, which the new edge can move.
inline void fcVisitPoint(FGShape& shape, FGPoint p)
{
    if (shape.penHasPoint && shape.penPoint != p)
        shape.addLine(shape.penPoint, p);
    shape.penPoint = p;
    shape.penHasPoint = true;
}

// Starts a new outline at p: p becomes the current point, no edge is added.
inline void fcMovePen(FGShape& shape, FGPoint p)
{
    shape.penPoint = p;
    shape.penHasPoint = true;
}

// An edge from the current point to p through FGShape::addEdge, which skips
// an edge ending where it starts unless the shape keeps degenerate edges; p
// becomes the current point. Follows fcMovePen.
inline void fcEdgeTo(FGShape& shape, FGPoint p)
{
    FGPoint from = shape.penPoint;
    shape.addEdge(from, p);
    shape.penPoint = p;
}

#endif
