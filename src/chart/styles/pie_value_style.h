// FCPieValueStyle: the look of a pie slice: its outline, its fill, how far
// the slice is pulled out of the pie, which of its edges the pie plot
// outlines, and a shadow or glow. The pie plot fills the slice itself from
// the fill and strokes the slice's outline segments through this style.
//
// The strokes follow the line value style (line_value_style.h) except that
// nodes must be given and every node is made by it, only the soft shadow
// and the two glows make effect strokes (a hard shadow makes none here),
// the effect strokes are made even when the line is hidden, and the line's
// own node follows only when the line shows (kind and width not 0).
//
// The record (little-endian): version 4 (1), the line record, the fill
// record, explode 4, outline mode 4, the 24-byte effect record.
#ifndef KLV_CHART_STYLES_PIE_VALUE_STYLE_H
#define KLV_CHART_STYLES_PIE_VALUE_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/effect_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/style_fields.h"
#include "scene/geometry.h"

class FCColorXForm;
class FCNodesArray;
class FCValueStyle;
class FGLib;
class FGScene;
class ZBInStreamBase;
class ZBOutStreamBase;

class FCPieValueStyle {
public:
    FCLineStyle line;       // outline of the slice; shown, 00 00 00 FF, width 20
    FCFillStyle fill;       // paint of the slice; solid E0 00 00 FF
    int32_t explodePercent; // how far the slice moves out, percent of the radius (the plot keeps 0-99); 0
    int32_t outlineMode;    // which edges the pie plot outlines: 0 all, 1 the arcs, 2 the straight edges; 0
    FCEffectStyle effect;   // shadow or glow of the outline; none

    FCPieValueStyle();
    FCPieValueStyle(FCPieValueStyle const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies every field.
    FCPieValueStyle& operator=(FCPieValueStyle const& other);
    // Copies line, fill, outline mode and effect; the explode value only
    // when withExplode is not 0.
    void copyStyle(FCPieValueStyle const& other, int withExplode);
    // The line's movie line (kind not 0), the fill, the effect's offsets.
    void prepare(FGLib* lib);
    // 1 for equal lines, fills, explode values, outline modes and effects.
    int isEqual(FCPieValueStyle const& other) const;
    // Line kind 0, fill type 0, no effect.
    void setNone();
    // Line shown in lineColor with width 20, solid fill of fillColor, no
    // effect.
    void setColors(FCColor const& lineColor, FCColor const& fillColor);
    // fcFillLineAverageColor of fill and line.
    int getAverageColor(FCColor& out) const;
    // The line, the fill, then the effect.
    void applyColorXForm(FCColorXForm& xform);
    // The line's width and the effect's size and distance; fill, explode
    // and outline mode stay.
    void scale(float factor);
    // The fill's pictures.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    // Takes the look of the member that plot type fromType uses in owner
    // (see value_style.h).
    void setFromValueStyle(int32_t fromType, int32_t toType, FCValueStyle& owner);
    void write(ZBOutStreamBase& out) const;
    // The fields in record order, each stored as it arrives.
    void read(ZBInStreamBase& in);

    // --- Drawing; each returns the style and draws nothing without nodes ---

    // The segments of points (count / 2) with the own line.
    FCPieValueStyle& drawShape(FGScene* scene, ZBTArray<FGPoint> const& points, FCNodesArray* nodes,
                               FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // The same with the given line.
    FCPieValueStyle& drawShapeWithLine(FCLineStyle const& withLine, FGScene* scene, ZBTArray<FGPoint> const& points,
                                       FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // count segments of points with the own line; no more than points holds.
    FCPieValueStyle& drawSegments(FGScene* scene, ZBTArray<FGPoint> const& points, int count, FCNodesArray* nodes,
                                  FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // count segments (2 x count points) with the given line.
    FCPieValueStyle& drawSegmentsWithLine(FCLineStyle const& withLine, FGScene* scene, FGPoint const* segments,
                                          int count, FCNodesArray* nodes, FCNodesArray* effectNodes,
                                          FCNodesArray* lineNodes);
    // The nodes the four make for an outline with a length, drawn with the
    // given line (fcStrokeNodeCount).
    int strokeNodeCount(FCLineStyle const& withLine) const;
    // The stroking all four use.
    void drawCore(FCLineStyle const& withLine, FGScene* scene, FGPoint const* segments, int count,
                  FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes);
};

// The colour that stands for a filled and outlined look (pie, area and
// bubble members): the fill's average colour when the fill's type is not 0
// (1 when its alpha is not 0); failing that the line's colour when its kind
// and width are nonzero (1 when its alpha is not 0); else 0.
int fcFillLineAverageColor(FCFillStyle const& fill, FCLineStyle const& line, FCColor& out);

#endif
