/*
 * Checks what a plot adds around its data marks: label texts, error bars and the button actions
 * that report chart events. The tests call the plot's methods directly, without preparing the data
 * first, and compare output flattened to plain text: label strings, edge coordinates or hex bytes.
 * The label and error-bar tests build a new chart for each table case, so a printer or style set
 * in one cannot leak into the next. The event tests share no chart but do depend on order, because
 * the one that starves memory has to come first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/styles/err_bar_style.h"
#include "chart/styles/label_style.h"
#include "scene/button.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/swf_buffer.h"
#include "support/alloc_failure.h"
#include "support/python_run.h"

namespace {

std::wstring text(ZBStringW const& s)
{
    // The length is passed along, so a stray zero character inside the text would show up in the
    // comparison instead of ending it early.
    return std::wstring(s.getChars(), size_t(s.getLength()));
}

// A chart of one series "Sales" over the categories Jan and Feb.
struct LabelChart : PlotChart {
    LabelChart() : PlotChart(kFCPlotColumn)
    {
        // Two categories face three values, so value 2 has no category to print.
        wchar_t const* categories[] = {L"Jan", L"Feb"};
        data.setCategories(categories, 2);
        // The gaps fall on different values: Y is missing at value 1, Z at value 2, and X is
        // complete. A case can therefore hit one gap at a time.
        int s = addSeries({1.5, kMissing, 3});
        series(s).caption = ZBStringW(L"Sales");
        fillValues(series(s).x, {10, 20, 30});
        fillValues(series(s).z, {7, 8, kMissing});
    }
};

// The bytes of an action buffer as hex words.
std::string hexOf(FGSWFBuffer const& buffer)
{
    std::ostringstream out;
    for (int i = 0; i < buffer.size; ++i) {
        // A byte prints as two digits, which with the terminator fit in the four characters.
        char word[4];
        snprintf(word, sizeof word, "%02X", buffer.data[i]);
        // The space goes between bytes, not after the last, to match the output of Python's '
        // '.join.
        out << (i ? " " : "") << word;
    }
    return out.str();
}

// Every straight edge of the shapes of the array's nodes, as
// "(x,y)-(x,y)" words.
std::string edgesOf(FCNodesArray const& nodes)
{
    std::ostringstream out;
    for (int n = 0; n < nodes.count; ++n) {
        FGChar* content = nodes.data[n] ? nodes.data[n]->content : nullptr;
        // Empty slots and nodes without content are passed over, and the kind check is what makes
        // the cast below valid.
        if (!content || content->kind != FGChar::kShape)
            continue;
        FGShape const* shape = static_cast<FGShape const*>(content);
        for (int e = 0; e < shape->edges.count; ++e) {
            FGShapeEdge const& edge = shape->edges.data[e];
            // Each edge ends with a space, the last one too, so the expected strings need that
            // trailing space. Edges are written in node order, then edge order, so a comparison
            // also fixes the order of drawing.
            out << "(" << edge.from.x << "," << edge.from.y << ")-(" << edge.to.x << "," << edge.to.y << ") ";
        }
    }
    return out.str();
}

} // namespace

TEST(FCPlotLabels, ValueLabelTexts)
{
    struct Case {
        // A bit mask of the parts to print: 0x20 series caption, 0x40 category, 0x02 X, 0x04 Y,
        // 0x08 Z. The parts come out in that order whatever their bit values. 0x7E on value 1
        // gives "Sales; Feb; 20; ; 8": the missing Y leaves an empty place between its separators,
        // while 0x10 adds neither text nor separator.
        int32_t contents;
        int value;
        bool result;
        wchar_t const* expected;
    } const cases[] = {
        {0x04, 0, true, L"1.5"},
        {0x20 | 0x04, 1, true, L"Sales; "},          // a missing Y value keeps its separator
        {0x20 | 0x40, 2, true, L"Sales; "},          // no third category, still the separator
        {0x40, 2, false, L""},
        {0x40 | 0x04, 0, true, L"Jan; 1.5"},
        {0x02 | 0x04 | 0x08, 0, true, L"10; 1.5; 7"},
        {0x02 | 0x08, 2, true, L"30; "},
        {0x10, 0, false, L""},                       // percentages belong to pie labels
        {0x7E, 1, true, L"Sales; Feb; 20; ; 8"},
        {0x04, 5, false, L""},                       // beyond the values
    };
    for (Case const& c : cases) {
        LabelChart chart;
        FCLabelStyle label;
        label.contents = c.contents;
        // The old text shows that a call with content bits replaces it even when it returns false;
        // such cases expect an empty string.
        ZBStringW out(L"old");
        bool made = chart.plot.makeValueLabelText(&chart.data, &chart.series(0), &chart.seriesStyle(0), c.value,
                                                  &label, &out);
        EXPECT_EQ(made, c.result) << c.contents << " " << c.value;
        EXPECT_EQ(text(out), c.expected) << c.contents << " " << c.value;
    }

    // Content 0 leaves the text as it was.
    LabelChart chart;
    FCLabelStyle none;
    ZBStringW out(L"old");
    EXPECT_FALSE(chart.plot.makeValueLabelText(&chart.data, &chart.series(0), &chart.seriesStyle(0), 0, &none, &out));
    EXPECT_EQ(text(out), L"old");
}

TEST(FCPlotLabels, NumbersPrintWithTheValuesPrinter)
{
    LabelChart chart;
    FCLabelStyle label;
    label.contents = 0x04;
    label.separator = ZBStringW(L" | ");
    // Only value 2 gets this printer, so its 3 prints as "3.0" with one fixed decimal.
    ZBNumberPrinter* own = chart.seriesStyle(0).getOwnNumberPrinter(2);
    ASSERT_NE(own, nullptr);
    own->kind = kZbPrintFixed;
    own->decimals = 1;
    ZBStringW out;
    EXPECT_TRUE(chart.plot.makeValueLabelText(&chart.data, &chart.series(0), &chart.seriesStyle(0), 2, &label, &out));
    EXPECT_EQ(text(out), L"3.0");
    // Value 0 keeps the series' printer; the working value does not count.
    chart.series(0).y.values.data[0].curValue = 99;
    // The stored value is still 1.5 while the working value is 99, so printing 99 here would mean
    // the label read the wrong field.
    label.contents = 0x20 | 0x04;
    EXPECT_TRUE(chart.plot.makeValueLabelText(&chart.data, &chart.series(0), &chart.seriesStyle(0), 0, &label, &out));
    EXPECT_EQ(text(out), L"Sales | 1.5");
}

TEST(FCPlotLabels, PieLabelTexts)
{
    struct Case {
        int32_t contents;
        int value;
        bool result;
        wchar_t const* first;
        // Caption and category go into the first text, value and percentage into the second. One
        // filled text is enough for a true result, as with 0x10 alone, where the first stays
        // empty.
        wchar_t const* second;
    } const cases[] = {
        {0x20 | 0x40 | 0x04 | 0x10, 0, true, L"Sales; Jan", L"1.5; 25.00%"},
        {0x20 | 0x04, 1, true, L"Sales", L""},    // a missing value prints nothing
        {0x40, 3, false, L"", L""},
        {0x02 | 0x08, 0, false, L"", L""},        // other bits are not used
        {0x10, 0, true, L"", L"25.00%"},
    };
    for (Case const& c : cases) {
        LabelChart chart;
        FCLabelStyle label;
        label.contents = c.contents;
        ZBStringW first(L"x");
        ZBStringW second(L"y");
        // The share is passed as a fraction: 0.25 prints as 25.00%.
        bool made = chart.plot.makePieLabelTexts(&chart.data, &chart.series(0), &chart.seriesStyle(0), c.value, 0.25,
                                                 &label, &first, &second);
        EXPECT_EQ(made, c.result) << c.contents;
        EXPECT_EQ(text(first), c.first) << c.contents;
        EXPECT_EQ(text(second), c.second) << c.contents;
    }
}

TEST(FCPlotErrorBars, SegmentsAndCaps)
{
    // A 20-twip line gives caps 140 twips long (70 on each side).
    struct Case {
        int32_t display;
        // 1 draws a cap at each end the bar reaches, 0 leaves the bar plain. With one direction
        // the end at the value itself gets no cap.
        int32_t endStyle;
        bool vertical;
        char const* edges;
        int selectionFrom; // along the bar
        int selectionTo;
    } const cases[] = {
        {kFCErrBarBoth, 1, true, "(500,100)-(500,900) (430,100)-(570,100) (430,900)-(570,900) ", 900, 100},
        {kFCErrBarPlus, 0, true, "(500,400)-(500,100) ", 400, 100},
        {kFCErrBarPlus, 1, true, "(500,400)-(500,100) (430,100)-(570,100) ", 400, 100},
        {kFCErrBarMinus, 1, true, "(500,400)-(500,900) (430,900)-(570,900) ", 900, 400},
        {kFCErrBarBoth, 0, false, "(100,500)-(900,500) ", 900, 100},
        {kFCErrBarMinus, 1, false, "(400,500)-(900,500) (900,430)-(900,570) ", 900, 400},
    };
    for (Case const& c : cases) {
        LabelChart chart;
        FGScene scene;
        FCChartSelRep selection;
        FCErrBarStyle bar;
        bar.display = c.display;
        bar.endStyle = c.endStyle;
        bar.line.line.width = 20;
        bar.line.prepare();
        FCNodesArray effects;
        FCNodesArray lines;
        // The bar stands at 500 across its direction, with the value at 400, the low end at 900
        // and the high end at 100. A horizontal bar swaps the coordinates, so (500,100) becomes
        // (100,500).
        chart.plot.drawErrorBar(&scene, &chart.series(0), &bar, &selection, nullptr, &lines, &effects, 500, 400,
                                900, 100, true, c.vertical);
        EXPECT_EQ(edgesOf(lines), c.edges) << c.display << " " << c.endStyle << " " << c.vertical;
        EXPECT_EQ(effects.count, 0);
        // The bar's line without its caps goes into the series' second
        // error-bar outline: one line record of width 20, flags 3.
        FCSeriesSelRep* rep = selection.getSeriesRep(0);
        ASSERT_NE(rep, nullptr);
        EXPECT_EQ(rep->errorBarReps[0].records.count, 0);
        // One line fills three cells: a header, then from.x, from.y and to.x, with to.y spilling
        // into the third cell. The first case gives (500, 900, 500) and then 100. The outline
        // starts at the low end, although the drawn edge of the same bar starts at the high end.
        ZBTArray<FCElementSelRep::Point> const& cells = rep->errorBarReps[1].records;
        ASSERT_EQ(cells.count, 3);
        EXPECT_EQ(FCElementSelRep::headerKind(cells.data[0].x), FCElementSelRep::kLine);
        EXPECT_EQ(FCElementSelRep::headerFlags(cells.data[0].x), 3);
        EXPECT_EQ(cells.data[0].z, 20);
        FGPoint from = c.vertical ? FGPoint(500, c.selectionFrom) : FGPoint(c.selectionFrom, 500);
        FGPoint to = c.vertical ? FGPoint(500, c.selectionTo) : FGPoint(c.selectionTo, 500);
        EXPECT_EQ(cells.data[1].x, from.x);
        EXPECT_EQ(cells.data[1].y, from.y);
        EXPECT_EQ(cells.data[1].z, to.x);
        EXPECT_EQ(cells.data[2].x, to.y);
    }
}

TEST(FCPlotErrorBars, NothingToDraw)
{
    // Each case spoils one condition and keeps the others drawable, so an empty result can be put
    // down to that condition.
    struct Case {
        char const* name;
        int32_t display;
        int32_t kind;
        int32_t width;
        bool generated;
    } const cases[] = {
        {"no direction", kFCErrBarNone, 1, 20, false},
        {"hidden line", kFCErrBarBoth, 0, 20, false},
        {"zero width", kFCErrBarBoth, 1, 0, false},
        {"trend-line plot", kFCErrBarBoth, 1, 20, true},
        {"unknown direction", 7, 1, 20, false},
    };
    for (Case const& c : cases) {
        LabelChart chart;
        chart.plotStyle->generated = c.generated;
        FGScene scene;
        FCChartSelRep selection;
        FCErrBarStyle bar;
        bar.display = c.display;
        bar.line.line.kind = c.kind;
        bar.line.line.width = c.width;
        FCNodesArray all;
        // The same array serves as all three outputs, so one count shows that none of them
        // received a node.
        chart.plot.drawErrorBar(&scene, &chart.series(0), &bar, &selection, &all, &all, &all, 0, 0, 10, -10, false,
                                true);
        EXPECT_EQ(all.count, 0) << c.name;
        EXPECT_EQ(selection.seriesReps.count, 0) << c.name;
    }
}

TEST(FCPlotErrorBars, WideLinesAndFarEndsSaturate)
{
    // The cap of a line near 2^31 twips wide and the ends it reaches stay
    // in the int32 range.
    LabelChart chart;
    FGScene scene;
    FCErrBarStyle bar;
    bar.display = kFCErrBarBoth;
    bar.line.line.width = INT32_MAX;
    FCNodesArray lines;
    FCNodesArray effects;
    // A cap is longer than its line is wide (140 for 20 above), so at this width it exceeds int32,
    // as does adding half of it to the position 2^31 - 6. The distance between the two ends
    // overflows as well.
    chart.plot.drawErrorBar(&scene, &chart.series(0), &bar, nullptr, nullptr, &lines, &effects, INT32_MAX - 5, 0,
                            INT32_MIN, INT32_MAX, false, true);
    EXPECT_EQ(lines.count, 1);
}

// A call while memory runs out leaves no trace: the calls after it still
// push the names "this" and "_chart_event" (this test runs before any
// other chart-event action of the tests).
TEST(FCPlotChartEvents, ActionsAfterACallWithoutMemory)
{
    {
        // The inner block ends the allocation failure before the second call, which must run with
        // memory available.
        FGSWFBuffer starved;
        ZBAllocFailure failure;
        fcAddChartEventAction(1, &starved, 0, 0);
    }
    FGSWFBuffer actions;
    fcAddChartEventAction(1, &actions, 0, 0);
    std::string bytes(reinterpret_cast<char const*>(actions.data), size_t(actions.size));
    // The lengths 5 and 13 include the terminating zero, since the names are pushed as
    // zero-terminated strings.
    EXPECT_NE(bytes.find(std::string("this", 5)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("_chart_event", 13)), std::string::npos);
}

TEST(FCPlotChartEvents, ActionOfOneEvent)
{
    // Event 4 of value (2, 5): pushes of 5, 2, 4, 3 and "this",
    // GetVariable, the push of "_chart_event", CallMethod, Return: 61 bytes
    // (Python's struct).
    std::string expected;
    // Arguments are pushed last to first, then their count 3, the object and the method name, the
    // order in which CallMethod pops them in reverse. Each integer push takes 1 + 2 + 1 + 4 = 8
    // bytes, so the total is 32 for the integers, 10 for "this" with its action, 18 for
    // "_chart_event" with its action and 1 for Return: 61.
    ASSERT_TRUE(zbRunPython(R"(
import struct
b = b''
for v in (5, 2, 4, 3):
    b += struct.pack('<BHBi', 0x96, 5, 7, v)
for name, action in ((b'this', 0x1C), (b'_chart_event', 0x52)):
    b += struct.pack('<BHB', 0x96, len(name) + 2, 0) + name + b'\0' + bytes([action])
b += bytes([0x3E])
print(len(b), ' '.join('%02X' % x for x in b), end='')
)",
                            "", &expected));
    FGSWFBuffer actions;
    fcAddChartEventAction(4, &actions, 2, 5);
    EXPECT_EQ(std::to_string(actions.size) + " " + hexOf(actions), expected);
    EXPECT_EQ(actions.size, 61);
}

TEST(FCPlotChartEvents, ButtonGetsSevenConditions)
{
    LabelChart chart;
    FGButton button;
    // Set beforehand so that the call can be seen to clear it.
    button.trackAsMenu = true;
    chart.plot.addChartEvents(&button, 3, 9);
    EXPECT_FALSE(button.trackAsMenu);
    // The position ties condition to event: entry e carries event e + 1, so 4 belongs to event 1
    // and 272 to event 7. Conditions are bit masks, and the last two set two bits each: 160 = 128
    // + 32 and 272 = 256 + 16.
    int const conditions[7] = {4, 8, 64, 1, 2, 160, 272};
    ASSERT_EQ(button.condActions.count, 7);
    for (int e = 0; e < 7; ++e) {
        FGButton::CondActions const* entry = button.condActions.data[e];
        EXPECT_EQ(entry->condition, conditions[e]) << e;
        FGSWFBuffer own;
        fcAddChartEventAction(e + 1, &own, 3, 9);
        EXPECT_EQ(hexOf(*entry->actions), hexOf(own)) << e;
        // The event number is the third push.
        EXPECT_EQ(entry->actions->data[16 + 4], e + 1) << e;
    }
}
