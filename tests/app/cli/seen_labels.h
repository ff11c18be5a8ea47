// The value labels and markers of a built scene as it shows them at one
// time, read from the scene's nodes, and the check that no label stands on
// another: the tests of the labels set apart and of the README's words
// about them.
#ifndef KLV_TESTS_APP_CLI_SEEN_LABELS_H
#define KLV_TESTS_APP_CLI_SEEN_LABELS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scene/geometry.h"
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"

// A value label as a scene shows it at one time: its series (the sub-tag),
// its text, whether it shows, its backing and each of its glyphs on the
// stage (twips).
struct SeenLabel {
    int series = -1;
    std::string text;
    bool shown = false;
    FGNode* node = nullptr;
    FGRect backing;
    std::vector<FGRect> glyphs;
};

// A marker as the scene shows it (tag 44): its series and its box.
struct SeenMarker {
    int series;
    FGRect box;
};

inline bool zbBoxesMeet(FGRect const& a, FGRect const& b)
{
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

// Into the box the rectangle r, or r itself when *any says there is no box
// yet.
inline void zbUniteBox(FGRect* into, bool* any, FGRect const& r)
{
    *into = *any ? into->unite(r) : r;
    *any = true;
}

inline bool zbShownAt(FGNode const* node, float t)
{
    return node->visible.curve ? node->visible.curve->get(t) != 0 : node->visible.value;
}

// The boxes of text's glyphs, each at its pen, mapped through m.
inline void zbGlyphBoxes(FGText const& text, FGMatrix const& m, std::vector<FGRect>& out, std::string& chars)
{
    FGMatrix outer = FGMatrix::compose(m, text.matrix);
    for (int i = 0; i < text.elements.count; ++i) {
        FGText::Element const* element = text.elements.data[i];
        float s = float(element->size) / 1024.0f;
        for (FGText::GlyphWalk walk(*element); walk.next();) {
            if (!walk.glyph)
                continue;
            chars += char(walk.code);
            FGMatrix place(s, s, 0.0f, 0.0f, float(walk.pen), float(element->y));
            FGRect box;
            if (walk.glyph->outline && walk.glyph->outline->getTransformedBounds(FGMatrix::compose(outer, place), box))
                out.push_back(box);
        }
    }
}

// The value labels (tag 45) and the markers (tag 44) of node's subtree at
// time t; parent maps node's parent to the stage; shown, tag and subTag are
// the parent's.
inline void zbCollectSeen(FGNode* node, FGMatrix const& parent, float t, bool shown, int tag, int subTag,
             std::vector<SeenLabel>& labels, std::vector<SeenMarker>& markers)
{
    if (!node)
        return;
    if (node->tag != 0) {
        tag = node->tag;
        subTag = node->subTag;
    }
    shown = shown && zbShownAt(node, t);
    FGMatrix m = parent;
    FGMatrix local;
    if (node->getMatrixAt(t, local))
        m = FGMatrix::compose(parent, local);
    if (tag == 44 && node->content && node->content->kind == FGChar::kShape) {
        FGRect box;
        if (shown && static_cast<FGShape const*>(node->content)->getTransformedBounds(m, box))
            markers.push_back({subTag, box});
    }
    // A label: a node of tag 45 with a text among its children, its
    // backing the shapes beside the text.
    if (tag == 45) {
        SeenLabel label;
        bool anyBacking = false;
        for (int i = 0; i < node->children.count; ++i) {
            FGNode* child = node->children.data[i];
            if (!child || !child->content)
                continue;
            FGMatrix cm = m;
            if (child->getMatrixAt(t, local))
                cm = FGMatrix::compose(m, local);
            if (child->content->kind == FGChar::kText && !child->content->empty()) {
                zbGlyphBoxes(*static_cast<FGText const*>(child->content), cm, label.glyphs, label.text);
                label.node = node;
            } else if (child->content->kind == FGChar::kShape) {
                FGRect box;
                if (static_cast<FGShape const*>(child->content)->getTransformedBounds(cm, box))
                    zbUniteBox(&label.backing, &anyBacking, box);
            }
        }
        if (label.node) {
            label.series = subTag;
            label.shown = shown;
            if (!anyBacking) {
                for (FGRect const& g : label.glyphs)
                    zbUniteBox(&label.backing, &anyBacking, g);
            }
            labels.push_back(label);
            return;
        }
    }
    for (int i = 0; i < node->children.count; ++i)
        zbCollectSeen(node->children.data[i], m, t, shown, tag, subTag, labels, markers);
}

// What the scene shows at t.
struct SeenChart {
    std::vector<SeenLabel> labels;
    std::vector<SeenMarker> markers;
};

inline SeenChart zbSeenAt(FGScene& scene, float t)
{
    SeenChart chart;
    zbCollectSeen(scene.root, FGMatrix(), t, true, 0, -1, chart.labels, chart.markers);
    return chart;
}

inline std::string zbDescribeLabel(SeenLabel const& label)
{
    return "\"" + label.text + "\" of series " + std::to_string(label.series);
}

// No glyph of a shown label lies under another shown label's backing or
// glyphs, and no shown label's backing covers a marker of another series.
// Returns the number of labels shown.
inline int zbExpectLabelsApart(SeenChart const& chart)
{
    int shown = 0;
    for (SeenLabel const& a : chart.labels) {
        if (!a.shown)
            continue;
        ++shown;
        for (SeenLabel const& b : chart.labels) {
            if (&a == &b || !b.shown)
                continue;
            for (FGRect const& g : a.glyphs) {
                EXPECT_FALSE(zbBoxesMeet(g, b.backing)) << zbDescribeLabel(a) << " under the backing of " << zbDescribeLabel(b);
                for (FGRect const& h : b.glyphs)
                    EXPECT_FALSE(zbBoxesMeet(g, h)) << zbDescribeLabel(a) << " under the glyphs of " << zbDescribeLabel(b);
            }
        }
        for (SeenMarker const& marker : chart.markers)
            EXPECT_FALSE(marker.series != a.series && zbBoxesMeet(a.backing, marker.box))
                << zbDescribeLabel(a) << " over a marker of series " << marker.series;
    }
    return shown;
}

#endif
