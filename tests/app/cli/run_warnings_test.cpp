// The warnings on data the command line reads into a wrong chart: each
// common table read wrong gives its whole line, and the line is true: the
// chart as read is the one it describes, and the option it names reads
// the chart the table was meant to give, without a warning. The tables
// read right give none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cli/cmd_line.h"
#include "app/cli/gen_run.h"
#include "app/cli/run_warnings.h"
#include "base/narrow_string.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_notes.h"
#include "chart/document/data_source.h"
#include "chart/document/data_values.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "export/svg/svg_check.h"
#include "program_fixtures.h"
#include "support/render_compare.h"

namespace {

std::string narrow(ZBStringW const& text)
{
    return ZBStringA(text).getChars();
}

// A number as a description shows it: "-" for a missing value.
std::string shownValue(FCDataValues::Value const& value)
{
    if (value.missing)
        return "-";
    char text[32];
    snprintf(text, sizeof text, "%.15g", value.value);
    return text;
}

// The chart a command line reads from its data, with a bundled style (a
// name in samples/, or none for the default chart): the warning's text
// and what the chart shows, "categories | title: values | ...", a value
// of an XY or bubble series written x:y (x:y:size).
struct ReadChart {
    std::string warning;
    std::string shown;
    bool ok = false;

    ReadChart(std::string const& style, std::vector<std::wstring> const& args)
    {
        FCChartArea* area = nullptr;
        if (style.empty()) {
            area = new FCChartArea();
        } else {
            std::string path = KLV_SOURCE_DIR "/samples/" + style + ".kcs";
            if (fcGenLoadStyle(ZBStringW(path.c_str()), ZBStringW(), &area) != 0)
                return;
        }
        FCGenCmdLine record;
        FCRawSheet sheet;
        FCDataNote note;
        int status = 0;
        if (zbParseArgs(record, args).stop == kFCGenParseDone
            && fcGenImportData(record, sheet, area->style->plotAreaStyle, nullptr, &status, &note)) {
            warning = narrow(fcGenDataWarning(record, note, *area->style));
            FCRSDataSource source;
            source.buildRefs(&sheet, area->style);
            // The data as the plots take it: categories numbered where
            // none has a name, X values and sizes that a series lacks.
            FCData data;
            data.setFromDataSource(&source, &sheet, false);
            area->assignSeriesToPlots(data.series.count, &data);
            data.prepareForPlots(area->style->plotAreaStyle);
            describe(data);
            ok = true;
        }
        delete area;
    }

    void describe(FCData const& data)
    {
        for (int i = 0; i < data.categories.Count(); ++i)
            shown += (i ? "," : "") + narrow(data.categories[i]);
        for (int s = 0; s < data.series.count; ++s) {
            FCDataSeries const* series = data.series.data[s];
            shown += " | " + narrow(series->caption) + ":";
            for (int i = 0; i < series->y.values.count; ++i) {
                shown += i ? "," : " ";
                if (i < series->x.values.count)
                    shown += shownValue(series->x.values.data[i]) + ":";
                shown += shownValue(series->y.values.data[i]);
                if (i < series->z.values.count)
                    shown += ":" + shownValue(series->z.values.data[i]);
            }
        }
    }
};

// Pixels of a strong colour (a series', not the greys and black of the
// plot, its grid and its texts) left of x.
int colouredPixels(RgbPicture const& picture, int right)
{
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < right && x < picture.width; ++x) {
            unsigned char const* p = picture.at(x, y);
            int high = std::max(p[0], std::max(p[1], p[2]));
            int low = std::min(p[0], std::min(p[1], p[2]));
            count += high - low > 60;
        }
    }
    return count;
}

std::vector<std::wstring> withArgs(std::vector<std::wstring> args, std::vector<std::wstring> const& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

} // namespace

// Each table read wrong: the warning, the chart as read, and where an
// option reads it, the option's chart. The chart as read is what the
// warning says of it; the option's is the one the table was meant to give.
TEST(DataWarnings, TablesReadWrongNameTheirCauseAndTheOptionThatReadsThem)
{
    struct Case {
        char const* name;
        std::string style;
        std::vector<std::wstring> args;
        std::string warning;
        std::string asRead;                  // the chart the run makes
        std::vector<std::wstring> reading;   // the options the warning names; none when no option reads it
        std::string meant;                   // the chart with them
    } const cases[] = {
        // Years as the title line of a table without one.
        {"years as the title row", "column-labels", {L"-n", L"2021;2022;2023\\n10;20;30"},
         "years such as 2021 are read as numbers, so the first row is taken for values: -tr true reads it as titles",
         "1,2,3 | Series 1: 2021,2022,2023 | Series 2: 10,20,30", {L"-tr", L"true"},
         "2021,2022,2023 | : 10,20,30"},
        {"years down the first column of a line chart", "line", {L"-n", L"2023;10;20\\n2024;30;40"},
         "years such as 2023 are read as numbers, so the first column is taken for values: -tc true reads it as "
         "titles",
         "1,2,3 | Series 1: 2023,10,20 | Series 2: 2024,30,40", {L"-tc", L"true"}, "1,2 | 2023: 10,20 | 2024: 30,40"},
        {"years as the title row, series in columns", "line", {L"-sc", L"-n", L"2023;2024\\n10;20\\n30;40"},
         "years such as 2023 are read as numbers, so the first row is taken for values: -tr true reads it as titles",
         "1,2,3 | Series 1: 2023,10,30 | Series 2: 2024,20,40", {L"-tr", L"true"}, "1,2 | 2023: 10,30 | 2024: 20,40"},
        {"a pie titled by a year", "pie", {L"-n", L"2023;10;20;30"},
         "years such as 2023 are read as numbers, so the first column is taken for values: -tc true reads it as "
         "titles",
         "1,2,3,4 | Series 1: 2023,10,20,30", {L"-tc", L"true"}, "1,2,3 | 2023: 10,20,30"},

        // Titles that start with a number and go on in words.
        {"quarters after the year", "", {L"-n", L"Region;2023 Q1;2023 Q2;2023 Q3\\nNorth;10;20;30\\nSouth;5;6;7"},
         "cells such as '2023 Q1' are read as the number they start with (as 2023), so the first row is taken for "
         "values: -tr true reads it as titles",
         "1,2,3 | Region: 2023,2023,2023 | North: 10,20,30 | South: 5,6,7", {L"-tr", L"true"},
         "2023 Q1,2023 Q2,2023 Q3 | North: 10,20,30 | South: 5,6,7"},
        {"months counted down the first column", "", {L"-sc", L"-n", L"Term;Rate\\n12 months;1.5\\n24 months;2"},
         "cells such as '12 months' are read as the number they start with (as 12), so the first column is taken "
         "for values: -tc true reads it as titles",
         "1,2 | Term: 12,24 | Rate: 1.5,2", {L"-tc", L"true"}, "12 months,24 months | Rate: 1.5,2"},
        {"ranks", "", {L"-n", L"Player;1st;2nd\\nAnn;90;80"},
         "cells such as '1st' are read as the number they start with (as 1), so the first row is taken for values: "
         "-tr true reads it as titles",
         "1,2 | Player: 1,2 | Ann: 90,80", {L"-tr", L"true"}, "1st,2nd | Ann: 90,80"},

        // Empty lines before or inside the table.
        {"an empty line inside", "", {L"-n", L"Region;Jan;Feb;Mar\\nNorth;1.5;1500;2.75\\n\\nSouth;95;101;99"},
         "line 3 of the data of -n is empty, which is read as an empty series (no option reads it: remove the empty "
         "line)",
         "Jan,Feb,Mar | North: 1.5,1500,2.75 | : -,-,- | South: 95,101,99", {}, ""},
        {"an empty line inside, series in columns", "line",
         {L"-sc", L"-n", L"Month;North;South\\nJan;1;2\\n\\nFeb;3;4"},
         "line 3 of the data of -n is empty, which is read as an empty category (no option reads it: remove the "
         "empty line)",
         "Jan,,Feb | North: 1,-,3 | South: 2,-,4", {}, ""},
        {"two empty lines", "", {L"-n", L"Region;Jan\\nNorth;1\\n\\n;\\nSouth;2"},
         "2 lines of the data of -n are empty, the first line 3, which are read as empty series (no option reads "
         "them: remove the empty lines)",
         "Jan | North: 1 | : - | : - | South: 2", {}, ""},
        {"an empty first line", "", {L"-n", L"\\nRegion;Jan;Feb\\nNorth;1;2"},
         "the first line of the data of -n is empty, which is read as the first row of the table (no option reads "
         "it: remove the empty lines)",
         "1,2 | Region: 0,0 | North: 1,2", {}, ""},

        // A table separated by spaces.
        {"numbers separated by spaces", "", {L"-n", L"1.5 1500 2.75\\n95 101 99"},
         "every line of the data of -n is one field, though each holds spaces: the delimiter is ';', and a space "
         "inside a number is passed over, so '1.5 1500 2.75' reads as 1.515002 (-d ' ' splits the fields at spaces)",
         "1 | Series 1: 1.515002 | Series 2: 9510199", {L"-d", L" "},
         "1,2,3 | Series 1: 1.5,1500,2.75 | Series 2: 95,101,99"},
        {"words and numbers separated by spaces", "",
         {L"-n", L"Region Jan Feb Mar\\nNorth 1.5 1500 2.75\\nSouth 95 101 99"},
         "every line of the data of -n is one field, though each holds spaces: the delimiter is ';', so 'North 1.5 "
         "1500 2.75' is read as one title and the chart has no values (-d ' ' splits the fields at spaces)",
         "", {L"-d", L" "},
         "Jan,Feb,Mar | North: 1.5,1500,2.75 | South: 95,101,99"},
        {"columns aligned by spaces", "", {L"-d", L",", L"-n", L"Region  Jan  Feb\\nNorth  12  34\\nSouth  7  9"},
         "every line of the data of -n is one field, though each holds spaces: the delimiter is ',', so 'North  12  "
         "34' is read as one title and the chart has no values (-d ' ' -m true splits the fields at runs of spaces)",
         "", {L"-d", L" ", L"-m", L"true"}, "Jan,Feb | North: 12,34 | South: 7,9"},
        {"a title row and numbers separated by spaces", "", {L"-n", L"Jan Feb Mar\\n1.5 1500 2.75\\n95 101 99"},
         "every line of the data of -n is one field, though each holds spaces: the delimiter is ';', and a space "
         "inside a number is passed over, so '1.5 1500 2.75' reads as 1.515002 (-d ' ' splits the fields at spaces)",
         "Jan Feb Mar | Series 1: 1.515002 | Series 2: 9510199", {L"-d", L" "},
         "Jan,Feb,Mar | Series 1: 1.5,1500,2.75 | Series 2: 95,101,99"},

        // The lines of an XY or bubble chart that leave a series incomplete.
        {"an XY table of one X and two Y", "xy", {L"-sc", L"-n", L"x;A;B\\n10;2;3\\n20;4;6"},
         "an XY chart takes two columns per series, its X values and its Y values, and the data of -n has 3 columns "
         "of values: the last one ('B') is drawn as Y values at X = 1, 2, 3, ... (no option reads it: give every "
         "series a column of X values before its Y values)",
         "1,2 | x: 10:2,20:4 | B: 1:3,2:6", {}, ""},
        {"a bubble table of four", "bubble", {L"-n", L"X;10;20\\nY;3;4\\nS;5;6\\nX2;7;8"},
         "a bubble chart takes three rows per series, its X values, Y values and sizes, and the data of -n has 4 "
         "rows of values: the last one ('X2') is drawn as Y values at X = 1, 2, 3, ... with sizes 1, 2, 3, ... (no "
         "option reads it: give every series its three rows)",
         "1,2 | X: 10:3:5,20:4:6 | X2: 1:7:1,2:8:2", {}, ""},
        {"a bubble table of five", "bubble", {L"-sc", L"-n", L"X;Y;S;X2;Y2\\n10;3;5;7;8\\n20;4;6;9;9"},
         "a bubble chart takes three columns per series, its X values, Y values and sizes, and the data of -n has 5 "
         "columns of values: the last two ('X2') are drawn as X and Y values with sizes 1, 2, 3, ... (no option "
         "reads it: give every series its three columns)",
         "1,2 | X: 10:3:5,20:4:6 | X2: 7:8:1,9:9:2", {}, ""},

        // An area chart of one category.
        {"an area of one category", "area", {L"-n", L"R;x\\nA;42"},
         "the data of -n holds one category, and an area runs from one category to the next: the area chart draws "
         "no area (no option reads it: an area needs two categories or more)",
         "x | A: 42", {}, ""},
        {"areas of one category", "area", {L"-n", L"Region;Total\\nNorth;42\\nSouth;40"},
         "the data of -n holds one category, and an area runs from one category to the next: the area chart draws "
         "no area (-sc reads its 2 rows as categories)",
         "Total | North: 42 | South: 40", {L"-sc"}, "North,South | Total: 42,40"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ReadChart read(c.style, c.args);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.warning, c.warning);
        EXPECT_EQ(read.shown, c.asRead);
        if (c.reading.empty())
            continue;
        ReadChart meant(c.style, withArgs(c.args, c.reading));
        ASSERT_TRUE(meant.ok);
        EXPECT_EQ(meant.warning, "");
        EXPECT_EQ(meant.shown, c.meant);
    }
}

// Tables read right, among them the near misses of the tables above: no
// warning.
TEST(DataWarnings, TablesReadRightGiveNone)
{
    struct Case {
        std::string style;
        std::vector<std::wstring> args;
    } const cases[] = {
        {"", {L"-n", L"Region;Jan;Feb;Mar\\nNorth;120;132;141\\nSouth;95;101;99"}},
        {"", {L"-sc", L"-tc", L"true", L"-n", L"Year;North;South\\n2023;10;20\\n2024;30;40"}},
        {"", {L"-n", L"Region;Q1 2023;Q2 2023\\nNorth;1;2"}},
        {"", {L"-sc", L"-n", L"Month;Sales\\n2024-01;5\\n2024-02;6"}},
        {"", {L"-sc", L"-n", L"Day;Open\\n2024-01-02;10\\n2024-01-03;11"}},
        {"", {L"-n", L"Region;Jan;Feb\\nNorth;1 500;2 300\\nSouth;950;1 020"}},
        {"", {L"-n", L"1 500\\n2 300\\n12 000"}},
        {"", {L"-n", L"10;20;30\\n40;50;60"}},
        {"", {L"-n", L"2001;2002;2003\\n2010;2011;2012"}},
        {"", {L"-n", L"2021;2022;2023"}},
        {"pie", {L"-n", L"2000;500;800"}},
        {"", {L"-n", L"North;12 kg;15 kg\\nSouth;10 kg;11 kg"}},
        {"", {L"-n", L"Region;Jan\\nNorth;1\\n\\n\\n"}},
        {"xy", {L"-sc", L"-n", L"Year;Sales\\n2019;5\\n2020;7\\n2021;6"}},
        {"xy", {L"-sc", L"-n", L"x;A;x;B\\n1;2;1;3\\n2;4;2;5"}},
        {"xy", {L"-sc", L"-n", L"Sales\\n3\\n5"}},
        {"bubble", {L"-sc", L"-n", L"X;Y;S\\n1;2;3\\n2;3;4"}},
        {"area", {L"-n", L"R;x;y\\nA;42;43"}},
        {"column", {L"-n", L"R;x\\nA;42"}},
    };
    for (Case const& c : cases) {
        ReadChart read(c.style, c.args);
        ASSERT_TRUE(read.ok) << narrow(ZBStringW(c.args.back().c_str()));
        EXPECT_EQ(read.warning, "") << narrow(ZBStringW(c.args.back().c_str()));
    }

    // The import reads the area option of the chart's area plot: areas that
    // close half a category beyond their values draw one category.
    for (bool option : {false, true}) {
        FCPlotAreaStyle plots;
        FCPlotZoneStyle* zone = new FCPlotZoneStyle(&plots);
        zone->areaOption = option;
        ASSERT_TRUE(plots.plotStyles.append(zone));
        FCGenCmdLine record;
        ASSERT_EQ(zbParseArgs(record, {L"-n", L"R;x\\nA;42"}).stop, kFCGenParseDone);
        FCRawSheet sheet;
        FCDataNote note;
        int status = 0;
        ASSERT_TRUE(fcGenImportData(record, sheet, &plots, nullptr, &status, &note));
        EXPECT_EQ(note.kind, option ? kFCDataNoteNone : kFCDataNoteOneCategory);
    }
}

// An area chart of one category draws no area with the bundled area
// styles, as its warning and the README say, in our picture and in
// rsvg-convert's drawing of our SVG document; two categories draw one. The
// legend, right of the plot, keeps its sample either way.
TEST(DataWarnings, AnAreaOfOneCategoryDrawsNoArea)
{
    TestInstall home;
    ZBTempDir work;
    struct Case {
        char const* style;
        char const* data;
        bool drawn;
    } const cases[] = {
        {"area", "R;x\\nA;42", false},
        {"area-percent", "R;x\\nA;42\\nB;40", false},
        {"area", "R;x;y\\nA;42;43", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.data);
        for (char const* format : {"png", "svg"}) {
            std::string style = KLV_SOURCE_DIR "/samples/" + std::string(c.style) + ".kcs";
            ZBCommandResult run = zbRunProgram(home.path(), {"-s", style, "--animate", "false", "--width", "640",
                                                             "--height", "480", "-n", c.data, "-o",
                                                             work.file("c." + std::string(format))});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err.find("draws no area") != std::string::npos, !c.drawn) << run.err;
        }
        EXPECT_EQ(svgCheck(work.read("c.svg")).problems, "ok");
        RgbPicture ours = zbReadPngFile(work.file("c.png"));
        ASSERT_TRUE(ours.ok()) << ours.error;
        RgbPicture svg = zbRenderSvg(work.file("c.svg"), ours.width, ours.height);
        ASSERT_TRUE(svg.ok()) << svg.error;
        // The plot ends left of 85 % of the width, where the legend starts.
        int plotRight = ours.width * 85 / 100;
        for (RgbPicture const* picture : {&ours, &svg}) {
            int coloured = colouredPixels(*picture, plotRight);
            if (c.drawn)
                EXPECT_GT(coloured, ours.width * ours.height / 4);
            else
                EXPECT_EQ(coloured, 0);
            EXPECT_GT(colouredPixels(*picture, picture->width), coloured) << "no legend sample";
        }
    }
}
