/*
 * Keeps the settings of an outline's shadow or glow and turns them into a short list of strokes to
 * draw beneath that outline. The setters, read and assignment change only the stored fields, while
 * prepare derives the shadow offset from angle and distance. It therefore has to run after such a
 * change and before getStrokes, which reports the offset as it stands. Kind decides which fields
 * count, both in comparison and in drawing.
 */
#include "chart/styles/effect_style.h"

#include <cmath>

#include "chart/styles/color_xform.h"
#include "io/stream.h"
#include "scene/float_to_int.h"

namespace {

constexpr int32_t kRecordVersion = 1;
constexpr float kDegree = 0.017453292f;

bool isShadow(int32_t kind)
{
    return kind == kFCEffectShadow || kind == kFCEffectHardShadow;
}

bool isGlow(int32_t kind)
{
    return kind == kFCEffectGlow || kind == kFCEffectHardGlow;
}

} // namespace

FCEffectStyle::FCEffectStyle()
    : kind(kFCEffectNone), color(0, 0, 0, 255), size(120), angle(45), distance(80), offsetX(0), offsetY(0)
{
}

// The delegated default constructor gives the offsets their 0, because the assignment leaves them
// out; a copied shadow needs its own prepare.
FCEffectStyle::FCEffectStyle(FCEffectStyle const& other) : FCEffectStyle()
{
    *this = other;
}

FCEffectStyle& FCEffectStyle::operator=(FCEffectStyle const& other)
{
    kind = other.kind;
    color = other.color;
    size = other.size;
    angle = other.angle;
    distance = other.distance;
    return *this;
}

int FCEffectStyle::isEqual(FCEffectStyle const& other) const
{
    // The offsets take no part, so a prepared style equals an unprepared one with the same
    // settings.
    if (this == &other)
        return 1;
    if (kind != other.kind)
        return 0;
    if (isShadow(kind))
        return color == other.color && size == other.size && angle == other.angle && distance == other.distance;
    if (isGlow(kind))
        return color == other.color && size == other.size;
    return 1;
}

void FCEffectStyle::prepare()
{
    if (!isShadow(kind))
        return;
    // With the defaults, angle 45 and distance 80, both offsets are 80 x 0.7071 = 56.57, rounded
    // to 57.
    float a = float(angle) * kDegree;
    float d = float(distance);
    offsetX = fgRoundFloat(d * std::cos(a));
    offsetY = fgRoundFloat(d * std::sin(a));
}

void FCEffectStyle::setNone()
{
    kind = kFCEffectNone;
}

void FCEffectStyle::setShadow(FCColor const& newColor, int32_t newSize, int32_t newAngle, int32_t newDistance)
{
    kind = kFCEffectShadow;
    color = newColor;
    size = newSize;
    angle = newAngle;
    distance = newDistance;
}

void FCEffectStyle::setShadow2(FCColor const& newColor, int32_t newSize, int32_t newAngle, int32_t newDistance)
{
    setShadow(newColor, newSize, newAngle, newDistance);
    // Must follow setShadow, which sets the soft kind.
    kind = kFCEffectHardShadow;
}

void FCEffectStyle::setGlow(FCColor const& newColor, int32_t newSize)
{
    kind = kFCEffectGlow;
    color = newColor;
    size = newSize;
}

void FCEffectStyle::setGlow2(FCColor const& newColor, int32_t newSize)
{
    kind = kFCEffectHardGlow;
    color = newColor;
    size = newSize;
}

void FCEffectStyle::setShadowSize(int32_t newSize)
{
    if (isShadow(kind))
        size = newSize;
}

void FCEffectStyle::copyValidKind(FCEffectStyle const& other)
{
    // An unknown kind in other leaves this style's kind in place, yet the four fields below are
    // still taken over.
    if (other.kind >= kFCEffectNone && other.kind <= kFCEffectHardGlow)
        kind = other.kind;
    color = other.color;
    size = other.size;
    angle = other.angle;
    distance = other.distance;
}

void FCEffectStyle::applyColorXForm(FCColorXForm& xform)
{
    // Runs for every kind, so a colour kept under kind none is recoloured too.
    color = xform.transform(color);
}

void FCEffectStyle::scale(float factor)
{
    // The offsets are not scaled here; they match the new distance only after another prepare.
    size = fcScaleSize(size, factor);
    distance = fcScaleSize(distance, factor);
}

void FCEffectStyle::collectBitmaps(ZBTArray<int>&) const {}

void FCEffectStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    zbWriteLE32(out, uint32_t(kind));
    fcWriteColor(out, color);
    zbWriteLE32(out, uint32_t(size));
    zbWriteLE32(out, uint32_t(angle));
    zbWriteLE32(out, uint32_t(distance));
}

void FCEffectStyle::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    // Everything goes into locals first, so a record that ends early leaves the style unchanged.
    int32_t newKind = 0, newSize = 0, newAngle = 0, newDistance = 0;
    FCColor newColor;
    if (!zbReadLE32(in, &newKind) || !fcReadColor(in, &newColor) || !zbReadLE32(in, &newSize)
        || !zbReadLE32(in, &newAngle) || !zbReadLE32(in, &newDistance))
        return;
    kind = newKind;
    color = newColor;
    size = newSize;
    angle = newAngle;
    distance = newDistance;
}

int FCEffectStyle::getStrokes(int32_t lineWidth, FCEffectStroke* strokes, int32_t* shiftX, int32_t* shiftY) const
{
    int64_t n = 0, total = 0;
    unsigned divisor = 1;
    int32_t moveX = 0, moveY = 0;
    switch (kind) {
    case kFCEffectShadow:
        n = 10;
        // Widened to 64 bits before multiplying, so a large size cannot overflow. A shadow's width
        // ignores lineWidth; a glow adds to it, so that it shows on both sides of the outline.
        total = int64_t(size) * 3;
        // Stroke i gets i / 90 of the colour's alpha: for alpha 255, from 2 for the first stroke
        // to 28 for the tenth. The hard kinds keep divisor 1 and so the full alpha.
        divisor = 90;
        moveX = offsetX;
        moveY = offsetY;
        break;
    case kFCEffectHardShadow:
        n = 1;
        total = size;
        moveX = offsetX;
        moveY = offsetY;
        break;
    case kFCEffectGlow:
        n = 10;
        total = int64_t(lineWidth) + int64_t(size) * 6;
        divisor = 90;
        break;
    case kFCEffectHardGlow:
        n = 1;
        total = int64_t(lineWidth) + int64_t(size) * 2;
        break;
    default:
        break;
    }
    if (shiftX)
        *shiftX = moveX;
    if (shiftY)
        *shiftY = moveY;
    // Stroke i is total (n - i + 1) / n wide: the widest is the faintest
    // and each narrower one lies over it a little more opaque. A width of
    // 0, or one equal to the stroke before, adds nothing.
    int count = 0;
    // Taking total off a running sum and dividing afresh keeps rounding errors from adding up. A
    // size 120 shadow has total 360 and gives widths 360, 324, 288 and so on to 36. With total 3
    // the quotients are 3, 2, 2, 2, 1, 1, 1, 0, 0, 0, so only strokes 1, 2 and 5 are stored.
    int64_t running = total * n;
    int64_t previous = -1;
    for (int64_t i = 1; i <= n; ++i) {
        int64_t w = running / n;
        running -= total;
        if (w == 0 || w == previous) {
            previous = w;
            continue;
        }
        previous = w;
        FCEffectStroke& s = strokes[count++];
        s.width = fcClampInt(w);
        // Alpha follows i, not count, so skipped strokes still advance the opacity.
        s.color = FCColor(color.red, color.green, color.blue, uint8_t(unsigned(i) * color.alpha / divisor));
    }
    return count;
}
