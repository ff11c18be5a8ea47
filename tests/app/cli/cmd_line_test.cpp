// The command-line record: option names, values and their decoding, the
// errors of missing and bad values, the format decision and the axis slots.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/api/gen_request.h"
#include "app/cli/cmd_line.h"
#include "app/cli/gen_run.h"
#include "chart/layout/plot_area_style.h"
#include "program_fixtures.h"

namespace {

std::wstring const kEte = L"\u00E9t\u00E9";

} // namespace

// --- Option names ---------------------------------------------------------------

TEST(CmdLineNames, ShortNameAfterOneDashLongNameAfterTwo)
{
    struct Case {
        std::vector<std::wstring> args;
        std::wstring style;
        std::wstring dataFile;
    };
    // "a.kcs" shows whether the option was recognised: it ends up as the style file if the option
    // took it as its value, and as the data file if the option was passed over. Unknown options
    // therefore do not end the parse with an error, and the names are compared without regard to
    // case.
    std::vector<Case> const cases = {
        {{L"-s", L"a.kcs"}, L"a.kcs", L""},
        {{L"--style", L"a.kcs"}, L"a.kcs", L""},
        {{L"-S", L"a.kcs"}, L"a.kcs", L""},
        {{L"--STYLE", L"a.kcs"}, L"a.kcs", L""},
        // Neither form: the option is passed over and its value is then the
        // data file.
        {{L"-style", L"a.kcs"}, L"", L"a.kcs"},
        {{L"--s", L"a.kcs"}, L"", L"a.kcs"},
        {{L"--frobnicate", L"a.kcs"}, L"", L"a.kcs"},
        {{L"--", L"a.kcs"}, L"", L"a.kcs"},
        {{L"-help", L"a.kcs"}, L"", L"a.kcs"},
    };
    for (Case const& c : cases) {
        // Each case gets a record of its own, so that no field can carry a value over from the
        // case before.
        FCGenCmdLine record;
        EXPECT_EQ(zbParseArgs(record, c.args).stop, kFCGenParseDone) << c.args[0];
        EXPECT_EQ(zbWide(record.styleFile), c.style) << c.args[0];
        EXPECT_EQ(zbWide(record.dataFile), c.dataFile) << c.args[0];
        EXPECT_EQ(record.arguments.count, 1) << "only the program path is left";
    }
}

// An option without a short name may follow a single dash as well, unlike -style above, which is
// passed over because --style has the short form -s.
TEST(CmdLineNames, LongOnlyOptionsTakeOneDashOrTwo)
{
    for (std::wstring option : {L"-WIDTH", L"--Width", L"-width"}) {
        FCGenCmdLine record;
        zbParseArgs(record, {option, L"300"});
        EXPECT_EQ(record.width, 300) << option;
    }
    for (std::wstring option : {L"-utf8", L"--utf8", L"-int", L"--INT"}) {
        FCGenCmdLine record;
        zbParseArgs(record, {option});
        // The two names set different fields, so either one passes here; the next test looks at
        // each field by itself.
        EXPECT_TRUE(record.utf8Arguments || record.batchMode) << option;
    }
}

TEST(CmdLineNames, FlagsWithoutValue)
{
    FCGenCmdLine record;
    // All seven flags stand in one run to show that none takes the argument after it. If
    // --html-tag did, for example, --output-loc would be swallowed and outputLocation would stay
    // false.
    ASSERT_EQ(zbParseArgs(record, {L"--html-tag", L"--output-loc", L"--clear-cache", L"--use-cache", L"-sc",
                                   L"-int", L"-utf8"})
                  .stop,
              kFCGenParseDone);
    EXPECT_TRUE(record.htmlTag);
    EXPECT_TRUE(record.outputLocation);
    EXPECT_TRUE(record.clearCache);
    EXPECT_TRUE(record.useCache);
    EXPECT_TRUE(record.useCacheGiven);
    EXPECT_FALSE(record.seriesInRows);
    EXPECT_TRUE(record.batchMode);
    EXPECT_TRUE(record.utf8Arguments);
    // The same record is parsed into again: -sc and -sr write one field, so -sr has to turn the
    // false that -sc left into true.
    zbParseArgs(record, {L"-sr"});
    EXPECT_TRUE(record.seriesInRows);
}

TEST(CmdLineNames, HelpVersionAndRawVersionStopTheParse)
{
    struct Case {
        std::wstring option;
        FCGenParseStop stop;
    };
    std::vector<Case> const cases = {
        {L"-h", kFCGenParseHelp},         {L"-?", kFCGenParseHelp},          {L"--help", kFCGenParseHelp},
        {L"-v", kFCGenParseVersion},       {L"--version", kFCGenParseVersion},
        {L"-rawversion", kFCGenParseRawVersion}, {L"--rawversion", kFCGenParseRawVersion},
    };
    for (Case const& c : cases) {
        FCGenCmdLine record;
        // Options after the request are not reached.
        EXPECT_EQ(zbParseArgs(record, {c.option, L"-f", L"gif"}).stop, c.stop) << c.option;
        // -1 means that no format has been decided. A finished parse settles on one even without
        // -f, so -1 shows that the parse stopped before both the option and that decision. Had "-f
        // gif" been read, the parse would have ended with error 138.
        EXPECT_EQ(record.format, -1) << c.option;
    }
}

// --- Missing values -----------------------------------------------------------------

TEST(CmdLineErrors, EveryOptionWithoutItsValue)
{
    struct Case {
        std::wstring option;
        int code;
    };
    // Codes are not unique to an option: -t and --subtitle share 112, and the three axis options
    // share 133. For -f, 137 is the missing value, while a value that names no format gives 138.
    std::vector<Case> const cases = {
        {L"-s", 101},           {L"--fonts", 147},          {L"--install-dir", 149}, {L"-o", 103},
        {L"--doc-root", 140},   {L"--cache-name", 141},     {L"--private-cache-dir", 142},
        {L"--max-cache-size", 143}, {L"-a", 106},            {L"--looping", 129},     {L"--protect", 128},
        {L"--compress", 130},   {L"-d", 104},               {L"-m", 109},            {L"-tr", 107},
        {L"-tc", 108},          {L"-ds", 124},              {L"-ts", 123},           {L"--width", 125},
        {L"--height", 126},     {L"--fps", 127},            {L"-n", 111},            {L"-t", 112},
        {L"--subtitle", 112},   {L"-c", 113},               {L"-i", 114},            {L"--haxis-title", 131},
        {L"--vaxis-title", 132}, {L"--jpg-quality", 135},   {L"--png-comp-level", 136}, {L"-f", 137},
        {L"--axis-min", 133},   {L"--axis-max", 133},       {L"--axis-cross", 133},
    };
    for (Case const& c : cases) {
        FCGenCmdLine record;
        // The option is the only argument, so nothing follows that could be taken as its value.
        FCGenParseResult result = zbParseArgs(record, {c.option});
        EXPECT_EQ(result.stop, kFCGenParseError) << c.option;
        EXPECT_EQ(result.error.code, c.code) << c.option;
    }
}

TEST(CmdLineErrors, DataSources)
{
    struct Case {
        std::vector<std::wstring> args;
        std::wstring message;
    };
    // Which message appears depends on what came first: a data file followed by -n reads "by both
    // argument and filename", while -n followed by a data file reads "by argument and filename".
    // The texts are compared whole, so a change of wording in the program has to be made here too.
    std::vector<Case> const cases = {
        {{L"a.txt", L"b.txt"}, L"Incorrect usage: more that one data file specified"},
        {{L"a.txt", L"-n", L"1;2"}, L"Incorrect usage: cannot pass data by both argument and filename"},
        // Tested before the value is looked for.
        {{L"a.txt", L"-n"}, L"Incorrect usage: cannot pass data by both argument and filename"},
        {{L"-n", L"1;2", L"a.txt"}, L"Incorrect usage: cannot pass data by argument and filename"},
    };
    for (Case const& c : cases) {
        FCGenCmdLine record;
        FCGenParseResult result = zbParseArgs(record, c.args);
        ASSERT_EQ(result.stop, kFCGenParseError);
        EXPECT_EQ(result.error.message, c.message);
    }
}

// --- Values -------------------------------------------------------------------------

TEST(CmdLineValues, ValueIsTheNextArgumentWhateverItLooksLike)
{
    FCGenCmdLine record;
    // --width is a real option, yet it becomes the output name because -o takes whatever comes
    // next. Read as an option, it would have had no value and ended the parse with error 125.
    ASSERT_EQ(zbParseArgs(record, {L"-t", L"-x", L"-o", L"--width"}).stop, kFCGenParseDone);
    EXPECT_EQ(zbWide(record.title), L"-x");
    EXPECT_TRUE(record.titleGiven);
    EXPECT_EQ(zbWide(record.outputFile), L"--width");
    // Still the value of a width that was never given.
    EXPECT_EQ(record.width, -1);
}

// A dash with no name after it is no option, so it is taken as a plain argument. After -o the same
// text means something else: there it leaves the output name empty, as the format cases below
// show.
TEST(CmdLineValues, LoneDashIsADataFileName)
{
    FCGenCmdLine record;
    zbParseArgs(record, {L"-"});
    EXPECT_EQ(zbWide(record.dataFile), L"-");
}

TEST(CmdLineValues, TextsLoseEnclosingQuotesFileNamesKeepThem)
{
    FCGenCmdLine record;
    // The quotes are part of the arguments here, as no shell has removed them. The subtitle is a
    // single quote, which is both the first and the last character, so a check of the two ends
    // alone would strip it wrongly.
    zbParseArgs(record, {L"-t", L"\"Sales\"", L"--subtitle", L"\"", L"-c", L"\"a;b\"", L"-o", L"\"x.swf\"",
                         L"-s", L"\"q\""});
    EXPECT_EQ(zbWide(record.title), L"Sales");
    EXPECT_EQ(zbWide(record.subtitle), L"\"") << "one character is never unquoted";
    EXPECT_EQ(zbWide(record.categories), L"a;b");
    EXPECT_EQ(zbWide(record.outputFile), L"\"x.swf\"");
    EXPECT_EQ(zbWide(record.styleFile), L"\"q\"");
}

// The same escapes are given before and after -utf8. Before it, each byte becomes one character,
// so C3 A9 gives U+00C3 U+00A9; after it, the pair is read as one UTF-8 sequence and gives U+00E9.
// The data file name is decoded in the same way as option values.
TEST(CmdLineValues, Utf8AffectsOnlyTheArgumentsAfterIt)
{
    FCGenCmdLine record;
    zbParseArgs(record, {L"-t", L"%C3%A9t%C3%A9", L"-utf8", L"--subtitle", L"%C3%A9t%C3%A9", L"%C3%A9.txt"});
    EXPECT_EQ(zbWide(record.title), std::wstring(L"\u00C3\u00A9t\u00C3\u00A9"));
    EXPECT_EQ(zbWide(record.subtitle), kEte);
    EXPECT_EQ(zbWide(record.dataFile), L"\u00E9.txt");
}

TEST(CmdLineValues, Booleans)
{
    struct Case {
        std::wstring value;
        bool expected;
    };
    // The value is percent-decoded, unquoted and trimmed, and its case is ignored, before it is
    // compared: "%30" becomes "0" and " No " becomes "no". Only no, false, 0 and the empty text
    // count as false here. Other texts are true, so "off" and "00" switch an option on, and so
    // does "-no", which is taken as a value and not as an option.
    std::vector<Case> const cases = {
        {L"no", false},   {L"FALSE", false}, {L"0", false},     {L"", false},   {L" No ", false},
        {L"\"no\"", false}, {L"%30", false}, {L"off", true},    {L"yes", true}, {L"00", true},
        {L"true", true},  {L"1", true},      {L"\"\"", false},  {L"-no", true},
    };
    for (Case const& c : cases) {
        FCGenCmdLine record;
        // One value goes to five options at once, which holds them all to the same reading of a
        // boolean.
        ASSERT_EQ(zbParseArgs(record, {L"-a", c.value, L"--protect", c.value, L"--looping", c.value, L"-tr",
                                       c.value, L"-m", c.value})
                      .stop,
                  kFCGenParseDone);
        EXPECT_EQ(record.animate, c.expected) << c.value;
        EXPECT_EQ(record.protect, c.expected) << c.value;
        // This field and titlesInFirstRow hold numbers, so true has to be exactly 1 and not just
        // nonzero.
        EXPECT_EQ(record.looping, c.expected ? 1 : 0) << c.value;
        EXPECT_EQ(record.titlesInFirstRow, c.expected ? 1 : 0) << c.value;
        EXPECT_EQ(record.ignoreMultDelimiters, c.expected) << c.value;
    }
}

TEST(CmdLineValues, IntegersReadLeadingDigitsAndTwoAreClamped)
{
    FCGenCmdLine record;
    // Reading skips leading blanks and stops at the first character that is no digit, so " 42px"
    // gives 42 and "abc" gives 0. 99999999999 is above 2147483647 and gives 0, not the nearest
    // limit. Only the JPEG quality (0 to 100) and the PNG level (0 to 9) are held to a range: 150
    // becomes 100 and -2 becomes 0, while a cache size of -5 stays.
    zbParseArgs(record, {L"--jpg-quality", L"150", L"--png-comp-level", L"-2", L"--width", L"abc", L"--height",
                         L" 42px", L"--fps", L"99999999999", L"--max-cache-size", L"-5"});
    EXPECT_EQ(record.jpgQuality, 100);
    EXPECT_EQ(record.pngCompLevel, 0);
    EXPECT_EQ(record.width, 0);
    EXPECT_EQ(record.height, 42);
    EXPECT_EQ(record.frameRate, 0) << "beyond 32 bits reads 0";
    EXPECT_EQ(record.maxCacheSize, -5);
    // The first parse tried the quality's upper end and the level's lower end; this one tries the
    // opposite ends.
    zbParseArgs(record, {L"--jpg-quality", L"-1", L"--png-comp-level", L"12"});
    EXPECT_EQ(record.jpgQuality, 0);
    EXPECT_EQ(record.pngCompLevel, 9);
}

// A separator is the first character of the decoded value and the rest is ignored: ".x" gives '.',
// and "%27" gives an apostrophe. The parse lets both separators be the same character, as the
// first half shows.
TEST(CmdLineValues, Separators)
{
    FCGenCmdLine record;
    zbParseArgs(record, {L"-ds", L"", L"-ts", L".x"});
    EXPECT_EQ(record.decimalSeparator, L'.') << "an empty value changes nothing";
    EXPECT_EQ(record.thousandsSeparator, L'.');
    zbParseArgs(record, {L"-ds", L",x", L"-ts", L"%27"});
    EXPECT_EQ(record.decimalSeparator, L',');
    EXPECT_EQ(record.thousandsSeparator, L'\'');
}

TEST(CmdLineValues, DelimitersTakeEscapesAfterUnquoting)
{
    struct Case {
        std::wstring value;
        std::wstring expected;
    };
    // In these literals "\\t" is two characters, a backslash and a t, which the parser turns into
    // a tab. Escapes are read after percent decoding, so "%5Ct" first becomes \t and then a tab.
    // An escape that is not known, such as \x, keeps both its characters.
    std::vector<Case> const cases = {
        {L"\\t", L"\t"}, {L"\";\\n\"", L";\n"}, {L"\\r\\n", L"\r\n"}, {L"%5Ct", L"\t"}, {L"\\x", L"\\x"},
    };
    for (Case const& c : cases) {
        FCGenCmdLine record;
        zbParseArgs(record, {L"-d", c.value});
        EXPECT_EQ(zbWide(record.delimiters), c.expected) << c.value;
    }
}

TEST(CmdLineValues, AxisTitlesGoToTheirEntries)
{
    FCGenCmdLine record;
    zbParseArgs(record, {L"--haxis-title", L"\"Months\"", L"--vaxis-title", L"Sales"});
    EXPECT_EQ(zbWide(record.axisTitles[kFCGenHAxisTitle]), L"Months");
    EXPECT_TRUE(record.axisTitlesGiven[kFCGenHAxisTitle]);
    EXPECT_EQ(zbWide(record.axisTitles[kFCGenVAxisTitle]), L"Sales");
    EXPECT_TRUE(record.axisTitlesGiven[kFCGenVAxisTitle]);
    // The two title constants are neither 1 nor 3, so these entries have to stay as they were.
    EXPECT_FALSE(record.axisTitlesGiven[1]);
    EXPECT_FALSE(record.axisTitlesGiven[3]);
}

// --- Percent decoding -----------------------------------------------------------------

TEST(CmdLineDecoding, PercentEscapes)
{
    struct Case {
        std::wstring text;
        bool utf8;
        std::wstring expected;
    };
    // A '%' with fewer than two characters after it ends the text, so "a%b" gives "a". A doubled
    // '%' is the exception: it gives one '%' even at the end. With utf8 on, each plain character
    // is cut to its low 8 bits and joins the byte sequence, so U+0100 becomes 0 and then a space;
    // with utf8 off, U+0141 passes unchanged.
    std::vector<Case> const cases = {
        {L"%41%4", false, L"A"},          // a cut escape ends the text
        {L"%41%4", true, L"A"},
        {L"%zz1", false, L"zz1"},         // a '%' before non-digits is dropped
        {L"%4g", false, L"4g"},
        {L"%00", false, L" "},            // a zero byte becomes a space
        {L"%00", true, L" "},
        {L"%%", false, L"%"},
        {L"100%%x", true, L"100%x"},
        {L"%", false, L""},
        {L"a%b", false, L"a"},
        {L"%e9", false, L"\u00E9"},       // a byte is the character of that code
        {L"%ffx", true, L"?x"},           // a byte that starts no sequence
        {L"%C3%A9t%C3%A9", true, kEte},
        {L"%C3%A9t%C3%A9", false, L"\u00C3\u00A9t\u00C3\u00A9"},
        {L"%E2%82", true, L""},           // a cut sequence at the end is dropped
        {L"\u0100x", true, L" x"},        // low 8 bits of a character, 0 a space
        {L"\u0141", false, L"\u0141"},
        {L"", true, L""},
    };
    for (Case const& c : cases) {
        // fcDecodeArgument rewrites the string it is given, so it works on a copy and c.text stays
        // whole for the failure message.
        ZBStringW text(c.text.c_str());
        fcDecodeArgument(text, c.utf8);
        EXPECT_EQ(zbWide(text), c.expected) << c.text << (c.utf8 ? " (utf8)" : "");
    }
}

// --- Output format -------------------------------------------------------------------

TEST(CmdLineFormat, FromTheOptionOrTheOutputExtension)
{
    // The warnings share this middle part and differ in the extension named before it and the
    // advice after it.
    std::wstring const movie = L", which names no format klvchart writes: the chart is written as a movie (SWF); ";
    std::wstring const formats = L"-f names the format (swf, jpg, png, bmp, svg or pdf)";
    struct Case {
        std::vector<std::wstring> args;
        int format;
        std::wstring output;
        std::wstring warning; // what the record warns of the output name
    };
    // The extension is what follows the last dot of the last path component: "a.b/out" has none,
    // while "v1.2/out.txt" has .txt. A missing or empty extension gives a movie without a warning.
    // The order of the options does not matter, since -f or --html-tag silences the warning even
    // when it comes after -o; the decision therefore has to wait until all arguments are read.
    std::vector<Case> const cases = {
        {{}, kFCGenFormatSwf, L"", L""},
        {{L"-o", L"out.JPG"}, kFCGenFormatJpeg, L"out.JPG", L""},
        {{L"-o", L"out"}, kFCGenFormatSwf, L"out", L""},
        {{L"-o", L"out."}, kFCGenFormatSwf, L"out.", L""},
        {{L"-o", L"a.b/out"}, kFCGenFormatSwf, L"a.b/out", L""},
        {{L"-o", L"out.png"}, kFCGenFormatPng, L"out.png", L""},
        {{L"-o", L"out.Bmp"}, kFCGenFormatBmp, L"out.Bmp", L""},
        {{L"-o", L"out.svg"}, kFCGenFormatSvg, L"out.svg", L""},
        {{L"-o", L"out.pdf"}, kFCGenFormatPdf, L"out.pdf", L""},
        {{L"-o", L"out.swf"}, kFCGenFormatSwf, L"out.swf", L""},
        {{L"-o", L"-"}, kFCGenFormatSwf, L"", L""},
        {{L"-o", L"-", L"-f", L"svg"}, kFCGenFormatSvg, L"", L""},
        {{L"-f", L"PNG"}, kFCGenFormatPng, L"", L""},
        {{L"-f", L"jpg", L"-o", L"x.pdf"}, kFCGenFormatJpeg, L"x.pdf", L""},
        {{L"--format", L"bmp"}, kFCGenFormatBmp, L"", L""},
        // An extension that names no format gives a movie, and a warning
        // that names it and what gives the format meant: another
        // extension or -f.
        {{L"-o", L"out.jpeg"}, kFCGenFormatSwf, L"out.jpeg",
         L"the output name ends in .jpeg" + movie + L".jpg or -f jpg makes a JPEG picture"},
        {{L"-o", L"out.JFIF"}, kFCGenFormatSwf, L"out.JFIF",
         L"the output name ends in .JFIF" + movie + L".jpg or -f jpg makes a JPEG picture"},
        // A .svgz name is read as gzip: the advice is the plain document,
        // not the zlib stream that --compress makes.
        {{L"-o", L"out.svgz"}, kFCGenFormatSwf, L"out.svgz",
         L"the output name ends in .svgz" + movie
             + L".svg or -f svg makes an SVG document (klvchart writes no gzip-compressed .svgz file)"},
        {{L"-o", L"out.tif"}, kFCGenFormatSwf, L"out.tif", L"the output name ends in .tif" + movie + formats},
        {{L"-o", L"v1.2/out.txt"}, kFCGenFormatSwf, L"v1.2/out.txt", L"the output name ends in .txt" + movie + formats},
        // An extension that no user means as a file type is not repeated.
        {{L"-o", L"out.a\x1b[2J"}, kFCGenFormatSwf, L"out.a\x1b[2J",
         L"the output name's extension names no format klvchart writes: the chart is written as a movie (SWF); "
             + formats},
        {{L"-o", L"out.averyverylongone"}, kFCGenFormatSwf, L"out.averyverylongone",
         L"the output name's extension names no format klvchart writes: the chart is written as a movie (SWF); "
             + formats},
        // The format the option names is the one meant, whatever the name.
        {{L"-f", L"swf", L"-o", L"out.jpeg"}, kFCGenFormatSwf, L"out.jpeg", L""},
        {{L"-o", L"out.svgz", L"-f", L"svg"}, kFCGenFormatSvg, L"out.svgz", L""},
        // Where -o names the file of the location or the tag, its extension
        // is no chart's: the format is the one it gives, without a word.
        {{L"--output-loc", L"-o", L"loc.txt"}, kFCGenFormatSwf, L"loc.txt", L""},
        {{L"-o", L"tag.html", L"--html-tag"}, kFCGenFormatSwf, L"tag.html", L""},
        {{L"--html-tag", L"-o", L"tag.svgz"}, kFCGenFormatSwf, L"tag.svgz", L""},
        {{L"--use-cache", L"-o", L"c.txt"}, kFCGenFormatSwf, L"c.txt",
         L"the output name ends in .txt" + movie + formats},
    };
    for (Case const& c : cases) {
        // Adds the arguments to each failure in this pass of the loop, so the checks below need no
        // message of their own.
        SCOPED_TRACE(testing::PrintToString(c.args));
        FCGenCmdLine record;
        ASSERT_EQ(zbParseArgs(record, c.args).stop, kFCGenParseDone);
        EXPECT_EQ(record.format, c.format);
        EXPECT_EQ(zbWide(record.outputFile), c.output);
        // Checked for the quiet cases too, where the text has to be empty.
        EXPECT_EQ(zbWide(record.formatWarning), c.warning);
    }
}

TEST(CmdLineFormat, UnknownNameIsAnError)
{
    // Format names are stricter than other values. "jpeg" is refused because the name is jpg, and
    // quotes are not removed, so "\"png\"" fails. An empty text is still a value, so it gives 138
    // for an unknown name and not 137 for a missing one.
    for (std::wstring name : {L"gif", L"jpeg", L"", L"\"png\""}) {
        FCGenCmdLine record;
        FCGenParseResult result = zbParseArgs(record, {L"-f", name});
        EXPECT_EQ(result.stop, kFCGenParseError) << name;
        EXPECT_EQ(result.error.code, 138) << name;
    }
}

// --- Axis bounds ------------------------------------------------------------------------

TEST(CmdLineAxes, BoundsReachTheirSlots)
{
    FCGenCmdLine record;
    // Each axis option takes two arguments, an axis number and then a value. The last one has a
    // single dash and "x" for its number, which reads as 0, so its value goes to slot 2, the same
    // slot that --axis-cross 0 uses.
    ASSERT_EQ(zbParseArgs(record, {L"--axis-cross", L"0", L"2e40", L"--axis-min", L"1", L"-5", L"--axis-max",
                                   L"2", L"\"7.5\"", L"-axis-min", L"x", L"-2e40"})
                  .stop,
              kFCGenParseDone);
    // 0 is the first horizontal axis (slot 2), 1 the first vertical (slot
    // 0), 2 the second horizontal (slot 3); text reads as axis number 0.
    EXPECT_TRUE(record.fixedCrossing[kFCGenSlotHAxis1]);
    // Bounds are held to the range from -1e30 to 1e30, so 2e40 is cut to 1e30 here and -2e40 to
    // -1e30 below.
    EXPECT_EQ(record.crossing[kFCGenSlotHAxis1], 1e30);
    EXPECT_TRUE(record.fixedMinimum[kFCGenSlotVAxis1]);
    EXPECT_EQ(record.minimum[kFCGenSlotVAxis1], -5);
    EXPECT_TRUE(record.fixedMaximum[kFCGenSlotHAxis2]);
    EXPECT_EQ(record.maximum[kFCGenSlotHAxis2], 7.5);
    EXPECT_TRUE(record.fixedMinimum[kFCGenSlotHAxis1]);
    EXPECT_EQ(record.minimum[kFCGenSlotHAxis1], -1e30);
    // This slot belongs to no axis number, so none of its three bounds may be marked as given.
    EXPECT_FALSE(record.fixedMinimum[kFCGenSlotVAxis2] || record.fixedMaximum[kFCGenSlotVAxis2] ||
                 record.fixedCrossing[kFCGenSlotVAxis2]);
    EXPECT_EQ(record.maximum[kFCGenSlotVAxis1], 100.0) << "untouched bounds keep their initial values";
}

TEST(CmdLineAxes, ValuesFollowTheSeparators)
{
    FCGenCmdLine record;
    // With ',' as the decimal and '.' as the thousands separator, the dot in "1.234,5" only groups
    // digits, and the value is 1234.5.
    zbParseArgs(record, {L"-ds", L",", L"-ts", L".", L"--axis-max", L"1", L"1.234,5"});
    EXPECT_EQ(record.maximum[kFCGenSlotVAxis1], 1234.5);
}

TEST(CmdLineAxes, BadNumbersAndValues)
{
    struct Case {
        std::vector<std::wstring> args;
        std::wstring message;
    };
    // Axis numbers run from 0 to 2, so 3 and -1 are refused. Values are checked more strictly than
    // numbers: text in place of a number reads as axis 0, but a value of "abc" or an empty one is
    // an error. When one of the two arguments is missing, the message asks for both.
    std::vector<Case> const cases = {
        {{L"--axis-min", L"3", L"5"}, L"Incorrect usage: axis-min number is incorrect"},
        {{L"--axis-min", L"-1", L"5"}, L"Incorrect usage: axis-min number is incorrect"},
        {{L"--axis-max", L"1", L"abc"}, L"Incorrect usage: axis-max value is incorrect"},
        {{L"--axis-cross", L"1", L""}, L"Incorrect usage: axis-cross value is incorrect"},
        {{L"--axis-cross", L"1"}, L"Incorrect usage: axis-cross is followed by axis number and value"},
    };
    for (Case const& c : cases) {
        FCGenCmdLine record;
        FCGenParseResult result = zbParseArgs(record, c.args);
        ASSERT_EQ(result.stop, kFCGenParseError) << c.args[0];
        // The message is a pattern, and errorArgument fills in the option's name, so it has to be
        // formatted before it is compared. The data source messages above are compared as they
        // stand.
        std::wstring message = zbWide(zbFormatW(result.error.message, result.errorArgument.getChars()));
        EXPECT_EQ(message, c.message);
    }
}

// Carries the bounds one step further, from the parsed record into the request that
// fcGenRequestOfCmdLine fills, and checks that each arrives in its slot and sets only its own
// flag.
TEST(CmdLineAxes, ReachTheRequestBySlot)
{
    FCGenCmdLine record;
    // The three values differ, so a bound that landed in another slot or under another kind would
    // show.
    zbParseArgs(record, {L"--axis-min", L"0", L"1", L"--axis-max", L"1", L"2", L"--axis-cross", L"2", L"3"});
    FCGenRequest request;
    fcGenRequestOfCmdLine(record, request);
    // Axis number 0 is slot 2, 1 slot 0, 2 slot 3; none reaches slot 1.
    struct Case {
        int slot;
        bool minSet, maxSet, crossSet;
        double value;
    } const cases[] = {{2, true, false, false, 1}, {0, false, true, false, 2}, {3, false, false, true, 3},
                       {1, false, false, false, 0}};
    for (Case const& c : cases) {
        EXPECT_EQ(request.axisMinSet[c.slot], c.minSet) << c.slot;
        EXPECT_EQ(request.axisMaxSet[c.slot], c.maxSet) << c.slot;
        EXPECT_EQ(request.axisCrossSet[c.slot], c.crossSet) << c.slot;
        // Reads the one bound that the case expects in this slot. Slot 1 has none, so its value is
        // compared with itself and the three flags above are its real check.
        double value = c.minSet ? request.axisMin[c.slot] : c.maxSet ? request.axisMax[c.slot]
                                                          : c.crossSet ? request.axisCross[c.slot] : c.value;
        EXPECT_EQ(value, c.value) << c.slot;
    }
}

// --- Long command lines -----------------------------------------------------------------

TEST(CmdLineScale, ManyArgumentsParseInLinearTime)
{
    // Taking each argument by shifting the rest down would move about 10^10
    // strings here.
    std::vector<std::wstring> args(150000, L"-sc");
    // The data file comes last, so finding it in the record proves that the parse went through all
    // 150000 flags.
    args.push_back(L"data.txt");
    FCGenCmdLine record;
    // A steady clock is not moved by changes to the system time, which could otherwise distort the
    // measured span.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(zbParseArgs(record, args).stop, kFCGenParseDone);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(zbWide(record.dataFile), L"data.txt");
    // The limit is far above what one pass over the arguments needs, so that a slow or busy
    // machine does not fail the test, while work that grows with the square of their number should
    // exceed it.
    EXPECT_LT(seconds, 5.0);
}
