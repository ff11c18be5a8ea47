// FCValueStyle: the look of one data value, or of a whole series by
// default, for every plot type at once: one member per way of drawing, so
// that a series keeps a sensible look when its chart type changes. Plots
// and the legend ask it for the member of their plot type, for its fill,
// line, effect and representative colour.
//
// Members by plot type: frame 1 column and 4 bar; line 2 line and 5 XY;
// area 6; bubble 7; pie 3; the marker serves the points of line, XY, area
// and bubble series and stands in for their colour.
//
// A new series colour reaches every member at once through an HSV colour
// transform (setColor). A change of plot type copies the look of the old
// type's member into the new type's member: the series style calls the
// new member's setFromValueStyle with the old type (value_conversions.cpp
// holds the conversion tables). Colours there are RGBA; "a shadow (size,
// angle, distance)" is FCEffectStyle::setShadow with 00 00 00 FF.
//
// The record (little-endian): version 4 (1), then the records of frame,
// line, area, bubble, pie and marker.
#ifndef KLV_CHART_STYLES_VALUE_STYLE_H
#define KLV_CHART_STYLES_VALUE_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/area_value_style.h"
#include "chart/styles/bubble_value_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/line_value_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/pie_value_style.h"
#include "chart/styles/style_fields.h"

class FCColorXForm;
class FCPlotAreaStyle;
class FGLib;
class ZBInStreamBase;
class ZBOutStreamBase;

class FCValueStyle {
public:
    FCPlotAreaStyle* owner;    // the plot-area style owning the series; not owned, not copied, not stored
    FCFrameStyle frame;        // columns and bars
    FCLineValueStyle line;     // lines and XY series
    FCAreaValueStyle area;     // areas
    FCBubbleValueStyle bubble; // bubbles
    FCPieValueStyle pie;       // pie slices
    FCMarkerStyle marker;      // markers of line, XY, area and bubble points

    // Each member with its defaults; the owner given.
    explicit FCValueStyle(FCPlotAreaStyle* owner = nullptr);
    // A copy of other's members with other's owner.
    FCValueStyle(FCValueStyle const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Every member's operator=; the owner stays.
    FCValueStyle& operator=(FCValueStyle const& other);
    // Every member's copyStyle; the pie's copies the explode value only
    // when withExplode is not 0.
    void copyStyle(FCValueStyle const& other, int withExplode);
    // 1 when every member is equal, compared in field order.
    int isEqual(FCValueStyle const& other) const;
    // Frame, line, area, bubble and pie; a marker of kind other than 0
    // gets its outline's movie line and its fill prepared.
    void prepare(FGLib* lib);

    // The fill that type draws with: the frame's (1, 4), pie's (3), area's
    // (6), bubble's (7); null for other types.
    FCFillStyle* getFill(int32_t plotType);
    // The line that type draws with: the line member's (2, 5), pie's (3),
    // area's (6), bubble's (7); null for other types.
    FCLineStyle* getLine(int32_t plotType);
    // When the type's member is visible and has an effect: *drawn true and
    // *distance and *size at that effect's fields, so that a caller can
    // change them for one drawing. Otherwise *drawn false, except for types
    // 0 and above 7, which leave it alone.
    void getEffect(int32_t plotType, bool* drawn, int32_t** distance, int32_t** size);
    // The colour that stands for the type's member; line, XY, area and
    // bubble fall back on the marker's. 0 when there is none.
    int getAverageColor(int32_t plotType, FCColor& out) const;
    // Moves every member from the type's current colour (C0 C0 C0 FF when
    // it has none) to color, keeping each member's relative shading; from
    // a grey, white or black current colour greys move as well, so that
    // the member always reaches color.
    void setColor(int32_t plotType, FCColor const& color);

    // Frame, line, area, bubble, pie and marker in that order.
    void applyColorXForm(FCColorXForm& xform);
    void scale(float factor);
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    void write(ZBOutStreamBase& out) const;
    // The six member records in order.
    void read(ZBInStreamBase& in);

private:
    // Whether the member of the type draws anything.
    bool memberVisible(int32_t plotType) const;
};

#endif
