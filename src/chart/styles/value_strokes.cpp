#include "chart/styles/value_strokes.h"

#include "chart/layout/nodes_array.h"
#include "chart/styles/effect_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/style_fields.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "scene/shape.h"

namespace {

// A new node with a shape or morph character, held by nodes when given.
FGNode* newNode(FGScene* scene, FCNodesArray* nodes, bool morph)
{
    if (nodes)
        return morph ? nodes->addMorphNode(scene) : nodes->addShapeNode(scene);
    FGNode* node = new FGNode();
    if (!node)
        return nullptr;
    if (morph)
        node->getMorph(scene);
    else
        node->getShape(scene);
    return node;
}

// The segments moved by (dx, dy), stroked with style as the shape's
// current line. Edges of no length are skipped unless the shape keeps them.
void strokeShape(FGShape* shape, FGLineStyle const& style, FGPoint const* segments, int count, int32_t dx,
                 int32_t dy)
{
    if (!shape)
        return;
    if (!shape->lineStyles.append(style))
        shape->incomplete = true;
    shape->penLine = shape->lineStyles.count;
    shape->dirty = true;
    // Room for every segment at once: a line of a million values grown edge
    // by edge would copy its edges again and again.
    shape->reserve(count, nullptr, 0);
    for (int k = 0; k < count; ++k) {
        FGPoint const& a = segments[2 * k];
        FGPoint const& b = segments[2 * k + 1];
        shape->addEdge(fcPointAt(int64_t(a.x) + dx, int64_t(a.y) + dy), fcPointAt(int64_t(b.x) + dx, int64_t(b.y) + dy));
    }
}

// One node stroked with style, listed in list as well as in the targets'
// nodes. Without nodes the list alone holds the node; a node that nothing
// can hold is not made, or deleted again.
void strokeNode(FGScene* scene, FCStrokeNodes const& targets, FCNodesArray* list, FGLineStyle const& style,
                FGPoint const* from, FGPoint const* to, int count, int32_t dx, int32_t dy)
{
    if (!targets.nodes && !list)
        return;
    FGNode* node = newNode(scene, targets.nodes, to != nullptr);
    if (!node)
        return;
    if (to) {
        FGMorph* morph = node->getMorph(scene);
        if (morph) {
            strokeShape(morph->start, style, from, count, dx, dy);
            strokeShape(morph->end, style, to, count, dx, dy);
        }
    } else {
        strokeShape(node->getShape(scene), style, from, count, dx, dy);
    }
    bool listed = list && list->append(node);
    if (!listed && !targets.nodes)
        delete node;
}

// Which parts fcStrokeSegments draws by the rules: the effect's strokes
// and the line's node.
struct StrokeParts {
    bool effect;
    bool line;
};

StrokeParts strokeParts(FCStrokeRules const& rules, FCLineStyle const& line, FCEffectStyle const& effect)
{
    bool lineShown = line.kind != 0 && line.width != 0;
    bool hasEffect = effect.kind != kFCEffectNone;
    if (hasEffect && !lineShown && rules.effectNeedsLine)
        return StrokeParts{false, false};
    return StrokeParts{hasEffect && (rules.hardShadow || effect.kind != kFCEffectHardShadow),
                       lineShown || rules.lineAlways};
}

} // namespace

int fcStrokeNodeCount(FCStrokeRules const& rules, FCLineStyle const& line, FCEffectStyle const& effect)
{
    StrokeParts const parts = strokeParts(rules, line, effect);
    FCEffectStroke strokes[FCEffectStyle::kMaxStrokes];
    int count = parts.effect ? effect.getStrokes(line.width, strokes, nullptr, nullptr) : 0;
    return count + (parts.line ? 1 : 0);
}

void fcStrokeSegments(FCStrokeRules const& rules, FCLineStyle const& line, FCEffectStyle const& effect,
                      FGScene* scene, FGPoint const* from, FGPoint const* to, int count,
                      FCStrokeNodes const& targets)
{
    if (!from || count <= 0)
        return;
    StrokeParts const parts = strokeParts(rules, line, effect);

    if (parts.effect) {
        FCEffectStroke strokes[FCEffectStyle::kMaxStrokes];
        int32_t dx = 0, dy = 0;
        int n = effect.getStrokes(line.width, strokes, &dx, &dy);
        for (int i = 0; i < n; ++i) {
            FGLineStyle style;
            style.width = strokes[i].width;
            style.red = strokes[i].color.red;
            style.green = strokes[i].color.green;
            style.blue = strokes[i].color.blue;
            style.alpha = strokes[i].color.alpha;
            strokeNode(scene, targets, targets.effectNodes, style, from, to, count, dx, dy);
        }
    }

    if (!parts.line)
        return;
    strokeNode(scene, targets, targets.lineNodes, line.movieLine, from, to, count, 0, 0);
}
