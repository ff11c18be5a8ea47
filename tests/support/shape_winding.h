// Test helpers: the winding number of a scene shape's outlines round
// a point, read on the ray towards smaller y, and the check of settled fill
// sides against it. Curves are taken by their chords, so the tests read it
// only where chords and curves agree.
#ifndef KLV_TESTS_SUPPORT_SHAPE_WINDING_H
#define KLV_TESTS_SUPPORT_SHAPE_WINDING_H

#include <cmath>
#include <string>

#include "scene/shape.h"

// The winding number round (x, y) of the outline edges [first, end): those
// with a fill, and those without a line (an outline's piece that settling
// left without a fill still runs round it); lines alone take no part.
inline int edgesWindingAt(FGShape const& shape, int first, int end, double x, double y)
{
    int winding = 0;
    for (int i = first; i < end; ++i) {
        FGShapeEdge const& e = shape.edges.data[i];
        if (e.fill0 == 0 && e.fill1 == 0 && e.line != 0)
            continue;
        double x0 = e.from.x, y0 = e.from.y, x1 = e.to.x, y1 = e.to.y;
        if ((x0 <= x) == (x1 <= x))
            continue;
        if (y0 + (x - x0) * (y1 - y0) / (x1 - x0) < y)
            winding += x1 > x0 ? 1 : -1;
    }
    return winding;
}

// The winding number of all the shape's outline edges round (x, y).
inline int shapeWindingAt(FGShape const& shape, double x, double y)
{
    return edgesWindingAt(shape, 0, shape.edges.count, x, y);
}

// The first straight edge whose sides disagree with the nonzero rule of its
// own path (the edges from one new-path edge to the next), read just beside
// its middle: a fill named on a side where the path winds round no point,
// or none named where it winds round them. Edges of a path that run
// between the same two points are one boundary: the first of them names
// the fills of its sides, the others none. The points read lie 1e-5 twips
// off the middle, nearer than any other edge between whole twips comes
// unless it passes through the middle, which edges cut where they meet do
// not. Paths that enclose nothing (flat, or a sliver back and forth along
// a line) keep the sides they were drawn with and are not read. "" when
// all agree, else the edge and its sides.
inline std::string sidesAgainstWinding(FGShape const& shape)
{
    int const count = shape.edges.count;
    auto sameStretch = [&shape](int i, int j) {
        FGShapeEdge const& a = shape.edges.data[i];
        FGShapeEdge const& b = shape.edges.data[j];
        return (a.from == b.from && a.to == b.to) || (a.from == b.to && a.to == b.from);
    };
    for (int first = 0, end; first < count; first = end) {
        end = first + 1;
        while (end < count && !shape.edges.data[end].newPath)
            ++end;
        std::string fault;
        bool encloses = false;
        for (int i = first; i < end; ++i) {
            FGShapeEdge const& e = shape.edges.data[i];
            double dx = double(e.to.x) - e.from.x, dy = double(e.to.y) - e.from.y;
            double length = std::sqrt(dx * dx + dy * dy);
            if (!e.isStraight || length == 0.0)
                continue;
            // Left of travel, y growing downwards.
            double mx = (double(e.from.x) + e.to.x) / 2, my = (double(e.from.y) + e.to.y) / 2;
            double nx = 1e-5 * dy / length, ny = -1e-5 * dx / length;
            bool left = edgesWindingAt(shape, first, end, mx + nx, my + ny) != 0;
            bool right = edgesWindingAt(shape, first, end, mx - nx, my - ny) != 0;
            encloses = encloses || left || right;
            bool repeat = false;
            for (int j = first; j < i && !repeat; ++j)
                repeat = shape.edges.data[j].isStraight && sameStretch(i, j);
            if (repeat)
                left = right = false;
            if (fault.empty() && ((e.fill0 != 0) != left || (e.fill1 != 0) != right))
                fault = "edge " + std::to_string(i) + " (" + std::to_string(e.from.x) + "," + std::to_string(e.from.y)
                        + ")-(" + std::to_string(e.to.x) + "," + std::to_string(e.to.y) + ") "
                        + std::to_string(e.fill0) + "/" + std::to_string(e.fill1)
                        + (repeat ? ", a repeat of an edge before it" : ", the path winds round ")
                        + (left ? "its left" : "") + (left && right ? " and " : "") + (right ? "its right" : "")
                        + (left || right || repeat ? "" : "neither side");
        }
        if (encloses && !fault.empty())
            return fault;
    }
    return "";
}

#endif
