/*
 * Holds the settings of one chart axis, from range, steps and crossings to ticks, labels, title,
 * line and animation, and carries them between axes and streams. The versioned record and the body
 * without a version share writeFields and readFields, where one flag tells the two layouts apart;
 * records of earlier versions go through readOld, which fills in what they lack. Once fields have
 * been read, settle brings the counts and times into range. Assignment builds on copyStyle, which
 * takes the appearance alone, and swapStyle builds on assignment.
 */
#include "chart/styles/axis_style.h"

#include <cmath>

#include "base/double_convert.h"
#include "chart/layout/element_style_records.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/style_fields.h"
#include "io/stream.h"
#include "io/string_records.h"

// Versions 1 to 10, in stream order; a field a version lacks keeps its
// value unless the last column gives one:
//
//   step  content                                      versions
//   1     a text, read and discarded                   1-10
//   2     fixed minimum 1                              6-10
//   3     minimum 8                                    all
//   4     fixed maximum 1                              6-10
//   5     maximum 8                                    all
//   6     fixed major step 1                           6-10
//   7     major step 8                                 all
//   8     minor step 8 (divisions = major / minor)     1
//   8     minor divisions 4                            2-10
//   9     tick interval 4, label interval 4            7-10   else both 1, not fixed
//   10    fixed tick interval 1, fixed label int. 1    10     7-9: fixed when above 1
//   11    primary crossing 8                           all
//   12    fixed crossing 1, crossing value 8           7-10   else not fixed, the crossing of 11
//   13    major tick kind, minor tick kind, label
//         position 4 each                              all    category placement 0
//   14    align end labels 1, label gap 4 (0: 40)      5-10   else gap 40
//   15    major and minor tick lengths 4 each          4-10
//   16    label font record                            all    label frame none
//   17    automatic angle 1, label angle 4             7-10   else automatic, 0
//   18    title font record                            9-10   else the label font; title frame
//                                                             none, stagger on
//   19    axis line record                             all
//   20    axis line shown 1                            3-10
//   21    number format record                         8-10   else the first series style's
//   22    axis animation start, end, kind; label
//         animation start, end, kind 4 each            all
//   23    reversed off, enabled, shown, crossing not at the maximum

namespace {

// The version that write stores and the highest that read accepts. Records below it go to readOld,
// so raising it also sends version 11 records there, and readOld would need to know their layout
// first.
constexpr int32_t kRecordVersion = 11;
constexpr int32_t kDefaultLabelGap = 40;

// Animation fields of the record: start, end (IEEE single bits), kind.
void writeAnimation(ZBOutStreamBase& out, float start, float end, int32_t kind)
{
    fcWriteFloat(out, start);
    fcWriteFloat(out, end);
    zbWriteLE32(out, static_cast<uint32_t>(kind));
}

// Reads into locals and stores the three values only when all have arrived, so a stream that ends
// early never leaves a new start beside an old end.
bool readAnimation(ZBInStreamBase& in, float* start, float* end, int32_t* kind)
{
    float s = 0.0f, e = 0.0f;
    int32_t k = 0;
    if (!fcReadFloat(in, &s) || !fcReadFloat(in, &e) || !zbReadLE32(in, &k))
        return false;
    *start = s;
    *end = e;
    *kind = k;
    return true;
}

// The local keeps the caller's value unchanged when the read fails.
bool readInt(ZBInStreamBase& in, int32_t* value)
{
    int32_t v = 0;
    if (!zbReadLE32(in, &v))
        return false;
    *value = v;
    return true;
}

// Equal times stay, and so does a pair with a NaN, since the comparison is then false.
void swapIfLater(float* start, float* end)
{
    if (*start > *end) {
        float t = *start;
        *start = *end;
        *end = t;
    }
}

// Minor divisions of a version 1 record, which stored a minor step:
// major / minor + 0.5 truncated, at least 1. A quotient that is not a
// finite number below 2^31 (a minor step of 0, NaN, overflow) gives 1.
int32_t divisionsOfMinorStep(double majorStep, double minorStep)
{
    // Adding 0.5 before truncating rounds to the nearest count: steps 10 and 2.5 give 4.5 and so
    // 4, steps 10 and 4 give 3.0 and so 3.
    double q = majorStep / minorStep + 0.5;
    // Tested before the conversion because an int cannot hold such a value.
    if (!std::isfinite(q) || q >= 2147483648.0)
        return 1;
    int32_t n = zbDoubleToInt(q);
    // A minor step well above the major one ends here: 1 / 5 + 0.5 is 0.7, which truncates to 0
    // and is raised to 1.
    return n < 1 ? 1 : n;
}

template <class T>
void exchange(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}

} // namespace

// The fixed flags start off and the intervals at 1, the lowest value settle lets through. A new
// axis is shown but neither in use nor enabled; those two are separate from shown and are not
// passed on by assignment.
FCAxisStyle::FCAxisStyle()
    : inUse(false),
      enabled(false),
      shown(true),
      fixedMinimum(false),
      minimum(0.0),
      fixedMaximum(false),
      maximum(0.0),
      fixedCrossing(false),
      crossingValue(0.0),
      primaryCrossing(0.0),
      secondaryCrossing(1.0),
      crossAtMaximum(false),
      fixedMajorStep(false),
      majorStep(0.0),
      minorDivisions(2),
      tickCount(0),
      fixedLabelInterval(false),
      labelInterval(1),
      fixedTickInterval(false),
      tickInterval(1),
      logarithmic(false),
      reversed(false),
      majorTickKind(kFCTickOutside),
      minorTickKind(kFCTickNone),
      labelPosition(kFCAxisLabelsNextTo),
      categoryPlacement(kFCCategoriesAuto),
      alignEndLabels(false),
      labelGap(kDefaultLabelGap),
      majorTickLength(60),
      minorTickLength(30),
      staggerLabels(true),
      automaticAngle(true),
      labelAngle(0),
      titleGap(100),
      axisLineShown(true),
      axisAnimationKind(3),
      axisAnimationStart(0.0f),
      axisAnimationEnd(2.0f),
      labelAnimationKind(3),
      labelAnimationStart(0.0f),
      labelAnimationEnd(2.0f)
{
    labelFrame.setNone();
    titleFrame.setNone();
}

// The defaults must be set first because assignment leaves some fields alone: in a copy, inUse,
// enabled and crossAtMaximum are off and categoryPlacement is automatic, whatever the source has.
FCAxisStyle::FCAxisStyle(FCAxisStyle const& other) : FCAxisStyle()
{
    *this = other;
}

FCAxisStyle::~FCAxisStyle() {}

// Takes the scale, the label angle settings and the number format here and the appearance through
// copyStyle. The target keeps its own inUse, enabled, crossAtMaximum and categoryPlacement.
FCAxisStyle& FCAxisStyle::operator=(FCAxisStyle const& other)
{
    if (this == &other)
        return *this;
    shown = other.shown;
    fixedMinimum = other.fixedMinimum;
    minimum = other.minimum;
    fixedMaximum = other.fixedMaximum;
    maximum = other.maximum;
    fixedCrossing = other.fixedCrossing;
    crossingValue = other.crossingValue;
    primaryCrossing = other.primaryCrossing;
    secondaryCrossing = other.secondaryCrossing;
    fixedMajorStep = other.fixedMajorStep;
    majorStep = other.majorStep;
    minorDivisions = other.minorDivisions;
    tickCount = other.tickCount;
    fixedLabelInterval = other.fixedLabelInterval;
    labelInterval = other.labelInterval;
    fixedTickInterval = other.fixedTickInterval;
    tickInterval = other.tickInterval;
    logarithmic = other.logarithmic;
    reversed = other.reversed;
    staggerLabels = other.staggerLabels;
    automaticAngle = other.automaticAngle;
    labelAngle = other.labelAngle;
    numberFormat = other.numberFormat;
    copyStyle(other);
    return *this;
}

// Takes only how the axis looks and animates. Range, steps, crossings, label angle settings and
// number format stay, so one axis can take on the look of another without changing what it
// measures.
void FCAxisStyle::copyStyle(FCAxisStyle const& other)
{
    if (this == &other)
        return;
    majorTickKind = other.majorTickKind;
    minorTickKind = other.minorTickKind;
    labelPosition = other.labelPosition;
    alignEndLabels = other.alignEndLabels;
    labelGap = other.labelGap;
    majorTickLength = other.majorTickLength;
    minorTickLength = other.minorTickLength;
    labelFrame = other.labelFrame;
    labelFont = other.labelFont;
    titleFrame = other.titleFrame;
    titleFont = other.titleFont;
    titleGap = other.titleGap;
    axisLineShown = other.axisLineShown;
    axisLine = other.axisLine;
    axisAnimationKind = other.axisAnimationKind;
    axisAnimationStart = other.axisAnimationStart;
    axisAnimationEnd = other.axisAnimationEnd;
    labelAnimationKind = other.labelAnimationKind;
    labelAnimationStart = other.labelAnimationStart;
    labelAnimationEnd = other.labelAnimationEnd;
}

void FCAxisStyle::swapStyle(FCAxisStyle& other)
{
    // Without this test the exchanges below would still be harmless, but the axis would be copied
    // three times for nothing.
    if (this == &other)
        return;
    // A full copy is needed because the next line overwrites this axis. What assignment leaves
    // alone, such as inUse and enabled, never changes sides.
    FCAxisStyle mine(*this);
    *this = other;
    other = mine;
    // Each keeps its own label angle settings: the copies above moved them.
    exchange(staggerLabels, other.staggerLabels);
    // With angles 30 here and 0 in other, the copies leave 0 here and 30 there; the exchange puts
    // 30 back here.
    exchange(automaticAngle, other.automaticAngle);
    exchange(labelAngle, other.labelAngle);
}

void FCAxisStyle::setLocale(ZBNumberPrinterParams& params)
{
    numberFormat.useDefaultLocale(params);
}

void FCAxisStyle::prepare(FGLib* lib)
{
    labelFrame.prepare(lib);
    labelFont.prepare(lib);
    titleFrame.prepare(lib);
    titleFont.prepare(lib);
    // The test looks at the fill and not at axisLineShown, so a hidden line that has a fill is
    // prepared as well.
    if (axisLine.fill.type != kFCFillNone)
        axisLine.prepare(lib);
}

void FCAxisStyle::applyColorXForm(FCColorXForm& xform)
{
    labelFrame.applyColorXForm(xform);
    titleFrame.applyColorXForm(xform);
    xform.applyToFont(labelFont);
    xform.applyToFont(titleFont);
    xform.applyToLine2(axisLine);
}

void FCAxisStyle::scale(float factor)
{
    // Only sizes on the drawing are scaled. Minimum, maximum, steps and crossings are values on
    // the axis and stay, as does the label angle.
    labelGap = fcScaleSize(labelGap, factor);
    titleGap = fcScaleSize(titleGap, factor);
    majorTickLength = fcScaleSize(majorTickLength, factor);
    minorTickLength = fcScaleSize(minorTickLength, factor);
    labelFrame.scale(factor);
    labelFont.scale(factor);
    titleFrame.scale(factor);
    titleFont.scale(factor);
    axisLine.scale(factor);
}

void FCAxisStyle::collectFonts(FCFontList& fonts, int onlyUsed) const
{
    // With onlyUsed set, the label font counts only while labels have a position. The title font
    // is added either way, as nothing here tells whether the axis has a title.
    if (onlyUsed == 0 || labelPosition != kFCAxisLabelsNone)
        fonts.add(labelFont);
    fonts.add(titleFont);
}

void FCAxisStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    labelFrame.collectBitmaps(bitmaps);
    titleFrame.collectBitmaps(bitmaps);
}

// Gives the span that covers both animations, or that of the only one that plays. When neither
// plays the result is 0 and start and end are not written, so the caller must test the result
// before using them.
int FCAxisStyle::getAnimTimes(float* start, float* end) const
{
    bool axisPlays = axisAnimationKind != kFCAnimNone;
    bool labelsPlay = labelAnimationKind != kFCAnimNone;
    if (!axisPlays && !labelsPlay)
        return 0;
    if (!axisPlays) {
        *start = labelAnimationStart;
        *end = labelAnimationEnd;
        return 1;
    }
    float s = axisAnimationStart;
    float e = axisAnimationEnd;
    // The span grows to take in the labels: an axis playing from 1 to 3 with labels from 0.5 to 2
    // gives 0.5 to 3.
    if (labelsPlay) {
        if (labelAnimationStart < s)
            s = labelAnimationStart;
        if (labelAnimationEnd > e)
            e = labelAnimationEnd;
    }
    *start = s;
    *end = e;
    return 1;
}

// Writes the fields both layouts share; full adds crossAtMaximum, staggerLabels and titleGap at
// their places in between. No field carries a tag, so the order is the format and each change has
// to be made in readFields too. secondaryCrossing and tickCount are in neither layout.
void FCAxisStyle::writeFields(ZBOutStreamBase& out, bool full) const
{
    fcWriteFlag(out, shown);
    fcWriteFlag(out, fixedMinimum);
    fcWriteDouble(out, minimum);
    fcWriteFlag(out, fixedMaximum);
    fcWriteDouble(out, maximum);
    fcWriteFlag(out, fixedMajorStep);
    fcWriteDouble(out, majorStep);
    zbWriteLE32(out, static_cast<uint32_t>(minorDivisions));
    zbWriteLE32(out, static_cast<uint32_t>(tickInterval));
    zbWriteLE32(out, static_cast<uint32_t>(labelInterval));
    fcWriteFlag(out, fixedTickInterval);
    fcWriteFlag(out, fixedLabelInterval);
    fcWriteFlag(out, logarithmic);
    fcWriteFlag(out, reversed);
    fcWriteDouble(out, primaryCrossing);
    fcWriteFlag(out, fixedCrossing);
    fcWriteDouble(out, crossingValue);
    if (full)
        fcWriteFlag(out, crossAtMaximum);
    zbWriteLE32(out, static_cast<uint32_t>(majorTickKind));
    zbWriteLE32(out, static_cast<uint32_t>(minorTickKind));
    zbWriteLE32(out, static_cast<uint32_t>(labelPosition));
    zbWriteLE32(out, static_cast<uint32_t>(categoryPlacement));
    fcWriteFlag(out, alignEndLabels);
    zbWriteLE32(out, static_cast<uint32_t>(labelGap));
    zbWriteLE32(out, static_cast<uint32_t>(majorTickLength));
    zbWriteLE32(out, static_cast<uint32_t>(minorTickLength));
    labelFrame.write(out);
    labelFont.write(out);
    if (full)
        fcWriteFlag(out, staggerLabels);
    fcWriteFlag(out, automaticAngle);
    zbWriteLE32(out, static_cast<uint32_t>(labelAngle));
    titleFrame.write(out);
    titleFont.write(out);
    if (full)
        zbWriteLE32(out, static_cast<uint32_t>(titleGap));
    axisLine.write(out);
    fcWriteFlag(out, axisLineShown);
    numberFormat.write(out);
    writeAnimation(out, axisAnimationStart, axisAnimationEnd, axisAnimationKind);
    writeAnimation(out, labelAnimationStart, labelAnimationEnd, labelAnimationKind);
}

// Reads straight into the members and stops at the first failure, so after false the fields before
// that point are new and the rest are old. Without full, the three extra fields keep their values
// and take nothing from the stream.
bool FCAxisStyle::readFields(ZBInStreamBase& in, bool full)
{
    if (!fcReadFlag(in, &shown) || !fcReadFlag(in, &fixedMinimum) || !fcReadDouble(in, &minimum)
        || !fcReadFlag(in, &fixedMaximum) || !fcReadDouble(in, &maximum) || !fcReadFlag(in, &fixedMajorStep)
        || !fcReadDouble(in, &majorStep) || !readInt(in, &minorDivisions) || !readInt(in, &tickInterval)
        || !readInt(in, &labelInterval) || !fcReadFlag(in, &fixedTickInterval)
        || !fcReadFlag(in, &fixedLabelInterval) || !fcReadFlag(in, &logarithmic) || !fcReadFlag(in, &reversed)
        || !fcReadDouble(in, &primaryCrossing) || !fcReadFlag(in, &fixedCrossing)
        || !fcReadDouble(in, &crossingValue))
        return false;
    if (full && !fcReadFlag(in, &crossAtMaximum))
        return false;
    if (!readInt(in, &majorTickKind) || !readInt(in, &minorTickKind) || !readInt(in, &labelPosition)
        || !readInt(in, &categoryPlacement) || !fcReadFlag(in, &alignEndLabels) || !readInt(in, &labelGap)
        || !readInt(in, &majorTickLength) || !readInt(in, &minorTickLength))
        return false;
    labelFrame.read(in);
    labelFont.read(in);
    // The frame and font reads give no result of their own, so the stream is asked before more is
    // taken from it.
    if (!in.isOK())
        return false;
    if (full && !fcReadFlag(in, &staggerLabels))
        return false;
    if (!fcReadFlag(in, &automaticAngle) || !readInt(in, &labelAngle))
        return false;
    titleFrame.read(in);
    titleFont.read(in);
    if (!in.isOK())
        return false;
    if (full && !readInt(in, &titleGap))
        return false;
    axisLine.read(in);
    if (!in.isOK() || !fcReadFlag(in, &axisLineShown))
        return false;
    numberFormat.read(in);
    // && works from left to right, which keeps the two animations in stream order and skips what
    // follows a failure.
    return in.isOK()
           && readAnimation(in, &axisAnimationStart, &axisAnimationEnd, &axisAnimationKind)
           && readAnimation(in, &labelAnimationStart, &labelAnimationEnd, &labelAnimationKind);
}

// Runs after failed reads as well, since fields read before the failure stay. readInt lets zero
// and negative numbers through, so counts are raised to 1 here; times stored as 3 to 1 become 1 to
// 3.
void FCAxisStyle::settle()
{
    if (minorDivisions <= 0)
        minorDivisions = 1;
    if (tickInterval <= 0)
        tickInterval = 1;
    if (labelInterval <= 0)
        labelInterval = 1;
    swapIfLater(&axisAnimationStart, &axisAnimationEnd);
    swapIfLater(&labelAnimationStart, &labelAnimationEnd);
}

void FCAxisStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    writeFields(out, true);
    fcWriteFlag(out, inUse);
}

void FCAxisStyle::read(FCPlotAreaStyle& owner, ZBInStreamBase& in)
{
    int32_t version = 0;
    // Leaves before any field is touched, and without settle.
    if (!fcReadVersion(in, 1, kRecordVersion, &version))
        return;
    // Only the older layouts need owner, which can supply the number format they lack.
    if (version < kRecordVersion) {
        readOld(owner, in, version);
    } else if (readFields(in, true)) {
        fcReadFlag(in, &enabled);
    }
    settle();
}

// The body has no version of its own, so whoever stores it must know which layout it has; a change
// to the shared fields changes this layout along with the versioned one.
void FCAxisStyle::writeBody(ZBOutStreamBase& out) const
{
    writeFields(out, false);
    fcWriteFlag(out, inUse);
    fcWriteFlag(out, enabled);
}

void FCAxisStyle::readBody(ZBInStreamBase& in)
{
    // A stream that has already failed leaves the axis wholly unchanged, settle included.
    if (!in.isOK())
        return;
    // The closing flags are read only if all fields before them arrived; otherwise inUse and
    // enabled keep their values.
    if (readFields(in, false) && fcReadFlag(in, &inUse))
        fcReadFlag(in, &enabled);
    settle();
}

// Follows the table at the top step by step. A failed read returns at once and keeps what was
// stored so far; read still calls settle afterwards. Fields with no place in these layouts, such
// as logarithmic and titleGap, keep their values.
void FCAxisStyle::readOld(FCPlotAreaStyle& owner, ZBInStreamBase& in, int32_t version)
{
    zbReadStringW(in); // a text the older axes kept; nothing uses it
    if (!in.isOK())
        return;
    // The version is tested first so that nothing is read for a flag the record lacks; otherwise
    // the flag would take the first bytes of the minimum. The same holds for the other version
    // tests joined with &&.
    if (version >= 6 && !fcReadFlag(in, &fixedMinimum))
        return;
    if (!fcReadDouble(in, &minimum))
        return;
    if (version >= 6 && !fcReadFlag(in, &fixedMaximum))
        return;
    if (!fcReadDouble(in, &maximum))
        return;
    if (version >= 6 && !fcReadFlag(in, &fixedMajorStep))
        return;
    if (!fcReadDouble(in, &majorStep))
        return;
    if (version == 1) {
        double minorStep = 0.0;
        if (!fcReadDouble(in, &minorStep))
            return;
        // Needs the major step read just above: 100 with a minor step of 25 gives 4 divisions.
        minorDivisions = divisionsOfMinorStep(majorStep, minorStep);
    } else if (!readInt(in, &minorDivisions)) {
        return;
    }

    if (version >= 7) {
        if (!readInt(in, &tickInterval) || !readInt(in, &labelInterval))
            return;
        if (version >= 10) {
            if (!fcReadFlag(in, &fixedTickInterval) || !fcReadFlag(in, &fixedLabelInterval))
                return;
        } else {
            // These versions store no flags, so the interval itself decides: 3 counts as fixed, 1
            // as automatic. A stored 0 is not fixed either, and settle later makes it 1.
            fixedTickInterval = tickInterval > 1;
            fixedLabelInterval = labelInterval > 1;
        }
    } else {
        tickInterval = 1;
        labelInterval = 1;
        fixedTickInterval = false;
        fixedLabelInterval = false;
    }

    if (!fcReadDouble(in, &primaryCrossing))
        return;
    if (version >= 7) {
        if (!fcReadFlag(in, &fixedCrossing) || !fcReadDouble(in, &crossingValue))
            return;
    } else {
        fixedCrossing = false;
        // Uses the crossing read just before, so this must stay after that read.
        crossingValue = primaryCrossing;
    }

    if (!readInt(in, &majorTickKind) || !readInt(in, &minorTickKind) || !readInt(in, &labelPosition))
        return;
    categoryPlacement = kFCCategoriesAuto;

    if (version >= 5) {
        if (!fcReadFlag(in, &alignEndLabels) || !readInt(in, &labelGap))
            return;
        // Only the older records treat 0 as not set; a gap of 0 read by readFields stays 0.
        if (labelGap == 0)
            labelGap = kDefaultLabelGap;
    } else {
        labelGap = kDefaultLabelGap;
    }
    if (version >= 4 && (!readInt(in, &majorTickLength) || !readInt(in, &minorTickLength)))
        return;

    labelFont.read(in);
    labelFrame.setNone();
    if (!in.isOK())
        return;
    if (version >= 7) {
        if (!fcReadFlag(in, &automaticAngle) || !readInt(in, &labelAngle))
            return;
    } else {
        automaticAngle = true;
        labelAngle = 0;
    }
    // The fallback copies the label font, which therefore has to be read before this point.
    if (version >= 9)
        titleFont.read(in);
    else
        titleFont = labelFont;
    titleFrame.setNone();
    staggerLabels = true;
    if (!in.isOK())
        return;

    axisLine.read(in);
    if (!in.isOK())
        return;
    if (version >= 3 && !fcReadFlag(in, &axisLineShown))
        return;
    // Before version 8 the format comes from the first series style, so owner must have its series
    // styles before its axes are read. With no series, or a null first entry, the format stays as
    // it was.
    if (version >= 8) {
        numberFormat.read(in);
        if (!in.isOK())
            return;
    } else if (owner.seriesStyles.count > 0 && owner.seriesStyles.data[0]) {
        numberFormat = owner.seriesStyles.data[0]->defaultNumberPrinter;
    }
    if (!readAnimation(in, &axisAnimationStart, &axisAnimationEnd, &axisAnimationKind)
        || !readAnimation(in, &labelAnimationStart, &labelAnimationEnd, &labelAnimationKind))
        return;

    // Reached only when the whole record was read: one that breaks off does not turn the axis on
    // but leaves enabled and these other flags as they were.
    reversed = false;
    enabled = true;
    shown = true;
    crossAtMaximum = false;
}
