// Cache index files of any content: opened and checked with and without the
// entries, then served to a request whose lookup, update and eviction walk
// them. The first byte chooses the requested format (bits 0-2), the size
// limit (bits 3-4) and whether a whole index is first rewritten in place
// with its first half of entries (bit 5); the rest is the index file.
// Entries with the request's key get a parameter file and a chart, so that
// lookups reach them.
//
// A whole index is read with the total of its entries' sizes, whatever its
// header holds. Every input runs on one cache directory under /tmp, emptied
// first. After the request the index must be whole (version 1, 8 + 24·n
// bytes, n >= 1), its header must hold the sum of its entries when the
// request added a chart, and no lock may be left.
#include "app/cache/cache_engine.h"
#include "app/cache/cache_index.h"
#include "app/cache/cache_settings.h"
#include "io/memory_streams.h"
#include "io/whole_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The request's parameter record, and its key (the CRC-32 of its mixed
// bytes 51 7E 2D).
char const kRecord[] = "abc";
const uint32_t kRecordKey = 0x665C9598;
unsigned char const kMixedRecord[] = {0x51, 0x7E, 0x2D};

class FuzzClient : public FCGenCacheClient {
public:
    int report_InvalidDir(ZBStringW const&) override { return -1; }
    int report_InvalidDocRootDir(ZBStringW const&, ZBStringW const&) override { return -2; }
    int report_CannotMakeDir(ZBStringW const&, ZBStringW const&) override { return -3; }
    int report_CannotWriteToDir(ZBStringW const&, ZBStringW const&) override { return -4; }
    int report_DiskFull() override { return -5; }
    void packChartParams(ZBOutMemStream& stream) override { stream.write(kRecord, 3); }
    int exportAsFile(ZBStringW const& path) override
    {
        exported = true;
        return zbWriteFile(path, "chart", 5) ? 0 : -6;
    }

    bool exported = false; // the request missed and made its chart
};

void emptyDirectory(std::string const& directory);

char g_root[] = "/tmp/klv_cache_fuzz_XXXXXX";

// The cache goes with the process.
void removeRoot()
{
    std::string root = g_root;
    emptyDirectory(root + "/www/charts_cache/");
    rmdir((root + "/www/charts_cache").c_str());
    rmdir((root + "/www").c_str());
    rmdir(root.c_str());
}

std::string makeRoot()
{
    if (!mkdtemp(g_root))
        abort();
    std::string root = g_root;
    if (mkdir((root + "/www").c_str(), 0755) != 0 || mkdir((root + "/www/charts_cache").c_str(), 0755) != 0)
        abort();
    atexit(removeRoot);
    return root;
}

void emptyDirectory(std::string const& directory)
{
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        abort();
    while (dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            unlink((directory + entry->d_name).c_str());
    }
    closedir(dir);
}

bool writeBytes(std::string const& path, void const* bytes, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = fwrite(bytes, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

uint32_t big32(uint8_t const* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// The sum of the diskSize fields of an index's entries, saturated at
// 0xFFFFFFFF as the header stores it.
uint32_t storedTotal(uint8_t const* index, size_t length)
{
    uint64_t sum = 0;
    for (size_t at = 8; at + 24 <= length; at += 24)
        sum += big32(index + at + 20);
    return sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
}

std::string fileName(uint32_t created, uint32_t stamp, wchar_t const* extension)
{
    char text[32];
    snprintf(text, sizeof text, "%08X-%08X", created, stamp);
    std::string name = text;
    for (; *extension; ++extension)
        name += static_cast<char>(*extension);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    static std::string const root = makeRoot();
    std::string const cache = root + "/www/charts_cache/";
    std::string const indexPath = cache + "KelvoChartGenerator.cache";
    emptyDirectory(cache);

    int format = data[0] & 7;
    static uint64_t const limits[] = {0, 65536, 4194304, uint64_t(1) << 40};
    uint64_t limit = limits[(data[0] >> 3) & 3];
    uint8_t const* index = data + 1;
    size_t length = size - 1;
    if (!writeBytes(indexPath, index, length))
        abort();
    for (size_t at = 8, made = 0; at + 24 <= length && made < 4; at += 24) {
        if (big32(index + at) != kRecordKey)
            continue;
        uint32_t created = big32(index + at + 4), stamp = big32(index + at + 8);
        writeBytes(cache + fileName(created, stamp, L".idx"), kMixedRecord, sizeof kMixedRecord);
        writeBytes(cache + fileName(created, stamp, fcGenCacheExtension(format)), "old", 3);
        ++made;
    }

    ZBStringW widePath(indexPath.c_str());
    bool failed = true;
    ZBCacheIndexHeader header = {0, 0};
    ZBTArray<ZBCacheEntry> entries;
    if (FILE* file = FCGenCacheSettings::openIndex(widePath, failed, &entries, header)) {
        bool whole = length > 8 && (length - 8) % 24 == 0 && big32(index) == 1;
        // A whole index reads completely, with its entries' total; anything
        // else is damaged.
        if (whole != !failed
            || (!failed
                && (static_cast<size_t>(entries.count) != (length - 8) / 24
                    || header.totalSize != storedTotal(index, length))))
            abort();
        fclose(file);
    }
    bool readWhole = !failed;
    // Without the entries held, the same.
    ZBCacheIndexHeader counted = {0, 0};
    if (FILE* file = FCGenCacheSettings::openIndex(widePath, failed, nullptr, counted)) {
        if (failed != !readWhole || (readWhole && counted.totalSize != header.totalSize))
            abort();
        fclose(file);
    }

    // Rewritten in place, as by a user who may write the index but not
    // replace it: the header given and the entries kept, byte for byte as
    // they were read, and nothing after them.
    if ((data[0] & 0x20) && readWhole) {
        int kept = entries.count / 2;
        int error = 0;
        if (!fcGenCacheRewriteIndexInPlace(widePath, header, entries.data, kept, &error))
            abort();
        ZBTArray<unsigned char> rewritten;
        size_t expected = 8 + 24 * static_cast<size_t>(kept);
        if (!zbReadFile(widePath, rewritten) || static_cast<size_t>(rewritten.count) != expected
            || memcmp(rewritten.data, index, 4) != 0 || big32(rewritten.data + 4) != header.totalSize
            || memcmp(rewritten.data + 8, index + 8, expected - 8) != 0)
            abort();
    }

    FCGenCacheSettings settings;
    settings.setDocumentRoot(ZBStringW((root + "/www").c_str()));
    settings.maxCacheBytes = limit;
    FuzzClient client;
    ZBStringW name;
    if (settings.getCachedFile(&client, format, name) != 0)
        abort();
    ZBTArray<unsigned char> after;
    if (!zbReadFile(widePath, after) || after.count <= 8 || (after.count - 8) % 24 != 0 || big32(after.data) != 1)
        abort();
    size_t afterLength = static_cast<size_t>(after.count);
    if (client.exported && big32(after.data + 4) != storedTotal(after.data, afterLength))
        abort();
    struct stat status;
    if (stat((cache + "lock").c_str(), &status) == 0)
        abort();
    return 0;
}
