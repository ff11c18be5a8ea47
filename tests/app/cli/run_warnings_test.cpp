// The warnings on data the command line reads into a wrong chart: each
// common table read wrong gives its whole line, and the line is true: the
// chart as read is the one it describes, and the option it names reads
// the chart the table was meant to give, without a warning. The tables
// read right give none.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

    // input: standard input of a run without a data file or -n.
    ReadChart(std::string const& style, std::vector<std::wstring> const& args, FILE* input = nullptr)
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
            && fcGenImportData(record, sheet, area->style->plotAreaStyle, input, &status, &note)) {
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

        // A first line of titles taken for values: its last cell a number
        // written otherwise (a bound, a range, a percentage), or empty.
        {"age bands ending in a bound", "", {L"-n", L"Age;0-17;18-64;65+\\nNorth;10;20;30\\nSouth;5;6;7"},
         "cells such as '65+' are read as the number they start with (as 65), so the first row is taken for values: "
         "-tr true reads it as titles",
         "1,2,3 | Age: 0,0,65 | North: 10,20,30 | South: 5,6,7", {L"-tr", L"true"},
         "0-17,18-64,65+ | North: 10,20,30 | South: 5,6,7"},
        {"age bands in words", "", {L"-n", L"Age;Under 18;18-64;65+\\nNorth;10;20;30"},
         "cells such as '65+' are read as the number they start with (as 65), so the first row is taken for values: "
         "-tr true reads it as titles",
         "1,2,3 | Age: 0,0,65 | North: 10,20,30", {L"-tr", L"true"}, "Under 18,18-64,65+ | North: 10,20,30"},
        {"ranges and bounds", "", {L"-n", L"Range;<5;5-10;>10\\nNorth;10;20;30"},
         "cells such as '>10' are read as numbers (as 10), so the first row is taken for values: -tr true reads it "
         "as titles",
         "1,2,3 | Range: 5,40299,10 | North: 10,20,30", {L"-tr", L"true"}, "<5,5-10,>10 | North: 10,20,30"},
        {"percentage ranges", "", {L"-n", L"Score;10-20%%;20-30%%;30-40%%\\nNorth;10;20;30"},
         "cells such as '30-40%' are read as the number they start with (as 30), so the first row is taken for "
         "values: -tr true reads it as titles",
         "1,2,3 | Score: 10,20,30 | North: 10,20,30", {L"-tr", L"true"}, "10-20%,20-30%,30-40% | North: 10,20,30"},
        {"age bands down the first column", "", {L"-sc", L"-n", L"Age;North;South\\n0-17;10;5\\n18-64;20;6\\n65+;30;7"},
         "cells such as '65+' are read as the number they start with (as 65), so the first column is taken for "
         "values: -tc true reads it as titles",
         "1,2,3 | Age: 0,0,65 | North: 10,20,30 | South: 5,6,7", {L"-tc", L"true"},
         "0-17,18-64,65+ | North: 10,20,30 | South: 5,6,7"},
        {"a first row a cell short", "", {L"-n", L"Region;Jan;Feb;Mar\\nNorth;10;20;30;40\\nSouth;5;6;7;8"},
         "the first row of the data of -n ends with an empty cell where the rows below it hold values, so it is "
         "taken for values, though it holds titles such as 'Jan': -tr true reads it as titles (a first row of titles "
         "over the columns after the first begins with ';')",
         "1,2,3,4 | Region: 0,0,0,- | North: 10,20,30,40 | South: 5,6,7,8", {L"-tr", L"true"},
         "Jan,Feb,Mar, | North: 10,20,30,40 | South: 5,6,7,8"},
        {"a last line without its title", "line", {L"-sc", L"-n", L"Month;North;South\\nJan;1;2\\nFeb;3;4\\n;5;6"},
         "the last line of the data of -n starts with an empty cell, so the first column is taken for values, though "
         "it holds titles such as 'Jan': -tc true reads it as titles",
         "1,2,3 | Month: 0,0,- | North: 1,3,5 | South: 2,4,6", {L"-tc", L"true"}, "Jan,Feb, | North: 1,3,5 | South: 2,4,6"},

        // Years as the title line of a table without one, over readings in
        // the thousands.
        {"years down the first column over thousands", "line", {L"-sc", L"-n", L"2021;1500\\n2022;2500\\n2023;2100"},
         "years such as 2021 are read as numbers, so the first column is taken for values: -tc true reads it as "
         "titles",
         "1,2,3 | Series 1: 2021,2022,2023 | Series 2: 1500,2500,2100", {L"-tc", L"true"},
         "2021,2022,2023 | : 1500,2500,2100"},
        {"years over thousands", "", {L"-n", L"2019;2020;2021;2022\\n1200;1350;1280;1410"},
         "years such as 2019 are read as numbers, so the first row is taken for values: -tr true reads it as titles",
         "1,2,3,4 | Series 1: 2019,2020,2021,2022 | Series 2: 1200,1350,1280,1410", {L"-tr", L"true"},
         "2019,2020,2021,2022 | : 1200,1350,1280,1410"},

        // Tables the chart kind draws otherwise than they read.
        {"a stock table of six prices", "stock",
         {L"-sc", L"-d", L",", L"-n",
          L"Date,Open,High,Low,Close,Adj Close,Volume\\n2024-01-02,100,105,99,104,103.5,1000000\\n"
          L"2024-01-03,104,106,101,102,101.5,900000"},
         "a stock chart takes its first series as the opening prices and its last as the closing prices, the highs "
         "and lows from all of them, and the data of -n has 6 series: 'Open' is taken as the open and 'Volume' as "
         "the close (no option reads it: give the chart the four series open, high, low and close, in this order)",
         "2024-01-02,2024-01-03 | Open: 100,104 | High: 105,106 | Low: 99,101 | Close: 104,102 | Adj Close: "
         "103.5,101.5 | Volume: 1000000,900000",
         {}, ""},
        {"a stock table of one price", "stock", {L"-sc", L"-n", L"Day;Close\\nMon;10\\nTue;12"},
         "a stock chart takes its first series as the opening prices and its last as the closing prices, the highs "
         "and lows from all of them, and the data of -n has 1 series: its one series draws no day, as a day takes "
         "two series at least (no option reads it: give the chart the four series open, high, low and close, in "
         "this order)",
         "Mon,Tue | Close: 10,12", {}, ""},
        {"stock days read as series", "stock", {L"-n", L"Day;Open;High;Low;Close\\nMon;1;3;0;2\\nTue;2;4;1;3"},
         "a stock chart takes its first series as the opening prices and its last as the closing prices, the highs "
         "and lows from all of them, and the data of -n has 2 series: 'Mon' is taken as the open and 'Tue' as the "
         "close (-sc reads its 4 columns as the four series)",
         "Open,High,Low,Close | Mon: 1,3,0,2 | Tue: 2,4,1,3", {L"-sc"},
         "Mon,Tue | Open: 1,2 | High: 3,4 | Low: 0,1 | Close: 2,3"},
        {"stock prices in rows read as days", "stock",
         {L"-sc", L"-n", L"Day;Mon;Tue;Wed\\nOpen;1;2;3\\nHigh;3;4;5\\nLow;0;1;2\\nClose;2;3;4"},
         "a stock chart takes its first series as the opening prices and its last as the closing prices, the highs "
         "and lows from all of them, and the data of -n has 3 series: 'Mon' is taken as the open and 'Wed' as the "
         "close (-sr reads its 4 rows as the four series)",
         "Open,High,Low,Close | Mon: 1,3,0,2 | Tue: 2,4,1,3 | Wed: 3,5,2,4", {L"-sr"},
         "Mon,Tue,Wed | Open: 1,2,3 | High: 3,4,5 | Low: 0,1,2 | Close: 2,3,4"},
        {"a pie of a negative value", "pie", {L"-n", L"Product;A;B;C\\nUnits;10;-5;20"},
         "a pie draws each value as a slice of its size, so negative values such as '-5' are drawn as slices of "
         "their size (as 5; no option reads them as negative)",
         "A,B,C | Units: 10,-5,20", {}, ""},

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
        {"two empty lines", "", {L"-n", L"Region;Jan\\nNorth;1\\n\\n\\nSouth;2"},
         "2 lines of the data of -n are empty, the first line 3, which are read as empty series (no option reads "
         "them: remove the empty lines)",
         "Jan | North: 1 | : - | : - | South: 2", {}, ""},
        {"a line of empty fields", "", {L"-n", L"Region;Jan;Feb\\nNorth;1;2\\n;;\\nSouth;3;4"},
         "line 3 of the data of -n holds only empty fields, which is read as an empty series (no option reads it: "
         "remove the line)",
         "Jan,Feb | North: 1,2 | : -,- | South: 3,4", {}, ""},
        {"a line of spaces", "line", {L"-sc", L"-n", L"Month;North\\nJan;1\\n   \\nFeb;3"},
         "line 3 of the data of -n holds only white space, which is read as an empty category (no option reads "
         "it: remove the line)",
         "Jan,,Feb | North: 1,-,3", {}, ""},
        {"an empty line and one of empty fields", "", {L"-n", L"Region;Jan\\nNorth;1\\n\\n;\\nSouth;2"},
         "2 lines of the data of -n hold no value, the first line 3, which is empty, and they are read as empty "
         "series (no option reads them: remove those lines)",
         "Jan | North: 1 | : - | : - | South: 2", {}, ""},
        {"a first line of empty fields", "", {L"-n", L";;\\nRegion;Jan;Feb\\nNorth;1;2"},
         "the first line of the data of -n holds only empty fields, which is read as the first row of the table "
         "(no option reads it: remove the line)",
         "1,2 | Region: 0,0 | North: 1,2", {}, ""},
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
        {"a header of words over spaced numbers", "line", {L"-sc", L"-n", L"Month Sales\\n1 120\\n2 250\\n3 310\\n4 480"},
         "every line of the data of -n is one field, though each holds spaces: the delimiter is ';', and a space "
         "inside a number is passed over, so '1 120' reads as 1120 (-d ' ' splits the fields at spaces)",
         "1,2,3,4 | Month Sales: 1120,2250,3310,4480", {L"-d", L" "},
         "1,2,3,4 | Month: 1,2,3,4 | Sales: 120,250,310,480"},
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

        // XY and bubble tables laid out in columns, read in rows.
        {"XY pairs in columns", "xy", {L"-n", L"x;A;y;B\\n1;2;1;3\\n2;3;2;4\\n3;1;3;2"},
         "an XY chart takes two rows per series, its X values and its Y values, and the data of -n has 3 rows of "
         "values: the last one is drawn as Y values at X = 1, 2, 3, ... (-sc reads its 4 columns as 2 series)",
         "x,A,y,B | Series 1: 1:2,2:3,1:2,3:4 | Series 3: 1:3,2:1,3:3,4:2", {L"-sc"},
         "1,2,3 | x: 1:2,2:3,3:1 | y: 1:3,2:4,3:2"},
        {"XY pairs in rows", "xy", {L"-sc", L"-n", L"x;1;2;3\\nA;2;3;1\\ny;1;2;3\\nB;3;4;2"},
         "an XY chart takes two columns per series, its X values and its Y values, and the data of -n has 3 columns "
         "of values: the last one is drawn as Y values at X = 1, 2, 3, ... (-sr reads its 4 rows as 2 series)",
         "x,A,y,B | Series 1: 1:2,2:3,1:2,3:4 | Series 3: 1:3,2:1,3:3,4:2", {L"-sr"},
         "1,2,3 | x: 1:2,2:3,3:1 | y: 1:3,2:4,3:2"},
        {"the bundled bubble data", "bubble", {L"" KLV_SOURCE_DIR L"/samples/bubble.txt"},
         "a bubble chart takes three rows per series, its X values, Y values and sizes, and the data file "
         KLV_SOURCE_DIR "/samples/bubble.txt has 5 rows of values: the last two are drawn as X and Y values with "
         "sizes 1, 2, 3, ... (-sc reads its 6 columns as 2 series)",
         "North,North sales,North stores,South,South sales,South stores | Series 1: "
         "12:18:25,180:260:310,8:14:11,9:15:22,120:205:240,5:9:12 | Series 4: 31:40:1,420:455:2,22:17:3,28:35:4,"
         "330:370:5,10:16:6",
         {L"-sc"},
         "1,2,3,4,5 | North: 12:180:8,18:260:14,25:310:11,31:420:22,40:455:17 | South: "
         "9:120:5,15:205:9,22:240:12,28:330:10,35:370:16"},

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
        // Titles that hold digits, and first lines of values that hold a
        // word or a number written otherwise among numbers.
        {"", {L"-n", L"Age;18-24;25-34;35-44\\nNorth;10;20;30\\nSouth;5;6;7"}},
        {"", {L"-sc", L"-n", L"Quarter;Sales\\nQ1 2023;10\\nQ2 2023;12"}},
        {"", {L"-n", L"Product;Route 66 mug;Area 51 cap\\nUnits;120;80"}},
        {"", {L"-sc", L"-n", L"Product;Units\\nRoute 66 mug;120\\nArea 51 cap;80"}},
        {"", {L"-n", L"North;n/a;5;6\\nSouth;1;2;3"}},
        {"", {L"-n", L"North;1;2;\\nSouth;3;4;5"}},
        {"", {L"-n", L"North;5%%;7%%\\nSouth;1%%;2%%"}},
        {"", {L"-n", L"12 kg;15 kg\\n10 kg;11 kg"}},
        {"", {L"-n", L"Amount\\n1 500\\n2 300"}},
        // Years over values in the thousands with an empty corner or a
        // title row given, and readings that run in no steady step.
        {"", {L"-n", L";2021;2022;2023\\nNorth;1500;2500;2100"}},
        {"", {L"-tr", L"true", L"-n", L"Year;2021;2022;2023\\nNorth;1500;2500;2100"}},
        {"", {L"-sc", L"-n", L";North;South\\n2021;1500;1700\\n2022;2500;2600"}},
        {"line", {L"-sc", L"-n", L"1008;12.5\\n1010;13.0\\n1013;14.2\\n1017;15.1"}},
        {"", {L"-n", L"2001;2002;2003\\n2010;2011;2012"}},
        // The chart kinds' own shapes: four prices, positive slices, XY
        // and bubble series in columns.
        {"stock", {L"-sc", L"" KLV_SOURCE_DIR L"/samples/stock.txt"}},
        {"pie", {L"-n", L"Product;A;B;C\\nUnits;10;5;20"}},
        {"column", {L"-n", L"Product;A;B\\nProfit;10;-5"}},
        {"xy", {L"-sc", L"" KLV_SOURCE_DIR L"/samples/xy.txt"}},
        {"xy", {L"-sc", L"-n", L"x;A;y;B\\n1;2;1;3\\n2;3;2;4"}},
        {"bubble", {L"-sc", L"" KLV_SOURCE_DIR L"/samples/bubble.txt"}},
        {"pie", {L"" KLV_SOURCE_DIR L"/samples/pie.txt"}},
        {"", {L"" KLV_SOURCE_DIR L"/samples/sales.txt"}},
        {"", {L"" KLV_SOURCE_DIR L"/samples/quarters.txt"}},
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

// A byte-order mark before the data, as spreadsheet tools save "UTF-8"
// text, is passed over on every road the command line reads data by: the
// chart and the warning are those of the same text without it, among them
// tables whose first line is warned of.
TEST(DataWarnings, AByteOrderMarkChangesNothing)
{
    struct Case {
        std::string style;
        std::vector<std::wstring> options;
        std::string text;
    } const cases[] = {
        {"", {}, "Jan;Feb;Mar\n1;2;3\n"},
        {"", {}, "North;1;2;3\nSouth;3;4;5\n"},
        {"", {L"-sc"}, "Year;North;South\n2023;3;5\n2024;4;6\n"},
        {"", {}, "Region;2023;2024\nNorth;3;5\n"},
        {"", {}, "2021;2022;2023\n10;20;30\n"},
        {"line", {}, "2023;10;20\n2024;30;40\n"},
        {"line", {L"-sc"}, "2023;2024\n10;20\n30;40\n"},
        {"pie", {}, "2023;10;20;30\n"},
        {"", {}, "1990;2000;2010\n5.5;6;7\n"},
        {"line", {L"-sc"}, "2021;1500\n2022;2500\n2023;2100\n"},
        {"", {}, "2019;2020;2021;2022\n1200;1350;1280;1410\n"},
        {"", {}, "\nRegion;Jan;Feb\nNorth;1;2\n"},
        {"", {}, "Region;2023 Q1;2023 Q2\nNorth;1;2\n"},
        {"", {}, "Age;0-17;18-64;65+\nNorth;10;20;30\n"},
        {"", {}, "1.5 1500 2.75\n95 101 99\n"},
        {"", {}, ""},
    };
    ZBTempDir work;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        std::string const marked = "\xEF\xBB\xBF" + c.text;
        // The data option, its line feeds written as the option writes them.
        std::wstring option;
        for (char ch : c.text)
            option += ch == '\n' ? std::wstring(L"\\n") : std::wstring(1, wchar_t(ch));
        ReadChart plain(c.style, withArgs(c.options, {L"-n", option}));
        ReadChart withMark(c.style, withArgs(c.options, {L"-n", L"\uFEFF" + option}));
        EXPECT_EQ(withMark.ok, plain.ok);
        EXPECT_EQ(withMark.warning, plain.warning);
        EXPECT_EQ(withMark.shown, plain.shown);
        // A data file.
        std::wstring const file = zbWide(work.wide("data.txt"));
        ASSERT_TRUE(work.write("data.txt", c.text));
        ReadChart fromFile(c.style, withArgs(c.options, {file}));
        ASSERT_TRUE(work.write("data.txt", marked));
        ReadChart fromMarkedFile(c.style, withArgs(c.options, {file}));
        EXPECT_EQ(fromMarkedFile.ok, fromFile.ok);
        EXPECT_EQ(fromMarkedFile.warning, fromFile.warning);
        EXPECT_EQ(fromMarkedFile.shown, fromFile.shown);
        EXPECT_EQ(fromFile.shown, plain.shown);
        // Standard input.
        std::string const* texts[2] = {&c.text, &marked};
        ReadChart* read[2] = {nullptr, nullptr};
        for (int k = 0; k < 2; ++k) {
            FILE* input = tmpfile();
            ASSERT_NE(input, nullptr);
            fwrite(texts[k]->data(), 1, texts[k]->size(), input);
            rewind(input);
            read[k] = new ReadChart(c.style, c.options, input);
            fclose(input);
        }
        EXPECT_EQ(read[1]->ok, read[0]->ok);
        EXPECT_EQ(read[1]->warning, read[0]->warning);
        EXPECT_EQ(read[1]->shown, read[0]->shown);
        EXPECT_EQ(read[0]->shown, plain.shown);
        delete read[0];
        delete read[1];
    }
    // The mark is no character of the first cell: the first category and
    // the first series title read as written.
    ReadChart categories("", {L"-n", L"\uFEFFJan;Feb;Mar\\n1;2;3"});
    EXPECT_EQ(categories.shown, "Jan,Feb,Mar | Series 1: 1,2,3");
    ReadChart series("", {L"-n", L"\uFEFFNorth;1;2;3\\nSouth;3;4;5"});
    EXPECT_EQ(series.shown, "1,2,3 | North: 1,2,3 | South: 3,4,5");
    // The categories and series titles given as options pass it over too.
    ReadChart titled("", {L"-c", L"\uFEFFJan;Feb", L"-i", L"\uFEFFNorth", L"-n", L"1;2"});
    EXPECT_EQ(titled.shown, "Jan,Feb | North: 1,2");
    // Only at the start: a mark inside the text is a character of its cell.
    ReadChart inside("", {L"-n", L"Jan;\uFEFFFeb\\n1;2"});
    EXPECT_EQ(inside.shown, "Jan,\xEF\xBB\xBF" "Feb | Series 1: 1,2");
}

// A warning quotes a sample of at most some 40 characters of a cell, with
// "…" where it is cut, and shows control characters escaped, so that a
// line of megabytes gives a warning of one short line and no byte of the
// data reaches the terminal as a command.
TEST(DataWarnings, AWarningQuotesABoundedSample)
{
    std::wstring longLine;
    for (int i = 0; i < 20000; ++i)
        longLine += L"1.5 1500 2.75 ";
    std::wstring longWord(100000, L'w');
    struct Case {
        char const* name;
        std::vector<std::wstring> args;
        std::string quoted; // the sample as the warning quotes it
    } const cases[] = {
        {"a line of spaced numbers", {L"-n", longLine},
         "'1.5 1500 2.75 1.5 1500 2.75 1.5 1500 2.7\xE2\x80\xA6'"},
        {"a long word among the values", {L"-n", L"Region;a\\nNorth;" + longWord},
         "'" + std::string(40, 'w') + "\xE2\x80\xA6'"},
        {"forty characters whole", {L"-n", L"Region;a\\nNorth;" + std::wstring(40, L'v')},
         "'" + std::string(40, 'v') + "'"},
        {"terminal escapes", {L"-n", L"Region;a\\nNorth;x\x1b" L"c\x07y\x9b"}, "'x\\x1b" "c\\x07y\\x9b'"},
        {"a tab", {L"-d", L",", L"-n", L"Region,a\\nNorth,x\ty"}, "'x\\ty'"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ReadChart read("", c.args);
        ASSERT_TRUE(read.ok);
        EXPECT_NE(read.warning.find(c.quoted), std::string::npos) << read.warning;
        EXPECT_LT(read.warning.size(), 400u);
        for (char ch : read.warning)
            EXPECT_FALSE((ch >= 0 && ch < 0x20) || ch == 0x7F) << int(ch);
    }
}

// A pie draws a negative value as a slice of its size, as its warning and
// the README say: the slices of 10, -5 and 20 take a seventh, two sevenths
// and four sevenths of the pie's coloured area, in our picture and in
// rsvg-convert's drawing of our SVG document, as those of 10, 5 and 20 do.
TEST(DataWarnings, APieDrawsANegativeValueBySize)
{
    TestInstall home;
    ZBTempDir work;
    std::string const style = KLV_SOURCE_DIR "/samples/pie.kcs";
    for (char const* data : {"Product;A;B;C\\nUnits;10;-5;20", "Product;A;B;C\\nUnits;10;5;20"}) {
        SCOPED_TRACE(data);
        for (char const* format : {"png", "svg"}) {
            ZBCommandResult run = zbRunProgram(home.path(), {"-s", style, "--animate", "false", "--width", "400",
                                                             "--height", "300", "-n", data, "-o",
                                                             work.file("p." + std::string(format))});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err.find("drawn as slices of their size") != std::string::npos,
                      std::string(data).find('-') != std::string::npos)
                << run.err;
        }
        EXPECT_EQ(svgCheck(work.read("p.svg")).problems, "ok");
        RgbPicture ours = zbReadPngFile(work.file("p.png"));
        ASSERT_TRUE(ours.ok()) << ours.error;
        RgbPicture svg = zbRenderSvg(work.file("p.svg"), ours.width, ours.height);
        ASSERT_TRUE(svg.ok()) << svg.error;
        for (RgbPicture const* picture : {&ours, &svg}) {
            // The pixels of each strong colour left of the legend, which
            // stands beyond 85 % of the width.
            std::map<int, int> colours;
            for (int y = 0; y < picture->height; ++y) {
                for (int x = 0; x < picture->width * 85 / 100; ++x) {
                    unsigned char const* p = picture->at(x, y);
                    int high = std::max(p[0], std::max(p[1], p[2]));
                    int low = std::min(p[0], std::min(p[1], p[2]));
                    if (high - low > 60)
                        ++colours[(p[0] << 16) | (p[1] << 8) | p[2]];
                }
            }
            std::vector<int> counts;
            for (auto const& colour : colours)
                counts.push_back(colour.second);
            std::sort(counts.rbegin(), counts.rend());
            ASSERT_GE(counts.size(), 3u);
            double whole = counts[0] + counts[1] + counts[2];
            EXPECT_NEAR(counts[0] / whole, 4.0 / 7, 0.02);
            EXPECT_NEAR(counts[1] / whole, 2.0 / 7, 0.02);
            EXPECT_NEAR(counts[2] / whole, 1.0 / 7, 0.02);
        }
    }
}
