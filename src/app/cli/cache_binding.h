// The command line's binding to the output cache: the client through which
// the cache engine (app/cache/cache_engine.h) asks the run for its chart
// parameter record and its chart, the record itself, the request that
// applies the cache options and runs the engine, and the cache roads of the
// driver (print the location or HTML tag of the cached chart; copy the
// cached chart to the output; only clear the cache). Every failure ends the
// process through the fatal exit.
//
// The chart parameter record identifies a chart in the cache: the run's
// request (app/api/gen_request.h, where its layout is) written by the one
// request record writer, on the command line's road, with the chart's style
// and data. What it leaves out (the data file's name, the separators) does
// not tell cached charts apart: the data enters through the categories and
// series.
#ifndef KLV_APP_CLI_CACHE_BINDING_H
#define KLV_APP_CLI_CACHE_BINDING_H

#include "app/cache/cache_engine.h"
#include "app/cli/chart_output.h"
#include "base/wide_string.h"
#include "scene/geometry.h"

class FCChartArea;
class FCData;
class FCGenCacheSettings;
class FCGenCmdLine;
class FCGenRequest;

// The command line's cache client for one request. The reports only record
// the error; fcGenCacheRequest raises it once the engine has returned.
class FCGenCacheItf2 : public FCGenCacheClient {
public:
    int code;                    // error code of the last report; 0
    ZBStringW text;              // what the last report names (a directory or a file, with its cause); empty
    FCGenCmdLine const* record;  // the run's options; not owned
    FCGenRequest const* request; // the run's request, its style's identity included; not owned
    FCChartArea* chart;          // the chart; not owned
    FCData* data;                // the chart's data; not owned
    FCGenChartOutput output;     // makes the chart into a file on a miss

    FCGenCacheItf2(FCGenCmdLine const* cmdLine, FCGenRequest const* runRequest, FCChartArea* chartArea,
                   FCData* chartData, FCGenChartOutput chartOutput = fcGenOutputChart)
        : code(0), record(cmdLine), request(runRequest), chart(chartArea), data(chartData), output(chartOutput)
    {
    }

    // Code 144 with the directory; 144 - 100000.
    int report_InvalidDir(ZBStringW const& directory) override;
    // Code 140 with the directory, followed by ": " and the cause when
    // there is one; 140 - 100000.
    int report_InvalidDocRootDir(ZBStringW const& directory, ZBStringW const& cause) override;
    // Code 151 with the directory and the cause as for 140; 151 - 100000.
    int report_CannotMakeDir(ZBStringW const& directory, ZBStringW const& cause) override;
    // Code 145 with the path, followed by ": " and the cause when there is
    // one; 145 - 100000.
    int report_CannotWriteToDir(ZBStringW const& path, ZBStringW const& cause) override;
    // Code 146, text emptied; 146 - 100000.
    int report_DiskFull() override;
    // Writes the request's record (fcGenWriteRequestRecord) with the
    // chart's style and data.
    void packChartParams(ZBOutMemStream& stream) override;
    // Makes the chart into the file at path through output, which writes
    // it as every chart output is written (write_result.h: a temporary
    // renamed over the name once complete); a failure ends the process, so
    // the whole chart stands at the path when this returns. 0, also for a
    // format without a writer, which the options never select.
    int exportAsFile(ZBStringW const& path) override;

private:
    // Records code and the text (path, then ": " and cause when there is
    // one); code - 100000.
    int note(int reportCode, ZBStringW const& path, ZBStringW const& cause);
};

// Applies the record's cache options to settings (document root, cache
// name, private directory, size limit in kilobytes), then either clears the
// cache (FCGenCacheSettings::clearCache with the client: 145 when it may
// not), leaving location and fileName untouched, or answers the request
// through the engine: location receives the cache name, a '/' when that
// does not end in a separator, and the chart file's name; fileName, when
// given, the name alone. Ends the process on every failure: 140 "Incorrect
// usage: Document root pathname is required" without a document root; from
// the reports 144 naming the directory, 140 "Error: " and 151 naming the
// directory with what stands there or why, 145 naming the directory or file
// with what stands there and why, 146, and any other code with the message
// "Error".
// The request, chart and data serve the engine's client; they may be null
// for clearing. endBudget ends the chart's budget once the engine named
// the chart: what follows only names it.
void fcGenCacheRequest(FCGenCmdLine const& record, FCGenRequest const* request, FCChartArea* chart, FCData* data,
                       FCGenCacheSettings& settings, ZBStringW& location, ZBStringW* fileName = nullptr,
                       FCGenChartOutput output = fcGenOutputChart, bool endBudget = false);

// The print road: the cached chart's location and a line end when the
// record asks for the location, else its HTML tag (in the size the chart is
// drawn at in whole pixels: fcGenDrawnSize of the request from its
// styleSize, the size in twips of the chart's style as loaded), written as UTF-8 to
// the output file ('\' read as '/') or standard output; then the process
// exits with status 0. After clearing the cache the location is empty. 121
// when the output cannot be created, 122 when it cannot be written whole (a
// named output is then not left half written).
[[noreturn]] void fcGenPrintRoad(FCGenCmdLine const& record, FCGenRequest const& request, FCChartArea& chart,
                                 FCData& data, FCGenCacheSettings& settings,
                                 FCGenChartOutput output = fcGenOutputChart);

// The clear road, for the clear-cache option off the print road: applies
// the record's cache options and clears the cache and the private directory
// through fcGenCacheRequest (140 without a document root, 145 when this
// process may not clear it), writes nothing and exits with status 0.
[[noreturn]] void fcGenClearRoad(FCGenCmdLine const& record, FCGenCacheSettings& settings);

// The copy road: the cached chart, read from the cache directory where the
// engine made it (never through a link), written to the output file ('\'
// read as '/') or standard output; then the process exits with status 0.
// When the cached chart is gone by the time it is read, or is no regular
// file, the chart is made again once through output straight into the
// output. Clearing the cache writes nothing. 121 when the output cannot be
// created, 122 when it cannot be written whole (an existing output file
// then keeps its old content); 122, "An error occurred while copying the
// cached chart to file ..." and the budget's words or "out of memory",
// when the copy runs out of the run's budget or of memory (the chart
// stays cached).
[[noreturn]] void fcGenCopyRoad(FCGenCmdLine const& record, FCGenRequest const& request, FCChartArea& chart,
                                FCData& data, FCGenCacheSettings& settings,
                                FCGenChartOutput output = fcGenOutputChart);

#endif
