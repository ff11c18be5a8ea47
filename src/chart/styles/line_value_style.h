// FCLineValueStyle: the look of the line of a line or XY series: a line, a
// dash kind, an optional arrow head at the end and a shadow or glow. It is
// a member of every value style, of the error-bar style and of the line
// plot style, and strokes segment lists into scene nodes: one shape node
// per effect stroke, drawn first, then one for the line itself; morph
// shapes for animated charts.
//
// The line plots dash the series polyline with dashKind and, when arrowHead
// is set, call FCLineStyle::addArrowHead with the three arrow fields before
// they draw; addArrowHead holds the two indices to 0-2 when it uses them,
// so values read from a record are kept as they are.
//
// A segment list is read in pairs: points 2k and 2k + 1 are segment k.
// Every drawing operation takes the scene, whose library makes the new
// characters, and three node arrays, each of which may be null: nodes
// (receives and holds every new node), effectNodes (also receives the
// effect strokes' nodes) and lineNodes (also receives the line's node).
// Effect nodes come before the line's node in nodes. The line counts as
// hidden when its kind or its width is 0.
//
// The record (little-endian): version 4 (1), the line record, dash kind 4,
// arrow head 1, arrow size 4, arrow length 4, arrow width 4, the 24-byte
// effect record.
#ifndef KLV_CHART_STYLES_LINE_VALUE_STYLE_H
#define KLV_CHART_STYLES_LINE_VALUE_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/effect_style.h"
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

class FCLineValueStyle {
public:
    FCLineStyle line;     // the series line; shown, E0 00 00 FF, width 60
    int32_t dashKind;     // 0 solid, 1-8 the dash patterns; 0
    bool arrowHead;       // an arrow head ends the line; false
    int32_t arrowSize;    // size factor of the arrow head, percent; 100
    int32_t arrowLength;  // index 0-2 of the head's length factor (1.5, 2, 3 line widths); 1
    int32_t arrowWidth;   // index 0-2 of the head's width factor; 1
    FCEffectStyle effect; // shadow or glow of the line; none

    FCLineValueStyle();
    FCLineValueStyle(FCLineValueStyle const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies every field.
    FCLineValueStyle& operator=(FCLineValueStyle const& other);
    // Copies line and effect only; dash kind and arrow fields stay.
    void copyStyle(FCLineValueStyle const& other);
    // For a line of kind other than 0 its movie line and fill; then the
    // effect's offsets. lib is not needed.
    void prepare(FGLib* lib = nullptr);
    // 1 for equal lines, dash kinds, arrow fields and effects.
    int isEqual(FCLineValueStyle const& other) const;
    // Line kind 0, dash kind 0, no arrow head, no effect.
    void setNone();
    // Line kind 1 of the colour (width kept), dash kind 0, no arrow head, no
    // effect.
    void setColor(FCColor const& color);
    // When the line's kind and width are nonzero: its colour into out, 1
    // when its alpha is not 0. Otherwise 0, out untouched.
    int getAverageColor(FCColor& out) const;
    // The line, then the effect.
    void applyColorXForm(FCColorXForm& xform);
    // The line's width and the effect's size and distance.
    void scale(float factor);
    // A line uses no picture: nothing is added.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    // Takes the look of the member that plot type fromType uses in owner
    // (see value_style.h).
    void setFromValueStyle(int32_t fromType, int32_t toType, FCValueStyle& owner);
    void write(ZBOutStreamBase& out) const;
    // The fields in record order, each stored as it arrives.
    void read(ZBInStreamBase& in);

    // --- Drawing; each returns the style ---

    // The segments of points (count / 2 of them) with the own line.
    FCLineValueStyle& drawLine(FGScene* scene, ZBTArray<FGPoint> const& points, FCNodesArray* nodes,
                               FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // count segments of points with the own line; no more than points
    // holds.
    FCLineValueStyle& drawLineSegments(FGScene* scene, ZBTArray<FGPoint> const& points, int count,
                                       FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // The segments of points with the given line (and the own effect).
    FCLineValueStyle& drawLineWithLine(FCLineStyle const& withLine, FGScene* scene, ZBTArray<FGPoint> const& points,
                                       FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // count segments (2 x count points) with the given line.
    FCLineValueStyle& drawSegmentsWithLine(FCLineStyle const& withLine, FGScene* scene, FGPoint const* segments,
                                           int count, FCNodesArray* nodes, FCNodesArray* effectNodes,
                                           FCNodesArray* lineNodes);
    // Morph nodes from the segments of fromPoints to those of toPoints;
    // as many segments as both arrays hold.
    FCLineValueStyle& drawMorphLine(FGScene* scene, ZBTArray<FGPoint> const& fromPoints,
                                    ZBTArray<FGPoint> const& toPoints, FCNodesArray* nodes,
                                    FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // Morph nodes from count segments of from to count segments of to.
    FCLineValueStyle& drawMorphSegments(FGScene* scene, FGPoint const* from, FGPoint const* to, int count,
                                        FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes);

    // The nodes the still drawings make for segments with a length, with
    // the own line (fcStrokeNodeCount).
    int strokeNodeCount() const;
    // The still stroking: with an effect and a hidden line nothing is
    // drawn; the effect strokes, then the line's node unless it is hidden.
    void drawCore(FCLineStyle const& withLine, FGScene* scene, FGPoint const* segments, int count,
                  FCNodesArray* nodes, FCNodesArray* effectNodes, FCNodesArray* lineNodes);
    // The morph stroking: the effect strokes and the line's node are always
    // made, each stroke's line in both shapes.
    void drawMorphCore(FGScene* scene, FGPoint const* from, FGPoint const* to, int count, FCNodesArray* nodes,
                       FCNodesArray* effectNodes, FCNodesArray* lineNodes);
};

// The segment count of a point array: half its points.
inline int fcSegmentCount(ZBTArray<FGPoint> const& points)
{
    return points.count / 2;
}

// The smaller of a requested segment count and what an array holds.
inline int fcSegmentCountWithin(ZBTArray<FGPoint> const& points, int count)
{
    return count < points.count / 2 ? count : points.count / 2;
}

#endif
