// Checks of built scenes that several test folders share.
#ifndef KLV_TESTS_SUPPORT_SCENE_CHECKS_H
#define KLV_TESTS_SUPPORT_SCENE_CHECKS_H

#include <string>

#include "scene/node.h"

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

#endif
