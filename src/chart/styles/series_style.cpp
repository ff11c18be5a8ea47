/*
 * Holds the look of one chart series: defaults for value style, label style, label offset and
 * number printer, each beside a list of per-value entries in which a null slot means that the
 * value has no entry of its own. A separate colour cycle is kept without null slots. The style
 * owns all these entries through bare pointers, so copying, resetting, reading and destroying it
 * go through the helpers of series_entries.h. The passes that prepare, recolour, scale or collect
 * visit a default first and then its list. write and read mirror each other field by field, and a
 * leading version lets read take older, shorter records.
 */
#include "chart/styles/series_style.h"

#include <cstring>

#include "chart/layout/element_style_records.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/font_style.h"
#include "chart/styles/series_entries.h"
#include "io/stream.h"
#include "io/string_records.h"

namespace {

// The version write stores and the highest one read accepts. A field added to the record needs a
// higher number here and a version test in read, as chartEvents (from 3) and showInLegend (from 2)
// have.
constexpr int32_t kRecordVersion = 3;

// The smallest stored form of a cycle entry: its version word.
constexpr int kMinValueStyleBytes = 4;

// The slots of a per-value list: per slot 1 and the entry, or 0.
template <class T, class WriteEntry>
void writeSlots(ZBOutStreamBase& out, ZBTArray<T*> const& list, WriteEntry writeEntry)
{
    // Null slots are stored too, because an entry belongs to its value by index. Three slots with
    // only the middle one filled give the count 3, then 0, then 1 and the entry, then 0.
    zbWriteLE32(out, static_cast<uint32_t>(list.count));
    for (int i = 0; i < list.count; ++i) {
        T const* entry = list.data[i];
        out.writeUByte(entry ? 1 : 0);
        if (entry)
            writeEntry(out, *entry);
    }
}

// Reads a per-value list into an emptied list: the count, then per slot a
// presence byte and, when it is not 0, an entry that readEntry makes and
// reads (null when it could not be made; it has then set the status).
// Every slot holds at least its presence byte, so a count beyond the bytes
// left is refused before anything is allocated. Where the stream cannot
// tell its length the slots grow as they arrive. False, with the stream's
// status telling why, when reading stopped.
template <class T, class ReadEntry>
bool readSlots(ZBInStreamBase& in, ZBTArray<T*>& list, ReadEntry readEntry)
{
    fcDestroyEntries(list);
    int32_t n = 0;
    if (!zbReadLE32(in, &n))
        return false;
    // A zero or negative count is an empty list and a success, so reading goes on with the next
    // field.
    if (n <= 0)
        return true;
    if (!zbCheckRecordLength(in, n, INT32_MAX))
        return false;
    // A known length lets the count be checked against it, so the whole list can be sized at once.
    // With a negative result nothing vouches for the count, and memory is taken only for slots
    // that have arrived.
    bool sized = zbBytesLeft(in) >= 0;
    if (sized) {
        list.setSize(n);
        if (list.count != n) {
            in.setError(kZBOSNoMemory);
            return false;
        }
        // Reading may stop at any slot. With all slots null beforehand, the ones not reached can
        // still be walked and deleted by fcDestroyEntries.
        for (int k = 0; k < n; ++k)
            list.data[k] = nullptr;
    }
    for (int32_t k = 0; k < n; ++k) {
        unsigned char present = 0;
        if (!in.readUByte(&present))
            return false;
        T* entry = nullptr;
        // Any value but 0 counts as present, though writeSlots stores only 1.
        if (present != 0) {
            entry = readEntry(in);
            if (!entry)
                return false;
        }
        if (sized) {
            list.data[k] = entry;
        } else if (!list.append(entry)) {
            // The list did not take the entry, so it has no owner yet and has to be freed here, by
            // the overload that fits its kind.
            if (entry)
                fcDisposeEntry(entry);
            in.setError(kZBOSNoMemory);
            return false;
        }
        // The status is tested only after the entry is in the list: readNew returns an entry even
        // when its record broke off, and by now the list owns it and will delete it.
        if (!in.isOK())
            return false;
    }
    return true;
}

// Makes an entry with make and reads its record into it.
template <class T, class Make>
T* readNew(ZBInStreamBase& in, Make make)
{
    // Null means only that no entry could be made. A failed read still returns the entry, half
    // filled, so the caller must take ownership first and then test the stream's status.
    T* entry = make();
    if (!entry) {
        in.setError(kZBOSNoMemory);
        return nullptr;
    }
    entry->read(in);
    return entry;
}

void writeOffset(ZBOutStreamBase& out, FGPoint const& p)
{
    // Negative coordinates survive the cast: -5 is stored as 0xFFFFFFFB and readOffset gets it
    // back as a signed word.
    zbWriteLE32(out, static_cast<uint32_t>(p.x));
    zbWriteLE32(out, static_cast<uint32_t>(p.y));
}

// Both words are read before the point is set, so a failure after x leaves *p as it was rather
// than half changed.
bool readOffset(ZBInStreamBase& in, FGPoint* p)
{
    int32_t x = 0, y = 0;
    if (!zbReadLE32(in, &x) || !zbReadLE32(in, &y))
        return false;
    *p = FGPoint(x, y);
    return true;
}

// On failure the target keeps its earlier value, which lets read pass its fields directly.
bool readInt(ZBInStreamBase& in, int32_t* value)
{
    int32_t v = 0;
    if (!zbReadLE32(in, &v))
        return false;
    *value = v;
    return true;
}

FGPoint scaled(FGPoint const& p, float factor)
{
    return FGPoint(fcScaleOffset(p.x, factor), fcScaleOffset(p.y, factor));
}

// Adds the locale unless it is listed already, keeping the order of first use: 7, 9, 7 gives 7, 9.
// The list may already hold locales from elsewhere, and these count as duplicates too.
void addLocale(ZBTArray<int>& locales, int32_t lcid)
{
    for (int i = 0; i < locales.count; ++i) {
        if (locales.data[i] == lcid)
            return;
    }
    locales.append(lcid);
}

} // namespace

// The owner may be null. It is handed on to the default value and label styles here, and to the
// list entries that read and operator= make later.
FCSeriesStyle::FCSeriesStyle(FCPlotAreaStyle* owner_)
    : owner(owner_),
      defaultValueStyle(owner_),
      varyColors(false),
      defaultLabelStyle(owner_),
      labelMode(kFCShowEveryNth),
      chartEvents(0),
      fixedLabelInterval(false),
      labelInterval(1),
      markerMode(kFCShowEveryNth),
      fixedMarkerInterval(false),
      markerInterval(1),
      showInLegend(true),
      fitLabels(false),
      labelPosition(0),
      labelOrientation(0),
      labelsInside(false),
      interleaveSlices(false),
      lineKind(kFCLineStraight),
      seriesOption(2),
      sizeFactor(1.0f),
      negativeAsMagnitude(false),
      sizeIsArea(true),
      showZoneLine(true),
      trendIndex(-1),
      shareCount(0),
      walked(false)
{
    lineStyle.kind = 1;
    lineStyle.color = FCColor(255, 255, 255, 255);
    lineStyle.width = 10;
    // The chart's number format; a series style without a chart keeps the
    // printer's own defaults.
    ZBNumberPrinterParams* params = owner ? owner->getNumberFormat() : nullptr;
    if (params)
        defaultNumberPrinter.useDefaultLocale(*params);
}

// Delegating first gives a value to the members that operator= does not copy: trendIndex starts at
// -1, shareCount at 0 and walked at false, whatever other holds.
FCSeriesStyle::FCSeriesStyle(FCSeriesStyle const& other) : FCSeriesStyle(other.owner)
{
    *this = other;
}

FCSeriesStyle::~FCSeriesStyle()
{
    // Clearing a list frees only its slots, so the entries have to be deleted one by one. Offsets
    // go back to the hook memory they came from, the other kinds through delete.
    fcDestroyEntries(valueStyles);
    fcDestroyEntries(colorCycle);
    fcDestroyEntries(labelStyles);
    fcDestroyEntries(labelOffsets);
    fcDestroyEntries(numberPrinters);
}

// Copies the look but not the identity in the chart: owner, trendIndex, shareCount and walked stay
// this style's own. Every entry is duplicated, so the two styles share none afterwards.
FCSeriesStyle& FCSeriesStyle::operator=(FCSeriesStyle const& other)
{
    // Needed for more than speed: the lists are emptied before they are refilled, so a
    // self-assignment would delete the entries it is about to copy.
    if (this == &other)
        return *this;
    FCPlotAreaStyle* own = owner;
    id = other.id;
    name = other.name;
    defaultValueStyle = other.defaultValueStyle;
    fcCopyEntries(valueStyles, other.valueStyles, [own](FCValueStyle const& v) { return fcNewValueStyle(own, v); });
    // Cycle entries are never null: one that cannot be made is left out.
    fcDestroyEntries(colorCycle);
    // Cycle entries are appended rather than placed by index, so a missing one closes up: if the
    // second of three cannot be made, the third moves to index 1. fcCopyEntries would leave a null
    // slot instead.
    for (int i = 0; i < other.colorCycle.count; ++i) {
        FCValueStyle* entry = other.colorCycle.data[i] ? fcNewValueStyle(own, *other.colorCycle.data[i]) : nullptr;
        if (entry && !colorCycle.append(entry))
            delete entry;
    }
    varyColors = other.varyColors;
    defaultLabelStyle = other.defaultLabelStyle;
    fcCopyEntries(labelStyles, other.labelStyles,
             [own](FCLabelStyle const& l) { return fcNewLabelStyle(own, l); });
    defaultLabelOffset = other.defaultLabelOffset;
    fcCopyEntries(labelOffsets, other.labelOffsets, [](FGPoint const& p) { return fcNewOffset(p); });
    defaultNumberPrinter = other.defaultNumberPrinter;
    fcCopyEntries(numberPrinters, other.numberPrinters, [](ZBNumberPrinter const& p) { return fcNewPrinter(p); });
    labelMode = other.labelMode;
    chartEvents = other.chartEvents;
    fixedLabelInterval = other.fixedLabelInterval;
    labelInterval = other.labelInterval;
    markerMode = other.markerMode;
    fixedMarkerInterval = other.fixedMarkerInterval;
    markerInterval = other.markerInterval;
    showInLegend = other.showInLegend;
    fitLabels = other.fitLabels;
    labelPosition = other.labelPosition;
    labelOrientation = other.labelOrientation;
    labelsInside = other.labelsInside;
    interleaveSlices = other.interleaveSlices;
    lineKind = other.lineKind;
    seriesOption = other.seriesOption;
    sizeFactor = other.sizeFactor;
    negativeAsMagnitude = other.negativeAsMagnitude;
    sizeIsArea = other.sizeIsArea;
    showZoneLine = other.showZoneLine;
    lineStyle = other.lineStyle;
    xErrorBars = other.xErrorBars;
    valueErrorBars = other.valueErrorBars;
    return *this;
}

// Clears the per-value lists, the cycle, the name and the id, and restores the listed options. The
// default label style and offset, labelsInside, showZoneLine, the line style and the error bars
// are left alone.
void FCSeriesStyle::reset()
{
    labelMode = kFCShowEveryNth;
    chartEvents = 0;
    fixedLabelInterval = false;
    labelInterval = 1;
    markerMode = kFCShowEveryNth;
    fixedMarkerInterval = false;
    markerInterval = 1;
    showInLegend = true;
    fitLabels = false;
    labelPosition = 0;
    labelOrientation = 0;
    defaultNumberPrinter.reset();
    fcDestroyEntries(valueStyles);
    fcDestroyEntries(labelStyles);
    fcDestroyEntries(labelOffsets);
    fcDestroyEntries(numberPrinters);
    varyColors = false;
    fcDestroyEntries(colorCycle);
    seriesOption = 2;
    interleaveSlices = false;
    lineKind = kFCLineStraight;
    sizeFactor = 1.0f;
    sizeIsArea = true;
    negativeAsMagnitude = false;
    id = FCGuid();
    name = ZBStringW();
    // Only the arrow settings of the default value style go back to their starting values; its
    // other members keep their look.
    FCLineValueStyle& line = defaultValueStyle.line;
    line.arrowHead = false;
    line.arrowSize = 100;
    line.arrowLength = 1;
    line.arrowWidth = 1;
}

void FCSeriesStyle::prepare(FGLib* lib)
{
    defaultValueStyle.prepare(lib);
    for (int i = 0; i < valueStyles.count; ++i) {
        if (valueStyles.data[i])
            valueStyles.data[i]->prepare(lib);
    }
    // read and operator= take the flag and the cycle separately, so a cycle can be present while
    // varyColors is false. It is then passed over, here as in applyColorXForm and collectBitmaps.
    if (varyColors) {
        for (int i = 0; i < colorCycle.count; ++i) {
            if (colorCycle.data[i])
                colorCycle.data[i]->prepare(lib);
        }
    }
    defaultLabelStyle.prepare(lib);
    for (int i = 0; i < labelStyles.count; ++i) {
        if (labelStyles.data[i])
            labelStyles.data[i]->prepare(lib);
    }
    lineStyle.prepare(lib);
    // Error bars that are not displayed need no prepared line. Turning them on later calls for
    // another prepare.
    if (xErrorBars.display != kFCErrBarNone)
        xErrorBars.line.prepare(lib);
    if (valueErrorBars.display != kFCErrBarNone)
        valueErrorBars.line.prepare(lib);
}

void FCSeriesStyle::applyColorXForm(FCColorXForm& xform)
{
    defaultValueStyle.applyColorXForm(xform);
    for (int i = 0; i < valueStyles.count; ++i) {
        if (valueStyles.data[i])
            valueStyles.data[i]->applyColorXForm(xform);
    }
    if (varyColors) {
        for (int i = 0; i < colorCycle.count; ++i) {
            if (colorCycle.data[i])
                colorCycle.data[i]->applyColorXForm(xform);
        }
    }
    defaultLabelStyle.applyColorXForm(xform);
    for (int i = 0; i < labelStyles.count; ++i) {
        if (labelStyles.data[i])
            labelStyles.data[i]->applyColorXForm(xform);
    }
    xform.applyToLine(lineStyle);
    // Error bars are recoloured even when they are not displayed, unlike in prepare, so they have
    // the right colours if they are turned on afterwards.
    xErrorBars.applyColorXForm(xform);
    valueErrorBars.applyColorXForm(xform);
}

void FCSeriesStyle::scale(float factor)
{
    defaultValueStyle.scale(factor);
    for (int i = 0; i < valueStyles.count; ++i) {
        if (valueStyles.data[i])
            valueStyles.data[i]->scale(factor);
    }
    // The cycle is scaled whatever varyColors says, so its sizes stay in step with the default
    // value style.
    for (int i = 0; i < colorCycle.count; ++i) {
        if (colorCycle.data[i])
            colorCycle.data[i]->scale(factor);
    }
    defaultLabelStyle.scale(factor);
    for (int i = 0; i < labelStyles.count; ++i) {
        if (labelStyles.data[i])
            labelStyles.data[i]->scale(factor);
    }
    defaultLabelOffset = scaled(defaultLabelOffset, factor);
    for (int i = 0; i < labelOffsets.count; ++i) {
        if (labelOffsets.data[i])
            *labelOffsets.data[i] = scaled(*labelOffsets.data[i], factor);
    }
    lineStyle.scale(factor);
    xErrorBars.scale(factor);
    valueErrorBars.scale(factor);
}

// Only label styles are asked for fonts, the default first and then the entries present.
void FCSeriesStyle::collectFonts(FCFontList& fonts) const
{
    defaultLabelStyle.collectFonts(fonts);
    for (int i = 0; i < labelStyles.count; ++i) {
        if (labelStyles.data[i])
            labelStyles.data[i]->collectFonts(fonts);
    }
}

void FCSeriesStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    defaultValueStyle.collectBitmaps(bitmaps);
    for (int i = 0; i < valueStyles.count; ++i) {
        if (valueStyles.data[i])
            valueStyles.data[i]->collectBitmaps(bitmaps);
    }
    if (varyColors) {
        for (int i = 0; i < colorCycle.count; ++i) {
            if (colorCycle.data[i])
                colorCycle.data[i]->collectBitmaps(bitmaps);
        }
    }
    defaultLabelStyle.collectBitmaps(bitmaps);
    for (int i = 0; i < labelStyles.count; ++i) {
        if (labelStyles.data[i])
            labelStyles.data[i]->collectBitmaps(bitmaps);
    }
}

void FCSeriesStyle::collectLocales(ZBTArray<int>& locales) const
{
    addLocale(locales, defaultNumberPrinter.lcid);
    for (int i = 0; i < numberPrinters.count; ++i) {
        if (numberPrinters.data[i])
            addLocale(locales, numberPrinters.data[i]->lcid);
    }
}

// The order of these calls is the record format: read takes the fields in the same order, with no
// tags to find its place by. Moving, adding or dropping one makes stored records unreadable unless
// the version tells them apart.
void FCSeriesStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    zbWriteStringW(out, name);
    fcWriteGuid(out, id);
    defaultValueStyle.write(out);
    writeSlots(out, valueStyles, [](ZBOutStreamBase& o, FCValueStyle const& v) { v.write(o); });
    fcWriteFlag(out, varyColors);
    // Unlike writeSlots, no presence byte goes before each entry, so the count must match the
    // number of records that follow exactly.
    zbWriteLE32(out, static_cast<uint32_t>(colorCycle.count));
    for (int i = 0; i < colorCycle.count; ++i) {
        // Entries are never null; a stray one is stored as a default look so
        // that the count stays true.
        if (colorCycle.data[i])
            colorCycle.data[i]->write(out);
        else
            FCValueStyle().write(out);
    }
    defaultLabelStyle.write(out);
    writeSlots(out, labelStyles, [](ZBOutStreamBase& o, FCLabelStyle const& l) { l.write(o); });
    writeOffset(out, defaultLabelOffset);
    writeSlots(out, labelOffsets, writeOffset);
    defaultNumberPrinter.write(out);
    writeSlots(out, numberPrinters, [](ZBOutStreamBase& o, ZBNumberPrinter const& p) { p.write(o); });
    fcWriteFlag(out, fixedLabelInterval);
    zbWriteLE32(out, static_cast<uint32_t>(labelInterval));
    zbWriteLE32(out, static_cast<uint32_t>(labelMode));
    zbWriteLE32(out, static_cast<uint32_t>(chartEvents));
    fcWriteFlag(out, fixedMarkerInterval);
    zbWriteLE32(out, static_cast<uint32_t>(markerInterval));
    zbWriteLE32(out, static_cast<uint32_t>(markerMode));
    fcWriteFlag(out, showInLegend);
    fcWriteFlag(out, fitLabels);
    zbWriteLE32(out, static_cast<uint32_t>(labelPosition));
    zbWriteLE32(out, static_cast<uint32_t>(labelOrientation));
    fcWriteFlag(out, labelsInside);
    fcWriteFlag(out, interleaveSlices);
    zbWriteLE32(out, static_cast<uint32_t>(lineKind));
    zbWriteLE32(out, static_cast<uint32_t>(seriesOption));
    fcWriteFloat(out, sizeFactor);
    fcWriteFlag(out, negativeAsMagnitude);
    fcWriteFlag(out, sizeIsArea);
    fcWriteFlag(out, showZoneLine);
    lineStyle.write(out);
    xErrorBars.write(out);
    valueErrorBars.write(out);
}

// Returns nothing: success or failure is in the stream's status. When reading stops early, the
// fields read so far stay changed and the later ones keep their old values, so the style is a
// mixture but can still be destroyed or read again.
void FCSeriesStyle::read(ZBInStreamBase& in)
{
    int32_t version = 0;
    if (!fcReadVersion(in, 1, kRecordVersion, &version))
        return;
    FCPlotAreaStyle* own = owner;

    name = zbReadStringW(in);
    if (!in.isOK() || !fcReadGuid(in, &id))
        return;
    defaultValueStyle.read(in);
    if (!in.isOK())
        return;
    // The outer function reads one slot's record, the inner one only makes the empty entry, so
    // that readNew can report a lack of memory in one place for all kinds.
    if (!readSlots(in, valueStyles, [own](ZBInStreamBase& s) {
            return readNew<FCValueStyle>(s, [own] { return new FCValueStyle(own); });
        }))
        return;
    if (!fcReadFlag(in, &varyColors))
        return;

    // The cycle: old entries go first; every stored entry is made.
    fcDestroyEntries(colorCycle);
    int32_t m = 0;
    if (!zbReadLE32(in, &m))
        return;
    if (m > 0) {
        // The product is taken in 64 bits because a stored count can be large: 0x40000000 entries
        // of 4 bytes are 4294967296, which would wrap to 0 in 32 bits and pass the check.
        if (!zbCheckRecordLength(in, int64_t(m) * kMinValueStyleBytes, int64_t(INT32_MAX) * kMinValueStyleBytes))
            return;
        for (int32_t k = 0; k < m; ++k) {
            FCValueStyle* entry = readNew<FCValueStyle>(in, [own] { return new FCValueStyle(own); });
            if (!entry)
                return;
            if (!colorCycle.append(entry)) {
                delete entry;
                in.setError(kZBOSNoMemory);
                return;
            }
            // As in readSlots, the entry is appended before the status is tested, so a partly read
            // one belongs to the cycle and is freed with it.
            if (!in.isOK())
                return;
        }
    }

    defaultLabelStyle.read(in);
    if (!in.isOK())
        return;
    if (!readSlots(in, labelStyles, [own](ZBInStreamBase& s) {
            return readNew<FCLabelStyle>(s, [own] { return new FCLabelStyle(own); });
        }))
        return;
    if (!readOffset(in, &defaultLabelOffset))
        return;
    // The point is read into a local first, so hook memory is taken only for a complete offset.
    if (!readSlots(in, labelOffsets, [](ZBInStreamBase& s) -> FGPoint* {
            FGPoint at;
            if (!readOffset(s, &at))
                return nullptr;
            FGPoint* entry = fcNewOffset(at);
            if (!entry)
                s.setError(kZBOSNoMemory);
            return entry;
        }))
        return;
    defaultNumberPrinter.read(in);
    if (!in.isOK())
        return;
    if (!readSlots(in, numberPrinters, [](ZBInStreamBase& s) {
            return readNew<ZBNumberPrinter>(s, [] { return new ZBNumberPrinter(); });
        }))
        return;

    if (!fcReadFlag(in, &fixedLabelInterval) || !readInt(in, &labelInterval) || !readInt(in, &labelMode))
        return;
    // Set before the version test, so that a record of version 1 or 2 gives 0 and not what this
    // style held before.
    chartEvents = 0;
    if (version >= 3 && !readInt(in, &chartEvents))
        return;
    if (!fcReadFlag(in, &fixedMarkerInterval) || !readInt(in, &markerInterval) || !readInt(in, &markerMode))
        return;
    // Version 1 records lack this flag, and their series count as shown in the legend.
    showInLegend = true;
    if (version >= 2 && !fcReadFlag(in, &showInLegend))
        return;
    // The chain stops at the first field that fails, and its order has to stay that of write.
    if (!fcReadFlag(in, &fitLabels) || !readInt(in, &labelPosition) || !readInt(in, &labelOrientation)
        || !fcReadFlag(in, &labelsInside) || !fcReadFlag(in, &interleaveSlices) || !readInt(in, &lineKind)
        || !readInt(in, &seriesOption) || !fcReadFloat(in, &sizeFactor) || !fcReadFlag(in, &negativeAsMagnitude)
        || !fcReadFlag(in, &sizeIsArea) || !fcReadFlag(in, &showZoneLine))
        return;
    lineStyle.read(in);
    if (!in.isOK())
        return;
    xErrorBars.read(in);
    if (!in.isOK())
        return;
    valueErrorBars.read(in);
}

void FCSeriesStyle::syncWithData(FCData*) {}
