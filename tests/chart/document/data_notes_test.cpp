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

        // Titles that start with a number and go on in words.
        {"quarters after the year", "Region;2023 Q1;2023 Q2;2023 Q3\nNorth;10;20;30\nSouth;5;6;7\n",
         kFCDataNoteNumberTitles, L"2023 Q1", L"", kFCDataNoteInFirstRow},
        {"halves", "Region;2024 H1;2024 H2\nNorth;10;20\n", kFCDataNoteNumberTitles, L"2024 H1", L"",
         kFCDataNoteInFirstRow},
        {"an estimate", "Region;2022;2023 (est.)\nNorth;10;20\n", kFCDataNoteNumberTitles, L"2023 (est.)", L"",
         kFCDataNoteInFirstRow},
        {"months counted", "Plan;12 months;24 months\nA;1.5;2\n", kFCDataNoteNumberTitles, L"12 months", L"",
         kFCDataNoteInFirstRow},
        {"ranks down the first column", "Rank;Score\n1st;90\n2nd;80\n", kFCDataNoteNumberTitles, L"1st", L"",
         kFCDataNoteInFirstColumn},
        {"quarters down the first column of numbers", "2023 Q1;10;20\n2023 Q2;30;40\n", kFCDataNoteNumberTitles,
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
        for (bool wide : {false, true}) {
            FCDataNote note = noteOn(c.text, wide, reading, c.inRows);
            EXPECT_EQ(note.kind, c.kind) << c.name;
            EXPECT_EQ(str(note.sample), c.sample) << c.name;
            EXPECT_EQ(str(note.sampleEnd), c.sampleEnd) << c.name;
            EXPECT_EQ(note.place, c.place) << c.name;
            EXPECT_EQ(note.line, c.line) << c.name;
            EXPECT_EQ(note.count, c.count) << c.name;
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
    struct Numbers {
        std::string text;
        bool other;
    } const numbers[] = {{"x;a\nr;-1.5\n", false},
                         {"x;a\nr;1,5\n", true},
                         {"x;a\nr;12 kg\n", true}};
    for (Numbers const& n : numbers) {
        ASSERT_TRUE(work.write("n.txt", n.text));
        ASSERT_TRUE(sheet.loadTextFile(work.wide("n.txt"), ZBStringW(L";"), false, false, false, nullptr, &shape));
        EXPECT_EQ(shape.otherNumbers, n.other) << n.text;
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
