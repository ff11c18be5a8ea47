#include "chart/document/chart_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"
#include "support/raw_sheet_probe.h"

namespace {

// A run of cells, taken by the source that it is given to.
FCSDSRef* run(int32_t row, int32_t column, int32_t count, bool alongRow = false)
{
    return new FCRS_SDSRef(row, column, count, alongRow);
}

FCDataSource::Series seriesOf(FCSDSRef* title, FCSDSRef* y, FCSDSRef* x = nullptr, FCSDSRef* size = nullptr)
{
    FCDataSource::Series s;
    s.title = title;
    s.y = y;
    s.x = x;
    s.size = size;
    s.hasX = x != nullptr;
    s.hasSize = size != nullptr;
    return s;
}

std::vector<std::wstring> categoryTexts(FCData& data)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < data.categories.Count(); ++i)
        out.push_back(std::wstring(data.categories[i].getChars(), size_t(data.categories[i].getLength())));
    return out;
}

std::wstring caption(FCDataSeries const* s)
{
    return std::wstring(s->caption.getChars(), size_t(s->caption.getLength()));
}

// The values of a set as texts: "-" for a missing value.
std::vector<std::string> valueTexts(FCDataValues const& set)
{
    std::vector<std::string> out;
    for (int i = 0; i < set.values.count; ++i) {
        FCDataValues::Value const& v = set.values.data[i];
        if (v.missing) {
            out.push_back(v.curMissing ? "-" : "-?");
            continue;
        }
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%g%s", v.value, v.curValue == v.value ? "" : "?");
        out.push_back(buffer);
    }
    return out;
}

typedef std::vector<std::string> Texts;

// A plot style of type over the series, held by area.
void addPlot(FCPlotAreaStyle& area, int32_t type, std::vector<int> const& series)
{
    FCPlotStyle* plot = fcCreatePlotStyle(&area, type);
    for (int s : series)
        plot->addSeries(s);
    area.plotStyles.append(plot);
}

// Columns of 5, 7 and 6 values under the titles A, B, C with the
// categories in column 0 (rows 1 .. 6: c1 .. c6, or six empty texts).
void columnsSheet(FCRawSheet& sheet, bool categoryTexts)
{
    SheetTexts texts(8, std::vector<std::wstring>(4));
    texts[0] = {L"", L"A", L"B", L"C"};
    for (int r = 1; r <= 7; ++r) {
        texts[size_t(r)][0] = r <= 6 && categoryTexts ? L"c" + std::to_wstring(r) : L"";
        for (int c = 1; c <= 3; ++c)
            texts[size_t(r)][size_t(c)] = std::to_wstring(10 * c + r);
    }
    fillSheet(sheet, texts);
}

void columnsSource(FCRSDataSource& source)
{
    source.setCategories(run(1, 0, 6));
    source.addSeries(seriesOf(run(0, 1, 1), run(1, 1, 5)));
    source.addSeries(seriesOf(run(0, 2, 1), run(1, 2, 7)));
    source.addSeries(seriesOf(run(0, 3, 1), run(1, 3, 6)));
}

} // namespace

TEST(FCDataImport, CellsBecomeValues)
{
    // A text is a present 0, an empty cell and a cell past the sheet are
    // missing, a date keeps its flag; a number beyond the largest double is
    // missing as an empty cell is.
    FCRawSheet sheet;
    fillSheet(sheet, {{L"", L"S"},
                      {L"a", L"1.5"},
                      {L"b", L"word"},
                      {L"c", L""},
                      {L"d", L"3/4/2021"},
                      {L"e", L"1e309"},
                      {L"f", L"-1e309"},
                      {L"g", L"1e308"}});
    ASSERT_EQ(sheet.cellAt(4, 1)->kind, kFCCellDate);
    FCRSDataSource source;
    source.setCategories(run(1, 0, 7));
    source.addSeries(seriesOf(run(0, 1, 1), run(1, 1, 8)));
    FCData data;
    data.setFromDataSource(&source, &sheet, false);
    EXPECT_EQ(categoryTexts(data), (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e", L"f", L"g"}));
    ASSERT_EQ(data.series.count, 1);
    FCDataSeries const* s = data.series.data[0];
    EXPECT_EQ(s->index, 0);
    EXPECT_EQ(caption(s), L"S");
    Texts values = valueTexts(s->y);
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(values[0], "1.5");
    EXPECT_EQ(values[1], "0");
    EXPECT_EQ(values[2], "-");
    EXPECT_EQ(values[4], "-");
    EXPECT_EQ(values[5], "-");
    EXPECT_EQ(values[6], "1e+308");
    EXPECT_EQ(values[7], "-");
    EXPECT_FALSE(s->y.values.data[0].isDate);
    EXPECT_FALSE(s->y.values.data[3].missing);
    EXPECT_TRUE(s->y.values.data[3].isDate);
    EXPECT_EQ(s->y.values.data[3].value, sheet.cellAt(4, 1)->value);
    // X and size are read only when the series takes them.
    EXPECT_EQ(s->x.values.count, 0);
    EXPECT_EQ(s->z.values.count, 0);
}

TEST(FCDataImport, Captions)
{
    // The third series' title cell is empty, the second has no title
    // reference.
    struct Case {
        bool defaults;
        std::vector<std::wstring> captions;
    } const cases[] = {
        {false, {L"A", L"", L""}},
        {true, {L"A", L"Series 2", L"Series 3"}},
    };
    for (Case const& c : cases) {
        FCRawSheet sheet;
        fillSheet(sheet, {{L"", L"A", L"B", L""}, {L"x", L"1", L"2", L"3"}});
        FCRSDataSource source;
        source.setCategories(run(1, 0, 1));
        source.addSeries(seriesOf(run(0, 1, 1), run(1, 1, 1)));
        source.addSeries(seriesOf(nullptr, run(1, 2, 1)));
        source.addSeries(seriesOf(run(0, 3, 1), run(1, 3, 1)));
        FCData data;
        data.setFromDataSource(&source, &sheet, c.defaults);
        ASSERT_EQ(data.series.count, 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(caption(data.series.data[i]), c.captions[size_t(i)]) << c.defaults << " " << i;
    }
}

TEST(FCDataImport, NothingToImportGivesEmptyData)
{
    FCRawSheet sheet;
    fillSheet(sheet, {{L"", L"A"}, {L"x", L"1"}});
    struct Case {
        char const* name;
        bool categories;
        bool series;
        int32_t valueCount;
    } const cases[] = {
        {"empty value references", true, true, 0},
        {"no categories reference", false, true, 1},
        {"no series", true, false, 1},
    };
    for (Case const& c : cases) {
        FCRSDataSource source;
        if (c.categories)
            source.setCategories(run(1, 0, 1));
        if (c.series)
            source.addSeries(seriesOf(run(0, 1, 1), run(1, 1, c.valueCount)));
        FCData data;
        // What was there goes.
        data.newSeries();
        data.categories.Add(ZBStringW(L"old"));
        data.setFromDataSource(&source, &sheet, true);
        EXPECT_EQ(data.categories.Count(), 0) << c.name;
        EXPECT_EQ(data.series.count, 0) << c.name;
    }
}

TEST(FCDataImport, PaddingToTheLongestCategorySeries)
{
    // 5, 7 and 6 values under six category texts: one empty category is
    // added and the shorter series are padded with missing values; with
    // six empty category texts the categories are numbered instead.
    struct Case {
        bool texts;
        std::vector<std::wstring> categories;
    } const cases[] = {
        {true, {L"c1", L"c2", L"c3", L"c4", L"c5", L"c6", L""}},
        {false, {L"1", L"2", L"3", L"4", L"5", L"6", L"7"}},
    };
    for (Case const& c : cases) {
        FCRawSheet sheet;
        columnsSheet(sheet, c.texts);
        FCRSDataSource source;
        columnsSource(source);
        FCData data;
        data.setFromDataSource(&source, &sheet, false);
        ASSERT_EQ(data.categories.Count(), 6);
        FCPlotAreaStyle style;
        addPlot(style, kFCPlotColumn, {0, 1, 2});
        data.prepareForPlots(&style);
        EXPECT_EQ(categoryTexts(data), c.categories);
        ASSERT_EQ(data.series.count, 3);
        EXPECT_EQ(valueTexts(data.series.data[0]->y), (Texts{"11", "12", "13", "14", "15", "-", "-"}));
        EXPECT_EQ(valueTexts(data.series.data[1]->y), (Texts{"21", "22", "23", "24", "25", "26", "27"}));
        EXPECT_EQ(valueTexts(data.series.data[2]->y), (Texts{"31", "32", "33", "34", "35", "36", "-"}));
        // The statistics are those of the values as imported.
        EXPECT_EQ(data.series.data[0]->y.count, 5);
        EXPECT_EQ(data.series.data[0]->y.max, 15);
        // X and size sets of column series stay as they are.
        EXPECT_EQ(data.series.data[0]->x.values.count, 0);
        EXPECT_EQ(data.series.data[0]->z.values.count, 0);
    }
}

TEST(FCDataImport, NumericPlotsGetSequences)
{
    // An XY series without X values gets 1 .. n for its n Y values, a
    // bubble series without sizes 1 .. n; their X and Y stay at their own
    // length. A line series' X values are neither padded nor numbered.
    FCRawSheet sheet;
    fillSheet(sheet, {{L"", L"xy", L"bx", L"by", L"line", L"lx"},
                      {L"a", L"1", L"7", L"5", L"2", L"9"},
                      {L"b", L"2", L"8", L"6", L"3", L""},
                      {L"c", L"3", L"", L"", L"4", L""},
                      {L"d", L"4", L"", L"", L"5", L""}});
    FCRSDataSource source;
    source.setCategories(run(1, 0, 2));
    source.addSeries(seriesOf(run(0, 1, 1), run(1, 1, 4)));
    source.addSeries(seriesOf(run(0, 2, 1), run(1, 3, 2), run(1, 2, 2)));
    FCDataSource::Series line = seriesOf(run(0, 4, 1), run(1, 4, 4), run(1, 5, 1));
    source.addSeries(line);
    FCData data;
    data.setFromDataSource(&source, &sheet, false);
    ASSERT_EQ(data.series.count, 3);
    FCPlotAreaStyle style;
    addPlot(style, kFCPlotXY, {0});
    addPlot(style, kFCPlotBubble, {1});
    addPlot(style, kFCPlotLine, {2});
    data.prepareForPlots(&style);
    EXPECT_EQ(valueTexts(data.series.data[0]->x), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(valueTexts(data.series.data[0]->y), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(valueTexts(data.series.data[1]->x), (Texts{"7", "8"}));
    EXPECT_EQ(valueTexts(data.series.data[1]->y), (Texts{"5", "6"}));
    EXPECT_EQ(valueTexts(data.series.data[1]->z), (Texts{"1", "2"}));
    EXPECT_EQ(valueTexts(data.series.data[2]->x), (Texts{"9"}));
    // The line's four values lengthen the two imported categories.
    EXPECT_EQ(categoryTexts(data), (std::vector<std::wstring>{L"a", L"b", L"", L""}));
}

TEST(FCDataImport, SeriesWithoutPlotStyleIsACategorySeries)
{
    // Series 1 belongs to no plot style: its five values count for the
    // categories and it is padded like a category series.
    FCRawSheet sheet;
    fillSheet(sheet, {{L"", L"A", L"B"},
                      {L"a", L"1", L"5"},
                      {L"b", L"2", L"6"},
                      {L"c", L"3", L"7"},
                      {L"d", L"", L"8"},
                      {L"e", L"", L"9"}});
    FCRSDataSource source;
    source.setCategories(run(1, 0, 3));
    source.addSeries(seriesOf(run(0, 1, 1), run(1, 1, 3)));
    source.addSeries(seriesOf(run(0, 2, 1), run(1, 2, 5)));
    FCData data;
    data.setFromDataSource(&source, &sheet, false);
    for (bool withStyle : {true, false}) {
        FCData copy;
        copy = data;
        FCPlotAreaStyle style;
        addPlot(style, kFCPlotColumn, {0});
        copy.prepareForPlots(withStyle ? &style : nullptr);
        EXPECT_EQ(copy.categories.Count(), 5) << withStyle;
        EXPECT_EQ(valueTexts(copy.series.data[0]->y), (Texts{"1", "2", "3", "-", "-"})) << withStyle;
        EXPECT_EQ(valueTexts(copy.series.data[1]->y), (Texts{"5", "6", "7", "8", "9"})) << withStyle;
    }
}

TEST(FCDataImport, NullSeriesEntriesAreSkipped)
{
    FCData data;
    FCDataSeries* s = data.getOrCreateSeries(2);
    ASSERT_NE(s, nullptr);
    s->y.resize(3);
    FCPlotAreaStyle style;
    addPlot(style, kFCPlotColumn, {0, 1, 2});
    data.prepareForPlots(&style);
    EXPECT_EQ(categoryTexts(data), (std::vector<std::wstring>{L"1", L"2", L"3"}));
    EXPECT_EQ(data.series.data[0], nullptr);
}
