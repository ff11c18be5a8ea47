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

struct ZFShapeEdge;

class ZFSWDraw : public ZFDraw {
public:
    // Clip layers inside the range of another that still mask.
    static constexpr int kMaxClipNesting = 16;
    // The most bands a row is cut into; the bounds of a row of more move
    // onto as many equal slices of it.
    static constexpr int kMostBands = 64;

    ZFCrossing* activeEdges;     // the crossings of the row being scanned, layer after layer, each
                                 //   layer's sorted by x; owned (hooks)
    int32_t activeCapacity;      // records of activeEdges
    ZFCrossing* nextEdges;       // where the next row gathers its crossings from those of activeEdges,
                                 //   the two then changing places; owned (hooks)
    int32_t nextCapacity;        // records of nextEdges
    ZFCrossing* startedEdges;    // the crossings of a layer's edges that start in the row; owned (hooks)
    int32_t startedCapacity;     // records of startedEdges
    ZFSubCrossing* subCrossings; // crossings of a sub-row; owned (hooks)
    int32_t subCapacity;         // records of subCrossings
    int32_t* bandBounds;         // the bounds of the bands of a row cut into bands (see sampleBands), 16.16
                                 //   below the row's top; owned (hooks)
    int32_t bandCapacity;        // entries of bandBounds
    ZFSpanPainter* painters;     // one record per fill style of the shape drawn; owned (hooks)
    int32_t painterCapacity;     // records of painters
    uint8_t* pixels;             // the target rows, then the working rows; owned (hooks)
    int32_t stride;              // bytes per row: 4 x the (oversampled) width
    int32_t rows;                // target rows
    uint8_t* scratchA;           // row rows of the block
    uint8_t* scratchB;           // row rows + 1
    uint8_t* superRows;          // rows rows + 3 to rows + 18: the 4 x 4 buffer
    int32_t widthPixels;         // stride / 4
    int32_t* coverage;           // row rows + 2: one int per pixel (in a row cut into bands, the banded
                                 //   pixels)
    ZFEdgeSum* edgeSums;         // one record per target pixel: the blends of the edge pixels of the
                                 //   row being painted; all unused between rows; owned (hooks)
    int32_t* edgePixelList;      // the pixels of the row whose record is in use, in the order first met
                                 //   (in a sampled row the ranges of the sampled pixels instead);
                                 //   in the same block
    int32_t edgeSumCapacity;     // records of edgeSums (and entries of edgePixelList, less one)
    int32_t edgePixelCount;      // entries of edgePixelList in use
    int32_t edgePixelMin;        // the least and the greatest of them while there are any
    int32_t edgePixelMax;
    int32_t keptPixels;          // entries of edgePixelList that the last analytic row finished
    int64_t keptRow;             // that row while the next may repeat it (see repeatKeptRow); else -1
    ZFEdgeStep* edgeSteps;       // the steps of the edge pixels of the row being painted; owned (hooks)
    int32_t stepCapacity;        // records of edgeSteps
    int32_t stepCount;           // records in use; none between rows
    uint8_t stepsWanted;         // 1 while the scan has more than one layer: only then may the steps
                                 //   of several lie in a pixel
    uint8_t keepSteps;           // 1 while every step of the row being painted has its record; set to
                                 //   stepsWanted before each row
    ZFRasterEdge** layerHeads;   // the edge lists of the outline parts filled together; owned (hooks)
    int32_t layerCapacity;       // entries of layerHeads
    ZFScanLayer* scanLayerStates; // one record per layer of the scan; owned (hooks)
    int32_t scanLayerCapacity;   // records of scanLayerStates
    int32_t* layerOrder;         // three lists of layer indices for the scan: the layers by start row,
                                 //   the open layers and their next list; owned (hooks)
    int32_t layerOrderCapacity;  // entries of layerOrder (a scan of n layers takes 3 n)
    int32_t currentPool;         // index of the pool edges come from
    ZFEdgePool pools[kZFEdgePools];
    ZFRasterEdge* lastEdge;      // tail of the edge list being built
    int32_t clipLeft;            // pixels: the integer clip rectangle
    int32_t clipTop;
    int32_t clipRight;
    int32_t clipBottom;
    uint8_t oversample;          // 3x horizontal oversampling
    uint8_t checkerboard;        // a translucent background lies over a checkerboard
    uint8_t thinLines;           // 1 (the default): polylines are thinned before they are stroked
                                 //   (column_thinning.h); 0: every point is stroked

    // The drawer of the player; every field of its own zero but thinLines.
    explicit ZFSWDraw(ZFPlayer* player);
    // Releases the working arrays, the painters, the pixel block (unless it
    // was taken over: pixels null) and every pool's block.
    ~ZFSWDraw() override;

    // Stores the oversampling flag; set before prepare.
    void setOversample(bool on) { oversample = on ? 1 : 0; }
    // Stores the thinning flag; the strokes drawn after follow it.
    void setThinLines(bool on) { thinLines = on ? 1 : 0; }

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
    // entries a clip layer masks are drawn inside the box of its shape,
    // morph or text (a rectangle mask exactly, to the pixel), nested layers
    // up to kMaxClipNesting deep; deeper layers, and layers of a sprite or
    // button, leave their entries unmasked. True.
    bool drawDisplayList(ZFDisplayList* list, ZFMatrix const& matrix, ZFCXForm const* cxform) override;
    // Rasterises the shape, outline part by outline part: each part's fills,
    // then its strokes over them. The fills of parts without strokes are
    // painted together with those of the next parts, up to the next part
    // with strokes: each part under its own fill rule and over the parts
    // before it, and inside a pixel where their edges meet or overlap the
    // pixel shows them as painted in that order, with nothing of what lies
    // under them through the seam. A colour
    // transform whose alpha add and multiplier are both 0 makes it invisible
    // (outside a hit pass): true, nothing drawn. False when some part could
    // not be drawn whole (the others stay drawn).
    bool drawShape(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFShape* shape) override;

    // Gives every fill style that an edge of the list names a painter record
    // for the shape's pixel matrix and colour transform (null for none).
    // False when the records cannot grow; nothing may be painted then.
    bool preparePainters(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFRasterEdge* edges);
    // The same for the edges of count lists.
    bool preparePainters(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFRasterEdge* const* lists, int count);

    // The visible rectangle and the integer clip, as a clip layer saves them
    // before it narrows them and puts them back after its entries.
    struct ClipState {
        float visible[4]; // clipXMin, clipYMin, clipXMax, clipYMax
        int32_t pixels[4]; // clipLeft, clipTop, clipRight, clipBottom
    };
    ClipState saveClip() const;
    void restoreClip(ClipState const& state);
    // Narrows the visible rectangle to the box (pixels) and the integer clip
    // to the pixels whose centres lie inside it; never widens either.
    void narrowClip(ZFBounds const& box);

    // --- Fill edges and scan conversion ---

    // Makes the raster edges of the outline part that starts at first (the
    // walk ends at the second edge that starts an outline, handed back
    // through next, or null): curves flattened, end points under the pixel
    // matrix, edges without fill and horizontal pieces left out, each edge
    // running downward with fill0 on its +x side, sorted by start point.
    // The pools restart first. *list is null when no edge was made. False
    // when an edge record cannot be had.
    bool buildFillEdges(ZFMatrix const& matrix, ZFShapeEdge* first, ZFRasterEdge** list, int* count,
                        ZFShapeEdge** next);
    // buildFillEdges without the restart: the part's edges join the pools
    // after those made before, which stay as they are.
    bool appendFillEdges(ZFMatrix const& matrix, ZFShapeEdge* first, ZFRasterEdge** list, int* count,
                         ZFShapeEdge** next);
    // Paints a finished, sorted edge list whose fill styles have painters:
    // analytic coverage in rows every edge crosses whole, 4 x 4 samples in
    // rows where an edge starts or ends. Each row's crossings are sorted
    // from the order of the row before, so the sort costs what changed
    // between the rows. One-sided (winding) while
    // drawingText or postScriptPaths is set, else two-sided: with the
    // sides as they are while settledSides is set, else repaired where
    // they disagree (crossing_rule.h). In a hit pass
    // only the hit row is examined and nothing is painted. False when a
    // working array cannot grow.
    bool scanFill(ZFCXForm const* cxform, ZFRasterEdge* edges);
    // scanFill of count lists (heads, which the scan moves along) as the
    // layers of one scan: in each row the layers that cross it, in order,
    // each with its own fill rule. A row in which an edge of some layer
    // starts or ends is sampled for every layer into one set of 4 x 4
    // samples, reduced once the last layer has painted (where parts thinner
    // than a sub-row reach, cut into bands instead: sampleBands); in the
    // other rows
    // the edge pixels are written once every layer has added its steps (see
    // ZFEdgeSum). False when a working array cannot grow.
    bool scanLayers(ZFCXForm const* cxform, ZFRasterEdge** heads, int count);
    // Finishes and paints, one-sided, the count edges appended to the pools
    // since they last restarted (the strokes); with oversampling their x is
    // tripled first. The pools restart afterwards. Nothing for a count of 0.
    // False when the painters or the scan fail.
    bool fillEdgeList(ZFMatrix const& matrix, ZFCXForm const* cxform, int count);

    // --- Strokes ---

    // Strokes the line styles of the edges from first up to (not including)
    // end: the points of each connected run thinned (with thinLines), then a
    // rectangle per straight piece, round caps at the ends of each
    // connected run, round or straight joins, painted one-sided per run of
    // one line style. False when an edge record cannot be had or painting
    // fails.
    bool strokeEdges(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFShapeEdge* first, ZFShapeEdge* end);
    // The matrix that takes a shape's twips into stroke space under the
    // pixel matrix: true pixels, an oversampled target's x narrowed back by
    // 3 so that circles stay round.
    ZFMatrix strokeMatrix(ZFMatrix const& matrix) const;
    // Target columns per pixel of stroke space: 3 on an oversampled target.
    int strokeXScale() const { return oversample ? 3 : 1; }
    // Appends the edges of a circle (16.16 centre and radius, stroke pixel
    // space) with fill on side 1 and adds their number to *counter. False
    // when an edge record cannot be had.
    bool addCircle(int64_t centreX, int64_t centreY, int64_t radius, ZFFillStyle* fill, int* counter);

    // --- Steps of drawShape ---

    // preparePainters, then scanFill when it succeeds.
    bool paintEdges(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFRasterEdge* edges);
    // One iteration of drawShape: fills the outline parts from first up to
    // the first with strokes (or the last) as the layers of one scan, then
    // strokes that part, and hands back the start of the next part (or
    // null). A part whose edges cannot be made is left out, with its
    // strokes; a failed fill leaves the strokes out. False when a part
    // could not be drawn whole.
    bool drawOutlineGroup(ZFMatrix const& matrix, ZFCXForm const* cxform, ZFShapeEdge* first, ZFShapeEdge** next);

private:
    // The entries of slots first to end - 1 of the list (slot i holds depth
    // i) as drawDisplayList draws them, nesting clip layers deep within
    // other layers' ranges.
    void drawEntries(ZFDisplayList* list, int first, int end, ZFMatrix const& matrix, ZFCXForm const* cxform,
                     int nesting);
    // Current pool 0, none used, no list being built.
    void restartPools();
    // Offers the fill edges of the outline part that starts at first to the
    // pools, linked after lastEdge; *count receives how many were made and
    // *next the start of the next part. False when a record cannot be had.
    bool appendPartEdges(ZFMatrix const& matrix, ZFShapeEdge* first, ZFShapeEdge** next, int* count);
    // The next edge record of the pools (a new pool is allocated with a
    // quarter more than the one before on first use); null when it cannot be
    // had.
    ZFRasterEdge* takeEdge();
    // Makes an edge of the (16.16) end points, 8 low bits cleared, unless it
    // is horizontal then, and links it after lastEdge; counts it. False when
    // no record can be had.
    bool addEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, ZFFillStyle* fill0, ZFFillStyle* fill1,
                 int* counter);
    // Offers a segment (16.16, 64-bit) as an edge. With dropOutsideRows a
    // segment that lies wholly above the clip or at or below it is left
    // out. A segment beyond the 16.16 range (with xScale 3, a third of it in
    // x) is clipped to a band around the target: cut above and below it,
    // held to its left and right sides, so windings inside stay as they
    // were. False when no record can be had.
    bool offerSegment(int64_t x0, int64_t y0, int64_t x1, int64_t y1, ZFFillStyle* fill0, ZFFillStyle* fill1,
                      bool dropOutsideRows, int xScale, int* counter);
    // Orientation, current point and slopes of every edge of the list,
    // fills exchanged when mirror is set.
    void finishEdges(ZFRasterEdge* list, bool mirror);
    // Makes nextEdges hold n records (startedEdges, subCrossings likewise);
    // false when it cannot grow.
    bool reserveNext(int n);
    bool reserveStarted(int n);
    bool reserveSub(int n);
    // Makes scanLayerStates and each list of layerOrder hold n entries;
    // false when they cannot grow.
    bool reserveScanLayers(int n);

    // --- Edge-pixel blends (edge_blend.h, inline in the scan converter) ---

    // Makes edgeSums hold a record for every pixel of the target, all
    // unused; false when the block cannot be had.
    bool reserveEdgeSums();
    // Makes edgeSteps hold n more records than are in use; when it cannot,
    // or the row would keep too many, the row's pixels keep their sums
    // alone (keepSteps 0 until the row is finished).
    void reserveEdgeSteps(int64_t n);
    // Adds to the blend of edge pixel x of the target row the step across
    // one crossing of layer: from the colour on its left (lc) to the one on
    // its right (rc) over the area cover (0 to 256) right of the edge; a
    // side without fill (null) counts in the colour under the layers. The
    // first crossing of a layer in the pixel also covers the rest of the
    // pixel with its left colour. exact is the area with a vertical
    // crossing at its exact place, at that place (the 16.16 fraction; -1
    // for a sloped edge, whose exact is its cover): a pixel where two
    // vertical crossings lie less than an eighth apart takes those (see
    // ZFEdgeSum). While
    // keepSteps, the step is kept in a record that reserveEdgeSteps made
    // room for.
    void addEdgeStep(uint8_t const* target, int x, uint8_t const* lc, uint8_t const* rc, int cover, int exact,
                     int32_t at, int layer);
    // A run just painted over pixels from to to of the target row covers
    // them whole: the blends there start again from the run's colour.
    void rebaseEdgePixels(uint8_t const* target, int from, int to);
    // Writes every blended edge pixel of the row into the target row and
    // leaves its record unused; a pixel with steps of several layers is
    // painted from its steps.
    void finishEdgePixels(uint8_t* target);
    // Makes layerHeads hold n entries; false when it cannot grow.
    bool reserveLayers(int n);
    // The rows of scanLayers; layer is the index of the layer painted, c
    // the n crossings of an analytic row. With a plan (at most
    // kZFHeldCrossings boundaries), also writes there what the row did.
    void paintAnalyticRow(int row, int n, ZFCrossing* c, ZFCXForm const* cxform, int layer, ZFRowPlan* plan);
    // Does again in row what a whole plan of paintAnalyticRow recorded.
    void repeatRow(int row, ZFRowPlan const& plan, int layer);
    // Gathers into nextEdges from at the crossings of layer k in row (top
    // its top, 16.16): those of the row before whose edges go on, in their
    // order, and those of its edges that start in the row, each sorted by
    // x and the two merged; sets the layer's first, count and complex.
    // False when the records cannot grow.
    bool gatherLayer(int k, int64_t row, int32_t at);
    // For the n crossings c, the edge after them in their list following
    // (or null): the first row where an edge starts or ends, or INT64_MIN
    // when an edge is not vertical.
    int64_t stillUntil(ZFCrossing const* c, int n, ZFRasterEdge const* following) const;
    // Paints the n crossings c of one layer into the 4 x 4 samples of a
    // sampled row, under its fill rule; the samples of the pixels it reaches
    // start as the target pixel when no layer of the row reached them
    // before. In a hit pass only the first sub-row is examined and *hit
    // tells whether the point lies inside. False when a working array cannot
    // grow.
    bool sampleLayer(int row, ZFCrossing* c, int n, ZFFillRule rule, ZFCXForm const* cxform, bool* hit);
    // Paints the m ruled crossings of one sub-row (subCrossings) into its
    // samples sub, 4 per pixel, between the sub-pixels subLo and subHi;
    // target is the row's target row, which painters that do not blend
    // read.
    void paintSubRow(uint8_t* sub, uint8_t const* target, int row, int m, int64_t subLo, int64_t subHi,
                     ZFCXForm const* cxform);
    // The pixels *bandLo to *bandHi of a sampled row that the crossings of
    // thin parts reach (see ZFScanLayer::thin), the row cut into bands
    // where the edges of the openCount open layers start and end: each band
    // sampled across, four samples per pixel, every layer in its order, the
    // edges that cross the band's middle where they lie there; each pixel
    // the mean of its bands weighed by their heights, written into the
    // coverage row (bytes 0 to 2 of each entry) for the scan to copy once
    // the row's samples are reduced; the target is left as it is. A row of
    // more than kMostBands bands has its bounds moved onto kMostBands equal
    // slices of it. False when a working array cannot grow.
    bool sampleBands(int row, int32_t const* open, int openCount, ZFFillRule rule, ZFCXForm const* cxform, int* bandLo,
                     int* bandHi);
    // Starts the samples of the pixels lo to hi of the target row that no
    // layer of the row has sampled yet: each holds the pixel. The sampled
    // pixels are kept as ranges in edgePixelList (lo and hi of each, in
    // order, apart), edgePixelCount of them.
    void startSamples(uint8_t const* target, int lo, int hi);
    // Writes each sampled pixel of the row: the mean of its 16 samples.
    void reduceSamples(uint8_t* target);
    // A row of target (the one after keptRow) in which the openCount open
    // layers, each still with a whole plan, repeat the kept row: when each
    // of its kept edge pixels lies on the colour it lay on there, paints
    // the plans' runs and gives each kept pixel its value in the row above.
    // False, nothing painted, when one does not.
    bool repeatKeptRow(uint8_t* target, int32_t const* open, int openCount);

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

// Sorts a list of count raster edges by start y, then start x (a merge sort
// splitting after the first count / 2; of two edges with equal keys the one
// from the second half comes first). Returns the new head; a count of 1
// returns the list as it is.
ZFRasterEdge* zfSortEdges(ZFRasterEdge* list, int count);

#endif
