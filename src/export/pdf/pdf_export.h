// FCPDFExport: the chart scene as a PDF document of one page. The scene is
// drawn as it stands at time 0, scaled uniformly into the page less its
// margins and centred on it; every shape and every glyph of a text becomes
// a path of the page's content stream, gradient and bitmap fills become
// images clipped to their paths, and the page's resources name the colour
// space, the opacity states and the images the content uses.
//
// Order of use: construct, set the fields below, open on an output stream,
// exportScene once, close, destroy. Nothing stops on an error: each of the
// three operations reports whether the output stream is still free of
// errors, and every allocation that fails inside the exporter records
// kZBOSNoMemory on that stream.
//
// ZPDFGraphics: the content-stream writer, a text stream over the page's
// content stream into which the exporter prints its operators.
//
// Coordinates: the page matrix maps scene twips to points, so the content
// stream holds whole twips; opacity is written as the named states
// "/gsca<percent>" (fills) and "/gsCA<percent>" (strokes), colours in
// DeviceRGB with three decimals.
#ifndef KLV_EXPORT_PDF_PDF_EXPORT_H
#define KLV_EXPORT_PDF_PDF_EXPORT_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"
#include "io/text_out_stream.h"
#include "scene/geometry.h"
#include "scene/gradient.h"

class FGLib;
class FGNode;
class FGScene;
class FGShape;
class FGText;
class ZBPicture;
class ZPDFDoc;
class ZPDFPage;
struct FGFillStyle;
struct FGShapeEdge;

class ZPDFGraphics : public ZBOutASCIIStream {
public:
    // Prints into target (the page's content stream), which it does not own.
    explicit ZPDFGraphics(ZBOutStreamBase* target) : ZBOutASCIIStream(target) {}
    ~ZPDFGraphics() override {}

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }
};

class FCPDFExport {
public:
    // One gradient picture made so far.
    struct GradStruct {
        unsigned char isLinear; // 1 linear (fill type 16), 0 radial (18)
        FGGradient ramp;        // the stops after the colour transform and the alpha rule
        ZBPicture* picture;     // made from ramp; owned; null when none could be made
    };

    bool ascii85;          // compressed streams are also ASCII85-encoded; false
    bool compressContent;  // the content stream is Flate-compressed; true
    bool gradientImages;   // gradients as images, else in their average colour; true
    float pageWidth;       // points; 612
    float pageHeight;      // points; 792; unused while autoHeight is set
    bool autoHeight;       // height from the width and the scene's aspect ratio; true
    float leftMargin;      // points; 40 (the two horizontal margins count as a sum)
    float rightMargin;     // points; 40
    float topMargin;       // points; 40 (the two vertical margins count as a sum)
    float bottomMargin;    // points; 40
    ZPDFDoc* pdfDoc;       // the document; owned; null when it could not be made
    unsigned char strokeColor[4]; // R, G, B last written, then 255 once known
    int strokeAlpha;       // stroke opacity state in effect, percent
    int lineWidth;         // line width last written, twips; -1 none yet
    unsigned char fillColor[4];   // R, G, B last written, then 255 once known
    int fillAlpha;         // fill opacity state in effect, percent
    ZBTArray<bool> fillAlphaUsed;   // 101 flags: fill opacity percentages the page uses
    ZBTArray<bool> strokeAlphaUsed; // 101 flags: stroke opacity percentages the page uses
    ZBTArray<ZBPicture*> pictures;  // image n of the page is pictures[n]; bitmaps are the scene's,
                                    // gradient pictures owned through gradientCache
    ZBTArray<GradStruct> gradientCache; // gradient pictures made so far, in order

    // The defaults above and a new document (null without memory, which
    // open then reports).
    FCPDFExport();
    // Deletes the gradient pictures and the document; the output stream and
    // the scene's pictures stay.
    virtual ~FCPDFExport();
    FCPDFExport(FCPDFExport const&) = delete;
    FCPDFExport& operator=(FCPDFExport const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Sets the stream (not owned), the creation date, producer and creator,
    // and writes the header of PDF 1.4. True when the stream holds no error.
    bool open(ZBOutStreamBase* out);
    // Writes the page of the scene, its content and its resources, and the
    // image objects. True when the stream holds no error.
    bool exportScene(FGScene* scene);
    // Writes the document's objects, the cross-reference table and the
    // trailer. True when the stream holds no error.
    bool close();

    // --- The steps of the export, in the order the page uses them --------

    // Draws node and its subtree under the parent's matrix and colour
    // transform, as the scene stands at time 0.
    void exportNode(FGLib* lib, ZPDFGraphics& g, FGNode* node, FGMatrix const& parent, FGCXForm const& parentCx);
    // Draws a whole shape: layer by layer (a path whose fill overlaps an
    // earlier path's begins one, path_layers.h), each layer's paths grouped
    // by fill and line style, filled by the nonzero rule, the scene's own
    // (scene.h).
    void drawShape(FGLib* lib, FGShape* shape, ZPDFGraphics& g, FGMatrix const& m, FGCXForm const& cx);
    // Draws the n edges of one layer of a shape, chained and grouped by
    // fill and line style.
    void drawLayer(FGLib* lib, FGShape* shape, FGShapeEdge const* edges, int n, ZPDFGraphics& g, FGMatrix const& m,
                   FGCXForm const& cx);
    // Draws count edges as one path with at most one fill (fill0, else
    // fill1; 1-based into the shape's fill styles, 0 none) and one line
    // style (1-based, 0 none). An index naming no style of the shape counts
    // as none.
    void drawPath(FGLib* lib, FGShape* shape, FGShapeEdge const* edges, int count, int32_t fill0, int32_t fill1,
                  int32_t line, ZPDFGraphics& g, FGMatrix const& m, FGCXForm const& cx);
    // Draws every glyph of the text's elements as a filled path, each at
    // its pen (FGText::GlyphWalk).
    void drawText(FGLib* lib, FGText* text, ZPDFGraphics& g, FGMatrix const& m, FGCXForm const& cx);
    // Writes m as one "cm" line, each value rounded to four decimals; g.
    ZPDFGraphics& writeMatrix(ZPDFGraphics& g, FGMatrix const& m);
    // Sets grad.picture to a new picture of grad.ramp: a 256 x 1 strip
    // (linear) or a square of 64 or 128 pixels (radial); null for a ramp
    // without stops or when memory runs out (then recorded on the stream).
    void makeGradientPicture(GradStruct& grad);

private:
    // What drawPath paints a gradient or bitmap fill with.
    struct ImageFill {
        ZBPicture* picture; // null: nothing to paint
        int number;         // index in pictures
        FGMatrix matrix;    // the image's unit square into the content's coordinates
    };

    // The fill state (opacity, then colour) of an RGBA colour already
    // through the colour transform.
    void setFillState(ZPDFGraphics& g, unsigned char const* rgba);
    // The fill opacity state of a percentage.
    void setFillAlpha(ZPDFGraphics& g, int percent);
    // The stroke state (opacity, colour, width).
    void setStrokeState(ZPDFGraphics& g, unsigned char const* rgba, int32_t width);
    // The path text of the edges through m.
    void writePathText(ZPDFGraphics& g, FGShapeEdge const* edges, int count, FGMatrix const& m);
    // The picture, image number, image matrix (under the node's matrix m)
    // and opacity state of a gradient fill.
    void gradientFill(ZPDFGraphics& g, FGFillStyle const& style, FGMatrix const& m, FGCXForm const& cx,
                      ImageFill* fill);
    // The same for a bitmap fill of the library's picture table.
    void bitmapFill(ZPDFGraphics& g, FGLib* lib, FGFillStyle const& style, FGMatrix const& m, ImageFill* fill);
    // The index of picture in pictures, appended when absent; -1 when it
    // cannot be appended (recorded on the stream).
    int pictureNumber(ZBPicture* picture);
    // The page's resources: colour space, opacity states, images.
    void writeResources(ZPDFPage* page);
    // Records kZBOSNoMemory on the output stream.
    void noteNoMemory();
};

#endif
