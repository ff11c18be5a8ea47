// The working records of the scan converter: raster edges, the pools they
// are handed out from, and the crossings of a supersampled row. Coordinates
// are target pixels in 16.16 fixed point.
#ifndef KLV_PLAYER_RASTER_RASTER_EDGE_H
#define KLV_PLAYER_RASTER_RASTER_EDGE_H

#include <cstdint>

struct ZFFillStyle;

// One straight raster edge.
struct ZFRasterEdge {
    int32_t x0, y0;     // start point, 16.16; y0 <= y1 once the list is finished
    int32_t x1, y1;     // end point, 16.16
    int32_t x, y;       // current point of the scan, 16.16
    int32_t dxdy;       // x change per pixel of y, 16.16
    int32_t dydx;       // y change per pixel of x, 16.16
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

// One crossing of a sub-row of a supersampled row.
struct ZFSubCrossing {
    int32_t subX;       // sub-pixel x
    int32_t x;          // x, 16.16
    ZFFillStyle* fill0; // as the edge's
    ZFFillStyle* fill1;
};

#endif
