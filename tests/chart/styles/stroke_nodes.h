// Test helpers of the value styles' drawing: segment lists built from
// coordinates, and the nodes a drawing made, described as text.
#ifndef KLV_TESTS_CHART_STYLES_STROKE_NODES_H
#define KLV_TESTS_CHART_STYLES_STROKE_NODES_H

#include <initializer_list>
#include <string>

#include "base/tarray.h"
#include "chart/layout/nodes_array.h"
#include "scene/geometry.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "scene/shape.h"

// A node array that only lists nodes another array holds, like the arrays
// of a node group.
class NodeList : public FCNodesArray {
public:
    NodeList() { owns = false; }
};

// A point list from x, y pairs.
inline void setPoints(ZBTArray<FGPoint>& points, std::initializer_list<int> xy)
{
    points.count = 0;
    int const* v = xy.begin();
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        points.append(FGPoint(v[i], v[i + 1]));
}

// A shape's edges: "x,y>x,y " each.
inline std::string edgeText(FGShape const* shape)
{
    if (!shape)
        return "null";
    std::string out;
    for (int i = 0; i < shape->edges.count; ++i) {
        FGShapeEdge const& e = shape->edges.data[i];
        out += std::to_string(e.from.x) + "," + std::to_string(e.from.y) + ">" + std::to_string(e.to.x) + ","
               + std::to_string(e.to.y) + " ";
    }
    return out;
}

// The shape of a node, or the start shape of its morph.
inline FGShape* shapeOfNode(FGNode const* node)
{
    if (!node || !node->content)
        return nullptr;
    if (node->content->kind == FGChar::kShape)
        return static_cast<FGShape*>(node->content);
    if (node->content->kind == FGChar::kMorph)
        return static_cast<FGMorph*>(node->content)->start;
    return nullptr;
}

// The line of each node's shape as "width/alpha", "m" before a morph's,
// one per node separated by spaces; a shape with other than one line style
// shows its count in brackets.
inline std::string strokesOf(FCNodesArray const& nodes)
{
    std::string out;
    for (int i = 0; i < nodes.count; ++i) {
        FGNode const* node = nodes.data[i];
        FGShape const* shape = shapeOfNode(node);
        if (!shape) {
            out += "? ";
            continue;
        }
        if (node->content->kind == FGChar::kMorph)
            out += "m";
        if (shape->lineStyles.count != 1) {
            out += "[" + std::to_string(shape->lineStyles.count) + "] ";
            continue;
        }
        FGLineStyle const& l = shape->lineStyles.data[0];
        out += std::to_string(l.width) + "/" + std::to_string(l.alpha) + " ";
    }
    return out;
}

// True when list holds exactly the nodes of all at the given indices, in
// order.
inline bool holdsNodesAt(FCNodesArray const& list, FCNodesArray const& all, std::initializer_list<int> indices)
{
    if (list.count != int(indices.size()))
        return false;
    int i = 0;
    for (int index : indices) {
        if (index >= all.count || list.data[i++] != all.data[index])
            return false;
    }
    return true;
}

#endif
