// The command-line driver: what the process does after start-up. fcGenRun
// builds the command-line record, parses the options, reads the
// configuration, sets up the font directories, imports the data, makes sure
// that no text of the chart goes without a font (error 115 otherwise) and
// then takes one road: batch mode, the print or copy road of the cache, or
// the chart in the requested format. It always ends the process.
//
// Batch mode runs one batch of the command interface over standard input
// and output right after parsing and exits with 0. The clear-cache option
// makes no chart: off the print road it clears the cache once the
// configuration is read and exits with 0 (cache_binding.h); on the print
// road the location or tag of nothing is printed after the clearing. The chart is made in its
// format by fcGenOutputChart (chart_output.h), also when the cache asks for
// a new chart. The cache roads (cache_binding.h) are taken at the road
// choice.
#ifndef KLV_APP_CLI_GEN_RUN_H
#define KLV_APP_CLI_GEN_RUN_H

#include <cstdint>
#include <cstdio>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "scene/geometry.h"

class FCChartArea;
class FCChartAreaStyle;
class FCData;
struct FCChartTakes;
struct FCJudgement;
struct FCPassedOver;
struct FCReading;
class FCGenCmdLine;
class FCGenRequest;
struct FCGenStyleIdentity;
class FCPlotAreaStyle;
class FCRawSheet;
class FCAxisStyle;

// Runs one command line (argc wide arguments, program path first); never
// returns.
[[noreturn]] void fcGenRun(int argc, wchar_t** argv);

// The chart of a run whose options are parsed: the style file's chart
// (loaded as fcGenLoadStyle does) or a new one, the run's request
// (fcGenRequestOfCmdLine: the options' texts, axis bounds, size, frame rate
// and movie flags) applied to it, and the data imported into data
// (standard input read from input). The request, with the identity of the
// style loaded and its size in twips as loaded, before the request's size
// (styleSize), goes to *request when given. With the
// clear-cache option no
// data is imported; otherwise data that gives an empty or a wrong chart,
// and axis bounds that the chart drops, are warned of on standard error
// (run_warnings.h). The caller owns the chart area. A style that cannot be
// loaded, data that cannot be imported and memory running out end the
// process through the fatal exit.
FCChartArea* fcGenMakeChart(FCGenCmdLine const& record, ZBStringW const& installDir, FILE* input, FCData& data,
                            FCGenRequest* request = nullptr);

// The request of a run's options (app/api/gen_request.h), on the command
// line's road: format, JPEG quality, PNG level, the size and frame rate
// (not set unless above 0), the movie flags, the texts given (the
// horizontal axis title to slot 2, the vertical one to slot 0) and the
// axis bounds; the built-in default style until a style is loaded.
void fcGenRequestOfCmdLine(FCGenCmdLine const& record, FCGenRequest& request);

// Loads the style file named styleFile into a new chart area (*area, owned
// by the caller; null on failure). A name without extension gets ".kcs";
// a name whose directory is empty or relative is looked for first in the
// "styles" directory of installDir (when installDir is not empty), and
// loaded from there when that file is readable and loads; otherwise the
// name itself is loaded, relative to the current directory. Every file is
// loaded through fcGenLoadStyleFile, which gives *identity (when given) the
// identity of the file loaded. After a load the six texts of the style are
// emptied: on the command line they come from the options only. Returns
// the last load's result (0 loaded, 1 cannot open, 2 not a style file, 3
// bad format, 4 version). *tried, when given, receives the files tried in
// order, separated by ", "; *last, when given, the file whose load gave the
// result (the last tried).
int fcGenLoadStyle(ZBStringW const& styleFile, ZBStringW const& installDir, FCChartArea** area,
                   ZBStringW* tried = nullptr, ZBStringW* last = nullptr, FCGenStyleIdentity* identity = nullptr);

// Reads the whole input (a pipe, a terminal or a file) to its end into
// bytes, terminated, to be read at once as a data file's bytes are, so that
// no character is cut between two reads. False, bytes empty, when a read
// fails, the input is longer than a data file may be, or memory runs out;
// an input without bytes gives no bytes (and true). The cause
// (FCRawSheet::readStream's) goes to *status when given.
bool fcGenReadDataInput(FILE* input, ZBTArray<char>& bytes, int* status = nullptr);

// Imports the run's data into the sheet: separators and orientation, then
// the data file, the data string or standard input (input), the title
// detection, the categories and the series titles. plots is the chart's
// plot-area style, or null; series titles of a chart whose first plot style
// is XY go to every other row or column (1, 3, 5, ...). False when the data
// file cannot be loaded or standard input cannot be held; the cause (a
// kFCText code) goes to *status when given. *judgement, when given,
// receives the judgement on the reading (chart/document/reading_judge.h),
// made before the title lines are made; *passedOver, when given, the cells
// where values stand whose reading passed over characters that change what
// they say (FCRawSheet::findPassedOver), their rows and columns those of
// the text's lines and fields.
bool fcGenImportData(FCGenCmdLine const& record, FCRawSheet& sheet, FCPlotAreaStyle const* plots, FILE* input,
                     int* status = nullptr, FCJudgement* judgement = nullptr, FCPassedOver* passedOver = nullptr);

// What the chart of a plot-area style takes from its table, as its first
// plot style tells (nothing known for null).
FCChartTakes fcGenChartTakes(FCPlotAreaStyle const* plots);

// The options a record reads its table with.
FCReading fcGenReadingOfCmdLine(FCGenCmdLine const& record);

#endif
