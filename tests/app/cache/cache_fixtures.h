// Test fixtures of the output cache: a client that records what the engine
// asks of it, a reader and builder of index files written from the index
// format (big-endian 32-bit fields) independently of the system's codecs,
// and the request record of a stored entry, as this build and as another
// build writes it.
#ifndef KLV_TESTS_APP_CACHE_CACHE_FIXTURES_H
#define KLV_TESTS_APP_CACHE_CACHE_FIXTURES_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/api/build_identity.h"
#include "app/cache/cache_engine.h"
#include "base/wide_string.h"
#include "io/memory_streams.h"
#include "support/temp_dir.h"

// Codes the test client's reports return.
enum : int {
    kReportInvalidDir = -1,
    kReportInvalidDocRoot = -2,
    kReportCannotMakeDir = -3,
    kReportCannotWriteToDir = -4,
    kReportDiskFull = -5,
};

// A cache client whose parameter record and chart bytes are given. It writes
// the chart bytes to the path it is handed and records every call.
class TestCacheClient : public FCGenCacheClient {
public:
    std::string record = "abc";      // the parameter record packChartParams writes
    std::string chart = "chart";     // the bytes exportAsFile writes
    int exportResult = 0;            // what exportAsFile returns
    std::function<void(std::string const& path)> afterExport; // runs after the chart is written
    std::string lockPath;            // the cache's lock file, watched at every call ("" for none)
    bool reportsReturnGiven = false; // reports return reportResult instead of their negative codes,
    int reportResult = 0;            //   as a quiet client's (0) or one with an earlier failure (its code)

    int packs = 0;                   // packChartParams calls
    std::vector<std::string> exports;// paths exportAsFile was given (UTF-8)
    std::string report;              // name of the last report, "" for none
    std::string reportDirectory;     // its directory or file (UTF-8)
    std::string reportCause;         // the cause of the last report with one (UTF-8)
    bool calledUnderLock = false;    // the lock file existed during a call

    int report_InvalidDir(ZBStringW const& directory) override
    {
        return note("InvalidDir", directory, kReportInvalidDir);
    }
    int report_InvalidDocRootDir(ZBStringW const& directory, ZBStringW const& cause) override
    {
        reportCause = utf8(cause);
        return note("InvalidDocRootDir", directory, kReportInvalidDocRoot);
    }
    int report_CannotMakeDir(ZBStringW const& directory, ZBStringW const& cause) override
    {
        reportCause = utf8(cause);
        return note("CannotMakeDir", directory, kReportCannotMakeDir);
    }
    int report_CannotWriteToDir(ZBStringW const& path, ZBStringW const& cause) override
    {
        reportCause = utf8(cause);
        return note("CannotWriteToDir", path, kReportCannotWriteToDir);
    }
    int report_DiskFull() override { return note("DiskFull", ZBStringW(), kReportDiskFull); }
    void packChartParams(ZBOutMemStream& stream) override
    {
        watchLock();
        ++packs;
        stream.write(record.data(), static_cast<int>(record.size()));
    }
    int exportAsFile(ZBStringW const& path) override
    {
        watchLock();
        std::string native = utf8(path);
        exports.push_back(native);
        if (FILE* file = fopen(native.c_str(), "wb")) {
            fwrite(chart.data(), 1, chart.size(), file);
            fclose(file);
        }
        if (afterExport)
            afterExport(native);
        return exportResult;
    }

    static std::string utf8(ZBStringW const& text)
    {
        std::string out;
        for (int i = 0; i < text.getLength(); ++i) {
            wchar_t c = text.getChars()[i];
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += '?'; // the tests use ASCII paths only
            }
        }
        return out;
    }

private:
    void watchLock()
    {
        if (lockPath.empty())
            return;
        if (FILE* lock = fopen(lockPath.c_str(), "rb")) {
            fclose(lock);
            calledUnderLock = true;
        }
    }
    int note(char const* name, ZBStringW const& directory, int code)
    {
        watchLock();
        report = name;
        reportDirectory = utf8(directory);
        return reportsReturnGiven ? reportResult : code;
    }
};

// One index entry as the tests see it.
struct IndexEntry {
    uint32_t key = 0;
    uint32_t created = 0;
    uint32_t stamp = 0;
    uint32_t lastUsed = 0;
    uint32_t format = 0;
    uint32_t diskSize = 0;
};

// An index file's content read from its bytes.
struct IndexFile {
    bool valid = false; // version 1 and 8 + 24·n bytes, n >= 1
    uint32_t version = 0;
    uint32_t totalSize = 0;
    std::vector<IndexEntry> entries;
};

inline std::string be32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

inline uint32_t readBe32(std::string const& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

inline std::string indexBytes(uint32_t totalSize, std::vector<IndexEntry> const& entries, uint32_t version = 1)
{
    std::string bytes = be32(version) + be32(totalSize);
    for (IndexEntry const& e : entries)
        bytes += be32(e.key) + be32(e.created) + be32(e.stamp) + be32(e.lastUsed) + be32(e.format) + be32(e.diskSize);
    return bytes;
}

inline IndexFile parseIndex(std::string const& bytes)
{
    IndexFile index;
    if (bytes.size() < 8)
        return index;
    index.version = readBe32(bytes, 0);
    index.totalSize = readBe32(bytes, 4);
    index.valid = index.version == 1 && bytes.size() > 8 && (bytes.size() - 8) % 24 == 0;
    for (size_t at = 8; at + 24 <= bytes.size(); at += 24) {
        IndexEntry e;
        e.key = readBe32(bytes, at);
        e.created = readBe32(bytes, at + 4);
        e.stamp = readBe32(bytes, at + 8);
        e.lastUsed = readBe32(bytes, at + 12);
        e.format = readBe32(bytes, at + 16);
        e.diskSize = readBe32(bytes, at + 20);
        index.entries.push_back(e);
    }
    return index;
}

// "%08X-%08X" of the two numbers followed by the extension.
inline std::string cacheName(uint32_t created, uint32_t stamp, std::string const& extension)
{
    char text[32];
    snprintf(text, sizeof text, "%08X-%08X", created, stamp);
    return text + extension;
}

// The record's bytes as the cache stores them in parameter files.
inline std::string mixedRecord(std::string record)
{
    uint32_t x = static_cast<uint32_t>(record.size());
    for (char& c : record) {
        x = x * 214013u + 2531011u;
        c = static_cast<char>(static_cast<unsigned char>(c) ^ ((x >> 16) & 0xFF));
    }
    return record;
}

// The chart parameter record of the one parameter file (".idx") in the
// directory, unmixed; "" when there is none or more than one.
inline std::string entryRecord(std::string const& directory)
{
    std::string record;
    int found = 0;
    for (std::string const& name : directoryNames(directory)) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".idx") == 0) {
            ++found;
            record = mixedRecord(zbReadTestFile(directory + "/" + name));
        }
    }
    return found == 1 ? record : std::string();
}

// Where a request record holds the build's identity: after the record's
// version and the program's.
const size_t kRecordIdentityAt = 8;

// The request record as another build of the program writes it: the same
// but for the build's identity, each of its bits inverted.
inline std::string anotherBuildsRecord(std::string record)
{
    for (size_t i = kRecordIdentityAt; i < kRecordIdentityAt + kFCGenBuildIdentitySize && i < record.size(); ++i)
        record[i] = static_cast<char>(~record[i]);
    return record;
}

#endif
