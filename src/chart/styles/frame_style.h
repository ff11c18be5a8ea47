// FCFrameStyle: the box style of the chart: the background and border of
// titles, the legend, the plot area, axis labels and annotation boxes, and
// the body of every column and bar. It combines an interior fill, four
// borders that may differ per side, a shadow or glow and the inner margins
// that size text boxes. drawShapes turns a frame and a rectangle into two
// movie shapes: the box (borders meeting in mitred corners, then the
// interior) and its shadow or glow, which the caller places behind it.
//
// A border takes part in drawing and sizing only when its fill's type is
// not 0; its width then counts.
//
// The record (little-endian): version 4 (1), the fill record, all sides 1
// (nonzero: set), the records of borders 0, 1, 2 and 3, the effect record.
// Margins and border names are not stored.
#ifndef KLV_CHART_STYLES_FRAME_STYLE_H
#define KLV_CHART_STYLES_FRAME_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/styles/effect_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/style_fields.h"

class FCColorXForm;
class FCFontStyle;
class FCValueStyle;
class FGLib;
class FGNode;
class FGScene;
class FGShape;
class ZBInStreamBase;
class ZBOutStreamBase;

// The thinnest part (twips) a value box draws: a quarter of a pixel at the
// chart's own size, 20 twips a pixel. Renderers that sample a pixel at 4 x 4
// points, and players that sample at fewer, show a thinner part as a
// stripe or not at all.
constexpr int64_t kFCThinnestPart = 5;

// Border indices.
constexpr int kFCBorderTop = 0;
constexpr int kFCBorderBottom = 1;
constexpr int kFCBorderLeft = 2;
constexpr int kFCBorderRight = 3;

class FCFrameStyle {
public:
    FCFillStyle fill;             // interior paint; solid E0 00 00 FF
    bool allSides;                // border 0 serves all four sides; set
    FCLineStyle2 borders[4];      // top, bottom, left, right; each solid 00 00 00 FF, width 15
    ZBStringW borderNames[4];     // "Top", "Bottom", "Left", "Right"; constant labels, never copied or stored
    FCEffectStyle effect;         // shadow or glow; none, colour 00 00 00 80
    int32_t horizontalMargin;     // inner margin left and right, percent of the font size; 20
    int32_t verticalMargin;       // inner margin top and bottom, percent of the content height; 20

    FCFrameStyle();
    FCFrameStyle(FCFrameStyle const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Both copy fill, all-sides flag, borders, effect and margins, not the
    // names; owners use copyStyle for look-only copies.
    FCFrameStyle& operator=(FCFrameStyle const& other);
    void copyStyle(FCFrameStyle const& other);
    // 1 for equal fills, all-sides flags, borders in use (border 0 with all
    // sides, else all four) and effects (same kind; shadows also colour,
    // angle and distance, glows colour and size).
    int isEqual(FCFrameStyle const& other) const;

    // No fill, all sides, every border's fill none, no effect.
    void setNone();
    // Solid fill of fillColor, all sides, every border solid of lineColor
    // (widths kept), no effect.
    void setColors(FCColor const& lineColor, FCColor const& fillColor);
    // setNone, then border 0 solid in the line's colour and width (off
    // again when the line's kind or width is 0), and the fill copied.
    void setFromLineFill(FCLineStyle const& line, FCFillStyle const& newFill);
    // Takes the look of the member that plotType uses in a value style:
    // nothing for columns and bars (1, 4); lines and XY (2, 5) give a solid
    // fill of the line colour, all sides and border 0 off; pie, area and
    // bubble (3, 6, 7) give that member's fill and border 0 solid in its
    // line colour, 20 twips wide. Every type but 1 and 4 drops the effect.
    void setFromValueStyle(int32_t plotType, FCValueStyle const& from);

    // Prepares the fill, the borders that show and the effect.
    void prepare(FGLib* lib);
    // The fill, the four borders in order, then the effect colour.
    void applyColorXForm(FCColorXForm& xform);
    // The border widths and the effect's size and distance; margins are
    // percentages and stay.
    void scale(float factor);
    // The fill's pictures; borders are not searched.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    void write(ZBOutStreamBase& out) const;
    // The parts in record order, each stored as it arrives.
    void read(ZBInStreamBase& in);

    // The width of a box around text at size with the font style: the
    // advance, a tenth of the size more for an italic font, and when the
    // frame shows twice the margin (size x horizontal margin / 100) and the
    // left and right border widths.
    int32_t getTextBoxWidth(FCFontStyle const& font, int32_t size, wchar_t const* text) const;
    // The height of a box around content of that height: the same with the
    // vertical margin and the top and bottom borders.
    int32_t getTextBoxHeight(int32_t contentHeight) const;
    // The colour that stands for the frame: the fill's average colour when
    // it has one (alpha not 0), else the border colour; 1 when found, 0
    // with 00 00 00 FF in out.
    int getAverageColor(FCColor& out) const;
    // The borders' colour: border 0's average colour with all sides; the
    // rounded mean of the borders in use (alpha not 0) without. 1 when
    // found, 0 with 00 00 00 FF in out.
    int getBorderColor(FCColor& out) const;

    // Draws the frame for the box (x0, y0)-(x1, y1), twips, into the main
    // shape and its shadow or glow into the effect shape; either may be
    // null. horizontal: a bar lying along x, whose base is at x0 (x1 < x0
    // makes it reversed). across, when not negative, is the width (twips)
    // of the value box across its length (x for a column, y for a bar) by
    // which the two borders along its length give way to its body
    // (acrossWidths); a box growing from a sliver passes the width of the
    // box it grows into, so that both shapes have the same parts.
    void drawShapes(FGShape* mainShape, FGShape* effectShape, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                    bool horizontal, int64_t across = -1) const;
    // drawShapes into the shapes of the two nodes (FGNode::getShape); a
    // null node draws nothing of its part.
    void draw(FGScene* scene, FGNode* mainNode, FGNode* effectNode, int32_t x0, int32_t x1, int32_t y0,
              int32_t y1, bool horizontal, int64_t across = -1) const;
    // The widths (twips) that the two borders along a value box's length,
    // first and second as the box's sides give them, take in a box across
    // wide: as they are while together they take at most a third of it;
    // else both scaled down to that third, and a border that comes out
    // thinner than a quarter pixel (kFCThinnestPart) left out. A narrow
    // column keeps its colour instead of showing its borders only.
    static void acrossWidths(int64_t across, int64_t* first, int64_t* second);

    // Whether the frame shows: a fill, or a border in use with a fill and a
    // width.
    bool shows() const;
    // Whether drawShapes certainly puts an edge into the main shape for the
    // box (x0, y0)-(x1, y1): a frame that shows draws one for every box
    // that is not a single point, whatever its border widths (a point may
    // still get the edges of its borders).
    bool marksBox(int32_t x0, int32_t x1, int32_t y0, int32_t y1) const
    {
        return shows() && (x0 != x1 || y0 != y1);
    }
    // The width the border of a side adds to sizes: usedWidth of border 0
    // with all sides, else of that side's border.
    int32_t sideWidth(int side) const { return usedWidth(allSides ? 0 : side); }

private:
    // The width a border adds to sizes and drawing: its width when its fill
    // type is not 0, else 0.
    int32_t usedWidth(int index) const;
    void drawEffect(FGShape& shape, int64_t left, int64_t right, int64_t low, int64_t high) const;
};

#endif
