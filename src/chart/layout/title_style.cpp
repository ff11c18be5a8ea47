/*
 * Holds the look of the title block and carries it through copying, color changes, scaling and a
 * versioned binary record. Writing produces the newest record version, while reading takes
 * versions 1 to 5 and fills in fields the older ones lack. The margins in the same object are
 * results of the title's layout, so they are neither scaled nor written.
 */
#include "chart/layout/title_style.h"

#include "chart/layout/element_style_records.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/line_style.h"
#include "io/stream.h"
#include "io/string_records.h"

namespace {

// Reading rejects any version above this one, so a change to the fields written needs a higher
// number here and a branch in read for the version it replaces.
constexpr int32_t kRecordVersion = 5;
constexpr int32_t kTitleSize = 280;
constexpr int32_t kSubtitleSize = 160;
constexpr int32_t kHInsetPercent = 50;

// What versions 1 to 3 did not store: the subtitle in the title's font at
// 8/14 of its size (280 gives 160), no box, and the default placement.
void applyTitleOnlyDefaults(FCTitleStyle& style)
{
    style.frame.setNone();
    style.subtitleFont = style.titleFont;
    // In 64 bits: a stored size near the int range must not overflow.
    style.subtitleFont.size = static_cast<int32_t>(int64_t(style.titleFont.size) * 8 / 14);
    style.alignment = kFCTitleCentered;
    style.position = kFCTitleTop;
    style.outsideChart = false;
    style.hInsetPercent = kHInsetPercent;
    style.extraWidth = 0;
    style.extraHeight = 0;
    style.offsetX = 0;
    style.offsetY = 0;
}

} // namespace

FCTitleStyle::FCTitleStyle()
    : position(kFCTitleTop), alignment(kFCTitleCentered), outsideChart(false), hInsetPercent(kHInsetPercent),
      vInsetPercent(30), extraWidth(0), extraHeight(0), offsetX(0), offsetY(0), marginLeft(0), marginRight(0),
      marginTop(0), marginBottom(0), animKind(2), animStart(1.0f), animEnd(1.5f)
{
    frame.setNone();
    titleFont.size = kTitleSize;
    subtitleFont.size = kSubtitleSize;
}

FCTitleStyle::FCTitleStyle(FCTitleStyle const& other) : FCTitleStyle()
{
    *this = other;
}

FCTitleStyle& FCTitleStyle::operator=(FCTitleStyle const& other)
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

// Leaves out the offsets and margins, which assignment adds, so taking over another style's look
// keeps the title where it was moved.
void FCTitleStyle::copyStyle(FCTitleStyle const& other)
{
    if (this == &other)
        return;
    frame.copyStyle(other.frame);
    titleFont = other.titleFont;
    subtitleFont = other.subtitleFont;
    position = other.position;
    alignment = other.alignment;
    outsideChart = other.outsideChart;
    hInsetPercent = other.hInsetPercent;
    vInsetPercent = other.vInsetPercent;
    extraWidth = other.extraWidth;
    extraHeight = other.extraHeight;
    animKind = other.animKind;
    animStart = other.animStart;
    animEnd = other.animEnd;
}

void FCTitleStyle::prepare(FGLib* lib)
{
    frame.prepare(lib);
    titleFont.prepare(lib);
    subtitleFont.prepare(lib);
}

// For kind 1 the two outputs stay untouched, so a caller must test the result before using them.
int FCTitleStyle::getAnimTimes(float* start, float* end) const
{
    if (animKind == 1)
        return 0;
    *start = animStart;
    *end = animEnd;
    return 1;
}

void FCTitleStyle::applyColorXForm(FCColorXForm& xform)
{
    frame.applyColorXForm(xform);
    xform.applyToFont(titleFont);
    xform.applyToFont(subtitleFont);
}

// The insets are percentages of the title size and follow the scaled font by themselves: 50
// percent is 140 at size 280 and 280 at size 560. Scaling them too would count the factor twice.
void FCTitleStyle::scale(float factor)
{
    frame.scale(factor);
    titleFont.scale(factor);
    subtitleFont.scale(factor);
    extraWidth = fcScaleOffset(extraWidth, factor);
    extraHeight = fcScaleOffset(extraHeight, factor);
    offsetX = fcScaleOffset(offsetX, factor);
    offsetY = fcScaleOffset(offsetY, factor);
}

void FCTitleStyle::collectFonts(FCFontList& fonts) const
{
    fonts.add(titleFont);
    fonts.add(subtitleFont);
}

void FCTitleStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    frame.collectBitmaps(bitmaps);
}

// The order here is the order in which read takes a version 5 record; neither can change alone.
void FCTitleStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    frame.write(out);
    titleFont.write(out);
    subtitleFont.write(out);
    zbWriteLE32(out, static_cast<uint32_t>(position));
    zbWriteLE32(out, static_cast<uint32_t>(alignment));
    fcWriteFlag(out, outsideChart);
    zbWriteLE32(out, static_cast<uint32_t>(hInsetPercent));
    zbWriteLE32(out, static_cast<uint32_t>(vInsetPercent));
    zbWriteLE32(out, static_cast<uint32_t>(extraWidth));
    zbWriteLE32(out, static_cast<uint32_t>(extraHeight));
    fcWriteAnimation(out, animKind, animStart, animEnd);
    zbWriteLE32(out, static_cast<uint32_t>(offsetX));
    zbWriteLE32(out, static_cast<uint32_t>(offsetY));
}

// Fields are set as they are read, so a stream that fails midway leaves the earlier ones changed;
// the caller has to look at the stream's state.
void FCTitleStyle::read(ZBInStreamBase& in)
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

    if (version <= 3) {
        // The first records held a text of their own before the font; no
        // one reads it any more.
        if (version == 1)
            zbReadStringW(in);
        if (!in.isOK())
            return;
        titleFont.read(in);
        if (!in.isOK())
            return;
        // Of these versions only 3 stored animation values; 1 and 2 keep what the object holds.
        // The defaults come last because the subtitle's font is copied from the title font just
        // read.
        if (version == 3 && !fcReadAnimation(in, &animKind, &animStart, &animEnd))
            return;
        applyTitleOnlyDefaults(*this);
        return;
    }

    // Version 4 kept border and background as separate records. Both go to locals first, so the
    // frame changes only once both have been read.
    if (version == 4) {
        FCLineStyle border;
        FCFillStyle background;
        border.read(in);
        if (!in.isOK())
            return;
        background.read(in);
        if (!in.isOK())
            return;
        frame.setFromLineFill(border, background);
    } else {
        frame.read(in);
    }
    if (!in.isOK())
        return;
    titleFont.read(in);
    if (!in.isOK())
        return;
    subtitleFont.read(in);
    if (!in.isOK())
        return;
    int32_t newPosition = 0, newAlignment = 0;
    if (!zbReadLE32(in, &newPosition) || !zbReadLE32(in, &newAlignment))
        return;
    // Version 4 knew positions 3 and 4, which are gone.
    bool top = newPosition == 0 || (version == 4 && (newPosition == 3 || newPosition == 4));
    // A version 4 position of 3 becomes top, while the same value in version 5 is kept as 3.
    // Alignment is kept as stored in both.
    position = top ? kFCTitleTop : newPosition;
    alignment = newAlignment;
    int32_t hInset = 0;
    if (!fcReadFlag(in, &outsideChart) || !zbReadLE32(in, &hInset))
        return;
    hInsetPercent = hInset;

    // In version 4 the animation follows the horizontal inset directly and ends the record. The
    // extra sizes and offsets are zeroed so that no values from an earlier use of the object
    // remain.
    if (version == 4) {
        if (!fcReadAnimation(in, &animKind, &animStart, &animEnd))
            return;
        extraWidth = 0;
        extraHeight = 0;
        offsetX = 0;
        offsetY = 0;
        return;
    }

    // Read to locals, so a record that ends among these three leaves all three fields unchanged;
    // the offsets below are handled the same way.
    int32_t vInset = 0, width = 0, height = 0;
    if (!zbReadLE32(in, &vInset) || !zbReadLE32(in, &width) || !zbReadLE32(in, &height))
        return;
    vInsetPercent = vInset;
    extraWidth = width;
    extraHeight = height;
    if (!fcReadAnimation(in, &animKind, &animStart, &animEnd))
        return;
    int32_t x = 0, y = 0;
    if (!zbReadLE32(in, &x) || !zbReadLE32(in, &y))
        return;
    offsetX = x;
    offsetY = y;
}
