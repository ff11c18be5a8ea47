// Test helpers of the rasteriser: a drawer over a target of a given size and
// background, and shapes built edge by edge in quarter pixels.
#ifndef KLV_TESTS_PLAYER_RASTER_RASTER_FIXTURE_H
#define KLV_TESTS_PLAYER_RASTER_RASTER_FIXTURE_H

#include "player/model/player.h"
#include "player/model/player_setup.h"
#include "player/model/shape.h"
#include "player/raster/sw_draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace rastertest {

typedef std::vector<uint8_t> Bytes;

ZFColor const kBlack = zfColor(0, 0, 0, 255);
ZFColor const kWhite = zfColor(255, 255, 255, 255);

// Shape coordinates in quarter pixels: exact in single precision.
inline ZFMatrix quarterPixels()
{
    ZFMatrix m = {0.25f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f};
    return m;
}

inline ZFMatrix matrixOf(float sx, float sy, float r0, float r1, float tx, float ty)
{
    ZFMatrix m = {sx, sy, r0, r1, tx, ty};
    return m;
}

// A strip of a part across the target, from to to in 64ths of a pixel
// (a column along x, a bar along y), in the colour of fills[fill].
struct Strip {
    int from, to;
    int fill;
};

// Strips of fill 0 from first up to end (64ths), 1 to 4 64ths wide and as
// far apart, from a fixed sequence of the seed; with within, none crosses
// a pixel's border.
inline std::vector<Strip> irregularStrips(uint32_t seed, int first, int end, bool within)
{
    std::vector<Strip> strips;
    uint32_t state = seed;
    for (int at = first; at < end;) {
        state = state * 1664525u + 1013904223u;
        int width = 1 + int((state >> 12) % 4u);
        int gap = 1 + int((state >> 20) % 4u);
        if (at + width > end)
            break;
        if (within && (at + width - 1) / 64 != at / 64) {
            at = (at / 64 + 1) * 64 + gap;
            continue;
        }
        strips.push_back(Strip{at, at + width, 0});
        at += width + gap;
    }
    return strips;
}

// The mean over pixel p (64ths 64 p to 64 p + 64) of the colours of the
// strips, which do not overlap, and of the background where none lies:
// channels 0 to 2, 0 to 255.
inline std::vector<double> coveredMean(std::vector<Strip> const& strips, std::vector<ZFColor> const& fills, int p,
                                       ZFColor background)
{
    std::vector<double> mean(3, 0.0);
    double left = 1.0;
    for (Strip const& strip : strips) {
        int a = strip.from > 64 * p ? strip.from : 64 * p;
        int b = strip.to < 64 * p + 64 ? strip.to : 64 * p + 64;
        if (b <= a)
            continue;
        for (int k = 0; k < 3; ++k)
            mean[size_t(k)] += (b - a) / 64.0 * fills[size_t(strip.fill)][k];
        left -= (b - a) / 64.0;
    }
    for (int k = 0; k < 3; ++k)
        mean[size_t(k)] += left * background[k];
    return mean;
}

// Shape coordinates in 64ths of a pixel: exact at the edges' 1/256.
inline ZFMatrix sixtyFourths()
{
    ZFMatrix m = {1.0f / 64, 1.0f / 64, 0.0f, 0.0f, 0.0f, 0.0f};
    return m;
}

// A drawer on a player whose frame is width x height pixels, its target
// rendered with the background.
struct Canvas {
    ZFPlayer player;
    ZFSWDraw* draw;

    Canvas(int width, int height, ZFColor background = kBlack, bool oversample = false) : draw(nullptr)
    {
        zfInitialize();
        EXPECT_TRUE(player.init());
        player.frameXMax = width * 20;
        player.frameYMax = height * 20;
        player.dictionary->setBackground(background);
        draw = new ZFSWDraw(&player);
        draw->setOversample(oversample);
        EXPECT_TRUE(draw->prepare());
        EXPECT_TRUE(draw->render(width, height, -1, -1));
    }
    ~Canvas() { delete draw; }
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    uint8_t const* at(int x, int y) const
    {
        return draw->pixels + size_t(y) * size_t(draw->stride) + 4 * size_t(x);
    }
    // Bytes 0 to 2 (blue, green, red) of a pixel.
    Bytes rgb(int x, int y) const { return Bytes(at(x, y), at(x, y) + 3); }
    int channel(int x, int y, int k = 0) const { return at(x, y)[k]; }
    // The whole target, bytes 0 to 2 of every pixel.
    Bytes colours() const
    {
        Bytes all;
        for (int y = 0; y < draw->rows; ++y)
            for (int x = 0; x < draw->widthPixels; ++x)
                all.insert(all.end(), at(x, y), at(x, y) + 3);
        return all;
    }
};

// A shape built outline by outline: edges in quarter pixels (or whatever
// unit the drawing matrix gives them), style tables of solid fills and of
// lines.
class ShapeMaker {
public:
    ZFShape shape;

    ShapeMaker(int fills, int lines) : shape(0), m_fills(ZFFillStyleArray::create(fills)),
                                       m_lines(ZFLineStyleArray::create(lines)), m_x(0), m_y(0), m_new(true)
    {
        EXPECT_TRUE(shape.fillStyles.append(m_fills));
        EXPECT_TRUE(shape.lineStyles.append(m_lines));
        for (int i = 0; i < fills; ++i)
            m_fills->entries[i].type = ZFFillStyle::kSolid;
    }
    ShapeMaker(ShapeMaker const&) = delete;
    ShapeMaker& operator=(ShapeMaker const&) = delete;

    ZFFillStyle* fill(int i) { return &m_fills->entries[i]; }
    ZFLineStyle* line(int i) { return &m_lines->entries[i]; }
    ZFFillStyle* solid(int i, ZFColor c)
    {
        fill(i)->color = c;
        return fill(i);
    }
    ZFLineStyle* stroke(int i, int width, ZFColor c)
    {
        line(i)->width = width;
        line(i)->color = c;
        return line(i);
    }

    // The pen moves; the next edge starts a new outline.
    void moveTo(int x, int y)
    {
        m_x = x;
        m_y = y;
        m_new = true;
    }
    void lineTo(int x, int y, ZFFillStyle* f0, ZFFillStyle* f1, ZFLineStyle* l = nullptr)
    {
        add(1, x, y, 0, 0, f0, f1, l);
    }
    void curveTo(int cx, int cy, int x, int y, ZFFillStyle* f0, ZFFillStyle* f1, ZFLineStyle* l = nullptr)
    {
        add(0, x, y, cx, cy, f0, f1, l);
    }
    // A closed polygon through the points (x, y pairs), one fill on side 0.
    void polygon(std::vector<int> const& xy, ZFFillStyle* f0, ZFFillStyle* f1 = nullptr, ZFLineStyle* l = nullptr)
    {
        moveTo(xy[0], xy[1]);
        for (size_t i = 2; i + 1 < xy.size(); i += 2)
            lineTo(xy[i], xy[i + 1], f0, f1, l);
        lineTo(xy[0], xy[1], f0, f1, l);
    }
    // The rectangle x0..x1 x y0..y1 drawn clockwise on the target (y down),
    // so its inside lies on side 1 of every edge.
    void rect(int x0, int y0, int x1, int y1, ZFFillStyle* f1, ZFLineStyle* l = nullptr)
    {
        moveTo(x0, y0);
        lineTo(x1, y0, nullptr, f1, l);
        lineTo(x1, y1, nullptr, f1, l);
        lineTo(x0, y1, nullptr, f1, l);
        lineTo(x0, y0, nullptr, f1, l);
    }

    // Copies the edges into the shape and links them.
    ZFShape* finish()
    {
        EXPECT_TRUE(shape.edges.resize(static_cast<int>(m_edges.size())));
        for (size_t i = 0; i < m_edges.size(); ++i)
            shape.edges.data[i] = m_edges[i];
        shape.linkEdges();
        return &shape;
    }

private:
    void add(uint8_t straight, int x, int y, int cx, int cy, ZFFillStyle* f0, ZFFillStyle* f1, ZFLineStyle* l)
    {
        ZFShapeEdge e;
        memset(&e, 0, sizeof e);
        e.straight = straight;
        e.startsOutline = m_new ? 1 : 0;
        e.x0 = m_x;
        e.y0 = m_y;
        e.x1 = x;
        e.y1 = y;
        e.cx = straight ? x : cx;
        e.cy = straight ? y : cy;
        e.fill0 = f0;
        e.fill1 = f1;
        e.line = l;
        m_edges.push_back(e);
        m_x = x;
        m_y = y;
        m_new = false;
    }

    ZFFillStyleArray* m_fills; // owned by the shape
    ZFLineStyleArray* m_lines; // owned by the shape
    std::vector<ZFShapeEdge> m_edges;
    int m_x;
    int m_y;
    bool m_new;
};

} // namespace rastertest

#endif
