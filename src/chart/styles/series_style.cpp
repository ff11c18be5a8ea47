#include "chart/styles/series_style.h"

#include <cstring>
#include <new>

#include "chart/layout/element_style_records.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/font_style.h"
#include "io/stream.h"
#include "io/string_records.h"

namespace {

constexpr int32_t kRecordVersion = 3;

// The smallest stored form of a cycle entry: its version word.
constexpr int kMinValueStyleBytes = 4;

// --- Entries of the per-value lists. Offsets are plain points in hook
// memory; the other entries have hook-allocating classes. ---

FGPoint* newOffset(FGPoint const& at)
{
    void* block = zbx_malloc_hook(sizeof(FGPoint));
    return block ? new (block) FGPoint(at) : nullptr;
}

void dispose(FGPoint* p)
{
    zbx_free_hook(p);
}

template <class T>
void dispose(T* p)
{
    delete p;
}

// Deletes every entry and frees the list.
template <class T>
void destroyList(ZBTArray<T*>& list)
{
    for (int i = 0; i < list.count; ++i) {
        T* entry = list.data[i];
        list.data[i] = nullptr;
        if (entry)
            dispose(entry);
    }
    list.clear();
}

FCValueStyle* newValueStyle(FCPlotAreaStyle* owner, FCValueStyle const& source)
{
    FCValueStyle* entry = new FCValueStyle(owner);
    if (entry)
        *entry = source;
    return entry;
}

FCLabelStyle* newLabelStyle(FCPlotAreaStyle* owner, FCLabelStyle const& source)
{
    FCLabelStyle* entry = new FCLabelStyle(owner);
    if (entry)
        *entry = source;
    return entry;
}

ZBNumberPrinter* newPrinter(ZBNumberPrinter const& source)
{
    ZBNumberPrinter* entry = new ZBNumberPrinter();
    if (entry)
        *entry = source;
    return entry;
}

// Whether an own entry equals the default, by each kind's comparison.
bool sameAs(FCValueStyle const& entry, FCValueStyle const& def)
{
    return entry.isEqual(def) != 0;
}

bool sameAs(FCLabelStyle const& entry, FCLabelStyle const& def)
{
    return entry.isEqual(def) != 0;
}

bool sameAs(ZBNumberPrinter const& entry, ZBNumberPrinter const& def)
{
    return entry == def;
}

bool sameAs(FGPoint const& entry, FGPoint const& def)
{
    return entry == def;
}

// Deletes the entries equal to def; frees the list when none remains.
template <class T>
void compactList(ZBTArray<T*>& list, T const& def)
{
    if (list.count == 0)
        return;
    bool kept = false;
    for (int i = 0; i < list.count; ++i) {
        T* entry = list.data[i];
        if (!entry)
            continue;
        if (sameAs(*entry, def)) {
            list.data[i] = nullptr;
            dispose(entry);
        } else {
            kept = true;
        }
    }
    if (!kept)
        list.clear();
}

// Deletes the entry of value i, or every entry for a negative i.
template <class T>
void removeEntry(ZBTArray<T*>& list, int i)
{
    if (i < 0) {
        destroyList(list);
        return;
    }
    if (i < list.count && list.data[i]) {
        T* entry = list.data[i];
        list.data[i] = nullptr;
        dispose(entry);
    }
}

// Appends null slots until the list reaches index i; false when it cannot
// grow (the slots added so far stay).
template <class T>
bool reachSlot(ZBTArray<T*>& list, int i)
{
    while (list.count <= i) {
        if (!list.append(nullptr))
            return false;
    }
    return true;
}

// Empties to and refills it with copies of from's entries made by make;
// an entry that cannot be made stays a null slot.
template <class T, class Make>
void copyList(ZBTArray<T*>& to, ZBTArray<T*> const& from, Make make)
{
    destroyList(to);
    if (from.count <= 0)
        return;
    to.setSize(from.count);
    if (to.count != from.count)
        return;
    for (int i = 0; i < to.count; ++i)
        to.data[i] = from.data[i] ? make(*from.data[i]) : nullptr;
}

// The slots of a per-value list: per slot 1 and the entry, or 0.
template <class T, class WriteEntry>
void writeSlots(ZBOutStreamBase& out, ZBTArray<T*> const& list, WriteEntry writeEntry)
{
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
    destroyList(list);
    int32_t n = 0;
    if (!zbReadLE32(in, &n))
        return false;
    if (n <= 0)
        return true;
    if (!zbCheckRecordLength(in, n, INT32_MAX))
        return false;
    bool sized = zbBytesLeft(in) >= 0;
    if (sized) {
        list.setSize(n);
        if (list.count != n) {
            in.setError(kZBOSNoMemory);
            return false;
        }
        for (int k = 0; k < n; ++k)
            list.data[k] = nullptr;
    }
    for (int32_t k = 0; k < n; ++k) {
        unsigned char present = 0;
        if (!in.readUByte(&present))
            return false;
        T* entry = nullptr;
        if (present != 0) {
            entry = readEntry(in);
            if (!entry)
                return false;
        }
        if (sized) {
            list.data[k] = entry;
        } else if (!list.append(entry)) {
            if (entry)
                dispose(entry);
            in.setError(kZBOSNoMemory);
            return false;
        }
        if (!in.isOK())
            return false;
    }
    return true;
}

// Makes an entry with make and reads its record into it.
template <class T, class Make>
T* readNew(ZBInStreamBase& in, Make make)
{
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
    zbWriteLE32(out, static_cast<uint32_t>(p.x));
    zbWriteLE32(out, static_cast<uint32_t>(p.y));
}

bool readOffset(ZBInStreamBase& in, FGPoint* p)
{
    int32_t x = 0, y = 0;
    if (!zbReadLE32(in, &x) || !zbReadLE32(in, &y))
        return false;
    *p = FGPoint(x, y);
    return true;
}

bool readInt(ZBInStreamBase& in, int32_t* value)
{
    int32_t v = 0;
    if (!zbReadLE32(in, &v))
        return false;
    *value = v;
    return true;
}

void shift(FGPoint& p, int32_t dx, int32_t dy)
{
    p = fcPointAt(int64_t(p.x) + dx, int64_t(p.y) + dy);
}

FGPoint scaled(FGPoint const& p, float factor)
{
    return FGPoint(fcScaleOffset(p.x, factor), fcScaleOffset(p.y, factor));
}

void addLocale(ZBTArray<int>& locales, int32_t lcid)
{
    for (int i = 0; i < locales.count; ++i) {
        if (locales.data[i] == lcid)
            return;
    }
    locales.append(lcid);
}

} // namespace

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
      trendIndex(-1)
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

FCSeriesStyle::FCSeriesStyle(FCSeriesStyle const& other) : FCSeriesStyle(other.owner)
{
    *this = other;
}

FCSeriesStyle::~FCSeriesStyle()
{
    destroyList(valueStyles);
    destroyList(colorCycle);
    destroyList(labelStyles);
    destroyList(labelOffsets);
    destroyList(numberPrinters);
}

FCSeriesStyle& FCSeriesStyle::operator=(FCSeriesStyle const& other)
{
    if (this == &other)
        return *this;
    FCPlotAreaStyle* own = owner;
    id = other.id;
    name = other.name;
    defaultValueStyle = other.defaultValueStyle;
    copyList(valueStyles, other.valueStyles, [own](FCValueStyle const& v) { return newValueStyle(own, v); });
    // Cycle entries are never null: one that cannot be made is left out.
    destroyList(colorCycle);
    for (int i = 0; i < other.colorCycle.count; ++i) {
        FCValueStyle* entry = other.colorCycle.data[i] ? newValueStyle(own, *other.colorCycle.data[i]) : nullptr;
        if (entry && !colorCycle.append(entry))
            delete entry;
    }
    varyColors = other.varyColors;
    defaultLabelStyle = other.defaultLabelStyle;
    copyList(labelStyles, other.labelStyles,
             [own](FCLabelStyle const& l) { return newLabelStyle(own, l); });
    defaultLabelOffset = other.defaultLabelOffset;
    copyList(labelOffsets, other.labelOffsets, [](FGPoint const& p) { return newOffset(p); });
    defaultNumberPrinter = other.defaultNumberPrinter;
    copyList(numberPrinters, other.numberPrinters, [](ZBNumberPrinter const& p) { return newPrinter(p); });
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
    destroyList(valueStyles);
    destroyList(labelStyles);
    destroyList(labelOffsets);
    destroyList(numberPrinters);
    varyColors = false;
    destroyList(colorCycle);
    seriesOption = 2;
    interleaveSlices = false;
    lineKind = kFCLineStraight;
    sizeFactor = 1.0f;
    sizeIsArea = true;
    negativeAsMagnitude = false;
    id = FCGuid();
    name = ZBStringW();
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

void FCSeriesStyle::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kRecordVersion);
    zbWriteStringW(out, name);
    fcWriteGuid(out, id);
    defaultValueStyle.write(out);
    writeSlots(out, valueStyles, [](ZBOutStreamBase& o, FCValueStyle const& v) { v.write(o); });
    fcWriteFlag(out, varyColors);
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
    if (!readSlots(in, valueStyles, [own](ZBInStreamBase& s) {
            return readNew<FCValueStyle>(s, [own] { return new FCValueStyle(own); });
        }))
        return;
    if (!fcReadFlag(in, &varyColors))
        return;

    // The cycle: old entries go first; every stored entry is made.
    destroyList(colorCycle);
    int32_t m = 0;
    if (!zbReadLE32(in, &m))
        return;
    if (m > 0) {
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
    if (!readSlots(in, labelOffsets, [](ZBInStreamBase& s) -> FGPoint* {
            FGPoint at;
            if (!readOffset(s, &at))
                return nullptr;
            FGPoint* entry = newOffset(at);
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
    chartEvents = 0;
    if (version >= 3 && !readInt(in, &chartEvents))
        return;
    if (!fcReadFlag(in, &fixedMarkerInterval) || !readInt(in, &markerInterval) || !readInt(in, &markerMode))
        return;
    showInLegend = true;
    if (version >= 2 && !fcReadFlag(in, &showInLegend))
        return;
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

FCValueStyle* FCSeriesStyle::getValueStyle(int i)
{
    return const_cast<FCValueStyle*>(static_cast<FCSeriesStyle const*>(this)->getValueStyle(i));
}

FCValueStyle const* FCSeriesStyle::getValueStyle(int i) const
{
    if (i >= 0 && i < valueStyles.count && valueStyles.data[i])
        return valueStyles.data[i];
    if (varyColors && colorCycle.count > 0) {
        // A negative index counts from the end of the cycle: the remainder
        // made positive, as adding n until it is.
        int k = i % colorCycle.count;
        if (k < 0)
            k += colorCycle.count;
        if (colorCycle.data[k])
            return colorCycle.data[k];
    }
    return &defaultValueStyle;
}

FCValueStyle* FCSeriesStyle::getOwnValueStyle(int i)
{
    if (i < 0 || !reachSlot(valueStyles, i))
        return nullptr;
    if (!valueStyles.data[i]) {
        // The effective look without an own entry: the cycle's or the
        // default, as getValueStyle finds it now that slot i is empty.
        valueStyles.data[i] = newValueStyle(owner, *getValueStyle(i));
    }
    return valueStyles.data[i];
}

FCLabelStyle* FCSeriesStyle::getOwnLabelStyle(int i)
{
    if (i < 0 || !reachSlot(labelStyles, i))
        return nullptr;
    if (!labelStyles.data[i])
        labelStyles.data[i] = newLabelStyle(owner, defaultLabelStyle);
    return labelStyles.data[i];
}

ZBNumberPrinter* FCSeriesStyle::getOwnNumberPrinter(int i)
{
    if (i < 0 || !reachSlot(numberPrinters, i))
        return nullptr;
    if (!numberPrinters.data[i])
        numberPrinters.data[i] = newPrinter(defaultNumberPrinter);
    return numberPrinters.data[i];
}

FGPoint* FCSeriesStyle::getOwnLabelOffset(int i)
{
    if (i < 0 || !reachSlot(labelOffsets, i))
        return nullptr;
    if (!labelOffsets.data[i])
        labelOffsets.data[i] = newOffset(defaultLabelOffset);
    return labelOffsets.data[i];
}

void FCSeriesStyle::removeLabelStyle(int i)
{
    removeEntry(labelStyles, i);
    compactLabelStyles();
}

void FCSeriesStyle::removeNumberPrinter(int i)
{
    removeEntry(numberPrinters, i);
    compactNumberPrinters();
}

void FCSeriesStyle::removeLabelOffset(int i)
{
    removeEntry(labelOffsets, i);
    compactLabelOffsets();
}

void FCSeriesStyle::compactValueStyles()
{
    compactList(valueStyles, defaultValueStyle);
}

void FCSeriesStyle::compactLabelStyles()
{
    compactList(labelStyles, defaultLabelStyle);
}

void FCSeriesStyle::compactNumberPrinters()
{
    compactList(numberPrinters, defaultNumberPrinter);
}

void FCSeriesStyle::compactLabelOffsets()
{
    compactList(labelOffsets, defaultLabelOffset);
}

void FCSeriesStyle::clearValueStyles()
{
    destroyList(valueStyles);
}

void FCSeriesStyle::clearLabelStyles()
{
    destroyList(labelStyles);
}

void FCSeriesStyle::clearNumberPrinters()
{
    destroyList(numberPrinters);
}

void FCSeriesStyle::clearLabelOffsets()
{
    destroyList(labelOffsets);
}

void FCSeriesStyle::clearAllValueStyles()
{
    destroyList(valueStyles);
    destroyList(colorCycle);
    varyColors = false;
}

void FCSeriesStyle::moveLabelOffset(int32_t dx, int32_t dy, int i)
{
    if (dx == 0 && dy == 0)
        return;
    if (i >= 0) {
        FGPoint* offset = getOwnLabelOffset(i);
        if (offset)
            shift(*offset, dx, dy);
        return;
    }
    shift(defaultLabelOffset, dx, dy);
    for (int k = 0; k < labelOffsets.count; ++k) {
        if (labelOffsets.data[k])
            shift(*labelOffsets.data[k], dx, dy);
    }
}

void FCSeriesStyle::applyLabelFrameToAll()
{
    for (int i = 0; i < labelStyles.count; ++i) {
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
        if (numberPrinters.data[i])
            *numberPrinters.data[i] = defaultNumberPrinter;
    }
    compactNumberPrinters();
}

void FCSeriesStyle::setColor(int32_t plotType, FCColor const& color, int i)
{
    FCValueStyle* target = i < 0 ? &defaultValueStyle : getOwnValueStyle(i);
    if (target)
        target->setColor(plotType, color);
}
