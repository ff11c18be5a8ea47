// Fuzz target of the style records (fill, line, band, font style, effect,
// frame, marker, the line, pie, area and bubble looks, value style, label,
// error bar, grid line, series style, a plot style of any kind read through
// its type word, axis style): the first byte picks the record, the rest is
// read as it.
// A record that reads without error writes a record that reads back and,
// from the second writing on, stays the same bytes (a font name may change
// once: the record keeps 16 bits of each character). The style read is then
// prepared, measured and drawn, so the drawing code meets whatever widths,
// offsets, stops and directions a style file can hold.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "chart/document/data_values.h"
#include "chart/layout/nodes_array.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/color_xform.h"
#include "chart/styles/effect_style.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/fill_style.h"
#include "chart/styles/font_style.h"
#include "chart/styles/frame_style.h"
#include "chart/styles/grid_line_style.h"
#include "chart/styles/label_style.h"
#include "chart/styles/line_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "chart/styles/series_style.h"
#include "chart/styles/value_style.h"
#include "io/memory_streams.h"
#include "media/picture.h"
#include "scene/scene.h"
#include "scene/shape.h"

namespace {

// The largest chart, 8000 x 8000 pixels: where bands are seen.
FGRect const kChart(0, 159999, 0, 159999);

// Passes only when the stream is still good and stands exactly at the end of the record, so a
// reader that takes fewer bytes than the writer wrote fails here as surely as one that runs past
// the end.
template <class Style>
bool readWhole(Style& style, ZBOutMemStream const& record)
{
    ZBInMemStream in(record.data, record.size);
    style.read(in);
    return in.isOK() && in.tell() == record.size;
}

// Written, read back and written again twice: the last two records agree.
template <class Style>
void checkStable(Style const& style)
{
    ZBOutMemStream first, second, third;
    style.write(first);
    Style a, b;
    // The first record must read back whole, but its bytes are compared with nothing: only what a
    // style holds after one trip through the record has to stay the same.
    if (!readWhole(a, first))
        __builtin_trap();
    a.write(second);
    if (!readWhole(b, second))
        __builtin_trap();
    b.write(third);
    // The sizes are compared first, so memcmp runs only over two blocks of equal length.
    if (second.size != third.size || memcmp(second.data, third.data, size_t(second.size)) != 0)
        __builtin_trap();
}

// The overloads of exercise are picked by the style type that run is given. They mostly drop the
// results: what they look for is a crash or a trap inside the calls, and only the font overload
// checks an outcome itself.
void exercise(FCFillStyle& fill)
{
    fill.prepare(nullptr);
    FGShape shape;
    FGFillStyle out;
    // From INT_MIN to INT_MAX is 4294967295, which no 32-bit int holds, so a width taken by plain
    // int subtraction would overflow.
    fill.getBoxFGFillStyle(FGPoint(INT_MIN, 0), FGPoint(INT_MAX, 7), out);
    fill.getFGFillStyle(FGPoint(3, 4), INT_MAX, out);
    fcDrawRect(shape, FGPoint(-10, -10), FGPoint(30, 40), &fill, nullptr);
    // Both ends of the 8-bit range with their neighbours, a middle value, and 256, one step above
    // the range.
    for (unsigned t : {0u, 1u, 127u, 254u, 255u, 256u})
        fill.getColorAt(t);
    fill.getAverageColor();
    fill.isOpaque();
    ZBTArray<int> ids;
    fill.collectBitmaps(ids);
    delete fill.toPicture(17, 2);
    fill.reverseGradient();
    FCHSVColorXForm hsv;
    hsv.hueOffset = -0.3f;
    hsv.alphaScale = 0.5f;
    hsv.applyToFill(fill);
}

void exercise(FCLineStyle& line)
{
    line.prepare(nullptr);
    for (int kind = 0; kind <= 9; ++kind) {
        ZBTArray<FGPoint> segments;
        // The repeated (700, 0) makes a segment of no length, which has no direction to divide by.
        // The others run level, upright and slanted, and the last goes back to a negative x. The
        // array is filled anew for each kind, so no kind starts from what the one before left.
        FGPoint points[] = {FGPoint(0, 0), FGPoint(700, 0), FGPoint(700, 0), FGPoint(700, 900),
                            FGPoint(1000, 1000), FGPoint(-800, 1000)};
        for (FGPoint const& p : points)
            segments.append(p);
        line.dashPolyline(segments, kind);
        // With kind from 0 to 9, the fourth argument runs from -3 to 6 and the last cycles through
        // 0 to 3, so zero and negative values are met too.
        line.addArrowHead(segments, 0, 100, kind - 3, kind % 4);
    }
    FGShape shape;
    fcDrawRect(shape, FGPoint(0, 0), FGPoint(100, 50), nullptr, &line);
    line.scale(0.37f);
}

void exercise(FCLineStyle2& band)
{
    band.prepare(nullptr);
    FGShape shape;
    for (int kind = 0; kind <= 9; ++kind) {
        band.drawVLine(50, -1000, 1000, kind, kChart, shape);
        // A line at INT_MAX lies far outside kChart, and its ends sit at the bottom of the int
        // range; the next call spans that whole range, a length that does not fit an int.
        band.drawHLine(INT_MAX, INT_MIN, INT_MIN + 2000, kind, kChart, shape);
        band.drawVLine(50, INT_MIN, INT_MAX, kind, kChart, shape);
    }
    ZBTArray<int> lines;
    // The positions are out of order, and -5, INT_MIN and INT_MAX lie outside kChart, so neither
    // sorted nor visible lines may be taken for granted.
    for (int v : {10, 0, 900, INT_MIN, 5, -5, INT_MAX, 300, 200})
        lines.append(v);
    band.drawVLines(lines, 0, 1000, 3, kChart, shape);
    band.drawHLines(lines, 0, 1000, 0, kChart, shape);
    fcDrawHLine(shape, FGPoint(INT_MIN, INT_MAX), INT_MIN, band);
    fcDrawVLine(shape, FGPoint(5, 5), -300, band);
}

void exercise(FCFontStyle& font)
{
    FCFontList list;
    list.add(font);
    font.scale(3.5f);
    list.add(font);
    list.noSizeSuffix = true;
    list.add(font);
    FCFontList copy;
    // The list has been given the font as read, the font scaled by 3.5, and that one again with
    // noSizeSuffix set. Assignment must carry over whatever isEqual looks at, or the run traps.
    copy = list;
    if (!copy.isEqual(list))
        __builtin_trap();
    font.getTextAdvanceAt(L"abc", font.size);
    FCGammaColorXForm gamma;
    // The gamma comes from the font size, so the input decides it, scaled by 3.5 above.
    gamma.setGamma(float(font.size));
    gamma.applyToFont(font);
}

void exercise(FCEffectStyle& effect)
{
    effect.prepare();
    // Both getStrokes calls fill this one array, so whatever the record holds and whatever size is
    // passed, no more than kMaxStrokes entries may be written.
    FCEffectStroke strokes[FCEffectStyle::kMaxStrokes];
    int32_t dx = 0, dy = 0;
    effect.getStrokes(INT_MAX, strokes, &dx, &dy);
    effect.getStrokes(20, strokes, &dx, &dy);
    effect.scale(0.01f);
    FCEffectStyle copy;
    copy.copyValidKind(effect);
    copy.isEqual(effect);
}

void exercise(FCFrameStyle& frame)
{
    frame.prepare(nullptr);
    FGShape main, effect;
    // Four boxes: edges in order, edges swapped, edges at the ends of the int range, and one with
    // every edge at 5, which has no size. The same two shapes collect them all.
    frame.drawShapes(&main, &effect, 0, 1000, 0, 500, false);
    frame.drawShapes(&main, &effect, 1000, 0, 500, 0, true);
    frame.drawShapes(&main, &effect, INT_MAX, INT_MIN, INT_MIN, INT_MAX, true);
    frame.drawShapes(&main, &effect, 5, 5, 5, 5, false);
    FCFontStyle font;
    frame.getTextBoxWidth(font, INT_MAX, L"x");
    frame.getTextBoxHeight(INT_MIN);
    FCColor color;
    frame.getAverageColor(color);
    frame.scale(100.0f);
}

// A polyline of a few segments, some of them of no length, with the dashes
// and the arrow head a line plot would give it.
void seriesLine(FCLineValueStyle const& style, ZBTArray<FGPoint>& points)
{
    // Six points make five segments, and the three in the middle have no length, since (900, 300)
    // stands four times in a row.
    FGPoint corners[] = {FGPoint(0, 0), FGPoint(900, 300), FGPoint(900, 300), FGPoint(900, 300),
                         FGPoint(900, 300), FGPoint(-400, 1200)};
    for (FGPoint const& p : corners)
        points.append(p);
    style.line.dashPolyline(points, style.dashKind);
    if (style.arrowHead)
        style.line.addArrowHead(points, 0, style.arrowSize, style.arrowLength, style.arrowWidth);
}

void exercise(FCMarkerStyle& marker)
{
    FGScene scene;
    marker.outline.prepare(scene.lib);
    marker.fill.prepare(scene.lib);
    FGShape* shape = marker.createShape(scene.lib);
    if (shape) {
        // The unref gives up the reference held here once the node has been built on the shape, so
        // from then on the shape lives by the node's hold, until the end of this block.
        FGNode node(shape);
        shape->unref();
    }
    FCColor color;
    marker.getAverageColor(color);
    marker.scale(0.001f);
}

void exercise(FCLineValueStyle& style)
{
    // Declared first, the scene is destroyed last, after the node arrays whose nodes were drawn
    // for it. The overloads below that use a scene keep the same order.
    FGScene scene;
    style.prepare(scene.lib);
    ZBTArray<FGPoint> points;
    seriesLine(style, points);
    FCNodesArray nodes;
    FCNodesArray effects;
    effects.owns = false;
    style.drawLine(&scene, points, &nodes, &effects, nullptr);
    style.drawMorphLine(&scene, points, points, &nodes, nullptr, &effects);
    // The trailing pointers are null in some of these three calls and set in others, so the
    // drawing must work without them.
    style.drawLineSegments(&scene, points, INT_MAX, &nodes, nullptr, nullptr);
    style.scale(7.5f);
}

void exercise(FCPieValueStyle& style)
{
    FGScene scene;
    style.prepare(scene.lib);
    ZBTArray<FGPoint> points;
    points.append(FGPoint(INT_MIN, 0));
    points.append(FGPoint(INT_MAX, 0));
    FCNodesArray nodes;
    style.drawShape(&scene, points, &nodes, nullptr, nullptr);
    FCColor color;
    style.getAverageColor(color);
}

void exercise(FCAreaValueStyle& style)
{
    FGScene scene;
    style.prepare(scene.lib);
    ZBTArray<FGPoint> from, to;
    // Both outlines have six points at the same x, as the morph needs pairs: from is flat at 0,
    // and to climbs through 0, 50, 200, 450, 800 and 1250.
    for (int i = 0; i < 6; ++i) {
        from.append(FGPoint(i * 100, 0));
        to.append(FGPoint(i * 100, i * i * 50));
    }
    FCNodesArray nodes;
    style.drawPolygonArray(&scene, to, &nodes, nullptr, nullptr);
    style.drawMorphPolygonArray(&scene, from, to, &nodes, nullptr, nullptr);
}

void exercise(FCBubbleValueStyle& style)
{
    style.prepare(nullptr);
    FGShape shape;
    for (int32_t r : {19, 20, 777, INT_MAX})
        style.drawBubble(&shape, r);
}

void exercise(FCValueStyle& style)
{
    FGScene scene;
    style.prepare(scene.lib);
    for (int32_t type = 0; type <= 8; ++type) {
        bool drawn = false;
        int32_t* distance = nullptr;
        int32_t* size = nullptr;
        style.getEffect(type, &drawn, &distance, &size);
        FCColor color;
        style.getAverageColor(type, color);
    }
    FCValueStyle converted;
    for (int32_t from = 0; from <= 8; ++from) {
        // Each source type starts again from the style as read, but within one turn the
        // conversions build on each other. The source is the very object whose part is being set,
        // so a setter may meet its own target while reading. restyle is set again before the line,
        // pie and bubble steps, whatever the step before left in it.
        converted = style;
        converted.marker.restyle = true;
        converted.line.setFromValueStyle(from, kFCPlotLine, converted);
        converted.marker.restyle = true;
        converted.pie.setFromValueStyle(from, kFCPlotPie, converted);
        converted.area.setFromValueStyle(from, kFCPlotArea, converted);
        converted.marker.restyle = true;
        converted.bubble.setFromValueStyle(from, kFCPlotBubble, converted);
        converted.frame.setFromValueStyle(from, converted);
    }
    style.setColor(kFCPlotBubble, FCColor(12, 200, 99, 3));
    ZBTArray<int> ids;
    style.collectBitmaps(ids);
}

void exercise(FCLabelStyle& label)
{
    FCFontList fonts;
    label.collectFonts(fonts);
    label.scale(0.5f);
    FCHSVColorXForm hsv;
    hsv.valueOffset = 0.2f;
    label.applyColorXForm(hsv);
}

void exercise(FCErrBarStyle& bar)
{
    FCDataValues values;
    values.setSequence(5);
    // The deviation is brought up to date before the error range is asked for. The 1e308 passed
    // below is close to the largest double, so doubling it already gives infinity.
    values.updateDeviation();
    double centre = 0, amount = 0;
    bar.getErrorRange(values, 1e308, &centre, &amount);
    FCErrBarStyle other;
    bar.isEqual(other);
    bar.scale(3.0f);
}

void exercise(FCGridLineStyle& grid)
{
    grid.prepare(nullptr);
    FGShape shape;
    ZBTArray<int> lines;
    // Out of order, with 0 and 1000 given twice: repeated lines at both ends of the 0 to 1000
    // span.
    for (int v : {100, 0, 1000, 400, 0, 1000})
        lines.append(v);
    grid.line.drawVLines(lines, 0, 1000, grid.dashKind, kChart, shape);
    grid.line.drawHLines(lines, 0, 1000, grid.dashKind, kChart, shape);
    grid.scale(0.1f);
}

void exercise(FCSeriesStyle& series)
{
    for (int i : {INT_MIN, -7, -1, 0, 1, 5, INT_MAX})
        series.getValueStyle(i);
    // Flipping the flag takes getValueStyle through both settings, whichever one the record held.
    series.varyColors = !series.varyColors;
    for (int i : {-1, 0, 3})
        series.getValueStyle(i);
    series.getOwnValueStyle(2);
    series.getOwnLabelStyle(1);
    series.getOwnNumberPrinter(0);
    series.setColor(kFCPlotPie, FCColor(1, 2, 3, 4), 3);
    series.setColor(kFCPlotBar, FCColor(200, 0, 9, 255), -1);
    series.moveLabelOffset(INT_MAX, -3, 4);
    series.moveLabelOffset(-9, INT_MIN, -1);
    FGScene scene;
    series.prepare(scene.lib);
    FCHSVColorXForm hsv;
    hsv.hueOffset = 0.4f;
    series.applyColorXForm(hsv);
    FCFontList fonts;
    series.collectFonts(fonts);
    ZBTArray<int> ids, locales;
    series.collectBitmaps(ids);
    series.collectLocales(locales);
    // The steps that reshape or reset a series run on a copy, and series is still used after them.
    // Both are destroyed at the end, so the two must not own the same styles.
    FCSeriesStyle copy;
    copy = series;
    copy.scale(0.3f);
    copy.applyLabelFrameToAll();
    copy.applyLabelFontToAll();
    copy.applyNumberPrinterToAll();
    copy.compactValueStyles();
    copy.removeLabelOffset(-1);
    copy.reset();
    series.clearAllValueStyles();
}

// Plot styles come through their type word, read for a plot-area style of
// a few series, so that the chart sub-types reach series styles.
void runPlotStyle(ZBInMemStream& in)
{
    FCPlotAreaStyle owner;
    for (int i = 0; i < 3; ++i)
        owner.seriesStyles.append(new FCSeriesStyle(&owner));
    FCPlotStyle* style = fcReadPlotStyle(&owner, in);
    if (!style)
        return;
    // From here the owner's list holds the style, so it is not deleted in this function. back and
    // again are never put in a list and are deleted by hand.
    owner.plotStyles.append(style);

    ZBOutMemStream first, second, third;
    style->writeWithType(first);
    // This second owner has no series styles, so the record must read back without any.
    FCPlotAreaStyle other;
    ZBInMemStream a(first.data, first.size);
    FCPlotStyle* back = fcReadPlotStyle(&other, a);
    if (!back || a.tell() != first.size)
        __builtin_trap();
    back->writeWithType(second);
    ZBInMemStream b(second.data, second.size);
    FCPlotStyle* again = fcReadPlotStyle(&other, b);
    if (!again)
        __builtin_trap();
    again->writeWithType(third);
    if (second.size != third.size || memcmp(second.data, third.data, size_t(second.size)) != 0)
        __builtin_trap();
    delete back;
    delete again;

    FGScene scene;
    style->prepare(scene.lib);
    // Runs one step past each end: with a last index of 3, kind goes from -1 to 4.
    for (int32_t kind = -1; kind <= style->getLastAnimIndex() + 1; ++kind) {
        style->getAnimName(kind);
        style->animNeedsOverlap(kind);
    }
    float start = 0, end = 0;
    style->getAnimTimes(&start, &end);
    FCHSVColorXForm hsv;
    hsv.valueOffset = -0.2f;
    style->applyColorXForm(&hsv);
    ZBTArray<int> ids;
    style->collectBitmaps(&ids);
    style->scale(1.7f);
    for (int32_t type = 0; type <= 8; ++type) {
        // Types that give no style are skipped. The others are mostly of another kind than the
        // style read, so the three copy calls must cope with a source of a different kind.
        FCPlotStyle* copy = fcCreatePlotStyle(&owner, type);
        if (!copy)
            continue;
        copy->copyFrom(*style);
        copy->copyStyle(*style);
        copy->copyLook(*style);
        delete copy;
    }
    for (int32_t chartType = -1; chartType <= 8; ++chartType) {
        for (int32_t subType = -1; subType <= 37; subType += 2) {
            // subType takes the odd numbers from -1 to 37. The third argument is -1 for multiples
            // of 3 and otherwise the remainder by 5: 9 gives -1, 7 gives 2, 19 gives 4, which is
            // beyond the three series styles made above. Each call starts from what the one before
            // left in the style.
            style->applyChartSubType(chartType, subType, subType % 3 == 0 ? -1 : subType % 5);
            int32_t c = 0, t = 0;
            style->getChartSubType(&c, &t);
            style->getSeriesChartSubType(subType, &c, &t);
        }
    }
}

// Axis styles are read for a plot-area style with a first series style,
// whose number format the older records take.
void runAxisStyle(ZBInMemStream& in)
{
    FCPlotAreaStyle owner;
    // Must be in place before any read below, as every axis.read through this owner may take the
    // number format from it.
    owner.seriesStyles.append(new FCSeriesStyle(&owner));
    FCAxisStyle axis;
    axis.read(owner, in);
    if (!in.isOK())
        return;

    ZBOutMemStream first, second, third;
    axis.write(first);
    FCAxisStyle a, b;
    ZBInMemStream s1(first.data, first.size);
    a.read(owner, s1);
    if (!s1.isOK() || s1.tell() != first.size)
        __builtin_trap();
    a.write(second);
    ZBInMemStream s2(second.data, second.size);
    b.read(owner, s2);
    if (!s2.isOK())
        __builtin_trap();
    b.write(third);
    if (second.size != third.size || memcmp(second.data, third.data, size_t(second.size)) != 0)
        __builtin_trap();

    ZBOutMemStream body;
    // The body form is read without an owner, so it has to carry all that it needs; it must be
    // taken up to its last byte.
    axis.writeBody(body);
    FCAxisStyle fromBody;
    ZBInMemStream s3(body.data, body.size);
    fromBody.readBody(s3);
    if (!s3.isOK() || s3.tell() != body.size)
        __builtin_trap();

    FGScene scene;
    axis.prepare(scene.lib);
    float start = 0, end = 0;
    axis.getAnimTimes(&start, &end);
    FCFontList fonts;
    axis.collectFonts(fonts, 1);
    ZBTArray<int> ids;
    axis.collectBitmaps(ids);
    FCGammaColorXForm gamma;
    gamma.setGamma(2.2f);
    axis.applyColorXForm(gamma);
    FCAxisStyle other;
    // The style goes to other by copy, is swapped, and comes back by assignment. Both objects are
    // destroyed at the end, so after each step they must own separate parts.
    other.copyStyle(axis);
    other.swapStyle(axis);
    axis = other;
    axis.scale(0.01f);
}

template <class Style>
void run(ZBInMemStream& in)
{
    Style style;
    style.read(in);
    // Bytes that do not make a record are an expected input and end the run quietly. Bytes left
    // over after a good record are allowed here. checkStable comes before exercise, because
    // exercise changes the style.
    if (!in.isOK())
        return;
    checkStable(style);
    exercise(style);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One byte is needed to pick the record, and the stream takes its length as an int. An input
    // of one byte gives an empty stream.
    if (size < 1 || size > INT_MAX)
        return 0;
    ZBInMemStream in(data + 1, static_cast<int>(size - 1));
    // Every byte value picks a record: 0, 18 and 36 all give the fill, and 17 and 35 fall to the
    // axis style. Changing the count or the order changes what saved inputs test.
    switch (data[0] % 18) {
    case 0: run<FCFillStyle>(in); break;
    case 1: run<FCLineStyle>(in); break;
    case 2: run<FCLineStyle2>(in); break;
    case 3: run<FCFontStyle>(in); break;
    case 4: run<FCEffectStyle>(in); break;
    case 5: run<FCFrameStyle>(in); break;
    case 6: run<FCMarkerStyle>(in); break;
    case 7: run<FCLineValueStyle>(in); break;
    case 8: run<FCPieValueStyle>(in); break;
    case 9: run<FCAreaValueStyle>(in); break;
    case 10: run<FCBubbleValueStyle>(in); break;
    case 11: run<FCValueStyle>(in); break;
    case 12: run<FCLabelStyle>(in); break;
    case 13: run<FCErrBarStyle>(in); break;
    case 14: run<FCGridLineStyle>(in); break;
    case 15: run<FCSeriesStyle>(in); break;
    case 16: runPlotStyle(in); break;
    default: runAxisStyle(in); break;
    }
    return 0;
}
