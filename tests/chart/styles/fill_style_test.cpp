/*
 * Checks the fill of chart elements: none, solid, linear or radial gradient, or bitmap. The tests
 * follow a fill on its way into a shape: prepare turns the style fields into movieFill,
 * getBoxFGFillStyle or getFGFillStyle hands that out with a matrix fitted to a box or circle, and
 * addToShape or fcDrawRect enters the result in the shape. A fill whose colours or matrix matter
 * must therefore be prepared before it is fitted or drawn. Records, equality, colour sampling and
 * gradient pictures work from the style fields and need no prepare.
 */
#include "chart/styles/fill_style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "chart/styles/line_style.h"
#include "chart/styles/style_records.h"
#include "media/picture.h"
#include "scene/library.h"
#include "scene/shape.h"
#include "support/alloc_failure.h"

namespace {

// Turns a length into a gradient matrix scale: a gradient at scale 1 spans 32768 units, so a box
// 200 wide needs 200 * k.
constexpr float k = 1.0f / 32768.0f;

const FCColor kWhite(255, 255, 255, 255);
const FCColor kBlack(0, 0, 0, 255);

// The result is not prepared; its movieFill does not carry the colour until the caller runs
// prepare.
FCFillStyle solid(FCColor c)
{
    FCFillStyle f;
    f.type = kFCFillSolid;
    f.color = c;
    return f;
}

// A gradient of the given stops (colour, ratio).
FCFillStyle gradient(int32_t type, std::vector<std::pair<FCColor, int>> const& stops, int32_t direction = 0)
{
    FCFillStyle f;
    f.type = type;
    f.direction = direction;
    // Nothing here bounds the list, so it must not hold more stops than the style has room for.
    // Slots past the count keep their default colours and ratios.
    f.stopCount = static_cast<int32_t>(stops.size());
    for (size_t i = 0; i < stops.size(); ++i) {
        f.stopColors[i] = stops[i].first;
        f.stopRatios[i] = static_cast<uint8_t>(stops[i].second);
    }
    return f;
}

// Takes the two scales a and d before b and c, so arguments must not be passed in alphabetical
// order. The comparison allows for float rounding, which the rotated gradients need.
void expectMatrix(FGMatrix const& m, float a, float d, float b, float c, float tx, float ty)
{
    EXPECT_FLOAT_EQ(m.a, a);
    EXPECT_FLOAT_EQ(m.d, d);
    EXPECT_FLOAT_EQ(m.b, b);
    EXPECT_FLOAT_EQ(m.c, c);
    EXPECT_FLOAT_EQ(m.tx, tx);
    EXPECT_FLOAT_EQ(m.ty, ty);
}

// A picture of the size with zeroed pixels, entered into the library.
int addPicture(FGLib& lib, int32_t width, int32_t height)
{
    // A failed add comes back as -1. Slot 0 is never a picture, so a caller can test for an index
    // of at least 1 before using it as a bitmap id.
    ZBPicture* p = ZBPicture::create(kZBPictureRGB, width, height);
    memset(p->bits(), 0, size_t(p->stride) * size_t(height));
    FGPicture* entry = lib.pictures.addPicture(p);
    return entry ? entry->index : -1;
}

} // namespace

TEST(FCFillStyle, Defaults)
{
    FCFillStyle f;
    EXPECT_EQ(f.type, kFCFillNone);
    EXPECT_EQ(f.direction, 1);
    EXPECT_EQ(f.color, kWhite);
    EXPECT_EQ(f.stopCount, 2);
    EXPECT_EQ(f.stopColors[0], kWhite);
    EXPECT_EQ(f.stopColors[1], kBlack);
    EXPECT_EQ(f.stopRatios[0], 0);
    EXPECT_EQ(f.stopRatios[1], 255);
    EXPECT_EQ(f.bitmapId, 0);
    EXPECT_EQ(f.bitmapWidth, 100);
    EXPECT_EQ(f.bitmapHeight, 100);
}

// A record starts with version, type and direction, four bytes each, and the type decides the
// rest. A solid adds its four colour bytes; a gradient adds a one-byte count and five bytes per
// stop, so three stops make 12 + 1 + 15 = 28 bytes; a bitmap adds its id. No fill and unknown
// types add nothing.
TEST(FCFillStyle, RecordBytes)
{
    struct Case {
        const char* name;
        FCFillStyle fill;
        RecordBytes bytes;
    } cases[] = {
        {"default", FCFillStyle(), {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"solid", solid(FCColor(0x11, 0x22, 0x33, 0x44)), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x11, 0x22, 0x33, 0x44}},
        {"three stops",
         gradient(kFCFillRadial, {{FCColor(1, 2, 3, 4), 0}, {FCColor(5, 6, 7, 8), 9}, {FCColor(10, 11, 12, 13), 255}}, 7),
         {1, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 3, 1, 2, 3, 4, 0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 255}},
        {"unknown type", [] { FCFillStyle f; f.type = 5; f.direction = -1; return f; }(),
         {1, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"bitmap", [] { FCFillStyle f; f.type = kFCFillBitmap; f.bitmapId = 0x0102; return f; }(),
         {1, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 0}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(recordOf(c.fill), c.bytes) << c.name;
}

TEST(FCFillStyle, CopyTakesEverything)
{
    FCFillStyle f = gradient(kFCFillLinear, {{kWhite, 0}, {kBlack, 200}}, 3);
    f.bitmapWidth = 7;
    f.bitmapHeight = 9;
    f.prepare(nullptr);
    FCFillStyle g;
    g = f;
    // The record holds neither the bitmap size nor the movie fill, so those are compared
    // separately. The copy is usable without a prepare of its own.
    EXPECT_EQ(recordOf(g), recordOf(f));
    EXPECT_EQ(g.bitmapWidth, 7);
    EXPECT_EQ(g.bitmapHeight, 9);
    EXPECT_EQ(g.movieFill.type, FGFillStyle::kLinearGradient);
    EXPECT_EQ(g.movieFill.gradient.count, 2);
    EXPECT_EQ(g.movieFill.gradient.stops[1].ratio, 200);
}

TEST(FCFillStyle, IsEqual)
{
    // Serves as the base that the gradient rows alter in one field each, so a result of 0 can be
    // put down to that field alone. A stop at index 5 lies beyond the count of 2 and must not
    // affect equality.
    FCFillStyle grad = gradient(kFCFillLinear, {{kWhite, 0}, {kBlack, 255}});
    struct Case {
        const char* name;
        FCFillStyle a;
        FCFillStyle b;
        int equal;
    } cases[] = {
        {"types differ", solid(kWhite), grad, 0},
        {"solid colours differ in alpha", solid(FCColor(1, 2, 3, 4)), solid(FCColor(1, 2, 3, 5)), 0},
        {"solid direction not compared", [] { FCFillStyle f = solid(kBlack); f.direction = 5; return f; }(),
         solid(kBlack), 1},
        {"gradient direction", grad, [&] { FCFillStyle f = grad; f.direction = 2; return f; }(), 0},
        {"gradient stop count", grad, [&] { FCFillStyle f = grad; f.stopCount = 3; return f; }(), 0},
        {"gradient stop ratio", grad, [&] { FCFillStyle f = grad; f.stopRatios[1] = 254; return f; }(), 0},
        {"gradient stop colour", grad, [&] { FCFillStyle f = grad; f.stopColors[0].green = 1; return f; }(), 0},
        {"stops beyond the count", grad, [&] { FCFillStyle f = grad; f.stopColors[5] = kWhite; return f; }(), 1},
        {"bitmap ids", [] { FCFillStyle f; f.type = 4; f.bitmapId = 1; return f; }(),
         [] { FCFillStyle f; f.type = 4; f.bitmapId = 2; return f; }(), 0},
        {"no fill on the type alone", FCFillStyle(), [] { FCFillStyle f; f.color = kBlack; f.direction = 7; return f; }(), 1},
        {"unknown types on the type alone", [] { FCFillStyle f; f.type = 12; return f; }(),
         [] { FCFillStyle f; f.type = 12; f.color = kBlack; return f; }(), 1},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.a.isEqual(c.b), c.equal) << c.name;
        // Compared the other way round too, since equality has to be symmetric.
        EXPECT_EQ(c.b.isEqual(c.a), c.equal) << c.name;
    }
}

TEST(FCFillStyle, PrepareBuildsTheMovieFill)
{
    FCFillStyle s = solid(FCColor(1, 2, 3, 4));
    s.prepare(nullptr);
    EXPECT_EQ(s.movieFill.type, FGFillStyle::kSolid);
    EXPECT_EQ(s.movieFill.red, 1);
    EXPECT_EQ(s.movieFill.green, 2);
    EXPECT_EQ(s.movieFill.blue, 3);
    EXPECT_EQ(s.movieFill.alpha, 4);

    FCFillStyle g = gradient(kFCFillRadial, {{FCColor(1, 2, 3, 4), 10}, {FCColor(5, 6, 7, 8), 20}, {kBlack, 30}});
    g.prepare(nullptr);
    EXPECT_EQ(g.movieFill.type, FGFillStyle::kRadialGradient);
    ASSERT_EQ(g.movieFill.gradient.count, 3);
    EXPECT_EQ(g.movieFill.gradient.stops[1].red, 5);
    EXPECT_EQ(g.movieFill.gradient.stops[1].alpha, 8);
    EXPECT_EQ(g.movieFill.gradient.stops[2].ratio, 30);
    // Prepare leaves a gradient at the identity matrix; the fit to a box or circle comes later,
    // once the geometry is known.
    EXPECT_TRUE(g.movieFill.matrix == FGMatrix());

    FCFillStyle none;
    // With no fill, prepare leaves the movie fill as it was, so the earlier state is kept for
    // comparison.
    FGFillStyle before = none.movieFill;
    none.prepare(nullptr);
    EXPECT_EQ(none.movieFill.type, before.type);
    EXPECT_TRUE(none.movieFill.matrix == before.matrix);
}

TEST(FCFillStyle, PrepareTakesThePictureSize)
{
    FGLib lib;
    int index = addPicture(lib, 40, 20);
    ASSERT_GE(index, 1);
    struct Case {
        int32_t id;
        FGLib* lib;
        int32_t width, height;
    } cases[] = {
        {index, &lib, 40, 20},
        {index + 1, &lib, 100, 100}, // no such picture
        {0, &lib, 100, 100},         // slot 0 is never a picture
        {-3, &lib, 100, 100},
        {index, nullptr, 100, 100},
    };
    for (Case const& c : cases) {
        FCFillStyle f;
        f.type = kFCFillBitmap;
        f.bitmapId = c.id;
        // Starting from 1 rather than the default 100 shows that prepare itself writes the
        // fallback of 100 by 100 when it finds no picture or gets no library. The movie fill keeps
        // the requested id even then.
        f.bitmapWidth = f.bitmapHeight = 1;
        f.prepare(c.lib);
        EXPECT_EQ(f.movieFill.type, FGFillStyle::kClippedBitmap) << c.id;
        EXPECT_EQ(f.movieFill.bitmap, c.id);
        EXPECT_EQ(f.bitmapWidth, c.width) << c.id;
        EXPECT_EQ(f.bitmapHeight, c.height) << c.id;
        EXPECT_TRUE(f.movieFill.matrix == FGMatrix());
    }
}

// The eight directions on the box (100, 200)-(300, 600), given both ways
// round, and boxes without width or height.
TEST(FCFillStyle, GradientFittedToTheBox)
{
    // The box is 200 by 400 with its centre at (200, 400). Direction 0 scales by those sides, and
    // swapping the corners flips both signs but keeps the centre. Direction 1 is a quarter turn,
    // so the sides move into b and c.
    FGPoint p0(100, 200), p1(300, 600);
    // Directions 2 and 3 turn the gradient by 45 and 135 degrees and stretch it over the box's
    // diagonal, about 447.2, on both axes. For a box that is a single point the length itself
    // becomes 1, so the scale is k; replacing each side by 1 would give k times the root of 2.
    float s = std::sqrt(200.0f * 200.0f + 400.0f * 400.0f) * k;
    float cs = s * std::cos(0.7853982f), sn = s * std::sin(0.7853982f);
    float cs3 = s * std::cos(2.3561945f), sn3 = s * std::sin(2.3561945f);
    // Directions 4 to 7 put the centre on a corner: (100, 200), (300, 200), (100, 600) and (300,
    // 600). Only half of the gradient then falls inside the box, so the scales double to 400 * k
    // and 800 * k to reach the far sides.
    struct Case {
        int32_t direction;
        FGPoint from, to;
        FGMatrix m;
    } cases[] = {
        {0, p0, p1, FGMatrix(200 * k, 400 * k, 0, 0, 200, 400)},
        {0, p1, p0, FGMatrix(-200 * k, -400 * k, 0, 0, 200, 400)},
        {1, p0, p1, FGMatrix(0, 0, 400 * k, -200 * k, 200, 400)},
        {2, p0, p1, FGMatrix(cs, cs, sn, -sn, 200, 400)},
        {3, p0, p1, FGMatrix(cs3, cs3, sn3, -sn3, 200, 400)},
        {4, p0, p1, FGMatrix(400 * k, 800 * k, 0, 0, 100, 200)},
        {5, p0, p1, FGMatrix(400 * k, 800 * k, 0, 0, 300, 200)},
        {6, p0, p1, FGMatrix(400 * k, 800 * k, 0, 0, 100, 600)},
        {7, p1, p0, FGMatrix(-400 * k, -800 * k, 0, 0, 300, 600)},
        // a zero difference counts as 1
        {0, FGPoint(50, 51), FGPoint(50, 51), FGMatrix(k, k, 0, 0, 50, 51)},
        {2, FGPoint(50, 51), FGPoint(50, 51), FGMatrix(k * std::cos(0.7853982f), k * std::cos(0.7853982f),
                                                       k * std::sin(0.7853982f), -k * std::sin(0.7853982f), 50, 51)},
        // an unknown direction keeps the prepared identity
        {8, p0, p1, FGMatrix()},
        {-1, p0, p1, FGMatrix()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " from " << c.from.x);
        FCFillStyle f = gradient(kFCFillLinear, {{kWhite, 0}, {kBlack, 255}}, c.direction);
        // Must come before the fit: for directions 8 and -1 the fit sets no matrix, and the
        // identity expected there is the one prepare left.
        f.prepare(nullptr);
        FGFillStyle out;
        f.getBoxFGFillStyle(c.from, c.to, out);
        EXPECT_EQ(out.type, FGFillStyle::kLinearGradient);
        EXPECT_EQ(out.gradient.count, 2);
        expectMatrix(out.matrix, c.m.a, c.m.d, c.m.b, c.m.c, c.m.tx, c.m.ty);
    }
}

TEST(FCFillStyle, SolidAndBitmapFitting)
{
    FCFillStyle s = solid(FCColor(9, 9, 9, 9));
    s.prepare(nullptr);
    FGFillStyle out;
    s.getBoxFGFillStyle(FGPoint(0, 0), FGPoint(500, 500), out);
    EXPECT_EQ(out.red, 9);
    EXPECT_TRUE(out.matrix == FGMatrix());

    FGLib lib;
    FCFillStyle b;
    b.type = kFCFillBitmap;
    b.bitmapId = addPicture(lib, 40, 20);
    b.prepare(&lib);
    // The box is 400 by 100 and the picture 40 by 20, giving scales of 10 and 5. The vertical
    // scale is negative and the origin sits at y = 130, the box's far edge, so the picture's y
    // axis runs against the box's.
    b.getBoxFGFillStyle(FGPoint(10, 30), FGPoint(410, 130), out);
    EXPECT_EQ(out.type, FGFillStyle::kClippedBitmap);
    expectMatrix(out.matrix, 10.0f, -5.0f, 0, 0, 10, 130);

    // A box of no width, and a picture size of 0, still give finite scales.
    b.bitmapWidth = 0;
    // Both the zero box width and the zero picture width count as 1, so the horizontal scale is 1
    // / 1. The style is not prepared again, as that would replace the 0 with the picture's real
    // width.
    b.getBoxFGFillStyle(FGPoint(10, 30), FGPoint(10, 130), out);
    expectMatrix(out.matrix, 1.0f, -5.0f, 0, 0, 10, 130);
}

TEST(FCFillStyle, CircleFitting)
{
    // The circle's diameter sets the scale: 2 * 8192 / 32768 = 0.5. Direction 2 would turn the
    // gradient in a box, but here b and c stay 0.
    FCFillStyle f = gradient(kFCFillRadial, {{kWhite, 0}, {kBlack, 255}}, 2);
    f.prepare(nullptr);
    FGFillStyle out;
    f.getFGFillStyle(FGPoint(-40, 70), 8192, out);
    expectMatrix(out.matrix, 0.5f, 0.5f, 0, 0, -40, 70);
}

TEST(FCFillStyle, AddToShape)
{
    FGShape shape;
    FCFillStyle f = solid(FCColor(1, 1, 1, 255));
    f.prepare(nullptr);
    shape.penFill1 = 3;
    f.addToShape(shape, FGPoint(0, 0), FGPoint(10, 10));
    // Adding the same fill twice appends two entries, as equal fills are not merged. The pen takes
    // the newest one, and its index counts from 1.
    f.addToShape(shape, FGPoint(0, 0), FGPoint(10, 10));
    EXPECT_EQ(shape.fillStyles.count, 2);
    EXPECT_EQ(shape.penFill0, 2);
    EXPECT_EQ(shape.penFill1, 3); // only fill 0 is chosen
    EXPECT_FALSE(shape.incomplete);
}

TEST(FCFillStyle, AddToShapeWhenTheFillsCannotGrow)
{
    FGShape shape;
    FCFillStyle f = solid(FCColor(1, 1, 1, 255));
    for (int i = 0; i < 8; ++i)
        f.addToShape(shape, FGPoint(0, 0), FGPoint(10, 10));
    // The array has to be exactly full, otherwise the ninth fill would need no allocation and the
    // failure below would never be met.
    ASSERT_EQ(shape.fillStyles.capacity, 8);
    // Moved away from 8 so that the later check shows the failed add choosing the last existing
    // fill, not merely leaving the pen alone.
    shape.penFill0 = 1;
    {
        ZBAllocFailure failing;
        f.addToShape(shape, FGPoint(0, 0), FGPoint(10, 10));
    }
    EXPECT_EQ(shape.fillStyles.count, 8);
    EXPECT_EQ(shape.penFill0, 8);
    EXPECT_TRUE(shape.incomplete);
}

TEST(FCFillStyle, DrawRect)
{
    FCLineStyle outline;
    outline.color = FCColor(7, 7, 7, 255);
    // Prepared before noKind and noWidth are copied from it, so all three carry the colour and
    // differ only in the field that stops them from drawing.
    outline.prepare(nullptr);
    FCLineStyle noKind = outline;
    noKind.kind = 0;
    FCLineStyle noWidth = outline;
    noWidth.width = 0;
    FCFillStyle fill = solid(FCColor(2, 2, 2, 255));
    fill.prepare(nullptr);
    FCFillStyle none;
    // An outline is a filled band with an outer and an inner rectangle, hence 8 edges and a fill
    // of its own; the interior adds 4 edges and a second fill. A part that is null, of kind 0, of
    // width 0 or without a fill adds nothing to the shape.
    struct Case {
        const char* name;
        FCFillStyle const* fill;
        FCLineStyle const* line;
        int fills;
        int edges;
    } cases[] = {
        {"nothing", nullptr, nullptr, 0, 0},
        {"fill none, no line", &none, nullptr, 0, 0},
        {"line of kind 0 only", nullptr, &noKind, 0, 0},
        {"line of width 0 only", &none, &noWidth, 0, 0},
        {"outline only", nullptr, &outline, 1, 8},
        {"outline of a fill none", &none, &outline, 1, 8},
        {"fill and outline", &fill, &outline, 2, 12},
        {"fill only", &fill, nullptr, 1, 4},
        {"fill with a line of kind 0", &fill, &noKind, 1, 4},
    };
    for (Case const& c : cases) {
        FGShape shape;
        fcDrawRect(shape, FGPoint(0, 0), FGPoint(100, 50), c.fill, c.line);
        EXPECT_EQ(shape.fillStyles.count, c.fills) << c.name;
        EXPECT_EQ(shape.edges.count, c.edges) << c.name;
        for (int i = 0; i < shape.fillStyles.count; ++i) {
            FGFillStyle const& s = shape.fillStyles.data[i];
            EXPECT_TRUE(s.red == 7 || s.red == 2) << c.name;
        }
    }
    // The outline's band is painted with the line's movie fill.
    FGShape shape;
    // The outline's fill is entered before the interior's, so the order of the indexes is part of
    // the check.
    fcDrawRect(shape, FGPoint(0, 0), FGPoint(100, 50), &fill, &outline);
    EXPECT_EQ(shape.fillStyles.data[0].red, 7);
    EXPECT_EQ(shape.fillStyles.data[1].red, 2);
}

TEST(FCFillStyle, ColorAt)
{
    FCFillStyle wb = gradient(kFCFillLinear, {{kWhite, 0}, {kBlack, 255}});
    FCFillStyle three =
        gradient(kFCFillRadial, {{FCColor(255, 0, 0, 255), 50}, {FCColor(0, 255, 0, 0), 100}, {kBlack, 200}});
    FCFillStyle bitmap;
    bitmap.type = kFCFillBitmap;
    // Between two stops the change from the lower stop is cut towards zero. At 75, halfway from 50
    // to 100, the change of 127.5 counts as 127: red falls from 255 to 128 while green rises from
    // 0 to 127. Outside the stops the nearest stop's colour holds, and fills without a colour of
    // their own give opaque black.
    struct Case {
        const char* name;
        FCFillStyle fill;
        unsigned t;
        FCColor color;
    } cases[] = {
        {"start", wb, 0, kWhite},
        {"middle", wb, 128, FCColor(127, 127, 127, 255)},
        {"end", wb, 255, kBlack},
        {"beyond 255", wb, 300, kBlack},
        {"before the first stop", three, 10, FCColor(255, 0, 0, 255)},
        {"exactly the first stop", three, 50, FCColor(255, 0, 0, 255)},
        {"between the first two", three, 75, FCColor(128, 127, 0, 128)},
        {"exactly the middle stop", three, 100, FCColor(0, 255, 0, 0)},
        {"between the last two", three, 150, FCColor(0, 128, 0, 127)},
        {"solid", solid(FCColor(1, 2, 3, 4)), 99, FCColor(1, 2, 3, 4)},
        {"none", FCFillStyle(), 99, kBlack},
        {"bitmap", bitmap, 99, kBlack},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.fill.getColorAt(c.t), c.color) << c.name;
}

TEST(FCFillStyle, AverageColor)
{
    FCFillStyle bitmap;
    bitmap.type = kFCFillBitmap;
    FCFillStyle unknown;
    unknown.type = 6;
    // A gradient is averaged over the whole axis, with the end colours held flat outside the
    // stops. With white at 64 and black at 192, the flat part gives 64 * 255 = 16320 and the ramp
    // 128 * 127.5 = 16320; their sum divided by 255 is 128. No fill averages to fully transparent,
    // unlike getColorAt, which returns opaque black.
    struct Case {
        const char* name;
        FCFillStyle fill;
        FCColor color;
    } cases[] = {
        {"white to black", gradient(kFCFillLinear, {{kWhite, 0}, {kBlack, 255}}), FCColor(0x7F, 0x7F, 0x7F, 0xFF)},
        {"stops inside the axis", gradient(kFCFillLinear, {{kWhite, 64}, {kBlack, 192}}), FCColor(128, 128, 128, 255)},
        {"three stops",
         gradient(kFCFillRadial,
                  {{FCColor(255, 0, 0, 255), 0}, {FCColor(0, 255, 0, 255), 128}, {FCColor(0, 0, 255, 255), 255}}),
         FCColor(64, 127, 63, 255)},
        {"one stop", gradient(kFCFillLinear, {{FCColor(9, 8, 7, 6), 100}}), FCColor(9, 8, 7, 6)},
        {"none", FCFillStyle(), FCColor(0, 0, 0, 0)},
        {"solid", solid(FCColor(1, 2, 3, 4)), FCColor(1, 2, 3, 4)},
        {"bitmap", bitmap, FCColor(255, 0, 0, 255)},
        {"unknown type", unknown, kBlack},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.fill.getAverageColor(), c.color) << c.name;
}

TEST(FCFillStyle, IsOpaque)
{
    FCFillStyle bitmap;
    bitmap.type = kFCFillBitmap;
    FCFillStyle unknown;
    unknown.type = 9;
    FCFillStyle countZero = gradient(kFCFillLinear, {});
    // Only stops within the count can make a gradient translucent, so one without stops is opaque.
    // Bitmaps and unknown types count as opaque without a look at any colour, while no fill never
    // does.
    struct Case {
        const char* name;
        FCFillStyle fill;
        int opaque;
    } cases[] = {
        {"opaque solid", solid(kBlack), 1},
        {"translucent solid", solid(FCColor(0, 0, 0, 254)), 0},
        {"none", FCFillStyle(), 0},
        {"bitmap", bitmap, 1},
        {"type above 4", unknown, 1},
        {"opaque gradient", gradient(kFCFillLinear, {{kWhite, 0}, {kBlack, 255}}), 1},
        {"gradient with a translucent stop", gradient(kFCFillLinear, {{kWhite, 0}, {FCColor(0, 0, 0, 1), 255}}), 0},
        {"translucent stop beyond the count",
         [] { FCFillStyle f = gradient(kFCFillRadial, {{kWhite, 0}}); f.stopColors[1].alpha = 0; return f; }(), 1},
        {"gradient without stops", countZero, 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.fill.isOpaque(), c.opaque) << c.name;
}

TEST(FCFillStyle, ReverseGradient)
{
    FCFillStyle f = gradient(kFCFillLinear, {{FCColor(1, 1, 1, 1), 0}, {FCColor(2, 2, 2, 2), 100}, {FCColor(3, 3, 3, 3), 250}});
    FCFillStyle original = f;
    // Reversing swaps the stops end for end and replaces each ratio r by 255 - r, so 0, 100, 250
    // become 5, 155, 255 and still ascend. The middle of three stops keeps its slot, but its ratio
    // moves. A second call restores the original.
    f.reverseGradient();
    EXPECT_EQ(f.stopColors[0], FCColor(3, 3, 3, 3));
    EXPECT_EQ(f.stopRatios[0], 5);
    EXPECT_EQ(f.stopColors[1], FCColor(2, 2, 2, 2));
    EXPECT_EQ(f.stopRatios[1], 155);
    EXPECT_EQ(f.stopColors[2], FCColor(1, 1, 1, 1));
    EXPECT_EQ(f.stopRatios[2], 255);
    f.reverseGradient();
    EXPECT_EQ(recordOf(f), recordOf(original));

    // These types use no stops, so the call must leave the stored ones untouched.
    for (int32_t type : {kFCFillSolid, kFCFillBitmap}) {
        FCFillStyle g = original;
        g.type = type;
        g.reverseGradient();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.stopColors[i], original.stopColors[i]);
            EXPECT_EQ(g.stopRatios[i], original.stopRatios[i]);
        }
    }
}

TEST(FCFillStyle, CollectBitmaps)
{
    ZBTArray<int> ids;
    FCFillStyle f;
    f.type = kFCFillBitmap;
    // Id 0 means no picture and is not collected. A repeated id is entered once, and the id left
    // in a solid fill is ignored because its type makes no use of it.
    f.bitmapId = 0;
    f.collectBitmaps(ids);
    EXPECT_EQ(ids.count, 0);
    f.bitmapId = 5;
    f.collectBitmaps(ids);
    f.collectBitmaps(ids);
    ASSERT_EQ(ids.count, 1);
    EXPECT_EQ(ids.data[0], 5);
    FCFillStyle s = solid(kBlack);
    s.bitmapId = 6;
    s.collectBitmaps(ids);
    EXPECT_EQ(ids.count, 1);
}

namespace {

// Pixel x of the picture's first stored row.
FCColor pixelAt(ZBPicture const& p, int x)
{
    // A format without an alpha byte reads as alpha 255, so both formats can be compared with a
    // full colour.
    int bytes = p.format == kZBPictureRGB ? 3 : 4;
    unsigned char const* px = p.row(0) + x * bytes;
    return FCColor(px[0], px[1], px[2], bytes == 4 ? px[3] : 255);
}

} // namespace

TEST(FCFillStyle, GradientPictures)
{
    FCColor colors[2] = {kWhite, kBlack};
    // At a width of 256 a stop's ratio is also its x, so the grey at x 100 is 255 - 100 = 155.
    // Halfway between stops at 64 and 192 the value 127.5 is cut to 127, where getColorAt would
    // give 128 for a falling channel.
    struct Case {
        const char* name;
        uint8_t r0, r1;
        int32_t width;
        std::vector<std::pair<int, int>> greys; // x, expected grey
    } cases[] = {
        {"whole row", 0, 255, 256, {{0, 255}, {100, 155}, {255, 0}}},
        {"stops inside", 64, 192, 256, {{0, 255}, {63, 255}, {64, 255}, {128, 127}, {192, 0}, {255, 0}}},
        // Both stops on the one pixel: it takes the first colour.
        {"one pixel", 0, 255, 1, {{0, 255}}},
    };
    for (Case const& c : cases) {
        uint8_t ratios[2] = {c.r0, c.r1};
        ZBPicture* p = fcGradientToPicture(2, colors, ratios, c.width, 3);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->format, kZBPictureRGB);
        for (auto const& g : c.greys) {
            uint8_t v = static_cast<uint8_t>(g.second);
            EXPECT_EQ(pixelAt(*p, g.first), FCColor(v, v, v, 255)) << c.name << " x " << g.first;
        }
        // The gradient runs only along x, so the rows must match. The comparison covers the pixel
        // bytes, not any padding in the stride.
        for (int y = 1; y < 3; ++y)
            EXPECT_EQ(memcmp(p->row(y), p->row(0), size_t(c.width) * 3), 0) << c.name;
        // The picture belongs to the caller, who must delete it.
        delete p;
    }
}

TEST(FCFillStyle, GradientPictureWithAlphaAndRefusals)
{
    // One translucent stop is enough to make the picture RGBA. With three pixels the stops land on
    // x 0 and 2, so x 1 holds the halfway colour, its alpha of 127.5 cut to 127.
    ZBPicture* p = fcTwoColorGradientToPicture(FCColor(0, 0, 0, 0), 0, FCColor(200, 100, 50, 255), 255, 3, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->format, kZBPictureRGBA);
    EXPECT_EQ(pixelAt(*p, 0), FCColor(0, 0, 0, 0));
    EXPECT_EQ(pixelAt(*p, 1), FCColor(100, 50, 25, 127));
    EXPECT_EQ(pixelAt(*p, 2), FCColor(200, 100, 50, 255));
    delete p;

    FCColor colors[2] = {kWhite, kBlack};
    uint8_t ratios[2] = {0, 255};
    EXPECT_EQ(fcGradientToPicture(0, colors, ratios, 10, 10), nullptr);
    // The arrays hold two stops, so a count of 9 has to be refused before any stop is read.
    EXPECT_EQ(fcGradientToPicture(9, colors, ratios, 10, 10), nullptr);
    EXPECT_EQ(fcGradientToPicture(2, colors, ratios, 0, 10), nullptr);

    FCFillStyle f = gradient(kFCFillLinear, {{kWhite, 0}, {kBlack, 255}});
    // Drawn straight from the stops, with no prepare; x 55 gives 255 - 55 = 200.
    ZBPicture* own = f.toPicture(256, 1);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(pixelAt(*own, 55), FCColor(200, 200, 200, 255));
    delete own;
}
