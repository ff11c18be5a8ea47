// The command-line record and its parser.
#include "app/cli/cmd_line.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "app/api/gen_budget.h"
#include "app/api/shown_text.h"
#include "app/cli/install_path.h"
#include "app/cli/program_entry.h"
#include "base/version.h"
#include "base/zbx.h"
#include "chart/document/raw_sheet_parser.h"
#include "io/path_functions.h"

namespace {

// The usage text: "%s" is the program path, "~~" stands for "--" and "~" for
// "-".
wchar_t const kUsage[] =
    L"Usage: %s [options] [data_filename|-]\n"
    L"\n"
    L"Options:\n"
    L"  ~s  <style_filename>    ~~style <style_filename>\n"
    L"  Specify style filename (*.KCS)\n"
    L"\n"
    L"  ~o  <filename>          ~~output <filename>\n"
    L"  Specify the output filename\n"
    L"\n"
    L"  ~f  <format_name>       ~~format <format_name>\n"
    L"  Specify the output format: svg, jpg, png, bmp, swf, pdf (if not specified, filename extension used)\n"
    L"\n"
    L"  ~a  <bool>              ~~animate <bool>\n"
    L"  Flag: Animate or not the chart. <bool> is true or false\n"
    L"\n"
    L"  ~d  <delim>             ~~delimiters <delim>\n"
    L"  Specify delimiters list for imported data\n"
    L"\n"
    L"  ~m  <bool>              ~~ignore-mult-delimiters <bool>\n"
    L"  Flag: Ignore multiple consecutive delimiters or not\n"
    L"\n"
    L"  ~tr <bool>              ~~titles-in-first-row <bool>\n"
    L"  Flag: Specify titles are in first row of imported data\n"
    L"\n"
    L"  ~tc <bool>              ~~titles-in-first-col <bool>\n"
    L"  Flag: Specify titles are in first column of imported data\n"
    L"\n"
    L"  ~ds <char>              ~~decimal-sep <char>\n"
    L"  Specify the decimal separator character for imported data\n"
    L"\n"
    L"  ~ts <char>              ~~thousands-sep <char>\n"
    L"  Specify the thousands separator character for imported data\n"
    L"\n"
    L"  ~sr                     ~~series-in-rows\n"
    L"  Specify series are in rows (default)\n"
    L"\n"
    L"  ~sc                     ~~series-in-cols\n"
    L"  Specify series are in columns\n"
    L"\n"
    L"  ~~width <pixels>\n"
    L"  Force Chart width\n"
    L"\n"
    L"  ~~height <pixels>\n"
    L"  Force Chart height\n"
    L"\n"
    L"  ~~fps <frames>\n"
    L"  Force Chart frames per second\n"
    L"\n"
    L"  ~~protect <bool>\n"
    L"  Flag: the SWF file's fonts as outlines only, without names and character codes (default), or not.\n"
    L"  <bool> is true or false\n"
    L"\n"
    L"  ~~compress <bool>\n"
    L"  Flag: compress the generated file or not (requires Flash 6 or higher)\n"
    L"\n"
    L"  ~~looping <bool>\n"
    L"  Specifies whether the animation is looping or not. <bool> is true or false\n"
    L"\n"
    L"  ~~jpg-quality <value>\n"
    L"  Specify JPG encoding quality (from 0 to 100, default is 85)\n"
    L"\n"
    L"  ~~png-comp-level <value>\n"
    L"  Specify PNG compression level (from 0 to 9, default is 3)\n"
    L"\n"
    L"  ~n  <data_string>       ~~data <data_string>\n"
    L"  Directly specify data in argument. Use \"\\n\" to end a data series\n"
    L"\n"
    L"  ~t  <title_string>      ~~title <title_string>\n"
    L"  Directly specify the chart title in argument.\n"
    L"\n"
    L"  ~~subtitle <subtitle_string>\n"
    L"  Directly specify the chart subtitle in argument.\n"
    L"\n"
    L"  ~c  <categ_string>      ~~categories <categ_string>\n"
    L"  Directly specify the categories (separators-delimited string).\n"
    L"\n"
    L"  ~i  <series_titles>     ~~series-titles <series_titles>\n"
    L"  Directly specify the series title (separators-delimited string).\n"
    L"\n"
    L"  ~~haxis-title <title>\n"
    L"  Specify the title of the horizontal axis.\n"
    L"\n"
    L"  ~~vaxis-title <title>\n"
    L"  Specify the title of the vertical axis.\n"
    L"\n"
    L"  Option values, these texts among them, and file names are percent-decoded:\n"
    L"  %%XX is the character of hexadecimal code XX (after ~utf8 a byte of UTF-8\n"
    L"  text), %%%% and %%25 are a percent sign, a %% before two characters that are\n"
    L"  not both hexadecimal digits is dropped, and a %% with fewer than two\n"
    L"  characters after it ends the value (write 5%%%% for 5%%).\n"
    L"\n"
    L"  ~~axis-min <axis> <value>\n"
    L"  Specify axis minimum value. (axis=0 for horiz, 1 for vert)\n"
    L"\n"
    L"  ~~axis-max <axis> <value>\n"
    L"  Specify axis maximum value. (axis=0 for horiz, 1 for vert)\n"
    L"\n"
    L"  ~~axis-cross <axis> <value>\n"
    L"  Specify axis cross value. (axis=0 for horiz, 1 for vert)\n"
    L"\n"
    L"  ~~doc-root <path>\n"
    L"  Specify web server document root\n"
    L"\n"
    L"  ~~cache-name <name>\n"
    L"  Specify web server cache directory name (default: charts_cache)\n"
    L"\n"
    L"  ~~html-tag\n"
    L"  Print the HTML tag using cached output file (requires a document root)\n"
    L"\n"
    L"  ~~output-loc\n"
    L"  Print the cached output location (requires a document root)\n"
    L"\n"
    L"  ~~private-cache-dir <path>\n"
    L"  Specify private cache directory name (defaults to public cache)\n"
    L"\n"
    L"  ~~max-cache-size <kilobytes>\n"
    L"  Specify the maximum size of the cache in KB (default: 4096 KB)\n"
    L"\n"
    L"  ~~memory-budget <megabytes>\n"
    L"  Specify the memory a chart may take, in MB: a number above 0 such as 500 or\n"
    L"  1500.5 (default: 500, or MemoryBudget in klvchart.ini); with ~int, each\n"
    L"  command of the batch\n"
    L"\n"
    L"  ~~time-budget <seconds>\n"
    L"  Specify the CPU time a chart may take, in seconds: a number above 0 such as\n"
    L"  10 or 0.5 (default: 10, or TimeBudget in klvchart.ini); with ~int, each\n"
    L"  command of the batch\n"
    L"\n"
    L"  ~~clear-cache\n"
    L"  Clear the cache and exit without generating a chart\n"
    L"\n"
    L"  ~~use-cache\n"
    L"  Write the chart from the cache, made there first when missing (requires a\n"
    L"  document root; ForceCache=1 in klvchart.ini sets it for every run)\n"
    L"\n"
    L"  ~~fonts <directories>\n"
    L"  Specify the TrueType font directories by a colon-separated list\n"
    L"\n"
    L"  ~~install-dir <directory>\n"
    L"  Specify the installation directory (default: KELVO_CHART_HOME when it is\n"
    L"  set, else the directory of the program file)\n"
    L"\n"
    L"  ~int\n"
    L"  Run the batch protocol: commands on standard input, answers on standard output\n"
    L"\n"
    L"  ~utf8\n"
    L"  The arguments after it are percent-encoded UTF-8 (with ~int: the batch starts\n"
    L"  in its UTF-8 text mode)\n"
    L"\n"
    L"  ~h                      ~~help\n"
    L"  Display this help\n"
    L"\n"
    L"  ~~rawversion\n"
    L"  Print the bare version number on standard output\n"
    L"\n"
    L"  ~v                    ~~version\n"
    L"  Display version information";

// The options, in matching order. An option without a short form has its
// long name as the short one, so one dash or two both work.
enum OptionId {
    kOptUtf8,
    kOptBatch,
    kOptStyle,
    kOptFonts,
    kOptInstallDir,
    kOptOutput,
    kOptDocRoot,
    kOptCacheName,
    kOptPrivateCacheDir,
    kOptHtmlTag,
    kOptOutputLoc,
    kOptMaxCacheSize,
    kOptMemoryBudget,
    kOptTimeBudget,
    kOptClearCache,
    kOptUseCache,
    kOptAnimate,
    kOptLooping,
    kOptProtect,
    kOptCompress,
    kOptDelimiters,
    kOptIgnoreMult,
    kOptTitlesRow,
    kOptTitlesColumn,
    kOptDecimalSep,
    kOptThousandsSep,
    kOptSeriesInRows,
    kOptSeriesInCols,
    kOptWidth,
    kOptHeight,
    kOptFps,
    kOptData,
    kOptTitle,
    kOptSubtitle,
    kOptCategories,
    kOptSeriesTitles,
    kOptHAxisTitle,
    kOptVAxisTitle,
    // The three axis bounds must stay together in this order: parseArguments subtracts kOptAxisMin
    // from the id to get the kind, 0 for min, 1 for max and 2 for cross, which also indexes
    // kAxisKinds.
    kOptAxisMin,
    kOptAxisMax,
    kOptAxisCross,
    kOptJpgQuality,
    kOptPngLevel,
    kOptFormat,
    kOptHelp,
    kOptVersion,
    kOptRawVersion,
};

// Names are kept without their dashes: fcIsOption compares shortName with what follows the first
// dash, and longName with what follows the second.
struct Option {
    wchar_t const* shortName;
    wchar_t const* longName;
    // Rows may share an id, as "h" and "?" do, to give one option several spellings. An id needs
    // its own case in parseArguments, or the option is matched and then does nothing.
    OptionId id;
};

// parseArguments takes the first row that matches. Names are compared whole, so "s" does not catch
// "sr" or "style", and a row's place would matter only if two rows had the same spelling.
Option const kOptions[] = {
    {L"utf8", L"utf8", kOptUtf8},
    {L"int", L"int", kOptBatch},
    {L"s", L"style", kOptStyle},
    {L"fonts", L"fonts", kOptFonts},
    {L"install-dir", L"install-dir", kOptInstallDir},
    {L"o", L"output", kOptOutput},
    {L"doc-root", L"doc-root", kOptDocRoot},
    {L"cache-name", L"cache-name", kOptCacheName},
    {L"private-cache-dir", L"private-cache-dir", kOptPrivateCacheDir},
    {L"html-tag", L"html-tag", kOptHtmlTag},
    {L"output-loc", L"output-loc", kOptOutputLoc},
    {L"max-cache-size", L"max-cache-size", kOptMaxCacheSize},
    {L"memory-budget", L"memory-budget", kOptMemoryBudget},
    {L"time-budget", L"time-budget", kOptTimeBudget},
    {L"clear-cache", L"clear-cache", kOptClearCache},
    {L"use-cache", L"use-cache", kOptUseCache},
    {L"a", L"animate", kOptAnimate},
    {L"looping", L"looping", kOptLooping},
    {L"protect", L"protect", kOptProtect},
    {L"compress", L"compress", kOptCompress},
    {L"d", L"delimiters", kOptDelimiters},
    {L"m", L"ignore-mult-delimiters", kOptIgnoreMult},
    {L"tr", L"titles-in-first-row", kOptTitlesRow},
    {L"tc", L"titles-in-first-col", kOptTitlesColumn},
    {L"ds", L"decimal-sep", kOptDecimalSep},
    {L"ts", L"thousands-sep", kOptThousandsSep},
    {L"sr", L"series-in-rows", kOptSeriesInRows},
    {L"sc", L"series-in-cols", kOptSeriesInCols},
    {L"width", L"width", kOptWidth},
    {L"height", L"height", kOptHeight},
    {L"fps", L"fps", kOptFps},
    {L"n", L"data", kOptData},
    {L"t", L"title", kOptTitle},
    {L"subtitle", L"subtitle", kOptSubtitle},
    {L"c", L"categories", kOptCategories},
    {L"i", L"series-titles", kOptSeriesTitles},
    {L"haxis-title", L"haxis-title", kOptHAxisTitle},
    {L"vaxis-title", L"vaxis-title", kOptVAxisTitle},
    {L"axis-min", L"axis-min", kOptAxisMin},
    {L"axis-max", L"axis-max", kOptAxisMax},
    {L"axis-cross", L"axis-cross", kOptAxisCross},
    {L"jpg-quality", L"jpg-quality", kOptJpgQuality},
    {L"png-comp-level", L"png-comp-level", kOptPngLevel},
    {L"f", L"format", kOptFormat},
    {L"h", L"help", kOptHelp},
    {L"?", L"help", kOptHelp},
    {L"v", L"version", kOptVersion},
    {L"rawversion", L"rawversion", kOptRawVersion},
};

// Format names of the format option and of output file extensions.
struct FormatName {
    // Also printed in the warning's list of formats, so it has to be a spelling that the format
    // option accepts.
    wchar_t const* name;
    int format;
};

// The order is the one in which extensionWarning lists the names to the user.
FormatName const kFormatNames[] = {
    {L"swf", kFCGenFormatSwf}, {L"jpg", kFCGenFormatJpeg}, {L"png", kFCGenFormatPng},
    {L"bmp", kFCGenFormatBmp}, {L"svg", kFCGenFormatSvg},  {L"pdf", kFCGenFormatPdf},
};

// The format code of a name, compared without regard to case; 0 for none.
int formatOfName(wchar_t const* name)
{
    // Just the names of the table count: "JPG" gives the JPEG code, while "jpeg" gives 0 and is
    // refused as a format option's value, although an output name with that extension gets advice.
    for (FormatName const& entry : kFormatNames)
        if (zbx_wcsicmp(name, entry.name) == 0)
            return entry.format;
    // Callers test the result as a truth value, so no format in the table may have the code 0.
    return 0;
}

// Output name extensions that mean a format by another name, and what
// makes that format here. The advice names only what makes a file that the
// readers of the name's kind open: a .svgz name is read as gzip, and the
// compressed SVG document klvchart writes is a zlib stream, so the advice
// for it is the plain document.
struct MeantFormat {
    wchar_t const* extension; // without its dot, lower case
    wchar_t const* meant;     // the format meant, as the warning names it
    wchar_t const* advice;    // the extension or options that make it
    wchar_t const* note;      // what the warning adds after the advice; null for nothing
};

// Looked up with an exact comparison against the lowered extension, so an entry with a capital
// letter would not be found.
MeantFormat const kMeantFormats[] = {
    {L"jpeg", L"a JPEG picture", L".jpg or -f jpg", nullptr},
    {L"jpe", L"a JPEG picture", L".jpg or -f jpg", nullptr},
    {L"jfif", L"a JPEG picture", L".jpg or -f jpg", nullptr},
    {L"svgz", L"an SVG document", L".svg or -f svg", L" (klvchart writes no gzip-compressed .svgz file)"},
};

// The longest extension a warning quotes; a longer one, or one of other
// characters than letters and digits, is not a file type a user meant, and
// is not repeated on the terminal.
constexpr int kQuotedExtension = 12;

// The warning on an output name whose extension (as written, dot included;
// lower, the same in lower case) names none of the formats, so that the
// chart becomes a movie.
ZBStringW extensionWarning(ZBStringW const& written, ZBStringW const& lower)
{
    // Steps over the dot, so ".jpeg" is looked up as "jpeg". The caller makes sure that at least
    // one character follows the dot.
    wchar_t const* letters = lower.getChars() + 1;
    // The length counts the dot, hence the 1 added: twelve letters make thirteen characters and
    // are still quoted.
    bool quoted = lower.getLength() <= kQuotedExtension + 1;
    // The loop stops at the first character outside a-z and 0-9, leaving quoted false. Capitals
    // need no test of their own because the text is already in lower case.
    for (wchar_t const* c = letters; quoted && *c; ++c)
        quoted = (*c >= L'a' && *c <= L'z') || (*c >= L'0' && *c <= L'9');
    // Quotes the extension as the user typed it, such as ".JPEG", though the check ran on the
    // lowered copy.
    ZBStringW text = quoted ? zbFormatW(L"the output name ends in %s, which names no format klvchart writes",
                                        written.getChars())
                            : ZBStringW(L"the output name's extension names no format klvchart writes");
    text = text + L": the chart is written as a movie (SWF); ";
    // For "chart.svgz" this ends the warning with ".svg or -f svg makes an SVG document" and the
    // note. An extension that is not quoted skips the advice and gets the general list below.
    for (MeantFormat const& entry : kMeantFormats)
        if (quoted && wcscmp(letters, entry.extension) == 0)
            return text + zbFormatW(L"%s makes %s%s", entry.advice, entry.meant, entry.note ? entry.note : L"");
    text = text + L"-f names the format (";
    size_t count = sizeof kFormatNames / sizeof kFormatNames[0];
    // The first name has nothing before it, the last has " or " and those between have a comma:
    // the six names read "swf, jpg, png, bmp, svg or pdf".
    for (size_t i = 0; i < count; ++i)
        text = text + (i == 0 ? L"" : i + 1 < count ? L", " : L" or ") + kFormatNames[i].name;
    return text + L")";
}

// Indexed by the kind of an axis option; the word fills the error message, so the user learns
// which of the three options was wrong.
wchar_t const* const kAxisKinds[3] = {L"min", L"max", L"cross"};

// The largest magnitude an axis bound keeps.
double const kMaxAxisValue = 1e30;

// Gives 0 to 15 for a hexadecimal digit in either case, and -1 for anything else, including the
// terminator.
int hexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// For the stops that are no error: help and the two version options. The caller acts on them, so
// the parser itself prints nothing and ends no process.
FCGenParseResult stopWith(FCGenParseStop stop)
{
    FCGenParseResult result;
    result.stop = stop;
    return result;
}

// Carries the error back without an argument for its message; takeBudget adds one afterwards where
// the message has something to name.
FCGenParseResult errorResult(FCGenError const& error)
{
    FCGenParseResult result;
    result.stop = kFCGenParseError;
    result.error = error;
    return result;
}

} // namespace

// --- Helpers ---------------------------------------------------------------------

bool fcIsOption(wchar_t const* option, wchar_t const* shortName, wchar_t const* longName)
{
    // The caller has already removed the first dash, so this matches "-s" when option is "s".
    if (zbx_wcsicmp(option, shortName) == 0)
        return true;
    // A dash still at the front means that two were typed, and then just the long name counts:
    // "--style" matches, while "--s" and "-style" do not. Options whose two names are equal match
    // either way.
    return option[0] == L'-' && zbx_wcsicmp(option + 1, longName) == 0;
}

void fcDecodeArgument(ZBStringW& text, bool utf8)
{
    int n = text.getLength();
    if (n == 0)
        return;
    // Points into text's own characters, so text must not be assigned before the loop has finished
    // reading.
    wchar_t const* chars = text.getChars();
    // The result is never longer than the text: every escape shrinks it.
    // With utf8 the bytes go to the narrow array, else the characters to
    // the wide one.
    ZBTArray<char> bytes;
    ZBTArray<wchar_t> wide;
    // Just one of the two arrays is sized, and the other keeps a count of 0. The sum of both
    // counts therefore equals n exactly when the allocation succeeded.
    if (utf8)
        bytes.setSize(n);
    else
        wide.setSize(n);
    if (bytes.count + wide.count != n)
        return; // no memory: the text stays as it came
    int out = 0;
    int i = 0;
    while (i < n) {
        wchar_t c = chars[i];
        // Stays -1 for an ordinary character, which keeps it apart from the values 1 to 255 that
        // an escape can make.
        int produced = -1; // the byte an escape makes
        if (c == L'%') {
            // Tested before the length check below, so a doubled percent sign at the very end
            // still counts: "5%%" becomes "5%", while "5%" becomes "5".
            if (i + 1 < n && chars[i + 1] == L'%') {
                produced = L'%';
                i += 2;
            } else if (n - i - 1 < 2) {
                break; // a cut escape ends the text
            } else {
                int high = hexDigit(chars[i + 1]);
                int low = hexDigit(chars[i + 2]);
                // Nothing is written here and i moves by one, so "%zz" becomes "zz". A second '%'
                // further on is still read as the start of its own escape.
                if (high < 0 || low < 0) {
                    ++i; // the '%' is dropped, what follows is read as it stands
                    continue;
                }
                // "%41" gives 4 * 16 + 1 = 65, the letter A. A zero code is turned into a space,
                // so that no terminator lands in the middle of the text.
                produced = high * 16 + low;
                if (produced == 0)
                    produced = L' ';
                i += 3;
            }
        } else {
            ++i;
        }
        // In UTF-8 mode each output is a byte, and a character beyond one byte keeps its low eight
        // bits. "%C3%A9" gives the bytes 195 and 169, which setUTF8 joins into one accented e;
        // without the mode "%E9" gives that letter directly.
        if (utf8) {
            int byte = produced >= 0 ? produced : (c & 0xFF);
            // The low byte of a wide character can be 0 although the character is not, so the
            // space is put in here as well as for escapes.
            bytes.data[out++] = static_cast<char>(byte == 0 ? L' ' : byte);
        } else {
            wide.data[out++] = produced >= 0 ? static_cast<wchar_t>(produced) : c;
        }
    }
    // The arrays carry no terminator, so both ways pass the number of units written. That number
    // may be 0, as for a text of a single '%', and the result is then empty.
    if (utf8) {
        text.setUTF8(bytes.data, out);
    } else {
        ZBStringW decoded;
        decoded.append(wide.data, out);
        text = decoded;
    }
}

// Removes one pair of quotes and changes nothing when either end lacks its mark. The length test
// keeps a text of a single quote mark from being taken as both ends of a pair.
void fcUnquote(ZBStringW& text)
{
    int n = text.getLength();
    wchar_t const* chars = text.getChars();
    if (n > 1 && chars[0] == L'"' && chars[n - 1] == L'"')
        text = text.substring(1, n - 2);
}

// Works on the caller's string in place, so text comes back trimmed and unquoted. Trimming goes
// first, so that quotes with blanks around them are still found at the ends.
bool fcParseBoolean(ZBStringW& text)
{
    text.trimLeft();
    text.trimRight();
    fcUnquote(text);
    // Fetched after fcUnquote, which may have assigned a new string to text.
    wchar_t const* chars = text.getChars();
    if (text.isEmpty() || zbx_wcsicmp(chars, L"false") == 0 || zbx_wcsicmp(chars, L"no") == 0)
        return false;
    // What is not recognised as false counts as true: "0" is false, but "00", "off" and "1" are
    // true. The second character is read only when the first is '0', so the read stays inside the
    // text.
    return !(chars[0] == L'0' && chars[1] == 0);
}

void fcPrintBanner()
{
    // The raw version option prints its own copy of these numbers in parse, so a new version has
    // to be entered in both places.
    CSVersion version = {4, 1, -1, -1};
    zbx_fwprintf(stderr, L"Kelvo Chart Generator %s%s%s\n", version.ToString().getChars(), L"", L" (32-bit)");
    zbx_fputws(L"Charts from data and style files as SWF movies, pictures, SVG and PDF\n", stderr);
}

// --- The record ------------------------------------------------------------------------

FCGenCmdLine::FCGenCmdLine()
    : nextArgument(1), utf8Arguments(false), batchMode(false), animate(true), dataStringGiven(false),
      delimiters(L";"), ignoreMultDelimiters(false), seriesInRows(true), protect(true), compress(false),
      looping(-1), titlesInFirstRow(-1), titlesInFirstColumn(-1), decimalSeparator(L'.'),
      thousandsSeparator(L' '), separatorsGiven(false), htmlTag(false), outputLocation(false), width(-1), height(-1), frameRate(-1),
      jpgQuality(85), pngCompLevel(3), maxCacheSize(0), memoryBudgetBytes(0), timeBudgetMicros(0), clearCache(false), useCache(false),
      useCacheGiven(false), format(-1), titleGiven(false), subtitleGiven(false), categoriesGiven(false),
      seriesTitlesGiven(false)
{
    // A bound counts as given through its flag and not through its value, because 0 and 100 are
    // also bounds that a user may ask for.
    for (int slot = 0; slot < 4; ++slot) {
        axisTitlesGiven[slot] = false;
        fixedMinimum[slot] = false;
        fixedMaximum[slot] = false;
        fixedCrossing[slot] = false;
        minimum[slot] = 0;
        maximum[slot] = 100.0;
        crossing[slot] = 0;
    }
}

bool FCGenCmdLine::setArguments(int argc, wchar_t const* const* argv)
{
    // Slot 0 holds the program path, so reading starts behind it; setting the cursor again lets
    // the same record take a new list.
    nextArgument = 1;
    if (argc < 1) {
        // With an empty list the cursor at 1 is already past the end, so popArgument reports that
        // nothing is left.
        arguments.clear();
        return true;
    }
    // On false the list was not filled, and the caller must not go on to parse it.
    if (!arguments.alloc(argc))
        return false;
    for (int i = 0; i < argc; ++i)
        arguments.data[i] = argv[i];
    return true;
}

bool FCGenCmdLine::popArgument(ZBStringW& argument)
{
    // The caller's string is left as it was when nothing remains, so a missing value does not
    // erase an earlier one.
    if (nextArgument >= arguments.count)
        return false;
    // Taking arguments from a cursor keeps a long command line linear; the
    // slot is emptied so the list holds only what is left.
    argument = arguments.data[nextArgument];
    arguments.data[nextArgument] = ZBStringW();
    ++nextArgument;
    return true;
}

bool FCGenCmdLine::takeValue(ZBStringW& value, bool unquote)
{
    // The next argument is the value whatever it begins with: "-o -" yields "-", and "-s -o" takes
    // "-o" as the style's file name. When an option is repeated, its later value replaces the
    // earlier one.
    if (!popArgument(value))
        return false;
    // Quotes are stripped before decoding, so quotes written as escapes belong to the value:
    // %22a%22 ends up as the letter a with its quotes kept.
    if (unquote)
        fcUnquote(value);
    // Uses the mode as it stands now, so "-utf8" affects the values that come after it and not
    // those before.
    fcDecodeArgument(value, utf8Arguments);
    return true;
}

bool FCGenCmdLine::takeBoolean(bool& value)
{
    ZBStringW text;
    // Asks for no unquoting, because fcParseBoolean does that itself once it has trimmed the text.
    if (!takeValue(text, false))
        return false;
    value = fcParseBoolean(text);
    return true;
}

bool FCGenCmdLine::takeInteger(int& value)
{
    ZBStringW text;
    if (!takeValue(text, false))
        return false;
    // Cleared before parsing, so that a default such as the width's -1 or the JPEG quality's 85
    // does not stay when the text yields no number. The return value tells only that an argument
    // was there, not that it was a number.
    value = 0;
    zbx_wparse_int(text.getChars(), &value);
    return true;
}

// Serves both budget options. The count of millionths is stored as bytes for the memory and as
// microseconds for the time, and the caller supplies the errors for a missing and for a refused
// value.
bool FCGenCmdLine::takeBudget(int setting, uint64_t& millionths, FCGenError const& missing,
                              FCGenError const& refused, FCGenParseResult& result)
{
    ZBStringW text;
    if (!takeValue(text, false)) {
        result = errorResult(missing);
        return false;
    }
    // On success result is left untouched, and the caller then drops it.
    if (fcGenReadBudgetSetting(text.getChars(), millionths))
        return true;
    // errorResult makes a new result, so the argument has to be set after it. It quotes what the
    // user typed and adds the form that the setting expects.
    result = errorResult(refused);
    result.errorArgument = fcGenShownText(text, L'"') + L" is not " +
                           fcGenBudgetSettingForm(static_cast<FCGenBudgetSetting>(setting));
    return false;
}

bool FCGenCmdLine::takeSeparator(wchar_t& separator)
{
    ZBStringW text;
    if (!takeValue(text, false))
        return false;
    // One character is enough, so the rest of a longer value is ignored. An empty value keeps the
    // present separator and still returns true.
    if (!text.isEmpty())
        separator = text.getChars()[0];
    return true;
}

bool FCGenCmdLine::takeAxisBound(int kind, FCGenParseResult& result)
{
    // Set before the checks so that all the error returns below name the option; it is emptied
    // again once the bound is accepted.
    result.errorArgument = kAxisKinds[kind];
    // Both arguments are counted before either is taken, which is why the results of the two
    // takeValue calls need no test.
    if (argumentsLeft() < 2) {
        result.stop = kFCGenParseError;
        result.error = kFCGenErrAxisArguments;
        return false;
    }
    ZBStringW numberText;
    ZBStringW valueText;
    takeValue(numberText, true);
    takeValue(valueText, true);
    int number = 0;
    zbx_wparse_int(numberText.getChars(), &number);
    // The user's axis number is not an index into the bound arrays; only the slot returned here
    // is.
    int slot = fcGenAxisSlot(number);
    if (slot < 0) {
        result.stop = kFCGenParseError;
        result.error = kFCGenErrAxisNumber;
        return false;
    }
    // The bound is read like a cell of imported data, with the separators known so far. A decimal
    // separator option therefore has to stand before the axis option: with "-ds ," first, "2,5" is
    // read with the comma as decimal sign.
    FCRawSheetParser parser;
    parser.setSeparators(decimalSeparator, thousandsSeparator);
    double value = 0;
    int32_t cellKind = kFCCellEmpty;
    parser.parseValue(valueText.getChars(), &value, &cellKind);
    // A date is accepted beside a plain number, since the parser delivers it as a value too; an
    // empty cell or one holding text is refused.
    if (cellKind != kFCCellNumber && cellKind != kFCCellDate) {
        result.stop = kFCGenParseError;
        result.error = kFCGenErrAxisValue;
        return false;
    }
    // A larger magnitude is cut and not refused: 1e40 is kept as 1e30, and -1e40 as -1e30.
    if (value > kMaxAxisValue)
        value = kMaxAxisValue;
    else if (value < -kMaxAxisValue)
        value = -kMaxAxisValue;
    // Flag and value are set together, since the value alone cannot show that it was given. A kind
    // other than 0 and 1 is the crossing.
    if (kind == 0) {
        fixedMinimum[slot] = true;
        minimum[slot] = value;
    } else if (kind == 1) {
        fixedMaximum[slot] = true;
        maximum[slot] = value;
    } else {
        fixedCrossing[slot] = true;
        crossing[slot] = value;
    }
    result.errorArgument = ZBStringW();
    return true;
}

// Must run after the last argument: the output name, the format option and the print options may
// come in any order, and all of them matter here.
void FCGenCmdLine::decideFormat()
{
    // A format option wins over the file's extension, so "-f png -o chart.pdf" writes a PNG
    // picture without a warning.
    if (format != -1)
        return;
    // Set first, so that the movie stands for the cases that find nothing better: no output file,
    // no extension, or an unknown one.
    format = kFCGenFormatSwf;
    if (outputFile.isEmpty())
        return;
    // Two copies are kept: the lowered one for looking up, and the one as typed for the warning.
    ZBStringW written = zbGetPathExtension(outputFile);
    ZBStringW extension = written;
    extension.makeLower();
    // The length includes the dot, so a name that ends in a bare dot has nothing to look up and
    // causes no warning.
    if (extension.getLength() > 1) {
        int named = formatOfName(extension.getChars() + 1);
        if (named)
            format = named;
        else if (!htmlTag && !outputLocation)
            // On the print roads -o names the file of the location or the
            // tag, not the chart: its extension is no mistake to warn of.
            formatWarning = extensionWarning(written, extension);
    }
}

// Reads the arguments once from left to right and stores each value in the record as it is met. On
// an error it returns at once, so the record then holds what came before the error and no format
// has been decided.
FCGenParseResult FCGenCmdLine::parseArguments()
{
    ZBStringW argument;
    while (popArgument(argument)) {
        if (argument.isEmpty())
            continue;
        wchar_t const* chars = argument.getChars();
        // A lone "-" is no option but a data file name, the one the usage text offers in place of
        // a file.
        if (chars[0] != L'-' || chars[1] == 0) {
            // There is room for one source of data. This pair of checks covers a file that comes
            // second; the data option has its own check for the other order.
            if (!dataFile.isEmpty())
                return errorResult(kFCGenErrSecondDataFile);
            if (dataStringGiven)
                return errorResult(kFCGenErrDataFileAfterData);
            fcDecodeArgument(argument, utf8Arguments);
            dataFile = argument;
            continue;
        }
        Option const* option = nullptr;
        // Passes the text behind the first dash; a second dash, if there is one, is left for
        // fcIsOption to judge.
        for (Option const& candidate : kOptions) {
            if (fcIsOption(chars + 1, candidate.shortName, candidate.longName)) {
                option = &candidate;
                break;
            }
        }
        // Just the option itself is skipped. If a value follows it, the next turn of the loop
        // reads that value as an argument of its own, which may make it the data file.
        if (!option)
            continue; // an unknown option is passed over without a word
        bool flag = false;
        int flagged = 0;
        ZBStringW text;
        switch (option->id) {
        case kOptUtf8:
            // Holds from here on, so the order on the command line matters: arguments already
            // taken are not decoded again.
            utf8Arguments = true;
            break;
        case kOptBatch:
            batchMode = true;
            break;
        case kOptStyle:
            if (!takeValue(styleFile, false))
                return errorResult(kFCGenErrStyleRequired);
            break;
        case kOptFonts:
            if (!takeValue(fontDirectories, false))
                return errorResult(kFCGenErrFontsRequired);
            break;
        case kOptInstallDir:
            if (!takeValue(text, false))
                return errorResult(kFCGenErrInstallDirRequired);
            // The directory is handed on at once and not kept in the record, so it stays set even
            // when a later argument ends the parsing with an error.
            zbNormalizeDirPath(text);
            fcGenSetInstallDir(text);
            break;
        case kOptOutput:
            if (!takeValue(outputFile, false))
                return errorResult(kFCGenErrOutputRequired);
            break;
        case kOptDocRoot:
            if (!takeValue(documentRoot, false))
                return errorResult(kFCGenErrDocRootRequired);
            break;
        case kOptCacheName:
            if (!takeValue(cacheName, false))
                return errorResult(kFCGenErrCacheNameRequired);
            break;
        case kOptPrivateCacheDir:
            if (!takeValue(privateCacheDir, false))
                return errorResult(kFCGenErrPrivateCacheRequired);
            break;
        case kOptHtmlTag:
            htmlTag = true;
            break;
        case kOptOutputLoc:
            outputLocation = true;
            break;
        case kOptMaxCacheSize:
            // Stored as typed, in kilobytes. A 0 cannot be told from the option being absent, and
            // the cache request then keeps its own limit.
            if (!takeInteger(maxCacheSize))
                return errorResult(kFCGenErrMaxCacheRequired);
            break;
        case kOptMemoryBudget: {
            // Holds the error alone; when the value is accepted, the number is already in the
            // record and this is dropped.
            FCGenParseResult refusal;
            if (!takeBudget(kFCGenMemorySetting, memoryBudgetBytes, kFCGenErrMemoryBudgetRequired,
                            kFCGenErrMemoryBudgetValue, refusal))
                return refusal;
            break;
        }
        case kOptTimeBudget: {
            FCGenParseResult refusal;
            if (!takeBudget(kFCGenTimeSetting, timeBudgetMicros, kFCGenErrTimeBudgetRequired,
                            kFCGenErrTimeBudgetValue, refusal))
                return refusal;
            break;
        }
        case kOptClearCache:
            clearCache = true;
            break;
        case kOptUseCache:
            // Two members, because the configuration file can also ask for the cache:
            // useCacheGiven records that the command line did.
            useCache = true;
            useCacheGiven = true;
            break;
        case kOptAnimate:
            if (!takeBoolean(animate))
                return errorResult(kFCGenErrAnimateRequired);
            break;
        case kOptLooping:
            // Read into a local flag because looping has three states: -1 for not given, then 0 or
            // 1. The two title options below work the same way.
            if (!takeBoolean(flag))
                return errorResult(kFCGenErrLoopingRequired);
            looping = flag ? 1 : 0;
            break;
        case kOptProtect:
            if (!takeBoolean(protect))
                return errorResult(kFCGenErrProtectRequired);
            break;
        case kOptCompress:
            if (!takeBoolean(compress))
                return errorResult(kFCGenErrCompressRequired);
            break;
        case kOptDelimiters:
            if (!takeValue(delimiters, true))
                return errorResult(kFCGenErrDelimitersRequired);
            // The separators can be typed as a backslash and a letter, since a real tab or line
            // end is hard to pass in a shell. This comes after decoding, so a backslash written as
            // %5C takes part too.
            delimiters.replace(L"\\n", L"\n");
            delimiters.replace(L"\\t", L"\t");
            delimiters.replace(L"\\r", L"\r");
            break;
        case kOptIgnoreMult:
            if (!takeBoolean(ignoreMultDelimiters))
                return errorResult(kFCGenErrMergeRequired);
            break;
        case kOptTitlesRow:
            if (!takeBoolean(flag))
                return errorResult(kFCGenErrTitlesRowRequired);
            titlesInFirstRow = flag ? 1 : 0;
            break;
        case kOptTitlesColumn:
            if (!takeBoolean(flag))
                return errorResult(kFCGenErrTitlesColumnRequired);
            titlesInFirstColumn = flag ? 1 : 0;
            break;
        case kOptDecimalSep:
            if (!takeSeparator(decimalSeparator))
                return errorResult(kFCGenErrDecimalRequired);
            // Set even when the value is the default character, so an explicit choice can be told
            // from none.
            separatorsGiven = true;
            break;
        case kOptThousandsSep:
            if (!takeSeparator(thousandsSeparator))
                return errorResult(kFCGenErrThousandsRequired);
            separatorsGiven = true;
            break;
        case kOptSeriesInRows:
            seriesInRows = true;
            break;
        case kOptSeriesInCols:
            // Shares one member with the option for rows, so whichever of the two comes last
            // decides.
            seriesInRows = false;
            break;
        case kOptWidth:
            // No range is checked here: a zero or negative number is stored as it stands, and -1
            // looks the same as an option that was not given.
            if (!takeInteger(width))
                return errorResult(kFCGenErrWidthRequired);
            break;
        case kOptHeight:
            if (!takeInteger(height))
                return errorResult(kFCGenErrHeightRequired);
            break;
        case kOptFps:
            if (!takeInteger(frameRate))
                return errorResult(kFCGenErrFpsRequired);
            break;
        case kOptData:
            // The mirror of the check for a data file that follows a data string, so the two are
            // refused in either order. A repeated data option is allowed and replaces the earlier
            // string.
            if (!dataFile.isEmpty())
                return errorResult(kFCGenErrDataAfterDataFile);
            if (!takeValue(dataString, true))
                return errorResult(kFCGenErrDataRequired);
            // An empty string is a possible value, so the flag and not the text shows that the
            // option was used. The titles, categories and series titles have flags for the same
            // reason.
            dataStringGiven = true;
            break;
        case kOptTitle:
            if (!takeValue(title, true))
                return errorResult(kFCGenErrTitleRequired);
            titleGiven = true;
            break;
        case kOptSubtitle:
            if (!takeValue(subtitle, true))
                return errorResult(kFCGenErrTitleRequired);
            subtitleGiven = true;
            break;
        case kOptCategories:
            if (!takeValue(categories, true))
                return errorResult(kFCGenErrCategoriesRequired);
            categoriesGiven = true;
            break;
        case kOptSeriesTitles:
            if (!takeValue(seriesTitles, true))
                return errorResult(kFCGenErrSeriesTitlesRequired);
            seriesTitlesGiven = true;
            break;
        case kOptHAxisTitle:
            if (!takeValue(axisTitles[kFCGenHAxisTitle], true))
                return errorResult(kFCGenErrHAxisTitleRequired);
            axisTitlesGiven[kFCGenHAxisTitle] = true;
            break;
        case kOptVAxisTitle:
            if (!takeValue(axisTitles[kFCGenVAxisTitle], true))
                return errorResult(kFCGenErrVAxisTitleRequired);
            axisTitlesGiven[kFCGenVAxisTitle] = true;
            break;
        case kOptAxisMin:
        case kOptAxisMax:
        case kOptAxisCross: {
            FCGenParseResult result;
            // The difference of the ids is the kind: axis-max gives 1. It is valid only while the
            // three ids are consecutive.
            if (!takeAxisBound(option->id - kOptAxisMin, result))
                return result;
            break;
        }
        case kOptJpgQuality:
            if (!takeInteger(jpgQuality))
                return errorResult(kFCGenErrJpgQualityRequired);
            // Out of range values are moved to the nearest limit and not refused: 150 becomes 100
            // and -5 becomes 0.
            jpgQuality = jpgQuality < 0 ? 0 : jpgQuality > 100 ? 100 : jpgQuality;
            break;
        case kOptPngLevel:
            if (!takeInteger(pngCompLevel))
                return errorResult(kFCGenErrPngLevelRequired);
            // Limited in the same way to 0 to 9, so 12 becomes 9.
            pngCompLevel = pngCompLevel < 0 ? 0 : pngCompLevel > 9 ? 9 : pngCompLevel;
            break;
        case kOptFormat:
            if (!takeValue(text, false))
                return errorResult(kFCGenErrFormatRequired);
            // An unknown name is an error here, while an unknown extension of the output file just
            // gives a warning and a movie.
            flagged = formatOfName(text.getChars());
            if (!flagged)
                return errorResult(kFCGenErrBadFormat);
            format = flagged;
            break;
        case kOptHelp:
            // Stops at once, so what follows on the command line is not read or checked; an error
            // in an earlier argument is reported instead of the help.
            return stopWith(kFCGenParseHelp);
        case kOptVersion:
            return stopWith(kFCGenParseVersion);
        case kOptRawVersion:
            return stopWith(kFCGenParseRawVersion);
        }
    }
    // Only the program path is left.
    if (arguments.count > 1)
        arguments.count = 1;
    // Puts the cursor at the end of the shortened list, so that a further popArgument finds
    // nothing.
    nextArgument = arguments.count;
    // Standard output is held as an empty name, and "-" is its spelling on the command line. It is
    // changed before decideFormat, which tests for the empty name.
    if (outputFile.getLength() == 1 && outputFile.getChars()[0] == L'-')
        outputFile = ZBStringW();
    decideFormat();
    return FCGenParseResult();
}

// Turns the result of parseArguments into the program's behaviour: it returns only when the
// parsing ran to its end, and otherwise prints and ends the process. A caller that must survive a
// bad command line uses parseArguments itself.
void FCGenCmdLine::parse()
{
    FCGenParseResult result = parseArguments();
    switch (result.stop) {
    case kFCGenParseDone:
        return;
    case kFCGenParseError:
        // Does not return, so the missing break lets nothing run on into the help.
        fcGenFatal(this, result.error, result.errorArgument.getChars());
    case kFCGenParseHelp:
        printUsage();
        // Help and version text go to standard error and end with status 1. The raw version goes
        // to standard output with status 0, so a script can read it.
        exit(1);
    case kFCGenParseVersion:
        fcPrintBanner();
        exit(1);
    case kFCGenParseRawVersion:
        zbx_fwprintf(stdout, L"%d.%d.%d.%d", 4, 1, 0, 0);
        exit(0);
    }
}

ZBStringW FCGenCmdLine::getUsage(wchar_t const* programPath)
{
    // The dashes go in before the path, so that a '~' of the path stays.
    ZBStringW text(kUsage);
    // Turns "~~style" into "--style" and "~s" into "-s", so a literal tilde cannot be used in the
    // usage text.
    text.replace(L"~~", L"--");
    text.replace(L"~", L"-");
    // The usage text is itself the format, so a percent sign meant for the reader must be doubled
    // in it: "%%XX" is shown as "%XX", and "%%%%" as "%%".
    return zbFormatW(text.getChars(), programPath ? programPath : L"");
}

void FCGenCmdLine::printUsage()
{
    fcPrintBanner();
    zbx_fputws(L"\n", stderr);
    // Written as plain text and not as a format, since by now it holds single percent signs.
    zbx_fputws(getUsage(fcGenGetProgramPath()).getChars(), stderr);
}

int fcGenAxisSlot(int number)
{
    // The position in the list is the axis number a user types, so 0, 1 and 2 are accepted. The
    // list needs as many entries as kFCGenAxisNumbers, or the rest would silently be slot 0.
    int const slots[kFCGenAxisNumbers] = {kFCGenSlotHAxis1, kFCGenSlotVAxis1, kFCGenSlotHAxis2};
    // The range is tested before the list is read; -1 makes takeAxisBound refuse the number.
    return number >= 0 && number < kFCGenAxisNumbers ? slots[number] : -1;
}
