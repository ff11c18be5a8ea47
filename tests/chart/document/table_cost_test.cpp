#include "chart/document/table_cost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/data_source.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/series_style.h"
#include "support/raw_sheet_probe.h"

namespace {

// Lines of values of one series drawn that way.
int64_t linesOf(int drawing)
{
    return drawing == kFCDrawXY ? 2 : drawing == kFCDrawBubbles ? 3 : 1;
}

// A table of series drawn that way over categories, given of every line's
// values given (the rest empty); labelled and barred say whether the
// series label their values and draw error bars.
FCTableSize tableOf(int drawing, int64_t series, int64_t categories, int64_t given, bool labelled = false,
                    bool barred = false)
{
    FCTableSize size;
    size.series = series;
    size.categories = categories;
    size.valueCount = series * linesOf(drawing) * categories;
    size.givenValues = series * linesOf(drawing) * given;
    size.drawn[drawing] = series;
    size.labelled[drawing] = labelled ? series : 0;
    size.barred[drawing] = barred ? series : 0;
    return size;
}

// The most a refusal names ("more than the N"); -1 for none.
int64_t mostNamed(ZBStringW const& says)
{
    std::wstring text(says.getChars());
    size_t at = text.find(L"more than the ");
    return at == std::wstring::npos ? -1 : std::stoll(text.substr(at + 14));
}

std::wstring str(ZBStringW const& s)
{
    return std::wstring(s.getChars());
}

wchar_t const* const kOutputs[] = {L"as a picture", L"as an SVG document", L"as a PDF document", L"as a movie",
                                   L"in every output"};
wchar_t const* const kCharts[] = {L"a column chart", L"a stacked column chart", L"a line chart",
                                  L"an area chart",  L"a pie chart",            L"an XY chart",
                                  L"a bubble chart", L"a stock chart"};

} // namespace

// For every drawing, output, and kind of series (plain, labelled, with
// error bars, among empty values), the most a refusal names is the bound: a
// table of that many series (or, where the empty values weigh most, of that
// many empty values beside the series) is charted and one of one more is
// refused, with a message that names the chart and the output. Every bound
// leaves room for thousands, and the dearest output bounds the tables read
// before their output is known.
TEST(TableCost, RefusalsNameTheMostTheyChart)
{
    struct Shape {
        char const* name;
        int64_t categories;
        int64_t given;
        bool labelled;
        bool barred;
    } const shapes[] = {
        {"two values", 2, 2, false, false},
        {"two labelled values", 2, 2, true, false},
        {"two values with error bars", 2, 2, false, true},
        {"one value of twenty", 20, 1, false, false},
    };
    int64_t const many = 100000000;
    for (int d = 0; d < kFCDrawingCount; ++d) {
        for (Shape const& shape : shapes) {
            // The least bound of the known outputs, of series and of empty
            // values.
            int64_t least[2] = {-1, -1};
            for (int o = 0; o <= kFCOutputCount; ++o) {
                SCOPED_TRACE(std::to_string(d) + " " + shape.name + " " + std::to_string(o));
                FCTableOutput output = static_cast<FCTableOutput>(o);
                auto table = [&](int64_t series) {
                    return tableOf(d, series, shape.categories, shape.given, shape.labelled, shape.barred);
                };
                ZBStringW refused = fcTableTooLarge(table(many), output);
                int64_t most = mostNamed(refused);
                ASSERT_GE(most, 1000) << str(refused);
                EXPECT_NE(str(refused).find(kOutputs[o]), std::wstring::npos) << str(refused);
                EXPECT_NE(str(refused).find(kCharts[d]), std::wstring::npos) << str(refused);
                bool empty = str(refused).find(L"empty") != std::wstring::npos;
                FCTableSize at = table(empty ? many : most);
                if (empty)
                    at.valueCount = at.givenValues + most;
                EXPECT_EQ(str(fcTableTooLarge(at, output)), L"");
                if (empty)
                    ++at.valueCount;
                else
                    at = table(most + 1);
                EXPECT_NE(str(fcTableTooLarge(at, output)), L"");
                int64_t& known = least[empty ? 1 : 0];
                if (o < kFCOutputCount)
                    known = known < 0 || most < known ? most : known;
                else
                    EXPECT_EQ(most, known);
            }
        }
    }
}

// What the rule says of tables whose shapes meet it.
TEST(TableCost, TablesOfEveryShape)
{
    struct Case {
        char const* name;
        FCTableSize size;
        FCTableOutput output;
        wchar_t const* says; // empty: charted
    };
    FCTableSize combination = tableOf(kFCDrawLines, 120000, 2, 2);
    combination.drawn[kFCDrawLines] = 119998;
    combination.drawn[kFCDrawColumns] = 2;
    FCTableSize beyond = tableOf(kFCDrawColumns, 3000000000LL, 2, 2);
    Case const cases[] = {
        {"nothing", {}, kFCOutputUnknown, L""},
        {"100,000 column series", tableOf(kFCDrawColumns, 100000, 2, 2), kFCOutputUnknown, L""},
        {"a series per row of three values", tableOf(kFCDrawColumns, 33334, 3, 3), kFCOutputUnknown, L""},
        {"9,000 pie rings", tableOf(kFCDrawPieRings, 9000, 2, 2), kFCOutputUnknown, L""},
        {"20,000 pie rings as a picture", tableOf(kFCDrawPieRings, 20000, 2, 2), kFCOutputPicture,
         L"it makes 20000 series, more than the 9800 a pie chart is drawn with as a picture"},
        {"20,000 pie rings as a PDF document", tableOf(kFCDrawPieRings, 20000, 2, 2), kFCOutputPdf,
         L"it makes 20000 series, more than the 10888 a pie chart is drawn with as a PDF document"},
        {"30,000 pie rings before the output is known", tableOf(kFCDrawPieRings, 30000, 2, 2), kFCOutputUnknown,
         L"it makes 30000 series, more than the 9800 a pie chart is drawn with in every output"},
        {"lines beside two columns", combination, kFCOutputPicture,
         L"it makes 120000 series, 119998 of them lines, more than the 40833 a chart is drawn with as a picture"},
        {"10,000 labelled column series", tableOf(kFCDrawColumns, 10000, 2, 2, true), kFCOutputUnknown, L""},
        {"100,000 labelled column series as a picture", tableOf(kFCDrawColumns, 100000, 2, 2, true),
         kFCOutputPicture, L"it makes 100000 series, more than the 90476 a column chart is drawn with as a picture"},
        {"100,000 labelled column series as an SVG document", tableOf(kFCDrawColumns, 100000, 2, 2, true),
         kFCOutputSvg, L"it makes 100000 series, more than the 30400 a column chart is drawn with as an SVG document"},
        {"100,000 column series with error bars as an SVG document",
         tableOf(kFCDrawColumns, 100000, 2, 2, false, true),
         kFCOutputSvg, L"it makes 100000 series, more than the 70370 a column chart is drawn with as an SVG document"},
        // 10 MB of delimiters: one series over ten million empty values,
        // in categories that only the program names.
        {"a line of empty cells", tableOf(kFCDrawColumns, 1, 10000000, 0), kFCOutputPicture,
         L"its 1 series over 10000000 categories leave 10000000 of their values empty, more than the 2714274 empty "
         L"values a column chart is drawn with as a picture"},
        {"two lines over 4,700,000 categories of no value", tableOf(kFCDrawColumns, 2, 4700000, 0),
         kFCOutputSvg,
         L"its 2 series over 4700000 categories leave 9400000 of their values empty, more than the 4222171 empty "
         L"values a column chart is drawn with as an SVG document"},
        {"two lines over 2,000,000 categories of no value", tableOf(kFCDrawColumns, 2, 2000000, 0),
         kFCOutputUnknown, L""},
        // Categories that values give cost what their values cost: only
        // the empty values of the second line count.
        {"a line of values over 4,700,000 categories beside an empty one",
         [] {
             FCTableSize size = tableOf(kFCDrawColumns, 2, 4700000, 0);
             size.givenValues = 4700000;
             return size;
         }(),
         kFCOutputSvg, L""},
        {"100 column series of a value over 40,000 categories", tableOf(kFCDrawColumns, 100, 40000, 1),
         kFCOutputUnknown, L""},
        {"100 area series of a value over 40,000 categories", tableOf(kFCDrawAreas, 100, 40000, 1),
         kFCOutputPicture,
         L"its 100 series over 40000 categories leave 3999900 of their values empty, more than the 1716670 empty "
         L"values an area chart is drawn with as a picture"},
        {"100 pie rings of a slice over 400 categories", tableOf(kFCDrawPieRings, 100, 400, 1), kFCOutputSvg,
         L"its 100 series over 400 categories leave 39900 of their values empty, more than the 34582 empty values a "
         L"pie chart is drawn with as an SVG document"},
        {"counts beyond 32 bits", beyond, kFCOutputMovie,
         L"it makes 3000000000 series, more than the 165217 a column chart is drawn with as a movie"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(str(fcTableTooLarge(c.size, c.output)), std::wstring(c.says));
    }
}

// The bundled styles' series are counted as what draws them, with the
// labels and error bars their styles add: the sheet has six lines of two
// values (three XY series, two bubble series).
TEST(TableCost, BundledStylesCountTheirSeriesAsTheyDrawThem)
{
    struct Case {
        char const* style;
        std::vector<int64_t> drawn; // by FCSeriesDrawing
        int64_t labelled;
        int64_t barred;
    } const cases[] = {
        {"column", {6, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {"bar", {6, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {"column-labels", {6, 0, 0, 0, 0, 0, 0, 0}, 6, 0},
        {"column-error-bars", {6, 0, 0, 0, 0, 0, 0, 0}, 0, 6},
        {"column-stacked", {0, 6, 0, 0, 0, 0, 0, 0}, 0, 0},
        {"bar-percent", {0, 6, 0, 0, 0, 0, 0, 0}, 0, 0},
        {"combination", {2, 0, 4, 0, 0, 0, 0, 0}, 0, 0},
        {"line", {0, 0, 6, 0, 0, 0, 0, 0}, 0, 0},
        {"line-events", {0, 0, 6, 0, 0, 0, 0, 0}, 6, 0},
        {"area-percent", {0, 0, 0, 6, 0, 0, 0, 0}, 0, 0},
        {"ring", {0, 0, 0, 0, 6, 0, 0, 0}, 0, 0},
        {"xy", {0, 0, 0, 0, 0, 3, 0, 0}, 0, 0},
        {"bubble", {0, 0, 0, 0, 0, 0, 2, 0}, 0, 0},
        {"stock", {0, 0, 0, 0, 0, 0, 0, 6}, 0, 0},
    };
    FCRawSheet sheet;
    SheetTexts texts(7, std::vector<std::wstring>(3, L"1"));
    texts[0][0] = L"";
    fillSheet(sheet, texts);
    sheet.seriesInRows = true;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.style);
        std::string path = KLV_SOURCE_DIR "/samples/" + std::string(c.style) + ".kcs";
        FCChartArea* area = nullptr;
        ASSERT_EQ(fcLoadStyleFile(ZBStringW(path.c_str()), &area, nullptr, nullptr, nullptr, nullptr, nullptr),
                  kFCStyleRead);
        FCTableSize size = FCRSDataSource::measure(&sheet, area->style);
        std::vector<int64_t> drawn(size.drawn, size.drawn + kFCDrawingCount);
        EXPECT_EQ(drawn, c.drawn);
        int64_t labelled = 0;
        int64_t barred = 0;
        for (int d = 0; d < kFCDrawingCount; ++d) {
            labelled += size.labelled[d];
            barred += size.barred[d];
        }
        EXPECT_EQ(labelled, c.labelled);
        EXPECT_EQ(barred, c.barred);
        delete area;
    }
}

// A series beyond the styles given takes the marks of the style the build
// copies for it, cycling through the styles the style file gave.
TEST(TableCost, SeriesPastTheStylesTakeTheMarksOfTheCycle)
{
    FCChartArea area;
    FCPlotAreaStyle* plots = area.style->plotAreaStyle;
    while (plots->seriesStyles.count > 0)
        plots->removeSeriesStyle(plots->seriesStyles.count - 1);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(plots->seriesStyles.append(new FCSeriesStyle(plots)));
    plots->baseSeriesCount = 2;
    plots->seriesStyles.data[1]->defaultLabelStyle.contents = 1;
    plots->seriesStyles.data[1]->labelMode = kFCShowEveryNth;
    plots->seriesStyles.data[0]->valueErrorBars.display = 1;
    for (int series : {0, 1, 2, 3, 6, 7}) {
        SCOPED_TRACE(series);
        bool labelled = true;
        bool barred = true;
        fcSeriesMarks(plots, series, &labelled, &barred);
        EXPECT_EQ(labelled, series % 2 == 1);
        EXPECT_EQ(barred, series % 2 == 0);
    }
    bool labelled = true;
    bool barred = true;
    fcSeriesMarks(nullptr, 0, &labelled, &barred);
    EXPECT_FALSE(labelled || barred);
}
