// The command line's numbered errors: each is a code, which is also the
// process's exit status, and the wide printf format of its message ("%s"
// takes a wide string where a message names an argument). They are reported
// only through fcGenFatal (app/cli/program_entry.h), which prints
// "ERR%03d: " and the message. Scripts and web applications test the codes,
// so they never change.
#ifndef KLV_APP_CLI_ERROR_CODES_H
#define KLV_APP_CLI_ERROR_CODES_H

#include <cstdint>

#include "base/zbx.h"

struct FCGenError {
    int code;                // the exit status and the number printed after "ERR"
    wchar_t const* message;  // wide printf format of the message; static text
};

// Loading the style file gave a result other than 0 to 4; the exit status is
// then 0.
constexpr FCGenError kFCGenErrUnknown = {0, L"Unknown error"};

// Usage: data sources.
constexpr FCGenError kFCGenErrSecondDataFile = {100, L"Incorrect usage: more that one data file specified"};
constexpr FCGenError kFCGenErrDataFileAfterData = {105, L"Incorrect usage: cannot pass data by argument and filename"};
constexpr FCGenError kFCGenErrDataAfterDataFile = {
    105, L"Incorrect usage: cannot pass data by both argument and filename"};

// Usage: an option without its value.
constexpr FCGenError kFCGenErrStyleRequired = {101, L"Incorrect usage: style filename is required"};
constexpr FCGenError kFCGenErrOutputRequired = {
    103, L"Incorrect usage: Output filename is required (swf,jpg,png format)"};
constexpr FCGenError kFCGenErrDelimitersRequired = {104, L"Incorrect usage: delimiters are required"};
constexpr FCGenError kFCGenErrAnimateRequired = {106, L"Incorrect usage: animate option needs boolean"};
constexpr FCGenError kFCGenErrTitlesRowRequired = {107, L"Incorrect usage: TR option needs boolean"};
constexpr FCGenError kFCGenErrTitlesColumnRequired = {108, L"Incorrect usage: TC option needs boolean"};
constexpr FCGenError kFCGenErrMergeRequired = {109, L"Incorrect usage: M option needs boolean"};
constexpr FCGenError kFCGenErrDataRequired = {111, L"Incorrect usage: data string is required"};
// Also the subtitle option's.
constexpr FCGenError kFCGenErrTitleRequired = {112, L"Incorrect usage: title string is required"};
constexpr FCGenError kFCGenErrCategoriesRequired = {113, L"Incorrect usage: categories string is required"};
constexpr FCGenError kFCGenErrSeriesTitlesRequired = {114, L"Incorrect usage: series titles string is required"};
constexpr FCGenError kFCGenErrThousandsRequired = {
    123, L"Incorrect usage: TS option needs a separator character"};
constexpr FCGenError kFCGenErrDecimalRequired = {124, L"Incorrect usage: DS option needs a separator character"};
constexpr FCGenError kFCGenErrWidthRequired = {125, L"Incorrect usage: WIDTH option needs a width in pixels"};
constexpr FCGenError kFCGenErrHeightRequired = {126, L"Incorrect usage: HEIGHT option needs a height in pixels"};
constexpr FCGenError kFCGenErrFpsRequired = {127, L"Incorrect usage: FPS option needs a number"};
constexpr FCGenError kFCGenErrProtectRequired = {128, L"Incorrect usage: protect option needs boolean"};
constexpr FCGenError kFCGenErrLoopingRequired = {129, L"Incorrect usage: looping option needs boolean"};
constexpr FCGenError kFCGenErrCompressRequired = {130, L"Incorrect usage: compress option needs boolean"};
constexpr FCGenError kFCGenErrHAxisTitleRequired = {
    131, L"Incorrect usage: horizontal axis title string is required"};
constexpr FCGenError kFCGenErrVAxisTitleRequired = {132, L"Incorrect usage: vertical axis title string is required"};
constexpr FCGenError kFCGenErrJpgQualityRequired = {135, L"Incorrect usage: JPG quality option needs a integer"};
constexpr FCGenError kFCGenErrPngLevelRequired = {
    136, L"Incorrect usage: PNG compression level option needs a integer"};
constexpr FCGenError kFCGenErrFormatRequired = {
    137, L"Incorrect usage: format option needs a format name (swf,jpg,png)"};
constexpr FCGenError kFCGenErrDocRootRequired = {140, L"Incorrect usage: Document root pathname is required"};
constexpr FCGenError kFCGenErrCacheNameRequired = {141, L"Incorrect usage: Cache directory name is required"};
constexpr FCGenError kFCGenErrPrivateCacheRequired = {142, L"Incorrect usage: Private cache directory is required"};
constexpr FCGenError kFCGenErrMaxCacheRequired = {
    143, L"Incorrect usage: maximum cache size required (in kilobytes)"};
constexpr FCGenError kFCGenErrMemoryBudgetRequired = {
    152, L"Incorrect usage: memory budget required (in megabytes)"};
constexpr FCGenError kFCGenErrTimeBudgetRequired = {153, L"Incorrect usage: time budget required (in seconds)"};
// A budget's value that reads no budget: "%s" is the value as a message
// shows an outside text, then " is not " and the form a value must have.
constexpr FCGenError kFCGenErrMemoryBudgetValue = {152, L"Incorrect usage: memory budget %s"};
constexpr FCGenError kFCGenErrTimeBudgetValue = {153, L"Incorrect usage: time budget %s"};
constexpr FCGenError kFCGenErrFontsRequired = {147, L"Incorrect usage: directories list is required"};
constexpr FCGenError kFCGenErrInstallDirRequired = {149, L"Incorrect usage: installation directory is required"};

// Usage: axis bounds; "%s" is the kind ("min", "max" or "cross").
constexpr FCGenError kFCGenErrAxisArguments = {133, L"Incorrect usage: axis-%s is followed by axis number and value"};
constexpr FCGenError kFCGenErrAxisNumber = {134, L"Incorrect usage: axis-%s number is incorrect"};
constexpr FCGenError kFCGenErrAxisValue = {134, L"Incorrect usage: axis-%s value is incorrect"};

// Usage: a format name that names no format.
constexpr FCGenError kFCGenErrBadFormat = {138, L"Incorrect usage: invalid format name (swf,jpg,png,bmp,svg,pdf)"};

// Data, fonts, style file.
// The data could not be read: the file's name (or "(standard input)") and
// the cause follow the fixed words.
constexpr FCGenError kFCGenErrDataFile = {110, L"An error occurred while reading data file %s: %s"};
constexpr FCGenError kFCGenErrFonts = {115, L"Unable to initialize fonts"};
// The font directories found no memory while they were listed.
constexpr FCGenError kFCGenErrFontsNoMemory = {115, L"Unable to initialize fonts: out of memory"};
// The chart has texts that no font can draw: the fallback family is in none
// of the font directories (listed in the message) and a text's own face is
// not found either.
constexpr FCGenError kFCGenErrFontsMissing = {115, L"Unable to initialize fonts (font directories searched: %s)"};
// The style file's name as given, then the files tried in order (the name
// in the installation's styles directory, then the name itself), separated
// by ", ".
constexpr FCGenError kFCGenErrStyleOpen = {117, L"Unable to open style file %s (files tried: %s)"};
// The style file loaded last (the name itself, ".kcs" added to a name
// without extension).
constexpr FCGenError kFCGenErrStyleNotStyle = {118, L"Specified style file is not a style file: %s"};
constexpr FCGenError kFCGenErrStyleFormat = {119, L"Bad style file format: %s"};
// The style file whose load the chart's budget stopped, and the budget's
// words.
constexpr FCGenError kFCGenErrStyleBudget = {119, L"The style file %s could not be loaded: %s"};
constexpr FCGenError kFCGenErrStyleVersion = {
    120, L"A newer version of the application is needed to read the style file"};

// Output; "%s" is the output file name (empty for standard output).
constexpr FCGenError kFCGenErrSwf = {116, L"An error occurred while generating SWF file"};
// Depths and character ids of a movie are 16-bit: a chart that needs more
// can still be a picture, an SVG or a PDF.
constexpr FCGenError kFCGenErrSwfTooManyObjects = {
    116, L"The chart needs more than 65535 objects, more than an SWF movie can hold; "
         L"choose the PNG, JPEG, BMP, SVG or PDF format for it"};
constexpr FCGenError kFCGenErrCreateFile = {121, L"Unable to create file %s"};
constexpr FCGenError kFCGenErrWriteFile = {122, L"An error occurred while writting to file %s"};
// The same with the system's reason (app/cli/write_result.h) after the name.
constexpr FCGenError kFCGenErrCreateFileBecause = {121, L"Unable to create file %s: %s"};
constexpr FCGenError kFCGenErrCreateImageFileBecause = {121, L"Unable to create image file %s: %s"};
constexpr FCGenError kFCGenErrWriteFileBecause = {122, L"An error occurred while writting to file %s: %s"};
// A cached chart that could not be copied to its output for want of
// memory, or as the run passed its budget: the chart stays cached.
constexpr FCGenError kFCGenErrCopyCached = {122, L"An error occurred while copying the cached chart to file %s"};
constexpr FCGenError kFCGenErrPicture = {139, L"Error: Cannot generate picture from chart"};
// "%s" is "JPG", "PNG" or "BMP".
constexpr FCGenError kFCGenErrPictureFormat = {139, L"Error: Cannot generate %s picture from chart"};

// The same failures when memory ran out while the chart was made (an
// allocation was refused: the memory limit was reached): each message, then
// ": out of memory".
constexpr FCGenError kFCGenErrSwfNoMemory = {116, L"An error occurred while generating SWF file: out of memory"};
constexpr FCGenError kFCGenErrWriteFileNoMemory = {
    122, L"An error occurred while writting to file %s: out of memory"};
constexpr FCGenError kFCGenErrPictureNoMemory = {139, L"Error: Cannot generate picture from chart: out of memory"};
constexpr FCGenError kFCGenErrCopyCachedNoMemory = {
    122, L"An error occurred while copying the cached chart to file %s: out of memory"};
constexpr FCGenError kFCGenErrPictureFormatNoMemory = {
    139, L"Error: Cannot generate %s picture from chart: out of memory"};

// noMemory when an allocation was refused since refused was read from
// zbx_alloc_failures (memory, not the output, stopped the chart), error
// otherwise.
inline FCGenError const& fcGenFailureCause(FCGenError const& error, FCGenError const& noMemory, uint64_t refused)
{
    return zbx_alloc_failures() != refused ? noMemory : error;
}

// The cache; "%s" is the directory or file concerned, followed by ": "
// and what stands there or why.
constexpr FCGenError kFCGenErrBadDocRoot = {140, L"Error"};
constexpr FCGenError kFCGenErrBadDocRootBecause = {140, L"Error: %s"};
constexpr FCGenError kFCGenErrNotDirectory = {144, L"Not a directory: %s"};
constexpr FCGenError kFCGenErrDirectoryReadOnly = {145, L"Cannot write to directory: %s"};
constexpr FCGenError kFCGenErrDiskFull = {146, L"The Disk is Full"};
constexpr FCGenError kFCGenErrCreateDirectory = {151, L"Cannot create directory: %s"};

#endif
