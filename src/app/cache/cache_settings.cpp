// The cache settings and the configuration file "klvchart.ini".
#include "app/cache/cache_settings.h"

#include "app/api/gen_budget.h"
#include "app/api/shown_text.h"
#include "app/cli/install_path.h"
#include "io/cs_path.h"
#include "io/param_file.h"
#include "io/path_functions.h"

namespace {

const int32_t kDefaultMaxCacheSizeKB = 4096;
wchar_t const kDefaultCacheName[] = L"/charts_cache";

bool endsWithSeparator(ZBStringW const& text)
{
    return !text.isEmpty() && zbIsPathSeparator(text.getChars()[text.getLength() - 1]);
}

// The directory with '/' appended when it is not empty and lacks a final
// separator.
ZBStringW withFinalSeparator(ZBStringW directory)
{
    if (!directory.isEmpty() && !endsWithSeparator(directory))
        directory.append(L"/", 1);
    return directory;
}

// The integer at the start of a value; 0 when there is none or it does not
// fit 32 bits (the parser stores 0 then).
int32_t leadingInt(ZBStringW const& value)
{
    int number = 0;
    zbx_wparse_int(value.getChars(), &number);
    return number;
}

} // namespace

// --- FCGenConfig ---------------------------------------------------------------------

FCGenConfig::FCGenConfig()
    : installDir(KCGenInstallPathBuffer::_Get()), maxCacheSizeKB(kDefaultMaxCacheSizeKB),
      cacheName(kDefaultCacheName), hasPrivateCache(false), forceCache(false),
      memoryBudgetBytes(fcGenBudget(0, 0).memoryBytes), timeBudgetMicros(fcGenBudget(0, 0).cpuMicros)
{
    zbNormalizeDirPath(installDir);
}

void FCGenConfig::setInstallDir(ZBStringW const& directory)
{
    installDir = directory;
    zbNormalizeDirPath(installDir);
}

void FCGenConfig::reset()
{
    maxCacheSizeKB = kDefaultMaxCacheSizeKB;
    cacheName = kDefaultCacheName;
    hasPrivateCache = false;
    privateCacheDir = ZBStringW();
    forceCache = false;
    ZBBudget defaults = fcGenBudget(0, 0);
    memoryBudgetBytes = defaults.memoryBytes;
    timeBudgetMicros = defaults.cpuMicros;
    warnings.clear();
}

bool FCGenConfig::load()
{
    reset();
    // A file that cannot be read simply has no keys.
    ZBParamTextFile file;
    file.load(CSPath::Combine(installDir, ZBStringW(L"klvchart.ini")));

    ZBStringW value;
    if (file.getValue(ZBStringW(L"MaxCacheSize"), value)) {
        int32_t kilobytes = leadingInt(value);
        maxCacheSizeKB = kilobytes < 0 ? 0 : kilobytes;
    }
    // The cache name is taken as written: the separator rules of
    // setCacheName apply only to names given by the command line or the API.
    if (file.getValue(ZBStringW(L"CacheName"), value))
        cacheName = value;
    if (file.getValue(ZBStringW(L"PrivateCache"), value))
        privateCacheDir = value;
    else
        privateCacheDir = ZBStringW();
    hasPrivateCache = !privateCacheDir.isEmpty();
    if (file.getValue(ZBStringW(L"ForceCache"), value))
        forceCache = leadingInt(value) != 0;
    // Without the key the font list keeps what it held before.
    if (file.getValue(ZBStringW(L"TTFontsDir"), value))
        ttFontsDir = value;
    readBudget(file, L"MemoryBudget", kFCGenMemorySetting, memoryBudgetBytes);
    readBudget(file, L"TimeBudget", kFCGenTimeSetting, timeBudgetMicros);
    return true;
}

void FCGenConfig::readBudget(ZBParamTextFile const& file, wchar_t const* key, int setting, uint64_t& millionths)
{
    ZBStringW value;
    if (!file.getValue(ZBStringW(key), value))
        return;
    uint64_t read = 0;
    if (fcGenReadBudgetSetting(value.getChars(), read)) {
        millionths = read;
        return;
    }
    // A value read some other way would be a budget the operator did not
    // set (half a second read as the default ten, 1e30 as one megabyte):
    // it is passed over, and said so.
    FCGenBudgetSetting which = static_cast<FCGenBudgetSetting>(setting);
    ZBStringW warning = zbFormatW(L"klvchart.ini: %s %s is not %s; the key is passed over", key,
                                  fcGenShownText(value, L'"').getChars(), fcGenBudgetSettingForm(which));
    warnings.append(warning);
}

// --- FCGenCacheSettings -----------------------------------------------------------

FCGenCacheSettings::FCGenCacheSettings()
    : client(nullptr), cacheName(kDefaultCacheName),
      maxCacheBytes(bytesOfKilobytes(kDefaultMaxCacheSizeKB))
{
}

uint64_t FCGenCacheSettings::bytesOfKilobytes(int64_t kilobytes)
{
    if (kilobytes <= 0)
        return 0;
    // Kilobytes beyond what 64 bits of bytes hold cannot come from a 32-bit
    // count, but a wider caller gets the largest limit rather than a wrap.
    if (static_cast<uint64_t>(kilobytes) > (UINT64_MAX >> 10))
        return UINT64_MAX;
    return static_cast<uint64_t>(kilobytes) << 10;
}

void FCGenCacheSettings::loadConfig()
{
    config.load();
    // The document root is always set after the configuration, by the
    // command line or the API.
    documentRoot = ZBStringW();
    cacheName = config.cacheName;
    if (config.hasPrivateCache) {
        privateCacheDir = config.privateCacheDir;
        zbNormalizeDirPath(privateCacheDir);
    } else {
        privateCacheDir = ZBStringW();
    }
    // In 64 bits: 4194304 KB is 4 GiB, not 0.
    maxCacheBytes = bytesOfKilobytes(config.maxCacheSizeKB);
}

void FCGenCacheSettings::setDocumentRoot(ZBStringW const& directory)
{
    documentRoot = withFinalSeparator(directory);
}

void FCGenCacheSettings::setPrivateCacheDir(ZBStringW const& directory)
{
    privateCacheDir = withFinalSeparator(directory);
}

void FCGenCacheSettings::setCacheName(ZBStringW const& name)
{
    ZBStringW text = withFinalSeparator(name);
    if (!text.isEmpty() && !zbIsPathSeparator(text.getChars()[0]))
        text.insert(0, L'/');
    cacheName = text;
}

void FCGenCacheSettings::getCacheDirs(ZBStringW& cacheDirectory, ZBStringW& privateDirectory) const
{
    ZBStringW directory;
    if (cacheName.isEmpty()) {
        directory = documentRoot;
    } else {
        // Only one leading separator goes: the name is relative to the root.
        int skip = zbIsPathSeparator(cacheName.getChars()[0]) ? 1 : 0;
        directory = documentRoot + cacheName.substring(skip, cacheName.getLength() - skip);
    }
    directory = withFinalSeparator(directory);
    directory.replace(L'\\', L'/');

    ZBStringW privateDir;
    if (!privateCacheDir.isEmpty()) {
        privateDir = privateCacheDir;
        zbNormalizeDirPath(privateDir);
    } else {
        privateDir = directory;
    }
    cacheDirectory = directory;
    privateDirectory = privateDir;
}
