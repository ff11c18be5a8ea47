// ZFShape: the vector shape of the movie player (kind 1). A list of straight
// and quadratic edges in twips, each naming the fill style on either side
// (in the sense of an SWF shape record's FillStyle0 and FillStyle1) and a
// line style, with the style tables those names point into. The reader
// builds shapes from shape tags, the renderer from chart scenes, a font
// keeps its glyphs as shapes, and the rasteriser paints them by walking the
// linked edge list (firstEdge, next), not the array.
//
// Colours are the player's (blue, green, red, alpha). Style tables and their
// entries belong to the shape; an edge's style pointers point into them, so
// the tables never move once edges name them.
#ifndef KLV_PLAYER_MODEL_SHAPE_H
#define KLV_PLAYER_MODEL_SHAPE_H

#include "player/model/character.h"
#include "player/model/player_types.h"
#include "player/model/tarray.h"
#include "player/raster/gradient_texture.h"

#include <cstdint>

struct ZFFillStyle;
struct ZFLineStyle;
// The rasteriser's per-draw painter record of a fill style.
struct ZFSpanPainter;

// One edge of a shape.
struct ZFShapeEdge {
    uint8_t straight;      // 1 straight segment, 0 quadratic curve through the control point
    uint8_t startsOutline; // 1 when the edge begins a new outline
    uint8_t flipped;       // 0 as built; 1 once mergeCoincidentEdges reversed it
    int32_t x0, y0;        // start point, twips
    int32_t x1, y1;        // end point, twips
    int32_t cx, cy;        // control point of a curve, twips
    ZFFillStyle* fill0;    // fill on the FillStyle0 side, in a table of this shape, or null
    ZFFillStyle* fill1;    // fill on the FillStyle1 side, or null
    ZFLineStyle* line;     // line style, in a table of this shape, or null
    ZFShapeEdge* next;     // the shape's edge list
    ZFShapeEdge* prev;     // the shape's edge list, backwards
    ZFShapeEdge* link;     // a chain of an edge pass of its own
};

// One fill style.
struct ZFFillStyle {
    // Fill types.
    enum Type {
        kSolid = 0x00,
        kLinearGradient = 0x10,
        kRadialGradient = 0x12,
        kRepeatingBitmap = 0x40,
        kClippedBitmap = 0x41,
    };

    uint8_t type;            // Type
    ZFColor color;           // the solid colour
    ZFGradient gradient;     // the gradient of types 0x10 and 0x12
    uint16_t bitmapId;       // the ZFBitmap character of a bitmap fill
    ZFMatrix matrix;         // gradient or bitmap space
    ZFSpanPainter* painter;  // set and cleared by the rasteriser during a draw; not owned

    // Becomes a copy of source: the source's texture gains a reference, the
    // entry is copied whole, then the texture held before loses one.
    void copy(ZFFillStyle const& source);
};

// One line style.
struct ZFLineStyle {
    int32_t width; // twips
    ZFColor color;
};

// A fill style table: count entries, owned.
struct ZFFillStyleArray {
    int32_t count;         // entries
    ZFFillStyle* entries;  // owned (hooks); null for 0 entries

    // A table of max(count, 0) entries, each zero but for gradient count 0,
    // no texture and opaque 1. Null when memory runs out.
    static ZFFillStyleArray* create(int count);
    // Releases every entry's texture (last entry first), the entries and the
    // table; nothing for null.
    static void destroy(ZFFillStyleArray* table);
};

// A line style table: count entries, owned.
struct ZFLineStyleArray {
    int32_t count;         // entries
    ZFLineStyle* entries;  // owned (hooks); null for 0 entries

    // A table of max(count, 0) zeroed entries; null when memory runs out.
    static ZFLineStyleArray* create(int count);
    // Releases the entries and the table; nothing for null.
    static void destroy(ZFLineStyleArray* table);
};

class ZFShape : public ZFChar {
public:
    ZFBounds bounds;                          // twips; set by the reader and ZFMorph::setRatio
    uint8_t empty;                            // 1 when the shape has no edges and zero bounds
    ZFTArray<ZFShapeEdge> edges;              // in drawing order
    ZFShapeEdge* firstEdge;                   // head of the linked list made by linkEdges
    int32_t edgeCount;                        // edges in that list
    ZFTArray<ZFFillStyleArray*> fillStyles;   // owned tables
    ZFTArray<ZFLineStyleArray*> lineStyles;   // owned tables

    // Kind 1 with the id; no edges, no tables, zero bounds.
    explicit ZFShape(uint16_t id);
    // Destroys every style table (returning the gradient textures) and the
    // arrays.
    ~ZFShape() override;

    // Gives every gradient fill of every table its texture from the list
    // (zfAttachGradTex; linear for type 0x10). False as soon as one cannot
    // be had.
    bool resolveTextures(ZFGradTexList* list);
    // Takes the other shape's bounds, empty flag and edges (straight flag,
    // outline start, coordinates); style pointers move to the entry at the
    // same position of this shape's first table (null when there is none).
    // Then links the edges. False when the edge array cannot grow.
    bool copyEdges(ZFShape const& other);
    // Copies the entries of the other's first fill table into this shape's
    // first table, position by position (textures counted); true.
    bool copyFillStyles(ZFShape const& other);
    // Copies the entries of the other's first line table into this shape's
    // first table, position by position; true.
    bool copyLineStyles(ZFShape const& other);
    // Links the edge array in order through next and prev; firstEdge and
    // edgeCount follow (null and 0 without edges).
    void linkEdges();
    // Finishing hooks of the builders; they do nothing. True.
    bool finishEdges() { return true; }
    bool finishShape() { return true; }

    // Merges the coincident filled edges of the outline that starts at
    // first: edges lying on each other collapse into one that carries the
    // fills of both sides, the rest leave the edge list. The edge that
    // starts the next outline (or null) comes back through nextOutline. True.
    bool mergeCoincidentEdges(ZFShapeEdge* first, ZFShapeEdge** nextOutline);
};

// Sorts a chain of count edges linked through `link` into the scan
// converter's edge order (start y, start x, start direction) by a merge
// sort; returns the new head. Equal edges keep the second half's first.
ZFShapeEdge* zfSortShapeEdges(ZFShapeEdge* chain, int count);

#endif
