// FCTitle: the chart element that shows the chart title and the subtitle
// (the two texts of the chart-area style) in one block at the top or the
// bottom of the chart, with an optional box and an entrance animation of
// the texts. The chart area owns one for its whole life, points it at
// itself and at its style's title style, lays it out first on every build
// (the title records in its style the room it takes from the chart), then
// builds its nodes and adds them to the scene at the title's turn.
//
// Geometry in twips, y downward; rectangles inclusive. Products of stored
// percentages and sizes and sums with stored sizes, offsets and gaps run in
// 64 bits and are held to the int32 range, since a style file may hold any
// 32-bit value.
#ifndef KLV_CHART_LAYOUT_TITLE_H
#define KLV_CHART_LAYOUT_TITLE_H

#include <cstddef>
#include <cstdint>

#include "base/zbx.h"
#include "chart/document/element.h"
#include "scene/geometry.h"

class FCChartArea;
class FCTitleStyle;
class FGNode;
class FGScene;

class FCTitle : public FCElement {
public:
    FCChartArea* owner;     // the chart area; set by it; not owned; null
    FCTitleStyle* style;    // the chart style's title style; set by the chart area; not owned; null
    int32_t titleSize;      // text size of the title in use, twips; 160
    int32_t subtitleSize;   // text size of the subtitle in use, twips; 160
    int32_t width;          // measured width of the block, twips; 0
    int32_t height;         // measured height of the block, twips; 0
    FGNode* boxNode;        // holds the box's shape; owned; null
    FGNode* boxShadowNode;  // holds what lies below the box (its shadow); owned; null
    FGNode* titleNode;      // the title text; owned; null
    FGNode* subtitleNode;   // the subtitle text; owned; null

    // The defaults above, an empty rectangle.
    FCTitle();
    // Deletes the four nodes.
    ~FCTitle() override;

    // 1 when both texts of the owner's style are empty (also without an
    // owner or its style), else 0.
    int isEmpty() const;
    // Lays the block out in rect (xmin, xmax, ymin, ymax = left, right,
    // top, bottom): the text sizes (with fit, from the fonts, shrunk once
    // so that the texts fit the block), width, height, the element
    // rectangle and the margins of the style; updates the title's
    // selection outline when the owner keeps outlines.
    void layout(FGRect const& rect, bool fit);
    // Rebuilds the four nodes from the last layout: the box (never
    // animated) and the two texts, which animate their entrance when
    // animate is set. The style must be prepared for the scene's library.
    void build(FGScene* scene, bool animate);
    // Adds the box's shadow and the box (tag 4), the title (tag 5) and the
    // subtitle (tag 6) under the scene's root, each when present.
    void addToScene(FGScene* scene);

private:
    // Deletes the four nodes and sets them to null.
    void deleteNodes();
};

#endif
