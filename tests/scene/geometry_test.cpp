/*
 * Checks rectangle and matrix arithmetic against exact results. A table drives the rectangle
 * transform, which maps a box and stores the integer box around the result; the matrix tests send
 * single points through composed transforms, and the last test covers the shared identity and the
 * neutral colour transform.
 */
#include "scene/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

struct TransformCase {
    const char* what;
    // Arguments are x scale, y scale, the share of x added to y, the share of y added to x, then
    // the x and y shift.
    FGMatrix matrix;
    FGRect in;
    FGRect out;
};

TEST(FGRectTransform, MapsCornersAndTruncates)
{
    // The NaN sits in the x scale alone, so both x edges become 0x7FFFFFFF while y still spans 0
    // to 10.
    const float nan = std::nanf("");
    const TransformCase cases[] = {
        {"identity", FGMatrix(), FGRect(10, 200, -5, 40), FGRect(10, 200, -5, 40)},
        // (x, y) -> (-y, x): width and height change places.
        {"quarter turn", FGMatrix(0, 0, 1, -1, 0, 0), FGRect(0, 100, 0, 50), FGRect(-50, 0, 0, 100)},
        {"negative scale", FGMatrix(-2, -1, 0, 0, 0, 0), FGRect(0, 100, 0, 50), FGRect(-200, 0, -50, 0)},
        // 10.7 and -10.7 truncate toward zero: the box loses a twip per side.
        {"truncation", FGMatrix(1.07f, 1.07f, 0, 0, 0, 0), FGRect(-10, 10, -10, 10), FGRect(-10, 10, -10, 10)},
        {"translation", FGMatrix(1, 1, 0, 0, 5.5f, -2.5f), FGRect(0, 10, 0, 10), FGRect(5, 15, -2, 7)},
        {"beyond the int range", FGMatrix(1e10f, -1e10f, 0, 0, 0, 0), FGRect(-1, 1, -1, 1),
         FGRect(INT_MIN, INT_MAX, INT_MIN, INT_MAX)},
        {"NaN", FGMatrix(nan, 1, 0, 0, 0, 0), FGRect(0, 10, 0, 10), FGRect(0x7FFFFFFF, 0x7FFFFFFF, 0, 10)},
    };
    for (TransformCase const& c : cases) {
        FGRect r = c.in;
        // The box is changed in place and returned by reference, hence the copy of the const case.
        FGRect& back = r.transform(c.matrix);
        EXPECT_EQ(&back, &r) << c.what;
        EXPECT_EQ(r.xmin, c.out.xmin) << c.what;
        EXPECT_EQ(r.xmax, c.out.xmax) << c.what;
        EXPECT_EQ(r.ymin, c.out.ymin) << c.what;
        EXPECT_EQ(r.ymax, c.out.ymax) << c.what;
    }
}

TEST(FGMatrix, ComposeAppliesInnerFirst)
{
    FGMatrix scale(2, 2, 0, 0, 0, 0);
    FGMatrix shift(1, 1, 0, 0, 5, 0);
    float x, y;
    // Scale first: 1 * 2 + 5 = 7. The other order below gives (1 + 5) * 2 = 12.
    FGMatrix::compose(shift, scale).map(1, 0, &x, &y);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 0.0f);
    FGMatrix::compose(scale, shift).map(1, 0, &x, &y);
    EXPECT_EQ(x, 12.0f);
    EXPECT_EQ(y, 0.0f);

    // Rotation terms take part: a quarter turn after a shear.
    FGMatrix turn(0, 0, 1, -1, 0, 0);
    FGMatrix shear(1, 1, 0, 0.5f, 0, 0);
    FGMatrix both = FGMatrix::compose(turn, shear);
    float sx, sy;
    // The shear takes (3, 4) to (5, 4) and the turn takes that to (-4, 5), exact in float.
    shear.map(3, 4, &sx, &sy);
    float ex, ey;
    turn.map(sx, sy, &ex, &ey);
    both.map(3, 4, &x, &y);
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
}

TEST(FGMatrix, SharedIdentity)
{
    FGMatrix const& id = FGMatrix::getIdent();
    EXPECT_EQ(&id, &FGMatrix::getIdent());
    EXPECT_TRUE(id == FGMatrix(1, 1, 0, 0, 0, 0));
    FGCXForm neutral;
    EXPECT_EQ(neutral.addRed + neutral.addGreen + neutral.addBlue + neutral.addAlpha, 0.0f);
    EXPECT_EQ(neutral.mulRed * neutral.mulGreen * neutral.mulBlue * neutral.mulAlpha, 1.0f);
}

} // namespace
