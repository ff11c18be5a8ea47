/*
 * Constructs, copies, names, saves and loads the chart plot styles, one class per plot type.
 * Loading starts in fcReadPlotStyle, which takes a type word, lets fcCreatePlotStyle build the
 * matching class and then calls its read. Each read and write handles the version word and base
 * record through readHead and writeHead, then its own fields in a fixed order, so the two must
 * change together. Copying comes in three depths: copyFrom takes the settings too, copyStyle
 * leaves the stacking flags alone, and copyLook also leaves the animation. Failures travel in the
 * stream's error state, since read returns nothing.
 */
#include "chart/styles/plot_style_kinds.h"

#include <cmath>
#include <cstddef>

#include "chart/layout/element_style_records.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"
#include "scene/float_to_int.h"

namespace {

// These numbers serve both sides: write stores them, and read accepts nothing higher. Raising one
// therefore also needs a branch in the matching read, so that records of the previous version
// still load.
constexpr int32_t kColumnVersion = 3;
constexpr int32_t kBarVersion = 2;
constexpr int32_t kLineVersion = 2;
constexpr int32_t kPieVersion = 3;
constexpr int32_t kSingleVersion = 1; // XY, area and bubble

// Animation names, kind 1 first.
wchar_t const* const kColumnNames[] = {L"None", L"Appear", L"Grow", L"Grow Reversed", L"Horizontal Grow",
                                       L"Slide From Right", L"Slide From Left"};
// The position in a table fixes the kind number, and that number is what gets saved, so reordering
// entries would rename the animations of stored charts. The length must also agree with the
// class's getLastAnimIndex, here 7.
wchar_t const* const kBarNames[] = {L"None", L"Appear", L"Grow", L"Grow Reversed", L"Vertical Grow",
                                    L"Slide From Top", L"Slide From Bottom"};
wchar_t const* const kLineNames[] = {L"None", L"Appear", L"Draw", L"Horizontal Scale", L"Vertical Scale",
                                     L"From Bottom", L"From Top"};
// The only table with eight entries, matching the pie's last kind of 8.
wchar_t const* const kPieNames[] = {L"None", L"Appear", L"Slide", L"Slide Fast", L"Rotate", L"Rotate Fast",
                                    L"Fan", L"Scale"};
// Shared by the area and bubble styles, which both report 6 as their last kind.
wchar_t const* const kAreaNames[] = {L"None", L"Appear", L"Horizontal Scale", L"Vertical Scale",
                                     L"From Bottom", L"From Top"};

// The line and XY kind that draws the series along its path, element by
// element in one sweep: it staggers nothing.
constexpr int32_t kAnimDraw = 3;

// N is deduced from the table, so the range check follows its length by itself. Kind 3 with
// kBarNames reads index 2 and gives "Grow"; kinds 0 and 8 fall outside and give an empty string.
template <size_t N>
ZBStringW nameOf(wchar_t const* const (&names)[N], int32_t kind)
{
    if (kind < 1 || kind > int32_t(N))
        return ZBStringW();
    return ZBStringW(names[kind - 1]);
}

// Kinds 2 to the last stagger their elements.
bool staggers(int32_t kind, int32_t last)
{
    // Kind 1, "None", is excluded along with out-of-range numbers. With last 7, kinds 2 to 7 give
    // true, while 1 and 8 give false.
    return kind >= 2 && kind <= last;
}

bool readInt(ZBInStreamBase& in, int32_t* value)
{
    // Reading into a local first means a failed read leaves the caller's field at its previous
    // value instead of a partial one.
    int32_t v = 0;
    if (!zbReadLE32(in, &v))
        return false;
    *value = v;
    return true;
}

void setFlags(bool* stacked, bool* percent, bool s, bool p)
{
    // Either pointer may be null, so a caller can ask for just one of the two flags.
    if (stacked)
        *stacked = s;
    if (percent)
        *percent = p;
}

// The capability flags of a kind, in the base's order.
struct Capabilities {
    // The tables below fill these members by position. As all of them are bool, inserting or
    // swapping one here compiles without complaint but shifts the meaning of each table, so the
    // tables and setCapabilities have to follow.
    bool legendBox, legendBoxEffect, valuesVertical, numericHorizontal, usesHorizontalAxis, usesVerticalAxis,
        inLegend, legendByValue, usesXValues, usesSizeValues;
};

void setCapabilities(FCPlotStyle& style, Capabilities const& c)
{
    style.legendBox = c.legendBox;
    style.legendBoxEffect = c.legendBoxEffect;
    style.valuesVertical = c.valuesVertical;
    style.numericHorizontal = c.numericHorizontal;
    style.usesHorizontalAxis = c.usesHorizontalAxis;
    style.usesVerticalAxis = c.usesVerticalAxis;
    style.inLegend = c.inLegend;
    style.legendByValue = c.legendByValue;
    style.usesXValues = c.usesXValues;
    style.usesSizeValues = c.usesSizeValues;
}

constexpr Capabilities kColumnCaps = {true, true, true, false, true, true, true, false, false, false};
// Differs from kAreaCaps only in legendBox, which is false here.
constexpr Capabilities kLineCaps = {false, false, true, false, true, true, true, false, false, false};
// The pie is the only kind with both axis flags off and the only one with legendByValue on.
constexpr Capabilities kPieCaps = {true, false, true, false, false, false, true, true, false, false};
// Same as kColumnCaps except that valuesVertical is false: the values of a bar run sideways.
constexpr Capabilities kBarCaps = {true, true, false, false, true, true, true, false, false, false};
constexpr Capabilities kXYCaps = {false, false, true, true, true, true, true, false, true, false};
constexpr Capabilities kAreaCaps = {true, false, true, false, true, true, true, false, false, false};
// The XY set plus legendBox and usesSizeValues, since a bubble also needs a size for each point.
constexpr Capabilities kBubbleCaps = {true, false, true, true, true, true, true, false, true, true};

// The kind's version word and the base record: false (nothing more to
// read) when the stream is in error, the version is outside lowest to
// highest (then kZBOSMalformed unless a status is there) or the base
// record failed.
bool readHead(FCPlotStyle& style, ZBInStreamBase& in, int32_t highest, int32_t* version)
{
    if (!fcReadVersion(in, 1, highest, version))
        return false;
    // The qualified name bypasses virtual dispatch. A plain style.read(in) would land in the
    // derived read that called this helper and recurse.
    style.FCPlotStyle::read(in);
    return in.isOK();
}

void writeHead(FCPlotStyle const& style, ZBOutStreamBase& out, int32_t version)
{
    // The version has to come first because readHead needs it before anything else. The base write
    // is called by qualified name for the same reason as in readHead: the virtual one would call
    // back into the caller.
    zbWriteLE32(out, static_cast<uint32_t>(version));
    style.FCPlotStyle::write(out);
}

} // namespace

// ---------------------------------------------------------------- column

FCPlotColumnStyle::FCPlotColumnStyle(FCPlotAreaStyle* owner) : FCPlotColumnStyle(owner, kFCPlotColumn) {}

FCPlotColumnStyle::FCPlotColumnStyle(FCPlotAreaStyle* owner, int32_t type)
    : FCPlotStyle(owner, type), gapWidth(100), barSpacing(0), stacked(false), percentStacked(false)
{
    // The bar constructor delegates here with kFCPlotBar, so the type is what separates the two
    // capability sets; the default gaps and flags are common to both.
    setCapabilities(*this, type == kFCPlotBar ? kBarCaps : kColumnCaps);
    // Set in the body because anim belongs to the base class, and a constructor cannot initialise
    // an inherited member in its own initialiser list.
    anim = 3;
}

void FCPlotColumnStyle::copyFrom(FCPlotStyle const& other)
{
    FCPlotStyle::copyFrom(other);
    // The base part is copied from a source of any kind, but the cast below is valid only for the
    // same plot type. A bar copying from a column stops here too, as their types differ although
    // one class derives from the other.
    if (other.plotType != plotType || &other == this)
        return;
    auto const& o = static_cast<FCPlotColumnStyle const&>(other);
    anim = o.anim;
    gapWidth = o.gapWidth;
    barSpacing = o.barSpacing;
    stacked = o.stacked;
    percentStacked = o.percentStacked;
}

void FCPlotColumnStyle::copyStyle(FCPlotStyle const& other)
{
    FCPlotStyle::copyStyle(other);
    if (other.plotType != plotType)
        return;
    // The stacking flags are left out on purpose of the depth: taking over another style does not
    // change whether this plot's series are stacked.
    auto const& o = static_cast<FCPlotColumnStyle const&>(other);
    anim = o.anim;
    gapWidth = o.gapWidth;
    barSpacing = o.barSpacing;
}

void FCPlotColumnStyle::copyLook(FCPlotStyle const& other)
{
    // Calls the base copyStyle, not this class's own, so animation, gap width and bar spacing stay
    // as they are.
    FCPlotStyle::copyStyle(other);
}

bool FCPlotColumnStyle::animNeedsOverlap(int32_t kind) const
{
    return staggers(kind, getLastAnimIndex());
}

ZBStringW FCPlotColumnStyle::getAnimName(int32_t kind) const
{
    return nameOf(kColumnNames, kind);
}

void FCPlotColumnStyle::getStacked(bool* isStacked, bool* isPercent) const
{
    setFlags(isStacked, isPercent, stacked, percentStacked);
}

// Shared by the column's version 3 and the bar's version 2, whose fields are identical after the
// base record. Changing the order or adding a field here alters both formats, so both readers and
// both version numbers are affected.
void FCPlotColumnStyle::writeFields(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, static_cast<uint32_t>(gapWidth));
    zbWriteLE32(out, static_cast<uint32_t>(barSpacing));
    fcWriteFlag(out, stacked);
    fcWriteFlag(out, percentStacked);
    zbWriteLE32(out, static_cast<uint32_t>(anim));
}

void FCPlotColumnStyle::write(ZBOutStreamBase& out) const
{
    writeHead(*this, out, kColumnVersion);
    writeFields(out);
}

void FCPlotColumnStyle::read(ZBInStreamBase& in)
{
    int32_t version = 0;
    if (!readHead(*this, in, kColumnVersion, &version) || !readInt(in, &gapWidth))
        return;
    // Each version adds fields before anim, which stays last. A version 1 record thus goes from
    // gap width straight to anim, and barSpacing keeps whatever the object held.
    if (version >= 2 && !readInt(in, &barSpacing))
        return;
    if (version >= 3) {
        if (!fcReadFlag(in, &stacked) || !fcReadFlag(in, &percentStacked))
            return;
    } else {
        // Older records have no stacking flags, so they are cleared explicitly; otherwise an
        // object being reread would keep its earlier ones.
        stacked = false;
        percentStacked = false;
    }
    readInt(in, &anim);
}

// ---------------------------------------------------------------- bar

FCPlotBarStyle::FCPlotBarStyle(FCPlotAreaStyle* owner) : FCPlotColumnStyle(owner, kFCPlotBar) {}

ZBStringW FCPlotBarStyle::getAnimName(int32_t kind) const
{
    return nameOf(kBarNames, kind);
}

void FCPlotBarStyle::write(ZBOutStreamBase& out) const
{
    writeHead(*this, out, kBarVersion);
    writeFields(out);
}

void FCPlotBarStyle::read(ZBInStreamBase& in)
{
    int32_t version = 0;
    // Bar spacing is read for every bar version, whereas columns gained it in their version 2. Bar
    // version 1 therefore has the layout of column version 2, which is why the bar cannot simply
    // use the column's reader.
    if (!readHead(*this, in, kBarVersion, &version) || !readInt(in, &gapWidth) || !readInt(in, &barSpacing))
        return;
    if (version >= 2) {
        if (!fcReadFlag(in, &stacked) || !fcReadFlag(in, &percentStacked))
            return;
    } else {
        stacked = false;
        percentStacked = false;
    }
    readInt(in, &anim);
}

// ---------------------------------------------------------------- line

bool fcIsStockPlot(FCPlotStyle const* plot)
{
    // The type test also guards the cast below, since the two stock flags exist only in the line
    // class.
    if (!plot || plot->plotType != kFCPlotLine)
        return false;
    FCPlotLineStyle const* line = static_cast<FCPlotLineStyle const*>(plot);
    return line->highLowLines || line->upDownBoxes;
}

FCPlotLineStyle::FCPlotLineStyle(FCPlotAreaStyle* owner)
    : FCPlotStyle(owner, kFCPlotLine),
      stacked(false),
      percentStacked(false),
      highLowLines(false),
      upDownBoxes(false),
      boxGapWidth(150)
{
    setCapabilities(*this, kLineCaps);
    anim = 4;
    lineStyle.setColor(FCColor(0xFF, 0x64, 0x64, 0xFF));
    downBox.setColors(FCColor(0, 0, 0, 0xFF), FCColor(0, 0, 0, 0xFF));
    upBox.setColors(FCColor(0, 0, 0, 0xFF), FCColor(0xFF, 0xFF, 0xFF, 0xFF));
}

void FCPlotLineStyle::copyFrom(FCPlotStyle const& other)
{
    FCPlotStyle::copyFrom(other);
    if (other.plotType != plotType || &other == this)
        return;
    auto const& o = static_cast<FCPlotLineStyle const&>(other);
    anim = o.anim;
    stacked = o.stacked;
    percentStacked = o.percentStacked;
    highLowLines = o.highLowLines;
    upDownBoxes = o.upDownBoxes;
    boxGapWidth = o.boxGapWidth;
    // Whole assignment here, in contrast to copyStyle and copyLook, which go through the parts'
    // own copyStyle.
    lineStyle = o.lineStyle;
    downBox = o.downBox;
    upBox = o.upBox;
}

void FCPlotLineStyle::copyStyle(FCPlotStyle const& other)
{
    FCPlotStyle::copyStyle(other);
    if (other.plotType != plotType || &other == this)
        return;
    // The stacking, high-low and up-down flags are not taken over, so the answer of fcIsStockPlot
    // for this plot is the same before and after a style copy.
    auto const& o = static_cast<FCPlotLineStyle const&>(other);
    anim = o.anim;
    boxGapWidth = o.boxGapWidth;
    lineStyle.copyStyle(o.lineStyle);
    downBox.copyStyle(o.downBox);
    upBox.copyStyle(o.upBox);
}

void FCPlotLineStyle::copyLook(FCPlotStyle const& other)
{
    FCPlotStyle::copyStyle(other);
    if (other.plotType != plotType || &other == this)
        return;
    // Leaves anim and boxGapWidth alone in addition to the flags that copyStyle skips.
    auto const& o = static_cast<FCPlotLineStyle const&>(other);
    lineStyle.copyStyle(o.lineStyle);
    downBox.copyStyle(o.downBox);
    upBox.copyStyle(o.upBox);
}

void FCPlotLineStyle::prepare(FGLib* lib)
{
    lineStyle.prepare(lib);
    downBox.prepare(lib);
    upBox.prepare(lib);
}

bool FCPlotLineStyle::animNeedsOverlap(int32_t kind) const
{
    // "Draw" lies inside the range that staggers accepts, so it is excluded first: kinds 2 and 4
    // to 7 give true, kind 3 gives false.
    return kind != kAnimDraw && staggers(kind, getLastAnimIndex());
}

ZBStringW FCPlotLineStyle::getAnimName(int32_t kind) const
{
    return nameOf(kLineNames, kind);
}

void FCPlotLineStyle::getStacked(bool* isStacked, bool* isPercent) const
{
    setFlags(isStacked, isPercent, stacked, percentStacked);
}

void FCPlotLineStyle::applyColorXForm(FCColorXForm* xform)
{
    if (!xform)
        return;
    lineStyle.applyColorXForm(*xform);
    downBox.applyColorXForm(*xform);
    upBox.applyColorXForm(*xform);
}

void FCPlotLineStyle::scale(float factor)
{
    lineStyle.scale(factor);
    downBox.scale(factor);
    upBox.scale(factor);
}

void FCPlotLineStyle::collectBitmaps(ZBTArray<int>* bitmaps)
{
    if (!bitmaps)
        return;
    lineStyle.collectBitmaps(*bitmaps);
    downBox.collectBitmaps(*bitmaps);
    upBox.collectBitmaps(*bitmaps);
}

void FCPlotLineStyle::write(ZBOutStreamBase& out) const
{
    // The order below is the one read expects for version 2, with anim after the variable part so
    // that version 1 and 2 records both end in it.
    writeHead(*this, out, kLineVersion);
    fcWriteFlag(out, stacked);
    fcWriteFlag(out, percentStacked);
    fcWriteFlag(out, highLowLines);
    fcWriteFlag(out, upDownBoxes);
    zbWriteLE32(out, static_cast<uint32_t>(boxGapWidth));
    lineStyle.write(out);
    downBox.write(out);
    upBox.write(out);
    zbWriteLE32(out, static_cast<uint32_t>(anim));
}

void FCPlotLineStyle::read(ZBInStreamBase& in)
{
    int32_t version = 0;
    if (!readHead(*this, in, kLineVersion, &version))
        return;
    // A version 1 record holds only anim after the base. The flags, gap and boxes then keep their
    // current values, which for a style fresh from fcCreatePlotStyle are the constructor's
    // defaults; unlike the column reader, nothing is cleared.
    if (version >= 2) {
        if (!fcReadFlag(in, &stacked) || !fcReadFlag(in, &percentStacked) || !fcReadFlag(in, &highLowLines)
            || !fcReadFlag(in, &upDownBoxes) || !readInt(in, &boxGapWidth))
            return;
        lineStyle.read(in);
        // The nested record's outcome is taken from the stream, so it is tested after each one
        // before the next is started.
        if (!in.isOK())
            return;
        downBox.read(in);
        if (!in.isOK())
            return;
        upBox.read(in);
        if (!in.isOK())
            return;
    }
    readInt(in, &anim);
}

// ---------------------------------------------------------------- pie

FCPlotPieStyle::FCPlotPieStyle(FCPlotAreaStyle* owner)
    : FCPlotStyle(owner, kFCPlotPie), startAngle(0), holeSize(0), legacyWord(-1)
{
    setCapabilities(*this, kPieCaps);
    anim = 3;
}

void FCPlotPieStyle::copyFrom(FCPlotStyle const& other)
{
    FCPlotStyle::copyFrom(other);
    if (other.plotType != plotType || &other == this)
        return;
    auto const& o = static_cast<FCPlotPieStyle const&>(other);
    anim = o.anim;
    startAngle = o.startAngle;
    holeSize = o.holeSize;
}

void FCPlotPieStyle::copyStyle(FCPlotStyle const& other)
{
    FCPlotStyle::copyStyle(other);
    // No self-copy test is needed, as assigning a single integer to itself changes nothing. Start
    // angle and hole are settings of the plot and stay.
    if (other.plotType == plotType)
        anim = static_cast<FCPlotPieStyle const&>(other).anim;
}

void FCPlotPieStyle::copyLook(FCPlotStyle const& other)
{
    FCPlotStyle::copyStyle(other);
}

bool FCPlotPieStyle::animNeedsOverlap(int32_t kind) const
{
    return staggers(kind, getLastAnimIndex());
}

ZBStringW FCPlotPieStyle::getAnimName(int32_t kind) const
{
    return nameOf(kPieNames, kind);
}

void FCPlotPieStyle::write(ZBOutStreamBase& out) const
{
    writeHead(*this, out, kPieVersion);
    zbWriteLE32(out, static_cast<uint32_t>(anim));
    zbWriteLE32(out, static_cast<uint32_t>(startAngle));
    zbWriteLE32(out, static_cast<uint32_t>(holeSize));
}

void FCPlotPieStyle::read(ZBInStreamBase& in)
{
    // Tested before the reset below, so a stream that has already failed leaves legacyWord
    // untouched as well.
    if (!in.isOK())
        return;
    legacyWord = -1;
    int32_t version = 0;
    // The pie stores anim directly after the base record in all its versions, not at the end as
    // the other kinds do.
    if (!readHead(*this, in, kPieVersion, &version) || !readInt(in, &anim))
        return;
    if (version >= 3) {
        // The hole is read only once the angle has been read; in either case the version 3 record
        // ends here and legacyWord remains -1.
        if (readInt(in, &startAngle))
            readInt(in, &holeSize);
        return;
    }
    float radians = 0.0f;
    if (!fcReadFloat(in, &radians))
        return;
    // Converted on loading, so the object always holds degrees and write needs no radians. Saving
    // an old record again produces version 3, which has no place for the legacy word.
    startAngle = fcPieDegrees(radians);
    if (!readInt(in, &legacyWord))
        return;
    if (version == 2)
        readInt(in, &holeSize);
    else
        holeSize = 0;
}

// Traced with pi / 2: 90 + 0.5 is cut to 90. With -pi / 2 the sum is -89.5, cut toward zero to
// -89, which becomes 271. Full turns above 360 end at 360 rather than 0: 720 gives 719 % 360 + 1 =
// 360, and 725 gives 5.
int32_t fcPieDegrees(float radians)
{
    constexpr float kPi = 3.14159265358979323846f;
    float degrees = radians / kPi * 180.0f + 0.5f;
    // Degrees beyond 32 bits, like NaN and the infinities, mean nothing
    // that a turn can keep.
    if (!std::isfinite(degrees) || degrees >= 2147483648.0f || degrees < -2147483648.0f)
        return 0;
    // The test above leaves only values an int32_t can hold. The lower bound is inclusive because
    // -2147483648 is itself representable, while +2147483648 is one too many.
    int32_t d = fgFloatToInt(degrees);
    // The remainders of subtracting 360 while above 360 (which keeps 360)
    // and adding 360 while below 0, without the loops.
    if (d > 360)
        return (d - 1) % 360 + 1;
    if (d < 0) {
        // In C++ the remainder takes the sign of the dividend, so r lies between -359 and 0. -725
        // leaves -5 and becomes 355; -720 leaves 0 and stays 0, so the 360 is added only to a
        // negative r.
        int32_t r = d % 360;
        return r < 0 ? r + 360 : r;
    }
    return d;
}

// ---------------------------------------------------------------- XY

FCPlotXYStyle::FCPlotXYStyle(FCPlotAreaStyle* owner) : FCPlotStyle(owner, kFCPlotXY)
{
    setCapabilities(*this, kXYCaps);
    anim = 4;
}

void FCPlotXYStyle::copyFrom(FCPlotStyle const& other)
{
    FCPlotStyle::copyFrom(other);
    // anim is a base member, so no cast is needed; the type test is still required because the
    // same number names a different animation in another kind.
    if (other.plotType == plotType)
        anim = other.anim;
}

void FCPlotXYStyle::copyStyle(FCPlotStyle const& other)
{
    FCPlotStyle::copyStyle(other);
    if (other.plotType == plotType)
        anim = other.anim;
}

void FCPlotXYStyle::copyLook(FCPlotStyle const& other)
{
    FCPlotStyle::copyStyle(other);
}

bool FCPlotXYStyle::animNeedsOverlap(int32_t kind) const
{
    return kind != kAnimDraw && staggers(kind, getLastAnimIndex());
}

ZBStringW FCPlotXYStyle::getAnimName(int32_t kind) const
{
    // Uses the line table, so the two kinds must keep the same numbering, including kAnimDraw at
    // 3.
    return nameOf(kLineNames, kind);
}

void FCPlotXYStyle::write(ZBOutStreamBase& out) const
{
    writeHead(*this, out, kSingleVersion);
    zbWriteLE32(out, static_cast<uint32_t>(anim));
}

void FCPlotXYStyle::read(ZBInStreamBase& in)
{
    int32_t version = 0;
    if (readHead(*this, in, kSingleVersion, &version))
        readInt(in, &anim);
}

// ---------------------------------------------------------------- area

FCPlotZoneStyle::FCPlotZoneStyle(FCPlotAreaStyle* owner)
    : FCPlotStyle(owner, kFCPlotArea), stacked(false), percentStacked(false), areaOption(false), dividerDash(4)
{
    setCapabilities(*this, kAreaCaps);
    anim = 3;
    bandFill1.type = kFCFillSolid;
    bandFill1.color = FCColor(0xFF, 0xFF, 0xFF, 0x45);
    // With bandFill1 solid, isVisible is already true for a new style, whatever the divider line
    // holds.
    bandFill2.type = kFCFillNone;
}

void FCPlotZoneStyle::copyFrom(FCPlotStyle const& other)
{
    FCPlotStyle::copyFrom(other);
    if (other.plotType != plotType || &other == this)
        return;
    auto const& o = static_cast<FCPlotZoneStyle const&>(other);
    anim = o.anim;
    stacked = o.stacked;
    percentStacked = o.percentStacked;
    areaOption = o.areaOption;
    dividerLine = o.dividerLine;
    dividerDash = o.dividerDash;
    bandFill1 = o.bandFill1;
    bandFill2 = o.bandFill2;
}

void FCPlotZoneStyle::copyStyle(FCPlotStyle const& other)
{
    FCPlotStyle::copyStyle(other);
    if (other.plotType != plotType || &other == this)
        return;
    auto const& o = static_cast<FCPlotZoneStyle const&>(other);
    anim = o.anim;
    // areaOption counts as style and is taken over, while the two stacking flags are not.
    areaOption = o.areaOption;
    dividerLine = o.dividerLine;
    dividerDash = o.dividerDash;
    bandFill1 = o.bandFill1;
    bandFill2 = o.bandFill2;
}

void FCPlotZoneStyle::copyLook(FCPlotStyle const& other)
{
    FCPlotStyle::copyStyle(other);
    if (other.plotType != plotType || &other == this)
        return;
    // Stops short of anim and areaOption, the two fields that copyStyle takes in addition.
    auto const& o = static_cast<FCPlotZoneStyle const&>(other);
    dividerLine = o.dividerLine;
    dividerDash = o.dividerDash;
    bandFill1 = o.bandFill1;
    bandFill2 = o.bandFill2;
}

void FCPlotZoneStyle::prepare(FGLib* lib)
{
    // The band's own prepare sets its movie line from the width and the
    // fill's colour (its first stop's for a gradient), then the fill.
    if (dividerLine.fill.type != kFCFillNone)
        dividerLine.prepare(lib);
    bandFill1.prepare(lib);
    bandFill2.prepare(lib);
}

bool FCPlotZoneStyle::animNeedsOverlap(int32_t kind) const
{
    return staggers(kind, getLastAnimIndex());
}

ZBStringW FCPlotZoneStyle::getAnimName(int32_t kind) const
{
    return nameOf(kAreaNames, kind);
}

void FCPlotZoneStyle::getStacked(bool* isStacked, bool* isPercent) const
{
    setFlags(isStacked, isPercent, stacked, percentStacked);
}

void FCPlotZoneStyle::applyColorXForm(FCColorXForm* xform)
{
    if (!xform)
        return;
    // Reaches the divider line and both bands whatever their fill types are; only a null transform
    // skips the work.
    xform->applyToLine2(dividerLine);
    xform->applyToFill(bandFill1);
    xform->applyToFill(bandFill2);
}

void FCPlotZoneStyle::scale(float factor)
{
    // The band fills and the dash kind have no part in scaling.
    dividerLine.scale(factor);
}

void FCPlotZoneStyle::collectBitmaps(ZBTArray<int>* bitmaps)
{
    if (!bitmaps)
        return;
    bandFill1.collectBitmaps(*bitmaps);
    bandFill2.collectBitmaps(*bitmaps);
}

void FCPlotZoneStyle::write(ZBOutStreamBase& out) const
{
    writeHead(*this, out, kSingleVersion);
    fcWriteFlag(out, stacked);
    fcWriteFlag(out, percentStacked);
    fcWriteFlag(out, areaOption);
    dividerLine.write(out);
    // The dash kind is saved separately, right after the divider line record, and read must pick
    // it up at that same point.
    zbWriteLE32(out, static_cast<uint32_t>(dividerDash));
    bandFill1.write(out);
    bandFill2.write(out);
    zbWriteLE32(out, static_cast<uint32_t>(anim));
}

void FCPlotZoneStyle::read(ZBInStreamBase& in)
{
    int32_t version = 0;
    if (!readHead(*this, in, kSingleVersion, &version) || !fcReadFlag(in, &stacked)
        || !fcReadFlag(in, &percentStacked) || !fcReadFlag(in, &areaOption))
        return;
    dividerLine.read(in);
    // The stream is tested before the dash is read, so a failed divider record leaves dividerDash
    // unchanged.
    if (!in.isOK() || !readInt(in, &dividerDash))
        return;
    bandFill1.read(in);
    if (!in.isOK())
        return;
    bandFill2.read(in);
    if (!in.isOK())
        return;
    readInt(in, &anim);
}

bool FCPlotZoneStyle::isVisible() const
{
    // A divider line needs both a fill type and a width to count: with a solid fill, width 0 and
    // no band fills the result is false. A band counts by its fill type alone, so its colour is
    // not considered.
    return (dividerLine.fill.type != kFCFillNone && dividerLine.width != 0) || bandFill1.type != kFCFillNone
           || bandFill2.type != kFCFillNone;
}

// ---------------------------------------------------------------- bubble

FCPlotBubbleStyle::FCPlotBubbleStyle(FCPlotAreaStyle* owner) : FCPlotStyle(owner, kFCPlotBubble)
{
    setCapabilities(*this, kBubbleCaps);
    anim = 3;
}

void FCPlotBubbleStyle::copyFrom(FCPlotStyle const& other)
{
    FCPlotStyle::copyFrom(other);
    // Only the animation is added to the base copy, as this class has no fields of its own.
    if (other.plotType == plotType)
        anim = other.anim;
}

void FCPlotBubbleStyle::copyStyle(FCPlotStyle const& other)
{
    FCPlotStyle::copyStyle(other);
    if (other.plotType == plotType)
        anim = other.anim;
}

void FCPlotBubbleStyle::copyLook(FCPlotStyle const& other)
{
    FCPlotStyle::copyStyle(other);
}

bool FCPlotBubbleStyle::animNeedsOverlap(int32_t kind) const
{
    return staggers(kind, getLastAnimIndex());
}

ZBStringW FCPlotBubbleStyle::getAnimName(int32_t kind) const
{
    // Borrows the area table, so the default kind 3 is "Horizontal Scale".
    return nameOf(kAreaNames, kind);
}

void FCPlotBubbleStyle::write(ZBOutStreamBase& out) const
{
    writeHead(*this, out, kSingleVersion);
    zbWriteLE32(out, static_cast<uint32_t>(anim));
}

void FCPlotBubbleStyle::read(ZBInStreamBase& in)
{
    int32_t version = 0;
    // The animation is the whole of the kind's own data, so nothing follows when the head fails.
    if (readHead(*this, in, kSingleVersion, &version))
        readInt(in, &anim);
}

// ---------------------------------------------------------------- factory

FCPlotStyle* fcCreatePlotStyle(FCPlotAreaStyle* owner, int32_t type)
{
    // The caller owns the new style; owner is only handed to the constructor. A new plot type
    // needs a case here as well as its class, or it will come out as a column.
    switch (type) {
    case kFCPlotLine:
        return new FCPlotLineStyle(owner);
    case kFCPlotPie:
        return new FCPlotPieStyle(owner);
    case kFCPlotBar:
        return new FCPlotBarStyle(owner);
    case kFCPlotXY:
        return new FCPlotXYStyle(owner);
    case kFCPlotArea:
        return new FCPlotZoneStyle(owner);
    case kFCPlotBubble:
        return new FCPlotBubbleStyle(owner);
    default:
        return new FCPlotColumnStyle(owner);
    }
}

FCPlotStyle* fcReadPlotStyle(FCPlotAreaStyle* owner, ZBInStreamBase& in)
{
    if (!in.isOK())
        return nullptr;
    int32_t type = 0;
    // The type word precedes the kind's record and is not part of it: each write starts at its
    // version word, so code that saves a style for this function has to store the type first.
    if (!zbReadLE32(in, &type))
        return nullptr;
    FCPlotStyle* style = fcCreatePlotStyle(owner, type);
    if (!style) {
        in.setError(kZBOSMalformed);
        return nullptr;
    }
    style->read(in);
    // read reports nothing itself, so the stream decides. A style that was only partly filled is
    // deleted here and never reaches the caller, who gets either a fully read style to own or
    // null.
    if (!in.isOK()) {
        delete style;
        return nullptr;
    }
    return style;
}
