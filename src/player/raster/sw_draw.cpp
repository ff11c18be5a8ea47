#include "player/raster/sw_draw.h"

#include "base/checked_size.h"
#include "base/double_convert.h"
#include "player/model/morph.h"
#include "player/model/movie.h"
#include "player/model/player.h"
#include "player/model/shape.h"
#include "player/model/text.h"
#include "player/runtime/display_list.h"
#include "player/runtime/movie_clip.h"

#include <climits>
#include <cmath>
#include <cstring>

ZFSWDraw::ZFSWDraw(ZFPlayer* player_)
    : ZFDraw(player_), activeEdges(nullptr), activeCapacity(0), nextEdges(nullptr), nextCapacity(0),
      startedEdges(nullptr), startedCapacity(0), subCrossings(nullptr), subCapacity(0), bandBounds(nullptr),
      bandCapacity(0), painters(nullptr),
      painterCapacity(0), pixels(nullptr), stride(0), rows(0), scratchA(nullptr), scratchB(nullptr),
      superRows(nullptr), widthPixels(0), coverage(nullptr), edgeSums(nullptr), edgePixelList(nullptr),
      edgeSumCapacity(0), edgePixelCount(0), edgePixelMin(0), edgePixelMax(0), keptPixels(0), keptRow(-1), edgeSteps(nullptr),
      stepCapacity(0), stepCount(0), stepsWanted(0), keepSteps(0), layerHeads(nullptr), layerCapacity(0),
      scanLayerStates(nullptr), scanLayerCapacity(0), layerOrder(nullptr), layerOrderCapacity(0), currentPool(0),
      lastEdge(nullptr),
      clipLeft(0), clipTop(0), clipRight(0), clipBottom(0), oversample(0), checkerboard(0), thinLines(1)
{
    memset(static_cast<void*>(pools), 0, sizeof pools);
}

ZFSWDraw::~ZFSWDraw()
{
    zbx_free_hook(activeEdges);
    zbx_free_hook(nextEdges);
    zbx_free_hook(startedEdges);
    zbx_free_hook(subCrossings);
    zbx_free_hook(bandBounds);
    zbx_free_hook(painters);
    zbx_free_hook(edgeSums);
    zbx_free_hook(edgeSteps);
    zbx_free_hook(layerHeads);
    zbx_free_hook(scanLayerStates);
    zbx_free_hook(layerOrder);
    zbx_free_hook(pixels);
    for (int i = 0; i < kZFEdgePools; ++i)
        zbx_free_hook(pools[i].block);
}

bool ZFSWDraw::prepare()
{
    currentPool = 0;
    ZFEdgePool& pool = pools[0];
    int64_t capacity = int64_t(pool.capacity) + pool.capacity / 4;
    if (capacity < 2000)
        capacity = 2000;
    size_t bytes;
    if (capacity > INT_MAX || !zbBlockSize(capacity, sizeof(ZFRasterEdge), 0, &bytes))
        return false;
    ZFRasterEdge* block = static_cast<ZFRasterEdge*>(zbx_realloc_hook(pool.block, bytes));
    if (!block)
        return false;
    pool.block = block;
    pool.capacity = static_cast<int32_t>(capacity);
    return true;
}

void ZFSWDraw::paintBackground()
{
    ZFColor bg = player ? player->backgroundColor() : zfColor(0, 0, 0, 255);
    int w = widthPixels;
    size_t rowBytes = size_t(stride);
    uint8_t* first = pixels;
    if (bg[3] == 255 || !checkerboard) {
        uint8_t const pixel[4] = {bg[0], bg[1], bg[2], bg[3]};
        for (int x = 0; x < w; ++x)
            memcpy(first + 4 * size_t(x), pixel, 4);
        for (int y = 1; y < rows; ++y)
            memcpy(pixels + size_t(y) * rowBytes, first, rowBytes);
        return;
    }
    // The background's colour over grey squares of 165 and 122, eight target
    // pixels on a side, alternating from one band of eight rows to the next.
    float f = static_cast<float>(bg[3]) / 255.0f;
    uint8_t light[4];
    uint8_t dark[4];
    for (int k = 0; k < 3; ++k) {
        light[k] = static_cast<uint8_t>(zbDoubleToInt(bg[k] * f + (1 - f) * 165 + 0.5));
        dark[k] = static_cast<uint8_t>(zbDoubleToInt(bg[k] * f + (1 - f) * 122 + 0.5));
    }
    light[3] = dark[3] = 255;
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = pixels + size_t(y) * rowBytes;
        if (y >= 16) {
            // Rows sixteen apart start the pattern at the same column.
            memcpy(row, row - 16 * rowBytes, rowBytes);
            continue;
        }
        int shift = y & 8;
        for (int x = 0; x < w; ++x)
            memcpy(row + 4 * size_t(x), ((x + shift) & 8) ? dark : light, 4);
    }
}

bool ZFSWDraw::render(int width, int height, int hx, int hy)
{
    if (width < 1 || height < 1)
        return false;
    if (hx >= 0 && hx < width && hy >= 0 && hy < height) {
        hitTest = 1;
        int64_t x = oversample ? int64_t(hx) * 3 : hx;
        // A point that far out only belongs to a target too large to be had.
        hitX = static_cast<int32_t>(x > INT_MAX ? INT_MAX : x);
        hitY = hy;
        hitXf = oversample ? static_cast<float>(hx) * 3.0f : static_cast<float>(hx);
        hitYf = static_cast<float>(hy);
    } else {
        hitTest = 0;
        hitX = hitY = -1;
        hitXf = hitYf = -1.0f;
    }
    setButtonUnderPoint(nullptr);

    int64_t w = oversample ? int64_t(width) * 3 : width;
    targetWidth = static_cast<float>(w);
    targetHeight = static_cast<float>(height);

    // The target rows and the 19 working rows below them, sized in 64 bits:
    // a block past 32-bit sizes is refused before anything is released.
    if (!pixels || w * 4 != stride || height != rows) {
        size_t bytes;
        if (w > INT_MAX / 4 || !zbBlockSize(int64_t(height) + 19, size_t(w) * 4, 0, &bytes))
            return false;
        zbx_free_hook(pixels);
        pixels = nullptr;
        stride = rows = widthPixels = 0;
        scratchA = scratchB = superRows = nullptr;
        coverage = nullptr;
        uint8_t* block = static_cast<uint8_t*>(zbx_malloc_hook(bytes));
        if (!block)
            return false;
        pixels = block;
        stride = static_cast<int32_t>(w * 4);
        rows = height;
        widthPixels = stride / 4;
        size_t rowBytes = size_t(stride);
        scratchA = pixels + size_t(rows) * rowBytes;
        scratchB = scratchA + rowBytes;
        coverage = reinterpret_cast<int32_t*>(scratchB + rowBytes);
        superRows = scratchB + 2 * rowBytes;
        // The working rows start known: a painter that leaves the fourth
        // byte of a scratch pixel alone passes on what lies there.
        memset(scratchA, 0, 19 * rowBytes);
    }

    paintBackground();

    clipXMin = 0.0f;
    clipYMin = 0.0f;
    clipXMax = targetWidth;
    clipYMax = targetHeight;
    clipLeft = 0;
    clipTop = 0;
    clipRight = static_cast<int32_t>(w);
    clipBottom = height;

    ZFMovieClip* root = player ? player->root : nullptr;
    if (!root || !root->movie) {
        postScriptPaths = 0;
        return true;
    }
    ZFMatrix base;
    base.sx = targetWidth / static_cast<float>(movieWidth);
    base.sy = targetHeight / static_cast<float>(movieHeight);
    base.r0 = base.r1 = base.tx = base.ty = 0.0f;
    postScriptPaths = root->movie->postScriptPaths;
    drawDisplayList(root->displayList, base, nullptr);
    if (oversample)
        zfDownsample3x(width, height, pixels);
    return true;
}

void ZFSWDraw::showFrame(void*, int, int, bool) {}

bool ZFSWDraw::drawDisplayList(ZFDisplayList* list, ZFMatrix const& matrix, ZFCXForm const* cxform)
{
    if (list)
        drawEntries(list, 0, list->entries.count, matrix, cxform, 0);
    return true;
}

namespace {

// The bounds a clip layer's character masks with (of its shape, current
// morph shape or text); false for a character without them (a sprite or
// button).
bool maskBounds(ZFChar const* c, ZFBounds* bounds, bool* empty)
{
    if (!c)
        return false;
    switch (c->kind) {
    case ZFChar::kShape: {
        ZFShape const* shape = static_cast<ZFShape const*>(c);
        *bounds = shape->bounds;
        *empty = shape->empty != 0;
        return true;
    }
    case ZFChar::kMorph: {
        ZFShape const* shape = static_cast<ZFMorph const*>(c)->current;
        if (!shape)
            return false;
        *bounds = shape->bounds;
        *empty = shape->empty != 0;
        return true;
    }
    case ZFChar::kText: {
        ZFText const* text = static_cast<ZFText const*>(c);
        *bounds = text->bounds;
        *empty = text->empty != 0;
        return true;
    }
    default:
        return false;
    }
}

// The pixel whose centre is the first at or after v; far values held to
// the 32-bit range, NaN giving nanValue.
int32_t pixelEdge(float v, int32_t nanValue)
{
    return zbDoubleToInt(std::floor(double(v) + 0.5), nanValue);
}

} // namespace

void ZFSWDraw::drawEntries(ZFDisplayList* list, int first, int end, ZFMatrix const& matrix, ZFCXForm const* cxform,
                           int nesting)
{
    for (int i = first; i < end; ++i) {
        ZFDListObject const* entry = list->entries.data[i];
        if (!entry)
            continue;
        if (entry->clipDepth == 0) {
            drawObject(entry, matrix, cxform);
            continue;
        }
        // A clip layer never shows. The entries up to its clip depth (and
        // not past the range being drawn) show only inside its box.
        int last = entry->clipDepth < end - 1 ? entry->clipDepth : end - 1;
        ZFBounds bounds;
        bool empty = false;
        if (last <= i || nesting >= kMaxClipNesting || !maskBounds(entry->character, &bounds, &empty))
            continue;
        ClipState saved = saveClip();
        narrowClip(boxUnder(bounds, empty, zfConcatMatrix(entry->matrix, matrix)));
        drawEntries(list, i + 1, last + 1, matrix, cxform, nesting + 1);
        restoreClip(saved);
        i = last;
    }
}

ZFSWDraw::ClipState ZFSWDraw::saveClip() const
{
    ClipState state = {{clipXMin, clipYMin, clipXMax, clipYMax}, {clipLeft, clipTop, clipRight, clipBottom}};
    return state;
}

void ZFSWDraw::restoreClip(ClipState const& state)
{
    clipXMin = state.visible[0];
    clipYMin = state.visible[1];
    clipXMax = state.visible[2];
    clipYMax = state.visible[3];
    clipLeft = state.pixels[0];
    clipTop = state.pixels[1];
    clipRight = state.pixels[2];
    clipBottom = state.pixels[3];
}

void ZFSWDraw::narrowClip(ZFBounds const& box)
{
    clipXMin = box.xMin > clipXMin ? box.xMin : clipXMin;
    clipYMin = box.yMin > clipYMin ? box.yMin : clipYMin;
    clipXMax = box.xMax < clipXMax ? box.xMax : clipXMax;
    clipYMax = box.yMax < clipYMax ? box.yMax : clipYMax;
    // A box side that is not a number does not narrow.
    int32_t left = pixelEdge(box.xMin, INT_MIN);
    int32_t top = pixelEdge(box.yMin, INT_MIN);
    int32_t right = pixelEdge(box.xMax, INT_MAX);
    int32_t bottom = pixelEdge(box.yMax, INT_MAX);
    clipLeft = left > clipLeft ? left : clipLeft;
    clipTop = top > clipTop ? top : clipTop;
    clipRight = right < clipRight ? right : clipRight;
    clipBottom = bottom < clipBottom ? bottom : clipBottom;
    // An empty clip keeps its order: nothing lies inside it.
    if (clipRight < clipLeft)
        clipRight = clipLeft;
    if (clipBottom < clipTop)
        clipBottom = clipTop;
}

bool ZFSWDraw::drawShape(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFShape* shape)
{
    // Invisible under its colour transform, except to a hit test.
    if (cxform && !hitPass && cxform->add[3] == 0 && cxform->mul[3] == 0)
        return true;
    if (!shape)
        return true;
    // Each group of outline parts in turn, its strokes over its own fills
    // and under the fills of the groups after it. A group that fails leaves
    // the others drawn.
    bool ok = true;
    for (ZFShapeEdge* e = shape->firstEdge; e;) {
        ZFShapeEdge* next = nullptr;
        if (!drawOutlineGroup(matrix, cxform, e, &next))
            ok = false;
        e = next;
    }
    return ok;
}

namespace {

// The edge that starts the outline part after the one beginning at first:
// the second edge met that starts an outline.
ZFShapeEdge* nextOutline(ZFShapeEdge* first)
{
    bool started = false;
    for (ZFShapeEdge* e = first; e; e = e->next) {
        if (e->startsOutline) {
            if (started)
                return e;
            started = true;
        }
    }
    return nullptr;
}

// Whether an edge from first up to end carries a line style.
bool hasStrokes(ZFShapeEdge const* first, ZFShapeEdge const* end)
{
    for (ZFShapeEdge const* e = first; e && e != end; e = e->next) {
        if (e->line)
            return true;
    }
    return false;
}

} // namespace

bool ZFSWDraw::reserveLayers(int n)
{
    return zfReserveRecords(layerHeads, layerCapacity, n, 16);
}

bool ZFSWDraw::drawOutlineGroup(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFShapeEdge* first,
                                ZFShapeEdge** next)
{
    restartPools();
    bool ok = true;
    int layers = 0;
    ZFShapeEdge* part = first;
    ZFShapeEdge* stroked = nullptr;
    ZFShapeEdge* strokedEnd = nullptr;
    bool strokedFilled = false;
    while (part) {
        ZFRasterEdge* list = nullptr;
        int count = 0;
        ZFShapeEdge* after = nullptr;
        bool made = appendFillEdges(matrix, part, &list, &count, &after);
        if (!made) {
            ok = false;
            after = nextOutline(part);
        } else if (list) {
            if (reserveLayers(layers + 1))
                layerHeads[layers++] = list;
            else
                made = ok = false;
        }
        if (hasStrokes(part, after)) {
            stroked = part;
            strokedEnd = after;
            strokedFilled = made;
            part = after;
            break;
        }
        part = after;
    }
    *next = part;
    bool painted = layers == 0
                   || (preparePainters(matrix, cxform, layerHeads, layers) && scanLayers(cxform, layerHeads, layers));
    if (!painted)
        ok = false;
    // The strokes of a part whose fills failed are left out; they are made
    // in pools of their own.
    restartPools();
    if (stroked && strokedFilled && painted && !strokeEdges(matrix, cxform, stroked, strokedEnd))
        ok = false;
    return ok;
}

void zfDownsample3x(int width, int height, uint8_t* pixels)
{
    if (width < 1 || height < 1 || !pixels)
        return;
    size_t w = size_t(width);
    size_t sourceStride = 12 * w;
    size_t resultStride = 4 * w;
    // In place, row by row: from row 1 on a result row ends before its
    // source row begins; in row 0 each result pixel is computed before it is
    // stored, over sub-pixels that no later result pixel reads.
    for (int y = 0; y < height; ++y) {
        uint8_t const* s = pixels + size_t(y) * sourceStride;
        uint8_t* d = pixels + size_t(y) * resultStride;
        for (size_t j = 0; j < w; ++j, s += 12, d += 4) {
            // s points at sub-pixel 3j.
            int left = j == 0 ? s[2] : s[-2];
            int right = j + 1 == w ? s[8] : s[12];
            int red = (left + s[2] + s[6] + 1) / 3;
            int green = (s[1] + s[5] + s[9] + 1) / 3;
            int blue = (s[4] + s[8] + right + 1) / 3;
            d[0] = static_cast<uint8_t>(blue);
            d[1] = static_cast<uint8_t>(green);
            d[2] = static_cast<uint8_t>(red);
        }
    }
}
