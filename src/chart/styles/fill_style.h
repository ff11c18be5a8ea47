// FCFillStyle: how a chart area is painted: not at all, with one colour,
// with a linear or radial gradient of up to eight colour stops placed in one
// of eight ways over the painted box, or with a picture of the scene's
// picture table. prepare turns the fill once into the movie's fill style;
// each box painted then gets a copy of that movie fill whose matrix fits the
// gradient square (-16384 to 16384 on both axes) or the picture's pixels to
// the box.
//
// Also here: fcDrawRect, the colour queries that legends, axes and value
// styles ask, and the gradient pictures.
//
// The fill record (little-endian):
//   version 4 (1), type 4, direction 4, then by type:
//   1: colour 4 (R, G, B, A)
//   2, 3: stop count 1 (1 to 8), then per stop R, G, B, A, ratio (5 bytes)
//   4: bitmap id 4
//   any other type: nothing more
#ifndef KLV_CHART_STYLES_FILL_STYLE_H
#define KLV_CHART_STYLES_FILL_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/style_fields.h"
#include "scene/geometry.h"
#include "scene/shape_styles.h"

class FCLineStyle;
class FGLib;
class FGShape;
class ZBInStreamBase;
class ZBOutStreamBase;
class ZBPicture;

// Fill types.
constexpr int32_t kFCFillNone = 0;
constexpr int32_t kFCFillSolid = 1;
constexpr int32_t kFCFillLinear = 2;
constexpr int32_t kFCFillRadial = 3;
constexpr int32_t kFCFillBitmap = 4;

class FCFillStyle {
public:
    static constexpr int kMaxStops = 8;

    int32_t type;                   // one of the fill types; kFCFillNone
    int32_t direction;              // placement of a gradient over the box, 0-7; 1
    FCColor color;                  // colour of a solid fill; FF FF FF FF
    int32_t stopCount;              // gradient stops in use, 1-8; 2
    FCColor stopColors[kMaxStops];  // stop 0 FF FF FF FF, stop 1 00 00 00 FF, the rest 00 00 00 00
    uint8_t stopRatios[kMaxStops];  // positions on the gradient axis 0-255, non-decreasing; 0, 255, the rest 0
    int32_t bitmapId;               // picture table index of a bitmap fill; 0 = no picture
    int32_t bitmapWidth;            // pixel width of that picture, set by prepare; 100
    int32_t bitmapHeight;           // pixel height, set by prepare; 100
    FGFillStyle movieFill;          // the prepared movie fill; FGFillStyle's defaults until prepare

    // The defaults above.
    FCFillStyle();
    FCFillStyle(FCFillStyle const& other);
    virtual ~FCFillStyle();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies every field, the bitmap size and the movie fill included.
    FCFillStyle& operator=(FCFillStyle const& other);
    // 1 when equal by the type's fields: the colour of a solid fill; the
    // direction, stop count and the stops in use of a gradient; the bitmap
    // id of a bitmap fill; the type alone for every other type. Else 0.
    int isEqual(FCFillStyle const& other) const;
    // The fill record.
    void write(ZBOutStreamBase& out) const;
    // Reads a fill record. A stop count of 0 or above 8 sets kZBOSMalformed
    // after type and direction are stored; the old count and stops stay.
    // The stops are stored only when all of them arrived.
    void read(ZBInStreamBase& in);
    // Builds the movie fill: solid, linear or radial gradient with an
    // identity matrix, or a clipped bitmap whose size is the picture's
    // (100 x 100 when the table holds no such picture). lib may be null.
    // Type 0 and unknown types leave the movie fill as it is.
    void prepare(FGLib* lib);
    // For a bitmap fill with an id above 0, appends the id unless listed;
    // dropped when the array cannot grow.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;

    // --- Drawing ---

    // A copy of the movie fill whose matrix fits the box with corners p0
    // and p1 (twips).
    void getBoxFGFillStyle(FGPoint const& p0, FGPoint const& p1, FGFillStyle& out) const;
    // Appends the fill fitted to the box to the shape's fill styles and
    // makes it the pen's fill 0. When the array cannot grow nothing is
    // added, the shape's last fill is selected and the shape is marked
    // incomplete.
    void addToShape(FGShape& shape, FGPoint const& p0, FGPoint const& p1) const;
    // A copy of the movie fill whose gradient square is fitted to the
    // circle: scales radius / 16384, translation at the centre.
    void getFGFillStyle(FGPoint const& centre, int32_t radius, FGFillStyle& out) const;

    // --- Colour queries ---

    // The colour at position ratio (0-255) of the gradient axis; solid
    // fills their colour; other types 00 00 00 FF.
    FCColor getColorAt(unsigned ratio) const;
    // One colour that stands for the fill: 00 00 00 00 for none, the
    // colour of a solid fill, FF 00 00 FF for a picture, the gradient's
    // mean over the ratio axis, 00 00 00 FF for unknown types.
    FCColor getAverageColor() const;
    // 1 when the fill covers fully: an opaque solid colour, a gradient
    // whose stops in use are opaque, a picture or an unknown type 4 and
    // above; 0 for none.
    int isOpaque() const;
    // Turns a linear or radial gradient end for end; other types unchanged.
    void reverseGradient();
    // fcGradientToPicture over the fill's stops in use; null as it.
    ZBPicture* toPicture(int32_t width, int32_t height) const;

    // The stop count held to 0-8: every loop over the stops runs to it, so
    // none runs past the stop arrays whatever the count holds.
    int usedStops() const;
};

// Adds a rectangle with corners p0 and p1 to the shape, painted by fill and
// outlined by line; either may be null. The outline counts only for a line
// of kind and width other than 0; it is painted with the line's prepared
// movie fill.
void fcDrawRect(FGShape& shape, FGPoint const& p0, FGPoint const& p1, FCFillStyle const* fill,
                FCLineStyle const* line);

// A new picture (the caller's) of width x height pixels holding the
// gradient of count stops along x, the same in every row: RGB when every
// stop is opaque, else RGBA. Null for a count outside 1-8 or when the
// picture cannot be made.
ZBPicture* fcGradientToPicture(int count, FCColor const* colors, uint8_t const* ratios, int32_t width,
                               int32_t height);
// The same for two stops.
ZBPicture* fcTwoColorGradientToPicture(FCColor const& color0, uint8_t ratio0, FCColor const& color1,
                                       uint8_t ratio1, int32_t width, int32_t height);

#endif
