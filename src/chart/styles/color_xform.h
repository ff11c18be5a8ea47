// Colour transforms: recolour a whole style in one pass. Every style's
// applyColorXForm hands each of its colours to an FCColorXForm; the member
// styles below (lines, bands, fills, fonts) have their colours changed by
// the transform's applyTo operations, which touch colours only, never stop
// ratios, widths or kinds.
//
// FCHSVColorXForm shifts and scales hue, saturation, value and alpha; the
// value style builds one when a series takes a new colour, so that
// gradients, borders, markers and effects keep their relative shading under
// the new hue. FCGammaColorXForm maps red, green and blue through a gamma
// table.
#ifndef KLV_CHART_STYLES_COLOR_XFORM_H
#define KLV_CHART_STYLES_COLOR_XFORM_H

#include <cstddef>
#include <cstdint>

#include "base/zbx.h"
#include "chart/styles/style_fields.h"

class FCFillStyle;
class FCFontStyle;
class FCLineStyle;
class FCLineStyle2;

class FCColorXForm {
public:
    virtual ~FCColorXForm() {}

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // A line of kind 1 takes transform(colour); kind 0 is left alone.
    virtual void applyToLine(FCLineStyle& line);
    // A solid fill's colour, or a gradient's stop colours up to the stop
    // count; no-fill and bitmap fills are left alone.
    virtual void applyToFill(FCFillStyle& fill);
    // applyToFill on the band's fill.
    virtual void applyToLine2(FCLineStyle2& line);
    // The font colour.
    virtual void applyToFont(FCFontStyle& font);
    // The transformed colour; changes nothing.
    virtual FCColor transform(FCColor const& color) const = 0;
};

class FCHSVColorXForm : public FCColorXForm {
public:
    // Hue in turns (0 to 1 for 0 to 360 degrees); saturation, value and
    // alpha 0 to 1.
    float hueScale;
    float saturationScale;
    float valueScale;
    float hueOffset;
    float saturationOffset;
    float valueOffset;
    float alphaScale;
    float alphaOffset;
    bool shiftGreys; // greys, white and near black take every step too; false

    // The identity: scales 1, offsets 0, greys left alone.
    FCHSVColorXForm();
    ~FCHSVColorXForm() override {}

    // Near black (value below 0.01) keeps hue, saturation and value; a grey
    // (saturation below 0.01) has only its value transformed, unless it is
    // near white (value 0.99 or more), which keeps all three; other colours
    // have hue, saturation and value transformed (hue wrapped into 0 to 1,
    // the others held to 0 to 1). With shiftGreys every colour has all
    // three transformed, a grey from hue 0 and saturation 0. Alpha is
    // always transformed.
    FCColor transform(FCColor const& color) const override;
};

class FCGammaColorXForm : public FCColorXForm {
public:
    uint8_t table[256]; // the new value of each channel value

    // The identity table.
    FCGammaColorXForm();
    ~FCGammaColorXForm() override {}

    // Fills the table for gamma, held to 0.001 to 1000: the identity when it
    // is within 0.01 of 1, else i -> (i / 255)^(1 / gamma) x 255 rounded.
    void setGamma(float gamma);
    // Red, green and blue through the table; alpha unchanged.
    FCColor transform(FCColor const& color) const override;
};

#endif
