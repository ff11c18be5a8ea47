// The generator's exports: the chart as a movie, a picture, an SVG or a PDF
// document, in memory or in a file. Unlike the command line, every export
// applies the generator's settings and builds the scene itself, and a
// failure is recorded rather than ending the process.
#include "app/api/gen.h"

#include <unistd.h>

#include "app/api/gen_failures.h"
#include "app/cache/cache_files.h"
#include "app/cli/document_output.h"
#include "app/cli/picture_output.h"
#include "app/cli/write_result.h"
#include "base/run_budget.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "io/memory_streams.h"
#include "media/picture.h"
#include "player/render/scene_render.h"
#include "scene/compiler.h"
#include "scene/scene.h"

namespace {

// The failure of a chart that could not be made.
const int kFailedChart = 11;
// The failures of the file export: the file cannot be created, the bytes
// cannot be written.
const int kFailedCreate = 10;
const int kFailedWrite = 23;

// Writes count bytes to the file at path as the command line writes its
// result (a temporary file renamed over the name when complete): 0, 121
// when it cannot be created, 122 when writing failed. The empty name, which
// means standard output there, cannot be created here.
int saveFile(ZBStringW const& path, void const* bytes, int count)
{
    if (path.isEmpty())
        return 121;
    return fcGenSaveResult(path, bytes, count > 0 ? static_cast<size_t>(count) : 0);
}

} // namespace

wchar_t const* fcGenMadeName(int format)
{
    switch (format) {
    case kFCGenFormatJPEG:
    case kFCGenFormatPNG:
    case kFCGenFormatBMP:
        return L"picture";
    case kFCGenFormatSVG:
        return L"SVG document";
    case kFCGenFormatPDF:
        return L"PDF document";
    default:
        return L"movie";
    }
}

void fcGenTakeBytes(ZBOutMemStream& stream, unsigned char** data, int* size)
{
    *data = stream.data;
    *size = stream.size;
    stream.data = nullptr;
    stream.size = 0;
    stream.capacity = 0;
    stream.reset();
}

bool FCGen::exportSWF(unsigned char** bytes, int* count)
{
    *bytes = nullptr;
    *count = 0;
    ZBOutMemStream* stream = nullptr;
    bool ok = prepareChart(false, true) != 0 && chartArea->compileMovie(data, stream) && stream;
    if (ok)
        fcGenTakeBytes(*stream, bytes, count);
    delete stream;
    return ok;
}

ZBPicture* FCGen::renderPicture()
{
    if (!prepareChart(true, false))
        return nullptr;
    // The preparation gave the style the generator's size, held to the
    // chart limits (16 to 8000 pixels each way).
    FCChartAreaStyle* style = chartArea->style;
    FCRenderZlash* renderer = new FCRenderZlash();
    if (!renderer)
        return nullptr;
    ZBPicture* picture = renderer->renderPicture(chartArea->scene, style->width / 20, style->height / 20);
    delete renderer;
    return picture;
}

int FCGen1::ExportAsBinary(unsigned char** bytes, int* count, bool direct)
{
    *bytes = nullptr;
    *count = 0;
    failures->making = fcGenMadeName(request.outputFormat);
    failures->copying = false;
    if (gateClosed()) {
        if (failures->quiet)
            return 0;
        if (failures->debug)
            return deliverFailureChart(bytes, count);
        return failures->status;
    }

    int result = 0;
    if (useCache && !direct) {
        ZBStringW path;
        result = cachedChartPath(path);
        if (result == 0 && !gateClosed()) {
            ZBTArray<unsigned char> file;
            int read = readCachedChart(path, file, result);
            if (read > 0) {
                *bytes = file.data;
                *count = file.count;
                file.data = nullptr;
                file.count = file.capacity = 0;
            } else if (read == 0) {
                result = exportChartBytes(bytes, count);
            }
        }
    } else {
        result = exportChartBytes(bytes, count);
    }
    // A failure just recorded under the debug flag delivers the error chart,
    // as one recorded earlier does: also where the cache answered it, as it
    // keeps no error chart of a chart that found no memory and has nowhere
    // to keep one where its directory cannot be made.
    if (gateClosed() && failures->debug) {
        zbx_free_hook(*bytes);
        *bytes = nullptr;
        *count = 0;
        failures->undelivered = false;
        return deliverFailureChart(bytes, count);
    }
    return result;
}

int FCGen1::readCachedChart(ZBStringW const& path, ZBTArray<unsigned char>& file, int& answer)
{
    answer = 0;
    failures->copying = true;
    uint64_t refused = zbx_alloc_failures();
    if (fcGenCacheReadFile(path, file))
        return 1;
    if (zbx_alloc_failures() == refused && zbBudgetPassed() == kZBBudgetWithin) {
        // Gone by now: another process evicted or cleared it (or left no
        // regular file in its place). Made again, once, without the cache.
        failures->copying = false;
        return 0;
    }
    // The chart stands whole in the cache and its entry is written; what
    // ran out is the copy's memory or time, and a chart made again would
    // run out of it as well. The chart stays cached: a request under a
    // larger budget copies it.
    answer = failures->setOutOfMemory(failures->making);
    return -1;
}

int FCGen1::deliverFailureChart(unsigned char** bytes, int* count)
{
    // The error chart is a chart of the client's size: where the failure
    // ended the command's budget, it runs under one of its own.
    bool own = !zbBudgetRunning();
    if (own)
        zbBudgetBegin(budget);
    bool made = exportFailureChart(bytes, count, request.outputFormat);
    if (own)
        zbBudgetEnd();
    if (made)
        return 0;
    // No error chart either (no memory for it, a format without one): the
    // caller gets the failure itself rather than nothing answered as a
    // chart.
    *bytes = nullptr;
    *count = 0;
    failures->undelivered = true;
    return failures->status;
}

int FCGen1::exportChartBytes(unsigned char** bytes, int* count)
{
    uint64_t refused = zbx_alloc_failures();
    FCChartAreaStyle* style = chartArea ? chartArea->style : nullptr;
    if (!style)
        return failures->setError(kFailedChart);

    bool ok = false;
    switch (request.outputFormat) {
    case kFCGenFormatSWF:
        ok = exportSWF(bytes, count);
        break;
    case kFCGenFormatJPEG:
    case kFCGenFormatPNG:
    case kFCGenFormatBMP:
        // As renderPicture renders, encoded from the renderer's own rows.
        if (prepareChart(true, false))
            ok = fcGenRenderAndEncode(chartArea->scene, style->width / 20, style->height / 20,
                                      request.outputFormat, request.jpgQuality, request.pngCompLevel, bytes, count,
                                      nullptr);
        break;
    case kFCGenFormatSVG:
        if (prepareSvg())
            ok = fcGenEncodeSvg(chartArea, !style->animate, style->compress, bytes, count);
        break;
    case kFCGenFormatPDF: {
        // The page is the chart's size in pixels, as points.
        if (prepareChart(true, false)) {
            FGScene* scene = chartArea->scene;
            ok = fcGenEncodePdf(scene, scene->width / 20, scene->height / 20, bytes, count);
        }
        break;
    }
    default:
        break; // no writer
    }
    // The build goes with the export that made it: every export builds its
    // own, under its own budget. Kept, it would stay in what the worker
    // holds when the next command begins, and the next export, which
    // drops it as it builds anew, would take its memory again uncounted.
    chartArea->releaseBuild();
    if (!ok) {
        zbx_free_hook(*bytes);
        *bytes = nullptr;
        *count = 0;
        return chartNotMade(refused);
    }
    return 0;
}

bool FCGen1::prepareSvg()
{
    // Animated, but without chart-event buttons, which have no SVG form:
    // the labels they would hide show as in pictures.
    bool background = chartArea->transparentBackground;
    chartArea->transparentBackground = true;
    bool prepared = prepareChart(false, false) != 0;
    chartArea->transparentBackground = background;
    return prepared;
}

int FCGen1::chartNotMade(uint64_t refused)
{
    if (zbx_alloc_failures() == refused)
        return failures->setError(kFailedChart);
    // A refused allocation stopped the chart. What the chart held of it
    // went first, so that the message, and the error chart that shows it,
    // find the memory they need; the message names what was being made
    // and memory as the cause.
    return failures->setOutOfMemory(fcGenMadeName(request.outputFormat));
}

bool FCGen1::produceChart(ZBOutStreamBase& out, void* context)
{
    FCGen1* gen = static_cast<FCGen1*>(context);
    FCChartArea* chart = gen->chartArea;
    if (gen->request.outputFormat == kFCGenFormatSWF)
        return gen->prepareChart(false, true) != 0 && chart->compileMovieTo(gen->data, out);
    return gen->prepareSvg() && fcGenWriteSvgTo(chart, !chart->style->animate, chart->style->compress, out);
}

bool FCGen1::writtenAsMade(ZBStringW const& path) const
{
    int format = request.outputFormat;
    return !path.isEmpty() && (format == kFCGenFormatSWF || format == kFCGenFormatSVG);
}

bool FCGen1::writeChartFile(ZBStringW const& path, int& answer)
{
    answer = 0;
    uint64_t refused = zbx_alloc_failures();
    if (!chartArea || !chartArea->style) {
        answer = failures->setError(kFailedChart);
        return false;
    }
    int written = fcGenProduceResult(path, produceChart, this);
    // As every export: the build goes with it (exportChartBytes).
    chartArea->releaseBuild();
    if (written < 0)
        answer = chartNotMade(refused);
    else if (written == 121)
        answer = failures->setErrorText(kFailedCreate, path);
    else if (written != 0)
        answer = failures->setError(kFailedWrite);
    return written == 0;
}

int FCGen1::ExportAsFile(wchar_t const* name, bool direct)
{
    failures->making = fcGenMadeName(request.outputFormat);
    failures->copying = false;
    ZBStringW path(name ? name : L"");
    if (name && *name && path.isEmpty()) {
        // No memory for the name (a budget passed): the failure is the
        // request's, and once it is recorded (which ends the budget) the
        // name is copied again, so that the quiet and debug modes deliver
        // what they stand for at the name the client gave; without it they
        // delivered nothing, and the failure is the answer.
        failures->setRequestOutOfMemory();
        path = ZBStringW(name);
        if (path.isEmpty()) {
            failures->undelivered = true;
            return failures->status;
        }
    }
    path.replace(L'\\', L'/');

    if (gateClosed())
        return saveFailureFile(path);

    unsigned char* bytes = nullptr;
    int count = 0;
    bool cachedRead = false;
    if (useCache && !direct) {
        ZBStringW cached;
        int result = cachedChartPath(cached);
        // A failure just recorded under the quiet or debug flag: the file
        // gets what those flags deliver, as without the cache, also where
        // the cache answered the failure (a chart that found no memory,
        // whose error chart it does not keep; a cache directory that cannot
        // be made).
        if (gateClosed() && (failures->quiet || failures->debug)) {
            failures->undelivered = false;
            return saveFailureFile(path);
        }
        if (result != 0)
            return result;
        if (path.isEmpty()) {
            int answer = failures->setErrorText(kFailedCreate, path);
            return failures->debug ? saveFailureFile(path) : answer;
        }
        // A cached chart gone by now (evicted or cleared by another
        // process, or no regular file) is made again below, once, without
        // the cache; one that found no memory or time to be copied is
        // answered as such, as the quiet and debug modes answer every
        // failure of the file.
        ZBTArray<unsigned char> file;
        int answer = 0;
        int read = readCachedChart(cached, file, answer);
        if (read < 0)
            return failures->quiet || failures->debug ? saveFailureFile(path) : answer;
        cachedRead = read > 0;
        bytes = file.data;
        count = file.count;
        file.data = nullptr;
        file.count = file.capacity = 0;
    }
    if (!cachedRead && writtenAsMade(path)) {
        int answer = 0;
        bool written = writeChartFile(path, answer);
        // As for a chart made in memory below: the quiet and debug modes
        // answer a chart not made or not written with what they deliver.
        if (!written && (failures->quiet || failures->debug))
            return saveFailureFile(path);
        return answer;
    }
    if (!cachedRead) {
        int result = ExportAsBinary(&bytes, &count, true);
        if (result != 0)
            return result;
        // A failure just recorded under the quiet or debug flag left no
        // bytes: the file gets what those flags deliver (an empty file, the
        // error chart), as for a failure recorded earlier.
        if (!bytes)
            return gateClosed() ? saveFailureFile(path) : failures->setError(kFailedWrite);
    }

    int answer = 0;
    bool saved = saveChartFile(path, bytes, count, answer);
    zbx_free_hook(bytes);
    // The quiet and debug modes answer a chart that could not be written (a
    // full disk, a name that cannot be created) as they answer every
    // failure: quiet with an empty file, so that the 0 it answers never
    // stands for an older chart left under the name; debug with the error
    // chart in its place, small enough to fit where the chart did not, or
    // else with the failure itself.
    if (!saved && (failures->quiet || failures->debug))
        return saveFailureFile(path);
    return answer;
}

int FCGen1::saveFailureFile(ZBStringW const& path)
{
    if (failures->quiet) {
        // Where not even an empty file can be written, the name loses what
        // it held: whatever stood there is not this request's chart. Where
        // it cannot lose it either (a file and a directory this process may
        // not write), a 0 would pass that older file off as this request's
        // chart: the failure is answered instead, as the debug mode answers
        // an export that delivered nothing.
        if (saveFile(path, nullptr, 0) == 0 || path.isEmpty() || zbx_unlink(path) || zbx_access(path, F_OK) == 2)
            return 0;
        failures->undelivered = true;
        return failures->status;
    }
    if (!failures->debug)
        return failures->status;
    unsigned char* bytes = nullptr;
    int count = 0;
    int made = deliverFailureChart(&bytes, &count);
    if (made != 0)
        return made;
    int answer = 0;
    bool saved = saveChartFile(path, bytes, count, answer);
    zbx_free_hook(bytes);
    if (saved)
        return 0;
    // Not even the error chart was written: the failure is the answer,
    // also to the batch.
    failures->undelivered = true;
    return failures->status;
}

bool FCGen1::saveChartFile(ZBStringW const& path, void const* bytes, int count, int& answer)
{
    ZBStringW native = path;
    native.replace(L'\\', L'/');
    int written = saveFile(native, bytes, count);
    answer = 0;
    if (written == 121)
        answer = failures->setErrorText(kFailedCreate, path);
    else if (written != 0)
        answer = failures->setError(kFailedWrite);
    return written == 0;
}

int FCGen1::cachedChartPath(ZBStringW& path)
{
    return getCachedFilePath(path);
}
