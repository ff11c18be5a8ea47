// ZSVGDoc: the document object of the SVG writer. It owns the output chain
// (an optional zlib stream and the text stream), the registries that number
// gradients, images and shared path data and hand out one fill object per
// distinct fill, the root group of the element tree, and the line-break and
// indentation state that every element prints with. It writes the frame of
// an SVG 1.1 document around the elements, and holds the value-text
// operations that the elements share.
//
// Failure: the write operations return nothing; errors stay in the streams.
// A failed allocation stores nothing, and kZBOSNoMemory goes to the target
// stream (at open when it comes earlier), so that the export reports it.
#ifndef KLV_EXPORT_SVG_SVG_DOCUMENT_H
#define KLV_EXPORT_SVG_SVG_DOCUMENT_H

#include <cstddef>

#include "base/cs_dictionary.h"
#include "base/cs_list.h"
#include "base/ref_class.h"
#include "base/tarray.h"
#include "base/wide_string.h"
#include "export/svg/svg_color.h"
#include "export/svg/svg_elements.h"
#include "export/svg/svg_paint.h"
#include "export/svg/svg_path_data.h"
#include "io/stream.h"
#include "media/font.h"
#include "scene/geometry.h"

class ZBOutASCIIStream;
class ZBOutZStream;
class ZBPicture;

class ZSVGDoc {
public:
    // Bytes of an id text buffer: "kc", up to six base-62 digits, terminator.
    static constexpr int kIdSize = 9;
    // Bytes of a number, opacity and transform text buffer.
    static constexpr int kNumberSize = 24;
    static constexpr int kTransformSize = 100;

    // Empty registries, a root group, the no-fill as fill 0; uncompressed,
    // indented, no streams.
    ZSVGDoc();
    // Releases the tree, images, path data, gradients and fills, then the
    // zlib and text streams. The target is not touched.
    virtual ~ZSVGDoc();

    ZSVGDoc(ZSVGDoc const&) = delete;
    ZSVGDoc& operator=(ZSVGDoc const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // --- Settings ---------------------------------------------------------

    // zlib-compressed output (one line, no tabs); ignored once opened.
    void setCompress(bool on)
    {
        if (!target)
            compress = on;
    }
    // Tab indentation.
    void setIndent(bool on) { indent = on; }
    // Size in pixels written into the viewBox.
    void setSize(int w, int h)
    {
        width = w;
        height = h;
    }
    // True when the output is one compressed line.
    bool isCompressed() const { return compress; }
    // Text of the generator comment; empty: no comment.
    void setGenerator(ZBStringW const& text) { generator = text; }

    // Writes into out (not owned), through a level-9 zlib stream when
    // compressed. A null out writes nothing.
    void open(ZBOutStreamBase* out);

    // The root group; null only when it could not be made.
    ZSVGGroup* getRoot() const { return root.get(); }
    // The no-fill (kind 0); null only when it could not be made.
    ZSVGFill* getNoFill() const;
    // The text stream every byte goes through; null before open.
    ZBOutASCIIStream* getStream() const { return textStream; }
    // The stream the text stream writes into: the zlib stream when
    // compressed, else the target; null while there is no text stream
    // (before open, after writeFooter, or when open ran out of memory).
    ZBOutStreamBase* getStreamBelow() const;

    // Takes data: the document owns it from now on and stores its position
    // in its index. False, nothing taken and kZBOSNoMemory reported, when
    // the list cannot grow (or data is null): the caller still owns it.
    bool addPathData(ZSVGPathData* data);

    // Records kZBOSNoMemory in the target (at open when there is none yet).
    void setNoMemory();

    // The next element id number.
    int nextId() { return ++lastId; }

    // --- Registries: objects owned by the document; null on failure -------

    // The gradient itself when this document returned it before, else a new
    // registered copy with the next id number.
    ZSVGGradient* addGradient(ZSVGGradient const& gradient);
    // The image of the picture (not owned), registered once per picture.
    ZSVGImage* addImage(ZBPicture* picture);
    // The solid fill of the exact colour.
    ZSVGFill* getColorFill(ZSVGColor const& color);
    // The fill of a registered gradient.
    ZSVGFill* getGradientFill(ZSVGGradient* gradient);
    // The fill of an image with exactly this matrix.
    ZSVGFill* getImageFill(ZSVGImage* image, FGMatrix const& matrix);

    // --- Writing (after open) -----------------------------------------------

    // XML declaration, generator comment, document type, svg start tag.
    void writeHeader();
    // The defs section, then the root group's children.
    void writeContent();
    // The root group's children alone.
    void writeBody();
    // The svg end tag; closes the text and zlib streams and lets them go,
    // so that nothing is written after it. An error that stayed in either
    // goes on to the target.
    void writeFooter();

    // The line break and indentation before a tag that starts a line.
    void newLine(ZBOutASCIIStream* stream);
    // level tabs.
    void writeIndent(ZBOutASCIIStream* stream);

    // Writes the children first to end - 1 of group. At each position the
    // attribute that the longest run of consecutive siblings shares (class,
    // stroke width, colour and opacity, fill, font, font size, the parts of
    // a shared path's transform) goes on a wrapper g around that run, whose
    // members are written without it; attributes holds the bits the
    // elements still write themselves, context is multiplied onto their own
    // matrices from the left. Elements that stand for others (kRuns) are
    // replaced by them for the time of the writing, so that the runs are
    // found among the elements as written.
    void writeChildren(ZSVGGroup* group, int first, int end, FGMatrix const& context, unsigned attributes);

    // --- Passes before writing ------------------------------------------------

    // Lets path elements that draw the same outline at different places use
    // one path data (defined once in defs): the merged records are deleted,
    // their list entries become null, and each path's matrix moves by the
    // offset so that it still draws where it did. Outlines of three edges or
    // fewer, morph outlines and paths with noShare take no part.
    void sharePathData();
    // Replaces every group below group that carries no attribute by its
    // children, and removes empty groups. False when group itself has no
    // children or carries no attribute (its parent may then replace it).
    bool flattenGroups(ZSVGGroup* group);

    // The id text of an id number: "kc" and id - 1 in base 62, into buffer
    // (kIdSize bytes), terminated.
    static void makeId(unsigned id, char* buffer);

    // --- Value texts ----------------------------------------------------------

    // "%g" without the zero before the decimal point; returns the length.
    // buffer: kNumberSize bytes.
    static int formatNumber(float value, char* buffer);
    // Alpha byte as an opacity of three significant digits; returns the
    // length. buffer: kNumberSize bytes.
    static int formatOpacity(unsigned char alpha, char* buffer);
    // translate, scale or matrix text of m; buffer: kTransformSize bytes.
    static void formatTransform(FGMatrix const& m, char* buffer);
    // True when m counts as the identity within the writer's tolerances.
    static bool isIdentity(FGMatrix const& m);
    // The inverse of m, computed in double precision and stored as floats;
    // the identity when m cannot be inverted.
    static FGMatrix invert(FGMatrix const& m);
    // " transform=\"...\"" unless m counts as the identity.
    static void writeTransform(ZBOutASCIIStream* stream, FGMatrix const& m);
    // fill attributes of kinds 0 to 2; nothing for image fills or null.
    static void writeFill(ZBOutASCIIStream* stream, ZSVGFill const* fill);
    // font-family (escaped), font-style and font-weight attributes.
    static void writeFont(ZBOutASCIIStream* stream, ZBFont const& font);
    // " font-size=\"size\"".
    static void writeFontSize(ZBOutASCIIStream* stream, int size);
    // The characters as UTF-8 with one write; the write's result. Without
    // memory for a long text, kZBOSNoMemory goes to the stream and the
    // result is false.
    static bool writeText(ZBOutStreamBase* stream, wchar_t const* text, int count);

    int level; // indentation level, tabs; elements raise it around nested content

private:
    bool storeFill(ZSVGFill* fill);
    // writeChildren of a range without kRuns elements.
    void writeRange(ZSVGGroup* group, int first, int end, FGMatrix const& context, unsigned attributes);

    ZBStringW generator;                             // generator comment text; empty: none
    CSList<ZBRef<ZSVGGradient> > gradients;          // registered gradients in order
    CSDictionary<ZSVGGradient*, ZSVGGradient*> gradientSet; // membership of registered gradients
    ZBTArray<ZSVGImage*> images;                     // registered images in order; owned
    CSList<ZBRef<ZSVGFill> > fills;                  // every fill handed out; 0 is the no-fill
    CSDictionary<ZSVGColor, ZSVGFill*> colorFills;   // solid fills by colour
    CSDictionary<ZSVGGradient*, ZSVGFill*> gradientFills; // gradient fills by gradient
    ZBTArray<ZSVGPathData*> pathData;                // every path data, owned; null once merged
    ZBRef<ZSVGGroup> root;                           // the root group; only its children print
    ZBOutStreamBase* target;                         // output given to open; not owned
    ZBOutZStream* zstream;                           // owned; null unless compressed
    ZBOutASCIIStream* textStream;                    // owned; every byte goes through it
    int width;                                       // viewBox size, pixels
    int height;
    bool suppressBreak;                              // the next line break is left out
    int lastId;                                      // last id number handed out
    bool compress;                                   // zlib-compressed output
    bool indent;                                     // tab indentation
    bool pendingNoMemory;                            // an allocation failed before open
};

#endif
