/*
 * Turns a marker's kind, outline, fill and size into a small vector shape centred on the origin,
 * and copies, compares, scales and stores those settings. outlineShown and fillShown decide which
 * paints take part in drawing and in the average colour. createShape relies on the movie line and
 * movie fill prepared beforehand by the owner: it selects a paint as the shape's pen, then adds
 * the edges drawn with it. drawsShape answers from the same conditions without building anything,
 * so a change to one has to be matched in the other.
 */
#include "chart/styles/marker_style.h"

#include <cmath>

#include "base/double_convert.h"
#include "chart/styles/color_xform.h"
#include "io/stream.h"
#include "scene/float_to_int.h"
#include "scene/library.h"
#include "scene/shape.h"

namespace {

constexpr int32_t kRecordVersion = 1;
constexpr int32_t kDefaultSize = 80;
constexpr int32_t kOutlineWidth = 20;
// The arms of the crosses reach at least this far from the centre, however
// wide the outline is against the size.
constexpr int64_t kMinCrossArm = 20;

void appendLine(FGShape& shape, FGLineStyle const& line)
{
    if (!shape.lineStyles.append(line))
        shape.incomplete = true;
    // Style indices count from 1, with 0 for no style, so the new count is the index of the line
    // just appended, and edges added from here on use it.
    shape.penLine = shape.lineStyles.count;
    shape.dirty = true;
}

void appendFill(FGShape& shape, FGFillStyle const& fill)
{
    if (!shape.fillStyles.append(fill))
        shape.incomplete = true;
    shape.penFill0 = shape.fillStyles.count;
    shape.dirty = true;
}

// A closed path through the points (x, y pairs, in multiples of s) and back
// to the first; edges of no length are skipped unless the shape keeps them.
void addPath(FGShape& shape, int64_t s, int const (*points)[2], int n)
{
    // The modulo closes the path: with n = 4, i = 3 joins point 3 to point 0.
    for (int i = 0; i < n; ++i) {
        int const* a = points[i];
        int const* b = points[(i + 1) % n];
        shape.addEdge(fcPointAt(a[0] * s, a[1] * s), fcPointAt(b[0] * s, b[1] * s));
    }
}

// One stroke from (xa, ya) to (xb, yb), added even when it has no length.
void addStroke(FGShape& shape, int64_t xa, int64_t ya, int64_t xb, int64_t yb)
{
    shape.addLine(fcPointAt(xa, ya), fcPointAt(xb, yb));
}

// Unit corners that addPath multiplies by the size: at size 80 the diamond's first edge runs from
// (80, 0) to (0, 80).
constexpr int kDiamond[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
constexpr int kSquare[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
constexpr int kTriangleUp[3][2] = {{0, -1}, {-1, 1}, {1, 1}};
constexpr int kTriangleDown[3][2] = {{0, 1}, {1, -1}, {-1, -1}};

} // namespace

FCMarkerStyle::FCMarkerStyle() : kind(kFCMarkerCircle), size(kDefaultSize), restyle(false)
{
    outline.color = FCColor(0xE0, 0, 0, 255);
    outline.width = kOutlineWidth;
    fill.type = kFCFillSolid;
    fill.color = FCColor(255, 255, 0, 255);
}

// Built on the default constructor because assignment leaves restyle alone: a copy starts with it
// false, whatever other holds.
FCMarkerStyle::FCMarkerStyle(FCMarkerStyle const& other) : FCMarkerStyle()
{
    *this = other;
}

FCMarkerStyle::~FCMarkerStyle() {}

FCMarkerStyle& FCMarkerStyle::operator=(FCMarkerStyle const& other)
{
    copyStyle(other);
    return *this;
}

void FCMarkerStyle::copyStyle(FCMarkerStyle const& other)
{
    kind = other.kind;
    outline = other.outline;
    fill = other.fill;
    size = other.size;
}

int FCMarkerStyle::isEqual(FCMarkerStyle const& other) const
{
    if (kind != other.kind)
        return 0;
    if (kind == kFCMarkerNone)
        return 1;
    return outline.isEqual(other.outline) && fill.isEqual(other.fill) && size == other.size ? 1 : 0;
}

bool FCMarkerStyle::outlineShown() const
{
    return outline.kind != 0 && outline.width != 0;
}

bool FCMarkerStyle::fillShown() const
{
    return fill.type != kFCFillNone;
}

int FCMarkerStyle::getAverageColor(FCColor& out) const
{
    if (kind == kFCMarkerNone)
        return 0;
    // A shown fill decides alone: with alpha 0 the result is 0 without a look at the outline, and
    // out has been written by then.
    if (fillShown()) {
        out = fill.getAverageColor();
        return out.alpha != 0 ? 1 : 0;
    }
    if (outlineShown()) {
        out = outline.color;
        return out.alpha != 0 ? 1 : 0;
    }
    return 0;
}

void FCMarkerStyle::applyColorXForm(FCColorXForm& xform)
{
    xform.applyToLine(outline);
    xform.applyToFill(fill);
}

void FCMarkerStyle::scale(float factor)
{
    outline.scale(factor);
    // A marker scaled down to nothing would vanish from the chart; two
    // twips keep a dot.
    int32_t scaled = fgFloatToInt(float(size) * factor + 0.5f);
    if (scaled == 0 && size != 0)
        scaled = size > 0 ? 2 : -2;
    size = scaled;
}

void FCMarkerStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    fill.collectBitmaps(bitmaps);
}

void FCMarkerStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    zbWriteLE32(out, uint32_t(kind));
    outline.write(out);
    fill.write(out);
    zbWriteLE32(out, uint32_t(size));
}

void FCMarkerStyle::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    int32_t newKind = 0;
    // Read into a local first, so a stream that ends here leaves the old kind in place; the size
    // below is handled the same way.
    if (!zbReadLE32(in, &newKind))
        return;
    kind = newKind;
    outline.read(in);
    fill.read(in);
    if (!in.isOK())
        return;
    int32_t newSize = 0;
    if (zbReadLE32(in, &newSize))
        size = newSize;
}

FGShape* FCMarkerStyle::createShape(FGLib* lib) const
{
    bool lineShows = outlineShown();
    bool fillShows = fillShown();
    // Tested before newShape, so a marker with neither outline nor fill leaves no empty shape in
    // the library.
    if (kind == kFCMarkerNone || (!lineShows && !fillShows) || !lib)
        return nullptr;
    FGShape* shape = lib->newShape();
    if (!shape)
        return nullptr;
    // The library keeps its own reference; this one is the caller's.
    shape->addRef();
    // 64 bits wide, so that -s and the products in addPath cannot overflow for any 32-bit size.
    int64_t s = size;

    switch (kind) {
    case kFCMarkerCircle:
    case kFCMarkerDiamond:
    case kFCMarkerSquare:
    case kFCMarkerTriangleUp:
    case kFCMarkerTriangleDown:
        if (lineShows)
            appendLine(*shape, outline.movieLine);
        // The fill as prepared: its matrix is not fitted to the marker.
        if (fillShows)
            appendFill(*shape, fill.movieFill);
        if (kind == kFCMarkerCircle)
            shape->addCircle(FGPoint(0, 0), size);
        else if (kind == kFCMarkerDiamond)
            addPath(*shape, s, kDiamond, 4);
        else if (kind == kFCMarkerSquare)
            addPath(*shape, s, kSquare, 4);
        else if (kind == kFCMarkerTriangleUp)
            addPath(*shape, s, kTriangleUp, 3);
        else
            addPath(*shape, s, kTriangleDown, 3);
        break;

    case kFCMarkerDiagonalCross:
    case kFCMarkerUprightCross:
    case kFCMarkerStar: {
        // The square is added before a line style is selected, so it gets no outline; the strokes
        // follow with the fill pen set back to 0, so they bound no filled area.
        if (fillShows) {
            appendFill(*shape, fill.movieFill);
            addPath(*shape, s, kSquare, 4);
        }
        if (!lineShows)
            break;
        appendLine(*shape, outline.movieLine);
        shape->penFill0 = 0;
        // The arms stop one outline width short of the square's edge: size 80 and width 20 give c
        // = 60, while size 30 would give 10 and is raised to 20.
        int64_t c = s - int64_t(outline.width);
        if (c < kMinCrossArm)
            c = kMinCrossArm;
        if (kind == kFCMarkerDiagonalCross) {
            addStroke(*shape, c, c, -c, -c);
            addStroke(*shape, -c, c, c, -c);
            break;
        }
        addStroke(*shape, 0, c, 0, -c);
        addStroke(*shape, -c, 0, c, 0);
        if (kind == kFCMarkerStar) {
            // Gives the star's diagonal arms the length of its upright ones: c = 60 gives 60 /
            // 1.414 = 42.4 along x and y, so k = 42. The plain diagonal cross uses c itself on
            // both axes and reaches farther.
            int64_t k = zbDoubleToInt64(double(c) / std::sqrt(2.0) + 0.5);
            if (k < 1)
                k = 1;
            addStroke(*shape, k, k, -k, -k);
            addStroke(*shape, -k, k, k, -k);
        }
        break;
    }

    case kFCMarkerTickRight:
    case kFCMarkerBar:
    case kFCMarkerTickLeft:
        if (!lineShows)
            break;
        appendLine(*shape, outline.movieLine);
        if (kind == kFCMarkerTickRight)
            shape->addEdge(FGPoint(0, 0), fcPointAt(s, 0));
        else if (kind == kFCMarkerBar)
            shape->addEdge(fcPointAt(-s, 0), fcPointAt(s, 0));
        else
            shape->addEdge(FGPoint(0, 0), fcPointAt(-s, 0));
        break;

    default:
        break;
    }
    return shape;
}

bool FCMarkerStyle::drawsShape() const
{
    bool lineShows = outlineShown();
    bool fillShows = fillShown();
    switch (kind) {
    case kFCMarkerCircle:
    case kFCMarkerDiamond:
    case kFCMarkerSquare:
    case kFCMarkerTriangleUp:
    case kFCMarkerTriangleDown:
        // A size of 0 puts every corner at the centre.
        return (lineShows || fillShows) && size != 0;
    case kFCMarkerDiagonalCross:
    case kFCMarkerUprightCross:
    case kFCMarkerStar:
        // The strokes are added even when they have no length.
        return lineShows || (fillShows && size != 0);
    case kFCMarkerTickRight:
    case kFCMarkerBar:
    case kFCMarkerTickLeft:
        // Ticks and the bar go through addEdge, which skips an edge of no length, so a size of 0
        // draws nothing here, unlike the crosses.
        return lineShows && size != 0;
    default:
        return false;
    }
}
