// Test helper: convex four-cornered figures (a text's box turned as the text
// is, or a shape's box) and whether two of them overlap, by separating
// axes.
#ifndef KLV_TESTS_SUPPORT_QUADS_H
#define KLV_TESTS_SUPPORT_QUADS_H

#include <sstream>
#include <string>

#include "scene/geometry.h"

// A convex four-cornered figure in the chart, twips: a text's glyph box
// turned as the text is, or a shape's box.
struct SceneQuad {
    double x[4];
    double y[4];
};

// The corners of r mapped through m, in order round the box.
inline SceneQuad zbQuadOf(FGRect const& r, FGMatrix const& m)
{
    float const xs[4] = {float(r.xmin), float(r.xmax), float(r.xmax), float(r.xmin)};
    float const ys[4] = {float(r.ymin), float(r.ymin), float(r.ymax), float(r.ymax)};
    SceneQuad q;
    for (int i = 0; i < 4; ++i) {
        float x, y;
        m.map(xs[i], ys[i], &x, &y);
        q.x[i] = x;
        q.y[i] = y;
    }
    return q;
}

// Whether the insides of two quads overlap: no edge of either separates
// them (figures that only touch along an edge do not meet).
inline bool zbQuadsMeet(SceneQuad const& p, SceneQuad const& q)
{
    for (SceneQuad const* f : {&p, &q}) {
        for (int i = 0; i < 4; ++i) {
            int j = (i + 1) % 4;
            double nx = f->y[j] - f->y[i];
            double ny = f->x[i] - f->x[j];
            double pMin = 1e300, pMax = -1e300, qMin = 1e300, qMax = -1e300;
            for (int k = 0; k < 4; ++k) {
                double a = nx * p.x[k] + ny * p.y[k];
                double b = nx * q.x[k] + ny * q.y[k];
                pMin = a < pMin ? a : pMin;
                pMax = a > pMax ? a : pMax;
                qMin = b < qMin ? b : qMin;
                qMax = b > qMax ? b : qMax;
            }
            if (pMax <= qMin || qMax <= pMin)
                return false;
        }
    }
    return true;
}

inline std::string zbQuadText(SceneQuad const& q)
{
    std::ostringstream out;
    for (int i = 0; i < 4; ++i)
        out << (i ? " " : "[") << int(q.x[i]) << "," << int(q.y[i]);
    return out.str() + "]";
}

#endif
