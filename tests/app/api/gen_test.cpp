/*
 * Drives the chart generator's commands directly and checks the status each returns, the failure
 * it records, and the state it leaves in the request, the data and the chart's style. Commands
 * write into `request` and `data`; `prepareChart` then works from the style as loaded, lays the
 * request over it and builds the scene, so tests of an override read `chartArea->style` after that
 * call. The first failure stays recorded and gates some later commands, which is why a test of
 * several failures makes a new `Gen` for each. Memory tests count the allocations of a whole run,
 * then repeat the work with one of them refused.
 */
#include "app/api/gen.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/api/gen_failures.h"
#include "base/run_budget.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/data_source.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/series_style.h"
#include "io/memory_streams.h"
#include "scene/scene.h"
#include "support/refuse_one_alloc.h"
#include "support/saved_cwd.h"
#include "support/temp_dir.h"

namespace {

// Each byte becomes one wide character without any decoding, so the result is right for ASCII text
// only. The paths and messages built here need nothing more.
std::wstring wide(std::string const& s)
{
    return std::wstring(s.begin(), s.end());
}

// Copies up to the terminating zero, which lets the tests compare by value and print both sides
// when they differ.
std::wstring str(ZBStringW const& s)
{
    return std::wstring(s.getChars());
}

// A generator with its own failure object.
struct Gen {
    // Declared before `gen`, which keeps a pointer to it: members are built in this order and
    // destroyed in the reverse one, so the failure object outlives the generator.
    FCGCmdsFailures failures;
    FCGen1 gen{&failures};
};

// The generator's colour overrides in their order.
std::vector<FCGenColorOverride> overridesOf(FCGen1 const& gen)
{
    std::vector<FCGenColorOverride> held;
    for (FCGenColorOverride const& c : gen.request.seriesValueColors)
        held.push_back(c);
    return held;
}

// A chart of column plots holding series 0 to 2, with a title, as the
// project's style writer saves it.
FCChartArea* makeChart()
{
    // The caller owns the returned area: it deletes it, as `saveStyle` does, or hands it to a
    // generator, as `drawMadeChart` does.
    FCChartArea* area = new FCChartArea();
    area->style->applyChartType(0, 1, 0, 3);
    area->style->title = ZBStringW(L"Style title");
    // This 0 is a slot of the style, not an axis number of the commands: slot 0 is what
    // `GetAxisTitle` reads as axis 1 (see AxisNumbersReachTheirSlots). `LookupRoads` asks for that
    // axis to see that loading dropped this text.
    area->style->setAxisTitle(0, ZBStringW(L"Style axis"));
    return area;
}

void saveStyle(std::string const& path, bool withData = false)
{
    FCChartArea* area = makeChart();
    FCRawSheet* sheet = nullptr;
    FCRSDataSource* source = nullptr;
    if (withData) {
        sheet = new FCRawSheet();
        char const text[] = "x;a;b\n1;2;3\n";
        // The length leaves out the literal's terminating zero, which would otherwise be read as
        // part of the table.
        sheet->loadText(text, sizeof text - 1, ZBStringW(L";"), false, false, false, true);
        source = new FCRSDataSource();
        source->buildRefs(sheet, area->style);
    }
    ASSERT_TRUE(fcSaveStyleFile(ZBStringW(path.c_str()), area, sheet, source, nullptr, false, nullptr));
    // Freed in the reverse order of their making. Without data, `source` and `sheet` are still
    // null and deleting them does nothing.
    delete source;
    delete sheet;
    delete area;
}

// The generator draws the chart of makeChart, which it returns, with the
// categories a, b, c and series 0 to count - 1 of the values 1, 2, 3.
FCChartArea* drawMadeChart(Gen& g, int count)
{
    FCChartArea* area = makeChart();
    FCGenStyleIdentity identity;
    // An EXPECT and not an ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(g.gen.takeChartArea(area, identity));
    g.gen.SetCategoriesFromString(L"a;b;c");
    for (int s = 0; s < count; ++s)
        g.gen.SetSeriesYValuesFromString(s, L"1;2;3");
    // The generator has taken the area; the pointer is handed back for reading its style and scene
    // while `g` lives, and the tests do not delete it.
    return area;
}

void writeFile(std::string const& path, std::string const& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the function returns. Binary mode writes the bytes as given, which the
    // byte-order mark and the line ends rely on.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::wstring> pieces(wchar_t const* text, bool ignore)
{
    ZBTOArray<ZBStringW> list;
    FCGen1::splitText(text, ZBStringW(L";"), ignore, list);
    std::vector<std::wstring> out;
    for (int i = 0; i < list.count; ++i)
        out.push_back(str(list.data[i]));
    return out;
}

} // namespace

// --- The object -------------------------------------------------------------

TEST(Gen, NewGeneratorDefaults)
{
    Gen g;
    ZBStringW text;
    EXPECT_EQ(0, g.gen.GetVersion(text));
    EXPECT_EQ(L"4.1.0.0", str(text));
    // Format 1 is the one `SetOutputFormat` records for "swf" and "Flash" (see OutputFormats).
    EXPECT_EQ(1, g.gen.request.outputFormat);
    EXPECT_EQ(85, g.gen.request.jpgQuality);
    EXPECT_EQ(3, g.gen.request.pngCompLevel);
    int w = 0, h = 0;
    g.gen.GetWidth(w);
    g.gen.GetHeight(h);
    // The style keeps its sizes in twentieths of a pixel while the commands speak in pixels:
    // `SetWidth(300)` ends up as 6000 in the style.
    EXPECT_EQ(g.gen.chartArea->style->width / 20, w);
    EXPECT_EQ(g.gen.chartArea->style->height / 20, h);
    bool on = false;
    g.gen.IsAnimated(on);
    EXPECT_TRUE(on);
    g.gen.IsSWFProtected(on);
    EXPECT_TRUE(on);
    g.gen.IsCompressed(on);
    EXPECT_FALSE(on);
    g.gen.GetSeparators(text);
    EXPECT_EQ(L";", str(text));
}

TEST(Gen, FailureGateFirstFailureWinsUntilClearAll)
{
    Gen g;
    // A width must be above 0. This refusal is the first failure, and from here on the gated
    // commands of this generator answer 15.
    EXPECT_EQ(15, g.gen.SetWidth(0));
    // Gated commands do nothing and return the recorded status; ungated
    // ones run, and their own failures are not stored.
    EXPECT_EQ(15, g.gen.SetCategoriesFromString(L"a;b"));
    EXPECT_EQ(0, g.gen.data->categories.Count());
    EXPECT_EQ(15, g.gen.SetHeight(0));
    EXPECT_EQ(0, g.gen.SetHeight(50));
    EXPECT_EQ(50, g.gen.request.height);
    // The refused height also answered 15, so the message is what shows that the width's failure
    // was kept and the height's was not stored.
    EXPECT_EQ(L"Invalid Width: 0", str(g.failures.message));

    // Clearing drops the recorded failure as well, so the same command that was gated above now
    // runs.
    EXPECT_EQ(0, g.gen.ClearAll());
    EXPECT_EQ(0, g.gen.SetCategoriesFromString(L"a;b"));
    EXPECT_EQ(2, g.gen.data->categories.Count());
}

TEST(Gen, FailureGateUnderQuietAndDebug)
{
    // Under both modes a failing command answers 0, so the status alone does not tell a caller
    // that something went wrong; the code is still recorded and still closes the gate.
    for (int mode : {0, 2}) {
        Gen g;
        g.gen.SetDebugMode(mode);
        EXPECT_EQ(0, g.gen.SetWidth(-3));
        EXPECT_EQ(15, g.failures.code);
        EXPECT_EQ(0, g.gen.SetCategory(0, L"x")); // gated
        EXPECT_EQ(15, g.gen.SetFrameRate(-1));    // a later recording returns the first code
    }
    Gen g;
    // A mode of 5 turns on neither flag.
    g.gen.SetDebugMode(5);
    EXPECT_FALSE(g.failures.quiet);
    EXPECT_FALSE(g.failures.debug);
}

TEST(Gen, InstallDirIsNormalised)
{
    Gen g;
    // Doubled slashes become one, backslashes become slashes, and a closing slash is added where
    // it is missing.
    g.gen.setInstallDir(ZBStringW(L"/opt//x"));
    EXPECT_EQ(L"/opt/x/", str(g.gen.installDir));
    g.gen.setInstallDir(ZBStringW(L"C:\\x"));
    EXPECT_EQ(L"C:/x/", str(g.gen.installDir));
}

// --- Data -------------------------------------------------------------------

TEST(GenData, SplittingRule)
{
    using V = std::vector<std::wstring>;
    // `plain` is expected when empty pieces are kept, `ignoring` when they are to be dropped.
    // Dropping touches only the empty pieces between two separators: "a;;b" gives a and b, but
    // ";a" keeps its empty first piece and "a;;" its empty last one. An empty text has no pieces
    // at all, whereas ";" has two empty ones.
    struct Case {
        wchar_t const* text;
        V plain;
        V ignoring;
    } const cases[] = {
        {L"a;b", {L"a", L"b"}, {L"a", L"b"}},
        {L"a;b;", {L"a", L"b", L""}, {L"a", L"b", L""}},
        {L";a", {L"", L"a"}, {L"", L"a"}},
        {L";", {L"", L""}, {L"", L""}},
        {L"a;;b", {L"a", L"", L"b"}, {L"a", L"b"}},
        {L"a;;", {L"a", L"", L""}, {L"a", L""}},
        {L"", {}, {}},
        // A byte-order mark is a character of its piece here: the batch's
        // line reader passes one over before a text reaches the splitting
        // (BatchTexts.AByteOrderMarkStartsNoLineOfTheBatch).
        {L"\uFEFFa;b", {L"\uFEFFa", L"b"}, {L"\uFEFFa", L"b"}},
        {L"a;\uFEFFb", {L"a", L"\uFEFFb"}, {L"a", L"\uFEFFb"}},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.plain, pieces(c.text, false)) << c.text;
        EXPECT_EQ(c.ignoring, pieces(c.text, true)) << c.text;
    }
}

TEST(GenData, SeparatorsSetAndDefault)
{
    Gen g;
    // Each character of the text is a separator by itself, so "a,b;c" falls into a, b and c.
    g.gen.SetSeparators(L",;", false);
    g.gen.SetCategoriesFromString(L"a,b;c");
    EXPECT_EQ(3, g.gen.data->categories.Count());
    // An empty set of separators brings back the default ";", so the same text now gives the two
    // pieces "a,b" and "c".
    g.gen.SetSeparators(L"", false);
    g.gen.SetCategoriesFromString(L"a,b;c");
    ASSERT_EQ(2, g.gen.data->categories.Count());
    EXPECT_EQ(L"a,b", str(g.gen.data->categories[0]));
    // An empty text is not ignored: it replaces the list by an empty one.
    g.gen.SetCategoriesFromString(L"");
    EXPECT_EQ(0, g.gen.data->categories.Count());
}

TEST(GenData, CategoryIndexChecks)
{
    Gen g;
    g.gen.SetCategoriesFromString(L"a;b");
    ZBStringW text;
    EXPECT_EQ(0, g.gen.SetCategory(1, L"B"));
    EXPECT_EQ(0, g.gen.GetCategory(1, text));
    EXPECT_EQ(L"B", str(text));
    // The index must be below the count: with two categories 1 is the last, and 2 is refused
    // rather than adding a third.
    EXPECT_EQ(5, g.gen.GetCategory(2, text));
    EXPECT_EQ(L"Category index out of bounds: Category index= 2, nb Categories= 2", str(g.failures.message));
}

TEST(GenData, CaptionsLeaveGapsAndEmptyTheRest)
{
    Gen g;
    // The empty piece makes no series: slots 0 and 2 are filled and slot 1 stays without one.
    // `GetSeriesCount` counts the series that exist, hence 2 and not 3, and asking for the caption
    // of slot 1 fails with 3.
    g.gen.SetSeriesCaptionsFromString(L"A;;C");
    int count = 0;
    g.gen.GetSeriesCount(count);
    EXPECT_EQ(2, count);
    ZBStringW text;
    EXPECT_EQ(0, g.gen.GetSeriesCaption(2, text));
    EXPECT_EQ(L"C", str(text));
    EXPECT_EQ(3, g.gen.GetSeriesCaption(1, text));
    EXPECT_EQ(L"Invalid Series index: 1", str(g.failures.message));

    Gen h;
    h.gen.SetSeriesCaptionsFromString(L"1;2;3;4");
    // A shorter list empties the captions it does not reach but removes no series: series 2 and 3
    // stay, without a caption, and the count at the end is still 4.
    h.gen.SetSeriesCaptionsFromString(L"A;B");
    h.gen.GetSeriesCaption(3, text);
    EXPECT_EQ(L"", str(text));
    h.gen.GetSeriesCaption(1, text);
    EXPECT_EQ(L"B", str(text));
    // An empty caption for a missing series makes none.
    EXPECT_EQ(0, h.gen.SetSeriesCaption(6, L""));
    EXPECT_EQ(4, h.gen.data->series.count);
}

TEST(GenData, ValuesFromTextAndGetters)
{
    Gen g;
    // A piece that is no number is read as 0 and keeps its place, so the 3 stays at index 2. `v`
    // starts at -1 so that the 0.0 below must have been written by the getter.
    g.gen.SetSeriesYValuesFromString(0, L"1;x;3");
    double v = -1;
    EXPECT_EQ(0, g.gen.GetSeriesYValue(0, 1, v));
    EXPECT_EQ(0.0, v);
    EXPECT_EQ(0, g.gen.GetSeriesYValue(0, 2, v));
    EXPECT_EQ(3.0, v);

    // The pieces go to X and Y in turn: X gets 1, 2 and 3, Y gets 10 and 20. An odd number of
    // pieces leaves X one value longer than Y.
    g.gen.SetSeriesXYValuesFromString(1, L"1;10;2;20;3");
    FCDataSeries* s = g.gen.data->series.data[1];
    ASSERT_EQ(3, s->x.values.count);
    ASSERT_EQ(2, s->y.values.count);
    EXPECT_EQ(3.0, s->x.values.data[2].value);
    EXPECT_EQ(20.0, s->y.values.data[1].value);

    // A series that does not exist answers 0 with the value 0.0, whereas an index past the values
    // of an existing series is a failure. `v` is set to -1 again to show that the getter writes
    // it.
    v = -1;
    EXPECT_EQ(0, g.gen.GetSeriesXValue(7, 0, v));
    EXPECT_EQ(0.0, v);
    EXPECT_EQ(4, g.gen.GetSeriesXValue(1, 9, v));
    EXPECT_EQ(L"Value index out of bounds: Series index= 1, Value index= 9, nb Values= 3", str(g.failures.message));
}

TEST(GenData, ValueIndexFailureOfSeriesZero)
{
    Gen g;
    // The null text counts as a value too: the message below speaks of 3 values, not 2.
    wchar_t const* texts[] = {L"1", L"2", nullptr};
    g.gen.SetSeriesXValuesFromArray(0, texts, 3);
    double v;
    EXPECT_EQ(4, g.gen.GetSeriesXValue(0, 9, v));
    EXPECT_EQ(L"Value index out of bounds: Series index= 0, Value index= 9, nb Values= 3", str(g.failures.message));
    Gen h;
    // A negative series index is a failure, unlike the missing series 7 in the test above, which
    // reads as 0.
    EXPECT_EQ(3, h.gen.GetSeriesZValue(-1, 0, v));
}

TEST(GenData, ValuesCountIsTheLongestList)
{
    Gen g;
    g.gen.SetCategoriesFromString(L"a;b;c;d;e");
    // Seven values in series 2 outweigh the five categories. Slots 0 and 1 have no series, so the
    // count must pass over them.
    g.gen.SetSeriesYValuesFromString(2, L"1;2;3;4;5;6;7");
    int n = 0;
    g.gen.GetValuesCount(n);
    EXPECT_EQ(7, n);
}

TEST(GenData, LocaleSeparators)
{
    Gen g;
    // Type 1 is the decimal separator and type 2 the thousands separator. Each setting stays for
    // the later texts, so "1.234,5" is read with both: the point is dropped, the comma becomes the
    // decimal point, and 1234.5 results.
    EXPECT_EQ(0, g.gen.SetLocaleInfo(1, L","));
    g.gen.SetSeriesYValuesFromString(0, L"1,5");
    double v = 0;
    g.gen.GetSeriesYValue(0, 0, v);
    EXPECT_EQ(1.5, v);
    EXPECT_EQ(0, g.gen.SetLocaleInfo(2, L"."));
    g.gen.SetSeriesYValuesFromString(0, L"1.234,5");
    g.gen.GetSeriesYValue(0, 0, v);
    EXPECT_EQ(1234.5, v);

    EXPECT_EQ(25, g.gen.SetLocaleInfo(3, L","));
    EXPECT_EQ(L"Invalid locale information type: 3", str(g.failures.message));
    // Uses a generator without a failure, so that the 25 must come from the empty separator and
    // not from the one recorded just above.
    Gen h;
    EXPECT_EQ(25, h.gen.SetLocaleInfo(1, L""));
}

TEST(GenData, SeriesIndexBeyondTheBoundFails)
{
    Gen g;
    // The highest series index is 10000. A refused index must not lengthen the list either, which
    // the count of 0 shows.
    EXPECT_EQ(3, g.gen.SetSeriesYValuesFromString(10001, L"1"));
    EXPECT_EQ(L"Invalid Series index: 10001", str(g.failures.message));
    EXPECT_EQ(0, g.gen.data->series.count);
    // Drops the recorded 3, so that the status of the next call is its own.
    g.gen.ClearAll();
    EXPECT_EQ(0, g.gen.SetSeriesYValuesFromString(10000, L"1;2"));
    // The list is as long as its highest index plus one: setting series 10000 alone makes 10001
    // slots.
    EXPECT_EQ(10001, g.gen.data->series.count);
    EXPECT_EQ(2, g.gen.data->series.data[10000]->y.values.count);

    // Lambdas that capture nothing convert to a plain function pointer, which lets commands with
    // different parameters share one table. INT_MAX is among the indices because the length it
    // would need, index plus one, does not fit an int: the check has to come before that sum.
    struct Case {
        int (*call)(FCGen1&);
    } const refused[] = {
        {[](FCGen1& x) { return x.SetSeriesCaption(INT_MAX, L"a"); }},
        {[](FCGen1& x) { return x.SetSeriesXValuesFromString(10001, L"1"); }},
        {[](FCGen1& x) { return x.SetSeriesZValuesFromString(-1, L"1"); }},
        {[](FCGen1& x) { return x.SetSeriesXYValuesFromString(20000, L"1"); }},
        {[](FCGen1& x) {
             wchar_t const* t[] = {L"1"};
             return x.SetSeriesYValuesFromArray(10001, t, 1);
         }},
        {[](FCGen1& x) { return x.addSeriesYValue(10001, 1.0); }},
    };
    for (Case const& c : refused) {
        Gen h;
        EXPECT_EQ(3, c.call(h.gen));
        EXPECT_EQ(0, h.gen.data->series.count);
    }
}

TEST(GenData, TextFileImport)
{
    ZBTempDir dir;
    std::string file = dir.path() + "/data.txt";
    writeFile(file, "Sales;Q1;Q2\nA;1;2\nB;3;4\n");
    // The corner cell "Sales" becomes the title only if both the first row and the first column
    // hold names. With just one of them the corner belongs to that row or column, and no title is
    // set.
    struct Case {
        bool row, column;
        bool titled;
    } const cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (Case const& c : cases) {
        Gen g;
        EXPECT_EQ(0, g.gen.SetDataFromTxtFile(wide(file).c_str(), false, c.row, c.column));
        EXPECT_EQ(c.titled, g.gen.request.titleSet);
        if (c.titled) {
            EXPECT_EQ(L"Sales", str(g.gen.request.title));
        }
    }
    Gen g;
    // An empty name has its own code, 10. A name that leads to no readable table gives 18, with
    // the name and the cause in the message.
    EXPECT_EQ(10, g.gen.SetDataFromTxtFile(L"", true, true, true));
    EXPECT_EQ(L"Empty Filename", str(g.failures.message));
    Gen h;
    std::wstring missing = wide(dir.path() + "/none.txt");
    EXPECT_EQ(18, h.gen.SetDataFromTxtFile(missing.c_str(), true, true, true));
    EXPECT_EQ(L"Data Import from text file failed: " + missing + L": no such file", str(h.failures.message));
    // The cause, as the command line's error 110 gives it.
    writeFile(dir.path() + "/empty.txt", "");
    std::wstring const causes[][2] = {
        {wide(dir.path() + "/empty.txt"), L"it is empty"},
        {wide(dir.path()), L"it is a directory"},
    };
    for (auto const& c : causes) {
        Gen k;
        EXPECT_EQ(18, k.gen.SetDataFromTxtFile(c[0].c_str(), true, true, true));
        EXPECT_EQ(L"Data Import from text file failed: " + c[0] + L": " + c[1], str(k.failures.message));
    }
}

// A table whose import passes the command's budget fails with 18, the
// budget's words after the file's name (and, its many lines read each as a
// series, the argument that reads its columns), and keeps nothing of the
// table, as an import that finds no memory; without the budget the same
// table imports.
TEST(GenData, TextFileBeyondTheBudgetFails)
{
    ZBTempDir dir;
    std::string many = dir.path() + "/many.txt";
    // The lines after the heading are "1;2", 200000 empty ones and "3;4". Read with each line as a
    // series, that makes 200002 series, the number in the message and in the second import.
    writeFile(many, "x;a\n1;2\n" + std::string(200000, '\n') + "3;4\n");
    Gen g;
    ZBBudget budget;
    budget.memoryBytes = 2000000;
    // The budget is not tied to this generator, so it is reset right after the call; left running,
    // it would also hold for the second import below, which has to succeed.
    zbBudgetBegin(budget);
    EXPECT_EQ(18, g.gen.SetDataFromTxtFile(wide(many).c_str(), false, true, true));
    zbBudgetReset();
    EXPECT_EQ(L"Data Import from text file failed: " + wide(many)
                  + L": the chart passed its budget of 2 MB of memory (a larger one is set with --memory-budget or "
                    L"MemoryBudget in klvchart.ini); each of the table's 200002 series is one line: SetDataFromTxtFile "
                    L"with its second argument 1 reads its columns as series",
              str(g.failures.message));
    EXPECT_EQ(0, g.gen.data->series.count);
    Gen h;
    EXPECT_EQ(0, h.gen.SetDataFromTxtFile(wide(many).c_str(), false, true, true));
    // The bound of 10000 on the index belongs to the setters; an imported table may have more
    // series than that.
    EXPECT_EQ(200002, h.gen.data->series.count);
}

// A text file whose data finds no memory on its way (the sheet, a series)
// is not imported at all: whichever allocation is refused, the call fails
// with 18 and leaves no series and no title from its corner, rather than
// give a chart of part of the data.
// A style loaded after an import reads the table again; where memory runs
// out on the way, LoadStyle fails and the data are the table's as read
// before, or none: never a table read in part answered as loaded.
TEST(GenData, AStyleThatCannotReadTheImportedTableAgainLeavesNoPartOfIt)
{
    ZBTempDir dir;
    std::string file = dir.path() + "/data.txt";
    writeFile(file, "x;a;b\n1;2;3\n2;4;5\n3;6;7\n4;8;9\n");
    // The table gives two series under the generator's first style and one under this style, so
    // the series count tells which reading the data come from.
    std::wstring const xy = wide(KLV_SOURCE_DIR "/samples/xy.kcs");
    ZBRefuseOneAlloc refusing;
    long whole = 0;
    {
        Gen g;
        ASSERT_EQ(0, g.gen.SetDataFromTxtFile(wide(file).c_str(), true, true, true));
        ASSERT_EQ(2, g.gen.data->series.count);
        // Restarting with 0 refuses nothing and counts from here, so `calls` gives the number of
        // allocations of the load alone, without the import before it.
        ZBRefuseOneAlloc::restart(0);
        ASSERT_EQ(0, g.gen.LoadStyle(xy.c_str()));
        whole = ZBRefuseOneAlloc::calls();
        ASSERT_EQ(1, g.gen.data->series.count);
    }
    // A count near zero would mean that the allocations are not being seen, and the loop below
    // would prove nothing.
    ASSERT_GT(whole, 10);
    int emptied = 0;
    for (long refused = 1; refused <= whole; ++refused) {
        Gen g;
        ASSERT_EQ(0, g.gen.SetDataFromTxtFile(wide(file).c_str(), true, true, true));
        ZBRefuseOneAlloc::restart(refused);
        int result = g.gen.LoadStyle(xy.c_str());
        // Ends the refusing before anything is checked, so that no allocation outside the load is
        // hit.
        ZBRefuseOneAlloc::restart(0);
        // A load may get over a refused allocation and still succeed. Then the data must be the
        // complete new reading, one series.
        if (result == 0) {
            EXPECT_EQ(1, g.gen.data->series.count) << refused << " of " << whole;
            continue;
        }
        int series = g.gen.data->series.count;
        // After a failed load two states are right: both series of the earlier reading, or no
        // series and no sheet held any more. A single series here would be the new reading kept
        // although the load failed.
        EXPECT_TRUE(series == 2 || (series == 0 && g.gen.importedSheet == nullptr))
            << refused << " of " << whole << ": " << series;
        emptied += series == 0;
    }
    // Without this the test could pass with every refusal falling before the table is read again,
    // leaving the emptied state untried.
    EXPECT_GT(emptied, 0) << "no refusal fell in the table's second reading";
}

TEST(GenData, TextFileImportWithoutMemoryFails)
{
    ZBTempDir dir;
    std::string file = dir.path() + "/data.txt";
    writeFile(file, "Sales;Q1;Q2;Q3\nA;1;2;3\nB;3;4;5\nC;6;7;8\n");
    ZBRefuseOneAlloc refusing;
    long whole = 0;
    {
        Gen g;
        ZBRefuseOneAlloc::restart(0);
        ASSERT_EQ(0, g.gen.SetDataFromTxtFile(wide(file).c_str(), false, true, true));
        whole = ZBRefuseOneAlloc::calls();
        ASSERT_EQ(3, g.gen.data->series.count);
    }
    ASSERT_GT(whole, 10);
    // Tries five places instead of each one: the first allocation, the quarters and the last. For
    // 100 allocations these are 1, 25, 50, 75 and 100. The literal is 1L because the elements of
    // the list must share one type.
    for (long refused : {1L, whole / 4, whole / 2, whole - whole / 4, whole}) {
        Gen g;
        ZBRefuseOneAlloc::restart(refused);
        EXPECT_EQ(18, g.gen.SetDataFromTxtFile(wide(file).c_str(), false, true, true)) << refused << " of " << whole;
        ZBRefuseOneAlloc::restart(0);
        EXPECT_EQ(0, g.gen.data->series.count) << refused;
        // Nor does the corner's title come of it.
        EXPECT_FALSE(g.gen.request.titleSet) << refused;
        std::wstring message = str(g.failures.message);
        std::wstring const cause = L": out of memory";
        // The message holds the path of the temporary directory, so only its ending is compared.
        // The size check comes first because the subtraction of unsigned sizes would wrap for a
        // shorter message.
        EXPECT_TRUE(message.size() > cause.size()
                    && message.compare(message.size() - cause.size(), cause.size(), cause) == 0)
            << refused;
    }
}

// The batch's data text with a byte-order mark before it, as a client
// that reads a spreadsheet tool's file hands it over, sets the same data as
// the text without it: a data file, and the texts of the string setters.
TEST(GenData, AByteOrderMarkIsPassedOver)
{
    // The generator's data as a text: title, categories, then each series'
    // caption and its X, Y and Z values.
    auto described = [](Gen& g) {
        std::wstring text = str(g.gen.request.title) + L" |";
        for (int i = 0; i < g.gen.data->categories.Count(); ++i)
            text += L" " + str(g.gen.data->categories[i]);
        for (int s = 0; s < g.gen.data->series.count; ++s) {
            FCDataSeries const* series = g.gen.data->series.data[s];
            if (!series)
                continue;
            text += L" | " + str(series->caption) + L":";
            for (FCDataValues const* set : {&series->x, &series->y, &series->z}) {
                text += L" (";
                for (int i = 0; i < set->values.count; ++i)
                    text += std::to_wstring(set->values.data[i].value) + (set->values.data[i].isDate ? L"d " : L" ");
                text += L")";
            }
        }
        return text;
    };
    ZBTempDir dir;
    std::string const table = "Sales;Q1;Q2\nA;1;2\nB;3;4\n";
    writeFile(dir.path() + "/plain.txt", table);
    // These three bytes are the byte-order mark in UTF-8. Were they not passed over, they would
    // become part of the corner cell and so of the title.
    writeFile(dir.path() + "/marked.txt", "\xEF\xBB\xBF" + table);
    std::wstring const plainFile = wide(dir.path() + "/plain.txt");
    std::wstring const markedFile = wide(dir.path() + "/marked.txt");
    Gen plain, marked;
    ASSERT_EQ(0, plain.gen.SetDataFromTxtFile(plainFile.c_str(), false, true, true));
    ASSERT_EQ(0, marked.gen.SetDataFromTxtFile(markedFile.c_str(), false, true, true));
    EXPECT_EQ(described(marked), described(plain));
    // The comparison above would also hold if both imports had gone wrong in the same way, so the
    // title is checked against the real text too.
    EXPECT_EQ(L"Sales", str(marked.gen.request.title));

    // The texts of the setters pass the mark over where they enter: as the
    // batch's arguments (BatchTexts.AByteOrderMarkStartsNoLineOfTheBatch).
}

TEST(GenData, EmptyTitleOverridesTheCornerTitle)
{
    ZBTempDir dir;
    std::string file = dir.path() + "/data.txt";
    writeFile(file, "Sales;Q1\nA;1\n");
    Gen g;
    g.gen.SetDataFromTxtFile(wide(file).c_str(), true, true, true);
    // Setting an empty title is still setting one. The request has to remember that it was set, as
    // an empty text alone could not be told from no title given.
    g.gen.SetTitle(L"");
    g.gen.prepareChart(true);
    EXPECT_EQ(L"", str(g.gen.chartArea->style->title));
}

// --- Style ------------------------------------------------------------------

class GenStyle : public ::testing::Test {
protected:
    // The directory each test works in. The style names are looked up from `work`, the current
    // directory, and from the styles below `install`.
    ZBTempDir dir;
    ZBSavedCwd cwd;
    std::string install;
    std::string work;

    void SetUp() override
    {
        install = dir.path() + "/inst";
        work = dir.path() + "/work";
        // Parents are listed before their children because `mkdir` makes one level at a time. "C:"
        // is an ordinary directory name here, which lets a path with a drive letter be found
        // relative to `work`.
        for (std::string d : {install, install + "/styles", install + "/styles/sub", work, work + "/C:",
                              work + "/C:/charts", dir.path() + "/data"})
            mkdir(d.c_str(), 0777);
        ASSERT_EQ(0, chdir(work.c_str()));
    }
    // Goes back to the earlier directory before the fixture's members are destroyed, so the
    // temporary directory is no longer the current one when `dir` goes. Later tests depend on this
    // as well.
    void TearDown() override { cwd.restore(); }
};

TEST_F(GenStyle, LookupRoads)
{
    saveStyle(install + "/styles/pie.kcs");
    saveStyle(install + "/styles/sub/pie.kcs");
    saveStyle(install + "/styles/up.KCS");
    saveStyle(dir.path() + "/data/pie.kcs");
    saveStyle(work + "/C:/charts/pie.kcs");
    saveStyle(work + "/plain.kcs");
    // A bare or relative name is found among the installed styles if it is there; "plain" is not,
    // and is found in the current directory. An absolute path and one with a drive letter lead
    // straight to their file. Backslashes become slashes, and ".kcs" is added where it is missing,
    // but "up.KCS" counts as having its ending. `loaded` is the path the request must then record.
    struct Case {
        std::wstring name;
        std::string loaded;
    } const cases[] = {
        {L"pie", install + "/styles/pie.kcs"},
        {L"sub/pie", install + "/styles/sub/pie.kcs"},
        {L"sub\\pie", install + "/styles/sub/pie.kcs"},
        {L"up.KCS", install + "/styles/up.KCS"},
        {wide(dir.path()) + L"/data/pie", dir.path() + "/data/pie.kcs"},
        {L"C:\\charts\\pie.kcs", "C:/charts/pie.kcs"},
        {L"plain", "plain.kcs"},
    };
    for (Case const& c : cases) {
        Gen g;
        g.gen.setInstallDir(ZBStringW(wide(install).c_str()));
        EXPECT_EQ(0, g.gen.LoadStyle(c.name.c_str())) << str(g.failures.message);
        EXPECT_EQ(wide(c.loaded), str(g.gen.request.style.path));
        // The style's own texts are gone.
        ZBStringW text;
        g.gen.GetTitle(text);
        EXPECT_EQ(L"", str(text));
        // Axis 1 is the one whose title `makeChart` filled, so an empty answer shows that the text
        // was dropped on loading.
        g.gen.GetAxisTitle(1, text);
        EXPECT_EQ(L"", str(text));
    }
}

TEST_F(GenStyle, FailuresNameThePlainPath)
{
    writeFile(install + "/styles/bad.kcs", "not a style at all");
    writeFile(work + "/junk.kcs", "not a style at all");
    // An installed file that is no style is passed over: "bad" is then looked for in the current
    // directory, where there is none, hence 6. "junk" does exist there and cannot be read as a
    // style, hence 7. The messages give the plain name with its ending, not the path below the
    // install directory.
    struct Case {
        wchar_t const* name;
        int code;
        std::wstring message;
    } const cases[] = {
        {L"nothere", 6, L"File not found: nothere.kcs"},
        {L"bad", 6, L"File not found: bad.kcs"},
        {L"junk", 7, L"File not recognized: junk.kcs"},
        {L"", 6, L"File not found: "},
    };
    for (Case const& c : cases) {
        Gen g;
        g.gen.setInstallDir(ZBStringW(wide(install).c_str()));
        FCChartArea* before = g.gen.chartArea;
        EXPECT_EQ(c.code, g.gen.LoadStyle(c.name)) << c.name;
        EXPECT_EQ(c.message, str(g.failures.message));
        // A failed load leaves the generator with the very chart area it had.
        EXPECT_EQ(before, g.gen.chartArea);
    }
}

TEST_F(GenStyle, EmbeddedDataRefusedOnlyOnTheDirectRoad)
{
    std::string direct = dir.path() + "/data/withdata.kcs";
    // The same content is saved in both places, so the way the file is reached is the only
    // difference between the 9 and the 0 below.
    saveStyle(direct, true);
    saveStyle(install + "/styles/withdata.kcs", true);
    Gen g;
    FCChartArea* before = g.gen.chartArea;
    EXPECT_EQ(9, g.gen.LoadStyle(wide(direct).c_str()));
    EXPECT_EQ(L"Invalid format: " + wide(direct), str(g.failures.message));
    EXPECT_EQ(before, g.gen.chartArea);

    Gen h;
    h.gen.setInstallDir(ZBStringW(wide(install).c_str()));
    EXPECT_EQ(0, h.gen.LoadStyle(L"withdata"));
}

TEST_F(GenStyle, StyleDataAndItsRecords)
{
    FCChartArea* area = makeChart();
    ZBTArray<char> text;
    ASSERT_TRUE(fcStyleToText(area, text));
    delete area;
    // The count gives the length of the text. It has to survive the trip through `c_str()`, which
    // ends at the first zero byte; the equal sizes checked below show that nothing was cut off.
    std::string bytes(text.data, text.count);
    saveStyle(work + "/pie.kcs");

    Gen g;
    EXPECT_EQ(0, g.gen.SetStyleData(bytes.c_str()));
    EXPECT_EQ(static_cast<int>(bytes.size()), g.gen.styleData.count);
    // The plots show that the text was really read as a style and not merely stored.
    EXPECT_GT(g.gen.chartArea->style->plotAreaStyle->plotStyles.count, 0);
    EXPECT_EQ(L"", str(g.gen.chartArea->style->title));
    // The request names one source of its style at a time: loading a file empties the style text,
    // and setting a text empties the path.
    EXPECT_EQ(0, g.gen.LoadStyle(L"pie"));
    EXPECT_EQ(0, g.gen.styleData.count);
    EXPECT_EQ(L"pie.kcs", str(g.gen.request.style.path));
    EXPECT_EQ(0, g.gen.SetStyleData(bytes.c_str()));
    EXPECT_EQ(L"", str(g.gen.request.style.path));

    for (char const* bad : {"", "!!! not a style"}) {
        Gen h;
        FCChartArea* before = h.gen.chartArea;
        EXPECT_EQ(24, h.gen.SetStyleData(bad));
        EXPECT_EQ(L"Invalid Style Format", str(h.failures.message));
        EXPECT_EQ(0, h.gen.styleData.count);
        EXPECT_EQ(before, h.gen.chartArea);
    }
}

TEST_F(GenStyle, AxisOverridesReachTheNextLoadedStyle)
{
    saveStyle(work + "/pie.kcs");
    Gen g;
    // Set before any style is loaded. The overrides are held by the generator and not by the
    // style, so they must outlast the loading and take effect in `prepareChart`. The axis numbers
    // 0 to 3 stand for the first horizontal, first vertical, second horizontal and second vertical
    // axis.
    g.gen.SetAxisMinValue(0, -5.0);
    g.gen.SetAxisMaxValue(1, 50.0);
    g.gen.SetAxisCrossValue(2, 7.0);
    g.gen.SetAxisMinValue(3, 3.0);
    ASSERT_EQ(0, g.gen.LoadStyle(L"pie"));
    g.gen.prepareChart(false);
    // This reference is read again after the second `prepareChart`, so preparing has to restore
    // the plot area's style in place rather than put a new object there.
    FCPlotAreaStyle& p = *g.gen.chartArea->style->plotAreaStyle;
    EXPECT_TRUE(p.hAxis1Style.fixedMinimum);
    EXPECT_EQ(-5.0, p.hAxis1Style.minimum);
    EXPECT_TRUE(p.vAxis1Style.fixedMaximum);
    EXPECT_EQ(50.0, p.vAxis1Style.maximum);
    EXPECT_TRUE(p.hAxis2Style.fixedCrossing);
    EXPECT_EQ(7.0, p.hAxis2Style.crossingValue);
    // The secondary vertical axis keeps its override in the style.
    EXPECT_TRUE(p.vAxis2Style.fixedMinimum);
    EXPECT_EQ(3.0, p.vAxis2Style.minimum);
    // Axis 1 was given a maximum only; fixing one bound must not fix the other.
    EXPECT_FALSE(p.vAxis1Style.fixedMinimum);

    // Resetting gives the axis its range as the style has it again; the
    // other axes keep their overrides.
    g.gen.ResetAxisBounds(0);
    g.gen.prepareChart(false);
    // The copy of the style as loaded. It must itself be free of the overrides, or resetting an
    // axis would bring back the overridden range.
    FCAxisStyle const& loaded = g.gen.loadedStyle->plotAreaStyle->hAxis1Style;
    EXPECT_FALSE(loaded.fixedMinimum);
    EXPECT_FALSE(p.hAxis1Style.fixedMinimum);
    EXPECT_EQ(loaded.minimum, p.hAxis1Style.minimum);
    EXPECT_TRUE(p.vAxis1Style.fixedMaximum);
}

// --- Colours ----------------------------------------------------------------

TEST(GenColors, ColourTexts)
{
    // With or without "#", three or four digits are doubled and six or eight are taken in pairs,
    // the last of four or eight being the opacity: "#f008" gives ff 00 00 and opacity 88. Hence
    // "bad" is read as the digits bb aa dd and not as an unknown word. Names ignore case and
    // surrounding spaces. A text that fits nothing, such as the five digits of "#12345", is no
    // failure but opaque black.
    struct Case {
        wchar_t const* text;
        FCColor color;
    } const cases[] = {
        {L"#f00", {0xff, 0, 0, 0xff}},      {L"f00", {0xff, 0, 0, 0xff}},
        {L"#ff0000", {0xff, 0, 0, 0xff}},   {L"ff0000", {0xff, 0, 0, 0xff}},
        {L"#f008", {0xff, 0, 0, 0x88}},     {L"#ff000080", {0xff, 0, 0, 0x80}},
        {L"#ff00", {0xff, 0xff, 0, 0}},     {L"bad", {0xbb, 0xaa, 0xdd, 0xff}},
        {L" Red ", {0xff, 0, 0, 0xff}},     {L"NAVY", {0, 0, 0x80, 0xff}},
        {L"purplish", {0, 0, 0, 0xff}},     {L"#12345", {0, 0, 0, 0xff}},
        {L"1zz", {0, 0, 0, 0xff}},
    };
    for (Case const& c : cases) {
        Gen g;
        EXPECT_EQ(0, g.gen.SetSeriesColor(0, c.text));
        std::vector<FCGenColorOverride> held = overridesOf(g.gen);
        ASSERT_EQ(1u, held.size());
        EXPECT_EQ(0, held[0].series);
        EXPECT_EQ(-1, held[0].value);
        EXPECT_EQ(c.color, held[0].color) << c.text;
    }
}

TEST(GenColors, NamedColourTable)
{
    EXPECT_EQ(138, kFCNamedColorCount);
    // Compares each name with those after it, so that no name is in the table twice.
    for (int i = 0; i < kFCNamedColorCount; ++i)
        for (int j = i + 1; j < kFCNamedColorCount; ++j)
            EXPECT_NE(std::wstring(fcNamedColors[i].name), std::wstring(fcNamedColors[j].name));
    struct Sample {
        wchar_t const* name;
        uint32_t rgb;
    } const samples[] = {{L"red", 0xff0000},  {L"lightgrey", 0xd3d3d3}, {L"darkgray", 0xa9a9a9},
                         {L"gray", 0x808080}, {L"navy", 0x000080},      {L"teal", 0x008080},
                         {L"olive", 0x808000}, {L"orange", 0xffa500},   {L"snow", 0xfffafa}};
    for (Sample const& s : samples) {
        FCColor c;
        ASSERT_TRUE(fcFindNamedColor(s.name, c)) << s.name;
        // Takes the bytes from the top down: 0xffa500 gives red ff, green a5 and blue 00, at full
        // opacity.
        EXPECT_EQ(FCColor(uint8_t(s.rgb >> 16), uint8_t(s.rgb >> 8), uint8_t(s.rgb), 255), c) << s.name;
    }
    // These names are not in the table, among them spellings that differ from a listed one by a
    // letter: "lightgrey" is listed and "lightgray" is not. They are taken as unknown texts, so an
    // override is still recorded, in opaque black.
    for (wchar_t const* left : {L"beige", L"yellowgreen", L"grey", L"darkgrey", L"dimgrey", L"slategrey",
                                L"darkslategrey", L"lightslategrey", L"lightgray"}) {
        Gen g;
        g.gen.SetSeriesColor(1, left);
        ASSERT_EQ(1u, overridesOf(g.gen).size()) << left;
        EXPECT_EQ(FCColor(0, 0, 0, 255), overridesOf(g.gen)[0].color) << left;
    }
}

TEST(GenColors, RecordsByPair)
{
    Gen g;
    EXPECT_EQ(0, g.gen.SetSeriesColor(10000, L"red"));
    EXPECT_EQ(0, g.gen.SetSeriesTrendlineColor(2, L"blue"));
    EXPECT_EQ(0, g.gen.SetSeriesValueColor(3, 4, L"lime"));
    EXPECT_EQ(0, g.gen.SetSeriesValueColor(10000, -1, L"navy")); // same pair as the first
    EXPECT_EQ(0, g.gen.SetSeriesValueColor(2, -2, L"white"));    // the trend line's pair
    std::vector<FCGenColorOverride> held = overridesOf(g.gen);
    // Five settings leave three overrides, because one for a pair already held replaces its colour
    // and keeps its place: the first entry is still series 10000, now navy, and the second is the
    // trend line, now white.
    ASSERT_EQ(3u, held.size());
    EXPECT_EQ(10000, held[0].series);
    EXPECT_EQ(FCColor(0, 0, 0x80, 255), held[0].color);
    EXPECT_EQ(FCColor(255, 255, 255, 255), held[1].color);

    // A text of spaces removes the override as an empty one does. The later entries move up, so
    // the trend line's value of -2 is now first.
    EXPECT_EQ(0, g.gen.SetSeriesColor(10000, L"  "));
    held = overridesOf(g.gen);
    ASSERT_EQ(2u, held.size());
    EXPECT_EQ(-2, held[0].value);
    // Removing an override that is not there succeeds and changes nothing.
    EXPECT_EQ(0, g.gen.SetSeriesColor(9, L""));
    EXPECT_EQ(2, g.gen.request.seriesValueColors.count());

    for (int bad : {10001, -1}) {
        Gen h;
        EXPECT_EQ(3, h.gen.SetSeriesValueColor(bad, 0, L"red"));
        EXPECT_EQ(L"Invalid Series index: " + std::to_wstring(bad), str(h.failures.message));
        EXPECT_EQ(0, h.gen.request.seriesValueColors.count());
    }
    g.gen.ClearAll();
    EXPECT_EQ(0, g.gen.request.seriesValueColors.count());
}

// Every road that sets a colour override takes the pairs a series can
// have and refuses the others with their failure, holding nothing of them:
// a series index outside 0..10000 (3), a value index past the 134217727
// values a series can hold or below the -1 and -2 of the whole series and
// its trend line (4), the series checked first; an empty text,
// which removes an override, is refused the same. In the quiet mode the
// refusal answers 0, and the failure stays recorded.
TEST(GenColors, EveryRoadRefusesAPairNoSeriesCanHave)
{
    std::wstring const pastValues = L"Value index out of bounds: Series index= 0, Value index= 134217727, "
                                    L"nb Values= 134217727";
    // The four ways to set an override behind one signature, so that the same cases run through
    // each of them.
    struct Road {
        char const* name;
        int (*set)(FCGen1&, int series, int value, wchar_t const* text);
        bool takesValue; // else its value is fixed and the case's is not used
        int32_t value;   // the value it sets when it takes none
    } const roads[] = {
        {"SetSeriesValueColor", [](FCGen1& g, int s, int v, wchar_t const* t) { return g.SetSeriesValueColor(s, v, t); },
         true, 0},
        {"setColorRecord", [](FCGen1& g, int s, int v, wchar_t const* t) { return g.setColorRecord(s, v, t); }, true,
         0},
        {"SetSeriesColor", [](FCGen1& g, int s, int, wchar_t const* t) { return g.SetSeriesColor(s, t); }, false, -1},
        {"SetSeriesTrendlineColor",
         [](FCGen1& g, int s, int, wchar_t const* t) { return g.SetSeriesTrendlineColor(s, t); }, false, -2},
    };
    // The largest pair is 10000 and 134217726, one below the 134217727 values a series can hold.
    struct Case {
        int series, value;
        int code;             // 0 held
        std::wstring message; // of a refusal
    } const cases[] = {
        {0, 0, 0, L""},
        {10000, 134217726, 0, L""},
        {7, -1, 0, L""},
        {7, -2, 0, L""},
        {7, -3, 4, L"Value index out of bounds: Series index= 7, Value index= -3, nb Values= 134217727"},
        {7, INT_MIN, 4, L"Value index out of bounds: Series index= 7, Value index= -2147483648, nb Values= 134217727"},
        {0, 134217727, 4, pastValues},
        {5, INT_MAX, 4, L"Value index out of bounds: Series index= 5, Value index= 2147483647, nb Values= 134217727"},
        {10001, 0, 3, L"Invalid Series index: 10001"},
        {-1, 0, 3, L"Invalid Series index: -1"},
        {INT_MIN, 0, 3, L"Invalid Series index: -2147483648"},
        {10001, INT_MAX, 3, L"Invalid Series index: 10001"},
    };
    for (Road const& road : roads) {
        for (Case const& c : cases) {
            // These roads set their own fixed value, so the refusal of a value index cannot be
            // provoked through them.
            if (!road.takesValue && c.code == 4)
                continue;
            for (bool quiet : {false, true}) {
                SCOPED_TRACE(std::string(road.name) + " " + std::to_string(c.series) + " "
                             + std::to_string(c.value) + (quiet ? " quiet" : ""));
                Gen g;
                g.failures.quiet = quiet;
                int32_t const value = road.takesValue ? c.value : road.value;
                // The quiet mode changes the returned status alone; the recorded code and message
                // checked next are the same in both modes.
                EXPECT_EQ(road.set(g.gen, c.series, c.value, L"red"), quiet ? 0 : c.code);
                EXPECT_EQ(g.failures.code, c.code);
                EXPECT_EQ(str(g.failures.message), c.message);
                std::vector<FCGenColorOverride> held = overridesOf(g.gen);
                if (c.code != 0) {
                    EXPECT_TRUE(held.empty());
                    continue;
                }
                ASSERT_EQ(held.size(), 1u);
                EXPECT_EQ(held[0].series, c.series);
                EXPECT_EQ(held[0].value, value);
                EXPECT_EQ(held[0].color, FCColor(255, 0, 0, 255));
                // The empty text removes what was set.
                EXPECT_EQ(road.set(g.gen, c.series, c.value, L""), 0);
                EXPECT_TRUE(overridesOf(g.gen).empty());
            }
        }
    }
    // A removal names the pair as a setting does.
    Gen g;
    ASSERT_EQ(0, g.gen.SetSeriesValueColor(0, 3, L"red"));
    // The refused removal must leave the override of value 3 in place, as the count of 1 shows.
    EXPECT_EQ(4, g.gen.SetSeriesValueColor(0, 134217727, L""));
    EXPECT_EQ(str(g.failures.message), pastValues);
    EXPECT_EQ(1u, overridesOf(g.gen).size());
}

// A colour given to one series reaches that series alone, also where the
// series shared its look with others until then.
TEST(GenColors, AColourReachesItsSeriesAlone)
{
    Gen g;
    FCChartArea* area = drawMadeChart(g, 8);
    EXPECT_EQ(0, g.gen.SetSeriesColor(5, L"red"));
    EXPECT_EQ(0, g.gen.SetSeriesValueColor(6, 1, L"lime"));
    EXPECT_EQ(1, g.gen.prepareChart(false));

    FCPlotAreaStyle& p = *area->style->plotAreaStyle;
    ASSERT_EQ(8, p.seriesStyles.count);
    // Series 1 is given no colour, so its fill stands for the look the others must keep. The next
    // line makes sure that this look is not red already, or the check of series 5 would prove
    // nothing.
    FCColor const look = p.seriesStyles.data[1]->defaultValueStyle.frame.fill.color;
    EXPECT_NE(look, FCColor(255, 0, 0, 255));
    for (int i = 0; i < 8; ++i) {
        FCSeriesStyle const& series = *p.seriesStyles.data[i];
        EXPECT_EQ(series.defaultValueStyle.frame.fill.color, i == 5 ? FCColor(255, 0, 0, 255) : look) << i;
        // The list of value styles reaches up to the coloured index: a colour for value 1 makes
        // two entries, 0 and 1. The other series must get none.
        EXPECT_EQ(series.valueStyles.count, i == 6 ? 2 : 0) << i;
    }
}

// A series that shares its look needs a copy of its own for a colour: when
// that copy finds no memory the chart is not made without the colour. Each
// allocation up to the copy is refused in turn: the chart is refused, made
// in part (which no output writes), or coloured.
TEST(GenColors, NoMemoryForTheSeriesOwnLookNeverGivesAChartWithoutTheColour)
{
    FCColor const red(255, 0, 0, 255);
    ZBRefuseOneAlloc refusing;
    bool refusedTheChart = false;
    // The loop has no end of its own because the number of allocations up to the copy is not known
    // beforehand; the cap of 2000 stops a run in which no chart is refused.
    for (long refused = 1;; ++refused) {
        ASSERT_LT(refused, 2000) << "the copy was never refused";
        Gen g;
        FCChartArea* area = drawMadeChart(g, 8);
        FCPlotAreaStyle& p = *area->style->plotAreaStyle;
        // A first preparation without the colour makes the eight series styles, so that the
        // refusals below fall in a run which has to give series 5 a look of its own. The next line
        // checks that the look really is shared, which the test depends on.
        ASSERT_EQ(1, g.gen.prepareChart(false));
        ASSERT_GT(p.seriesStyles.data[5]->shareCount, 0);
        ASSERT_EQ(0, g.gen.SetSeriesColor(5, L"red"));
        ZBRefuseOneAlloc::restart(refused);
        int made = g.gen.prepareChart(false);
        ZBRefuseOneAlloc::restart(0);
        // A refused chart may have left the working style in part.
        bool coloured = made == 1 && p.seriesStyles.data[5]->defaultValueStyle.frame.fill.color == red;
        // A chart that was made and whose scene is complete but which lacks the colour is the one
        // outcome that must not happen.
        if (made == 1 && !area->scene->incomplete && !coloured) {
            ADD_FAILURE() << "allocation " << refused << " refused: a whole chart without the colour";
            break;
        }
        // Refusals before the copy may also end in a coloured chart, so colour alone does not end
        // the loop: a refused chart must have been seen first.
        refusedTheChart = refusedTheChart || made == 0;
        // Past the copy: the colour arrives again.
        if (refusedTheChart && made == 1 && coloured)
            break;
    }
}

// --- Settings ---------------------------------------------------------------

TEST(GenSettings, OutputFormats)
{
    struct Case {
        wchar_t const* name;
        int code; // 0: refused
    } const cases[] = {{L"JPEG", 2}, {L"Flash", 1}, {L"BMP", 7}, {L"swf", 1}, {L"jpg", 2},
                       {L"png", 3},  {L"svg", 4},   {L"PDF", 5}, {L" png", 0}, {L"", 0}, {L"gif", 0}};
    for (Case const& c : cases) {
        Gen g;
        // Starts from svg, format 4, so that a refused name can be seen to leave the format as it
        // was. Names ignore case, but unlike colour names they are not trimmed: " png" is refused.
        g.gen.SetOutputFormat(L"svg");
        int status = g.gen.SetOutputFormat(c.name);
        if (c.code) {
            EXPECT_EQ(0, status) << c.name;
            EXPECT_EQ(c.code, g.gen.request.outputFormat);
        } else {
            EXPECT_EQ(26, status) << c.name;
            EXPECT_EQ(L"Invalid output format: \"" + std::wstring(c.name) + L"\"", str(g.failures.message));
            EXPECT_EQ(4, g.gen.request.outputFormat);
        }
    }
}

TEST(GenSettings, ClampsAndRefusals)
{
    Gen g;
    // One number goes to both settings, each with its own range: quality 0 to 100, compression
    // level 0 to 9. So 12 stays 12 as a quality and becomes 9 as a level; values outside are
    // brought to the nearest bound, not refused.
    struct Clamp {
        int given, quality, level;
    } const clamps[] = {{150, 100, 9}, {-5, 0, 0}, {12, 12, 9}, {7, 7, 7}};
    for (Clamp const& c : clamps) {
        g.gen.SetJPGQuality(c.given);
        g.gen.SetPNGCompLevel(c.given);
        EXPECT_EQ(c.quality, g.gen.request.jpgQuality);
        EXPECT_EQ(c.level, g.gen.request.pngCompLevel);
    }
    for (int axis : {4, -1}) {
        Gen h;
        EXPECT_EQ(19, h.gen.SetAxisTitle(axis, L"x"));
        EXPECT_EQ(L"Invalid Axis: " + std::to_wstring(axis), str(h.failures.message));
    }
    Gen w;
    w.gen.SetWidth(640);
    EXPECT_EQ(15, w.gen.SetWidth(0));
    int px = 0;
    // The refused 0 leaves the width of 640 that was set before it.
    w.gen.GetWidth(px);
    EXPECT_EQ(640, px);
    Gen f;
    // Unlike a width, a frame rate of 0 is accepted. The style then gets 0.01 and the scene its
    // own lowest rate of 1; negative rates fail with 17.
    EXPECT_EQ(0, f.gen.SetFrameRate(0));
    f.gen.prepareChart(false);
    EXPECT_EQ(0.01f, f.gen.chartArea->style->frameRate);
    // The chart's scene is built, at the slowest rate a scene takes.
    EXPECT_EQ(1.0f, f.gen.chartArea->scene->frameRate);
    EXPECT_EQ(17, f.gen.SetFrameRate(-2));
}

TEST(GenSettings, AxisNumbersReachTheirSlots)
{
    // The slot in the style for each axis number of the commands: axis 0 goes to slot 2, 1 to 0, 2
    // to 3 and 3 to 1. Setter, preparation and getter have to agree on this order, so each is
    // checked.
    int const slots[4] = {2, 0, 3, 1};
    for (int axis = 0; axis < 4; ++axis) {
        Gen g;
        g.gen.SetAxisTitle(axis, L"T");
        EXPECT_TRUE(g.gen.request.axisTitleSet[slots[axis]]);
        g.gen.prepareChart(true);
        EXPECT_EQ(L"T", str(g.gen.chartArea->style->axisTitles[slots[axis]]));
        ZBStringW text;
        g.gen.GetAxisTitle(axis, text);
        EXPECT_EQ(L"T", str(text));
    }
}

TEST(GenSettings, TitlesLoopingAndSize)
{
    Gen g;
    // The size is set on the loaded style because each preparation starts from it; set on the
    // working style, it would be overwritten. 8000 by 5000 is 400 by 250 pixels. The width of 300
    // then gives 6000, and the height, not asked for, stays at 5000.
    g.gen.loadedStyle->setSize(8000, 5000, false);
    g.gen.SetWidth(300);
    g.gen.SetTitle(L"T");
    // A null text is taken as an empty one.
    g.gen.SetSubtitle(nullptr);
    g.gen.SetLooping(false);
    bool on = true;
    g.gen.IsLooping(on);
    EXPECT_FALSE(on);
    g.gen.ProtectSWF(false);
    g.gen.SetCompressed(true);
    g.gen.AnimateChart(false);
    g.gen.prepareChart(false);
    FCChartAreaStyle& s = *g.gen.chartArea->style;
    EXPECT_EQ(6000, s.width);
    EXPECT_EQ(5000, s.height);
    EXPECT_EQ(L"T", str(s.title));
    EXPECT_EQ(L"", str(s.subtitle));
    EXPECT_FALSE(s.looping);
    EXPECT_FALSE(s.protect);
    EXPECT_TRUE(s.compress);
    EXPECT_FALSE(s.animate);
    // The scene is built at the new size.
    EXPECT_EQ(6000, g.gen.chartArea->scene->width);
    EXPECT_EQ(5000, g.gen.chartArea->scene->height);

    // A width of 0 sets the current size again.
    Gen z;
    // 8010 is 400.5 pixels. Keeping it exactly shows that the size is not taken through whole
    // pixels, which would give 8000. The request is written directly because `SetWidth` refuses 0.
    z.gen.loadedStyle->setSize(8010, 5000, false);
    z.gen.request.width = 0;
    z.gen.prepareChart(false);
    EXPECT_EQ(8010, z.gen.chartArea->style->width);
    int px = 0;
    // A height that is not above 0 counts as none given, so the getter answers from the style:
    // 5000 / 20 = 250.
    z.gen.request.height = -1;
    z.gen.GetHeight(px);
    EXPECT_EQ(250, px);
}

// --- Every chart from the style as loaded -----------------------------------

namespace {

// The bytes of the chart area's style record.
std::string styleRecord(FCChartArea& area)
{
    ZBOutMemStream out;
    area.writeStyle(out);
    // Copied with its size, since the record may hold zero bytes, and before `out` goes with its
    // buffer.
    return std::string(reinterpret_cast<char*>(out.data), static_cast<size_t>(out.size));
}

// The generator's chart parameter record.
std::string paramsRecord(FCGen1& gen)
{
    ZBOutMemStream out;
    gen.packChartParams(out);
    return std::string(reinterpret_cast<char*>(out.data), static_cast<size_t>(out.size));
}

// Where two records part: the offset and the bytes from a little before it,
// in hexadecimal; "" when they are equal.
std::string firstDifference(std::string const& a, std::string const& b)
{
    if (a == b)
        return "";
    size_t at = 0;
    // If one record is the beginning of the other, this stops at the end of the shorter one, and
    // that is the offset reported.
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    auto hex = [at](std::string const& text) {
        std::string out;
        char digits[4];
        // Shows up to 16 bytes on each side of the offset: for 20 it prints bytes 4 to 35. The
        // test against 16 keeps the unsigned subtraction from wrapping near the start.
        for (size_t i = at > 16 ? at - 16 : 0; i < text.size() && i < at + 16; ++i) {
            // Two digits, a space and the closing zero fill `digits` exactly. The cast keeps a
            // byte above 7f from being widened as a negative number and printed with more digits.
            snprintf(digits, sizeof digits, "%02x ", static_cast<unsigned char>(text[i]));
            out += digits;
        }
        return out;
    };
    return "at byte " + std::to_string(at) + " of " + std::to_string(a.size()) + " and " + std::to_string(b.size())
           + ":\n  " + hex(a) + "\n  " + hex(b);
}

// The bundled styles' paths.
std::vector<std::string> bundledStyles()
{
    std::vector<std::string> styles;
    std::string const samples = KLV_SOURCE_DIR "/samples/";
    // A name must be longer than the ending itself, so a file called just ".kcs" is not taken as a
    // style.
    for (std::string const& name : directoryNames(samples))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".kcs") == 0)
            styles.push_back(samples + name);
    return styles;
}

} // namespace

// Charts of every kind in every format, with every kind of override, leave
// nothing behind: the chart area's style comes back as it was loaded, and
// the data (categories left for the build to name, values it pads) and so
// the parameter record stay as the commands set them.
TEST(GenPrepare, EveryChartStartsFromTheStyleAsLoaded)
{
    std::vector<std::string> styles = bundledStyles();
    // Keeps the test from passing with few or no styles, should the directory not be found.
    ASSERT_GE(styles.size(), 20u);
    for (std::string const& path : styles) {
        SCOPED_TRACE(path);
        Gen g;
        // The temporary string lives to the end of the full expression, so the pointer stays valid
        // during the call.
        ASSERT_EQ(0, g.gen.LoadStyle(ZBStringW(path.c_str()).getChars()));
        std::string const loaded = styleRecord(*g.gen.chartArea);
        // The series are uneven on purpose, four values against two, and no categories are given,
        // so that building a chart has something to pad and to name.
        g.gen.SetSeriesYValuesFromString(0, L"3;5;4;1");
        g.gen.SetSeriesXValuesFromString(1, L"1;2");
        g.gen.SetSeriesYValuesFromString(1, L"2;6");
        g.gen.SetSeriesZValuesFromString(1, L"4;1");
        g.gen.SetSeriesColor(0, L"#808080");
        g.gen.SetSeriesValueColor(1, 1, L"navy");
        g.gen.SetSeriesTrendlineColor(0, L"lime");
        g.gen.SetTitle(L"T");
        g.gen.SetAxisTitle(1, L"V");
        g.gen.SetAxisMinValue(1, -3.0);
        g.gen.SetAxisMaxValue(0, 9.0);
        g.gen.SetAxisCrossValue(1, 1.0);
        g.gen.SetWidth(320);
        g.gen.SetHeight(200);
        g.gen.SetFrameRate(0);
        g.gen.SetLooping(true);
        // Taken after the last command and before the first chart, so a later difference can only
        // come from making the charts.
        std::string const params = paramsRecord(g.gen);
        int values = 0;
        ASSERT_EQ(0, g.gen.GetValuesCount(values));
        for (wchar_t const* format : {L"swf", L"png", L"svg", L"pdf"}) {
            g.gen.SetOutputFormat(format);
            unsigned char* bytes = nullptr;
            int size = 0;
            // The bytes belong to the caller, who gives them back through `zbx_free_hook`.
            ASSERT_EQ(0, g.gen.ExportAsBinary(&bytes, &size, true)) << str(g.failures.message);
            zbx_free_hook(bytes);
        }
        // The loop ended on pdf. This returns to swf, the format in force when `params` was taken,
        // so that the format makes no difference between the two records.
        g.gen.SetOutputFormat(L"swf");
        EXPECT_EQ("", firstDifference(params, paramsRecord(g.gen)));
        int after = 0;
        ASSERT_EQ(0, g.gen.GetValuesCount(after));
        EXPECT_EQ(values, after);
        EXPECT_EQ(0, g.gen.data->categories.Count());
        // After an export the working style still carries the overrides, so it is restored before
        // it is compared with the record taken right after loading.
        ASSERT_TRUE(g.gen.restoreLoadedStyle());
        EXPECT_EQ("", firstDifference(loaded, styleRecord(*g.gen.chartArea)));
    }
}

// A style whose copy (the style every chart starts from) finds no memory
// is not loaded: LoadStyle fails and the previous style stays. The copy is
// the load's last work: its allocations, the last of a whole load, are
// refused in turn.
TEST(GenPrepare, NoMemoryForTheLoadedCopyFailsTheLoad)
{
    std::string const path = KLV_SOURCE_DIR "/samples/column.kcs";
    ZBRefuseOneAlloc refusing;
    long calls = 0;
    {
        Gen g;
        ZBRefuseOneAlloc::restart(0);
        ASSERT_EQ(0, g.gen.LoadStyle(ZBStringW(path.c_str()).getChars()));
        calls = ZBRefuseOneAlloc::calls();
    }
    int failed = 0;
    // Goes backwards from the last allocation, over at most 150 of them: with 1000 in a whole load
    // it refuses 1000 down to 851. The other bound ends the loop for a load with fewer.
    for (long refused = calls; refused > 0 && refused > calls - 150; --refused) {
        Gen g;
        FCChartArea* before = g.gen.chartArea;
        FCChartAreaStyle* beforeLoaded = g.gen.loadedStyle;
        ZBRefuseOneAlloc::restart(refused);
        int status = g.gen.LoadStyle(ZBStringW(path.c_str()).getChars());
        ZBRefuseOneAlloc::restart(0);
        // A refusal the load gets over is no case for this test; the count of failures checked at
        // the end makes sure that enough was tried to fail at least once.
        if (status == 0)
            continue;
        ++failed;
        EXPECT_EQ(9, status) << refused;
        // Both pointers must be the old ones. A new chart area beside the old loaded style would
        // have the next preparation start from a style that is not its own.
        EXPECT_EQ(before, g.gen.chartArea) << refused;
        EXPECT_EQ(beforeLoaded, g.gen.loadedStyle) << refused;
    }
    EXPECT_GT(failed, 0);
}

// --- Preparation with hostile overrides -------------------------------------

TEST(GenPrepare, HugeIndicesAndSizePrepareSafely)
{
    Gen g;
    FCChartArea* area = drawMadeChart(g, 3);
    EXPECT_EQ(0, g.gen.SetSeriesColor(10000, L"red"));
    // The largest index the command accepts. The series has three values, so preparing must not
    // lengthen its list of value styles to reach this index: at most 3 entries may be there
    // afterwards.
    EXPECT_EQ(0, g.gen.SetSeriesValueColor(0, kFCGenMaxValueIndex, L"red"));
    EXPECT_EQ(0, g.gen.SetSeriesValueColor(1, 2, L"#00ff00"));
    EXPECT_EQ(0, g.gen.SetSeriesColor(2, L"blue"));
    EXPECT_EQ(0, g.gen.SetSeriesTrendlineColor(9999, L"red"));
    // Accepted as given, although 20 times this width does not fit an int. Preparation has to
    // limit it to `kFCMaxChartSide` in the style.
    EXPECT_EQ(0, g.gen.SetWidth(INT_MAX));
    EXPECT_EQ(1, g.gen.prepareChart(false));

    FCPlotAreaStyle& p = *area->style->plotAreaStyle;
    // The overrides for series 9999 and 10000 stay in the request but make no series styles; there
    // are still just the three of the data.
    ASSERT_EQ(3, p.seriesStyles.count);
    EXPECT_LE(p.seriesStyles.data[0]->valueStyles.count, 3);
    EXPECT_EQ(3, p.seriesStyles.data[1]->valueStyles.count);
    EXPECT_EQ(kFCMaxChartSide, area->style->width);
    EXPECT_LT(area->style->height, area->style->width);
}
