/*
 * Runs CSFile against the real file system: queries first, then deleting and moving, reading and
 * writing. The tests put files into the fixture's temporary directory, call CSFile with wide paths
 * and compare both the returned value and what is left on disk, because a refused call usually has
 * to leave the old content alone. The file size limit and the slow fifo writer live in forked
 * children that report through their exit status. The working directory and the umask belong to
 * the whole process, so whatever changes them has to be undone.
 */
#include "io/cs_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "support/as_other_user.h"
#include "support/saved_cwd.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

typedef std::set<std::string> Names;

// The names in a directory, "." and ".." left out.
Names namesIn(std::string const& path)
{
    Names names;
    // A directory that cannot be opened gives the empty set, the same answer as one with nothing
    // in it.
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.insert(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

// 1 when check() held in a forked child whose files may grow to at most
// limit bytes (a write beyond it falls short, then fails with EFBIG instead
// of raising SIGXFSZ); 0 when it did not; -1 when the child could not run.
template <class Check>
int inChildWithFileLimit(rlim_t limit, Check check)
{
    // The limit binds a whole process, and a lowered hard limit cannot be raised again without
    // privilege, so a child takes it on. check() works on a copy of the caller's memory: changes
    // to variables are lost, changes to files stay for the parent to examine.
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit bound = {limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &bound) != 0)
            _exit(2);
        // _exit skips the exit handlers and the stdio flush, which could print output buffered
        // before the fork a second time.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    // A child killed by a signal has no exit status, so a crash inside check() gives -1, not 0.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2)
        return -1;
    return WEXITSTATUS(status) == 0 ? 1 : 0;
}

class CSFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(saved_.ok());
    }
    // Without this, the next test would start in the directory that enterDir() chose.
    void TearDown() override { ASSERT_TRUE(saved_.restore()); }

    ZBStringW w(std::string const& name = std::string()) const { return dir_.wide(name); }
    void enterDir() const { ASSERT_EQ(chdir(dir_.path().c_str()), 0); }

    ZBTempDir dir_;
    ZBSavedCwd saved_;
};

} // namespace

// --- Queries -----------------------------------------------------------------------

TEST_F(CSFileTest, ExistsAndInternalExists)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_TRUE(dir_.write("file:x", "x"));
    // The directory has to be real: InternalExists uses "./d/../f" as given, and the system looks
    // up d before it steps back out of it.
    ASSERT_TRUE(dir_.mkdir("d"));
    ASSERT_EQ(mkfifo(dir_.file("fifo").c_str(), 0644), 0);
    enterDir();
    struct Case {
        ZBStringW path;
        bool exists;
        bool internalExists;
    } cases[] = {
        {w("f"), true, true},
        {ZBStringW(L"f"), true, true},
        {ZBStringW(L"./d/../f"), true, true},
        // Made absolute, the trailing separator goes; as given, it fails.
        {w("f") + L"/", true, false},
        // GetFullPath rejects the name; the system finds it as given.
        {ZBStringW(L"file:x"), false, true},
        {w("d"), false, false},
        {w("fifo"), false, false},
        {w("missing"), false, false},
        {ZBStringW(), false, false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(CSFile::Exists(c.path), c.exists) << zbText(c.path);
        EXPECT_EQ(CSFile::InternalExists(c.path), c.internalExists) << zbText(c.path);
    }
}

TEST_F(CSFileTest, Attributes)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_EQ(chmod(dir_.file("f").c_str(), 0444), 0);
    ASSERT_TRUE(dir_.mkdir("d"));
    ASSERT_EQ(chmod(dir_.file("d").c_str(), 0755), 0);
    struct Case {
        std::string name;
        int attributes;
        // False for a name that is not there and for "f/below", which treats a file as a
        // directory; the attributes are then 0.
        bool examined;
    } cases[] = {{"f", 0x21, true}, {"d", 0x10, true}, {"missing", 0, false}, {"f/below", 0, false}};
    for (auto const& c : cases) {
        CSFileAttributes a = CSFile::GetAttributes(w(c.name));
        EXPECT_EQ(a.attributes, c.attributes) << c.name;
        EXPECT_EQ(a.examined, c.examined) << c.name;
    }
}

TEST_F(CSFileTest, TimesOfAFile)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    // utimbuf holds the access time first: f was last read at second 20 and last written at second
    // 10.
    struct utimbuf times = {20, 10};
    ASSERT_EQ(utime(dir_.file("f").c_str(), &times), 0);
    // A tick is 100 ns and the Unix epoch is tick 621355968000000000, so 10 seconds add 100000000.
    // The creation time is expected to equal the write time, not the moment the test made the
    // file.
    EXPECT_EQ(CSFile::GetLastWriteTimeUtc(w("f")).Ticks(), 621355968100000000);
    EXPECT_EQ(CSFile::GetCreationTimeUtc(w("f")).Ticks(), 621355968100000000);
    EXPECT_EQ(CSFile::GetLastAccessTimeUtc(w("f")).Ticks(), 621355968200000000);
    EXPECT_EQ(CSFile::GetLastWriteTimeUtc(w("f")).Kind(), CSDateTimeKind::Utc);
    // A missing file gives tick 0, and its kind sets it apart from a real UTC answer.
    CSDateTime missing = CSFile::GetLastWriteTimeUtc(w("missing"));
    EXPECT_EQ(missing.Ticks(), 0);
    EXPECT_EQ(missing.Kind(), CSDateTimeKind::Unspecified);

    CSDateTime later(638448068960000000, CSDateTimeKind::Utc);
    // The setters are expected to refuse even an existing file; the reads below show that both
    // times stayed put.
    EXPECT_FALSE(CSFile::SetLastWriteTime(w("f"), later));
    EXPECT_FALSE(CSFile::SetLastAccessTime(w("f"), later));
    EXPECT_FALSE(CSFile::SetCreationTime(w("f"), later));
    EXPECT_FALSE(CSFile::SetFileTimes(w("f"), false, &later, &later, &later));
    EXPECT_EQ(CSFile::GetLastWriteTimeUtc(w("f")).Ticks(), 621355968100000000);
    EXPECT_EQ(CSFile::GetLastAccessTimeUtc(w("f")).Ticks(), 621355968200000000);
}

// --- Moving and deleting -------------------------------------------------------------

TEST_F(CSFileTest, Delete)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_TRUE(dir_.mkdir("d"));
    // A missing file counts as deleted: the result says that the name is gone, not that this call
    // removed it. A directory is refused and stays.
    struct Case {
        std::string name;
        bool result;
        bool remains;
    } cases[] = {
        {"f", true, false},
        {"missing", true, false},
        {"d", false, true},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(CSFile::Delete(w(c.name)), c.result) << c.name;
        EXPECT_EQ(dir_.exists(c.name), c.remains) << c.name;
    }
    ASSERT_TRUE(dir_.write("g", "x"));
    // ENOTDIR is no "not found".
    EXPECT_FALSE(CSFile::Delete(w("g/below")));
}

TEST_F(CSFileTest, DeleteRefusedToAnotherUser)
{
    // Mode 0755 lets another user reach f but not remove it, since deleting a name takes write
    // permission on the directory. The 0666 on the file itself does not help.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_EQ(chmod(dir_.file("f").c_str(), 0666), 0);
    ZBStringW path = w("f");
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(dir_.path());
    int held = zbRunAsNobody([&] { return !CSFile::Delete(path); });
    if (held < 0)
        GTEST_SKIP() << "needs the super-user to switch to nobody";
    EXPECT_EQ(held, 1);
    EXPECT_TRUE(dir_.exists("f"));
}

TEST_F(CSFileTest, Move)
{
    ASSERT_TRUE(dir_.write("a", "new"));
    ASSERT_TRUE(dir_.write("b", "old"));
    EXPECT_FALSE(CSFile::Move(ZBStringW(), w("b")));
    EXPECT_FALSE(CSFile::Move(w("a"), ZBStringW()));
    EXPECT_EQ(dir_.read("a"), "new");
    EXPECT_EQ(dir_.read("b"), "old");

    EXPECT_TRUE(CSFile::Move(w("a"), w("b")));
    EXPECT_FALSE(dir_.exists("a"));
    EXPECT_EQ(dir_.read("b"), "new");

    enterDir();
    // There is no directory x, so the system would reject "x/../c" as it stands. The move can work
    // only if the path is made full first, which drops "x/.." as text.
    EXPECT_TRUE(CSFile::InternalMove(ZBStringW(L"b"), ZBStringW(L"x/../c")));
    EXPECT_EQ(dir_.read("c"), "new");
    EXPECT_FALSE(CSFile::InternalMove(ZBStringW(L"b"), ZBStringW(L"d")));
    EXPECT_FALSE(CSFile::Move(w("c"), w("no/such/dir")));
    EXPECT_EQ(dir_.read("c"), "new");
}

// --- Reading ---------------------------------------------------------------------------

TEST_F(CSFileTest, ReadIntoACallersBuffer)
{
    ASSERT_TRUE(dir_.write("five", "12345"));
    ASSERT_TRUE(dir_.write("empty", ""));
    ASSERT_TRUE(dir_.mkdir("d"));
    // size is the number of bytes asked for. A longer file gives its first bytes (3 of "12345" is
    // "123"), a shorter one fails, and a missing file or a directory fails even for 0 bytes.
    struct Case {
        std::string name;
        unsigned size;
        bool result;
        std::string read;
    } cases[] = {
        {"five", 5, true, "12345"},
        {"five", 3, true, "123"},
        {"five", 0, true, ""},
        {"five", 10, false, ""},
        {"empty", 0, true, ""},
        {"empty", 1, false, ""},
        {"missing", 0, false, ""},
        {"d", 0, false, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.size));
        char buffer[16];
        // The filler exposes a write past the requested size: after a successful read,
        // buffer[size] must still be '#'.
        memset(buffer, '#', sizeof buffer);
        ASSERT_EQ(CSFile::ReadAllBytes(w(c.name), buffer, c.size), c.result);
        if (c.result) {
            EXPECT_EQ(std::string(buffer, c.size), c.read);
            EXPECT_EQ(buffer[c.size], '#');
        }
        CSFileInfo info(w(c.name));
        memset(buffer, '#', sizeof buffer);
        // ReadBytes does not ask for the length first.
        bool expected = c.size == 0 || (c.result && c.name != "d");
        // So 0 bytes can be read even from "missing" and "d", where ReadAllBytes fails, while 10
        // bytes from "five" still fail because the file ends first.
        EXPECT_EQ(CSFile::ReadBytes(info, buffer, c.size), expected);
        if (expected) {
            EXPECT_EQ(std::string(buffer, c.size), c.read);
        }
    }
}

TEST_F(CSFileTest, ReadBytesCollectsShortReads)
{
    ASSERT_EQ(mkfifo(dir_.file("fifo").c_str(), 0644), 0);
    std::string path = dir_.file("fifo");
    // Opening a fifo for writing waits until it is opened for reading, so each end gets a process
    // of its own.
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Two writes apart in time: the reader's first read gets the first
        // three bytes only.
        int fd = open(path.c_str(), O_WRONLY);
        bool ok = fd >= 0 && write(fd, "abc", 3) == 3;
        // Gives the parent time to take "abc" alone; if both writes were waiting, one read could
        // return all six bytes.
        usleep(200 * 1000);
        ok = ok && write(fd, "def", 3) == 3;
        close(fd);
        _exit(ok ? 0 : 1);
    }
    CSFileInfo info(w("fifo"));
    char buffer[6];
    bool read = CSFile::ReadBytes(info, buffer, sizeof buffer);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(read);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "abcdef");
}

TEST_F(CSFileTest, ReadIntoAnArray)
{
    ASSERT_TRUE(dir_.write("three", "abc"));
    ASSERT_TRUE(dir_.write("empty", ""));
    ASSERT_TRUE(dir_.mkdir("d"));
    // Storage that is large enough is kept (16 stays 16 for 3 bytes), smaller storage grows to the
    // exact size (0 or 2 becomes 3). With no bytes to hold, for an empty file as for a failed
    // read, it is given up.
    struct Case {
        std::string name;
        int startCapacity;
        bool result;
        int count;
        int capacity;
    } cases[] = {
        {"three", 0, true, 3, 3},
        {"three", 2, true, 3, 3},
        {"three", 16, true, 3, 16},
        {"empty", 16, true, 0, 0},
        {"missing", 16, false, 0, 0},
        {"d", 16, false, 0, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.startCapacity));
        ZBTArray<unsigned char> bytes;
        bytes.setSize(c.startCapacity);
        ASSERT_EQ(bytes.capacity, c.startCapacity);
        EXPECT_EQ(CSFile::ReadAllBytes(w(c.name), bytes), c.result);
        EXPECT_EQ(bytes.count, c.count);
        EXPECT_EQ(bytes.capacity, c.capacity);
        EXPECT_EQ(bytes.data == nullptr, c.capacity == 0);
        if (c.count == 3) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data), 3), "abc");
        }
    }
}

TEST_F(CSFileTest, ReadIntoANarrowString)
{
    ASSERT_TRUE(dir_.write("bytes", std::string("a\0b\xff", 4)));
    ASSERT_TRUE(dir_.write("empty", ""));
    ASSERT_TRUE(dir_.mkdir("d"));
    ZBStringA bytes;
    ASSERT_TRUE(CSFile::ReadAllBytes(w("bytes"), bytes));
    EXPECT_EQ(zbText(bytes), std::string("a\0b\xff", 4));
    EXPECT_EQ(bytes.getCapacity(), 5);
    EXPECT_EQ(bytes.getChars()[4], 0);
    EXPECT_EQ(zbRefsOf(bytes), 1);

    // The string starts as "xxx" to show that the old text goes even when the read fails. The
    // returned bool alone tells an empty file from a failure.
    for (std::string name : {"empty", "missing", "d"}) {
        ZBStringA held('x', 3);
        EXPECT_EQ(CSFile::ReadAllBytes(w(name), held), name == "empty") << name;
        EXPECT_TRUE(zbIsSharedEmpty(held)) << name;
    }
}

// --- Writing ----------------------------------------------------------------------------

TEST_F(CSFileTest, WritePieces)
{
    void const* abcd[] = {"ab", nullptr, "cd"};
    int abcdLengths[] = {2, 0, 2};
    void const* nullPiece[] = {"ab", nullptr};
    int nullPieceLengths[] = {2, 1};
    int negativeLengths[] = {2, -1, 2};
    // Content "old" means that the arguments were refused before the file was emptied. The bad
    // piece follows a good "ab" in two cases, so the whole list has to be checked before the first
    // byte goes out. A count of 0 is valid, needs no arrays and leaves an empty file.
    struct Case {
        char const* what;
        void const* const* pieces;
        int const* lengths;
        int count;
        bool result;
        std::string content;
    } cases[] = {
        {"three pieces", abcd, abcdLengths, 3, true, "abcd"},
        {"no pieces", nullptr, nullptr, 0, true, ""},
        {"a null piece with a length", nullPiece, nullPieceLengths, 2, false, "old"},
        {"a negative length", abcd, negativeLengths, 3, false, "old"},
        {"a negative count", abcd, abcdLengths, -1, false, "old"},
        {"no arrays", nullptr, nullptr, 1, false, "old"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(dir_.write("out", "old"));
        EXPECT_EQ(CSFile::WriteAllBytes(w("out"), c.pieces, c.lengths, c.count), c.result);
        EXPECT_EQ(dir_.read("out"), c.content);
        ASSERT_TRUE(dir_.write("safe", "old"));
        EXPECT_EQ(CSFile::SafeWriteAllBytes(w("safe"), c.pieces, c.lengths, c.count), c.result);
        EXPECT_EQ(dir_.read("safe"), c.content);
        EXPECT_EQ(namesIn(dir_.path()), (Names{"out", "safe"}));
    }
}

TEST_F(CSFileTest, WriteForms)
{
    ZBTArray<unsigned char> array;
    for (unsigned char c : {'x', '\0', 'y'})
        ASSERT_TRUE(array.append(c));
    // With a umask of 0 the files show the very mode the calls ask for. Under 022, a request for
    // 0666 would also come out as 0644 and pass.
    mode_t old = umask(0);
    // The results are only stored here, since a fatal assertion would return with the umask still
    // 0.
    bool single = CSFile::WriteAllBytes(w("single"), "xyz", 3);
    bool fromArray = CSFile::WriteAllBytes(w("array"), array);
    bool safeSingle = CSFile::SafeWriteAllBytes(w("safeSingle"), "xyz", 3);
    bool safeArray = CSFile::SafeWriteAllBytes(w("safeArray"), array);
    bool empty = CSFile::WriteAllBytes(w("empty"), nullptr, 0);
    umask(old);
    EXPECT_TRUE(single && fromArray && safeSingle && safeArray && empty);
    EXPECT_EQ(dir_.read("single"), "xyz");
    EXPECT_EQ(dir_.read("safeSingle"), "xyz");
    EXPECT_EQ(dir_.read("array"), std::string("x\0y", 3));
    EXPECT_EQ(dir_.read("safeArray"), std::string("x\0y", 3));
    EXPECT_EQ(dir_.read("empty"), "");
    for (std::string name : {"single", "array", "safeSingle", "safeArray"}) {
        struct stat status;
        ASSERT_EQ(stat(dir_.file(name).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0644u) << name;
    }
    EXPECT_FALSE(CSFile::WriteAllBytes(w("no/such/dir"), "x", 1));
    EXPECT_FALSE(CSFile::SafeWriteAllBytes(w("no/such/dir"), "x", 1));

    enterDir();
    EXPECT_TRUE(CSFile::WriteAllBytes(ZBStringW(L"relative"), "r", 1));
    EXPECT_EQ(dir_.read("relative"), "r");
}

TEST_F(CSFileTest, SafeWriteLeavesOnlyTheTarget)
{
    ASSERT_TRUE(dir_.write("out.bin", "old content"));
    EXPECT_TRUE(CSFile::SafeWriteAllBytes(w("out.bin"), "new", 3));
    EXPECT_EQ(dir_.read("out.bin"), "new");
    EXPECT_EQ(namesIn(dir_.path()), (Names{"out.bin"}));

    EXPECT_TRUE(CSFile::SafeWriteAllBytes(w("fresh.bin"), "x", 1));
    EXPECT_EQ(namesIn(dir_.path()), (Names{"fresh.bin", "out.bin"}));
}

TEST_F(CSFileTest, SafeWriteToTheEmptyPathWritesNothing)
{
    // From inside the directory, a stray file created under a relative name would show up in the
    // listing.
    enterDir();
    EXPECT_FALSE(CSFile::SafeWriteAllBytes(ZBStringW(), "x", 1));
    EXPECT_EQ(namesIn(dir_.path()), Names());
}

TEST_F(CSFileTest, SafeWriteOverANonEmptyDirectoryFails)
{
    ASSERT_TRUE(dir_.mkdir("out.bin"));
    ASSERT_TRUE(dir_.write("out.bin/inner", "kept"));
    EXPECT_FALSE(CSFile::SafeWriteAllBytes(w("out.bin"), "new", 3));
    EXPECT_EQ(dir_.read("out.bin/inner"), "kept");
    EXPECT_EQ(namesIn(dir_.path()), (Names{"out.bin"}));
}

TEST_F(CSFileTest, SafeWriteInAnUnwritableDirectoryKeepsTheTarget)
{
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_TRUE(dir_.write("out.bin", "old content"));
    // The target itself may be written by anyone; the directory may not.
    ASSERT_EQ(chmod(dir_.file("out.bin").c_str(), 0666), 0);
    ZBStringW path = w("out.bin");
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(dir_.path());
    // This user could open out.bin and write it directly, so the expected refusal also shows that
    // SafeWriteAllBytes does not fall back to writing in place when the directory is closed to it.
    int held = zbRunAsNobody([&] { return !CSFile::SafeWriteAllBytes(path, "new", 3); });
    if (held < 0)
        GTEST_SKIP() << "needs the super-user to switch to nobody";
    EXPECT_EQ(held, 1);
    EXPECT_EQ(dir_.read("out.bin"), "old content");
    EXPECT_EQ(namesIn(dir_.path()), (Names{"out.bin"}));
}

TEST_F(CSFileTest, WritesCutShortFail)
{
    ASSERT_TRUE(dir_.write("out.bin", "old content"));
    ASSERT_TRUE(dir_.write("plain.bin", "old content"));
    std::string big(100, 'n');
    ZBStringW safe = w("out.bin");
    ZBStringW plain = w("plain.bin");
    int held = inChildWithFileLimit(10, [&] {
        int length = static_cast<int>(big.size());
        return !CSFile::SafeWriteAllBytes(safe, big.data(), length) && !CSFile::WriteAllBytes(plain, big.data(), length);
    });
    ASSERT_NE(held, -1);
    EXPECT_EQ(held, 1);
    // The safe write keeps the old file whole. "old content" has 11 bytes, so finding exactly 10
    // times 'n' in the other file also shows that the plain write emptied it first; otherwise the
    // last 't' would remain.
    EXPECT_EQ(dir_.read("out.bin"), "old content");
    // A plain write leaves what it wrote.
    EXPECT_EQ(dir_.read("plain.bin"), std::string(10, 'n'));
    EXPECT_EQ(namesIn(dir_.path()), (Names{"out.bin", "plain.bin"}));
}
