// Scene parts and checks of built scenes that several test folders share.
#ifndef KLV_TESTS_SUPPORT_SCENE_CHECKS_H
#define KLV_TESTS_SUPPORT_SCENE_CHECKS_H

#include <cmath>
#include <string>

#include "scene/geometry.h"
#include "scene/node.h"
#include "scene/scene.h"

// The first node with content shown beneath a hidden one, as text; "" when
// there is none. The movie compiler hides such a node with its hidden
// parent, while the picture renderer draws it: scenes compared through
// both roads must hold none.
inline std::string visibleUnderHidden(FGNode const* node, bool hiddenAbove = false)
{
    if (!node)
        return "";
    bool visible = node->visible.value;
    if (hiddenAbove && visible && node->content)
        return "tag " + std::to_string(node->tag);
    for (int i = 0; i < node->children.count; ++i) {
        std::string found = visibleUnderHidden(node->children.data[i], hiddenAbove || !visible);
        if (!found.empty())
            return found;
    }
    return "";
}

// A clip layer with the box 200..400 x 999..1199 under a group moved by
// (400, 200), both added to the scene; the layer, for the children it
// clips, or null when its box could not be set.
inline FGNode* movedClipLayer(FGScene& scene)
{
    FGNode* moved = new FGNode();
    moved->position.value = ZBVector2T<float>(400.0f, 200.0f);
    scene.addChild(moved);
    FGNode* clip = new FGNode();
    bool boxed = clip->setClipBox(&scene, FGRect(200, 999, 400, 1199));
    moved->addChild(clip);
    return boxed ? clip : nullptr;
}

// Whether the stroke of width w (twips) from a to b reaches into the box:
// the segment walked in steps of a twip, each point's square of side w
// against the box.
inline bool strokeMeets(FGPoint a, FGPoint b, int32_t w, FGRect const& box)
{
    double dx = double(b.x) - a.x;
    double dy = double(b.y) - a.y;
    int steps = int(std::ceil(std::sqrt(dx * dx + dy * dy))) + 1;
    double half = w / 2.0;
    for (int k = 0; k <= steps; ++k) {
        double x = a.x + dx * k / steps;
        double y = a.y + dy * k / steps;
        if (x + half >= box.xmin && x - half <= box.xmax && y + half >= box.ymin && y - half <= box.ymax)
            return true;
    }
    return false;
}

#endif
