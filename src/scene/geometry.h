// The small geometric value types shared by the scene, everything that draws
// into it and every output: the float 2-vector, the integer point and
// rectangle in twips, the affine matrix and the colour transform. Field
// orders follow the SWF records (MATRIX, RECT, CXFORM), so the movie writer
// hands them on without reordering.
#ifndef KLV_SCENE_GEOMETRY_H
#define KLV_SCENE_GEOMETRY_H

#include <cstdint>

// Two-component vector; ZBVector2T<float> is two 32-bit floats x, y.
template <class T>
struct ZBVector2T {
    T x;
    T y;

    ZBVector2T() : x(), y() {}
    ZBVector2T(T x_, T y_) : x(x_), y(y_) {}

    // Component i: 0 is x, 1 is y.
    T& operator[](int i) { return i == 0 ? x : y; }
    T const& operator[](int i) const { return i == 0 ? x : y; }
    bool operator==(ZBVector2T const& o) const { return x == o.x && y == o.y; }
    bool operator!=(ZBVector2T const& o) const { return !(*this == o); }
};

// A point in twips.
struct FGPoint {
    int32_t x;
    int32_t y;

    FGPoint() : x(0), y(0) {}
    FGPoint(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    bool operator==(FGPoint const& o) const { return x == o.x && y == o.y; }
    bool operator!=(FGPoint const& o) const { return !(*this == o); }
};

// 2-D affine transform of six floats in SWF MATRIX order. A point (x, y)
// maps to (a·x + c·y + tx, b·x + d·y + ty); translations in twips.
struct FGMatrix {
    float a;  // scale x
    float d;  // scale y
    float b;  // rotate/skew 0
    float c;  // rotate/skew 1
    float tx; // translate x, twips
    float ty; // translate y, twips

    // The identity.
    FGMatrix() : a(1.0f), d(1.0f), b(0.0f), c(0.0f), tx(0.0f), ty(0.0f) {}
    FGMatrix(float a_, float d_, float b_, float c_, float tx_, float ty_)
        : a(a_), d(d_), b(b_), c(c_), tx(tx_), ty(ty_)
    {
    }

    // The shared identity matrix.
    static FGMatrix const& getIdent();

    // The matrix that applies inner first and outer after it.
    static FGMatrix compose(FGMatrix const& outer, FGMatrix const& inner);

    // Maps (x, y) in single precision.
    void map(float x, float y, float* outX, float* outY) const
    {
        *outX = a * x + c * y + tx;
        *outY = b * x + d * y + ty;
    }

    bool operator==(FGMatrix const& o) const
    {
        return a == o.a && d == o.d && b == o.b && c == o.c && tx == o.tx && ty == o.ty;
    }
};

// Colour transform of eight floats: a channel value v (0..255) becomes
// v · mul + add.
struct FGCXForm {
    float addRed;
    float addGreen;
    float addBlue;
    float addAlpha;
    float mulRed;
    float mulGreen;
    float mulBlue;
    float mulAlpha;

    // The neutral transform: additions 0, multipliers 1.
    FGCXForm()
        : addRed(0.0f), addGreen(0.0f), addBlue(0.0f), addAlpha(0.0f),
          mulRed(1.0f), mulGreen(1.0f), mulBlue(1.0f), mulAlpha(1.0f)
    {
    }
};

// Integer rectangle in twips, in SWF RECT order.
struct FGRect {
    int32_t xmin;
    int32_t xmax;
    int32_t ymin;
    int32_t ymax;

    FGRect() : xmin(0), xmax(0), ymin(0), ymax(0) {}
    FGRect(int32_t xmin_, int32_t xmax_, int32_t ymin_, int32_t ymax_)
        : xmin(xmin_), xmax(xmax_), ymin(ymin_), ymax(ymax_)
    {
    }
    bool operator==(FGRect const& o) const
    {
        return xmin == o.xmin && xmax == o.xmax && ymin == o.ymin && ymax == o.ymax;
    }

    // Replaces the rectangle by the box of its four corners mapped through
    // the matrix (in single precision, each coordinate truncated toward
    // zero) and returns it.
    FGRect& transform(FGMatrix const& matrix);
    // Grows the rectangle to hold other as well and returns it.
    FGRect& unite(FGRect const& other)
    {
        xmin = other.xmin < xmin ? other.xmin : xmin;
        xmax = other.xmax > xmax ? other.xmax : xmax;
        ymin = other.ymin < ymin ? other.ymin : ymin;
        ymax = other.ymax > ymax ? other.ymax : ymax;
        return *this;
    }
};

#endif
