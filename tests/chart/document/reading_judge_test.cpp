// The judge of a table's reading: the reading of fewest faults wins, the
// run's own reading wins every tie, and the judgement on the advised
// reading is silent.
#include "chart/document/reading_judge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/narrow_string.h"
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
                   &shape, true);
    sheet.detectTitles(false);
    if (reading.titlesInFirstRow >= 0)
        sheet.titlesInFirstRow = reading.titlesInFirstRow != 0;
    if (reading.titlesInFirstColumn >= 0)
        sheet.titlesInFirstColumn = reading.titlesInFirstColumn != 0;
    FCChartTakes takes;
    takes.plotType = plotType;
    takes.stock = stock;
    FCDataText whole;
    whole.data = text.c_str();
    whole.size = text.size() * sizeof(wchar_t);
    whole.wide = true;
    return fcJudgeReading(sheet, shape, whole, reading, takes);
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
    FCReading const& advice = j.best.options;
    FCReading next = advice;
    next.titlesInFirstRow = advice.titlesInFirstRow >= 0 ? advice.titlesInFirstRow : run.titlesInFirstRow;
    next.titlesInFirstColumn = advice.titlesInFirstColumn >= 0 ? advice.titlesInFirstColumn : run.titlesInFirstColumn;
    return next;
}

// The judgement on the text as the judgement's advice has it: edited as
// its edits say and read with its options.
FCJudgement judgeAdvised(std::wstring const& text, FCReading const& run, FCJudgement const& j, int32_t plotType)
{
    FCReading next = advised(run, j);
    ZBStringW edited = fcEditedText(ZBStringW(text.c_str()), j.best.edits, j.best.editCount, next.delimiters,
                                    next.merge);
    return judge(std::wstring(edited.getChars(), size_t(edited.getLength())), next, plotType);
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
        EXPECT_FALSE(j.best.changesOptions()) << c.name;
        EXPECT_EQ(j.best.editCount, 0) << c.name;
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
        {"ranges over values", L"Age;0-17;18-64;65+\nNorth;10;20;30\n", kFCPlotColumn, kFCFaultTitleRow,
         kFCEditNone},
        {"a units row", L"City;Temp;Rain\n;C;mm\nOslo;5;60\nRome;15;70\n", kFCPlotColumn, kFCFaultSecondHeader,
         kFCEditReplaceLines},
        {"a rule under the first line", L"Region;Jan;Feb\n---;---;---\nNorth;12;15\nSouth;9;14\n", kFCPlotColumn,
         kFCFaultStrayLines, kFCEditDropLines},
        {"European numbers", L"Month;Sales\nJan;1.234,5\nFeb;2.100,25\nMar;1.980,75\n", kFCPlotColumn,
         kFCFaultCutNumbers, kFCEditNone},
        {"a title line above", L"Sales report 2024\nRegion;Jan;Feb\nNorth;12;15\nSouth;9;14\n", kFCPlotColumn,
         kFCFaultLineAbove, kFCEditDropLines},
        {"a '#' header", L"# x y\n1 2.5\n2 4.1\n3 6.3\n", kFCPlotLine, kFCFaultSpaces, kFCEditDropHeaderCell},
    };
    for (Case const& c : cases) {
        FCReading run = semicolons();
        FCJudgement j = judge(c.text, run, c.plot);
        EXPECT_EQ(j.found.fault, c.fault) << c.name;
        EXPECT_EQ(j.best.editCount > 0 ? j.best.edits[0].kind : int32_t(kFCEditNone), c.edit) << c.name;
        FCJudgement again = judgeAdvised(c.text, run, j, c.plot);
        EXPECT_EQ(again.found.fault, kFCFaultNone) << c.name;
        EXPECT_FALSE(again.advises()) << c.name;
    }
}

// Each edit kind keeps every value under its title or not: removing what
// holds no number, a cell on one line, the tab save keep them; a title
// moved, numbers removed, joined or copied do not.
TEST(ReadingJudge, EachEditKindKeepsTitlesOrNot)
{
    struct Case {
        FCTextEdit edit;
        bool keeps;
    } const cases[] = {
        {{kFCEditDropLines, 2, 1, 0, kFCStrayRule, {}}, true},
        {{kFCEditDropLines, 5, -1, 0, kFCStrayNote, {}}, true},
        {{kFCEditDropLines, 2, 1, 0, kFCStrayEmpty, {}}, true},
        {{kFCEditDropLines, 1, 1, 0, kFCStrayAbove, {}}, true},
        {{kFCEditDropLines, 9, -1, 0, kFCStrayWordsBelow, {}}, true},
        {{kFCEditDropLines, 6, -1, 0, kFCStraySecondTable, {}}, false},
        {{kFCEditDropLines, 1, 5, 0, kFCStrayBlockAbove, {}}, false},
        {{kFCEditReplaceLines, 1, 2, 0, 0, ZBStringW(L"City;Temp")}, true},
        {{kFCEditTabSave, 0, 0, 0, 0, ZBStringW(L",")}, true},
        {{kFCEditDropRules, 0, 0, 0, kFCStrayRule, {}}, true},
        {{kFCEditDropRepeats, 0, 0, 0, kFCStrayRepeat, {}}, true},
        {{kFCEditDropFirstField, 0, 0, 0, 0, ZBStringW(L";")}, true},
        {{kFCEditDropLastField, 0, 0, 0, 0, ZBStringW(L";")}, true},
        {{kFCEditDropColumn, 0, 0, 3, 0, {}}, true},
        {{kFCEditDropColumn, 0, 0, 1, kFCColumnOfNumbers, ZBStringW(L"\"\"")}, false},
        {{kFCEditDropHeaderCell, 0, 0, 0, 0, ZBStringW(L"# ")}, true},
        {{kFCEditDropHeaderCell, 0, 0, 0, 0, ZBStringW(L"Region;")}, false},
        {{kFCEditShiftHeader, 0, 0, 0, 0, {}}, false},
        {{kFCEditGlueGroups, 0, 0, 0, 0, {}}, false},
        {{kFCEditShareX, 0, 0, 0, 0, ZBStringW(L"Hour")}, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(fcEditKeepsTitles(c.edit), c.keeps) << c.edit.kind << " " << c.edit.reason;
}

// Tables whose only mend moves titles over other values or removes
// numbers, at several sizes: nothing is advised, the fact is found and
// every edit that could mend it is named, none of them one that keeps the
// titles.
TEST(ReadingJudge, EditsThatMoveOrRemoveValuesAreNamedNotAdvised)
{
    for (int rows : {2, 3, 7, 60}) {
        for (int width : {2, 3, 5}) {
            std::wstring shortHeader = L"Q1", totals = L"Region,Q1";
            for (int c = 2; c < width; ++c) {
                shortHeader += L";Q" + std::to_wstring(c);
                totals += L",Q" + std::to_wstring(c);
            }
            shortHeader += L"\n";
            totals += L"\n";
            std::wstring decimals = L"Item,Price\n";
            for (int r = 0; r < rows; ++r) {
                std::wstring name = L"Row" + std::to_wstring(r);
                shortHeader += name;
                totals += name;
                int sum = 0;
                for (int c = 1; c < width; ++c) {
                    // Values whose sums have two digits: no total reads as
                    // thousands after a comma.
                    int value = 1 + (r + c) % 9;
                    shortHeader += L";" + std::to_wstring(value);
                    totals += L"," + std::to_wstring(value);
                    sum += value;
                }
                shortHeader += L"\n";
                totals += L"," + std::to_wstring(sum) + L"\n";
                decimals += name + L"," + std::to_wstring(2 + r % 5) + L"," + std::to_wstring(10 + r % 80) + L"\n";
            }
            FCReading commas;
            commas.delimiters = ZBStringW(L",");
            commas.seriesInRows = false;
            struct Case {
                char const* name;
                std::wstring text;
                FCReading run;
            } const cases[] = {
                {"a first line a title short at its start", shortHeader, semicolons()},
                {"a total column without a title", totals, commas},
                {"decimal commas in a comma text", decimals, commas},
            };
            for (Case const& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(rows) + " rows, width "
                             + std::to_string(width));
                FCJudgement j = judge(c.text, c.run, kFCPlotColumn);
                EXPECT_EQ(j.found.fault, kFCFaultShortHeader);
                EXPECT_FALSE(j.advises());
                ASSERT_GT(j.namedCount, 0);
                for (int i = 0; i < j.namedCount; ++i)
                    EXPECT_FALSE(fcEditKeepsTitles(j.named[i]));
                EXPECT_EQ(j.named[0].kind, kFCEditShiftHeader);
            }
        }
    }
}

// A first row or column of numbers in order, unlike the lines beside it,
// reads both ways: as a line of values or as the names of the lines
// across it. Nothing is found; both readings are named, each with its
// flag, and each, given, is judged silent. A first line of numbers that
// are no such sequence stays values, silently.
TEST(ReadingJudge, FirstLinesOfNumbersInOrderReadBothWays)
{
    struct Case {
        char const* name;
        std::wstring text;
        bool inRows;
        int32_t plot;
        int32_t rivalLine; // 0: silent
    } const cases[] = {
        {"ranks over values", L"Rank;1;2;3;4\nNorth;1200;1350;1280;1410\nSouth;900;950;990;1010\n", true,
         kFCPlotColumn, 1},
        {"signed offsets", L"Shift;-2;-1;0;+1;+2\nTeam A;5;8;12;9;4\n", true, kFCPlotLine, 1},
        {"years of step 3 over a steady row", L"S;2000;2003;2006;2009\nA;5;6;7;8\n", true, kFCPlotColumn, 1},
        {"days down a column", L"Day;Visitors\n1;150\n2;170\n3;160\n4;190\n", false, kFCPlotLine, 2},
        {"years with gaps down a column", L"Year;Sales\n2016;120\n2018;135\n2019;128\n2022;150\n", false,
         kFCPlotLine, 2},
        {"one number of year size", L"Income;1900\nTax;120\n", true, kFCPlotBar, 0},
        {"a first row in one constant step, whatever the rows below it", L"Sales;100;120;140\nCosts;90;110;130\n",
         true, kFCPlotColumn, 1},
        {"years beside slowly moving large numbers", L"Year;2019;2020;2021;2022\nPopulation;8120;8205;8290;8340\n",
         true, kFCPlotColumn, 1},
        {"two rows that grow unevenly", L"Sales;100;125;140\nCosts;90;110;130\n", true, kFCPlotColumn, 0},
        {"values in no order", L"Share;12;30;58\nUnits;120;300;580\n", true, kFCPlotColumn, 0},
    };
    for (Case const& c : cases) {
        FCReading run = semicolons();
        run.seriesInRows = c.inRows;
        FCJudgement j = judge(c.text, run, c.plot);
        EXPECT_EQ(j.found.fault, kFCFaultNone) << c.name;
        EXPECT_EQ(j.rivalLine, c.rivalLine) << c.name;
        if (c.rivalLine == 0)
            continue;
        for (FCAdvisedReading const* reading : {&j.best, &j.rival}) {
            FCJudgement named;
            named.best = *reading;
            FCJudgement again = judgeAdvised(c.text, run, named, c.plot);
            EXPECT_EQ(again.found.fault, kFCFaultNone) << c.name;
            EXPECT_FALSE(again.advises()) << c.name;
        }
    }
}

// The judge reads a number's marks as the number reader does: a minus
// written as U+2212 or a dash, and thousands set apart by no-break or
// narrow no-break spaces, judge as '-' and ' ' do; a missing value's mark
// where values stand is a gap, as an empty cell is.
TEST(ReadingJudge, MarksTheReaderReadsJudgeAsTheirPlainForms)
{
    struct Case {
        char const* name;
        std::wstring marked;
        std::wstring plain;
        bool inRows;
        int32_t plot;
    } const cases[] = {
        {"signed offsets with minus signs", L"Shift;\u22122;\u22121;0;+1;+2\nTeam A;5;8;12;9;4\n",
         L"Shift;-2;-1;0;+1;+2\nTeam A;5;8;12;9;4\n", true, kFCPlotLine},
        {"en dashes as minus", L"Delta;\u20131;0;1;2\nLevel;50;48;52;51\n", L"Delta;-1;0;1;2\nLevel;50;48;52;51\n",
         true, kFCPlotLine},
        {"no-break thousands", L"Mois;Ventes\nJan;1\u00A0234,5\nF\u00E9v;2\u00A0100,25\nMar;1\u00A0980,75\n",
         L"Mois;Ventes\nJan;1 234,5\nF\u00E9v;2 100,25\nMar;1 980,75\n", false, kFCPlotColumn},
        {"narrow no-break thousands",
         L"Region;Jan;Feb;Mar\nNorth;1\u202F200;1\u202F350;1\u202F100\nSouth;2\u202F250;2\u202F400;2\u202F150\n",
         L"Region;Jan;Feb;Mar\nNorth;1 200;1 350;1 100\nSouth;2 250;2 400;2 150\n", true, kFCPlotColumn},
        {"missing values", L"Region;Jan;Feb;Mar\nNorth;12;#N/A;11\nSouth;9;14;-\n",
         L"Region;Jan;Feb;Mar\nNorth;12;;11\nSouth;9;14;\n", true, kFCPlotColumn},
        {"a missing value in a column of words", L"City;Temp\nOslo;n/a\nRome;15\nNice;16\n",
         L"City;Temp\nOslo;\nRome;15\nNice;16\n", false, kFCPlotColumn},
    };
    for (Case const& c : cases) {
        FCReading run = semicolons();
        run.seriesInRows = c.inRows;
        FCJudgement marked = judge(c.marked, run, c.plot);
        FCJudgement plain = judge(c.plain, run, c.plot);
        EXPECT_EQ(marked.found.fault, plain.found.fault) << c.name;
        EXPECT_EQ(marked.stays.fault, plain.stays.fault) << c.name;
        EXPECT_EQ(marked.rivalLine, plain.rivalLine) << c.name;
        EXPECT_EQ(marked.best.options.decimalSeparator, plain.best.options.decimalSeparator) << c.name;
        EXPECT_EQ(marked.best.options.thousandsSeparator, plain.best.options.thousandsSeparator) << c.name;
        EXPECT_EQ(marked.best.options.titlesInFirstRow, plain.best.options.titlesInFirstRow) << c.name;
        EXPECT_EQ(marked.best.options.titlesInFirstColumn, plain.best.options.titlesInFirstColumn) << c.name;
        EXPECT_EQ(marked.best.editCount, plain.best.editCount) << c.name;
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
    EXPECT_FALSE(j.best.changesOptions());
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
        EXPECT_FALSE(j.best.changesOptions()) << c.name;
        EXPECT_EQ(j.best.editCount, 0) << c.name;
    }

    FCReading run = semicolons();
    FCJudgement j = judge(wideTable(2000, 2, L','), run, kFCPlotLine);
    EXPECT_EQ(j.found.fault, kFCFaultOneField);
    EXPECT_TRUE(j.best.delimitersChanged);
    EXPECT_EQ(j.best.editCount, 0);
    FCJudgement again = judge(wideTable(2000, 2, L','), advised(run, j), kFCPlotLine);
    EXPECT_EQ(again.found.fault, kFCFaultNone);
    EXPECT_FALSE(again.best.changesOptions());

    // One series of 3000 values read in columns is 3000 series of one
    // value: the advice reads it in rows and counts the whole table's
    // categories, not the corner's.
    run.seriesInRows = false;
    j = judge(wideTable(3000, 1, L';'), run, kFCPlotLine);
    EXPECT_TRUE(j.best.orientationChanged);
    EXPECT_EQ(j.best.series, 1);
    EXPECT_EQ(j.best.categories, 3000);
}

// A header cell to remove is named by the characters the edit removes, as
// the advised delimiters read the first line, not by the sample that shows
// the fault.
TEST(ReadingJudge, TheHeaderCellToRemoveIsTheFirstLinesFirstCell)
{
    FCJudgement j = judge(L"# x y\n1 2.5\n2 4.1\n3 6.3\n", semicolons(), kFCPlotLine);
    ASSERT_EQ(j.best.editCount, 1);
    ASSERT_EQ(j.best.edits[0].kind, kFCEditDropHeaderCell);
    // The cell and the spaces after it: nothing of what the edit removes is
    // left for a second one.
    EXPECT_TRUE(j.best.edits[0].text == ZBStringW(L"# "));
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
                EXPECT_FALSE(j.best.changesOptions()) << plot;
                EXPECT_EQ(j.best.editCount, 0) << plot;
            }
        }
    }
}

// A text of rules alone (a database client's frame with no rows between)
// leaves the reading that drops the rules without a line: the judge reads
// no first line of it, in either orientation and for every kind of chart,
// and whatever it advises reads silent. (Found by fuzzing: the rival
// reading looked for a line of labels in a head of no lines.)
TEST(ReadingJudge, ATextOfRulesAloneLeavesNoLineToRead)
{
    std::wstring const texts[] = {L"|||||||\n", L"+---+---+\n", L"|||\n|||\n", L"---;---\n", L"|\t|\t|\n"};
    for (std::wstring const& text : texts) {
        for (bool inRows : {true, false}) {
            for (int32_t plot : {0, kFCPlotColumn, kFCPlotLine, kFCPlotPie, kFCPlotXY, kFCPlotArea, kFCPlotBubble}) {
                SCOPED_TRACE(testing::Message() << std::string(text.begin(), text.end()) << " rows " << inRows
                                                << " plot " << plot);
                FCReading run = semicolons();
                run.seriesInRows = inRows;
                FCJudgement j = judge(text, run, plot);
                if (j.best.changes()) {
                    EXPECT_FALSE(judgeAdvised(text, run, j, plot).best.changes());
                }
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
    // Found by fuzzing with its two bytes of another encoding (0xC6),
    // which the judgement names first; the same text with a letter in
    // their place.
    std::string const found("xe\xc6(1  2\bxe\xc6(1  2;\n ;2324444444444;\n ;2324-444444444;4;VVVVVVVVVVVVV60\n");
    std::string clean = found;
    for (char& c : clean)
        c = c == '\xc6' ? 'c' : c;
    std::string const* const texts[] = {&found, &clean};
    for (std::string const* text : texts) {
        std::string const& bytes = *text;
        for (bool inRows : {true, false}) {
            FCRawSheet sheet;
            sheet.seriesInRows = inRows;
            FCTextShape shape;
            ASSERT_TRUE(
                sheet.loadText(bytes.data(), bytes.size(), ZBStringW(L";"), false, false, false, true, &shape, true));
            FCReading run = semicolons();
            run.seriesInRows = inRows;
            FCChartTakes takes;
            takes.plotType = kFCPlotLine;
            takes.stock = true;
            FCDataText whole;
            whole.data = bytes.data();
            whole.size = bytes.size();
            FCJudgement j = fcJudgeReading(sheet, shape, whole, run, takes);
            // The head holds a line of one field above the rest, not four
            // lines of prices to judge as days; the bytes of another
            // encoding stay whatever reading mends the line.
            EXPECT_EQ(j.found.fault, kFCFaultLineAbove);
            EXPECT_NE(j.stays.fault, kFCFaultStockOrder);
            if (text == &found) {
                EXPECT_EQ(j.stays.fault, kFCFaultBadBytes);
            }
        }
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
        EXPECT_FALSE(j.best.changesOptions());
    }
}

namespace {

// The judgement on a narrow text read with delimiters, its title flags
// recognised, and the judgement on each reading it names followed: the
// text's head edited as its edits say, read with its options as a run with
// them reads it (the text's form measured again).
struct Followed {
    FCJudgement judgement;
    FCJudgement again[2];
    int named = 0;
};

Followed follow(std::string const& bytes, std::wstring const& delimiters, bool merge, bool inRows, int32_t plotType)
{
    Followed out;
    FCRawSheet sheet;
    sheet.seriesInRows = inRows;
    FCTextShape shape;
    if (!sheet.loadText(bytes.data(), bytes.size(), ZBStringW(delimiters.c_str()), merge, false, false, false, &shape,
                        true))
        return out;
    sheet.detectTitles(false);
    FCReading run;
    run.delimiters = ZBStringW(delimiters.c_str());
    run.merge = merge;
    run.seriesInRows = inRows;
    FCChartTakes takes;
    takes.plotType = plotType;
    FCDataText whole;
    whole.data = bytes.data();
    whole.size = bytes.size();
    out.judgement = fcJudgeReading(sheet, shape, whole, run, takes);
    FCAdvisedReading const* readings[2] = {&out.judgement.best, &out.judgement.rival};
    for (int i = 0; i < (out.judgement.rivalLine != 0 ? 2 : 1); ++i) {
        FCAdvisedReading const& named = *readings[i];
        if (!named.changes() && out.judgement.rivalLine == 0)
            continue;
        FCReading next = named.options;
        // A format the words name is the user's, followed.
        next.formatGiven = named.decimalChanged || named.thousandsChanged;
        ZBStringW text = fcEditedText(shape.head, named.edits, named.editCount, next.delimiters, next.merge);
        FCRawSheet advised;
        advised.parser.setSeparators(next.decimalSeparator, next.thousandsSeparator);
        advised.seriesInRows = next.seriesInRows;
        FCTextShape advisedShape;
        advised.loadText(text.getChars(), size_t(text.getLength()) * sizeof(wchar_t), next.delimiters, next.merge,
                         true, false, false, &advisedShape, true);
        advised.detectTitles(false);
        if (next.titlesInFirstRow >= 0)
            advised.titlesInFirstRow = next.titlesInFirstRow != 0;
        if (next.titlesInFirstColumn >= 0)
            advised.titlesInFirstColumn = next.titlesInFirstColumn != 0;
        FCDataText edited;
        edited.data = text.getChars();
        edited.size = size_t(text.getLength()) * sizeof(wchar_t);
        edited.wide = true;
        out.again[out.named++] = fcJudgeReading(advised, advisedShape, edited, next, takes);
    }
    return out;
}

} // namespace

// Every reading a judgement names, followed as it is worded, is judged
// silent (or keeps the fault no reading mends). Found by fuzzing: titles
// joined from cells that hold a carriage return, and a line removed that
// left a line ended by a carriage return alone, gave advice whose run was
// not silent; such advice is not given.
TEST(ReadingJudge, EveryReadingNamedFollowedIsSilent)
{
    struct Case {
        char const* name;
        std::string bytes;
        std::wstring delimiters;
        bool merge;
        int32_t plot;
    } const cases[] = {
        {"titles joined from a cell holding a return", std::string("City;Temp;Rain\n;C\rx;mm\nOslo;5;60\nRome;15;70\n"),
         L";", false, kFCPlotColumn},
        {"a drop that leaves a lone return", std::string("a,\n\xCE\xDF\xDF\xCD -\r\x12", 11), L",\t ", true,
         kFCPlotPie},
        {"a units row", "City;Temp;Rain\n;C;mm\nOslo;5;60\nRome;15;70\n", L";", false, kFCPlotColumn},
        {"a database client's text", " region | jan | feb \n--------+-----+-----\n north  |  12 |  15\n"
                                     " south  |   9 |  14\n(2 rows)\n", L";", false, kFCPlotColumn},
        {"US thousands", "Item;Cost\nRent;1,200\nFood;450\nTravel;1,050\n", L";", false, kFCPlotPie},
        {"a first row that reads both ways", "Rent;1850;1860;1870;1880\nHeating;120;130;125;140\n", L";", false,
         kFCPlotColumn},
        // Found by fuzzing: a line behind two byte-order marks, among
        // malformed bytes; the second mark stayed in the first cell, and
        // the advice followed named a fault the first one left out.
        {"two byte-order marks before malformed bytes",
         std::string("\xEF\xBB\xBF\xEF\xBB\xBF;202\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x86"
                     "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "0;13501%;\xF7\xEF\xBB\xBF" "20\xFF\xFF\xFF\xFF\xFF\xFF"
                     "\xFF\xFF\xFF\xFF" "280\n"),
         L";", false, kFCPlotBubble},
        {"two byte-order marks before malformed bytes, an area chart",
         std::string("\xEF\xBB\xBF\xEF\xBB\xBF;202\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x86"
                     "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "0;13501%;\xF7\xEF\xBB\xBF" "20\xFF\xFF\xFF\xFF\xFF\xFF"
                     "\xFF\xFF\xFF\xFF" "280\n"),
         L";", false, kFCPlotArea},
        // Found by fuzzing: a first row of years over numbers among bytes
        // of another encoding; the bytes, a fault of every reading, hid
        // the second reading of the first row that the advice, followed
        // on the decoded text, showed.
        {"a first row of years beside bytes of another encoding",
         std::string("\xEF\xBB\xBF" "2021;2022;2023\n1200;1350;1\"\xFF\xFF\xFF\xFF~\xFF\xFF\xFF" "80\n"), L";", false,
         kFCPlotLine},
    };
    for (Case const& c : cases) {
        for (bool inRows : {true, false}) {
            Followed f = follow(c.bytes, c.delimiters, c.merge, inRows, c.plot);
            for (int i = 0; i < f.named; ++i) {
                EXPECT_FALSE(f.again[i].advises()) << c.name << inRows;
                // The head followed is decoded: it holds no byte of another
                // encoding, the one fault it mends that no option does.
                if (f.judgement.stays.fault != kFCFaultBadBytes) {
                    EXPECT_EQ(f.again[i].found.fault, f.judgement.stays.fault) << c.name << inRows;
                }
            }
            for (int e = 0; e < f.judgement.best.editCount; ++e)
                EXPECT_EQ(f.judgement.best.edits[e].text.findOneOf(L"\r\n", 0), -1) << c.name;
        }
    }
}

// What only the lines past the head show goes into the advice, which read
// on the whole text gives the table meant: thousands in apostrophes (a
// number format the head gives no cause to try), quoted thousands split at
// the commas (the tab save, and the thousands separator the saved cells
// need), a database client's count of rows below the table (read as the
// number 60, and split by bars only in the advised reading), a last row
// whose first cell is a number (the whole table's first column is then
// recognised as values, the head's as names).
TEST(ReadingJudge, WhatOnlyTheWholeTextShowsGoesIntoTheAdvice)
{
    auto table = [](int form) {
        std::wstring text = form == 0   ? L"Date;Sales\n"
                            : form == 1 ? L"Date,Sales,Costs\n"
                            : form == 2 ? L" Date       | Sales  \n------------+--------\n"
                                        : L"Store;Sales\n";
        for (int i = 0; i < 60; ++i) {
            std::wstring date = L"2024-0" + std::to_wstring(1 + i / 28) + L"-" + (i % 28 < 9 ? L"0" : L"")
                                + std::to_wstring(1 + i % 28);
            int value = 600 + i * 9 + (i >= 42 ? 400 : 0);
            std::wstring thousands = std::to_wstring(value / 1000);
            std::wstring rest = std::to_wstring(value % 1000);
            rest = std::wstring(3 - rest.size(), L'0') + rest;
            if (form == 0)
                text += date + L";" + (value >= 1000 ? thousands + L"'" + rest : std::to_wstring(value)) + L"\n";
            else if (form == 1)
                text += date + L"," + (value >= 1000 ? L"\"" + thousands + L"," + rest + L".50\"" : std::to_wstring(value) + L".50")
                        + L",12.25\n";
            else if (form == 2)
                text += L" " + date + L" | " + std::to_wstring(value) + L".10 \n";
            else
                text += (i < 59 ? L"Store " + std::to_wstring(i) : L"60") + L";" + std::to_wstring(value) + L"\n";
        }
        if (form == 2)
            text += L"(60 rows)\n\n";
        return text;
    };
    struct Case {
        char const* name;
        int form;
        wchar_t delimiter;
        double last; // the last Sales value meant
    } const cases[] = {{"Swiss thousands from line 44", 0, L';', 1531},
                       {"quoted US thousands from line 44", 1, L',', 1531.5},
                       {"a database client's text and its count of rows", 2, L';', 1531.1},
                       {"a last row named by a number", 3, L',', 1531}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text = table(c.form);
        FCReading run;
        run.delimiters = ZBStringW(c.delimiter, 1);
        run.seriesInRows = false;
        FCJudgement j = judge(text, run);
        ASSERT_TRUE(j.advises());
        ASSERT_EQ(j.rivalLine, 0);
        FCJudgement again = judgeAdvised(text, run, j, 0);
        EXPECT_FALSE(again.advises());
        EXPECT_EQ(again.found.fault, kFCFaultNone);
        // The advised reading of the whole text: 60 days, the last one's
        // sales whole.
        FCReading next = advised(run, j);
        ZBStringW edited = fcEditedText(ZBStringW(text.c_str()), j.best.edits, j.best.editCount, next.delimiters,
                                        next.merge);
        FCRawSheet sheet;
        sheet.parser.setSeparators(next.decimalSeparator, next.thousandsSeparator);
        sheet.loadText(edited.getChars(), size_t(edited.getLength()) * sizeof(wchar_t), next.delimiters, next.merge,
                       true, false, false, nullptr);
        EXPECT_EQ(sheet.rowCount, 61);
        ASSERT_GE(sheet.rowCount, 61);
        EXPECT_EQ(sheet.cellAt(60, 1)->value, c.last);
    }
}

// Two exports joined end to end (`cat`): the second one's byte-order mark
// stands at the start of its first line, inside the text. Its first line
// repeated, and a rule behind a mark, are judged as they are without the
// mark, within the head and past it (where the advice is checked on the
// whole text, line by line), and the advice's edits remove them from the
// marked text as from the plain one.
TEST(ReadingJudge, LinesBehindAByteOrderMarkAreJudgedAsWithoutIt)
{
    std::string const mark = "\xEF\xBB\xBF";
    for (int rows : {3, 60}) {
        std::string body;
        for (int i = 0; i < rows; ++i)
            body += "r" + std::to_string(i) + ";" + std::to_string(10 + i % 7) + ";" + std::to_string(20 + i % 5) + "\n";
        struct Case {
            char const* name;
            std::string plain, marked;
            int line; // the line named, from 1
        } const cases[] = {
            {"a repeated first line", "Name;A;B\n" + body + "Name;A;B\nx;5;6\n",
             mark + "Name;A;B\n" + body + mark + "Name;A;B\nx;5;6\n", rows + 2},
            {"a repeated first line, the first without a mark", "Name;A;B\n" + body + "Name;A;B\nx;5;6\n",
             "Name;A;B\n" + body + mark + mark + "Name;A;B\nx;5;6\n", rows + 2},
            {"a rule", "Name;A;B\n" + body + "---;---;---\nx;5;6\n", "Name;A;B\n" + body + mark + "---;---;---\nx;5;6\n",
             rows + 2},
        };
        for (Case const& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << rows << " rows");
            FCJudgement plain = follow(c.plain, L";", false, true, kFCPlotColumn).judgement;
            FCJudgement marked = follow(c.marked, L";", false, true, kFCPlotColumn).judgement;
            EXPECT_EQ(plain.found.fault, kFCFaultStrayLines);
            EXPECT_EQ(marked.found.fault, plain.found.fault);
            EXPECT_EQ(marked.found.line, c.line);
            EXPECT_EQ(plain.found.line, c.line);
            EXPECT_EQ(marked.found.sample, plain.found.sample);
            ASSERT_GT(marked.best.editCount, 0);
            ASSERT_EQ(marked.best.editCount, plain.best.editCount);
            for (int e = 0; e < plain.best.editCount; ++e) {
                EXPECT_EQ(marked.best.edits[e].kind, plain.best.edits[e].kind);
                EXPECT_EQ(marked.best.edits[e].line, plain.best.edits[e].line);
                EXPECT_EQ(marked.best.edits[e].count, plain.best.edits[e].count);
            }
            // The line editor: the marked text edited is the plain one
            // edited, marks before the first line aside.
            auto edited = [&](std::string const& bytes) {
                ZBStringW text;
                text.setUTF8(bytes.data(), static_cast<int>(bytes.size()));
                FCReading const& o = marked.best.options;
                ZBStringW out = fcEditedText(text, marked.best.edits, marked.best.editCount, o.delimiters, o.merge);
                return std::wstring(out.getChars(), size_t(out.getLength()));
            };
            std::wstring fromMarked = edited(c.marked);
            while (!fromMarked.empty() && fromMarked[0] == L'\uFEFF')
                fromMarked.erase(0, 1);
            EXPECT_EQ(fromMarked, edited(c.plain));
            EXPECT_EQ(fromMarked.find(L"\uFEFF"), std::wstring::npos);
        }
    }
}

namespace {

// The numbers of text read with reading, in the order of their lines and
// columns.
std::vector<double> numbersOf(std::wstring const& text, FCReading const& reading)
{
    FCRawSheet sheet;
    sheet.parser.setSeparators(reading.decimalSeparator, reading.thousandsSeparator);
    sheet.loadText(text.c_str(), text.size() * sizeof(wchar_t), reading.delimiters, reading.merge, true, false, false,
                   nullptr);
    std::vector<double> numbers;
    for (int r = 0; r < sheet.rowCount; ++r) {
        for (int c = 0; c < sheet.storedCells(r); ++c) {
            if (sheet.cellAt(r, c)->kind == kFCCellNumber)
                numbers.push_back(sheet.cellAt(r, c)->value);
        }
    }
    return numbers;
}

bool advisesEdit(FCJudgement const& j, int32_t kind)
{
    for (int i = 0; i < j.best.editCount; ++i) {
        if (j.best.edits[i].kind == kind)
            return true;
    }
    return false;
}

// Whether the judgement names an edit of kind beside the reading as drawn.
bool namesEdit(FCJudgement const& j, int32_t kind)
{
    for (int i = 0; i < j.namedCount; ++i) {
        if (j.named[i].kind == kind)
            return true;
    }
    return false;
}

} // namespace

// What the first lines show of the table's columns (a column empty, one
// that numbers the lines, a first line a cell short) is advised only where
// every line of the text shows it: a column filled from any line on, an
// index broken at any line, a line as wide as a short first line anywhere
// keep the advice from moving or dropping a value. Where every line shows
// it, it is named at every length, beside the reading as drawn.
TEST(ReadingJudge, WhatTheFirstLinesShowOfColumnsEveryLineMustShow)
{
    enum Kind { kLateColumn, kUntitledLateColumn, kBrokenIndex, kIndex, kNarrowLine, kShortHeader };
    auto table = [](Kind kind, int lines, int at) {
        std::wstring text = kind == kLateColumn           ? L"Month;Forecast;Actual\n"
                            : kind == kUntitledLateColumn ? L"Month;;Actual\n"
                            : kind == kBrokenIndex || kind == kIndex ? L";Month;Actual\n"
                                                                     : L"Sales;Stores\n";
        for (int i = 0; i < lines; ++i) {
            std::wstring month = L"M" + std::to_wstring(i);
            std::wstring value = std::to_wstring(200 + (i * 37) % 700);
            std::wstring other = std::to_wstring(10 + i % 9);
            switch (kind) {
            case kLateColumn:
            case kUntitledLateColumn:
                text += month + L";" + (i >= at ? other : L"") + L";" + value + L"\n";
                break;
            case kBrokenIndex:
            case kIndex:
                text += std::to_wstring(kind == kBrokenIndex && i == at ? 7 : i) + L";" + month + L";" + value + L"\n";
                break;
            case kNarrowLine:
            case kShortHeader:
                text += month + L";" + value + (kind == kNarrowLine && i == at ? L"" : L";" + other) + L"\n";
                break;
            }
        }
        return text;
    };
    for (int lines : {5, 45, 2000}) {
        for (int at : {0, 3, 41, 44, lines - 1}) {
            if (at >= lines)
                continue;
            for (Kind kind : {kLateColumn, kUntitledLateColumn, kBrokenIndex, kIndex, kNarrowLine, kShortHeader}) {
                SCOPED_TRACE(std::to_string(lines) + " lines, line " + std::to_string(at + 2) + ", kind "
                             + std::to_string(kind));
                std::wstring text = table(kind, lines, at);
                FCReading run = semicolons();
                run.seriesInRows = false;
                FCJudgement j = judge(text, run);
                FCReading next = advised(run, j);
                // An index removed takes numbers away, a title shifted
                // moves every title: named at every length, never advised.
                if (kind == kIndex || kind == kShortHeader) {
                    EXPECT_TRUE(namesEdit(j, kind == kIndex ? kFCEditDropColumn : kFCEditShiftHeader));
                    EXPECT_FALSE(j.advises());
                    continue;
                }
                EXPECT_FALSE(advisesEdit(j, kFCEditShiftHeader));
                // Every number of the text is one of the advised run's.
                ZBStringW edited = fcEditedText(ZBStringW(text.c_str()), j.best.edits, j.best.editCount,
                                                next.delimiters, next.merge);
                EXPECT_EQ(numbersOf(std::wstring(edited.getChars(), size_t(edited.getLength())), next),
                          numbersOf(text, next));
            }
        }
    }
}

namespace {

// The cells of a text as the loader reads it with delimiters and merge:
// each line's cells' texts in their order, empty ones too, its trailing
// empty cells left out.
std::vector<std::vector<std::wstring>> loadedCells(std::wstring const& text, std::wstring const& delimiters, bool merge)
{
    FCRawSheet sheet;
    std::vector<std::vector<std::wstring>> lines;
    if (!sheet.loadText(text.c_str(), text.size() * sizeof(wchar_t), ZBStringW(delimiters.c_str()), merge, true, false,
                        false))
        return lines;
    for (int r = 0; r < sheet.rowCount; ++r) {
        std::vector<std::wstring> cells;
        for (int c = 0; c < sheet.storedCells(r); ++c) {
            FCRawSheet::Cell::ShortChars buffer;
            cells.push_back(sheet.cellAt(r, c)->textChars(buffer));
        }
        while (!cells.empty() && cells.back().empty())
            cells.pop_back();
        lines.push_back(cells);
    }
    return lines;
}

} // namespace

// The edit that removes a column takes from every line the cell the loader
// reads in that column, whatever the line holds (empty fields, runs of
// delimiters with merge or without, a delimiter at either end, spaces
// around cells): generated lines for every delimiter and merge setting.
TEST(ReadingJudge, ARemovedColumnIsTheCellTheLoaderReadsThere)
{
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    wchar_t const* pieces[] = {L"North", L"12", L"1,5", L"a b", L"", L" 7 ", L"x;y", L"\"q\"", L"-"};
    for (std::wstring delimiters : {L";", L",", L"\t", L" ", L";,"}) {
        for (bool merge : {false, true}) {
            for (int round = 0; round < 300; ++round) {
                // A line of cells apart by one delimiter or a run of them.
                std::wstring line;
                int cells = 1 + int(next(6));
                if (next(4) == 0)
                    line += delimiters[0];
                for (int k = 0; k < cells; ++k) {
                    if (k > 0) {
                        int run = next(4) == 0 ? 2 : 1;
                        for (int d = 0; d < run; ++d)
                            line += delimiters[next(uint32_t(delimiters.size()))];
                    }
                    line += pieces[next(sizeof pieces / sizeof *pieces)];
                }
                if (next(4) == 0)
                    line += delimiters[0];
                // Below a first line wider than any of them.
                std::wstring text = L"H1";
                for (int k = 2; k <= 9; ++k)
                    text += delimiters[0] + (L"H" + std::to_wstring(k));
                text += L"\n" + line + L"\n";
                std::vector<std::vector<std::wstring>> before = loadedCells(text, delimiters, merge);
                if (before.size() != 2)
                    continue; // a line of nothing but delimiters: no row
                for (int column = 1; column <= int(before[1].size()); ++column) {
                    FCTextEdit drop;
                    drop.kind = kFCEditDropColumn;
                    drop.column = column;
                    ZBStringW edited = fcEditedText(ZBStringW(text.c_str()), &drop, 1, ZBStringW(delimiters.c_str()),
                                                    merge);
                    std::vector<std::vector<std::wstring>> after =
                        loadedCells(std::wstring(edited.getChars(), size_t(edited.getLength())), delimiters, merge);
                    std::vector<std::wstring> expected = before[1];
                    expected.erase(expected.begin() + (column - 1));
                    while (!expected.empty() && expected.back().empty())
                        expected.pop_back();
                    // (A line left empty ends the table.)
                    ASSERT_EQ(after.size(), expected.empty() ? 1u : 2u);
                    EXPECT_EQ(after.size() > 1 ? after[1] : expected, expected)
                        << "line '" << ZBStringA(ZBStringW(line.c_str())).getChars() << "', merge " << merge
                        << ", column " << column;
                }
            }
        }
    }
}
