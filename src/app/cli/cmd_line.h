// FCGenCmdLine: the record of one command-line run. The driver fills its
// argument list, parses it once, and then reads the fields: the options of
// one chart (style, data, titles, size, axes, output format and file), the
// cache options, batch mode. Help and version requests end the run during
// parsing, and so does every missing or bad value, through the fatal exit
// with its code (app/cli/error_codes.h).
//
// Option values may be percent-encoded (fcDecodeArgument); after the option
// "utf8" the decoded bytes are read as UTF-8.
//
// Axis slots: 0 the first vertical axis, 1 the second vertical axis, 2 the
// first horizontal axis, 3 the second horizontal axis. The axis numbers of
// the options reach them as 0 (horizontal) to slot 2, 1 (vertical) to slot
// 0 and 2 to slot 3; no axis number reaches slot 1.
#ifndef KLV_APP_CLI_CMD_LINE_H
#define KLV_APP_CLI_CMD_LINE_H

#include "app/cli/error_codes.h"
#include "base/tarray.h"
#include "base/wide_string.h"

// Output format codes.
constexpr int kFCGenFormatSwf = 1;
constexpr int kFCGenFormatJpeg = 2;
constexpr int kFCGenFormatPng = 3;
constexpr int kFCGenFormatSvg = 4;
constexpr int kFCGenFormatPdf = 5;
constexpr int kFCGenFormatNoWriter = 6; // content type, cache extension and HTML tag only
constexpr int kFCGenFormatBmp = 7;

// Axis slots.
constexpr int kFCGenSlotVAxis1 = 0;
constexpr int kFCGenSlotVAxis2 = 1;
constexpr int kFCGenSlotHAxis1 = 2;
constexpr int kFCGenSlotHAxis2 = 3;

// Axis numbers of the axis-bound options: 0 to kFCGenAxisNumbers - 1.
constexpr int kFCGenAxisNumbers = 3;
// The axis slot of an option's axis number: 0 (horizontal) slot 2, 1
// (vertical) slot 0, 2 slot 3; -1 for another number.
int fcGenAxisSlot(int number);

// Entries of the axis-title pairs that options set.
constexpr int kFCGenHAxisTitle = 0; // "haxis-title"
constexpr int kFCGenVAxisTitle = 2; // "vaxis-title"

// Why parsing stopped before the arguments ran out.
enum FCGenParseStop {
    kFCGenParseDone = 0,       // every argument parsed
    kFCGenParseError = 1,      // a missing or bad value: error, errorArgument
    kFCGenParseHelp = 2,       // "h", "?" or "help"
    kFCGenParseVersion = 3,    // "v" or "version"
    kFCGenParseRawVersion = 4, // "rawversion"
};

// How parsing ended.
struct FCGenParseResult {
    FCGenParseStop stop;      // kFCGenParseDone
    FCGenError error;         // the error of kFCGenParseError; {0, null} otherwise
    ZBStringW errorArgument;  // the message's "%s" argument (the axis kind), else empty

    FCGenParseResult() : stop(kFCGenParseDone), error{0, nullptr} {}
};

class FCGenCmdLine {
public:
    ZBTOArray<ZBStringW> arguments;   // the program path, then what is left to parse (see popArgument)
    int nextArgument;                 // index of the next argument to parse; 1
    bool utf8Arguments;               // values after "utf8" are percent-encoded UTF-8; false
    bool batchMode;                   // "int": run the batch command interface; false
    bool animate;                     // animate the chart; true
    ZBStringW dataFile;               // data file name (the non-option argument); empty
    ZBStringW dataString;             // data given with "data"; empty
    bool dataStringGiven;             // "data" was given; false
    ZBStringW delimiters;             // delimiter characters of imported data; ";"
    bool ignoreMultDelimiters;        // consecutive delimiters count as one; false
    bool seriesInRows;                // series are rows (false: columns); true
    bool protect;                     // protect flag of the movie; true
    bool compress;                    // compress the output (SWF and SVG); false
    int looping;                      // -1 not given, else 0 or 1
    int titlesInFirstRow;             // -1 detect, else 0 or 1
    int titlesInFirstColumn;          // -1 detect, else 0 or 1
    wchar_t decimalSeparator;         // for imported numbers and axis values; '.'
    wchar_t thousandsSeparator;       // for imported numbers and axis values; ' '
    bool separatorsGiven;             // "decimal-sep" or "thousands-sep" was given; false
    ZBStringW styleFile;              // style file name; empty
    ZBStringW fontDirectories;        // font directory list; empty
    ZBStringW outputFile;             // output file; empty means standard output
    bool htmlTag;                     // print the cached file's HTML tag; also frames fatal errors for HTML; false
    bool outputLocation;              // print the cached file's location; false
    int width;                        // chart width, pixels; 0 or less keeps the style's; -1
    int height;                       // chart height, pixels; 0 or less keeps the style's; -1
    int frameRate;                    // frames per second; 0 or less keeps the style's; -1
    int jpgQuality;                   // 0 to 100; 85
    int pngCompLevel;                 // 0 to 9; 3
    ZBStringW documentRoot;           // web server document root; empty
    ZBStringW cacheName;              // cache directory name; empty
    ZBStringW privateCacheDir;        // private cache directory; empty
    int maxCacheSize;                 // kilobytes; 0 means not given
    uint64_t memoryBudgetBytes;       // the memory a chart may take, bytes; 0 means not given
    uint64_t timeBudgetMicros;        // the CPU time a chart may take, microseconds; 0 means not given
    bool clearCache;                  // clear the cache; false
    bool useCache;                    // use the cache; false
    bool useCacheGiven;               // "use-cache" was given; false
    int format;                       // output format code; -1 until decided
    ZBStringW formatWarning;          // once decided: the warning on an output name whose extension names no
                                      //   format, so that the chart is a movie; empty for none, and where -o
                                      //   names the location's or the tag's file (--output-loc, --html-tag)
    bool titleGiven;                  // false
    ZBStringW title;                  // chart title; empty
    bool subtitleGiven;               // false
    ZBStringW subtitle;               // chart subtitle; empty
    ZBStringW categories;             // delimiter-separated category names; empty
    bool categoriesGiven;             // false
    ZBStringW seriesTitles;           // delimiter-separated series titles; empty
    bool seriesTitlesGiven;           // false
    ZBStringW axisTitles[4];          // kFCGenHAxisTitle, an entry no option sets, kFCGenVAxisTitle, another
    bool axisTitlesGiven[4];          // the same order; false
    bool fixedMinimum[4];             // by axis slot; false
    bool fixedMaximum[4];             // by axis slot; false
    bool fixedCrossing[4];            // by axis slot; false
    double minimum[4];                // by axis slot; 0
    double maximum[4];                // by axis slot; 100
    double crossing[4];               // by axis slot; 0

    // Every field its initial value; no arguments.
    FCGenCmdLine();
    FCGenCmdLine(FCGenCmdLine const&) = delete;
    FCGenCmdLine& operator=(FCGenCmdLine const&) = delete;

    // Replaces the argument list by the argc wide arguments (a null argument
    // is the empty string). False when memory runs out; the list is then
    // empty.
    bool setArguments(int argc, wchar_t const* const* argv);

    // Parses the arguments and acts on how it stopped: an error ends the
    // process through the fatal exit with this record (so an "html-tag"
    // seen before frames it); help and version print and exit with status 1;
    // "rawversion" prints and exits with status 0. Returns when every
    // argument was parsed.
    void parse();
    // The parsing itself, without printing or exiting: consumes arguments
    // until they run out or one stops the run, and returns why it stopped.
    // The fields hold what the arguments before the stop set. After a
    // complete parse the output file "-" becomes empty and the format is
    // decided; the argument list then holds only the program path.
    FCGenParseResult parseArguments();

    // The arguments not yet taken.
    int argumentsLeft() const { return arguments.count - nextArgument; }
    // Takes the next argument after the program path into argument (moved
    // out of the list) and returns true; false when none is left.
    bool popArgument(ZBStringW& argument);

    // Writes the usage text, formatted with the program path, after the
    // banner and an empty line, on standard error.
    static void printUsage();
    // The usage text with the program path for "%s", "~~" written "--" and
    // "~" written "-"; no final line end.
    static ZBStringW getUsage(wchar_t const* programPath);

private:
    // The value of an option: the next argument, decoded (unquoted first
    // when unquote is set). False when none is left.
    bool takeValue(ZBStringW& value, bool unquote);
    // A boolean value; false when none is left.
    bool takeBoolean(bool& value);
    // An integer value (white space, sign, digits; anything else reads 0);
    // false when none is left.
    bool takeInteger(int& value);
    // A budget setting's value (fcGenReadBudgetSetting) into millionths.
    // False with result filled when it is missing (missing) or reads no
    // budget (refused, its argument the value and the form it must have).
    bool takeBudget(int setting, uint64_t& millionths, FCGenError const& missing, FCGenError const& refused,
                    FCGenParseResult& result);
    // A separator character: an empty value leaves separator unchanged,
    // else its first character. False when none is left.
    bool takeSeparator(wchar_t& separator);
    // "axis-min", "axis-max", "axis-cross" (kind 0, 1, 2): the axis number
    // and the value. False with result filled when they are missing or bad.
    bool takeAxisBound(int kind, FCGenParseResult& result);
    // The format from the output file's extension, or SWF; the warning when
    // an extension chose the movie.
    void decideFormat();
};

// True when option (one leading dash already removed) equals shortName, or
// equals "-" followed by longName, both without regard to case: with the
// names "s" and "style", "-s" and "--style" match, "-style" and "--s" do not.
bool fcIsOption(wchar_t const* option, wchar_t const* shortName, wchar_t const* longName);

// Percent decoding in place: "%%" gives '%'; '%' and two hexadecimal digits
// give the byte of that value (0 gives a space); a '%' with two characters
// after it that are not both hexadecimal digits is dropped; a '%' with fewer
// than two characters after it ends the text. With utf8 every other
// character gives its low 8 bits (0 gives a space) and the bytes are decoded
// as UTF-8 ('?' for malformed sequences); without it other characters stay
// and a byte becomes the character of that code.
void fcDecodeArgument(ZBStringW& text, bool utf8);

// Removes enclosing double quotes from a text of at least two characters.
void fcUnquote(ZBStringW& text);

// Trims white space, unquotes and answers false for "false" and "no" (any
// case), "0" and the empty text; true for every other text.
bool fcParseBoolean(ZBStringW& text);

// Writes the version banner, two lines, on standard error.
void fcPrintBanner();

#endif
