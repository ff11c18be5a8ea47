// FCRenderZlash: turns a chart scene into pixels for the JPEG, PNG and BMP
// outputs. It does not compile and play a movie: it makes a player only for
// its character dictionary, frame rectangle and background, makes the
// software drawer on it, paints the background, and walks the scene itself,
// converting every visible shape and text node into a temporary player
// shape that it hands straight to the drawer under the node's accumulated
// matrix (twips to target pixels) and colour transform. Only constant
// attribute values count; no animation time is evaluated. The drawer
// honours fill sides, and takes each shape's as they are, repairing none
// (ZFDraw::settledSides): a chart's scene has its sides settled when it is
// built (FGScene::settleFills); the walk changes no edge.
//
// Bitmap fills borrow the pixel stores of the scene's pictures (by their
// slot in the library's picture table): the bitmap's image shares the store,
// its red and blue are exchanged in place for the render and exchanged back
// before every return, so the pictures are unchanged afterwards but must
// not be used elsewhere while a render runs. An RGBA 5551 picture, which the
// painters cannot read, is lent as an RGBA copy of the render's own (alpha
// bit 255 or 0). Image row 0 is the picture's stored row 0, its bottom row,
// which the fill's matrix places at the bottom.
//
// The movie entry points load an SWF movie into a player of the renderer's
// own and render its frames through the same drawer: the player's frame
// rectangle maps onto the requested size.
#ifndef KLV_PLAYER_RENDER_SCENE_RENDER_H
#define KLV_PLAYER_RENDER_SCENE_RENDER_H

#include "base/wide_string.h"
#include "base/zbx.h"

#include <cstddef>
#include <cstdint>

class FGScene;
class ZBPicture;
class ZFPlayer;
class ZFSWDraw;

class FCRenderZlash {
public:
    ZFPlayer* player;          // owned, or null; made by each render
    ZFSWDraw* drawer;          // owned, or null; made by each render
    uint8_t oversample;        // render 3 times wider and reduce; 0 at construction
    uint8_t checkerBackground; // a translucent background lies over a checkerboard; 0
    uint8_t thinLines;         // lines are thinned before they are stroked (column_thinning.h); 1

    // No player, no drawer, oversampling and the checkerboard off,
    // thinning on.
    FCRenderZlash();
    // Deletes the drawer, then the player.
    virtual ~FCRenderZlash();
    FCRenderZlash(FCRenderZlash const&) = delete;
    FCRenderZlash& operator=(FCRenderZlash const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Deletes the drawer and the player; the renderer stays usable.
    void release();

    // Renders the scene at width x height pixels (sizes below 1 count as 1)
    // and returns the drawer's pixel buffer: 32-bit pixels blue, green, red
    // and a fourth byte, rows top row first, width x 4 bytes apart. It lives
    // until the next render, release or the destructor, unless detachPixels
    // hands it over. Null when the target block would pass 2^31 - 1 bytes,
    // when memory runs out, and when a shape cannot be drawn whole: no
    // picture with parts left out.
    uint8_t* render(FGScene* scene, int width, int height);
    // render, then a new RGB picture (the caller owns it) of width x height:
    // buffer row i becomes the picture's stored row height - 1 - i. Null
    // when render fails or the picture cannot be made.
    ZBPicture* renderPicture(FGScene* scene, int width, int height);
    // The size in pixels of the last render's buffer (sizes below 1 made
    // 1); 0 without one.
    int32_t renderedWidth() const { return m_width; }
    int32_t renderedHeight() const { return m_height; }
    // Hands the last render's pixel buffer over to the caller (released
    // through the allocation hooks; it also holds the drawer's working rows
    // below the picture) and makes the drawer forget it. Null without one.
    uint8_t* detachPixels();
    // Writes the last rendered picture as a raw portable pixmap ("P6"):
    // backslashes of the path read as slashes, the size of the player's
    // frame rectangle in pixels (twips / 20), rows as red, green, blue.
    // False, with no file made, without a pixel buffer or when the last
    // render had another size than that; false when the file cannot be
    // made or a write fails (the file is then removed).
    bool writePPM(ZBStringW const& path);

    // --- Movies ---

    // Deletes drawer and player, then loads the movie whose 8 header bytes
    // lie at header and whose bodySize following bytes lie at body into a
    // new player. False without body bytes or when the load fails (no
    // player then).
    bool loadMovie(uint8_t const* header, uint8_t const* body, int32_t bodySize);
    // The same for the movie file at the path; false when it cannot be
    // opened.
    bool loadMovieFile(ZBStringW const& path);
    // Renders the frame (0-based) of the loaded movie at width x height
    // pixels: the root clip goes to the frame, each clip of its display
    // list runs its own next frame once, and the display list is drawn.
    // The drawer's pixel buffer as render gives it; null for a size below
    // 1, without a movie, or when the drawer cannot be had.
    uint8_t* renderFrame(int width, int height, int frame);
    // renderFrame, then the picture as renderPicture makes it (the
    // caller's); null when either fails.
    ZBPicture* renderFramePicture(int width, int height, int frame);
    // A renderer of their own: load, render one frame as a picture (the
    // caller's), destroy. Null when any step fails.
    static ZBPicture* renderMovie(uint8_t const* header, uint8_t const* body, int32_t bodySize, int width,
                                  int height, int frame);
    static ZBPicture* renderMovieFile(ZBStringW const& path, int width, int height, int frame);

private:
    int32_t m_width;    // pixels of the last render, 0 without one
    int32_t m_height;
    size_t m_rowBytes;  // bytes from one row of its buffer to the next
};

#endif
