// The fill and line style records of a shape. Shapes refer to them by
// 1-based index into their own arrays (0 = none); the chart styles append
// them to a shape directly.
#ifndef KLV_SCENE_SHAPE_STYLES_H
#define KLV_SCENE_SHAPE_STYLES_H

#include "scene/geometry.h"
#include "scene/gradient.h"

#include <cstdint>

struct FGFillStyle {
    // SWF fill style type codes.
    enum Type {
        kSolid = 0,
        kLinearGradient = 16,
        kRadialGradient = 18,
        kRepeatedBitmap = 64,
        kClippedBitmap = 65,
    };

    unsigned char type; // one of Type
    unsigned char red;  // colour of a solid fill
    unsigned char green;
    unsigned char blue;
    unsigned char alpha;
    FGGradient gradient; // stops of the gradient types
    int32_t bitmap;      // bitmap types: index of the picture in the library's picture table
    FGMatrix matrix;     // maps the gradient square or the bitmap's pixels into the shape

    FGFillStyle() : type(kSolid), red(0), green(0), blue(0), alpha(0), bitmap(0) {}
};

struct FGLineStyle {
    int32_t width; // twips
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    unsigned char alpha;

    FGLineStyle() : width(0), red(0), green(0), blue(0), alpha(0) {}
};

#endif
