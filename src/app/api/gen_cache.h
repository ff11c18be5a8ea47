// The generator object's cache client: what the output cache engine asks of
// the generator API. It lives for one engine request, made on the stack by
// the generator's cache operations (gen_cache.cpp).
#ifndef KLV_APP_API_GEN_CACHE_H
#define KLV_APP_API_GEN_CACHE_H

#include "app/cache/cache_engine.h"

class FCGen1;

class FCGenCacheImpl : public FCGenCacheClient {
public:
    FCGen1* generator; // the generator the request is for; not owned

    explicit FCGenCacheImpl(FCGen1* gen) : generator(gen) {}
    ~FCGenCacheImpl() override {}
    FCGenCacheImpl(FCGenCacheImpl const&) = delete;
    FCGenCacheImpl& operator=(FCGenCacheImpl const&) = delete;

    // The reports record their failure (20 with the directory; 21, 22 and
    // 28 with the directory or file and, when given, what stands there and
    // why in place of the text's advice or after it; 23) in the generator's
    // failure object and return what that returned.
    int report_InvalidDir(ZBStringW const& directory) override;
    int report_InvalidDocRootDir(ZBStringW const& directory, ZBStringW const& cause) override;
    int report_CannotMakeDir(ZBStringW const& directory, ZBStringW const& cause) override;
    int report_CannotWriteToDir(ZBStringW const& path, ZBStringW const& cause) override;
    int report_DiskFull() override;
    // The generator's chart parameter record.
    void packChartParams(ZBOutMemStream& stream) override;
    // What exportAsFile returns when no chart stands at the path.
    static constexpr int kNoChart = -1;

    // Writes the chart into the file at path (a new cache file) through
    // the generator's chart writer (FCGen1::saveChartFile: a temporary
    // renamed to the name once complete): the generator's chart in its
    // output format, or while a failure recorded before the request stands
    // the error chart under the debug flag and nothing otherwise: a
    // failure met on the way (the chart not made, no memory, no room on
    // the disk) caches no error chart, which under this request's record
    // would be served to every later request for the chart; nor does a
    // failure for want of memory, whenever recorded. 0 when the whole chart stands
    // at the path. kNoChart otherwise, whatever the quiet and debug flags
    // make of the failure, which is recorded (the first one recorded
    // stays): 10 with the path when the name is taken already (a link there
    // is neither followed nor replaced) or the file cannot be created, 23
    // when the chart could not be written whole.
    int exportAsFile(ZBStringW const& path) override;
};

#endif
