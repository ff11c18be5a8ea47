// Lookup and editing of the series style by value index: the effective
// look of a value, own entries made on demand, removal, compaction and the
// edits that reach every own entry.
#include "chart/styles/series_style.h"

#include "chart/styles/series_entries.h"
#include "chart/styles/style_fields.h"

namespace {

// Both sums are formed in 64 bits and only then held to the int32 range, so a far offset stops at
// the edge instead of wrapping: x 2147483600 moved by 100 becomes 2147483647.
void shift(FGPoint& p, int32_t dx, int32_t dy)
{
    p = fcPointAt(int64_t(p.x) + dx, int64_t(p.y) + dy);
}

} // namespace

FCValueStyle* FCSeriesStyle::getValueStyle(int i)
{
    // The const overload holds the only copy of the lookup rule. Casting the const away is sound
    // because this object is not const here.
    return const_cast<FCValueStyle*>(static_cast<FCSeriesStyle const*>(this)->getValueStyle(i));
}

FCValueStyle const* FCSeriesStyle::getValueStyle(int i) const
{
    // An index past a short list and a null slot both fall through to the cycle or the default, so
    // callers need not know how long the list is.
    if (i >= 0 && i < valueStyles.count && valueStyles.data[i])
        return valueStyles.data[i];
    if (varyColors && colorCycle.count > 0) {
        // A negative index counts from the end of the cycle: the remainder
        // made positive, as adding n until it is.
        int k = i % colorCycle.count;
        // The remainder takes the sign of i: with 4 entries, i = -1 gives -1, which becomes 3, the
        // last entry, while i = 6 gives 2 directly.
        if (k < 0)
            k += colorCycle.count;
        if (colorCycle.data[k])
            return colorCycle.data[k];
    }
    return &defaultValueStyle;
}

FCLabelStyle* FCSeriesStyle::getLabelStyle(int i)
{
    if (i >= 0 && i < labelStyles.count && labelStyles.data[i])
        return labelStyles.data[i];
    // This is the default itself, shared by every value without an own entry, so a write through
    // the result changes all of them. Use getOwnLabelStyle to edit one value.
    return &defaultLabelStyle;
}

FGPoint* FCSeriesStyle::getLabelOffset(int i)
{
    if (i >= 0 && i < labelOffsets.count && labelOffsets.data[i])
        return labelOffsets.data[i];
    return &defaultLabelOffset;
}

FCValueStyle* FCSeriesStyle::getOwnValueStyle(int i)
{
    // The sign test comes first because slot i is indexed directly once fcReachEntry has
    // succeeded.
    if (i < 0 || !fcReachEntry(valueStyles, i))
        return nullptr;
    if (!valueStyles.data[i]) {
        // The effective look without an own entry: the cycle's or the
        // default, as getValueStyle finds it now that slot i is empty.
        valueStyles.data[i] = fcNewValueStyle(owner, *getValueStyle(i));
    }
    return valueStyles.data[i];
}

FCLabelStyle* FCSeriesStyle::getOwnLabelStyle(int i)
{
    if (i < 0 || !fcReachEntry(labelStyles, i))
        return nullptr;
    // A fresh copy equals the default, so compactLabelStyles would delete it again; make the edit
    // before anything compacts the list.
    if (!labelStyles.data[i])
        labelStyles.data[i] = fcNewLabelStyle(owner, defaultLabelStyle);
    return labelStyles.data[i];
}

ZBNumberPrinter* FCSeriesStyle::getOwnNumberPrinter(int i)
{
    if (i < 0 || !fcReachEntry(numberPrinters, i))
        return nullptr;
    if (!numberPrinters.data[i])
        numberPrinters.data[i] = fcNewPrinter(defaultNumberPrinter);
    return numberPrinters.data[i];
}

FGPoint* FCSeriesStyle::getOwnLabelOffset(int i)
{
    if (i < 0 || !fcReachEntry(labelOffsets, i))
        return nullptr;
    if (!labelOffsets.data[i])
        labelOffsets.data[i] = fcNewOffset(defaultLabelOffset);
    return labelOffsets.data[i];
}

void FCSeriesStyle::removeLabelStyle(int i)
{
    // The compaction that follows covers the whole list, so other entries equal to the default go
    // as well. Do not keep pointers to own label styles across this call.
    fcRemoveEntry(labelStyles, i);
    compactLabelStyles();
}

void FCSeriesStyle::removeNumberPrinter(int i)
{
    fcRemoveEntry(numberPrinters, i);
    compactNumberPrinters();
}

void FCSeriesStyle::removeLabelOffset(int i)
{
    fcRemoveEntry(labelOffsets, i);
    compactLabelOffsets();
}

void FCSeriesStyle::compactValueStyles()
{
    fcCompactEntries(valueStyles, defaultValueStyle);
}

void FCSeriesStyle::compactLabelStyles()
{
    fcCompactEntries(labelStyles, defaultLabelStyle);
}

void FCSeriesStyle::compactNumberPrinters()
{
    fcCompactEntries(numberPrinters, defaultNumberPrinter);
}

void FCSeriesStyle::compactLabelOffsets()
{
    fcCompactEntries(labelOffsets, defaultLabelOffset);
}

void FCSeriesStyle::clearValueStyles()
{
    fcDestroyEntries(valueStyles);
}

void FCSeriesStyle::clearLabelStyles()
{
    fcDestroyEntries(labelStyles);
}

void FCSeriesStyle::clearNumberPrinters()
{
    fcDestroyEntries(numberPrinters);
}

void FCSeriesStyle::clearLabelOffsets()
{
    fcDestroyEntries(labelOffsets);
}

void FCSeriesStyle::clearAllValueStyles()
{
    fcDestroyEntries(valueStyles);
    fcDestroyEntries(colorCycle);
    // With the flag down and both lists gone, getValueStyle returns the default for every index.
    varyColors = false;
}

void FCSeriesStyle::moveLabelOffset(int32_t dx, int32_t dy, int i)
{
    // Leaving early also keeps a zero move from creating an own entry.
    if (dx == 0 && dy == 0)
        return;
    if (i >= 0) {
        // A missing entry starts at the default, so with a default of (10, 5) a move by (3, 0)
        // gives this value (13, 5) and leaves the default alone.
        FGPoint* offset = getOwnLabelOffset(i);
        if (offset)
            shift(*offset, dx, dy);
        return;
    }
    // Values without an own entry follow the default; own entries must be shifted as well to keep
    // their distance from it.
    shift(defaultLabelOffset, dx, dy);
    for (int k = 0; k < labelOffsets.count; ++k) {
        if (labelOffsets.data[k])
            shift(*labelOffsets.data[k], dx, dy);
    }
}

void FCSeriesStyle::applyLabelFrameToAll()
{
    for (int i = 0; i < labelStyles.count; ++i) {
        // Only the frame is taken over. An entry that still differs from the default elsewhere,
        // for example in its font, survives the compaction below.
        if (labelStyles.data[i])
            labelStyles.data[i]->frame = defaultLabelStyle.frame;
    }
    compactLabelStyles();
}

void FCSeriesStyle::applyLabelFontToAll()
{
    for (int i = 0; i < labelStyles.count; ++i) {
        if (labelStyles.data[i])
            labelStyles.data[i]->font = defaultLabelStyle.font;
    }
    compactLabelStyles();
}

void FCSeriesStyle::applyNumberPrinterToAll()
{
    for (int i = 0; i < numberPrinters.count; ++i) {
        // Making each printer equal to the default is what lets the compaction delete them all.
        if (numberPrinters.data[i])
            *numberPrinters.data[i] = defaultNumberPrinter;
    }
    compactNumberPrinters();
}

void FCSeriesStyle::setColor(int32_t plotType, FCColor const& color, int i)
{
    // Recolouring the default does not show on values that have an own entry or take their look
    // from the cycle. An own entry made here starts from the cycle's look where that applies.
    FCValueStyle* target = i < 0 ? &defaultValueStyle : getOwnValueStyle(i);
    if (target)
        target->setColor(plotType, color);
}
