// ZFSWDraw: the software rasteriser, the drawer that paints a player's frame
// into a 32-bit pixel block in memory. It owns the target (rows of blue,
// green, red and a fourth byte, top row first), the scratch rows, coverage
// row and 4 x 4 buffer below it, the edge pools, the working arrays of the
// scan converter and the painter records of the fills. With oversampling the
// target is three times as wide and zfDownsample3x reduces it.
//
// Every block comes from the allocation hooks, once, and is reused for every
// shape; the pools and arrays only grow.
#ifndef KLV_PLAYER_RASTER_SW_DRAW_H
#define KLV_PLAYER_RASTER_SW_DRAW_H

#include "player/raster/raster_edge.h"
#include "player/raster/span_painter.h"
#include "player/runtime/draw.h"

#include <cstdint>

class ZFSWDraw : public ZFDraw {
public:
    ZFRasterEdge** activeEdges;  // the active edges of a row; owned (hooks)
    int32_t activeCapacity;      // slots of activeEdges
    ZFSubCrossing* subCrossings; // crossings of a sub-row; owned (hooks)
    int32_t subCapacity;         // records of subCrossings
    ZFSpanPainter* painters;     // one record per fill style of the shape drawn; owned (hooks)
    int32_t painterCapacity;     // records of painters
    uint8_t* pixels;             // the target rows, then the working rows; owned (hooks)
    int32_t stride;              // bytes per row: 4 x the (oversampled) width
    int32_t rows;                // target rows
    uint8_t* scratchA;           // row rows of the block
    uint8_t* scratchB;           // row rows + 1
    uint8_t* superRows;          // rows rows + 3 to rows + 18: the 4 x 4 buffer
    int32_t widthPixels;         // stride / 4
    int32_t* coverage;           // row rows + 2: one int per pixel
    int32_t currentPool;         // index of the pool edges come from
    ZFEdgePool pools[kZFEdgePools];
    ZFRasterEdge* lastEdge;      // tail of the edge list being built
    int32_t clipLeft;            // pixels: the integer clip rectangle
    int32_t clipTop;
    int32_t clipRight;
    int32_t clipBottom;
    uint8_t oversample;          // 3x horizontal oversampling
    uint8_t checkerboard;        // a translucent background lies over a checkerboard

    // The drawer of the player; every field of its own zero.
    explicit ZFSWDraw(ZFPlayer* player);
    // Releases the working arrays, the painters, the pixel block (unless it
    // was taken over: pixels null) and every pool's block.
    ~ZFSWDraw() override;

    // Stores the oversampling flag; set before prepare.
    void setOversample(bool on) { oversample = on ? 1 : 0; }

    // Sizes pool 0 to max(2000, capacity + capacity / 4) records and makes it
    // current. False when the block cannot be had.
    bool prepare() override;
    // The frame entry: sets the target up for width x height pixels (three
    // times as wide with oversampling), paints the background, opens the
    // clip to the whole target and draws the root clip's display list under
    // the movie-to-target scale, reducing an oversampled target after it. A
    // hit point inside the target starts a hit test (and forgets the last
    // button under the point). False for a size below 1 or when the pixel
    // block cannot be had.
    bool render(int width, int height, int hitX, int hitY);
    // Does nothing.
    void showFrame(void* frame, int x, int y, bool show) override;
    // Draws every entry that is not a clip layer through drawObject; the
    // entries a clip layer would mask are drawn unmasked. True.
    bool drawDisplayList(ZFDisplayList* list, ZFMatrix const& matrix, ZFCXForm const* cxform) override;
    // Rasterises the shape. A colour transform whose alpha add and
    // multiplier are both 0 makes it invisible (outside a hit pass): true,
    // nothing drawn.
    bool drawShape(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFShape* shape) override;

    // Gives every fill style that an edge of the list names a painter record
    // for the shape's pixel matrix and colour transform (null for none).
    // False when the records cannot grow; nothing may be painted then.
    bool preparePainters(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFRasterEdge* edges);

private:
    // Makes the painter array hold at least n records, growing as it always
    // does (100 records, then by a quarter). False when it cannot.
    bool reservePainters(int n);
    // Fills the target rows with the player's background.
    void paintBackground();
};

// Reduces each row of 3 x width pixels of the block in place to width
// pixels, packed width x 4 bytes apart from the start: each colour channel
// from the third of the pixel where an RGB-striped display has it, widened by
// one sub-sample on each side. The fourth byte is left as it lies.
void zfDownsample3x(int width, int height, uint8_t* pixels);

#endif
