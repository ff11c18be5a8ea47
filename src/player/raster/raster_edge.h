// The working records of the scan converter: raster edges, the pools they
// are handed out from, and the crossings of a row and of a sub-row of a
// supersampled row. Coordinates are target pixels in 16.16 fixed point.
//
// End points fit 16.16 (points beyond +-32767 pixels are clipped to a band
// around the target before an edge is made); the current point and the slopes
// are 64-bit, since a slope of a nearly horizontal edge and the quarter-pixel
// x of a supersampled row pass 32 bits.
#ifndef KLV_PLAYER_RASTER_RASTER_EDGE_H
#define KLV_PLAYER_RASTER_RASTER_EDGE_H

#include <climits>
#include <cstdint>

#include "base/checked_size.h"
#include "base/zbx.h"

struct ZFColor;
struct ZFFillStyle;

// One straight raster edge.
struct ZFRasterEdge {
    int32_t x0, y0;     // start point, 16.16, 8 low bits clear; y0 <= y1 once the list is finished
    int32_t x1, y1;     // end point, 16.16, 8 low bits clear
    int64_t x;          // current x of the scan, 16.16
    int64_t y;          // current y: the start point's, then the top of the row being scanned
    int64_t dxdy;       // x change per pixel of y, 16.16
    int64_t dydx;       // y change per pixel of x, 16.16; 0x10000 for a vertical edge
    ZFFillStyle* fill0; // fill on the +x side of the downward edge, or null; not owned
    ZFFillStyle* fill1; // fill on the -x side, or null; not owned
    ZFRasterEdge* next; // the following edge of the list
};

// One pool of edge records; the drawer keeps kZFEdgePools of them.
struct ZFEdgePool {
    ZFRasterEdge* block; // capacity records; owned (hooks); null until first needed
    int32_t used;        // records handed out from the block
    int32_t capacity;    // records the block holds
};

// The pools a drawer has.
constexpr int kZFEdgePools = 64;

// One crossing of a scanned row: an active edge and what the fill rule makes
// of it.
struct ZFCrossing {
    ZFRasterEdge* edge;  // not owned
    int64_t x;           // the edge's x for this row, copied when the row's crossings are gathered: the
                         //   sort reads it without following the edge pointer
    ZFFillStyle* right;  // the fill to its right, or null
    int32_t first, last; // its edge pixels in an analytic row (unclipped)
    int32_t subFirst;    // the first and the end (exclusive) sub-row it covers
    int32_t subEnd;      // in a supersampled row
    uint8_t boundary;    // 0: the fill rule skips it (no fill changes there)
};

// The rule that decides which fill lies between two crossings of a row
// (crossing_rule.h).
enum ZFFillRule : uint8_t {
    kZFSettledSides, // two-sided, the sides of every edge agreeing with its neighbours' (a chart scene's)
    kZFRepairedSides, // two-sided, sides as a movie read from outside gives them, repaired where they disagree
    kZFWinding,      // one-sided: fills named on one side, counted by winding (glyphs, PostScript paths)
};

// The crossings a layer of the scan can keep over the rows in which they
// stand still.
constexpr int kZFHeldCrossings = 4;

// What an analytic row did at one boundary crossing of a layer whose fills
// are opaque solid ones: the step into its vertical edge's pixel, then the
// run to the next crossing.
struct ZFPlannedCrossing {
    uint8_t const* lc;   // the step's colours (null: none)
    uint8_t const* rc;
    ZFColor const* runColor;
    int32_t x;           // the edge pixel
    int32_t cover;
    int32_t exact;       // the step's exact cover and place (see ZFEdgeSum)
    int32_t at;
    int32_t runFrom;     // the run's pixels; none when runFrom > runTo
    int32_t runTo;
    bool stepped;        // false: the edge pixel lies outside the clip
};

// The boundary crossings of such a row, in order; whole is false when the
// row did something else (painted a scratch row, stepped a sloped edge).
struct ZFRowPlan {
    ZFPlannedCrossing crossings[kZFHeldCrossings];
    int count;
    bool whole;
};

// One crossing of a sub-row of a supersampled row.
struct ZFSubCrossing {
    int32_t subX;       // sub-pixel x: 4 x the pixel x, rounded (halves up)
    int64_t x;          // x in quarter pixels, 16.16
    ZFFillStyle* fill0; // as the edge's
    ZFFillStyle* fill1;
    ZFFillStyle* right; // the fill to its right, or null
    uint8_t boundary;   // 0: the fill rule skips it
};

// Makes a working array of the scan (hook memory) hold at least n
// records: its capacity doubled, from least for an array not yet made, as
// often as needed. The records kept move with the block. False, the array
// as it was, when the block cannot be had.
template <class T>
bool zfReserveRecords(T*& records, int32_t& capacity, int n, int32_t least)
{
    if (n <= capacity)
        return true;
    int64_t grown = capacity < least ? least : int64_t(capacity) * 2;
    while (grown < n)
        grown *= 2;
    size_t bytes;
    if (grown > INT_MAX || !zbBlockSize(grown, sizeof(T), 0, &bytes))
        return false;
    T* block = static_cast<T*>(zbx_realloc_hook(records, bytes));
    if (!block)
        return false;
    records = block;
    capacity = static_cast<int32_t>(grown);
    return true;
}

// The blend of one edge pixel of an analytic row, over every layer of the
// row (the fill parts of one shape): the colour the pixel had before them,
// and the sums of each fill's colour times the area it covers, in 256ths of
// the pixel, with the rest of the pixel counted in that colour. So fills
// that meet in the pixel share it between them and nothing under them
// shows through the seam. While the scan has several layers, the steps
// that made the sums are kept as well: where steps of two layers lie in
// the pixel, their fills may overlap there rather than meet, the sums
// would count both, and the pixel is painted from the steps, layer after
// layer (see ZFEdgeStep).
//
// The tables place a vertical edge in eighths of the pixel, which is
// close enough for a part as wide as an eighth or more. A part (or a gap
// between parts) narrower than that, between two vertical crossings less
// than an eighth apart, would come out as nothing or as a whole eighth by
// where it happens to lie, and a pixel crossed by many such parts would
// show a pattern of their phases instead of what they cover. Such a pixel
// (crowded) takes every vertical crossing's area at its exact place
// (exactSum); the others keep the tables' blend.
struct ZFEdgeSum {
    int32_t sum[3];      // bytes 0 to 2 (blue, green, red) x area, the uncovered area in under
    int32_t exactSum[3]; // the same with vertical crossings at their exact places
    int32_t layer;       // the last layer that added to it; -1 for none yet
    int32_t firstStep;   // its steps in the drawer's step records, in the order added: the first
    int32_t lastStep;    //   and the last; -1 for none
    int32_t at;          // the place (16.16 fraction) of its last vertical crossing; -1 for none yet
    uint8_t under[3];    // the pixel before the layers (or the run of a later layer over it)
    uint8_t used;        // 1 while the pixel is being blended, else 0; follows under, so that a
                         //   colour of four bytes can be read from there
    uint8_t layered;     // 1 when steps of more than one layer lie in it
    uint8_t crowded;     // 1 when two vertical crossings, one after the other, lie apart by less
                         //   than an eighth of the pixel
    uint8_t before[3];   // the pixel before the layers, whatever painted it after
};

// One crossing's step in an edge pixel of an analytic row: the fill on its
// left and on its right, and the area right of it. Within the pixel the
// crossing is taken as the vertical line that leaves that area on its
// right: exact for vertical edges, and the same area for sloped ones.
struct ZFEdgeStep {
    int32_t next;     // the pixel's next step; -1 for none
    int32_t layer;    // the layer whose crossing it is
    int32_t cover;    // the area right of the crossing, 0 to 256
    int32_t exact;    // that area with a vertical crossing at its exact place
    uint8_t left[4];  // bytes 0 to 2 of the colour on its left (the fourth as it came)
    uint8_t right[4]; // and on its right
    uint8_t sides;    // bit 0: a fill lies on its left; bit 1: on its right (else the pixel shows
                      //   through there)
};

// The scan state of one layer (outline part) of a scan.
struct ZFScanLayer {
    ZFRasterEdge* pending; // its edges not started yet, by start row; not owned
    int32_t first;         // its crossings in the drawer's active records: the first
    int32_t count;         //   and how many
    int64_t steadyEnd;     // while still: the first row in which an edge of it starts or ends
    uint8_t still;         // 1: its crossings (and, with plan.whole, the plan) stand for the rows
                           //   before steadyEnd; its edges are not moved meanwhile
    uint8_t moved;         // 1: its crossings were gathered in the row being scanned
    uint8_t complex;       // 1: an edge of it starts or ends in the row being scanned
    uint8_t thin;          // 1: its edges lie within a quarter pixel from top to bottom: thinner than
                           //   a sub-row, the rows it crosses are cut into bands
    ZFRowPlan plan;        // what its last analytic row did, for its still rows
};

#endif
