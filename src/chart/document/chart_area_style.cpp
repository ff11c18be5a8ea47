/*
 * Holds the style of a whole chart: its size, frame rate, distances, fill, border and texts, plus
 * the title, legend, plot-area, annotation and number-format objects it owns. A resize runs from
 * setSize, which clamps the size and derives one factor, to scaleContents, which hands that factor
 * to the element styles. Two stream forms exist: a versioned full record, and a look without
 * version, texts or element styles. applyChartType adds plot styles and series, then applies an
 * optional pack before the settings that have to win over it. The owned objects are treated as
 * possibly null, and isComplete tells whether all of them exist.
 */
#include "chart/document/chart_area_style.h"

#include <cmath>

#include "base/double_convert.h"
#include "base/number_printer_params.h"
#include "chart/annotations/annot.h"
#include "chart/annotations/annots_list.h"
#include "chart/layout/element_style_records.h"
#include "chart/layout/legend_style.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/title_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/font_style.h"
#include "chart/styles/marker_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "io/stream.h"
#include "io/string_records.h"

namespace {

// Written first in each full record. Versions 11 and 12 share readCurrent, and 1 to 10 go to
// readOld. A field added to the record needs a higher number here and a version test in
// readCurrent, as the animate flag has.
constexpr int32_t kChartStyleVersion = 12;

// The strings of the old locale block of sub-version 2.
constexpr int kOldLocaleStrings = 21;

// The size (w, h) held to the chart's limits, the aspect kept when a side
// passes the maximum. A side not above 0 counts as the minimum, and a side
// the aspect step brings below the minimum is raised to it, so that no
// input gives a side of 0.
FGPoint clampedSize(int32_t w, int32_t h)
{
    // These two serve only the aspect ratio; the substitute for a side not above 0 keeps ws / hs
    // from dividing by zero.
    double ws = w > 0 ? w : kFCMinChartSide;
    double hs = h > 0 ? h : kFCMinChartSide;
    int32_t cw = w < kFCMinChartSide ? kFCMinChartSide : w;
    int32_t ch = h < kFCMinChartSide ? kFCMinChartSide : h;
    if (w > kFCMaxChartSide) {
        cw = kFCMaxChartSide;
        ch = zbDoubleToInt(kFCMaxChartSide / (ws / hs) + 0.5);
    }
    // Tests the height as the width step left it, not the input. With M as the maximum, 2M by 4M
    // first becomes M by 2M, then M/2 by M. The ratio is taken from the input again, so the
    // rounding of the first step does not add up.
    if (ch > kFCMaxChartSide) {
        cw = zbDoubleToInt(ws / hs * kFCMaxChartSide + 0.5);
        ch = kFCMaxChartSide;
    }
    // Comes last because a long, thin input can leave the aspect steps with a side near 0; here
    // the minimum wins over the aspect.
    if (cw < kFCMinChartSide)
        cw = kFCMinChartSide;
    if (ch < kFCMinChartSide)
        ch = kFCMinChartSide;
    return FGPoint(cw, ch);
}

float clampedFrameRate(float rate)
{
    // The negated test also catches NaN, which fails every comparison: it ends as the maximum rate
    // instead of passing through both tests.
    if (!(rate < kFCMaxFrameRate))
        return kFCMaxFrameRate;
    if (rate < kFCMinFrameRate)
        return kFCMinFrameRate;
    return rate;
}

// Old separators: the two no-break spaces stored by older writers read as
// a plain space.
wchar_t oldSeparator(ZBInStreamBase& in)
{
    uint16_t unit = 0;
    zbReadLE16(in, &unit);
    if (unit == 0x00A0 || unit == 0xFFA0)
        unit = 0x0020;
    return static_cast<wchar_t>(unit);
}

// The locale block of versions 7 to 9, read and dropped.
void skipOldLocale(ZBInStreamBase& in)
{
    int32_t subVersion = 0;
    zbReadLE32(in, &subVersion);
    if (!in.isOK())
        return;
    // The length of the block depends on the sub-version, so an unknown one cannot be skipped, and
    // reading on would take the rest of the record from the wrong place.
    if (subVersion != 1 && subVersion != 2) {
        in.setError(kZBOSMalformed);
        return;
    }
    int32_t word = 0;
    unsigned char byte = 0;
    uint16_t unit = 0;
    // The values are dropped, but the widths and their order have to stay as they are: two words,
    // two bytes, four 16-bit units and a word make 22 bytes. With sub-version 1 that is the rest
    // of the block.
    zbReadLE32(in, &word);
    zbReadLE32(in, &word);
    in.readUByte(&byte);
    in.readUByte(&byte);
    for (int i = 0; i < 4; ++i)
        zbReadLE16(in, &unit);
    zbReadLE32(in, &word);
    if (subVersion == 2) {
        // The stream is tested on each round so that a record cut short ends the loop at once.
        for (int i = 0; i < kOldLocaleStrings && in.isOK(); ++i)
            zbReadStringW(in);
    }
}

void writeFlag(ZBOutStreamBase& out, bool flag)
{
    fcWriteFlag(out, flag);
}

void readFlag(ZBInStreamBase& in, bool* flag)
{
    fcReadFlag(in, flag);
}

} // namespace

FCChartAreaStyle::FCChartAreaStyle()
    : reserved(0), width(12000), height(6000), frameRate(40.0f), protect(true), looping(false), compress(true),
      margins(400), titleGap(200), legendGap(400), holdTime(4.0f), loopKind(kLoopFadeCover), fadeTime(1.0f),
      animate(true), numberFormat(new ZBNumberPrinterParams()), titleStyle(new FCTitleStyle()),
      legendStyle(new FCLegendStyle()), plotAreaStyle(new FCPlotAreaStyle()), annotations(new FCAnnotsList())
{
    fill.type = kFCFillSolid;
    fill.color = FCColor(255, 255, 255, 255);
    border.color = FCColor(0, 0, 0, 255);
    border.width = 20;
    if (plotAreaStyle) {
        // The back pointer is not owned; the plot-area style is deleted by this object's
        // destructor.
        plotAreaStyle->chartStyle = this;
        if (numberFormat) {
            plotAreaStyle->vAxis1Style.setLocale(*numberFormat);
            plotAreaStyle->vAxis2Style.setLocale(*numberFormat);
            plotAreaStyle->hAxis1Style.setLocale(*numberFormat);
            plotAreaStyle->hAxis2Style.setLocale(*numberFormat);
        }
    }
}

FCChartAreaStyle::~FCChartAreaStyle()
{
    // The constructor's five objects belong to this style alone. Deleting a null pointer does
    // nothing, so a style that is not complete can be destroyed too.
    delete titleStyle;
    delete legendStyle;
    delete plotAreaStyle;
    delete annotations;
    delete numberFormat;
}

bool FCChartAreaStyle::isComplete() const
{
    return numberFormat && titleStyle && legendStyle && plotAreaStyle && annotations;
}

// Assigns the contents of the owned objects and leaves the pointers alone, so both styles keep
// their own allocations and each is freed once. The title, subtitle, axis titles and number format
// are not taken over: the target keeps its own.
FCChartAreaStyle& FCChartAreaStyle::operator=(FCChartAreaStyle const& other)
{
    if (this == &other)
        return *this;
    identifier = other.identifier;
    name = other.name;
    width = other.width;
    height = other.height;
    frameRate = other.frameRate;
    protect = other.protect;
    looping = other.looping;
    compress = other.compress;
    margins = other.margins;
    legendSpace = other.legendSpace;
    titleSpace = other.titleSpace;
    plotInsets = other.plotInsets;
    titleGap = other.titleGap;
    legendGap = other.legendGap;
    fill = other.fill;
    border = other.border;
    holdTime = other.holdTime;
    loopKind = other.loopKind;
    fadeTime = other.fadeTime;
    animate = other.animate;
    if (titleStyle && other.titleStyle)
        *titleStyle = *other.titleStyle;
    if (legendStyle && other.legendStyle)
        *legendStyle = *other.legendStyle;
    if (plotAreaStyle && other.plotAreaStyle)
        *plotAreaStyle = *other.plotAreaStyle;
    if (annotations && other.annotations)
        *annotations = *other.annotations;
    return *this;
}

// Lists the distances as pointers so that scaling and both stream forms walk the same 18 fields.
// The order is part of the stored records: four groups of left, right, top and bottom fill indices
// 0 to 15, then come the two gaps.
void FCChartAreaStyle::layoutFields(int32_t* fields[18])
{
    Sides* sides[4] = {&margins, &legendSpace, &titleSpace, &plotInsets};
    int n = 0;
    for (Sides* s : sides) {
        fields[n++] = &s->left;
        fields[n++] = &s->right;
        fields[n++] = &s->top;
        fields[n++] = &s->bottom;
    }
    // The title gap has index 16 and the legend gap index 17. scaleContents stops after 16 and
    // treats the last one apart, so the legend gap has to stay at the end.
    fields[n++] = &titleGap;
    fields[n] = &legendGap;
}

// Compares and scales with the clamped size, not the requested one, so a request beyond the limits
// does not scale the contents further than the chart itself.
void FCChartAreaStyle::setSize(int32_t w, int32_t h, bool scale)
{
    FGPoint size = clampedSize(w, h);
    if (size.x == width && size.y == height)
        return;
    // Kept before width and height are overwritten, since the factor needs both sizes.
    FGPoint old(width, height);
    width = size.x;
    height = size.y;
    if (scale)
        scaleContents(fcGetSizeScale(old, size));
}

void FCChartAreaStyle::scaleContents(float f)
{
    int32_t* fields[18];
    layoutFields(fields);
    // Fields up to the title gap; the legend gap only counts while a
    // placed legend uses it.
    for (int i = 0; i < 17; ++i)
        *fields[i] = fcScaleOffset(*fields[i], f);
    // A hidden legend, or one with a position outside 1 to 12, leaves the gap at its stored value.
    if (legendStyle && legendStyle->visible && legendStyle->position >= 1 && legendStyle->position <= 12)
        legendGap = fcScaleOffset(legendGap, f);
    border.scale(f);
    if (titleStyle)
        titleStyle->scale(f);
    if (legendStyle)
        legendStyle->scale(f);
    if (plotAreaStyle)
        plotAreaStyle->scale(f);
    if (annotations)
        annotations->scale(f);
}

// Shrinks the style to the movie limits and returns a copy with the former size and look, which
// the caller then owns. Null means that this style was not changed, either because it fits already
// or because no copy could be made. The copy is taken before setSize, which scales the contents.
FCChartAreaStyle* FCChartAreaStyle::clampToMaxMovieSize()
{
    FGPoint size = fcClampMovieSize(width, height);
    if (size.x == width && size.y == height)
        return nullptr;
    FCChartAreaStyle* saved = new FCChartAreaStyle();
    if (!saved)
        return nullptr;
    *saved = *this;
    setSize(size.x, size.y, true);
    return saved;
}

void FCChartAreaStyle::setFrameRate(float rate)
{
    frameRate = clampedFrameRate(rate);
}

// A slot out of range gives the title of slot 0, by reference, so writing through the result would
// change that title. setAxisTitle ignores such a slot instead.
ZBStringW& FCChartAreaStyle::getAxisTitle(int slot)
{
    return axisTitles[slot >= 0 && slot < kAxisTitleCount ? slot : 0];
}

void FCChartAreaStyle::setAxisTitle(int slot, ZBStringW const& text)
{
    if (slot >= 0 && slot < kAxisTitleCount)
        axisTitles[slot] = text;
}

void FCChartAreaStyle::clearAxisTitle(int slot)
{
    setAxisTitle(slot, ZBStringW());
}

void FCChartAreaStyle::clearTitles()
{
    title = ZBStringW();
    subtitle = ZBStringW();
}

void FCChartAreaStyle::clearTexts()
{
    clearTitles();
    for (ZBStringW& text : axisTitles)
        text = ZBStringW();
}

// Exchanges slots 0 and 1 with slots 2 and 3, keeping the order inside each pair; a second call
// restores the first state. The two copies are needed because slots 0 and 1 are overwritten first.
void FCChartAreaStyle::swapAxisTitles()
{
    ZBStringW first = axisTitles[0];
    ZBStringW second = axisTitles[1];
    axisTitles[0] = axisTitles[2];
    axisTitles[1] = axisTitles[3];
    axisTitles[2] = first;
    axisTitles[3] = second;
}

void FCChartAreaStyle::prepare(FGLib* lib)
{
    fill.prepare(lib);
    border.prepare(lib);
    if (titleStyle)
        titleStyle->prepare(lib);
    if (legendStyle)
        legendStyle->prepare(lib);
    if (plotAreaStyle)
        plotAreaStyle->prepare(lib);
    if (annotations) {
        for (int i = 0; i < annotations->annots.count; ++i)
            annotations->annots.data[i]->realize(lib);
    }
}

// The transform is used before any test, so it must not be null.
void FCChartAreaStyle::applyColorXForm(FCColorXForm* xform)
{
    xform->applyToFill(fill);
    xform->applyToLine(border);
    if (titleStyle)
        titleStyle->applyColorXForm(*xform);
    if (legendStyle)
        legendStyle->applyColorXForm(*xform);
    if (plotAreaStyle)
        plotAreaStyle->applyColorXForm(*xform);
    if (annotations)
        annotations->applyColorXForm(xform);
}

// The onlyUsed choice reaches the plot area and the annotations; the title and legend styles are
// asked for their fonts either way.
void FCChartAreaStyle::collectFonts(FCFontList& fonts, bool onlyUsed) const
{
    if (titleStyle)
        titleStyle->collectFonts(fonts);
    if (legendStyle)
        legendStyle->collectFonts(fonts);
    if (plotAreaStyle)
        plotAreaStyle->collectFonts(fonts, onlyUsed);
    if (annotations)
        annotations->collectFonts(&fonts, onlyUsed);
}

void FCChartAreaStyle::collectBitmaps(ZBTArray<int>& bitmaps) const
{
    fill.collectBitmaps(bitmaps);
    if (titleStyle)
        titleStyle->collectBitmaps(bitmaps);
    if (legendStyle)
        legendStyle->collectBitmaps(bitmaps);
    if (plotAreaStyle)
        plotAreaStyle->collectBitmaps(bitmaps);
    if (annotations) {
        for (int i = 0; i < annotations->annots.count; ++i)
            annotations->annots.data[i]->collectBitmaps(&bitmaps);
    }
}

void FCChartAreaStyle::retainLocales()
{
    if (!numberFormat || !plotAreaStyle)
        return;
    ZBTArray<int> locales;
    plotAreaStyle->collectLocales(locales);
    numberFormat->retainLCIDs(locales);
}

// Returns 1 when the visibility changed and 0 when there was nothing to do or no legend style
// exists.
int FCChartAreaStyle::setLegendVisible(bool show)
{
    if (!legendStyle || legendStyle->visible == show)
        return 0;
    legendStyle->visible = show;
    if (!show && (legendStyle->offsetX != 0 || legendStyle->offsetY != 0)) {
        // The plot area keeps its place: the room the legend took stays
        // empty as plot insets.
        plotInsets.left += legendSpace.left;
        // Each side keeps its sum: a legend space of 300 and an inset of 100 on the right become 0
        // and 400. Showing the legend again does not take this room back out of the insets.
        plotInsets.right += legendSpace.right;
        plotInsets.top += legendSpace.top;
        plotInsets.bottom += legendSpace.bottom;
        // Cleared after the sums, or the same room would count both as legend space and as inset.
        // With the offsets at 0 as well, a later hide does not add anything again unless the
        // legend is moved in between.
        legendSpace = Sides();
        legendStyle->offsetX = 0;
        legendStyle->offsetY = 0;
    }
    return 1;
}

bool FCChartAreaStyle::hasPlotInsets() const
{
    return plotInsets.left != 0 || plotInsets.right != 0 || plotInsets.top != 0 || plotInsets.bottom != 0;
}

void FCChartAreaStyle::clearPlotInsets()
{
    plotInsets = Sides();
}

void FCChartAreaStyle::clearAnnotations()
{
    if (annotations)
        annotations->clear();
}

// --- Records ----------------------------------------------------------------

void FCChartAreaStyle::write(ZBOutStreamBase& out)
{
    // Runs before anything is written because it changes the number format that goes into this
    // record. It is also why this method is not const, while writeLook is.
    retainLocales();
    zbWriteLE32(out, kChartStyleVersion);
    zbWriteStringW(out, name);
    fcWriteGuid(out, identifier);
    zbWriteLE32(out, static_cast<uint32_t>(width));
    zbWriteLE32(out, static_cast<uint32_t>(height));
    fcWriteFloat(out, frameRate);
    writeFlag(out, protect);
    writeFlag(out, looping);
    writeFlag(out, compress);
    fcWriteFloat(out, holdTime);
    zbWriteLE32(out, static_cast<uint32_t>(loopKind));
    fcWriteFloat(out, fadeTime);
    writeFlag(out, animate);
    fill.write(out);
    border.write(out);
    int32_t* fields[18];
    layoutFields(fields);
    for (int32_t* field : fields)
        zbWriteLE32(out, static_cast<uint32_t>(*field));
    zbWriteStringWMasked(out, title);
    zbWriteStringWMasked(out, subtitle);
    for (ZBStringW const& text : axisTitles)
        zbWriteStringWMasked(out, text);
    // A style without its members cannot be written whole: the record is
    // cut here and the stream says why.
    if (!isComplete()) {
        out.setError(kZBOSNoMemory);
        return;
    }
    // The order has to match readCurrent: number format, title, legend, plot area, annotations.
    // None of these is preceded by a tag or length here that would let a reader find its place
    // again.
    numberFormat->write(out);
    titleStyle->write(out);
    legendStyle->write(out);
    plotAreaStyle->write(out);
    annotations->write(out);
}

void FCChartAreaStyle::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    int32_t version = 0;
    zbReadLE32(in, &version);
    if (!in.isOK())
        return;
    // Both a version below 1 and one newer than this code are refused before any member is
    // touched, so the style stays as it was.
    if (version < 1 || version > kChartStyleVersion) {
        in.setError(kZBOSMalformed);
        return;
    }
    if (version >= 11)
        readCurrent(in, version);
    else
        readOld(in, version);
}

void FCChartAreaStyle::readCurrent(ZBInStreamBase& in, int32_t version)
{
    name = zbReadStringW(in);
    fcReadGuid(in, &identifier);
    // The stored size and rate go through locals, so the members receive only clamped values.
    int32_t w = 0, h = 0;
    zbReadLE32(in, &w);
    zbReadLE32(in, &h);
    float rate = 0.0f;
    fcReadFloat(in, &rate);
    readFlag(in, &protect);
    FGPoint size = clampedSize(w, h);
    width = size.x;
    height = size.y;
    frameRate = clampedFrameRate(rate);
    readFlag(in, &looping);
    readFlag(in, &compress);
    fcReadFloat(in, &holdTime);
    zbReadLE32(in, &loopKind);
    fcReadFloat(in, &fadeTime);
    // Version 11 has no such flag. The default is set here rather than left to the constructor,
    // since the object may hold false from earlier use.
    animate = true;
    if (version >= 12)
        readFlag(in, &animate);
    fill.read(in);
    border.read(in);
    int32_t* fields[18];
    layoutFields(fields);
    for (int32_t* field : fields)
        zbReadLE32(in, field);
    title = zbReadStringWMasked(in);
    subtitle = zbReadStringWMasked(in);
    for (ZBStringW& text : axisTitles)
        text = zbReadStringWMasked(in);
    if (numberFormat)
        numberFormat->read(in);
    readElementStyles(in);
    if (annotations)
        annotations->read(in);
}

// Reads versions 1 to 10, where each test marks when a field came or went: version 2 added
// protect, 3 the margins and gaps, 4 the border, 6 looping and 9 compress. Separators are stored
// in 5 to 9 and the locale block in 7 to 9; version 10 has a number-format record instead. A
// version 8 record, for example, has separators and a locale block but no compress flag.
void FCChartAreaStyle::readOld(ZBInStreamBase& in, int32_t version)
{
    int32_t w = 0, h = 0;
    zbReadLE32(in, &w);
    zbReadLE32(in, &h);
    float rate = 0.0f;
    fcReadFloat(in, &rate);
    protect = true;
    if (version >= 2)
        readFlag(in, &protect);
    FGPoint size = clampedSize(w, h);
    width = size.x;
    height = size.y;
    frameRate = clampedFrameRate(rate);
    // For records without these flags, looping counts as on and compress as off, the reverse of
    // what the constructor sets for a new chart.
    looping = true;
    if (version >= 6)
        readFlag(in, &looping);
    compress = false;
    if (version >= 9)
        readFlag(in, &compress);
    fcReadFloat(in, &holdTime);
    zbReadLE32(in, &loopKind);
    // Kind 3 is mapped only for old records; readCurrent keeps the stored number.
    if (loopKind == 3)
        loopKind = kLoopFadeCover;
    fcReadFloat(in, &fadeTime);
    fill.read(in);
    if (version >= 4)
        border.read(in);
    if (version >= 3) {
        zbReadLE32(in, &margins.left);
        zbReadLE32(in, &margins.right);
        zbReadLE32(in, &margins.top);
        zbReadLE32(in, &margins.bottom);
        zbReadLE32(in, &titleGap);
        zbReadLE32(in, &legendGap);
    }
    if (version >= 5 && version <= 9) {
        wchar_t decimal = oldSeparator(in);
        wchar_t thousands = oldSeparator(in);
        // Both separators are taken from the stream in any case to keep its position; they are
        // stored only if the reads succeeded, so a broken record does not replace the present
        // ones.
        if (numberFormat && in.isOK()) {
            numberFormat->decimalSeparator = decimal;
            numberFormat->thousandsSeparator = thousands;
        }
    }
    if (version >= 7 && version <= 9)
        skipOldLocale(in);
    if (version == 10 && numberFormat)
        numberFormat->read(in);
    readElementStyles(in);

    animate = true;
    // Older borders were drawn at twice their stored width.
    if (version <= 7)
        border.width /= 2;
    // Old records carry none of the following, so they are reset; otherwise values from the
    // object's earlier content would remain in the chart just read.
    legendSpace = Sides();
    titleSpace = Sides();
    plotInsets = Sides();
    clearTexts();
    clearAnnotations();
    name = ZBStringW();
    identifier = FCGuid();
}

// Shared by both readers, in the order used by write. Annotations are left out because old records
// have none: readCurrent reads them itself and readOld clears them.
void FCChartAreaStyle::readElementStyles(ZBInStreamBase& in)
{
    if (titleStyle)
        titleStyle->read(in);
    if (legendStyle)
        legendStyle->read(in);
    if (plotAreaStyle)
        plotAreaStyle->read(in);
}

// The look has no version number, so readLook has to follow this order field by field. It differs
// from the full record: the distances come before the fill and border, and the number format
// before the times.
void FCChartAreaStyle::writeLook(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, static_cast<uint32_t>(width));
    zbWriteLE32(out, static_cast<uint32_t>(height));
    fcWriteFloat(out, frameRate);
    writeFlag(out, looping);
    int32_t* fields[18];
    // layoutFields hands out writable pointers and so is not const; here they are only read.
    const_cast<FCChartAreaStyle*>(this)->layoutFields(fields);
    for (int32_t* field : fields)
        zbWriteLE32(out, static_cast<uint32_t>(*field));
    fill.write(out);
    border.write(out);
    if (numberFormat) {
        numberFormat->write(out);
    } else {
        // A default record fills the place, since readLook expects a number format at this point
        // whether or not this style has one.
        ZBNumberPrinterParams defaults;
        defaults.write(out);
    }
    fcWriteFloat(out, holdTime);
    zbWriteLE32(out, static_cast<uint32_t>(loopKind));
    fcWriteFloat(out, fadeTime);
    writeFlag(out, animate);
}

void FCChartAreaStyle::readLook(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    zbReadLE32(in, &width);
    zbReadLE32(in, &height);
    fcReadFloat(in, &frameRate);
    readFlag(in, &looping);
    int32_t* fields[18];
    layoutFields(fields);
    for (int32_t* field : fields)
        zbReadLE32(in, field);
    fill.read(in);
    border.read(in);
    if (numberFormat) {
        numberFormat->read(in);
    } else {
        // Read into a throwaway object so that the stream stands at the hold time afterwards.
        ZBNumberPrinterParams dropped;
        dropped.read(in);
    }
    fcReadFloat(in, &holdTime);
    zbReadLE32(in, &loopKind);
    fcReadFloat(in, &fadeTime);
    readFlag(in, &animate);
}

// --- Chart types ------------------------------------------------------------

namespace {

// A new plot style of the type appended to the plot-area style; null (and
// nothing kept) when it cannot be made or listed.
FCPlotStyle* appendPlotStyle(FCPlotAreaStyle* area, int32_t plotType)
{
    FCPlotStyle* style = fcCreatePlotStyle(area, plotType);
    if (style && !area->plotStyles.append(style)) {
        delete style;
        style = nullptr;
    }
    return style;
}

} // namespace

// Gives the series from first up to, but not including, first + count to plot styles of the chart
// type. The common order is plot styles, series, series styles, pack, then the settings of the
// type that a pack must not override.
void FCChartAreaStyle::applyChartType(int32_t chartType, int32_t subType, int first, int count,
                                      FCChartPack const* pack)
{
    FCPlotAreaStyle* area = plotAreaStyle;
    if (!area || count < 0)
        return;
    int end = first + count;
    if (!fcIsCompositeChartType(chartType)) {
        // A plain type reuses a matching plot style if there is one; the composite types below
        // append new ones on each call.
        FCPlotStyle* style = area->findPlotStyleForChartType(chartType, subType);
        if (!style)
            style = appendPlotStyle(area, fcChartTypeToPlotType(chartType));
        if (!style)
            return;
        for (int i = first; i < end; ++i)
            style->addSeries(i);
        // Takes the end index, not the count, because series are numbered across the chart: first
        // 2 and count 3 need styles up to index 4.
        area->ensureSeriesStyles(end);
        if (pack)
            copyStyle(pack);
        // Follows the pack so that the sub-type has the last word, and comes before getStacked,
        // which asks for the stacking of this sub-type.
        style->applyChartSubType(chartType, subType, -1);
        bool stacked = false, percent = false;
        style->getStacked(&stacked, &percent);
        if (percent)
            area->vAxis1Style.numberFormat.setFormat(5);
        if (stacked) {
            for (int i = first; i < end; ++i) {
                FCSeriesStyle* series = area->ownSeriesStyle(i);
                if (series)
                    series->labelPosition = 2;
            }
        }
        return;
    }

    if (chartType == kFCChartStock) {
        // With volume (30, 31) the first series is a column of its own.
        FCPlotStyle* column = nullptr;
        if (subType == 30 || subType == 31) {
            column = appendPlotStyle(area, kFCPlotColumn);
            if (!column)
                return;
        }
        FCPlotLineStyle* line = static_cast<FCPlotLineStyle*>(appendPlotStyle(area, kFCPlotLine));
        if (!line)
            return;
        // For sub-type 30 with first 0 and count 4, series 0 goes to the column and series 1, 2
        // and 3 to the line.
        for (int i = first; i < end; ++i) {
            if (column && i == 0)
                column->addSeries(i);
            else
                line->addSeries(i);
        }
        area->ensureSeriesStyles(end);
        if (pack)
            copyStyle(pack);
        // The prices are drawn by the high-low lines and boxes alone: no
        // series line, and a tick only on the closing price (the third
        // series of high-low-close, the fourth after a volume).
        for (int k = 0; k < line->seriesIndices.count; ++k) {
            // Walking the line's own list leaves out the volume column, which keeps its look. The
            // range test passes over series that do not belong to this call.
            int i = line->seriesIndices.data[k];
            FCSeriesStyle* series = i >= first && i < end ? area->ownSeriesStyle(i) : nullptr;
            if (!series)
                continue;
            series->defaultValueStyle.line.line.kind = 0;
            bool close = (i == 2 && subType == 28) || (i == 3 && subType == 30);
            series->defaultValueStyle.marker.kind = close ? kFCMarkerTickRight : kFCMarkerNone;
        }
        // Takes the axis opposite to the column's, so that prices and volume do not share one
        // scale.
        if (column)
            line->secondaryAxis = !column->secondaryAxis;
        line->highLowLines = true;
        if (subType == 29 || subType == 31)
            line->upDownBoxes = true;
        if (legendStyle)
            legendStyle->visible = false;
        return;
    }

    // Other composite types and sub-types end here with nothing changed.
    if (chartType != kFCChartCombination || subType < 32 || subType > 36)
        return;
    if (subType == 36) {
        FCPlotBarStyle* bar = static_cast<FCPlotBarStyle*>(appendPlotStyle(area, kFCPlotBar));
        if (!bar)
            return;
        for (int i = first; i < end; ++i)
            bar->addSeries(i);
        bar->stacked = true;
        bar->percentStacked = false;
        if (legendStyle)
            legendStyle->visible = false;
        area->ensureSeriesStyles(end);
        if (pack)
            copyStyle(pack);
        // The first series only lifts the others: it is not drawn.
        FCSeriesStyle* hidden = area->ownSeriesStyle(first);
        // Comes after the pack, so that a frame the pack may give this series is removed again.
        if (hidden)
            hidden->defaultValueStyle.frame.setNone();
        return;
    }
    // Rounds up, so the first half gets the odd series: 5 series split into 3 and 2, and a single
    // one goes wholly to the first half.
    int half = (count + 1) / 2;
    bool withLine = subType == 32 || subType == 33;
    FCPlotStyle* column = appendPlotStyle(area, kFCPlotColumn);
    if (!column)
        return;
    FCPlotStyle* second = appendPlotStyle(area, withLine ? kFCPlotLine : kFCPlotArea);
    if (!second)
        return;
    // Column and line: the first half are columns; column and area: the
    // first half are areas.
    FCPlotStyle* firstHalf = withLine ? column : second;
    FCPlotStyle* secondHalf = withLine ? second : column;
    // The position is counted from first, not from 0: with first 2 and count 5, series 2, 3 and 4
    // go to the first half and 5 and 6 to the second.
    for (int i = first; i < end; ++i)
        (i - first < half ? firstHalf : secondHalf)->addSeries(i);
    // Sub-types 33 and 35 put the second plot on the axis the column does not use; 32, 34 leave
    // the axes as created.
    if (subType == 33 || subType == 35)
        second->secondaryAxis = !column->secondaryAxis;
    area->ensureSeriesStyles(end);
    if (pack)
        copyStyle(pack);
}

// --- Numbers ----------------------------------------------------------------

float fcGetSizeScale(FGPoint from, FGPoint to)
{
    // The smaller ratio is used so that contents fit both ways: 12000 by 6000 to 6000 by 6000
    // gives 0.5 and 1, so 0.5. Neither side of from may be 0; copyStyle tests a look's size for
    // this before resizing it.
    float fx = static_cast<float>(to.x) / static_cast<float>(from.x);
    float fy = static_cast<float>(to.y) / static_cast<float>(from.y);
    return fx < fy ? fx : fy;
}

int fcDecimalExponent(double value)
{
    // Zero has no logarithm, so it is answered before log10 would give minus infinity.
    if (value == 0.0)
        return 0;
    double e = std::log10(std::fabs(value));
    // Adding slightly less than 1 keeps exact powers from reaching the next whole number: 1000
    // gives 3.99999 before the conversion, 250 about 3.398. Negative logarithms mirror this: 0.02
    // gives about -2.699.
    return zbDoubleToInt(e >= 0.0 ? e + 0.99999 : e - 0.99999);
}

double fcPow10(double x)
{
    // Keeps the result above 0: far lower exponents underflow a double to 0, which would break a
    // caller that divides by it.
    if (x < -300.0)
        x = -300.0;
    return std::pow(10.0, x);
}

FGPoint fcClampChartSize(int32_t w, int32_t h)
{
    return clampedSize(w, h);
}

FGPoint fcClampMovieSize(int32_t w, int32_t h)
{
    double c = w, d = h;
    if (w > kFCMaxMovieSide) {
        c = kFCMaxMovieSide;
        d = std::trunc(kFCMaxMovieSide / (double(w) / h) + 0.5);
    }
    // Looks at the height after the width step, which may still leave it too large; the width then
    // shrinks by the same ratio.
    if (d > kFCMaxMovieSide) {
        c = std::trunc(c / d * kFCMaxMovieSide + 0.5);
        d = kFCMaxMovieSide;
    }
    // The test below divides whole numbers by 20: 12010 and 12000 both give 600 and count as
    // equal, but both sides have to agree. A size within the movie limits also returns there
    // unchanged, which is how clampToMaxMovieSize learns that there is nothing to do.
    int32_t cw = zbDoubleToInt(c), ch = zbDoubleToInt(d);
    // A size that stays in the same whole pixels is kept to the twip.
    if (w / 20 == cw / 20 && h / 20 == ch / 20)
        return FGPoint(w, h);
    // A side that the cut made too small is raised to the chart minimum here.
    return clampedSize(cw, ch);
}
