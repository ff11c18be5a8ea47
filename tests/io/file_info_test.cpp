/*
 * Checks how file status becomes attribute records, error codes, file times and calendar dates,
 * and how an information object serves answers from such a record. Tests prepare entries in a
 * temporary directory, query them, and compare the results with fixed values or with what the
 * system itself reports. The object loads its record when first asked and keeps it until a
 * refresh, a setter or a move makes it load again, so the order of disk changes and queries
 * matters. The final tests cover opening by a wide path and closing descriptors.
 */
#include "io/file_info.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "io/cs_file.h"
#include "support/as_other_user.h"
#include "support/saved_cwd.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

// Reads the protected paths of an information object.
class FileInfoProbe : public CSFileInfo {
public:
    using CSFileInfo::CSFileInfo;
    // The full path is the resolved one, the given path is the text passed by the caller; the
    // tests need both to see that they are kept apart.
    std::wstring fullPath() const { return zbText(m_fullPath); }
    std::wstring givenPath() const { return zbText(m_givenPath); }
};

// A record filled with one byte value, to see whether a query wrote it.
CSFileAttributeData sentinelRecord()
{
    CSFileAttributeData data;
    // A pattern other than zero is used so that a query which merely cleared the record would also
    // be noticed.
    memset(&data, 0xAB, sizeof data);
    return data;
}

bool sameRecord(CSFileAttributeData const& a, CSFileAttributeData const& b)
{
    // The whole object is compared byte by byte, so a change to any field counts.
    return memcmp(&a, &b, sizeof a) == 0;
}

class FileInfo : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }

    ZBStringW w(std::string const& name = std::string()) const { return dir_.wide(name); }
    bool setTimes(std::string const& name, time_t access, time_t modified) const
    {
        // The first member of utimbuf is the access time and the second the modification time,
        // both in whole seconds.
        struct utimbuf times = {access, modified};
        return utime(dir_.file(name).c_str(), &times) == 0;
    }

    ZBTempDir dir_;
};

} // namespace

// --- The attribute query ---------------------------------------------------------

TEST_F(FileInfo, AttributeDataOfEachKindOfEntry)
{
    ASSERT_TRUE(dir_.write("rw", "12345"));
    ASSERT_TRUE(dir_.write("ro", "12345"));
    // The modes are set explicitly because those given at creation depend on the process mask.
    ASSERT_EQ(chmod(dir_.file("rw").c_str(), 0644), 0);
    ASSERT_EQ(chmod(dir_.file("ro").c_str(), 0444), 0);
    ASSERT_TRUE(dir_.mkdir("d"));
    ASSERT_TRUE(dir_.mkdir("dro"));
    ASSERT_EQ(chmod(dir_.file("d").c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir_.file("dro").c_str(), 0555), 0);
    // Only the owner's write bit is missing: still writable.
    ASSERT_TRUE(dir_.write("ownerro", "x"));
    // Mode 0464 gives read to the owner, read and write to the group, and read to others.
    ASSERT_EQ(chmod(dir_.file("ownerro").c_str(), 0464), 0);
    ASSERT_EQ(mkfifo(dir_.file("fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink(dir_.file("rw").c_str(), dir_.file("link").c_str()), 0);
    ASSERT_EQ(symlink(dir_.file("gone").c_str(), dir_.file("dangling").c_str()), 0);

    // Comparing rows shows the rules: rw and ro differ only in bit 0x01, which appears when no
    // write bit is set for anyone. A link reports its target, hence size 5. Entries that are
    // neither file nor directory give 87, an absent name 2, and a path leading through a regular
    // file 3.
    struct Case {
        ZBStringW path;
        int result;
        uint32_t attributes;
        uint32_t size;
    } cases[] = {
        {w("rw"), 0, 0x20, 5},
        {w("ro"), 0, 0x21, 5},
        {w("d"), 0, 0x10, 0},
        {w("dro"), 0, 0x11, 0},
        {w("ownerro"), 0, 0x20, 1},
        {w("link"), 0, 0x20, 5},
        {w("fifo"), 87, 0, 0},
        {ZBStringW(L"/dev/null"), 87, 0, 0},
        {w("missing"), 2, 0, 0},
        {w("dangling"), 2, 0, 0},
        {w("rw/below"), 3, 0, 0},
        {ZBStringW(), 2, 0, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(zbText(c.path));
        CSFileAttributeData data = sentinelRecord();
        ASSERT_EQ(CSFileSystemInfo::GetAttributeData(c.path.getChars(), &data), c.result);
        if (c.result != 0) {
            // A failed query must not touch the caller's record, not even partly.
            EXPECT_TRUE(sameRecord(data, sentinelRecord()));
            continue;
        }
        EXPECT_EQ(data.attributes, c.attributes);
        EXPECT_EQ(data.sizeHigh, 0u);
        // Directories report size 0 here, whatever length the file system gives them.
        EXPECT_EQ(data.sizeLow, c.size);
    }
    CSFileAttributeData data = sentinelRecord();
    // A null path gives the same result as the empty path in the table.
    EXPECT_EQ(CSFileSystemInfo::GetAttributeData(nullptr, &data), 2);
    EXPECT_TRUE(sameRecord(data, sentinelRecord()));
}

TEST_F(FileInfo, SizesBeyondThirtyTwoBitsSplitIntoHalves)
{
    ASSERT_TRUE(dir_.write("big", ""));
    // A sparse file: no blocks are written.
    ASSERT_EQ(truncate(dir_.file("big").c_str(), (int64_t(5) << 32) + 7), 0);
    // The expected length is 5 * 2^32 + 7, so the high half is 5 and the low half is 7. GetLength
    // has to join them again as 64-bit numbers, or the upper part would be lost.
    CSFileAttributeData data;
    ASSERT_EQ(CSFileSystemInfo::GetAttributeData(w("big").getChars(), &data), 0);
    EXPECT_EQ(data.sizeHigh, 5u);
    EXPECT_EQ(data.sizeLow, 7u);
    EXPECT_EQ(CSFileInfo(w("big")).GetLength(), (int64_t(5) << 32) + 7);
}

TEST_F(FileInfo, ErrnoTable)
{
    // Several errno values share one code, for example EPERM, EACCES, EISDIR and EROFS all give 5.
    // The last row holds values with no entry of their own, including 0, which fall back to 31.
    struct Row {
        int error;
        int code;
    } rows[] = {
        {EPERM, 5},    {ENOENT, 2},       {EIO, 21},         {ENXIO, 2},     {ENOEXEC, 183},
        {EBADF, 6},    {EAGAIN, 32},      {EACCES, 5},       {EBUSY, 170},   {EEXIST, 183},
        {ENOTDIR, 3},  {EISDIR, 5},       {EINVAL, 87},      {ENFILE, 4},    {EMFILE, 4},
        {EFAULT, 998}, {ENOTTY, 50},      {ENOSPC, 112},     {ESPIPE, 1},    {EROFS, 5},
        {EPIPE, 233},  {ENOTEMPTY, 145},  {EOPNOTSUPP, 50},  {ECONNRESET, 233},
        // Anything else.
        {0, 31},       {E2BIG, 31},       {ENAMETOOLONG, 31}, {ELOOP, 31},   {ENOMEM, 31},
    };
    for (auto const& row : rows) {
        // The function reads errno, so it is set directly before the call, where nothing else can
        // overwrite it.
        errno = row.error;
        EXPECT_EQ(CSFileSystemInfo::GetLastErrorCode(), row.code) << strerror(row.error);
    }
}

TEST_F(FileInfo, TimesBecomeFileTimesAndUtcDateTimes)
{
    // Expected values worked out with Python's datetime.
    struct Case {
        // File times count steps of 100 nanoseconds from 1601, ticks the same steps from year 1.
        // For the modification time 10, 10 * 10000000 is added to the 1970 values:
        // 116444736000000000 becomes 116444736100000000, and 621355968000000000 becomes
        // 621355968100000000. Negative seconds subtract in the same way.
        time_t access;
        time_t modified;
        int64_t accessFileTime;
        int64_t modifiedFileTime;
        int64_t modifiedTicks;
    } cases[] = {
        // 1970-01-01 00:00:20 / 00:00:10
        {20, 10, 116444736200000000, 116444736100000000, 621355968100000000},
        // 2024-02-29 12:34:56 for both
        {1709210096, 1709210096, 133536836960000000, 133536836960000000, 638448068960000000},
        // 1969-12-31 23:59:59 / 1950-01-01 00:00:00
        {-1, -631152000, 116444735990000000, 110133216000000000, 615044448000000000},
    };
    ASSERT_TRUE(dir_.write("f", "x"));
    for (auto const& c : cases) {
        SCOPED_TRACE(static_cast<long long>(c.modified));
        ASSERT_TRUE(setTimes("f", c.access, c.modified));
        CSFileAttributeData data;
        ASSERT_EQ(CSFileSystemInfo::GetAttributeData(w("f").getChars(), &data), 0);
        // The creation time is filled from the modification time. The first case, with access 20
        // and modified 10, would expose a mix-up with the access time.
        EXPECT_EQ(data.creationTime.value(), c.modifiedFileTime);
        EXPECT_EQ(data.lastWriteTime.value(), c.modifiedFileTime);
        EXPECT_EQ(data.lastAccessTime.value(), c.accessFileTime);
        // The cast keeps the lower 32 bits; the next check shifts the upper 32 bits down.
        EXPECT_EQ(data.lastWriteTime.low, static_cast<uint32_t>(c.modifiedFileTime));
        EXPECT_EQ(data.lastWriteTime.high, static_cast<uint32_t>(c.modifiedFileTime >> 32));

        CSFileInfo info(w("f"));
        for (CSDateTime t : {info.GetLastWriteTimeUtc(), info.GetCreationTimeUtc()}) {
            EXPECT_EQ(t.Ticks(), c.modifiedTicks);
            EXPECT_EQ(t.Kind(), CSDateTimeKind::Utc);
        }
        // The two scales differ by a constant, so adding it turns a file time into ticks.
        EXPECT_EQ(info.GetLastAccessTimeUtc().Ticks(), c.accessFileTime + kCSFileTimeEpochTicks);
    }
}

TEST_F(FileInfo, FileTimesStayWithinTheCalendar)
{
    // Seconds outside the calendar are clamped to its ends. 253402300800 is one second past the
    // last valid second and gives the same ticks as 253402300799. That result is 9999999 below the
    // maximum because whole seconds cannot reach the last fraction.
    struct Case {
        int64_t seconds;
        int64_t ticks;
    } cases[] = {
        {0, 621355968000000000},
        {253402300799, kCSMaxTicks - 9999999},          // 9999-12-31 23:59:59
        {253402300800, kCSMaxTicks - 9999999},
        {INT64_MAX, kCSMaxTicks - 9999999},
        {-62135596800, 0},                               // 0001-01-01
        {INT64_MIN, 0},
    };
    for (auto const& c : cases) {
        CSDateTime t = zbFileTimeToDateTime(zbFileTimeFromSeconds(c.seconds));
        EXPECT_EQ(t.Ticks(), c.ticks) << c.seconds;
        EXPECT_EQ(t.Kind(), CSDateTimeKind::Utc);
    }
    // Given directly as file times, the extremes clamp to the very last tick and to 0, without the
    // rounding to whole seconds seen above.
    EXPECT_EQ(zbFileTimeToDateTime(INT64_MAX).Ticks(), kCSMaxTicks);
    EXPECT_EQ(zbFileTimeToDateTime(INT64_MIN).Ticks(), 0);
}

TEST_F(FileInfo, LenientAndStrictFill)
{
    ASSERT_EQ(mkfifo(dir_.file("fifo").c_str(), 0644), 0);
    for (std::string name : {"missing", "fifo"}) {
        SCOPED_TRACE(name);
        CSFileAttributeData data = sentinelRecord();
        // The last argument selects strict mode, where the error code is returned and the record
        // stays untouched.
        EXPECT_EQ(CSFile::FillAttributeInfo(w(name), &data, 0, true), name == "fifo" ? 87 : 2);
        EXPECT_TRUE(sameRecord(data, sentinelRecord()));
        // Lenient: success, the attributes all set, the rest as it was.
        EXPECT_EQ(CSFile::FillAttributeInfo(w(name), &data, 0, false), 0);
        EXPECT_EQ(data.attributes, kCSFileAttributesMissing);
        // Putting back the one field that was written lets the byte comparison prove that the
        // others kept the sentinel value.
        data.attributes = sentinelRecord().attributes;
        EXPECT_TRUE(sameRecord(data, sentinelRecord()));
    }
}

// --- Information objects ---------------------------------------------------------

TEST_F(FileInfo, ObjectOnAMissingPath)
{
    CSFileInfo info(w("missing"));
    EXPECT_FALSE(info.Exists());
    EXPECT_EQ(info.GetLength(), -1);
    // The marker for a missing file has all attribute bits set, the read-only bit among them, so a
    // missing file counts as read-only.
    EXPECT_TRUE(info.GetIsReadOnly());
    EXPECT_TRUE(info.Refresh());
    for (CSDateTime t : {info.GetCreationTimeUtc(), info.GetLastAccessTimeUtc(), info.GetLastWriteTimeUtc()}) {
        EXPECT_EQ(t.Ticks(), 0);
        // An unspecified kind tells this zero apart from a real time, which comes back as Utc.
        EXPECT_EQ(t.Kind(), CSDateTimeKind::Unspecified);
    }
    // Deleting something that is already gone counts as success.
    EXPECT_TRUE(info.Delete());
}

TEST_F(FileInfo, TimesOfAFileThatWentAwayAreZero)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_TRUE(setTimes("f", 1709210096, 1709210096));
    CSFileInfo info(w("f"));
    // This query also loads the record, so real times are in it before the file disappears.
    ASSERT_EQ(info.GetLastWriteTimeUtc().Ticks(), 638448068960000000);
    ASSERT_EQ(unlink(dir_.file("f").c_str()), 0);
    // The lenient reload writes only the attributes; the old times must not
    // show through.
    EXPECT_TRUE(info.Refresh());
    EXPECT_FALSE(info.Exists());
    EXPECT_EQ(info.GetLastWriteTimeUtc().Ticks(), 0);
    EXPECT_EQ(info.GetCreationTimeUtc().Ticks(), 0);
    EXPECT_EQ(info.GetLastAccessTimeUtc().Ticks(), 0);
}

TEST_F(FileInfo, ObjectOnAFileAndOnADirectory)
{
    ASSERT_TRUE(dir_.write("f", "12345"));
    ASSERT_EQ(chmod(dir_.file("f").c_str(), 0644), 0);
    ASSERT_TRUE(dir_.mkdir("d"));

    CSFileInfo file(w("f"));
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(file.GetLength(), 5);
    EXPECT_FALSE(file.GetIsReadOnly());
    EXPECT_EQ(zbText(file.GetName()), L"f");

    CSFileInfo directory(w("d"));
    // The object stands for files only: a directory is reported as not existing and without a
    // length, yet Delete still removes it when it is empty.
    EXPECT_FALSE(directory.Exists());
    EXPECT_EQ(directory.GetLength(), -1);
    EXPECT_TRUE(directory.Delete());
    EXPECT_FALSE(dir_.exists("d"));

    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(dir_.exists("f"));
}

TEST_F(FileInfo, AnswersFromItsRecordUntilMadeStale)
{
    ASSERT_TRUE(dir_.write("f", "12345"));
    CSFileInfo info(w("f"));
    ASSERT_TRUE(info.Exists());
    ASSERT_EQ(unlink(dir_.file("f").c_str()), 0);
    // The answers still describe the removed file because the record was loaded by the first
    // Exists call.
    EXPECT_TRUE(info.Exists());
    EXPECT_EQ(info.GetLength(), 5);
    // A time setter changes nothing, but the record is loaded again.
    EXPECT_FALSE(info.SetCreationTime(CSDateTime()));
    EXPECT_FALSE(info.Exists());

    ASSERT_TRUE(dir_.write("f", "1"));
    // The file is back on disk, but the record loaded a moment ago says missing and stays in use
    // until Refresh.
    EXPECT_FALSE(info.Exists());
    EXPECT_TRUE(info.Refresh());
    EXPECT_TRUE(info.Exists());
    // Length 1 instead of 5 shows that the new file was read, not the first record brought back.
    EXPECT_EQ(info.GetLength(), 1);
}

TEST_F(FileInfo, SettersChangeNothingOnDisk)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_EQ(chmod(dir_.file("f").c_str(), 0644), 0);
    ASSERT_TRUE(setTimes("f", 20, 10));
    CSFileInfo info(w("f"));
    CSDateTime later(638448068960000000, CSDateTimeKind::Utc);
    // Each setter returns false, and the checks below ask the system directly, so they do not
    // depend on the object's own record.
    EXPECT_FALSE(info.SetLastWriteTime(later));
    EXPECT_FALSE(info.SetLastAccessTime(later));
    EXPECT_FALSE(info.SetIsReadOnly(true));
    EXPECT_FALSE(info.SetAttributes(0x21));
    struct stat status;
    ASSERT_EQ(stat(dir_.file("f").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, 10);
    EXPECT_EQ(status.st_atime, 20);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_FALSE(info.GetIsReadOnly());
}

TEST_F(FileInfo, PathsOfAnObject)
{
    ZBSavedCwd saved;
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    // The resolved name is used because the current directory is reported with symbolic links
    // followed, which can differ from the path the temporary directory was made with.
    std::wstring cwd = zbText(ZBStringW(dir_.resolved().c_str()));
    // The full path is fixed here, while the current directory is still the temporary one. "a"
    // does not exist, so the ".." must be removed as text, without asking the file system.
    FileInfoProbe info(ZBStringW(L"a/../b.txt"));
    EXPECT_TRUE(saved.restore());
    EXPECT_EQ(info.fullPath(), cwd + L"/b.txt");
    EXPECT_EQ(zbText(info.GetFullName()), cwd + L"/b.txt");
    EXPECT_EQ(info.givenPath(), L"a/../b.txt");
    EXPECT_EQ(zbText(info.GetName()), L"b.txt");
    // The directory part comes back without a trailing separator.
    EXPECT_EQ(zbText(info.GetDirectoryName()), cwd);
}

TEST_F(FileInfo, ExtensionOfTheFullPath)
{
    // The extension runs from the last dot of the final name to its end, so in "/w.d/b" the dot
    // belongs to the directory and gives nothing. A name that begins with its only dot is all
    // extension. In the last row a backslash ends the directory part just as a slash does.
    struct Case {
        wchar_t const* path;
        wchar_t const* extension;
    } cases[] = {
        {L"/w/b.txt", L".txt"},
        {L"/w/a.tar.gz", L".gz"},
        {L"/w.d/b", L""},
        {L"/w/x:y", L""},
        {L"/w/.profile", L".profile"},
        // Paths that GetFullPath rejects stay as given, trailing dot and all.
        {L"file:/w/b.", L"."},
        {L"file:/w.d/b", L""},
        {L"file:/w.d\\b", L""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(zbText(CSFileInfo(ZBStringW(c.path)).GetExtension()), c.extension) << c.path;
}

TEST_F(FileInfo, MoveToFollowsTheFile)
{
    ASSERT_TRUE(dir_.write("a.txt", "abc"));
    ZBSavedCwd saved;
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    std::wstring cwd = zbText(ZBStringW(dir_.resolved().c_str()));

    FileInfoProbe info(ZBStringW(L"a.txt"));
    // An empty target and a target in a directory that does not exist both fail and leave the
    // object on its old path.
    EXPECT_FALSE(info.MoveTo(ZBStringW()));
    EXPECT_FALSE(info.MoveTo(ZBStringW(L"no/such/dir/c.txt")));
    EXPECT_EQ(info.givenPath(), L"a.txt");
    // Loading the record before the move gives the later checks something stale to detect.
    ASSERT_TRUE(info.Exists());

    EXPECT_TRUE(info.MoveTo(ZBStringW(L"c.txt")));
    // The result is kept and checked last, so the remaining checks run even if restoring fails.
    // With the directory changed back, the relative name no longer leads to the file and the
    // object must work from its full path.
    bool restored = saved.restore();
    EXPECT_EQ(zbText(info.GetName()), L"c.txt");
    EXPECT_EQ(info.givenPath(), L"c.txt");
    EXPECT_EQ(info.fullPath(), cwd + L"/c.txt");
    EXPECT_EQ(dir_.read("c.txt"), "abc");
    EXPECT_FALSE(dir_.exists("a.txt"));
    // The record is loaded again, for the new path.
    EXPECT_TRUE(info.Exists());
    EXPECT_EQ(info.GetLength(), 3);
    EXPECT_TRUE(restored);
}

TEST_F(FileInfo, RefusalsSeenByAnotherUser)
{
    // The other user must be able to pass through the outer directory but gets no write right in
    // it, which is what makes the deletion fail.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_TRUE(dir_.mkdir("closed"));
    ASSERT_TRUE(dir_.write("closed/f", "x"));
    // Without search permission on "closed", the status of the file inside it cannot be read.
    ASSERT_EQ(chmod(dir_.file("closed").c_str(), 0700), 0);
    ASSERT_TRUE(dir_.write("kept", "x"));
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(dir_.path());
    ZBStringW hidden = w("closed/f");
    ZBStringW kept = w("kept");
    int held = zbRunAsNobody([&] {
        CSFileAttributeData data;
        CSFileInfo info(kept);
        // The refused query gives 5, the code for EACCES. The failed Delete must leave the object
        // still reporting the file as present.
        return CSFileSystemInfo::GetAttributeData(hidden.getChars(), &data) == 5 && !info.Delete()
               && info.Exists();
    });
    // A negative result means that the user could not be switched; otherwise 1 stands for a true
    // result.
    if (held < 0)
        GTEST_SKIP() << "needs the super-user to switch to nobody";
    EXPECT_EQ(held, 1);
    EXPECT_TRUE(dir_.exists("kept"));
}

// --- zbx_sfopen and ZBSysFile -------------------------------------------------------

TEST_F(FileInfo, OpenByWidePath)
{
    // Three levels of 120 two-byte characters: the UTF-8 path is longer than
    // the 512 bytes kept without allocating.
    std::string level;
    // One level takes 240 bytes, and three levels with two separators take 722.
    for (int i = 0; i < 120; ++i)
        level += "\xC3\xA9";
    std::string deep = level + "/" + level + "/" + level;
    ASSERT_TRUE(dir_.mkdir(level));
    ASSERT_TRUE(dir_.mkdir(level + "/" + level));
    ASSERT_TRUE(dir_.mkdir(deep));
    struct Case {
        std::string name;
    } cases[] = {{"plain"}, {deep + "/deep"}};
    // With this mask the requested mode 0666 becomes 0644, which is checked below.
    mode_t old = umask(022);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = zbx_sfopen(w(c.name).getChars(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(write(fd, "abc", 3), 3);
        EXPECT_EQ(close(fd), 0);
        EXPECT_EQ(dir_.read(c.name), "abc");
        struct stat status;
        ASSERT_EQ(stat(dir_.file(c.name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0644u);
        fd = zbx_sfopen(w(c.name).getChars(), O_RDONLY, 0);
        EXPECT_GE(fd, 0);
        close(fd);
    }
    umask(old);
    // Clearing errno first ensures that ENOENT comes from the call under test.
    errno = 0;
    EXPECT_EQ(zbx_sfopen(w("missing").getChars(), O_RDONLY, 0), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(zbx_sfopen(nullptr, O_RDONLY, 0), -1);
}

TEST_F(FileInfo, SysFileClosesItsDescriptor)
{
    int a = open("/dev/null", O_RDONLY);
    int b = open("/dev/null", O_RDONLY);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    {
        ZBSysFile held(a);
        EXPECT_EQ(held.descriptor(), a);
    }
    // F_GETFD fails for a closed descriptor. Nothing may be opened between the end of the scope
    // and this check, since the system could hand out the same number again.
    EXPECT_EQ(fcntl(a, F_GETFD), -1);
    ZBSysFile* heap = new ZBSysFile(b);
    ASSERT_NE(heap, nullptr);
    delete heap;
    // Deleting a heap object has to close the descriptor just as leaving a scope does.
    EXPECT_EQ(fcntl(b, F_GETFD), -1);
    // An object can hold -1, meaning no descriptor, and its destructor then runs with that value.
    ZBSysFile none(-1);
    EXPECT_EQ(none.descriptor(), -1);
}
