// ZFDraw: the drawing interface of the movie player. It walks what the
// player shows (display-list entries, texts) down to single shapes; the
// concrete drawer decides how a shape becomes pixels (ZFSWDraw, the software
// rasteriser). It also builds temporary shapes (rectangles, circles,
// polygons) and draws them at once.
//
// Characters and display-list matrices are in twips; the drawer works in
// target pixels. Every matrix handed to a drawing operation already maps the
// object's own coordinates to pixels, and the visible rectangle is in pixels.
// A null colour transform means the identity.
#ifndef KLV_PLAYER_RUNTIME_DRAW_H
#define KLV_PLAYER_RUNTIME_DRAW_H

#include "base/zbx.h"
#include "player/model/player_types.h"

#include <cstdint>

class ZFButtonClip;
class ZFPlayer;
class ZFShape;
class ZFText;
struct ZFDisplayList;
struct ZFDListObject;
struct ZFFillStyle;
struct ZFLineStyle;

// A rectangle of int32 twips, as the rectangle builder takes it.
struct ZFRect {
    int32_t xMin;
    int32_t xMax;
    int32_t yMin;
    int32_t yMax;
};

// Child first, then parent: the matrix that maps through child and then
// through parent.
ZFMatrix zfConcatMatrix(ZFMatrix const& child, ZFMatrix const& parent);

class ZFDraw {
public:
    ZFPlayer* player;              // gives the dictionary and the frame rectangle; not owned
    int32_t movieWidth;            // twips: the player's frame width, taken at construction
    int32_t movieHeight;           // twips: the frame height
    float targetWidth;             // pixels; 10 until the implementation gets its target
    float targetHeight;            // pixels; 10 likewise
    uint8_t postScriptPaths;       // the movie being drawn has PostScript-style paths; the rasteriser reads it
    uint8_t settledSides;          // 1 while a chart scene is drawn: its shapes' fill sides are settled, and
                                   //   the rasteriser repairs none; 0 for movies
    uint8_t drawingText;           // 1 while drawText draws glyphs; the rasteriser reads it
    uint8_t hitPass;               // 1 while a button's hit-state list is walked
    uint8_t hitTest;               // a hit-test point inside the target was given
    int32_t hitX;                  // pixels: the hit-test point, -1 without one
    int32_t hitY;
    float hitXf;                   // the same point as floats
    float hitYf;
    ZFButtonClip* hitButton;       // the button whose hit area is walked; not owned
    ZFButtonClip* buttonUnderPoint; // the button whose hit area covered the point at the last drawing;
                                    // one counted reference (setButtonUnderPoint), or null
    float clipXMin;                // pixels: the visible rectangle; objects entirely
    float clipYMin;                // outside it are not drawn
    float clipXMax;
    float clipYMax;

    // Takes the player (not owned) and its frame size; target 10 x 10, no
    // hit point, visible rectangle (0, 0, 10, 10).
    explicit ZFDraw(ZFPlayer* player);
    // Releases the button under the point; the drawer goes before its
    // player.
    virtual ~ZFDraw();

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Called once right after construction; false makes the caller give the
    // drawer up. True here.
    virtual bool prepare();
    // Two operations that nothing calls; their bodies stay empty.
    virtual void reserved0();
    virtual void reserved1();
    // Called by the player's mouse step with (null, x, y, false) before it
    // reads buttonUnderPoint.
    virtual void showFrame(void* frame, int x, int y, bool show) = 0;
    // Draws every entry of the list in depth order through drawObject.
    virtual bool drawDisplayList(ZFDisplayList* list, ZFMatrix const& matrix, ZFCXForm const* cxform) = 0;
    // Rasterises one shape with the pixel matrix and colour transform; false
    // on failure.
    virtual bool drawShape(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFShape* shape) = 0;

    // Makes the button the one under the point (retained; the old one
    // released). The player's mouse step reads it after running frames and
    // actions that may have removed the button from every list.
    void setButtonUnderPoint(ZFButtonClip* button);

    // Draws one display-list entry under the parent's matrix and colour
    // transform: shapes, morphs (their current shape) and texts that reach
    // the visible rectangle; a sprite's or button's clip through its display
    // list, and a button's hit area during a hit test. False only when a
    // morph has no current shape or drawing a shape or text fails.
    bool drawObject(ZFDListObject const* entry, ZFMatrix const& parentMatrix, ZFCXForm const* parentCxform);
    // The pixel box of an object's bounds (twips) under the matrix: the box
    // of the four transformed corners; with empty set, the bounds as they
    // are.
    static ZFBounds boxUnder(ZFBounds const& bounds, bool empty, ZFMatrix const& matrix);
    // Draws a static text: the matrix maps the entry's space to pixels, the
    // text's own matrix is applied inside. Stops with false at the first
    // glyph that fails.
    bool drawText(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFText* text);

    // Temporary shapes. Points are int32 twips; the pixel matrix is the given
    // matrix (or none) followed by the scale of the movie to the target, and
    // the visible rectangle becomes the whole target and stays so.

    // A new shape (id 0; the caller owns it) with room for max(capacity, 0)
    // edges and one-entry style tables holding copies of the line and fill
    // style where given. Null when memory runs out.
    ZFShape* newTempShape(int capacity, ZFLineStyle const* line, ZFFillStyle const* fill);
    // As newTempShape with a solid fill of the fill colour (when given) and a
    // line of the colour and width (when a line colour is given and the
    // width is at least 1). Null when both colours are null.
    ZFShape* newSolidTempShape(int capacity, ZFColor const* lineColor, int lineWidth, ZFColor const* fillColor);
    // Adds a straight edge from (x0, y0) to (x1, y1) with the shape's first
    // fill style on side 0 and its first line style. False (nothing added)
    // once the capacity is used up.
    bool addTempEdge(ZFShape* shape, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Links the added edges, draws the shape and deletes it; drawShape's
    // result, false for a null shape.
    bool drawTempShape(ZFShape* shape, ZFMatrix const* matrix, ZFCXForm const* cxform);
    // The closed polygon through count points (x, y pairs), filled on side 0.
    bool drawPolygon(int32_t const* points, int count, ZFLineStyle const* line, ZFFillStyle const* fill,
                     ZFMatrix const* matrix, ZFCXForm const* cxform);
    // As drawPolygon with solid styles; false when both colours are null.
    bool drawSolidPolygon(int32_t const* points, int count, ZFColor const* lineColor, int lineWidth,
                          ZFColor const* fillColor, ZFMatrix const* matrix, ZFCXForm const* cxform);
    // The rectangle's four edges, the fill on side 0; the styles are used in
    // place (their painter field is written while the shape is drawn).
    bool drawRect(ZFRect const& rect, ZFLineStyle* line, ZFFillStyle* fill, ZFMatrix const* matrix,
                  ZFCXForm const* cxform);
    // The rectangle from (x, y) of the size with solid styles; true without
    // drawing when both colours are null or a side is below 1.
    bool drawSolidRect(int32_t x, int32_t y, int32_t width, int32_t height, ZFColor const* lineColor, int lineWidth,
                       ZFColor const* fillColor, ZFMatrix const* matrix, ZFCXForm const* cxform);
    // A circle of eight quadratic curves, the fill on side 1.
    bool drawCircle(int32_t x, int32_t y, int32_t radius, ZFLineStyle const* line, ZFFillStyle const* fill,
                    ZFMatrix const* matrix, ZFCXForm const* cxform);
    // As drawCircle with solid styles; true without drawing when both colours
    // are null or the radius is below 1.
    bool drawSolidCircle(int32_t x, int32_t y, int32_t radius, ZFColor const* lineColor, int lineWidth,
                         ZFColor const* fillColor, ZFMatrix const* matrix, ZFCXForm const* cxform);

private:
    // Culls an object by its bounds (twips) under the matrix: true when its
    // box lies entirely outside the visible rectangle.
    bool outside(ZFBounds const& bounds, bool empty, ZFMatrix const& matrix) const;
    // The given matrix (or none) followed by the movie-to-target scale; also
    // opens the visible rectangle to the whole target.
    ZFMatrix tempMatrix(ZFMatrix const* matrix);

    ZFDraw(ZFDraw const&) = delete;
    ZFDraw& operator=(ZFDraw const&) = delete;
};

#endif
