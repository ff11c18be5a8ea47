#include "chart/document/data_notes.h"

#include <gtest/gtest.h>

#include <string>

#include "chart/document/raw_sheet.h"
#include "chart/styles/plot_style.h"
#include "support/temp_dir.h"

namespace {

// The bytes of a literal, zero bytes included.
template <size_t N>
std::string bytes(char const (&text)[N])
{
    return std::string(text, N - 1);
}

// The note on a text loaded as the command line loads a data file: ';'
// between fields, '.' as the decimal and ' ' as the thousands separator,
// the title flags decided from the sheet, the series in columns unless
// inRows.
FCDataNote noteOn(std::string const& text, bool wide = false, FCDataReading const& reading = FCDataReading(),
                  bool inRows = false)
{
    FCRawSheet sheet;
    sheet.seriesInRows = inRows;
    sheet.parser.setSeparators(L'.', L' ');
    FCTextShape shape;
    bool loaded;
    if (wide) {
        ZBStringW chars;
        chars.setUTF8(text.data(), static_cast<int>(text.size()));
        loaded = sheet.loadText(chars.getChars(), size_t(chars.getLength()) * sizeof(wchar_t), ZBStringW(L";"),
                                false, true, false, false, &shape);
    } else {
        // A file arrives with its terminating zero byte.
        std::string file = text + '\0';
        loaded = sheet.loadText(file.data(), file.size(), ZBStringW(L";"), false, false, false, false, &shape);
    }
    EXPECT_TRUE(loaded);
    sheet.detectTitles(false);
    return fcFindDataNote(sheet, shape, reading);
}

std::wstring str(ZBStringW const& text)
{
    return std::wstring(text.getChars(), size_t(text.getLength()));
}

FCDataReading pieReading()
{
    FCDataReading reading;
    reading.plotType = kFCPlotPie;
    return reading;
}

} // namespace

// Ordinary data, as the samples and the tests give it, has nothing to note.
TEST(DataNotes, OrdinaryDataHasNone)
{
    std::string const cases[] = {
        "Region;Jan;Feb;Mar\nNorth;120;132;141\nSouth;95;101;99\n",
        "Day;Open;High;Low;Close\nMon 3;101.2;104.8;100.1;103.9\nTue 4;103.9;106.2;102.7;105.5\n",
        "North;North sales;North stores\n12;180;8\n18;260;14\n",
        "Product;Laptops;Phones\nUnits sold;420;380\n",
        "x;a;b\r\n1;2;3\r\n",     // CR LF line ends
        "1;2\r",                  // one line ended by a carriage return
        "a;b\nc\rd;1\ne;2\n",     // a carriage return inside one field
        "1\n2\n3\n",              // one column of values
        "Day;Open\n01/02/2024;10\n2024-01-03;11\n", // dates the parser reads
        "x;v\nr;1.2.3\ns;10.20.300\n",             // not dates, whatever they are
        "x;a\nr;12 kg\ns;$1 234.5\n",             // units and currency, a space between thousands
        "x;a;b\nr;\"text, with a comma\";2\n",    // a comma in a text
        "x;a;b\nr;1;\ns;2;\n",                   // missing last values under a title
        "x;a\n\"North\";12\n\"South\";\"7\"\n",     // whole quoted cells
        "x;a;b\nr 12\";5;\"6\n",                  // quotes that open or close nothing
        "x;a;b\nr;n/a;2\n",                      // a word among numbers
        "Code;a\n1500;3\n1320;4\n1710;5\n",       // four digits that are no time line
        "Size;a\n10;1\n20;2\n",                   // a first column of numbers
        ";2023;2024\nr;1;2\n",                    // years as titles, by the empty corner
        "Year;a\n2023;1\n2023;2\n",               // a year twice
        "Year;a\n2021;1\n2023;2\n2022;3\n",       // years out of order
    };
    for (std::string const& text : cases) {
        EXPECT_EQ(noteOn(text).kind, kFCDataNoteNone) << text;
        EXPECT_EQ(noteOn(text, true).kind, kFCDataNoteNone) << text;
    }
}

// Text in a form the loader does not read, and tables that give no value.
TEST(DataNotes, FormsAndEmptyTables)
{
    struct Case {
        char const* name;
        std::string text;
        int kind;
        wchar_t character;
    } const cases[] = {
        {"UTF-16 with its mark", bytes("\xFF\xFEx\0;\0a\0\n\0" "1\0;\0" "2\0\n\0"), kFCDataNoteZeroBytes, 0},
        {"UTF-16 big-endian", bytes("\0x\0;\0a\0\n"), kFCDataNoteZeroBytes, 0},
        {"nothing", "", kFCDataNoteNoData, 0},
        {"blank lines", "\n  \n\n", kFCDataNoteNoData, 0},
        {"carriage returns alone", "x;a;b\r1;2;3\r4;5;6\r", kFCDataNoteCrLines, 0},
        {"commas", "x,a,b\n1,2,3\n4,5,6\n", kFCDataNoteOneField, L','},
        {"tabs", "x\ta\tb\n1\t2\t3\n", kFCDataNoteOneField, L'\t'},
        {"bars", "x|a\n1|2\n", kFCDataNoteOneField, L'|'},
        {"one line of commas", "1,5", kFCDataNoteOneField, L','},
        {"a title line", "x;a;b\n", kFCDataNoteTitlesOnly, 0},
        {"a title column", "a\nb\nc\n", kFCDataNoteTitlesOnly, 0},
        {"a lone title", "Sales", kFCDataNoteTitlesOnly, 0},
    };
    for (Case const& c : cases) {
        FCDataNote note = noteOn(c.text);
        EXPECT_EQ(note.kind, c.kind) << c.name;
        EXPECT_EQ(note.delimiter ? note.delimiter->character : 0, c.character) << c.name;
    }
    // Wide text (the data option, standard input) the same way.
    EXPECT_EQ(noteOn(bytes("x;a\0;b\n1;2"), true).kind, kFCDataNoteZeroBytes);
    EXPECT_EQ(noteOn("x;a\r1;2", true).kind, kFCDataNoteCrLines);
    EXPECT_EQ(noteOn("x\ta\n1\t2", true).kind, kFCDataNoteOneField);
    EXPECT_EQ(noteOn("x;a", true).kind, kFCDataNoteTitlesOnly);
}

// Common tables that load into a wrong chart: a delimiter that ends the
// lines, quoted cells split at the delimiter they hold, empty lines in the
// table, fields separated by spaces, words where values stand, a first
// line of years or of titles that start with a number taken for values,
// the lines of an XY or bubble chart that leave a series incomplete, and
// an area chart of one category; beside each, the near misses that are
// read right.
TEST(DataNotes, TablesReadWrong)
{
    struct Case {
        char const* name;
        std::string text;
        int kind;
        std::wstring sample;
        std::wstring sampleEnd;
        int place;
        int line = 0;  // empty lines: the first one's
        int count = 0; // empty lines; lone lines and one category: the lines of values
        int32_t plotType = 0;
        bool inRows = false;
        bool stock = false;
    } const cases[] = {
        {"every line ends with one", "Region;Jan;Feb;\nNorth;1.5;1500;\n", kFCDataNoteEndDelimiter, L"", L"",
         kFCDataNoteInFirstRow},
        {"the data lines end with one", "Region;Jan;Feb\nNorth;1;2;\nSouth;3;4; \n", kFCDataNoteEndDelimiter, L"",
         L"", kFCDataNoteInFirstRow},
        {"a quoted title split", "Name;a;b;c\n\"North; Inc\";1.5;1500;2.75\n", kFCDataNoteSplitQuotes, L"\"North",
         L"Inc\"", kFCDataNoteInValues},
        {"a quoted number split", "R;a;b\nN;\"1;500\";3\n", kFCDataNoteSplitQuotes, L"\"1", L"500\"",
         kFCDataNoteInValues},
        {"split in three", "R;a;b;c\nN;\"x;y;z\";1\n", kFCDataNoteSplitQuotes, L"\"x", L"z\"", kFCDataNoteInValues},
        {"words for values", "R;a;b\nN;x;y\n", kFCDataNoteWordValues, L"x", L"", kFCDataNoteInValues},
        {"years down the first column", "Year;North;South\n2023;10;20\n2024;30;40\n", kFCDataNoteYears, L"2023",
         L"", kFCDataNoteInFirstColumn},
        {"falling years", "Product;A;B\n2024;1;2\n2023;3;4\n1999;5;6\n", kFCDataNoteYears, L"2024", L"",
         kFCDataNoteInFirstColumn},
        {"years along the first row", "Region;2023;2024\nNorth;1;2\n", kFCDataNoteYears, L"2023", L"",
         kFCDataNoteInFirstRow},

        // Years as the first line of a table without a title line: a time
        // line beside values that are no years.
        {"years as the title row", "2021;2022;2023\n10;20;30\n", kFCDataNoteYears, L"2021", L"",
         kFCDataNoteInFirstRow, 0, 0, 0, true},
        {"years down the first column of numbers", "2023;10;20\n2024;30;40\n", kFCDataNoteYears, L"2023", L"",
         kFCDataNoteInFirstColumn, 0, 0, 0, true},
        {"years as the title row, series in columns", "2023;2024\n10;20\n30;40\n", kFCDataNoteYears, L"2023", L"",
         kFCDataNoteInFirstRow},
        {"decades", "1990;2000;2010\n5.5;6;7\n", kFCDataNoteYears, L"1990", L"", kFCDataNoteInFirstRow},
        {"a pie titled by a year", "2023;10;20;30\n", kFCDataNoteYears, L"2023", L"", kFCDataNoteInFirstColumn, 0,
         0, kFCPlotPie, true},
        {"numbers of year size everywhere", "2001;2002;2003\n2010;2011;2012\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"a row of years alone", "2021;2022;2023\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"a column of years alone", "2021\n2022\n2023\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"a first value of year size", "2000;500;800\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"a first value of an old year's size", "1500;10;20;30\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"steps too large for years", "1200;1500;1800\n10;20;30\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"years out of order", "2021;2023;2022\n1;2;3\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"years as X values", "2021;2022;2023\n10;20;30\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues, 0, 0,
         kFCPlotXY, true},

        // Years in a steady step over numbers of year size (readings,
        // prices) stand apart from them; readings in no steady step, a run
        // of years with a gap, and two runs of years do not.
        {"years over readings in the thousands", "2019;2020;2021;2022\n1200;1350;1280;1410\n", kFCDataNoteYears,
         L"2019", L"", kFCDataNoteInFirstRow, 0, 0, 0, true},
        {"years down the first column over thousands", "2021;1500\n2022;2500\n2023;2100\n", kFCDataNoteYears,
         L"2021", L"", kFCDataNoteInFirstColumn},
        {"years by fives", "2000;2005;2010\n10;20;30\n", kFCDataNoteYears, L"2000", L"", kFCDataNoteInFirstRow},
        {"pressure readings", "1008;12.5\n1010;13.0\n1013;14.2\n1017;15.1\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"years with a gap", "2019;2020;2022\n10;20;30\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"two runs of years", "2019;2020;2021\n2030;2031;2032\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"a year beside one value of year size", "Region;2023\nNorth;1500\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"a year beside small values", "Region;2023\nNorth;15\n", kFCDataNoteYears, L"2023", L"",
         kFCDataNoteInFirstRow},

        // A first line of titles taken for values: its last cell a number
        // written otherwise, or empty where the rows below hold values, or
        // its cells mostly no numbers as written.
        {"age bands ending in a bound", "Age;0-17;18-64;65+\nNorth;10;20;30\nSouth;5;6;7\n",
         kFCDataNoteTitleCells, L"65+", L"", kFCDataNoteInFirstRow},
        {"ranges and bounds", "Range;<5;5-10;>10\nNorth;10;20;30\n", kFCDataNoteTitleCells, L">10", L"",
         kFCDataNoteInFirstRow},
        {"percentage ranges", "Score;10-20%;20-30%;30-40%\nNorth;10;20;30\n", kFCDataNoteTitleCells, L"30-40%", L"",
         kFCDataNoteInFirstRow},
        {"age bands down the first column", "Age;North;South\n0-17;10;5\n18-64;20;6\n65+;30;7\n",
         kFCDataNoteTitleCells, L"65+", L"", kFCDataNoteInFirstColumn},
        {"a first row a cell short", "Region;Jan;Feb;Mar\nNorth;10;20;30;40\nSouth;5;6;7;8\n",
         kFCDataNoteTitleCells, L"Jan", L"", kFCDataNoteInFirstRow},
        {"titles without a corner", "Jan;Feb;Mar\nNorth;10;20;30\nSouth;5;6;7\n", kFCDataNoteTitleCells, L"Feb",
         L"", kFCDataNoteInFirstRow},
        {"a last line without its title", "Month;North\nJan;1\nFeb;3\n;5\n", kFCDataNoteTitleCells, L"Jan", L"",
         kFCDataNoteInFirstColumn},
        {"titles over a number", "Age;Under 18;Adults;100\nNorth;1;2;3\n", kFCDataNoteTitleCells, L"Under 18",
         L"", kFCDataNoteInFirstRow},
        {"age bands read as titles", "Age;18-24;25-34;35-44\nNorth;10;20;30\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"names with digits", "Product;Route 66 mug;Area 51 cap\nUnits;120;80\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"a value marked missing in words", "North;n/a;5;6\nSouth;1;2;3\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"a word and a missing last value", "North;n/a;2;\nSouth;1;2;3\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"percentages throughout", "North;5%;7%\nSouth;1%;2%\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"thousands groups down the first column", "Amount;a\n1 500;1\n2 300;2\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"a title of one cell", "Age;65+\nNorth;10\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},

        // Titles that start with a number and go on in words.
        {"quarters after the year", "Region;2023 Q1;2023 Q2;2023 Q3\nNorth;10;20;30\nSouth;5;6;7\n",
         kFCDataNoteTitleCells, L"2023 Q1", L"", kFCDataNoteInFirstRow},
        {"halves", "Region;2024 H1;2024 H2\nNorth;10;20\n", kFCDataNoteTitleCells, L"2024 H1", L"",
         kFCDataNoteInFirstRow},
        {"an estimate", "Region;2022;2023 (est.)\nNorth;10;20\n", kFCDataNoteTitleCells, L"2023 (est.)", L"",
         kFCDataNoteInFirstRow},
        {"months counted", "Plan;12 months;24 months\nA;1.5;2\n", kFCDataNoteTitleCells, L"12 months", L"",
         kFCDataNoteInFirstRow},
        {"ranks down the first column", "Rank;Score\n1st;90\n2nd;80\n", kFCDataNoteTitleCells, L"1st", L"",
         kFCDataNoteInFirstColumn},
        {"quarters down the first column of numbers", "2023 Q1;10;20\n2023 Q2;30;40\n", kFCDataNoteTitleCells,
         L"2023 Q1", L"", kFCDataNoteInFirstColumn},
        {"units in every value", "North;12 kg;15 kg\nSouth;10 kg;11 kg\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"units among the values", "Region;2023 Q1\nNorth;12 kg\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"exponents", "x;1e3;2.5E-2\nr;1;2\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"the year after the quarter", "Region;Q1 2023;Q2 2023\nNorth;1;2\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"months as dates", "Month;Sales\n2024-01;5\n2024-02;6\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"titles and no values beyond", "Region;2023 Q1;2023 Q2\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},

        // Empty lines before or inside the table; those after it are gone.
        {"an empty line inside", "Region;Jan;Feb;Mar\nNorth;1.5;1500;2.75\n\nSouth;95;101;99\n",
         kFCDataNoteEmptyLine, L"", L"", kFCDataNoteInValues, 3, 1},
        {"empty lines of blanks and delimiters", "Region;Jan\nNorth;1\n  \n;\nSouth;2\n", kFCDataNoteEmptyLine,
         L"", L"", kFCDataNoteInValues, 3, 2},
        {"an empty line first", "\nRegion;Jan\nNorth;1\n", kFCDataNoteEmptyLine, L"", L"", kFCDataNoteInValues, 1,
         1},
        {"empty lines after the table", "Region;Jan\nNorth;1\n\n\n \n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},

        // A table separated by spaces, read as one column.
        {"numbers separated by spaces", "1.5 1500 2.75\n95 101 99\n", kFCDataNoteSpaces, L"1.5 1500 2.75", L"",
         kFCDataNoteInValues},
        {"words and numbers separated by spaces", "Region Jan Feb Mar\nNorth 1.5 1500 2.75\nSouth 95 101 99\n",
         kFCDataNoteSpaces, L"North 1.5 1500 2.75", L"", kFCDataNoteInValues},
        {"signed numbers", "-5 -3\n4 2\n", kFCDataNoteSpaces, L"-5 -3", L"", kFCDataNoteInValues},
        {"thousands groups", "1 500\n2 300\n12 345.5\n-1 000\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"units", "12 kg\n15 kg\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"currency", "$1 234.5\n$2 345\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"a plain number among them", "1.5 1500 2.75\n95\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"a header of words over spaced numbers", "Month Sales\n1 120\n2 250\n3 310\n", kFCDataNoteSpaces,
         L"1 120", L"", kFCDataNoteInValues},
        {"a header of words over titled lines", "Month Sales\nJan 120\nFeb 250\n", kFCDataNoteSpaces,
         L"Jan 120", L"", kFCDataNoteInValues},
        {"a header of one word over thousands", "Amount\n1 500\n2 300\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"a header of more words than pieces", "Month Sales Costs\n1 120\n2 250\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues},
        {"dates with spaces", "Jan 3 2024;5\nJan 4 2024;6\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues},
        {"a column of dates with spaces", "Day\nJan 3 2024\nJan 4 2024\n", kFCDataNoteTitlesOnly, L"", L"",
         kFCDataNoteInValues},
        {"names of two words", "North 1\nSouth 2\nNew York\n", kFCDataNoteTitlesOnly, L"", L"", kFCDataNoteInValues},

        // Lines of values that leave an XY or bubble series incomplete.
        {"an XY table of one X and two Y", "x;A;B\n1;2;3\n2;4;6\n", kFCDataNoteLoneLines, L"B", L"",
         kFCDataNoteInValues, 0, 3, kFCPlotXY},
        {"XY rows without titles", "1;2\n3;4\n5;6\n", kFCDataNoteLoneLines, L"", L"", kFCDataNoteInValues, 0, 3,
         kFCPlotXY, true},
        {"a bubble table of four", "X;Y;S;X2\n1;2;3;4\n", kFCDataNoteLoneLines, L"X2", L"", kFCDataNoteInValues,
         0, 4, kFCPlotBubble},
        {"a bubble table of two", "X;Y\n1;2\n", kFCDataNoteLoneLines, L"X", L"", kFCDataNoteInValues, 0, 2,
         kFCPlotBubble},
        {"XY pairs", "x;A;x;B\n1;2;1;3\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues, 0, 0, kFCPlotXY},
        {"XY of Y values alone", "Sales\n3\n5\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues, 0, 0,
         kFCPlotXY},
        {"bubble triples", "X;Y;S;X;Y;S\n1;2;3;4;5;6\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues, 0, 0,
         kFCPlotBubble},
        {"three lines of a column chart", "x;A;B\n1;2;3\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues, 0, 0,
         kFCPlotColumn},

        // A stock chart of other than four series, and a pie of negative
        // values.
        {"a stock table of six prices",
         "Date;Open;High;Low;Close;Adj Close;Volume\n2024-01-02;100;105;99;104;103.5;1000000\n",
         kFCDataNoteStockSeries, L"Open", L"Volume", kFCDataNoteInValues, 0, 6, kFCPlotLine, false, true},
        {"stock rows of three", "Open;1;2\nHigh;3;4\nLow;0;1\n", kFCDataNoteStockSeries, L"Open", L"Low",
         kFCDataNoteInValues, 0, 3, kFCPlotLine, true, true},
        {"stock prices without titles", "1;2;0\n3;4;2\n", kFCDataNoteStockSeries, L"", L"",
         kFCDataNoteInValues, 0, 3, kFCPlotLine, false, true},
        {"four stock prices", "Day;Open;High;Low;Close\nMon;1;3;0;2\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues, 0, 0, kFCPlotLine, false, true},
        {"lines of six series", "Date;a;b;c;d;e;f\nMon;1;2;3;4;5;6\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues, 0, 0, kFCPlotLine},
        {"a pie of a negative value", "Product;A;B;C\nUnits;10;-5;20\n", kFCDataNoteNegativeSlices, L"-5", L"",
         kFCDataNoteInValues, 0, 0, kFCPlotPie, true},
        {"a pie of positive values", "Product;A;B\nUnits;10;5\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues,
         0, 0, kFCPlotPie, true},
        {"columns of a negative value", "Product;A;B\nUnits;10;-5\n", kFCDataNoteNone, L"", L"",
         kFCDataNoteInValues, 0, 0, kFCPlotColumn, true},

        // An area chart of one category.
        {"an area of one category", "R;x\nA;42\n", kFCDataNoteOneCategory, L"", L"", kFCDataNoteInValues, 0, 1,
         kFCPlotArea, true},
        {"areas of one category", "R;A;B\nx;42;43\n", kFCDataNoteOneCategory, L"", L"", kFCDataNoteInValues, 0, 2,
         kFCPlotArea},
        {"an area of two categories", "R;x;y\nA;42;43\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues, 0, 0,
         kFCPlotArea, true},
        {"columns of one category", "R;x\nA;42\n", kFCDataNoteNone, L"", L"", kFCDataNoteInValues, 0, 0,
         kFCPlotColumn, true},
    };
    for (Case const& c : cases) {
        FCDataReading reading;
        reading.plotType = c.plotType;
        reading.stock = c.stock;
        for (bool wide : {false, true}) {
            // A byte-order mark before the text changes nothing.
            for (std::string const& mark : {std::string(), std::string("\xEF\xBB\xBF")}) {
                FCDataNote note = noteOn(mark + c.text, wide, reading, c.inRows);
                EXPECT_EQ(note.kind, c.kind) << c.name;
                EXPECT_EQ(str(note.sample), c.sample) << c.name;
                EXPECT_EQ(str(note.sampleEnd), c.sampleEnd) << c.name;
                EXPECT_EQ(note.place, c.place) << c.name;
                EXPECT_EQ(note.line, c.line) << c.name;
                EXPECT_EQ(note.count, c.count) << c.name;
            }
        }
    }
    // Areas that close half a category beyond their values may draw one
    // category.
    FCDataReading spanning;
    spanning.plotType = kFCPlotArea;
    spanning.areaOption = true;
    EXPECT_EQ(noteOn("R;x\nA;42\n", false, spanning, true).kind, kFCDataNoteNone);

    // What a sample reads as, and how the fields are separated.
    FCDataNote spaced = noteOn("1.5  1500  2.75\n95 101 99\n");
    EXPECT_NEAR(spaced.value, 1.515002, 1e-12);
    EXPECT_FALSE(spaced.textSample);
    EXPECT_TRUE(spaced.spaceRuns);
    FCDataNote titled = noteOn("Region Jan\nNorth 1.5 2\n");
    EXPECT_TRUE(titled.textSample);
    EXPECT_FALSE(titled.spaceRuns);
    EXPECT_DOUBLE_EQ(noteOn("Rank;Score\n1st;90\n2nd;80\n").value, 1);

    // What the title cells' note says of its line: a last cell that is
    // empty, a sample that is a text.
    FCDataNote shortRow = noteOn("Region;Jan;Feb;Mar\nNorth;10;20;30;40\n");
    EXPECT_TRUE(shortRow.lastEmpty);
    EXPECT_TRUE(shortRow.textSample);
    FCDataNote bound = noteOn("Age;0-17;18-64;65+\nNorth;10;20;30\n");
    EXPECT_FALSE(bound.lastEmpty);
    EXPECT_FALSE(bound.textSample);
    EXPECT_DOUBLE_EQ(bound.value, 65);
    EXPECT_TRUE(noteOn("Age;Under 18;Adults;100\nNorth;1;2;3\n").textSample);
    EXPECT_DOUBLE_EQ(noteOn("Product;A;B;C\nUnits;10;-5;20\n", false, pieReading(), true).value, -5);

    // XY and bubble series laid out across the lines read: whole series in
    // the other orientation, under a title line that names them; stock
    // prices laid out across: four lines in the other orientation.
    struct Across {
        char const* text;
        int32_t plotType;
        bool inRows;
        int otherLines;
        bool stock = false;
    } const across[] = {
        {"x;A;y;B\n1;2;1;3\n2;3;2;4\n3;1;3;2\n", kFCPlotXY, true, 4},
        {"x;1;2;3\nA;2;3;1\ny;1;2;3\nB;3;4;2\n", kFCPlotXY, false, 4},
        {"North;North sales;North stores;South;South sales;South stores\n12;180;8;9;120;5\n18;260;14;15;205;9\n"
         "25;310;11;22;240;12\n31;420;22;28;330;10\n40;455;17;35;370;16\n",
         kFCPlotBubble, true, 6},
        {"x;A;B\n1;2;3\n2;4;6\n", kFCPlotXY, false, 0}, // two rows, but no title column names them
        {"1;2;1\n3;4;3\n5;6;5\n", kFCPlotXY, true, 0},  // no title line at all
        {"X;Y;S;X2\n1;2;3;4\n", kFCPlotBubble, false, 0},
        // Days in rows read as series, and prices in rows read as days.
        {"Day;Open;High;Low;Close\nMon;1;3;0;2\nTue;2;4;1;3\n", kFCPlotLine, true, 4, true},
        {"Day;Mon;Tue\nOpen;1;2\nHigh;3;4\nLow;0;1\nClose;2;3\n", kFCPlotLine, false, 4, true},
        {"Day;Open;High;Low;Close;Volume\nMon;1;3;0;2;900\n", kFCPlotLine, true, 0, true},
        {"Day;Open;High;Low;Close;Volume\nMon;1;3;0;2;900\n", kFCPlotLine, false, 0, true},
    };
    for (Across const& a : across) {
        FCDataReading reading;
        reading.plotType = a.plotType;
        reading.stock = a.stock;
        FCDataNote note = noteOn(a.text, false, reading, a.inRows);
        EXPECT_EQ(note.kind, a.stock ? kFCDataNoteStockSeries : kFCDataNoteLoneLines) << a.text;
        EXPECT_EQ(note.otherLines, a.otherLines) << a.text;
    }

    // A title flag the reader was given is no guess to warn of, and the
    // first line of an XY or bubble chart holds its x values.
    FCDataReading given;
    given.rowTitlesGiven = true;
    EXPECT_EQ(noteOn("Region;Jan;Feb;\nNorth;1;2;\n", false, given).place, kFCDataNoteInValues);
    EXPECT_EQ(noteOn("Region;2023;2024\nNorth;1;2\n", false, given).kind, kFCDataNoteNone);
    EXPECT_EQ(noteOn("Year;a\n2023;1\n2024;2\n", false, given).kind, kFCDataNoteYears);
    FCDataReading column;
    column.columnTitlesGiven = true;
    EXPECT_EQ(noteOn("Year;a\n2023;1\n2024;2\n", false, column).kind, kFCDataNoteNone);
    FCDataReading paired;
    paired.plotType = kFCPlotXY;
    EXPECT_EQ(noteOn("Year;a\n2023;1\n2024;2\n", false, paired).kind, kFCDataNoteNone);
}

// Cells whose number is not what their text says: the first one, and
// where a dotted date lies.
TEST(DataNotes, NumbersThatAreNotWhatTheTextSays)
{
    struct Case {
        char const* name;
        std::string text;
        int kind;
        std::wstring sample;
        double value;
        int place;
    } const cases[] = {
        {"decimal commas", "x;a;b\nr;1,5;2,5\n", kFCDataNoteDecimalComma, L"1,5", 1, kFCDataNoteInValues},
        {"thousands commas", "x;a\nr;1,234.5\n", kFCDataNoteDecimalComma, L"1,234.5", 1, kFCDataNoteInValues},
        {"dates down the first column", "Day;Open;High\n02.01.2024;10;12\n03.01.2024;11;13\n",
         kFCDataNoteDottedDate, L"02.01.2024", 2.01, kFCDataNoteInFirstColumn},
        {"dates with times", "Day;Open\n2.1.24 09:30;10\n", kFCDataNoteDottedDate, L"2.1.24 09:30", 2.1,
         kFCDataNoteInFirstColumn},
        {"dates along the first row", "x;02.01.2024;03.01.2024\nA;1;2\n", kFCDataNoteDottedDate, L"02.01.2024",
         2.01, kFCDataNoteInFirstRow},
        {"a date among values", ";a;b\nr;5;02.01.2024\n", kFCDataNoteDottedDate, L"02.01.2024", 2.01,
         kFCDataNoteInValues},
        // A first-line date is named before one among the values, a date
        // before a comma.
        {"first line wins", "Day;a\n5;02.01.2024\n03.01.2024;1,5\n", kFCDataNoteDottedDate, L"03.01.2024", 3.01,
         kFCDataNoteInFirstColumn},
    };
    for (Case const& c : cases) {
        FCDataNote note = noteOn(c.text);
        EXPECT_EQ(note.kind, c.kind) << c.name;
        EXPECT_EQ(str(note.sample), c.sample) << c.name;
        EXPECT_DOUBLE_EQ(note.value, c.value) << c.name;
        EXPECT_EQ(note.place, c.place) << c.name;
    }

    // Dates in a line that holds titles are category names, and a comma
    // that is a separator cuts nothing.
    EXPECT_EQ(noteOn(";a;b\n02.01.2024;1;2\n").kind, kFCDataNoteNone);
    FCRawSheet sheet;
    sheet.parser.setSeparators(L',', L' ');
    FCTextShape shape;
    std::string text = "x;a\nr;1,5\n";
    ASSERT_TRUE(sheet.loadText(text.data(), text.size(), ZBStringW(L";"), false, false, false, false, &shape));
    sheet.detectTitles(false);
    EXPECT_EQ(fcFindDataNote(sheet, shape).kind, kFCDataNoteNone);
}

// A data file's shape comes through the file loader.
TEST(DataNotes, FileLoaderGivesTheShape)
{
    ZBTempDir work;
    ASSERT_TRUE(work.write("cr.txt", "x;a\r1;2\r3;4"));
    ASSERT_TRUE(work.write("utf16.txt", bytes("\xFF\xFEx\0;\0a\0")));
    FCRawSheet sheet;
    FCTextShape shape;
    ASSERT_TRUE(sheet.loadTextFile(work.wide("cr.txt"), ZBStringW(L";"), false, false, false, nullptr, &shape));
    EXPECT_TRUE(shape.crLines);
    EXPECT_FALSE(shape.zeroCut);
    ASSERT_TRUE(sheet.loadTextFile(work.wide("utf16.txt"), ZBStringW(L";"), false, false, false, nullptr, &shape));
    EXPECT_TRUE(shape.zeroCut);
    EXPECT_FALSE(shape.crLines);
    // Numbers of other forms than plain ones are marked: only they can be
    // read otherwise than their texts say.
    // Whether one stands inside, after the first line and the first field
    // of its line, tells whether the values beyond the first row and
    // column need their texts read.
    struct Numbers {
        std::string text;
        bool other;
        bool inside;
    } const numbers[] = {{"x;a\nr;-1.5\n", false, false},
                         {"x;a\nr;1,5\n", true, true},
                         {"x;a\nr;12 kg\n", true, true},
                         {"x;65+\nr;1\n", true, false},
                         {"x;a\n12 kg;1\n", true, false},
                         {"x;65+\n12 kg;1\nr;2;3 kg\n", true, true}};
    for (Numbers const& n : numbers) {
        ASSERT_TRUE(work.write("n.txt", n.text));
        ASSERT_TRUE(sheet.loadTextFile(work.wide("n.txt"), ZBStringW(L";"), false, false, false, nullptr, &shape));
        EXPECT_EQ(shape.otherNumbers, n.other) << n.text;
        EXPECT_EQ(shape.otherNumbersInside, n.inside) << n.text;
    }
    // A text in memory drops a sequence cut at its very end, which leaves a
    // plain number, as the same text decoded to wide characters does.
    std::string const cut = "x;a\nr;12\xF7";
    ASSERT_TRUE(sheet.loadText(cut.data(), cut.size(), ZBStringW(L";"), false, false, false, false, &shape));
    EXPECT_TRUE(sheet.cellAt(1, 1)->textEquals(ZBStringW(L"12")));
    EXPECT_FALSE(shape.otherNumbers);
    // A file that cannot be read leaves a clear shape.
    EXPECT_FALSE(sheet.loadTextFile(work.wide("none.txt"), ZBStringW(L";"), false, false, false, nullptr, &shape));
    EXPECT_FALSE(shape.zeroCut || shape.crLines || shape.otherNumbers);
}

// A line without a value before or inside the table is named for what it
// holds: nothing, white space alone, or delimiters between empty fields;
// and whether any of them holds characters. Lines after the table are
// dropped and count for nothing.
TEST(DataNotes, LinesWithoutAValueSayWhatTheyHold)
{
    struct Case {
        char const* name;
        std::string text;
        int line;
        int count;
        int32_t form;
        bool holdsText; // one of them holds white space or delimiters
    } const cases[] = {
        {"an empty line", "a;b\n1;2\n\n3;4\n", 3, 1, kFCLineEmpty, false},
        {"a line of empty fields", "a;b\n1;2\n;\n3;4\n", 3, 1, kFCLineEmptyFields, true},
        {"a line of blank fields", "a;b\n1;2\n ; \n3;4\n", 3, 1, kFCLineEmptyFields, true},
        {"a line of spaces", "a;b\n1;2\n   \n3;4\n", 3, 1, kFCLineBlank, true},
        {"a first line of empty fields", ";\na;b\n1;2\n", 1, 1, kFCLineEmptyFields, true},
        {"empty, then empty fields", "a;b\n1;2\n\n;\n3;4\n", 3, 2, kFCLineEmpty, true},
        {"empty fields, then empty", "a;b\n1;2\n;\n\n3;4\n", 3, 2, kFCLineEmptyFields, true},
        {"empty lines, and empty fields after the table", "a;b\n1;2\n\n3;4\n;\n  \n", 3, 1, kFCLineEmpty,
         false},
    };
    for (Case const& c : cases) {
        for (bool wide : {false, true}) {
            FCDataNote note = noteOn(c.text, wide);
            EXPECT_EQ(note.kind, kFCDataNoteEmptyLine) << c.name;
            EXPECT_EQ(note.line, c.line) << c.name;
            EXPECT_EQ(note.count, c.count) << c.name;
            EXPECT_EQ(note.lineForm, c.form) << c.name;
            EXPECT_EQ(note.lineText, c.holdsText) << c.name;
        }
    }
    // Merged delimiters are delimiters still.
    FCRawSheet sheet;
    FCTextShape shape;
    std::string const text = "a;b\n1;2\n;;;\n3;4\n";
    ASSERT_TRUE(sheet.loadText(text.data(), text.size(), ZBStringW(L";"), true, false, false, false, &shape));
    EXPECT_EQ(shape.valuelessForm, kFCLineEmptyFields);
    EXPECT_TRUE(shape.valuelessText);
}
