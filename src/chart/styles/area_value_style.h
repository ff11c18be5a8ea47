// FCAreaValueStyle: the look of a zone (area) series: the outline of the
// area, its fill and a shadow or glow. The zone plot fills the area itself
// from the fill and strokes the area's outline segments through this style,
// still or, for animated charts, as a morph from one outline to another;
// the area's fill is never drawn here.
//
// The strokes follow the line value style (line_value_style.h) except that
// nodes must be given and every node is made by it, every effect kind 1-4
// makes strokes, and the effect strokes are made even when the line is
// hidden. A still outline adds the line's own node only when the line shows
// (kind and width not 0); a morph always adds it.
//
// The record (little-endian): version 4 (1), the line record, the fill
// record, the 24-byte effect record.
#ifndef KLV_CHART_STYLES_AREA_VALUE_STYLE_H
#define KLV_CHART_STYLES_AREA_VALUE_STYLE_H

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

class FCAreaValueStyle {
public:
    FCLineStyle line;     // outline of the area; shown, 00 00 00 FF, width 20
    FCFillStyle fill;     // paint of the area; solid E0 00 00 FF
    FCEffectStyle effect; // shadow or glow of the outline; none

    FCAreaValueStyle();
    FCAreaValueStyle(FCAreaValueStyle const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Both copy line, fill and effect.
    FCAreaValueStyle& operator=(FCAreaValueStyle const& other);
    void copyStyle(FCAreaValueStyle const& other);
    // The line's movie line (kind not 0), the fill, the effect's offsets.
    void prepare(FGLib* lib);
    // 1 for the same object or equal lines, fills and effects.
    int isEqual(FCAreaValueStyle const& other) const;
    // Line kind 0, fill type 0, no effect.
    void setNone();
    // Line shown in the colour (width kept), no effect; the fill stays.
    void setLineColor(FCColor const& color);
    // fcFillLineAverageColor of fill and line.
    int getAverageColor(FCColor& out) const;
    // The line, the fill, then the effect.
    void applyColorXForm(FCColorXForm& xform);
    // The line's width and the effect's size and distance; the fill stays.
    void scale(float factor);
    // The fill's pictures.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    // Takes the look of the member that plot type fromType uses in owner
    // (see value_style.h).
    void setFromValueStyle(int32_t fromType, int32_t toType, FCValueStyle& owner);
    void write(ZBOutStreamBase& out) const;
    // The three members in record order.
    void read(ZBInStreamBase& in);

    // --- Drawing; each returns the style and draws nothing without nodes ---

    // count segments (2 x count points) with the given line.
    FCAreaValueStyle& drawPolygonWithLine(FCLineStyle const& withLine, FGScene* scene, FGPoint const* segments,
                                          int count, FCNodesArray* nodes, FCNodesArray* effectNodes,
                                          FCNodesArray* lineNodes);
    // The segments of points (count / 2) with the given line.
    FCAreaValueStyle& drawPolygonArrayWithLine(FCLineStyle const& withLine, FGScene* scene,
                                               ZBTArray<FGPoint> const& points, FCNodesArray* nodes,
                                               FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // count segments of points with the own line; no more than points holds.
    FCAreaValueStyle& drawPolygon(FGScene* scene, ZBTArray<FGPoint> const& points, int count, FCNodesArray* nodes,
                                  FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // The segments of points (count / 2) with the own line.
    FCAreaValueStyle& drawPolygonArray(FGScene* scene, ZBTArray<FGPoint> const& points, FCNodesArray* nodes,
                                       FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // Morph nodes from count segments of from to count segments of to.
    FCAreaValueStyle& drawMorphPolygon(FGScene* scene, FGPoint const* from, FGPoint const* to, int count,
                                       FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // Morph nodes between the segments of two arrays; as many segments as
    // both hold.
    FCAreaValueStyle& drawMorphPolygonArray(FGScene* scene, ZBTArray<FGPoint> const& fromPoints,
                                            ZBTArray<FGPoint> const& toPoints, FCNodesArray* nodes,
                                            FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // The nodes an outline of segments with a length takes, drawn with the
    // own line (fcStrokeNodeCount): by the still drawings, and by the morph
    // ones as well while the line shows.
    int strokeNodeCount() const;
    // The still stroking of the first four.
    void drawShapeCore(FCLineStyle const& withLine, FGScene* scene, FGPoint const* segments, int count,
                       FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // The morph stroking of the last two, with the own line.
    void drawMorphCore(FGScene* scene, FGPoint const* from, FGPoint const* to, int count, FCNodesArray* nodes,
                       FCNodesArray* effectNodes, FCNodesArray* lineNodes);
};

#endif
