/*
 * Supplies the shared identity matrix, the product of two affine matrices and the box around a
 * rectangle mapped through a matrix.
 */
#include "scene/geometry.h"

#include "scene/float_to_int.h"

FGMatrix const& FGMatrix::getIdent()
{
    static const FGMatrix identity;
    return identity;
}

// The translation of inner passes through the linear part of outer before outer's own is added: a
// shift by 10 followed by a doubling gives a shift by 20.
FGMatrix FGMatrix::compose(FGMatrix const& outer, FGMatrix const& inner)
{
    FGMatrix r;
    r.a = outer.a * inner.a + outer.c * inner.b;
    r.c = outer.a * inner.c + outer.c * inner.d;
    r.b = outer.b * inner.a + outer.d * inner.b;
    r.d = outer.b * inner.c + outer.d * inner.d;
    r.tx = outer.a * inner.tx + outer.c * inner.ty + outer.tx;
    r.ty = outer.b * inner.tx + outer.d * inner.ty + outer.ty;
    return r;
}

FGRect& FGRect::transform(FGMatrix const& matrix)
{
    const float xs[2] = {float(xmin), float(xmax)};
    const float ys[2] = {float(ymin), float(ymax)};
    int32_t loX = 0, hiX = 0, loY = 0, hiY = 0;
    for (int i = 0; i < 4; ++i) {
        float fx, fy;
        // Bit 0 of i picks the x side and bit 1 the y side, so 0 to 3 visit the four corners. A
        // rotation can turn any of them into an extreme.
        matrix.map(xs[i & 1], ys[i >> 1], &fx, &fy);
        // Truncation, not rounding: a box may lose up to one twip per side.
        int32_t x = fgFloatToInt(fx);
        int32_t y = fgFloatToInt(fy);
        if (i == 0 || x < loX)
            loX = x;
        if (i == 0 || x > hiX)
            hiX = x;
        if (i == 0 || y < loY)
            loY = y;
        if (i == 0 || y > hiY)
            hiY = y;
    }
    xmin = loX;
    xmax = hiX;
    ymin = loY;
    ymax = hiY;
    return *this;
}
