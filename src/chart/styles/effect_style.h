// FCEffectStyle: the drop shadow or glow that goes with an outline: the
// frame of a column, bar or text box, the line of a line or XY series, the
// outline of a pie slice, a zone area or a bubble. It holds a kind, a
// colour, a size, an angle and a distance; prepare derives the shadow's
// x/y offset from angle and distance.
//
// Line, pie and area value styles draw the effect as strokes of their
// outline under the outline itself (getStrokes); the frame style paints it
// around its boxes from the same fields.
//
// The record (little-endian), 24 bytes whatever the kind: version 4 (1),
// kind 4, colour 4 (R, G, B, A), size 4, angle 4, distance 4. The offsets
// are never stored.
#ifndef KLV_CHART_STYLES_EFFECT_STYLE_H
#define KLV_CHART_STYLES_EFFECT_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/styles/style_fields.h"

class FCColorXForm;
class ZBInStreamBase;
class ZBOutStreamBase;

// Effect kinds; other values are stored but draw nothing.
constexpr int32_t kFCEffectNone = 0;
constexpr int32_t kFCEffectShadow = 1;
constexpr int32_t kFCEffectHardShadow = 2;
constexpr int32_t kFCEffectGlow = 3;
constexpr int32_t kFCEffectHardGlow = 4;

// One stroke of an effect drawn under an outline.
struct FCEffectStroke {
    int32_t width; // stroke width, twips
    FCColor color; // the effect's colour with this stroke's alpha
};

class FCEffectStyle {
public:
    // The most strokes getStrokes gives.
    static constexpr int kMaxStrokes = 10;

    int32_t kind;      // one of the effect kinds; kFCEffectNone
    FCColor color;     // its alpha scales every stroke's alpha; 00 00 00 FF
    int32_t size;      // spread of the shadow or glow, twips; 120
    int32_t angle;     // direction of the shadow offset, degrees from +x toward +y (down); 45
    int32_t distance;  // length of the shadow offset, twips; 80
    int32_t offsetX;   // shadow offset derived by prepare, twips; 0
    int32_t offsetY;   // 0

    // The defaults above.
    FCEffectStyle();
    FCEffectStyle(FCEffectStyle const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies kind, colour, size, angle and distance; not the offsets.
    FCEffectStyle& operator=(FCEffectStyle const& other);
    // 1 when equal by the kind's fields: shadows colour, size, angle and
    // distance; glows colour and size; the kind alone for the others.
    int isEqual(FCEffectStyle const& other) const;
    // For the two shadow kinds, the offsets from angle and distance, each
    // rounded half away from zero; other kinds keep their offsets.
    void prepare();
    // Kind none; the other fields stay.
    void setNone();
    void setShadow(FCColor const& newColor, int32_t newSize, int32_t newAngle, int32_t newDistance);
    void setShadow2(FCColor const& newColor, int32_t newSize, int32_t newAngle, int32_t newDistance);
    // Kind glow with the colour and size; angle and distance stay.
    void setGlow(FCColor const& newColor, int32_t newSize);
    void setGlow2(FCColor const& newColor, int32_t newSize);
    // Sets the size of a shadow; other kinds keep theirs.
    void setShadowSize(int32_t newSize);
    // Copies colour, size, angle and distance, and the kind when it is 0-4.
    void copyValidKind(FCEffectStyle const& other);
    // The colour through the transform.
    void applyColorXForm(FCColorXForm& xform);
    // Size and distance by the scaling rule (nonzero stays nonzero).
    void scale(float factor);
    // An effect uses no picture: nothing is added.
    void collectBitmaps(ZBTArray<int>& bitmaps) const;
    void write(ZBOutStreamBase& out) const;
    // The five fields are stored once all arrived; the kind is not checked.
    void read(ZBInStreamBase& in);

    // The strokes an outline of lineWidth twips draws under itself, widest
    // and faintest first, into strokes (kMaxStrokes entries); returns their
    // number, 0 for none and unknown kinds. *shiftX and *shiftY (twips)
    // receive how far the strokes' segments move: the offsets for shadows
    // (prepare first), 0 for glows.
    int getStrokes(int32_t lineWidth, FCEffectStroke* strokes, int32_t* shiftX, int32_t* shiftY) const;
};

#endif
