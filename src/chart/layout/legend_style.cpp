/*
 * Keeps the legend's look and passes the box work to the frame and the text work to the font when
 * it is prepared, recoloured, scaled, copied or stored. Assignment builds on the look copy and
 * adds the offsets and margins. Writing produces a single record layout, while reading also takes
 * older ones and converts them into the same members. Reading fills the object in place, so a
 * caller that wants defaults for absent fields must start from a fresh object.
 */
#include "chart/layout/legend_style.h"

#include "chart/layout/element_style_records.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_style.h"
#include "io/stream.h"

namespace {

// Both the number written and the highest one read accepts. The branch in read tests a literal 4,
// so raising this alone would send the new version down the path for versions 2 and 3.
constexpr int32_t kRecordVersion = 4;

// The legacy position word of versions 2 and 3: 0 hid the legend; the
// positions along the top and bottom edges laid the entries out in a row.
void applyLegacyPosition(FCLegendStyle& style, int32_t legacy)
{
    style.reverseOrder = false;
    if (legacy == 0) {
        style.visible = false;
        style.position = kFCLegendRight;
        style.horizontal = false;
        return;
    }
    style.visible = true;
    // Stored without a range check: a value outside the known positions is kept and gets the
    // column arrangement. For example, 9 gives a row, 7 a column.
    style.position = legacy;
    switch (legacy) {
    case kFCLegendTop:
    case kFCLegendBottom:
    case kFCLegendTopLeft:
    case kFCLegendTopRight:
    case kFCLegendBottomLeft:
    case kFCLegendBottomRight:
        style.horizontal = true;
        break;
    default:
        style.horizontal = false;
        break;
    }
}

} // namespace

FCLegendStyle::FCLegendStyle()
    : visible(true), position(kFCLegendRight), reverseOrder(false), horizontal(false), offsetX(0), offsetY(0),
      marginLeft(0), marginRight(0), marginTop(0), marginBottom(0), animKind(2), animStart(1.0f), animEnd(2.0f)
{
    frame.fill.type = kFCFillNone;
    frame.fill.color = FCColor(0xC0, 0xC0, 0xC0, 0xFF);
}

// The defaults come first because the assignment takes over only the frame's look; whatever that
// copy leaves out needs a starting value.
FCLegendStyle::FCLegendStyle(FCLegendStyle const& other) : FCLegendStyle()
{
    *this = other;
}

FCLegendStyle& FCLegendStyle::operator=(FCLegendStyle const& other)
{
    if (this == &other)
        return *this;
    copyStyle(other);
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    marginLeft = other.marginLeft;
    marginRight = other.marginRight;
    marginTop = other.marginTop;
    marginBottom = other.marginBottom;
    return *this;
}

void FCLegendStyle::copyStyle(FCLegendStyle const& other)
{
    if (this == &other)
        return;
    visible = other.visible;
    position = other.position;
    reverseOrder = other.reverseOrder;
    horizontal = other.horizontal;
    frame.copyStyle(other.frame);
    font = other.font;
    animKind = other.animKind;
    animStart = other.animStart;
    animEnd = other.animEnd;
}

void FCLegendStyle::prepare(FGLib* lib)
{
    frame.prepare(lib);
    font.prepare(lib);
}

int FCLegendStyle::getAnimTimes(float* start, float* end) const
{
    if (animKind == 1)
        return 0;
    *start = animStart;
    *end = animEnd;
    return 1;
}

void FCLegendStyle::applyColorXForm(FCColorXForm& xform)
{
    frame.applyColorXForm(xform);
    xform.applyToFont(font);
}

void FCLegendStyle::scale(float factor)
{
    font.scale(factor);
    frame.scale(factor);
    // By the rule in the header, halving 15 gives 8 (7.5 + 0.5), but halving -15 gives -7 (-7.5 +
    // 0.5, truncated).
    offsetX = fcScaleOffset(offsetX, factor);
    offsetY = fcScaleOffset(offsetY, factor);
}

void FCLegendStyle::collectFonts(FCFontList& fonts) const
{
    fonts.add(font);
}

void FCLegendStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    frame.collectBitmaps(bitmaps);
}

void FCLegendStyle::write(ZBOutStreamBase& out) const
{
    // The order of fields from here on must match the version 4 branch of read, since nothing in
    // the record names them.
    zbWriteLE32(out, kRecordVersion);
    fcWriteFlag(out, visible);
    zbWriteLE32(out, static_cast<uint32_t>(position));
    fcWriteFlag(out, reverseOrder);
    fcWriteFlag(out, horizontal);
    frame.write(out);
    font.write(out);
    fcWriteAnimation(out, animKind, animStart, animEnd);
    // The cast keeps the bit pattern, so a negative offset survives: -20 goes out as FFFFFFEC and
    // reads back as -20.
    zbWriteLE32(out, static_cast<uint32_t>(offsetX));
    zbWriteLE32(out, static_cast<uint32_t>(offsetY));
}

void FCLegendStyle::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    int32_t version = 0;
    if (!zbReadLE32(in, &version))
        return;
    if (version < 1 || version > kRecordVersion) {
        in.setError(kZBOSMalformed);
        return;
    }
    if (version == 1)
        return;

    if (version == 4) {
        int32_t newPosition = 0;
        if (!fcReadFlag(in, &visible) || !zbReadLE32(in, &newPosition))
            return;
        position = newPosition;
        if (!fcReadFlag(in, &reverseOrder) || !fcReadFlag(in, &horizontal))
            return;
        frame.read(in);
        // The frame's read returns no result, so the stream's status is the only sign that it
        // failed.
        if (!in.isOK())
            return;
        font.read(in);
        if (!in.isOK() || !fcReadAnimation(in, &animKind, &animStart, &animEnd))
            return;
        // Both offsets are read before either is stored, so a failure on the second leaves the old
        // pair intact.
        int32_t x = 0, y = 0;
        if (!zbReadLE32(in, &x) || !zbReadLE32(in, &y))
            return;
        offsetX = x;
        offsetY = y;
        return;
    }

    // Versions 2 and 3 stored the box as a border line and a background.
    int32_t legacy = 0;
    if (!zbReadLE32(in, &legacy))
        return;
    // Takes effect before the rest is read: a later failure leaves the converted position with the
    // old frame and font.
    applyLegacyPosition(*this, legacy);
    FCLineStyle border;
    FCFillStyle background;
    border.read(in);
    if (!in.isOK())
        return;
    background.read(in);
    if (!in.isOK())
        return;
    frame.setFromLineFill(border, background);
    font.read(in);
    if (!in.isOK())
        return;
    // Version 2 has no animation fields, so the object's current animation stays.
    if (version == 3 && !fcReadAnimation(in, &animKind, &animStart, &animEnd))
        return;
    // The older records carry no offsets; zero keeps those of an earlier look from shifting the
    // legend.
    offsetX = 0;
    offsetY = 0;
}
