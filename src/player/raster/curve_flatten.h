// The geometry the fill edges and the strokes share: shape points mapped to
// 16.16 target pixels, and quadratic curves flattened into straight pieces
// by midpoint subdivision.
//
// Points are carried in 64 bits: a point far outside the target passes the
// 16.16 range, and the edge makers clip it to a band around the target.
#ifndef KLV_PLAYER_RASTER_CURVE_FLATTEN_H
#define KLV_PLAYER_RASTER_CURVE_FLATTEN_H

#include "player/model/player_types.h"

#include <cstdint>

// A rasteriser point, 16.16 pixels.
struct ZFPoint64 {
    int64_t x;
    int64_t y;
};

inline bool operator==(ZFPoint64 const& a, ZFPoint64 const& b)
{
    return a.x == b.x && a.y == b.y;
}

// The largest magnitude a mapped coordinate keeps (16.16; 2^29 pixels): far
// beyond every band, and small enough that sums, differences and the
// products of the stroke geometry stay inside 64 bits. NaN maps to it too.
constexpr int64_t kZFFarCoord = int64_t(1) << 45;

// A 16.16 coordinate from its single-precision value (already times 65536,
// plus one half): truncated toward zero, held to +-kZFFarCoord.
inline int64_t zfFixedFromFloat(float v)
{
    if (!(v == v))
        return kZFFarCoord;
    if (v >= static_cast<float>(kZFFarCoord))
        return kZFFarCoord;
    if (v <= -static_cast<float>(kZFFarCoord))
        return -kZFFarCoord;
    return static_cast<int64_t>(v);
}

// The shape point (twips) under the pixel matrix, in 16.16: each coordinate
// (x · sx + y · r1 + tx) × 65536 + 0.5 in single precision, truncated.
inline ZFPoint64 zfMapPoint(ZFMatrix const& m, int32_t x, int32_t y)
{
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    float px = fx * m.sx + fy * m.r1 + m.tx;
    float py = fx * m.r0 + fy * m.sy + m.ty;
    ZFPoint64 p = {zfFixedFromFloat(px * 65536.0f + 0.5f), zfFixedFromFloat(py * 65536.0f + 0.5f)};
    return p;
}

// Flattens the quadratic curve from p0 through control p1 to p2 and calls
// emit(a, b) for each straight piece, in order along the curve. A curve is
// flat when, spanning less than 4 pixels (|dx| + |dy| of its ends), one of
// its control-polygon midpoints lies within a quarter pixel of a
// neighbouring point, or, spanning more, when its midpoint lies within
// about 0.23 pixel of its chord; otherwise it is halved, at most 8 times
// (256 pieces). Stops with false as soon as emit returns false.
template <class Emit>
bool zfFlattenCurve(ZFPoint64 p0, ZFPoint64 p1, ZFPoint64 p2, Emit emit)
{
    struct Piece {
        ZFPoint64 a, c, b;
        int depth;
    };
    // Each split replaces one piece by two one level deeper: at most one
    // piece per level waits besides the one being split.
    Piece stack[10];
    int top = 0;
    stack[0] = Piece{p0, p1, p2, 0};
    while (top >= 0) {
        Piece p = stack[top--];
        ZFPoint64 m01 = {(p.a.x + p.c.x + 1) / 2, (p.a.y + p.c.y + 1) / 2};
        ZFPoint64 m12 = {(p.c.x + p.b.x + 1) / 2, (p.c.y + p.b.y + 1) / 2};
        ZFPoint64 q = {(m01.x + m12.x + 1) / 2, (m01.y + m12.y + 1) / 2};
        int64_t dx = p.b.x - p.a.x;
        int64_t dy = p.b.y - p.a.y;
        int64_t span = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
        bool flat;
        if (span < 0x40000) {
            auto near = [](ZFPoint64 const& u, ZFPoint64 const& v) {
                int64_t ex = u.x - v.x;
                int64_t ey = u.y - v.y;
                return ex >= -0x4000 && ex <= 0x4000 && ey >= -0x4000 && ey <= 0x4000;
            };
            flat = near(m01, p.a) || near(m01, p.c) || near(m12, p.b) || near(m12, p.c);
        } else {
            double cross = double(q.y - p.a.y) * double(dx) - double(q.x - p.a.x) * double(dy);
            if (cross < 0)
                cross = -cross;
            flat = cross / double(span) < 15000.0;
        }
        if (flat || p.depth >= 8) {
            if (!emit(p.a, p.b))
                return false;
            continue;
        }
        // The second half waits under the first, so pieces come out in
        // order along the curve.
        stack[++top] = Piece{q, m12, p.b, p.depth + 1};
        stack[++top] = Piece{p.a, m01, q, p.depth + 1};
    }
    return true;
}

#endif
