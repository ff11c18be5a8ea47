// The stroking of outlines into scene nodes that the line, pie and area
// value styles share: an outline given as segments (point pairs) becomes
// one shape node per effect stroke, drawn first, then one node for the line
// itself; for animated charts the same as morph nodes from one set of
// segments to another. The three styles differ only in the rules below.
#ifndef KLV_CHART_STYLES_VALUE_STROKES_H
#define KLV_CHART_STYLES_VALUE_STROKES_H

#include <cstdint>

#include "scene/geometry.h"

class FCEffectStyle;
class FCLineStyle;
class FCNodesArray;
class FGScene;

// How one value style strokes.
struct FCStrokeRules {
    bool effectNeedsLine; // with an effect and a hidden line nothing at all is drawn
    bool hardShadow;      // the hard shadow (kind 2) makes strokes
    bool lineAlways;      // the line's node is made even when the line is hidden
};

// The node arrays a stroke goes to; each may be null.
struct FCStrokeNodes {
    FCNodesArray* nodes;       // receives every new node and holds it
    FCNodesArray* effectNodes; // also receives the effect strokes' nodes
    FCNodesArray* lineNodes;   // also receives the line's node
};

// Strokes count segments: from holds 2 x count points. With to (also
// 2 x count points) every node is a morph whose start shape takes the from
// segments and whose end shape the to segments; without it every node is a
// plain shape. Effect strokes come from effect.getStrokes with the line's
// width and are moved by the effect's offsets; the line's node uses the
// line's prepared movie line. A node that no array can hold is not kept.
void fcStrokeSegments(FCStrokeRules const& rules, FCLineStyle const& line, FCEffectStyle const& effect,
                      FGScene* scene, FGPoint const* from, FGPoint const* to, int count,
                      FCStrokeNodes const& targets);
// The nodes fcStrokeSegments makes by the rules for the line and effect:
// the effect strokes, then the line's node. Given segments of which one
// at least has a length (or any segments for morphs, whose shapes keep
// every edge), each of them holds an edge.
int fcStrokeNodeCount(FCStrokeRules const& rules, FCLineStyle const& line, FCEffectStyle const& effect);

#endif
