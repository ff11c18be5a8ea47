// The generator object's output cache: its settings commands, the cache
// request with the location, path and HTML tag built from its answer, and
// the cache client through which the engine reaches the generator.
#include "app/api/gen_cache.h"

#include <cstring>

#include "app/api/gen.h"
#include "app/api/gen_budget.h"
#include "app/api/gen_failures.h"
#include "app/cache/cache_files.h"
#include "app/cache/html_tags.h"
#include "base/checked_size.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "io/memory_streams.h"
#include "io/path_functions.h"
#include "media/font_dirs.h"
#include "media/font_system.h"

namespace {

bool endsWithSeparator(ZBStringW const& text)
{
    int length = text.getLength();
    return length > 0 && (text.getChars()[length - 1] == L'/' || text.getChars()[length - 1] == L'\\');
}

// The request counts as successful when no failure is recorded, or under
// debug (the error chart was cached like a chart); the engine's own result
// does not decide it.
bool requestSucceeded(FCGenFailures const& failures)
{
    return failures.code == 0 || failures.debug;
}

// Runs the engine for the generator's current chart: name receives the
// chart file's name. Returns the engine's result; succeeded tells whether
// the request counts as successful.
int requestCachedFile(FCGen1& gen, ZBStringW& name, bool& succeeded)
{
    gen.failures->making = fcGenMadeName(gen.request.outputFormat);
    FCGenCacheImpl client(&gen);
    int result = gen.cacheSettings.getCachedFile(&client, gen.request.outputFormat, name);
    // An engine that answers no name has no file to answer with, whatever
    // the debug flag says.
    succeeded = requestSucceeded(*gen.failures) && !name.isEmpty();
    if (!succeeded && result <= 0) {
        // The export failed (the client's negative result), or a report
        // answered 0: the request answers what the failure object answers,
        // so that no caller takes an empty value for success. Under debug
        // that is the failure itself when not even the error chart could
        // be made.
        FCGenFailures const& failures = *gen.failures;
        bool answeredAsSuccess = failures.quiet || (failures.debug && !failures.undelivered);
        result = answeredAsSuccess ? 0 : failures.status;
    }
    return result;
}

// The cache location of the generator's current chart: [appRootUrl] cache
// name, '/' unless it ends in a separator, file name. Empty, with the
// request's status, when the request failed (succeeded false).
int locateCachedFile(FCGen1& gen, ZBStringW& location, bool& succeeded)
{
    ZBStringW name;
    int result = requestCachedFile(gen, name, succeeded);
    if (!succeeded) {
        location = ZBStringW();
        // The debug mode delivers the location of a cached error chart;
        // where none could be cached either (a cache directory that cannot
        // be made, a full disk) there is nothing to name, and the failure
        // is answered as in the normal mode.
        FCGenFailures& failures = *gen.failures;
        if (failures.debug && failures.code != 0) {
            failures.undelivered = true;
            result = failures.status;
        }
        return result;
    }
    // The chart stands whole in the cache and its entry is written: what
    // is left is to name it, which takes a few bytes and must not fail for
    // a budget that passed on the way (a failure would leave a chart no
    // answer names).
    zbBudgetEnd();
    ZBStringW built = gen.cacheSettings.cacheName;
    if (!built.isEmpty() && !endsWithSeparator(built))
        built.append(L"/", 1);
    built = built + name;
    if (!gen.appRootUrl.isEmpty())
        built = gen.appRootUrl + built;
    location = built;
    return 0;
}

} // namespace

// --- The cache client ------------------------------------------------------------

int FCGenCacheImpl::report_InvalidDir(ZBStringW const& directory)
{
    return generator->failures->setErrorText(20, directory);
}

int FCGenCacheImpl::report_InvalidDocRootDir(ZBStringW const& directory, ZBStringW const& cause)
{
    return generator->failures->setErrorCause(21, directory, cause);
}

int FCGenCacheImpl::report_CannotMakeDir(ZBStringW const& directory, ZBStringW const& cause)
{
    return generator->failures->setErrorCause(28, directory, cause);
}

int FCGenCacheImpl::report_CannotWriteToDir(ZBStringW const& path, ZBStringW const& cause)
{
    return generator->failures->setErrorCause(22, path, cause);
}

int FCGenCacheImpl::report_DiskFull()
{
    return generator->failures->setError(23);
}

void FCGenCacheImpl::packChartParams(ZBOutMemStream& stream)
{
    generator->packChartParams(stream);
}

int FCGenCacheImpl::exportAsFile(ZBStringW const& path)
{
    FCGenFailures& failures = *generator->failures;
    // The engine's new name is free: whatever stands there now (a link put
    // into a shared cache directory) is neither written through nor
    // replaced.
    if (!fcGenCacheNameIsFree(path)) {
        failures.setErrorText(10, path);
        return kNoChart;
    }
    // Only a failure recorded before the request gives an error chart to
    // cache: the request's record then holds the clock (packChartParams)
    // and matches no other request. A failure met while this chart is
    // made or written leaves the error chart out of the cache: under this
    // request's record it would be served, in every process and mode and on
    // the command line, in place of the chart that a process with room
    // (memory, disk) makes. The quiet and debug modes answer it as a chart
    // the cache could not keep.
    bool recordedBefore = failures.code != 0;
    int answer = 0;
    if (!recordedBefore && generator->writtenAsMade(path))
        return generator->writeChartFile(path, answer) ? 0 : kNoChart;
    unsigned char* bytes = nullptr;
    int size = 0;
    // Generated directly: the cache must not be asked again from inside
    // its own request. While a failure recorded before stands, this is the
    // error chart under the debug flag, and no bytes otherwise.
    int status = generator->ExportAsBinary(&bytes, &size, true);
    bool metNow = !recordedBefore && failures.code != 0;
    if ((metNow || failures.outOfMemory) && bytes) {
        // Nor is the error chart of a chart that found no memory cached,
        // whenever that was recorded: a process with more memory makes the
        // chart.
        zbx_free_hook(bytes);
        return kNoChart;
    }
    bool written = status == 0 && bytes && size > 0 && generator->saveChartFile(path, bytes, size, answer);
    zbx_free_hook(bytes);
    if (written)
        return 0;
    // Whatever the flags make the failure answer, no chart is no chart: the
    // engine must not name or index it. A failure is recorded for it (the
    // first one recorded stays).
    failures.setError(23);
    return kNoChart;
}

// --- The generator's cache operations ------------------------------------------

void FCGen1::loadConfig(ZBBudget const& options)
{
    // The set-up, whose cost grows with the file (its reading, the font
    // list), runs under a command's budget: the options' or the default
    // one while the file is read, as the file's own is known only then,
    // then the options' or the file's. A font list that passes it (or
    // finds no memory), in its reading or as it is taken, is not taken:
    // a line of the file that could not be read whole is passed over, and
    // a list passed over must not leave the batch running without it. The
    // failure stays recorded, so that the first command that meets the
    // gate answers it.
    uint64_t refused = zbx_alloc_failures();
    bool own = !zbBudgetRunning();
    if (own)
        zbBudgetBegin(fcGenBudget(options.memoryBytes, options.cpuMicros));
    cacheSettings.loadConfig();
    useCache = cacheSettings.config.forceCache;
    FCGenConfig const& config = cacheSettings.config;
    budget = fcGenBudget(options.memoryBytes ? options.memoryBytes : config.memoryBudgetBytes,
                         options.cpuMicros ? options.cpuMicros : config.timeBudgetMicros);
    if (own)
        zbBudgetResize(budget);
    ZBFontSystem* fonts = ZBFontSystem::instance();
    bool read = zbx_alloc_failures() == refused;
    bool added = read && (!fonts || !fonts->dirs || fonts->dirs->addDirectories(cacheSettings.config.ttFontsDir));
    if (own)
        zbBudgetEnd();
    if (!added)
        failures->setSettingOutOfMemory(L"font directories");
}

namespace {

// Runs set, which stores a text into field; when an allocation was refused
// meanwhile the field gets back the value it had (the text could be in
// part, or without the separator it must end with) and the result is false.
template <class Set>
bool setWhole(ZBStringW& field, Set set)
{
    ZBStringW kept = field;
    uint64_t refused = zbx_alloc_failures();
    set();
    if (zbx_alloc_failures() == refused)
        return true;
    field = kept;
    return false;
}

} // namespace

int FCGen1::SetDocumentRoot(wchar_t const* directory)
{
    if (!setWhole(cacheSettings.documentRoot, [&] { cacheSettings.setDocumentRoot(ZBStringW(directory)); }))
        return failures->setSettingOutOfMemory(L"document root");
    return 0;
}

int FCGen1::SetAppRootUrl(wchar_t const* url)
{
    ZBStringW text;
    if (!fcGenCopyText(url, text))
        return failures->setSettingOutOfMemory(L"application root URL");
    // In place: the copy is this string's own.
    text.replace(L'\\', L'/');
    int length = text.getLength();
    if (length > 0 && text.getChars()[length - 1] == L'/')
        text.erase(length - 1, 1);
    appRootUrl = text;
    return 0;
}

int FCGen1::SetCacheName(wchar_t const* name)
{
    if (!setWhole(cacheSettings.cacheName, [&] { cacheSettings.setCacheName(ZBStringW(name)); }))
        return failures->setSettingOutOfMemory(L"cache name");
    return 0;
}

int FCGen1::SetPrivateCacheDir(wchar_t const* directory)
{
    if (!setWhole(cacheSettings.privateCacheDir, [&] { cacheSettings.setPrivateCacheDir(ZBStringW(directory)); }))
        return failures->setSettingOutOfMemory(L"private cache directory");
    return 0;
}

int FCGen1::SetMaxCacheSize(int kilobytes)
{
    // In 64 bits: a 32-bit shift would wrap above 4194303 kilobytes and make
    // a negative count a huge limit.
    cacheSettings.maxCacheBytes = FCGenCacheSettings::bytesOfKilobytes(kilobytes);
    return 0;
}

int FCGen1::UseCache(bool on)
{
    useCache = on;
    return 0;
}

int FCGen1::SetTTFontsDir(wchar_t const* directories)
{
    ZBFontSystem* fonts = ZBFontSystem::instance();
    if (!fonts || !fonts->dirs)
        return 0;
    // A list, read as klvchart.ini's TTFontsDir is read, put before the
    // directories listed so far in its own order. It is taken whole or not
    // at all: a text that found no memory on the way would list a
    // directory in part.
    ZBStringW list;
    if (!fcGenCopyText(directories, list) || !fonts->dirs->addDirectories(list, false))
        return failures->setSettingOutOfMemory(L"font directories");
    return 0;
}

int FCGen1::ClearCache()
{
    FCGenCacheImpl client(this);
    return cacheSettings.clearCache(&client);
}

int FCGen1::getCacheLocation(ZBStringW& location)
{
    bool succeeded = false;
    return locateCachedFile(*this, location, succeeded);
}

int FCGen1::getCachedFilePath(ZBStringW& path)
{
    // The file the engine wrote: in the cache directory, whatever the
    // location's application root URL says.
    ZBStringW name;
    bool succeeded = false;
    int result = requestCachedFile(*this, name, succeeded);
    if (!succeeded) {
        path = ZBStringW();
        return result;
    }
    ZBStringW cacheDirectory;
    ZBStringW privateDirectory;
    cacheSettings.getCacheDirs(cacheDirectory, privateDirectory);
    path = cacheDirectory + name;
    return 0;
}

int FCGen1::GetHTMLTag(ZBStringW& tag)
{
    ZBStringW location;
    bool succeeded = false;
    int result = locateCachedFile(*this, location, succeeded);
    if (!succeeded) {
        tag = ZBStringW();
        return result;
    }
    // The size the chart is drawn at, in whole pixels: the size asked held
    // to the limits the drawing holds it to.
    FCChartAreaStyle const* style = reportedStyle();
    FGPoint drawn = style ? fcGenDrawnSize(request, style->width, style->height) : FGPoint(0, 0);
    ZBStringW built;
    FCGenCacheSettings::getHTMLTag(built, location, drawn.x / 20, drawn.y / 20, request.outputFormat);
    tag = built;
    return 0;
}

int FCGen1::GetOutputLocation(wchar_t*& location)
{
    location = nullptr;
    ZBStringW text;
    bool succeeded = false;
    int result = locateCachedFile(*this, text, succeeded);
    // Success, or a failed request answering 0 (quiet or debug): a new
    // text, empty for the failure.
    if (result != 0)
        return result;
    size_t bytes = 0;
    if (!zbBlockSize(int64_t(text.getLength()) + 1, sizeof(wchar_t), 0, &bytes))
        return failures->setError(1);
    wchar_t* block = static_cast<wchar_t*>(zbx_malloc_hook(bytes));
    if (!block)
        return failures->setError(1);
    memcpy(block, text.getChars(), bytes);
    location = block;
    return 0;
}

int FCGen1::GetHTTPContentType(wchar_t const*& type)
{
    type = fcGenGetContentType(request.outputFormat);
    return 0;
}
