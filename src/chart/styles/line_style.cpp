#include "chart/styles/line_style.h"

#include <cmath>

#include "io/stream.h"
#include "scene/float_to_int.h"
#include "scene/shape.h"

namespace {

constexpr int32_t kRecordVersion = 1;

// Dash patterns in line widths, kinds 1-8: period (dash and gap), dash.
constexpr int kDashPeriod[8] = {8, 4, 2, 4, 6, 8, 8, 4};
constexpr int kDashLength[8] = {4, 2, 1, 1, 1, 1, 6, 3};

// Arrow head lengths and widths in hundredths of the head's unit vector.
constexpr int kArrowSizes[3] = {150, 200, 300};
// Below this length (twips) the last segment is too short to give the
// arrow its direction, and earlier segments are asked.
constexpr float kArrowMinDirection = 40.0f;

// The pattern of a dashed band in band widths: twice the line pattern,
// without the allowance for round caps; kinds the table does not know
// dash as 4 and 2.
void bandPattern(int kind, int64_t* period, int64_t* dash)
{
    if (kind >= 1 && kind <= 8) {
        *period = 2 * kDashPeriod[kind - 1];
        *dash = 2 * kDashLength[kind - 1];
    } else {
        *period = 4;
        *dash = 2;
    }
}

int arrowEntry(int index)
{
    return kArrowSizes[index < 0 ? 0 : index > 2 ? 2 : index];
}

} // namespace

void fcGetDashPattern(int kind, int* period, int* dash)
{
    if (kind < 1 || kind > 8)
        return;
    *period = kDashPeriod[kind - 1];
    *dash = kDashLength[kind - 1];
}

// --- FCLineStyle ------------------------------------------------------------

FCLineStyle::FCLineStyle() : kind(1), color(0, 0, 0, 255), width(20) {}

FCLineStyle::FCLineStyle(FCLineStyle const& other) : FCLineStyle()
{
    *this = other;
}

FCLineStyle::~FCLineStyle() {}

FCLineStyle& FCLineStyle::operator=(FCLineStyle const& other)
{
    kind = other.kind;
    color = other.color;
    width = other.width;
    movieLine = other.movieLine;
    movieFill = other.movieFill;
    return *this;
}

int FCLineStyle::isEqual(FCLineStyle const& other) const
{
    if (kind != other.kind)
        return 0;
    if (kind == 1 && (color != other.color || width != other.width))
        return 0;
    return 1;
}

void FCLineStyle::scale(float factor)
{
    width = fcScaleSize(width, factor);
}

void FCLineStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    zbWriteLE32(out, uint32_t(kind));
    fcWriteColor(out, color);
    zbWriteLE32(out, uint32_t(width));
}

void FCLineStyle::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    int32_t newKind = 0, newWidth = 0;
    FCColor newColor;
    if (!zbReadLE32(in, &newKind) || !fcReadColor(in, &newColor) || !zbReadLE32(in, &newWidth))
        return;
    kind = newKind;
    color = newColor;
    width = newWidth;
}

void FCLineStyle::prepare(FGLib*)
{
    if (kind == 0)
        return;
    movieLine.width = width;
    movieLine.red = color.red;
    movieLine.green = color.green;
    movieLine.blue = color.blue;
    movieLine.alpha = color.alpha;
    movieFill = FGFillStyle();
    movieFill.type = FGFillStyle::kSolid;
    movieFill.red = color.red;
    movieFill.green = color.green;
    movieFill.blue = color.blue;
    movieFill.alpha = color.alpha;
}

void FCLineStyle::dashPolyline(ZBTArray<FGPoint>& segments, int dashKind) const
{
    // A kind without a pattern or a width below 1 would give dashes and
    // gaps of no length, and the walk below would never advance.
    if (dashKind < 1 || dashKind > 8 || width <= 0)
        return;
    int period = 0, dash = 0;
    fcGetDashPattern(dashKind, &period, &dash);
    int64_t w = width;
    // The dash leaves half a width for the caps; both stay at least 1.
    int64_t dashTwips = w * dash - w / 2;
    float dashLength = float(dashTwips);
    float gapLength = float(w * period - dashTwips);

    ZBTArray<FGPoint> out;
    bool failed = false;
    auto emit = [&](FGPoint const& a, FGPoint const& b) {
        if (!out.append(a) || !out.append(b))
            failed = true;
    };

    bool inDash = true;
    float remaining = dashLength;
    bool havePrevious = false;
    FGPoint previousEnd;
    int pairs = segments.count / 2;
    for (int k = 0; k < pairs && !failed; ++k) {
        FGPoint p = segments.data[2 * k];
        FGPoint q = segments.data[2 * k + 1];
        if (p == q)
            continue;
        if (havePrevious && p != previousEnd) {
            inDash = true;
            remaining = dashLength;
        }
        float dx = float(int64_t(q.x) - p.x);
        float dy = float(int64_t(q.y) - p.y);
        float length = std::sqrt(dx * dx + dy * dy);
        float ux = dx / length;
        float uy = dy / length;
        float cx = float(p.x);
        float cy = float(p.y);
        FGPoint start = p;
        bool stalled = false;
        // A switch that would fall less than one twip before the end is
        // carried into the next segment.
        while (remaining + 1.0f <= length) {
            cx += remaining * ux;
            cy += remaining * uy;
            FGPoint x(fgFloatToInt(cx), fgFloatToInt(cy));
            float consumed = remaining;
            if (inDash) {
                emit(start, x);
                inDash = false;
                remaining = gapLength;
            } else {
                inDash = true;
                remaining = dashLength;
            }
            // On a segment millions of twips long a short dash no longer
            // changes the single-precision length: the rest of the segment
            // is drawn in the current state instead of looping for ever.
            if (consumed > 0.0f && !(length - consumed < length)) {
                stalled = true;
                start = x;
                break;
            }
            length -= consumed;
            start = x;
        }
        if (inDash)
            emit(start, q);
        if (stalled) {
            inDash = true;
            remaining = dashLength;
        } else {
            remaining -= length;
        }
        previousEnd = q;
        havePrevious = true;
    }
    if (failed)
        return;
    // The dashes replace the segments; the old storage goes.
    segments.clear();
    segments.data = out.data;
    segments.count = out.count;
    segments.capacity = out.capacity;
    out.data = nullptr;
    out.count = 0;
    out.capacity = 0;
}

void FCLineStyle::addArrowHead(ZBTArray<FGPoint>& segments, int, int scale, int lengthIndex, int widthIndex) const
{
    int pairs = segments.count / 2;
    if (pairs == 0)
        return;
    FGPoint end = segments.data[2 * pairs - 1];
    // The direction comes from the last segment long enough to show it,
    // walking back no further than the second pair; a lone pair serves
    // itself whatever its length.
    int k = pairs - 1;
    float dx = 0.0f, dy = 0.0f, length = 0.0f;
    for (;;) {
        FGPoint from = segments.data[2 * k];
        dx = float(int64_t(end.x) - from.x);
        dy = float(int64_t(end.y) - from.y);
        length = std::sqrt(dx * dx + dy * dy);
        if (length >= kArrowMinDirection || k <= 1)
            break;
        --k;
    }
    if (length < 1.0f)
        return;
    float f = 200.0f / length;
    float vx = dx * f * (float(width) / 20.0f) * float(scale) / 500.0f;
    float vy = dy * f * (float(width) / 20.0f) * float(scale) / 500.0f;
    float l = float(arrowEntry(lengthIndex)) / 100.0f;
    float h = float(arrowEntry(widthIndex)) / 100.0f * 0.5f;
    float bx = float(end.x) - l * vx;
    float by = float(end.y) - l * vy;
    FGPoint p1(fgFloatToInt(bx + h * vy), fgFloatToInt(by - h * vx));
    FGPoint p2(fgFloatToInt(bx - h * vy), fgFloatToInt(by + h * vx));
    int before = segments.count;
    if (!segments.append(end) || !segments.append(p1) || !segments.append(end) || !segments.append(p2))
        segments.count = before; // half an arrow is worse than none
}

// --- FCLineStyle2 -----------------------------------------------------------

FCLineStyle2::FCLineStyle2() : width(20)
{
    fill.type = kFCFillSolid;
    fill.color = FCColor(0, 0, 0, 255);
}

FCLineStyle2::FCLineStyle2(FCLineStyle2 const& other) : FCLineStyle2()
{
    *this = other;
}

FCLineStyle2::~FCLineStyle2() {}

FCLineStyle2& FCLineStyle2::operator=(FCLineStyle2 const& other)
{
    fill = other.fill;
    width = other.width;
    movieLine = other.movieLine;
    return *this;
}

void FCLineStyle2::set(FCFillStyle const& newFill, int32_t newWidth)
{
    fill = newFill;
    width = newWidth;
}

int FCLineStyle2::isEqual(FCLineStyle2 const& other) const
{
    return width == other.width && fill.isEqual(other.fill) ? 1 : 0;
}

void FCLineStyle2::scale(float factor)
{
    width = fcScaleSize(width, factor);
}

void FCLineStyle2::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    zbWriteLE32(out, uint32_t(width));
    fill.write(out);
}

void FCLineStyle2::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    int32_t newWidth = 0;
    if (!zbReadLE32(in, &newWidth))
        return;
    width = newWidth;
    fill.read(in);
}

void FCLineStyle2::prepare(FGLib* lib)
{
    FCColor c = fill.type == kFCFillSolid ? fill.color : fill.stopColors[0];
    movieLine.width = width;
    movieLine.red = c.red;
    movieLine.green = c.green;
    movieLine.blue = c.blue;
    movieLine.alpha = c.alpha;
    fill.prepare(lib);
}

void FCLineStyle2::addBand(bool vertical, int64_t a0, int64_t a1, int64_t from, int64_t to, int dashKind,
                           int64_t low, int64_t high, FGShape& shape) const
{
    auto rect = [&](int64_t b0, int64_t b1) {
        if (vertical)
            shape.addRect(fcPointAt(a0, b0), fcPointAt(a1, b1));
        else
            shape.addRect(fcPointAt(b0, a0), fcPointAt(b1, a1));
    };
    // A band without width has no pattern to step by: it is drawn solid.
    if (dashKind == 0 || width <= 0) {
        rect(from, to);
        return;
    }
    int64_t period = 0, dash = 0;
    bandPattern(dashKind, &period, &dash);
    int64_t step = period * width;
    int64_t on = dash * width - 1;
    // The pattern keeps its phase from 'from'; the first dash cut is the
    // last one starting at or before low (a dash ends before the next
    // starts), the last the one starting at or before high.
    int64_t first = from;
    if (low > from)
        first = from + (low - from) / step * step;
    for (int64_t b = first; b < to && b <= high; b += step)
        rect(b, b + on < to ? b + on : to);
}

void FCLineStyle2::drawVLine(int32_t x, int32_t y0, int32_t y1, int dashKind, FGRect const& visible,
                             FGShape& shape) const
{
    int64_t e = width / 2;
    int64_t h = int64_t(width) - e - 1;
    fill.addToShape(shape, fcPointAt(x - e, y0), fcPointAt(x + h, y1));
    addBand(true, x - e, x + h, y0, y1, dashKind, visible.ymin, visible.ymax, shape);
}

void FCLineStyle2::drawHLine(int32_t y, int32_t x0, int32_t x1, int dashKind, FGRect const& visible,
                             FGShape& shape) const
{
    int64_t e = width / 2;
    int64_t h = int64_t(width) - e - 1;
    fill.addToShape(shape, fcPointAt(x0, y - e), fcPointAt(x1, y + h));
    addBand(false, y - e, y + h, x0, x1, dashKind, visible.xmin, visible.xmax, shape);
}

void FCLineStyle2::drawVLines(ZBTArray<int> const& lines, int32_t y0, int32_t y1, int dashKind,
                              FGRect const& visible, FGShape& shape) const
{
    int n = lines.count / 3;
    if (n == 0)
        return;
    int64_t e = width / 2;
    int64_t h = int64_t(width) - e - 1;
    int32_t minX = lines.data[0], maxX = lines.data[0];
    for (int i = 1; i < n; ++i) {
        int32_t x = lines.data[3 * i];
        minX = x < minX ? x : minX;
        maxX = x > maxX ? x : maxX;
    }
    fill.addToShape(shape, fcPointAt(minX - e, y0), fcPointAt(maxX + h, y1));
    for (int i = 0; i < n; ++i) {
        int64_t x = lines.data[3 * i];
        int32_t ya = lines.data[3 * i + 1], yb = lines.data[3 * i + 2];
        addBand(true, x - e, x + h, ya < yb ? ya : yb, ya < yb ? yb : ya, dashKind, visible.ymin, visible.ymax,
                shape);
    }
}

void FCLineStyle2::drawHLines(ZBTArray<int> const& lines, int32_t x0, int32_t x1, int dashKind,
                              FGRect const& visible, FGShape& shape) const
{
    int n = lines.count / 3;
    if (n == 0)
        return;
    int64_t e = width / 2;
    int64_t h = int64_t(width) - e - 1;
    int32_t minY = lines.data[0], maxY = lines.data[0];
    for (int i = 1; i < n; ++i) {
        int32_t y = lines.data[3 * i];
        minY = y < minY ? y : minY;
        maxY = y > maxY ? y : maxY;
    }
    fill.addToShape(shape, fcPointAt(x0, minY - e), fcPointAt(x1, maxY + h));
    for (int i = 0; i < n; ++i) {
        int64_t y = lines.data[3 * i];
        int32_t xa = lines.data[3 * i + 1], xb = lines.data[3 * i + 2];
        addBand(false, y - e, y + h, xa < xb ? xa : xb, xa < xb ? xb : xa, dashKind, visible.xmin, visible.xmax,
                shape);
    }
}

void fcDrawHLine(FGShape& shape, FGPoint const& point, int32_t length, FCLineStyle2 const& line)
{
    if (length == 0)
        return;
    int64_t x = point.x, y = point.y, a = length;
    if (a < 0) {
        x = x + a + 1;
        a = -a;
    }
    int64_t d = line.width;
    int64_t e = d / 2;
    int64_t h = d - e - 1;
    fcDrawRect(shape, fcPointAt(x - h, y - h), fcPointAt(x + a - 1 + e, y + e), &line.fill, nullptr);
}

void fcDrawVLine(FGShape& shape, FGPoint const& point, int32_t length, FCLineStyle2 const& line)
{
    if (length == 0)
        return;
    int64_t x = point.x, y = point.y, a = length;
    if (a < 0) {
        y = y + a + 1;
        a = -a;
    }
    int64_t d = line.width;
    int64_t e = d / 2;
    int64_t h = d - e - 1;
    fcDrawRect(shape, fcPointAt(x - e, y - e), fcPointAt(x + h, y + a - 1 + h), &line.fill, nullptr);
}
