/*
 * Holds the settings of a series' error bars and works out the centre and half-length of the bar
 * for a value. Kind selects which of the three stored amounts applies, or the series' standard
 * error instead; the unused amounts are still copied and stored. Drawing attributes sit in the
 * line member, to which recolouring, scaling and part of the record are handed on.
 */
#include "chart/styles/err_bar_style.h"

#include "chart/document/data_values.h"
#include "chart/styles/plot_style.h"
#include "io/stream.h"

namespace {

constexpr int32_t kRecordVersion = 1;

} // namespace

FCErrBarStyle::FCErrBarStyle()
    : display(kFCErrBarNone), kind(kFCErrBarFixed), fixedAmount(1.0), fraction(0.05), factor(1.0), endStyle(1)
{
    // Only the colour is set here; width and the rest come from the line's own defaults.
    line.setColor(FCColor(0xE0, 0x32, 0, 255));
}

FCErrBarStyle::FCErrBarStyle(FCErrBarStyle const& other) : FCErrBarStyle()
{
    *this = other;
}

FCErrBarStyle::~FCErrBarStyle() {}

FCErrBarStyle& FCErrBarStyle::operator=(FCErrBarStyle const& other)
{
    copyStyle(other);
    return *this;
}

void FCErrBarStyle::copyStyle(FCErrBarStyle const& other)
{
    display = other.display;
    kind = other.kind;
    endStyle = other.endStyle;
    fixedAmount = other.fixedAmount;
    fraction = other.fraction;
    factor = other.factor;
    line = other.line;
}

int FCErrBarStyle::isEqual(FCErrBarStyle const& other) const
{
    if (display != other.display)
        return 0;
    // With both displays none, differences in kind, amounts or line don't matter.
    if (display == kFCErrBarNone)
        return 1;
    if (kind != other.kind)
        return 0;
    // Only the amount the kind uses counts.
    switch (kind) {
    case kFCErrBarFixed:
        if (fixedAmount != other.fixedAmount)
            return 0;
        break;
    case kFCErrBarFraction:
        if (fraction != other.fraction)
            return 0;
        break;
    case kFCErrBarDeviation:
        if (factor != other.factor)
            return 0;
        break;
    // The standard error kind has no setting of its own to compare, and unknown kinds end up here
    // as well.
    default:
        break;
    }
    return endStyle == other.endStyle && line.isEqual(other.line) ? 1 : 0;
}

void FCErrBarStyle::getErrorRange(FCDataValues const& values, double v, double* centre, double* amount) const
{
    // A fraction of 0.05 at v = 200 gives centre 200 and amount 10, a bar from 190 to 210. The
    // deviation kind ignores v: with mean 50, deviation 4 and factor 1 each value gets centre 50
    // and amount 4. The statistics are read from values as they stand, not computed here.
    switch (kind) {
    case kFCErrBarFixed:
        *centre = v;
        *amount = fixedAmount;
        break;
    case kFCErrBarFraction:
        *centre = v;
        *amount = fraction * v;
        break;
    case kFCErrBarDeviation:
        *centre = values.mean;
        *amount = factor * values.deviation;
        break;
    case kFCErrBarStdError:
        *centre = v;
        *amount = values.standardError;
        break;
    // Neither output is written, so a caller that may meet an unknown kind has to set both
    // beforehand.
    default:
        break;
    }
}

void FCErrBarStyle::applyColorXForm(FCColorXForm& xform)
{
    line.applyColorXForm(xform);
}

void FCErrBarStyle::scale(float f)
{
    // The amounts are in value units, not drawing lengths, so a change of drawing size leaves them
    // alone.
    line.scale(f);
}

void FCErrBarStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    zbWriteLE32(out, uint32_t(display));
    zbWriteLE32(out, uint32_t(kind));
    fcWriteDouble(out, fixedAmount);
    fcWriteDouble(out, fraction);
    fcWriteDouble(out, factor);
    zbWriteLE32(out, uint32_t(endStyle));
    line.write(out);
}

void FCErrBarStyle::read(ZBInStreamBase& in)
{
    if (!fcReadVersion1(in))
        return;
    int32_t newDisplay = 0, newKind = 0, newEnd = 0;
    double newFixed = 0, newFraction = 0, newFactor = 0;
    // The order must match write. A failure up to this point changes nothing; afterwards the
    // fields are stored together, before the line reads its own record.
    if (!zbReadLE32(in, &newDisplay) || !zbReadLE32(in, &newKind) || !fcReadDouble(in, &newFixed)
        || !fcReadDouble(in, &newFraction) || !fcReadDouble(in, &newFactor) || !zbReadLE32(in, &newEnd))
        return;
    display = newDisplay;
    kind = newKind;
    fixedAmount = newFixed;
    fraction = newFraction;
    factor = newFactor;
    endStyle = newEnd;
    line.read(in);
}

int fcPlotTypeHasXValues(int32_t plotType)
{
    return plotType == kFCPlotXY || plotType == kFCPlotBubble ? 1 : 0;
}

int fcPlotTypeHasErrorBars(int32_t plotType)
{
    switch (plotType) {
    case kFCPlotColumn:
    case kFCPlotLine:
    case kFCPlotBar:
    case kFCPlotXY:
    case kFCPlotArea:
    case kFCPlotBubble:
        return 1;
    // Unknown plot types get 0 too, so a new type has no error bars until it is listed above.
    default:
        return 0;
    }
}
