// Test helpers of the SVG writer: a polygon outline record standing in for
// the exporter's path data, and printing into memory.
#ifndef KLV_TESTS_EXPORT_SVG_SVG_FIXTURES_H
#define KLV_TESTS_EXPORT_SVG_SVG_FIXTURES_H

#include <string>
#include <vector>

#include "export/svg/svg_document.h"
#include "io/memory_streams.h"
#include "io/text_out_stream.h"
#include "scene/float_to_int.h"

// A closed polygon in twips. write() prints "M x y L x y ... Z" with every
// point mapped through the matrix and rounded half away from zero.
class PolygonPathData : public ZSVGPathData {
public:
    explicit PolygonPathData(std::vector<FGPoint> points_) : points(std::move(points_)) {}

    int getNEdges() const override { return static_cast<int>(points.size()); }
    unsigned hash() const override
    {
        unsigned h = static_cast<unsigned>(points.size());
        for (size_t i = 1; i < points.size(); ++i)
            h = h * 31u + static_cast<unsigned>(points[i].x - points[0].x) * 7u
                + static_cast<unsigned>(points[i].y - points[0].y);
        return h;
    }
    bool matchesWithOffset(ZSVGPathData const& other, int* dx, int* dy) const override
    {
        PolygonPathData const& o = static_cast<PolygonPathData const&>(other);
        if (o.points.size() != points.size() || points.empty())
            return false;
        int ox = o.points[0].x - points[0].x;
        int oy = o.points[0].y - points[0].y;
        for (size_t i = 0; i < points.size(); ++i) {
            if (o.points[i].x - points[i].x != ox || o.points[i].y - points[i].y != oy)
                return false;
        }
        *dx = ox;
        *dy = oy;
        return true;
    }
    void write(FGMatrix const& m, ZBOutASCIIStream* stream) const override
    {
        for (size_t i = 0; i < points.size(); ++i) {
            float x, y;
            m.map(static_cast<float>(points[i].x), static_cast<float>(points[i].y), &x, &y);
            stream->printf("%s%d %d", i == 0 ? "M" : "L", fgRoundFloat(x), fgRoundFloat(y));
        }
        stream->printf("Z");
    }

    std::vector<FGPoint> points;
};

// A square of side twips with its lower left corner at (x, y).
inline PolygonPathData* squareAt(int x, int y, int side)
{
    return new PolygonPathData({FGPoint(x, y), FGPoint(x + side, y), FGPoint(x + side, y + side), FGPoint(x, y + side)});
}

inline std::string bytesOf(ZBOutMemStream const& out)
{
    return std::string(reinterpret_cast<char const*>(out.data), static_cast<size_t>(out.size));
}

// A document opened on its own memory stream.
struct OpenDoc {
    ZBOutMemStream out;
    ZSVGDoc doc;

    explicit OpenDoc(bool compress = false, bool indent = true)
    {
        doc.setCompress(compress);
        doc.setIndent(indent);
        doc.open(&out);
    }
    std::string text() const { return bytesOf(out); }
};

// What the element prints at level 0 of a fresh uncompressed document (the
// first line break is suppressed, so the text starts with the tag).
inline std::string printed(ZSVGElement& element, unsigned attributes = SVGA_ALL,
                           FGMatrix const& context = FGMatrix())
{
    OpenDoc d;
    element.print(&d.doc, d.doc.getStream(), attributes, context);
    return d.text();
}

// A matrix given by the letters a to f of the SVG form matrix(a b c d e f).
inline FGMatrix svgMatrix(float a, float b, float c, float d, float e, float f)
{
    FGMatrix m;
    m.a = a;
    m.b = b;
    m.c = c;
    m.d = d;
    m.tx = e;
    m.ty = f;
    return m;
}

#endif
