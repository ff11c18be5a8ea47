/*
 * Holds one chart fill, stores and compares it, and turns it into movie fills fitted to a box or a
 * circle. Data runs from the record through read into the plain fields, through prepare into
 * movieFill, and from there into the copies that getBoxFGFillStyle and getFGFillStyle hand out
 * with a matrix of their own. So prepare has to run after a field changes and before the fill is
 * drawn. The colour queries, the record and the gradient pictures work from the plain fields and
 * need no prepare. Methods that walk the stops in use take their number from usedStops.
 */
#include "chart/styles/fill_style.h"

#include <cmath>
#include <cstring>

#include "chart/styles/line_style.h"
#include "io/stream.h"
#include "media/picture.h"
#include "scene/bitmap.h"
#include "scene/library.h"
#include "scene/shape.h"

namespace {

constexpr int32_t kRecordVersion = 1;
// One unit of the gradient square's half width.
constexpr float kSquare = 1.0f / 32768.0f;
constexpr float kQuarterTurn = 0.7853982f;       // pi / 4
constexpr float kThreeQuarterTurn = 2.3561945f;  // 3 pi / 4
constexpr int32_t kDefaultBitmapSize = 100;

// A box side as a fitting divides by it: 0 counts as 1, so no infinite
// scale reaches the movie.
int64_t nonZero(int64_t v)
{
    return v == 0 ? 1 : v;
}

FCColor blend(FCColor const& low, FCColor const& high, unsigned u)
{
    // The weight u runs from 0 (all a) to 255 (all b) and the division truncates: a = 255, b = 0,
    // u = 64 gives 255 * 191 / 255 = 191. Above 255 the term 255 - u would wrap, so callers keep u
    // in range.
    auto mix = [u](unsigned a, unsigned b) { return uint8_t((b * u + a * (255 - u)) / 255); };
    return FCColor(mix(low.red, high.red), mix(low.green, high.green), mix(low.blue, high.blue),
                   mix(low.alpha, high.alpha));
}

} // namespace

FCFillStyle::FCFillStyle()
    : type(kFCFillNone),
      direction(1),
      color(255, 255, 255, 255),
      stopCount(2),
      stopRatios(),
      bitmapId(0),
      bitmapWidth(kDefaultBitmapSize),
      bitmapHeight(kDefaultBitmapSize)
{
    for (FCColor& c : stopColors)
        c = FCColor(0, 0, 0, 0);
    stopColors[0] = FCColor(255, 255, 255, 255);
    stopColors[1] = FCColor(0, 0, 0, 255);
    stopRatios[1] = 255;
}

FCFillStyle::FCFillStyle(FCFillStyle const& other) : FCFillStyle()
{
    *this = other;
}

FCFillStyle::~FCFillStyle() {}

FCFillStyle& FCFillStyle::operator=(FCFillStyle const& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    direction = other.direction;
    color = other.color;
    stopCount = other.stopCount;
    for (int i = 0; i < kMaxStops; ++i) {
        stopColors[i] = other.stopColors[i];
        stopRatios[i] = other.stopRatios[i];
    }
    bitmapId = other.bitmapId;
    bitmapWidth = other.bitmapWidth;
    bitmapHeight = other.bitmapHeight;
    movieFill = other.movieFill;
    return *this;
}

int FCFillStyle::usedStops() const
{
    return stopCount < 0 ? 0 : stopCount > kMaxStops ? kMaxStops : stopCount;
}

int FCFillStyle::isEqual(FCFillStyle const& other) const
{
    if (type != other.type)
        return 0;
    switch (type) {
    case kFCFillSolid:
        return color == other.color ? 1 : 0;
    case kFCFillLinear:
    case kFCFillRadial:
        // The raw counts are compared, so counts of 8 and 9 differ although both use eight stops.
        // Direction matters to radial gradients too, because it also places their centre.
        if (direction != other.direction || stopCount != other.stopCount)
            return 0;
        for (int i = 0; i < usedStops(); ++i) {
            if (stopColors[i] != other.stopColors[i] || stopRatios[i] != other.stopRatios[i])
                return 0;
        }
        return 1;
    case kFCFillBitmap:
        return bitmapId == other.bitmapId ? 1 : 0;
    default:
        return 1;
    }
}

// Stores just what the type uses: the stops of a solid fill, for instance, are dropped, and a
// reader keeps its own. The bitmap size and movieFill are left out because prepare rebuilds them.
void FCFillStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    zbWriteLE32(out, uint32_t(type));
    zbWriteLE32(out, uint32_t(direction));
    switch (type) {
    case kFCFillSolid:
        fcWriteColor(out, color);
        break;
    case kFCFillLinear:
    case kFCFillRadial: {
        // The held count is both written and looped over, so the count byte matches the number of
        // stops that follow it.
        int n = usedStops();
        out.writeUByte(uint8_t(n));
        for (int i = 0; i < n; ++i) {
            fcWriteColor(out, stopColors[i]);
            out.writeUByte(stopRatios[i]);
        }
        break;
    }
    case kFCFillBitmap:
        zbWriteLE32(out, uint32_t(bitmapId));
        break;
    default:
        break;
    }
}

void FCFillStyle::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    // Both values pass through locals, so a record that ends here leaves the old type and
    // direction. read does not touch movieFill, which shows the previous fill until the next
    // prepare.
    int32_t newType = 0, newDirection = 0;
    if (!zbReadLE32(in, &newType) || !zbReadLE32(in, &newDirection))
        return;
    type = newType;
    direction = newDirection;
    switch (type) {
    case kFCFillSolid:
        fcReadColor(in, &color);
        break;
    case kFCFillLinear:
    case kFCFillRadial: {
        uint8_t n = 0;
        if (!in.readUByte(&n))
            return;
        // A count outside 1-8 would let every stop loop run past the eight
        // stops: the record is refused and the fill keeps its stops.
        if (n == 0 || n > kMaxStops) {
            in.setError(kZBOSMalformed);
            return;
        }
        // The stops gather in locals because the record can end inside any of them; storing them
        // one by one could leave a mix of new and old stops.
        FCColor colors[kMaxStops];
        uint8_t ratios[kMaxStops];
        for (int i = 0; i < n; ++i) {
            if (!fcReadColor(in, &colors[i]) || !in.readUByte(&ratios[i]))
                return;
        }
        stopCount = n;
        // Slots from n on keep what they held; with stopCount at n, usedStops keeps the other
        // methods from using them.
        for (int i = 0; i < n; ++i) {
            stopColors[i] = colors[i];
            stopRatios[i] = ratios[i];
        }
        break;
    }
    case kFCFillBitmap: {
        int32_t id = 0;
        if (zbReadLE32(in, &id))
            bitmapId = id;
        break;
    }
    default:
        break;
    }
}

void FCFillStyle::prepare(FGLib* lib)
{
    switch (type) {
    case kFCFillSolid:
        movieFill.type = FGFillStyle::kSolid;
        movieFill.red = color.red;
        movieFill.green = color.green;
        movieFill.blue = color.blue;
        movieFill.alpha = color.alpha;
        break;
    case kFCFillLinear:
    case kFCFillRadial: {
        movieFill.type = type == kFCFillLinear ? FGFillStyle::kLinearGradient : FGFillStyle::kRadialGradient;
        int n = usedStops();
        movieFill.gradient.count = n;
        for (int i = 0; i < n; ++i) {
            FGGradient::Stop& s = movieFill.gradient.stops[i];
            s.red = stopColors[i].red;
            s.green = stopColors[i].green;
            s.blue = stopColors[i].blue;
            s.alpha = stopColors[i].alpha;
            s.ratio = stopRatios[i];
        }
        // Both fitting methods rely on this reset: getFGFillStyle overwrites just the scales and
        // the translation, and getBoxFGFillStyle keeps the whole matrix when the direction is
        // unknown.
        movieFill.matrix = FGMatrix();
        break;
    }
    case kFCFillBitmap: {
        movieFill.type = FGFillStyle::kClippedBitmap;
        movieFill.bitmap = bitmapId;
        movieFill.matrix = FGMatrix();
        // The defaults come before the lookup, so a missing picture does not leave the size of an
        // earlier one to scale this fill.
        bitmapWidth = kDefaultBitmapSize;
        bitmapHeight = kDefaultBitmapSize;
        FGPicture* entry = lib ? lib->pictures.getPicture(bitmapId) : nullptr;
        if (entry && entry->picture) {
            bitmapWidth = entry->picture->width;
            bitmapHeight = entry->picture->height;
        }
        break;
    }
    default:
        break;
    }
}

void FCFillStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    if (type != kFCFillBitmap || bitmapId <= 0)
        return;
    // The scan lets one array pass through many fills without gaining an id twice.
    for (int i = 0; i < bitmaps.count; ++i) {
        if (bitmaps.data[i] == bitmapId)
            return;
    }
    bitmaps.append(bitmapId);
}

void FCFillStyle::getBoxFGFillStyle(FGPoint const& p0, FGPoint const& p1, FGFillStyle& out) const
{
    out = movieFill;
    // One colour looks the same under any matrix, so the plain copy is enough.
    if (type == kFCFillSolid)
        return;
    // The corners are widened before subtracting, since two 32-bit coordinates can lie further
    // apart than 32 bits hold. The sign is kept: with p1 left of p0, dx is negative and mirrors
    // the fill.
    int64_t dx = int64_t(p1.x) - p0.x;
    int64_t dy = int64_t(p1.y) - p0.y;
    float fdx = float(nonZero(dx));
    float fdy = float(nonZero(dy));
    FGMatrix& m = out.matrix;
    if (type == kFCFillBitmap) {
        // Maps picture pixels to the box with y flipped: pixel row 0 lies on p1.y and the row past
        // the last on p0.y. For a box from (0, 0) to (2000, 1000) and a 100 x 100 picture, a = 20,
        // d = -10 and ty = 1000, so y = 100 lands on 1000 - 10 * 100 = 0.
        m.a = fdx / float(nonZero(bitmapWidth));
        m.d = -fdy / float(nonZero(bitmapHeight));
        m.tx = float(p0.x);
        m.ty = float(p1.y);
        return;
    }
    float cx = float(int64_t(p0.x) + p1.x) * 0.5f;
    float cy = float(int64_t(p0.y) + p1.y) * 0.5f;
    // Directions 4 to 7 start from a fixed corner, so the corners are sorted here and it does not
    // matter which of them is p0.
    float minX = float(p0.x < p1.x ? p0.x : p1.x);
    float maxX = float(p0.x < p1.x ? p1.x : p0.x);
    float minY = float(p0.y < p1.y ? p0.y : p1.y);
    float maxY = float(p0.y < p1.y ? p1.y : p0.y);
    switch (direction) {
    case 0:
        // Along x from p0 to p1: for a side of 2000 the ends at -16384 and 16384 land 1000 to
        // either side of the centre.
        m = FGMatrix(fdx * kSquare, fdy * kSquare, 0.0f, 0.0f, cx, cy);
        break;
    case 1:
        // A quarter turn: the scales are 0 and the skews carry the sides, so the gradient axis
        // runs along y, from p0.y to p1.y.
        m = FGMatrix(0.0f, 0.0f, fdy * kSquare, -fdx * kSquare, cx, cy);
        break;
    case 2:
    case 3: {
        // Both diagonals use one scale for x and y, taken from the box's diagonal, so the axis
        // stays at 45 or 135 degrees whatever the box's proportions. A 3000 x 4000 box gives a
        // length of 5000, and the axis ends 2500 from the centre, far enough to span the box.
        float length = std::sqrt(float(dx) * float(dx) + float(dy) * float(dy));
        if (length == 0.0f)
            length = 1.0f;
        float s = length * kSquare;
        float a = direction == 2 ? kQuarterTurn : kThreeQuarterTurn;
        float c = s * std::cos(a);
        float n = s * std::sin(a);
        m = FGMatrix(c, c, n, -n, cx, cy);
        break;
    }
    case 4:
        // Directions 4 to 7 put the middle of the gradient on a corner. The doubled scale makes
        // half the square span a whole side: for a side of 2000, 16384 * 2 * 2000 / 32768 = 2000,
        // so the last colour falls on the opposite side.
        m = FGMatrix(2.0f * fdx * kSquare, 2.0f * fdy * kSquare, 0.0f, 0.0f, minX, minY);
        break;
    case 5:
        m = FGMatrix(2.0f * fdx * kSquare, 2.0f * fdy * kSquare, 0.0f, 0.0f, maxX, minY);
        break;
    case 6:
        m = FGMatrix(2.0f * fdx * kSquare, 2.0f * fdy * kSquare, 0.0f, 0.0f, minX, maxY);
        break;
    case 7:
        m = FGMatrix(2.0f * fdx * kSquare, 2.0f * fdy * kSquare, 0.0f, 0.0f, maxX, maxY);
        break;
    default:
        // An unknown direction keeps the prepared matrix.
        break;
    }
}

void FCFillStyle::addToShape(FGShape& shape, FGPoint const& p0, FGPoint const& p1) const
{
    FGFillStyle fitted;
    getBoxFGFillStyle(p0, p1, fitted);
    if (!shape.fillStyles.append(fitted))
        shape.incomplete = true;
    // Fill numbers count from 1, so the new count is the number of the fill just appended.
    shape.penFill0 = shape.fillStyles.count;
    shape.dirty = true;
}

void FCFillStyle::getFGFillStyle(FGPoint const& centre, int32_t radius, FGFillStyle& out) const
{
    out = movieFill;
    // The square's half width of 16384 lands on the radius: a radius of 8192 gives a scale of 0.5.
    // Direction plays no part here.
    float scale = float(radius) / 16384.0f;
    out.matrix.a = scale;
    out.matrix.d = scale;
    out.matrix.tx = float(centre.x);
    out.matrix.ty = float(centre.y);
}

FCColor FCFillStyle::getColorAt(unsigned t) const
{
    if (type == kFCFillSolid)
        return color;
    if (type != kFCFillLinear && type != kFCFillRadial)
        return FCColor(0, 0, 0, 255);
    // A count below 1 (set in memory, never read) acts as one stop.
    int n = usedStops() < 1 ? 1 : usedStops();
    // With a single stop this test and the next cover every t between them, so the search below
    // has at least two stops.
    if (t <= stopRatios[0])
        return stopColors[0];
    if (t >= stopRatios[n - 1])
        return stopColors[n - 1];
    int d = 1;
    // Stops at the last index at the latest, where t is already known to lie below the ratio. For
    // ratios 100 and 200 and t = 150, d stays 1 and the weight is 50 * 255 / 100 = 127.
    while (d < n - 1 && stopRatios[d] < t)
        ++d;
    // stopRatios[d - 1] < t <= stopRatios[d], so the span is not 0.
    unsigned w = (t - stopRatios[d - 1]) * 255 / unsigned(stopRatios[d] - stopRatios[d - 1]);
    return blend(stopColors[d - 1], stopColors[d], w % 256);
}

FCColor FCFillStyle::getAverageColor() const
{
    switch (type) {
    case kFCFillNone:
        return FCColor(0, 0, 0, 0);
    case kFCFillSolid:
        return color;
    case kFCFillBitmap:
        return FCColor(255, 0, 0, 255);
    case kFCFillLinear:
    case kFCFillRadial:
        break;
    default:
        return FCColor(0, 0, 0, 255);
    }
    int n = usedStops() < 1 ? 1 : usedStops();
    if (n == 1)
        return stopColors[0];
    // Trapezoids over (0, c0), every stop, (255, c[n-1]), in unsigned
    // 32-bit sums.
    uint32_t sum[4] = {0, 0, 0, 0};
    // Adds the area under one segment, per channel. Stops at the same ratio form a hard edge
    // without width and add nothing.
    auto add = [&sum](unsigned r0, FCColor const& c0, unsigned r1, FCColor const& c1) {
        if (r0 == r1)
            return;
        uint32_t span = uint32_t(r1) - uint32_t(r0);
        sum[0] += ((uint32_t(c0.red) + c1.red) * span) >> 1;
        sum[1] += ((uint32_t(c0.green) + c1.green) * span) >> 1;
        sum[2] += ((uint32_t(c0.blue) + c1.blue) * span) >> 1;
        sum[3] += ((uint32_t(c0.alpha) + c1.alpha) * span) >> 1;
    };
    // Starting at ratio 0 with the first stop's colour gives the flat stretch before that stop its
    // share of the mean.
    unsigned ratio = 0;
    FCColor previous = stopColors[0];
    for (int i = 0; i < n; ++i) {
        add(ratio, previous, stopRatios[i], stopColors[i]);
        ratio = stopRatios[i];
        previous = stopColors[i];
    }
    // Closes the axis with the last colour. White at 0 and black at 255 sum to (255 * 255) >> 1 =
    // 32512 per colour channel, which the division by 255 turns into 127; alpha comes out at 255.
    add(ratio, previous, 255, stopColors[n - 1]);
    return FCColor(uint8_t(sum[0] / 255), uint8_t(sum[1] / 255), uint8_t(sum[2] / 255), uint8_t(sum[3] / 255));
}

int FCFillStyle::isOpaque() const
{
    if (type == kFCFillSolid)
        return color.alpha == 255 ? 1 : 0;
    if (type == kFCFillLinear || type == kFCFillRadial) {
        for (int i = 0; i < usedStops(); ++i) {
            if (stopColors[i].alpha != 255)
                return 0;
        }
        return 1;
    }
    return type >= kFCFillBitmap ? 1 : 0;
}

void FCFillStyle::reverseGradient()
{
    if (type != kFCFillLinear && type != kFCFillRadial)
        return;
    int n = usedStops();
    // Writing in place would overwrite stops that are still to be read, so the result is built in
    // copies.
    FCColor colors[kMaxStops];
    uint8_t ratios[kMaxStops];
    for (int i = 0; i < n; ++i) {
        colors[i] = stopColors[n - 1 - i];
        // Order and position are both mirrored, which keeps the ratios non-decreasing: 0, 64, 255
        // become 0, 191, 255. movieFill keeps the old gradient until prepare.
        ratios[i] = uint8_t(255 - stopRatios[n - 1 - i]);
    }
    for (int i = 0; i < n; ++i) {
        stopColors[i] = colors[i];
        stopRatios[i] = ratios[i];
    }
}

// Uses the stops whatever the type; the direction is ignored and the gradient runs left to right.
ZBPicture* FCFillStyle::toPicture(int32_t width, int32_t height) const
{
    return fcGradientToPicture(usedStops(), stopColors, stopRatios, width, height);
}

void fcDrawRect(FGShape& shape, FGPoint const& p0, FGPoint const& p1, FCFillStyle const* fill,
                FCLineStyle const* line)
{
    bool outline = line && line->kind != 0 && line->width != 0;
    if (!fill || fill->type == kFCFillNone) {
        if (outline)
            shape.addRectFrame(p0, p1, line->width, line->movieFill);
        return;
    }
    if (outline) {
        FGFillStyle fitted;
        fill->getBoxFGFillStyle(p0, p1, fitted);
        shape.addFramedRect(p0, p1, line->width, fitted, line->movieFill);
        return;
    }
    // The fill is added first because this selects it in the pen for the rectangle that follows.
    fill->addToShape(shape, p0, p1);
    shape.addRect(p0, p1);
}

ZBPicture* fcGradientToPicture(int count, FCColor const* colors, uint8_t const* ratios, int32_t width,
                               int32_t height)
{
    if (count < 1 || count > FCFillStyle::kMaxStops || !colors || !ratios)
        return nullptr;
    bool opaque = true;
    for (int i = 0; i < count; ++i)
        opaque = opaque && colors[i].alpha == 255;
    ZBPicture* picture = ZBPicture::create(opaque ? kZBPictureRGB : kZBPictureRGBA, width, height);
    if (!picture)
        return nullptr;
    int bytes = opaque ? 3 : 4;
    unsigned char* row = picture->row(0);
    auto put = [row, bytes](int64_t x, FCColor const& c) {
        unsigned char* p = row + size_t(x) * size_t(bytes);
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
        if (bytes == 4)
            p[3] = c.alpha;
    };
    int64_t last = int64_t(width) - 1;
    // The row starts in the first colour: that paints the pixels before
    // the first stop, and pixels no stop reaches (stops sharing a pixel,
    // ratios out of order) never keep what the new block held.
    for (int64_t x = 0; x <= last; ++x)
        put(x, colors[0]);
    // Maps a ratio to a pixel, 0 to the first and 255 to the last. In a row of 100 pixels ratio
    // 128 gives 99 * 128 / 255 = 49.
    auto at = [last](uint8_t ratio) { return last * ratio / 255; };
    // The tail is painted before the segments, so a segment that shares pixels with it wins.
    if (ratios[count - 1] != 255) {
        for (int64_t x = at(ratios[count - 1]); x <= last; ++x)
            put(x, colors[count - 1]);
    }
    for (int i = 0; i + 1 < count; ++i) {
        int64_t a = at(ratios[i]);
        int64_t b = at(ratios[i + 1]);
        // Stops on one pixel have no run between them, and the division by b - a below would be by
        // zero.
        if (a == b)
            continue;
        FCColor const& ca = colors[i];
        FCColor const& cb = colors[i + 1];
        int64_t lo = a < b ? a : b;
        int64_t hi = a < b ? b : a;
        // Both ends are included, so neighbouring segments paint their shared pixel twice and the
        // later one decides. At a hard edge that pixel takes the colour of the stop that begins
        // the next segment.
        for (int64_t x = lo; x <= hi; ++x) {
            // (c_a (b - a) + (x - a)(c_b - c_a)) / (b - a), exact in 64 bits.
            auto channel = [&](int64_t va, int64_t vb) {
                // With out of order ratios b - a and x - a are both negative or zero, and the
                // quotient still lies between the two colours. For a = 0, b = 255, x = 64, from
                // 255 to 0: (255 * 255 - 64 * 255) / 255 = 191.
                return uint8_t((va * (b - a) + (x - a) * (vb - va)) / (b - a));
            };
            put(x, FCColor(channel(ca.red, cb.red), channel(ca.green, cb.green), channel(ca.blue, cb.blue),
                           channel(ca.alpha, cb.alpha)));
        }
    }
    // Every row equals the first, so the gradient is computed once and copied by the bytes its
    // pixels take.
    size_t rowBytes = size_t(width) * size_t(bytes);
    for (int32_t y = 1; y < height; ++y)
        memcpy(picture->row(y), row, rowBytes);
    return picture;
}

ZBPicture* fcTwoColorGradientToPicture(FCColor const& color0, uint8_t ratio0, FCColor const& color1,
                                       uint8_t ratio1, int32_t width, int32_t height)
{
    FCColor colors[2] = {color0, color1};
    uint8_t ratios[2] = {ratio0, ratio1};
    return fcGradientToPicture(2, colors, ratios, width, height);
}
