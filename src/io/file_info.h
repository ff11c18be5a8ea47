// File information: the common view of a file that the file classes (CSFile,
// CSDirectory) share. An attribute record in the shape of a managed runtime's
// file attribute data (attribute bits, three times, a 64-bit size) is filled
// from the system's stat64; every system error becomes one of the small file
// error codes below; CSFileSystemInfo and CSFileInfo cache the record for one
// path and answer questions about it; ZBSysFile holds one file descriptor.
// zbx_sfopen, which opens a file by wide path, is declared in base/zbx.h.
//
// Paths reach the system as UTF-8, otherwise as given: the information objects
// make them absolute (CSPath::GetFullPath) first, the static query does not.
// Times are file times: 100-nanosecond intervals since 1601-01-01 00:00 UTC,
// whole seconds only.
#ifndef KLV_IO_FILE_INFO_H
#define KLV_IO_FILE_INFO_H

#include <cstddef>
#include <cstdint>

#include "base/date_time.h"
#include "base/wide_string.h"
#include "base/zbx.h"

// --- File error codes -----------------------------------------------------------

// Results of the file classes' queries; every system error number is
// translated into one of these (CSFileSystemInfo::GetLastErrorCode).
enum : int {
    kCSFileSuccess = 0,
    kCSFileNotFound = 2,              // the path does not exist (ENOENT, ENXIO)
    kCSFileOtherError = 31,           // any system error without a code of its own
    kCSFileNotFileOrDirectory = 87,   // exists, but neither a directory nor a regular file
    kCSFileAlreadyExists = 183,       // something of that name exists already
};

// --- The attribute record ----------------------------------------------------------

// Attribute bits.
enum : uint32_t {
    kCSFileAttributeReadOnly = 0x01,   // no write permission bit (0222) is set
    kCSFileAttributeDirectory = 0x10,
    kCSFileAttributeNormal = 0x20,     // a regular file
    // All bits: no such file, after a lenient query (CSFile::FillAttributeInfo).
    kCSFileAttributesMissing = 0xFFFFFFFF,
};

// Ticks from 0001-01-01 to 1601-01-01: a file time plus this is a CSDateTime's
// tick count.
constexpr int64_t kCSFileTimeEpochTicks = 504911232000000000;
// The file time of 1970-01-01 00:00 UTC.
constexpr int64_t kCSFileTimeOfUnixEpoch = 116444736000000000;

// A 64-bit file time stored as two 32-bit halves, low first.
struct CSFileTime {
    uint32_t low;
    uint32_t high;

    int64_t value() const { return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low); }
    void set(int64_t fileTime)
    {
        low = static_cast<uint32_t>(static_cast<uint64_t>(fileTime));
        high = static_cast<uint32_t>(static_cast<uint64_t>(fileTime) >> 32);
    }
};

// The attribute record, fields in this order.
struct CSFileAttributeData {
    uint32_t attributes;         // kCSFileAttribute* bits, or kCSFileAttributesMissing
    CSFileTime creationTime;     // the modification time (the system keeps no creation time)
    CSFileTime lastAccessTime;   // the access time
    CSFileTime lastWriteTime;    // the modification time
    uint32_t sizeHigh;           // upper half of the size in bytes; 0 for a directory
    uint32_t sizeLow;            // lower half of the size
};

// The file time of a system time in whole seconds since 1970-01-01 UTC. Times
// before 0001-01-01 or after 9999-12-31 23:59:59 become that end.
int64_t zbFileTimeFromSeconds(int64_t seconds);
// A file time as a UTC CSDateTime; kept within 0001-01-01 to 9999-12-31.
CSDateTime zbFileTimeToDateTime(int64_t fileTime);

// --- The UTF-8 form of a path -------------------------------------------------------

// The UTF-8 text of a wide path with its terminator, for one system call:
// up to 512 bytes inside the object, longer texts on the heap (released with
// the object). A null path is the empty text. When memory runs out, ok() is
// false, errno is ENOMEM and text() is the empty text.
class ZBUtf8Path {
public:
    explicit ZBUtf8Path(wchar_t const* path);
    explicit ZBUtf8Path(ZBStringW const& path) : ZBUtf8Path(path.getChars()) {}
    ZBUtf8Path(ZBUtf8Path const&) = delete;
    ZBUtf8Path& operator=(ZBUtf8Path const&) = delete;

    // The terminated text; valid while the object lives.
    char const* text() const { return m_ok ? m_buffer.data : ""; }
    bool ok() const { return m_ok; }

private:
    zbx_utf8buf m_buffer;
    bool m_ok;
};

// --- Information objects ---------------------------------------------------------------

// The cached view of one path. Abstract; objects live as values of a derived
// class and are destroyed as that class (the destructor is not virtual). Every
// member that needs the record loads it first while the state is -1. Not
// synchronised: one object serves one thread at a time.
class CSFileSystemInfo {
public:
    // Slot 0: the absolute path, shared.
    virtual ZBStringW GetFullName() const;
    // Slot 1: the name part of the path.
    virtual ZBStringW GetName() const = 0;
    // Slot 2: whether the object's kind of entry exists at the path.
    virtual bool Exists() = 0;
    // Slot 3: removes the entry.
    virtual bool Delete() = 0;

    // Reloads the record leniently (a missing path shows as attributes
    // kCSFileAttributesMissing); true when the state is then 0.
    bool Refresh();

    // The cached times as UTC date-times; the zero CSDateTime (0 ticks, kind
    // unspecified) when the record is not loaded or names no file.
    CSDateTime GetCreationTimeUtc();
    CSDateTime GetLastAccessTimeUtc();
    CSDateTime GetLastWriteTimeUtc();
    // Change nothing on disk and return false; the cached record becomes
    // stale, so the next query loads it again.
    bool SetCreationTime(CSDateTime time);
    bool SetLastAccessTime(CSDateTime time);
    bool SetLastWriteTime(CSDateTime time);

    // The text of the absolute path from its last '.' on, when that dot comes
    // after the last separator or colon ("." for a trailing dot); else empty.
    ZBStringW GetExtension() const;
    // Changes nothing and returns false.
    bool SetAttributes(int attributes);

    // Fills data from stat64 of the path (links followed) and returns 0; for a
    // path that cannot be examined the translated errno, for one that is
    // neither a directory nor a regular file kCSFileNotFileOrDirectory, and
    // the record is left alone. A null or empty path gives kCSFileNotFound.
    static int GetAttributeData(wchar_t const* path, CSFileAttributeData* data);
    // The calling thread's errno as a file error code.
    static int GetLastErrorCode();

protected:
    CSFileSystemInfo();
    ~CSFileSystemInfo() {}
    CSFileSystemInfo(CSFileSystemInfo const&) = default;
    CSFileSystemInfo& operator=(CSFileSystemInfo const&) = default;

    // Loads the record while the state is -1; true when the state is 0.
    bool Load();
    // True when the record is loaded and names an existing entry.
    bool LoadedAndFound();

    bool m_isDirectory;          // false for every object the system makes
    CSFileAttributeData m_data;  // the cached record; all zero until loaded
    int m_state;                 // -1 until loaded, else the last load's result code
    ZBStringW m_fullPath;        // the absolute path (the given one when it was rejected)
    ZBStringW m_givenPath;       // the caller's path
};

// The information object of a file.
class CSFileInfo : public CSFileSystemInfo {
public:
    // FullPath is the path made absolute, Name the file name of the caller's
    // path; nothing is examined yet.
    explicit CSFileInfo(ZBStringW const& path);
    ~CSFileInfo() {}

    // The file name part of the caller's path, shared.
    ZBStringW GetName() const override;
    // A regular file exists at FullPath.
    bool Exists() override;
    // Removes FullPath with remove (an empty directory goes as well); true
    // also when nothing was there. The cached record stays.
    bool Delete() override;

    // The size in bytes; -1 for a missing path or a directory.
    int64_t GetLength();
    // CSPath::GetDirectoryName of FullPath.
    ZBStringW GetDirectoryName() const;
    // The read-only bit; true when nothing can be examined at the path.
    bool GetIsReadOnly();
    // Passes the attributes with the read-only bit set or cleared to
    // SetAttributes: false, nothing changes.
    bool SetIsReadOnly(bool readOnly);
    // Renames the file to destination (made absolute) and follows it: FullPath,
    // GivenPath and Name then describe the destination and the record is
    // stale. False, with nothing changed, for an empty destination or when
    // the rename fails.
    bool MoveTo(ZBStringW const& destination);

protected:
    ZBStringW m_name;            // the file name of the caller's path
};

// --- Descriptor holder --------------------------------------------------------------------

// Owns one file descriptor and closes it when destroyed. Made with a plain
// new-expression, it lives in hook storage.
class ZBSysFile {
public:
    // Takes over descriptor; -1 holds none.
    explicit ZBSysFile(int descriptor) : m_descriptor(descriptor) {}
    virtual ~ZBSysFile();
    ZBSysFile(ZBSysFile const&) = delete;
    ZBSysFile& operator=(ZBSysFile const&) = delete;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // The held descriptor, or -1; the holder keeps it.
    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor; // -1 when none is held
};

#endif
