// The paints of the SVG writer: gradients and images, which the document
// defines once in its defs section, and fills, the shared paint objects that
// elements point to. The document (svg_document.h) creates, owns and numbers
// all three; elements and fills only point to them.
#ifndef KLV_EXPORT_SVG_SVG_PAINT_H
#define KLV_EXPORT_SVG_SVG_PAINT_H

#include <cstddef>
#include <cstdint>

#include "base/ref_class.h"
#include "export/svg/svg_color.h"
#include "scene/geometry.h"
#include "scene/gradient.h"

class ZBOutASCIIStream;
class ZBPicture;
class ZSVGDoc;

// A linear or radial gradient in its user-space geometry, twips.
class ZSVGGradient : public ZBMTRefClass {
public:
    // Half the side of the scene's gradient square, twips.
    static constexpr float kSquareHalf = 16384.0f;
    // The scale that turns the printed radius of 20 into 16384 twips.
    static constexpr float kRadialScale = 819.2f;

    ZSVGGradient();
    ~ZSVGGradient() override {}

    // A linear gradient: matrix kept as given, end points computed from it.
    void setLinear(FGMatrix const& m);
    // A radial gradient: matrix with its linear part scaled by kRadialScale,
    // every value rounded to four decimals.
    void setRadial(FGMatrix const& m);
    // Copies stops, kind, end points and matrix; id and count stay.
    void copyFrom(ZSVGGradient const& other);

    // Every stop opaque (true without stops).
    bool isOpaque() const;
    // Every stop grey (true without stops).
    bool isGray() const;
    // Same count and ratios, colours equal in their top five bits.
    bool isSimilar(ZSVGGradient const& other) const;
    // The mean colour over ratios 0 to 255.
    ZSVGColor averageColor() const;
    // Same count, kind and stop bytes; then the same end points (linear) or
    // the same six matrix values (radial).
    bool isEqual(ZSVGGradient const& other) const;

    // Writes the linearGradient or radialGradient definition with its stops.
    void print(ZSVGDoc* doc, ZBOutASCIIStream* stream) const;

    int id;              // id number from the document; 0 until registered
    FGGradient gradient; // the stops
    bool linear;         // linear, else radial
    int x1;              // end points of a linear gradient, twips; 0 is not printed for x1, y1
    int y1;
    int x2;
    int y2;
    FGMatrix matrix;     // linear: the scene matrix; radial: scaled and rounded
};

// A picture defined once as a Base64 PNG image element.
class ZSVGImage {
public:
    ZSVGImage(int id_, ZBPicture* picture_) : id(id_), picture(picture_) {}
    virtual ~ZSVGImage() {}

    ZSVGImage(ZSVGImage const&) = delete;
    ZSVGImage& operator=(ZSVGImage const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Writes the image definition. The picture is not changed. An encoding
    // that fails for a valid picture leaves kZBOSNoMemory in the stream.
    void print(ZSVGDoc* doc, ZBOutASCIIStream* stream) const;

    int id;             // id number from the document
    ZBPicture* picture; // the picture shown; not owned
};

// The paint of an element.
class ZSVGFill : public ZBMTRefClass {
public:
    enum Kind {
        kNone = 0,
        kColor = 1,
        kGradient = 2,
        kImage = 3,
    };

    explicit ZSVGFill(int kind_ = kNone) : kind(kind_), gradient(nullptr), image(nullptr) {}
    ~ZSVGFill() override {}

    int kind;               // one of Kind
    ZSVGColor color;        // kColor
    ZSVGGradient* gradient; // kGradient: the registered gradient; not owned
    ZSVGImage* image;       // kImage: the registered image; not owned
    FGMatrix matrix;        // kImage: picture pixels to shape coordinates; identity otherwise
};

#endif
