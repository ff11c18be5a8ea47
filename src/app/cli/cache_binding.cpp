// The command line's binding to the output cache.
#include "app/cli/cache_binding.h"

#include <cstdlib>

#include "app/api/gen_request.h"
#include "app/cache/cache_files.h"
#include "app/cache/cache_settings.h"
#include "base/run_budget.h"
#include "app/cli/chart_budget.h"
#include "app/cli/cmd_line.h"
#include "app/cli/program_entry.h"
#include "app/cli/write_result.h"
#include "base/narrow_string.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "io/path_functions.h"
#include "io/memory_streams.h"

namespace {

// Reports return their code less this, so that every report is negative.
const int kReportOffset = 100000;

// Ends the process with the client's recorded error.
[[noreturn]] void raiseReport(FCGenCmdLine const& record, FCGenCacheItf2 const& client)
{
    fcGenEndForPassedBudget(record, record.outputFile);
    switch (client.code) {
    case 144:
        fcGenFatal(&record, kFCGenErrNotDirectory, client.text.getChars());
    case 145:
        fcGenFatal(&record, kFCGenErrDirectoryReadOnly, client.text.getChars());
    case 151:
        fcGenFatal(&record, kFCGenErrCreateDirectory, client.text.getChars());
    case 146:
        fcGenFatal(&record, kFCGenErrDiskFull);
    case 140:
        if (!client.text.isEmpty())
            fcGenFatal(&record, kFCGenErrBadDocRootBecause, client.text.getChars());
        fcGenFatal(&record, kFCGenErrBadDocRoot);
    default:
        fcGenFatal(&record, client.code, kFCGenErrBadDocRoot.message);
    }
}

// The output file name with every '\' turned into '/'.
ZBStringW outputName(FCGenCmdLine const& record)
{
    ZBStringW name = record.outputFile;
    name.replace(L'\\', L'/');
    return name;
}

} // namespace

// --- The client ------------------------------------------------------------------------------

int FCGenCacheItf2::report_InvalidDir(ZBStringW const& directory)
{
    code = kFCGenErrNotDirectory.code;
    text = directory;
    return code - kReportOffset;
}

// The catalogue's text names the path; what stands there and why follows
// it.
int FCGenCacheItf2::note(int reportCode, ZBStringW const& path, ZBStringW const& cause)
{
    code = reportCode;
    text = cause.isEmpty() ? path : path + L": " + cause;
    return code - kReportOffset;
}

int FCGenCacheItf2::report_InvalidDocRootDir(ZBStringW const& directory, ZBStringW const& cause)
{
    return note(kFCGenErrBadDocRootBecause.code, directory, cause);
}

int FCGenCacheItf2::report_CannotMakeDir(ZBStringW const& directory, ZBStringW const& cause)
{
    return note(kFCGenErrCreateDirectory.code, directory, cause);
}

int FCGenCacheItf2::report_CannotWriteToDir(ZBStringW const& path, ZBStringW const& cause)
{
    return note(kFCGenErrDirectoryReadOnly.code, path, cause);
}

int FCGenCacheItf2::report_DiskFull()
{
    code = kFCGenErrDiskFull.code;
    text = ZBStringW();
    return code - kReportOffset;
}

void FCGenCacheItf2::packChartParams(ZBOutMemStream& stream)
{
    fcGenWriteRequestRecord(stream, *request, chart ? chart->style : nullptr, data, 0);
}

int FCGenCacheItf2::exportAsFile(ZBStringW const& path)
{
    output(*record, *chart, *data, path);
    return 0;
}

// --- The request and the roads -----------------------------------------------------------------

void fcGenCacheRequest(FCGenCmdLine const& record, FCGenRequest const* request, FCChartArea* chart, FCData* data,
                       FCGenCacheSettings& settings, ZBStringW& location, ZBStringW* fileName,
                       FCGenChartOutput output, bool endBudget)
{
    if (record.documentRoot.isEmpty())
        fcGenFatal(&record, kFCGenErrDocRootRequired);
    settings.setDocumentRoot(record.documentRoot);
    if (!record.cacheName.isEmpty())
        settings.setCacheName(record.cacheName);
    if (!record.privateCacheDir.isEmpty())
        settings.setPrivateCacheDir(record.privateCacheDir);
    if (record.maxCacheSize != 0)
        settings.maxCacheBytes = FCGenCacheSettings::bytesOfKilobytes(record.maxCacheSize);

    FCGenCacheItf2 client(&record, request, chart, data, output);
    if (record.clearCache) {
        if (settings.clearCache(&client) < 0)
            raiseReport(record, client);
        return;
    }

    ZBStringW name;
    int result = settings.getCachedFile(&client, record.format, name);
    if (result < 0)
        raiseReport(record, client);
    if (endBudget)
        zbBudgetEnd();

    ZBStringW const& cacheName = settings.cacheName;
    location = cacheName;
    if (!cacheName.isEmpty() && !zbIsPathSeparator(cacheName.getChars()[cacheName.getLength() - 1]))
        location = location + L"/";
    location = location + name;
    if (fileName)
        *fileName = name;
}

void fcGenPrintRoad(FCGenCmdLine const& record, FCGenRequest const& request, FCChartArea& chart, FCData& data,
                    FCGenCacheSettings& settings, FCGenChartOutput output)
{
    // The chart stands whole in the cache and its entry is written: what
    // is left is to name it, which must not fail for a budget that passed
    // on the way (a name made in part would be printed as the chart's).
    ZBStringW location;
    fcGenCacheRequest(record, &request, &chart, &data, settings, location, nullptr, output, true);

    ZBStringW text;
    if (record.outputLocation) {
        text = location + L"\n";
    } else {
        // The size drawn: the style holds the request's size by now, but a
        // movie's limit is taken only while the movie is made.
        FGPoint drawn = fcGenDrawnSize(request, request.styleSize.x, request.styleSize.y);
        FCGenCacheSettings::getHTMLTag(text, location, drawn.x / 20, drawn.y / 20, record.format);
    }

    // Written whole or not at all, as a chart is.
    ZBStringA bytes(text);
    int cause = 0;
    int result =
        fcGenSaveResult(outputName(record), bytes.getChars(), static_cast<size_t>(bytes.getLength()), &cause);
    if (result != 0)
        fcGenOutputFailed(record, result, record.outputFile, cause);
    exit(0);
}

void fcGenClearRoad(FCGenCmdLine const& record, FCGenCacheSettings& settings)
{
    ZBStringW location;
    fcGenCacheRequest(record, nullptr, nullptr, nullptr, settings, location);
    exit(0);
}

void fcGenCopyRoad(FCGenCmdLine const& record, FCGenRequest const& request, FCChartArea& chart, FCData& data,
                   FCGenCacheSettings& settings, FCGenChartOutput output)
{
    ZBStringW location, name;
    fcGenCacheRequest(record, &request, &chart, &data, settings, location, &name, output);
    // Clearing the cache makes no chart to copy.
    if (record.clearCache)
        exit(0);

    // The chart lies in the cache directory, where the engine made it; the
    // document root and the location name it only when the cache name is a
    // path below the root.
    ZBStringW cacheDirectory, privateDirectory;
    settings.getCacheDirs(cacheDirectory, privateDirectory);
    // The chart stands whole in the cache and its entry is written: memory
    // or time that runs out while it is copied (the copy runs under the
    // run's budget) fails the copy, and the chart stays cached for a run
    // under a larger budget to copy.
    ZBTArray<unsigned char> bytes;
    uint64_t refused = zbx_alloc_failures();
    if (!fcGenCacheReadFile(cacheDirectory + name, bytes)) {
        if (zbx_alloc_failures() != refused || zbBudgetPassed() != kZBBudgetWithin)
            fcGenFailure(record, kFCGenErrCopyCached, kFCGenErrCopyCachedNoMemory, refused,
                         record.outputFile.getChars());
        // Gone by now: another process evicted or cleared it (or left no
        // regular file in its place). The chart is made again, once, straight
        // into the output; only the output's own failures end the run.
        output(record, chart, data, outputName(record));
        exit(0);
    }
    int cause = 0;
    int result = fcGenSaveResult(outputName(record), bytes.data, static_cast<size_t>(bytes.count), &cause);
    if (result != 0 && zbBudgetPassed() != kZBBudgetWithin)
        fcGenFailure(record, kFCGenErrCopyCached, kFCGenErrCopyCachedNoMemory, refused, record.outputFile.getChars());
    if (result != 0)
        fcGenOutputFailed(record, result, record.outputFile, cause, true);
    exit(0);
}
