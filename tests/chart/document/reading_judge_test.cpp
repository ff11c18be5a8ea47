// The judge of a table's reading: the reading of fewest faults wins, the
// run's own reading wins every tie, and the judgement on the advised
// reading is silent.
#include "chart/document/reading_judge.h"

#include <gtest/gtest.h>

#include <string>

#include "chart/document/raw_sheet.h"
#include "chart/styles/plot_style.h"

namespace {

// The judgement on text read with reading, its title flags recognised
// where reading leaves them so.
FCJudgement judge(std::wstring const& text, FCReading const& reading, int32_t plotType = 0, bool stock = false)
{
    FCRawSheet sheet;
    sheet.parser.setSeparators(reading.decimalSeparator, reading.thousandsSeparator);
    sheet.seriesInRows = reading.seriesInRows;
    FCTextShape shape;
    sheet.loadText(text.c_str(), text.size() * sizeof(wchar_t), reading.delimiters, reading.merge, true, false, false,
                   &shape);
    sheet.detectTitles(false);
    if (reading.titlesInFirstRow >= 0)
        sheet.titlesInFirstRow = reading.titlesInFirstRow != 0;
    if (reading.titlesInFirstColumn >= 0)
        sheet.titlesInFirstColumn = reading.titlesInFirstColumn != 0;
    FCChartTakes takes;
    takes.plotType = plotType;
    takes.stock = stock;
    return fcJudgeReading(sheet, shape, reading, takes);
}

FCReading semicolons()
{
    FCReading reading;
    reading.delimiters = ZBStringW(L";");
    return reading;
}

// The reading the judgement advises, its flags given where it names them.
FCReading advised(FCReading run, FCJudgement const& j)
{
    FCReading next = j.advice;
    next.titlesInFirstRow = j.advice.titlesInFirstRow >= 0 ? j.advice.titlesInFirstRow : run.titlesInFirstRow;
    next.titlesInFirstColumn =
        j.advice.titlesInFirstColumn >= 0 ? j.advice.titlesInFirstColumn : run.titlesInFirstColumn;
    return next;
}

} // namespace

// Tables read right are judged silent: nothing found, nothing advised.
TEST(ReadingJudge, TablesReadRightAreSilent)
{
    struct Case {
        char const* name;
        std::wstring text;
        int32_t plot;
    } const cases[] = {
        {"titled rows", L"Region;Jan;Feb;Mar\nNorth;12;15;11\nSouth;9;14;20\n", kFCPlotColumn},
        {"one row of numbers of year size", L"Visitors;1020;1100;1180;1350\n", kFCPlotLine},
        {"a first series in percent", L"Share;12%;30%;58%\nUnits;120;300;580\n", kFCPlotColumn},
        {"one column of thousands", L"Total sales\n1 500\n2 750\n1 250\n3 100\n", kFCPlotColumn},
        {"quarters", L"Region;Q1 2023;Q2 2023;Q3 2023\nNorth;12;15;11\nSouth;9;14;20\n", kFCPlotColumn},
        {"a bare table", L"12;15;11\n9;14;20\n", kFCPlotColumn},
    };
    for (Case const& c : cases) {
        FCJudgement j = judge(c.text, semicolons(), c.plot);
        EXPECT_EQ(j.found.fault, kFCFaultNone) << c.name;
        EXPECT_FALSE(j.changesOptions()) << c.name;
        EXPECT_EQ(j.edit, kFCEditNone) << c.name;
    }
}

// Each mistake: the fault found, what the advice changes, and the advice
// followed is judged silent.
TEST(ReadingJudge, MistakesGetAdviceWhoseReadingIsSilent)
{
    struct Case {
        char const* name;
        std::wstring text;
        int32_t plot;
        int32_t fault;
        int32_t edit;
    } const cases[] = {
        {"commas", L"Month,Sales\nJan,120\nFeb,135\nMar,128\n", kFCPlotLine, kFCFaultOneField, kFCEditNone},
        {"a pie read in rows", L"Product;Units\nLaptops;420\nPhones;380\nTablets;210\n", kFCPlotPie,
         kFCFaultOneValue, kFCEditNone},
        {"ranks over values", L"Rank;1;2;3;4\nNorth;1200;1350;1280;1410\nSouth;900;950;990;1010\n", kFCPlotColumn,
         kFCFaultTitleRow, kFCEditNone},
        {"signed offsets", L"Shift;-2;-1;0;+1;+2\nTeam A;5;8;12;9;4\n", kFCPlotLine, kFCFaultTitleRow, kFCEditNone},
        {"days down a column", L"Day;Visitors\n1;150\n2;170\n3;160\n4;190\n", kFCPlotLine, kFCFaultTitleColumn,
         kFCEditNone},
        {"European numbers", L"Month;Sales\nJan;1.234,5\nFeb;2.100,25\nMar;1.980,75\n", kFCPlotColumn,
         kFCFaultCutNumbers, kFCEditNone},
        {"a title line above", L"Sales report 2024\nRegion;Jan;Feb\nNorth;12;15\nSouth;9;14\n", kFCPlotColumn,
         kFCFaultLineAbove, kFCEditDropLines},
        {"a header a cell short", L"Jan;Feb;Mar\nNorth;10;20;30\nSouth;15;25;35\n", kFCPlotColumn,
         kFCFaultShortHeader, kFCEditShiftHeader},
        {"a '#' header", L"# x y\n1 2.5\n2 4.1\n3 6.3\n", kFCPlotLine, kFCFaultSpaces, kFCEditDropHeaderCell},
    };
    for (Case const& c : cases) {
        FCReading run = semicolons();
        FCJudgement j = judge(c.text, run, c.plot);
        EXPECT_EQ(j.found.fault, c.fault) << c.name;
        EXPECT_EQ(j.edit, c.edit) << c.name;
        if (c.edit != kFCEditNone)
            continue;
        FCReading next = advised(run, j);
        FCJudgement again = judge(c.text, next, c.plot);
        EXPECT_EQ(again.found.fault, kFCFaultNone) << c.name;
        EXPECT_FALSE(again.changesOptions()) << c.name;
    }
}

// A stock table of prices in another order: no option reads it; the lines
// of the highs and lows are named.
TEST(ReadingJudge, StockDaysThatBreakTheirHighAndLowAreNamed)
{
    FCReading run = semicolons();
    run.seriesInRows = false;
    std::wstring text = L"Date;Open;Close;High;Low\n2024-03-01;100;104;106;98\n2024-03-02;104;101;107;99\n"
                        L"2024-03-03;101;103;105;100\n";
    FCJudgement j = judge(text, run, kFCPlotLine, true);
    EXPECT_EQ(j.found.fault, kFCFaultStockOrder);
    EXPECT_EQ(j.stays.fault, kFCFaultStockOrder);
    EXPECT_FALSE(j.changesOptions());
    EXPECT_EQ(j.highLine, 2);
    EXPECT_EQ(j.lowLine, 3);
}

namespace {

// A table of lines longer than the head holds whole: a title row of
// count categories and the given series, cells joined by delimiter; one
// long title among them where longTitle.
std::wstring wideTable(int count, int series, wchar_t delimiter, bool longTitle = false)
{
    std::wstring text = L"Series";
    for (int i = 0; i < count; ++i)
        text += delimiter + std::wstring(L"p") + std::to_wstring(i);
    text += L"\n";
    for (int s = 0; s < series; ++s) {
        text += s == 0 && longTitle ? std::wstring(300, L'x') : L"S" + std::to_wstring(s);
        for (int i = 0; i < count; ++i)
            text += delimiter + std::to_wstring((i * 7919 + s * 31) % 1000);
        text += L"\n";
    }
    return text;
}

} // namespace

// Lines too long for the head to hold whole are judged by the table's
// corner, the first columns of every line: a correct table is silent
// however wide, a wrong delimiter is named, and the advice counts the
// whole table's categories.
TEST(ReadingJudge, TablesOfLongLinesAreJudgedByTheirCorner)
{
    struct Case {
        char const* name;
        std::wstring text;
        int32_t plot;
    } const silent[] = {
        {"two lines of 2000 values", wideTable(2000, 1, L';'), kFCPlotLine},
        {"a column chart of 3 series of 5000 values", wideTable(5000, 3, L';'), kFCPlotColumn},
        {"12 series of 800 values", wideTable(800, 12, L';'), kFCPlotLine},
        {"a long series title", wideTable(3000, 2, L';', true), kFCPlotLine},
        {"one line of 20000 values", wideTable(20000, 1, L';').substr(wideTable(20000, 0, L';').size()),
         kFCPlotColumn},
    };
    for (Case const& c : silent) {
        FCJudgement j = judge(c.text, semicolons(), c.plot);
        EXPECT_EQ(j.found.fault, kFCFaultNone) << c.name;
        EXPECT_FALSE(j.changesOptions()) << c.name;
        EXPECT_EQ(j.edit, kFCEditNone) << c.name;
    }

    FCReading run = semicolons();
    FCJudgement j = judge(wideTable(2000, 2, L','), run, kFCPlotLine);
    EXPECT_EQ(j.found.fault, kFCFaultOneField);
    EXPECT_TRUE(j.delimitersChanged);
    EXPECT_EQ(j.edit, kFCEditNone);
    FCJudgement again = judge(wideTable(2000, 2, L','), advised(run, j), kFCPlotLine);
    EXPECT_EQ(again.found.fault, kFCFaultNone);
    EXPECT_FALSE(again.changesOptions());

    // One series of 3000 values read in columns is 3000 series of one
    // value: the advice reads it in rows and counts the whole table's
    // categories, not the corner's.
    run.seriesInRows = false;
    j = judge(wideTable(3000, 1, L';'), run, kFCPlotLine);
    EXPECT_TRUE(j.orientationChanged);
    EXPECT_EQ(j.adviceSeries, 1);
    EXPECT_EQ(j.adviceCategories, 3000);
}

// A header cell to remove is named by its own text, as the advised
// delimiters read it, not by the sample that shows the fault.
TEST(ReadingJudge, TheHeaderCellToRemoveIsTheFirstLinesFirstCell)
{
    FCJudgement j = judge(L"# x y\n1 2.5\n2 4.1\n3 6.3\n", semicolons(), kFCPlotLine);
    ASSERT_EQ(j.edit, kFCEditDropHeaderCell);
    EXPECT_TRUE(j.editCell == ZBStringW(L"#"));
}

// A reading better only in what no message names gives no advice: every
// judgement that advises names a fault. (Found by fuzzing: a pie table of
// ranges read in columns, where the other orientation had fewer cells
// holding a delimiter's neighbours.)
TEST(ReadingJudge, AdviceAlwaysNamesAFault)
{
    FCReading run = semicolons();
    run.seriesInRows = false;
    std::wstring const texts[] = {
        L"Age01;1.78;-64;65+JNorth;10;20;30\nSouth;5;6;7\n",
        L"Age;0-17;18-64;65+\nNorth;10;20;30\nSouth;5;6;7\n",
    };
    for (std::wstring const& text : texts) {
        for (int32_t plot : {0, kFCPlotColumn, kFCPlotLine, kFCPlotPie, kFCPlotXY, kFCPlotArea, kFCPlotBubble}) {
            FCJudgement j = judge(text, run, plot);
            if (j.found.fault == kFCFaultNone) {
                EXPECT_FALSE(j.changesOptions()) << plot;
                EXPECT_EQ(j.edit, kFCEditNone) << plot;
            }
        }
    }
}

// A stock reading of four lines of prices in a text whose head holds fewer
// of them (here a narrow text whose malformed bytes the head decodes into
// fewer lines than the loader reads) is judged on the lines the head holds.
// (Found by fuzzing: the days were read past the head's last line.)
TEST(ReadingJudge, StockDaysAreReadOnlyFromTheHead)
{
    std::string const bytes("xe\xc6(1  2\bxe\xc6(1  2;\n ;2324444444444;\n ;2324-444444444;4;VVVVVVVVVVVVV60\n");
    for (bool inRows : {true, false}) {
        FCRawSheet sheet;
        sheet.seriesInRows = inRows;
        FCTextShape shape;
        ASSERT_TRUE(sheet.loadText(bytes.data(), bytes.size(), ZBStringW(L";"), false, false, false, true, &shape));
        FCReading run = semicolons();
        run.seriesInRows = inRows;
        FCChartTakes takes;
        takes.plotType = kFCPlotLine;
        takes.stock = true;
        FCJudgement j = fcJudgeReading(sheet, shape, run, takes);
        // The head holds a line of one field above the rest, not four
        // lines of prices to judge as days.
        EXPECT_EQ(j.found.fault, kFCFaultLineAbove);
        EXPECT_NE(j.stays.fault, kFCFaultStockOrder);
    }
}

// A pie's negative value is named wherever it stands: in the head the
// readings score, or below it in a table longer than the head, read in
// rows or in columns; a table of positive values is silent.
TEST(ReadingJudge, APiesNegativeValueIsNamedBelowTheHeadToo)
{
    struct Case {
        char const* name;
        int negativeLine; // 1-based line of the table holding a negative value, 0 for none
    } const cases[] = {{"in the head", 7}, {"below the head", 52}, {"the last line", 61}, {"none", 0}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text = L"Product;Units\n";
        for (int i = 0; i < 60; ++i) {
            int value = 100 + i;
            text += L"P" + std::to_wstring(i) + L";" + std::to_wstring(i + 2 == c.negativeLine ? -value : value) + L"\n";
        }
        FCReading run = semicolons();
        run.seriesInRows = false;
        FCJudgement j = judge(text, run, kFCPlotPie);
        if (c.negativeLine == 0) {
            EXPECT_EQ(j.found.fault, kFCFaultNone);
            EXPECT_EQ(j.stays.fault, kFCFaultNone);
            continue;
        }
        EXPECT_EQ(j.found.fault, kFCFaultNegativeSlices);
        EXPECT_EQ(j.stays.fault, kFCFaultNegativeSlices);
        EXPECT_EQ(j.found.value, -(100 + c.negativeLine - 2));
        EXPECT_FALSE(j.changesOptions());
    }
}
