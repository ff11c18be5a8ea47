/*
 * Tests the functions that size, read, write, copy and compare whole files, make temporary files
 * and locate the running program. File tests work inside a temporary directory owned by their
 * fixture, prepare entries through it, call the function with a wide path and check the result on
 * disk. Much of the attention goes to failure: what is returned, that buffers end up empty, and
 * that no partial or damaged file is left. The program path tests also change process-wide state
 * (PATH, the invocation name, the working directory), which their fixture puts back afterwards.
 */
#include "io/whole_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/alloc_failure.h"
#include "support/as_other_user.h"
#include "support/saved_cwd.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

// Base for the file tests. googletest constructs a new fixture object for each test, so each works
// in a ZBTempDir of its own, and SetUp stops a test whose directory could not be made.
class WholeFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }

    // Without a name this gives the directory itself, which CopyFile extends by hand to spell a
    // second path to the same file.
    ZBStringW w(std::string const& name = std::string()) const { return dir_.wide(name); }
    ZBStringW backslashed(std::string const& name) const
    {
        // On POSIX a backslash is an ordinary character in a file name, so a function given this
        // path finds the file only if it converts the separators first.
        ZBStringW path = w(name);
        path.replace(L'/', L'\\');
        return path;
    }
    // A file of the given size that occupies (almost) no disk.
    void sparse(std::string const& name, off_t size) const
    {
        int fd = open(dir_.file(name).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // Growing a new file this way leaves a hole that reads back as zeros, which
        // FilesBeyondTwoGigabytes relies on. An ASSERT that fails in this helper leaves the
        // helper, not the calling test.
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
    }

    ZBTempDir dir_;
};

// Bytes 0, 1, 2, ... wrapping at 251, so pieces at different offsets differ.
std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    // 251 does not divide the usual power-of-two block sizes. Byte 4096 is 4096 % 251 = 80 while
    // byte 0 is 0, so a block that is repeated or misplaced shows up in a comparison.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

std::string arrayText(ZBTArray<unsigned char> const& array)
{
    // The explicit count is needed because the pattern contains zero bytes, which would end a C
    // string early.
    return std::string(reinterpret_cast<char const*>(array.data), static_cast<size_t>(array.count));
}

// Counts the entries of /proc/self/fd. The result includes "." and ".." and the descriptor that
// opendir itself holds, so it is too high by the same amount on every call; compare two results
// rather than using one as an exact number.
int openDescriptors()
{
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++count;
        closedir(d);
    }
    return count;
}

} // namespace

// --- Sizes -----------------------------------------------------------------------

TEST_F(WholeFile, Sizes)
{
    ASSERT_TRUE(dir_.write("five", "12345"));
    ASSERT_TRUE(dir_.write("empty", ""));
    EXPECT_EQ(zbGetFileSize(w("five")), 5);
    EXPECT_EQ(zbGetFileSize64(backslashed("five")), 5);
    // An empty file has size 0 and a failure gives -1, so callers can tell the two apart.
    EXPECT_EQ(zbGetFileSize(w("empty")), 0);
    EXPECT_EQ(zbGetFileSize64(w("empty")), 0);
    EXPECT_EQ(zbGetFileSize(w("missing")), -1);
    EXPECT_EQ(zbGetFileSize64(w("missing")), -1);
    EXPECT_EQ(zbGetFileSize(ZBStringW()), -1);
    EXPECT_EQ(zbGetFileSize64(ZBStringW()), -1);
}

TEST_F(WholeFile, FilesBeyondTwoGigabytes)
{
    // The cast comes before the shift because 3 << 30 is 3,221,225,472, more than a 32-bit int can
    // hold.
    sparse("big", off_t(3) << 30);
    EXPECT_EQ(zbGetFileSize64(w("big")), int64_t(3) << 30);
    // The int version reports a size it cannot represent as -1, the same answer as for a missing
    // file, instead of a wrapped number.
    EXPECT_EQ(zbGetFileSize(w("big")), -1);

    // Refused, not read short, and the buffer is left empty.
    sparse("edge", off_t(1) << 31);
    // The file is 2,147,483,648 bytes long, one more than INT_MAX and so the smallest size that an
    // int count cannot express.
    ZBTArray<unsigned char> buffer;
    buffer.append('x');
    EXPECT_FALSE(zbReadFile(w("edge"), buffer));
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.count, 0);
    EXPECT_EQ(buffer.capacity, 0);

    // Reading into a caller's buffer takes only its beginning.
    unsigned char head[4] = {1, 1, 1, 1};
    EXPECT_TRUE(zbReadFileInto(w("big"), head, sizeof head));
    // The ones put in beforehand must have been overwritten with the zeros of the hole; the
    // combined value is 0 only if all four bytes are.
    EXPECT_EQ(head[0] | head[1] | head[2] | head[3], 0);
}

// --- Reading --------------------------------------------------------------------------

TEST_F(WholeFile, ReadFile)
{
    std::string bytes = pattern(100000);
    ASSERT_TRUE(dir_.write("data", bytes));
    ASSERT_TRUE(dir_.write("empty", ""));
    ZBTArray<unsigned char> buffer;
    // Old content must be replaced, not appended to, and the 40 bytes make a leftover visible.
    for (int i = 0; i < 40; ++i)
        buffer.append('x');

    EXPECT_TRUE(zbReadFile(backslashed("data"), buffer));
    EXPECT_EQ(arrayText(buffer), bytes);
    // Capacity equals the file size exactly, so the storage carries no spare room for growth.
    EXPECT_EQ(buffer.capacity, 100000);

    // An empty file and a missing one leave the array in the same state; the return value alone
    // separates success from failure.
    EXPECT_TRUE(zbReadFile(w("empty"), buffer));
    EXPECT_EQ(buffer.count, 0);
    EXPECT_EQ(buffer.capacity, 0);
    EXPECT_EQ(buffer.data, nullptr);

    buffer.append('x');
    EXPECT_FALSE(zbReadFile(w("missing"), buffer));
    EXPECT_EQ(buffer.count, 0);
    EXPECT_EQ(buffer.data, nullptr);
}

TEST_F(WholeFile, ReadFileWithoutMemory)
{
    ASSERT_TRUE(dir_.write("data", "abcdef"));
    ZBTArray<unsigned char> buffer;
    buffer.append('x');
    // Built before the failure is armed, since making the path may itself allocate.
    ZBStringW path = w("data");
    {
        // The path needs no new block; the one for the content cannot be had.
        ZBAllocFailure failure(0);
        EXPECT_FALSE(zbReadFile(path, buffer));
    }
    EXPECT_EQ(buffer.count, 0);
    EXPECT_EQ(buffer.capacity, 0);
    EXPECT_EQ(buffer.data, nullptr);
    // Proves that an allocation was really refused; without this the read could have failed for
    // some other reason and the test would still pass.
    EXPECT_GE(ZBAllocFailure::failures(), 1);
}

TEST_F(WholeFile, ReadFileInto)
{
    ASSERT_TRUE(dir_.write("data", "abcdef"));
    ASSERT_TRUE(dir_.write("empty", ""));
    char small[4] = {};
    // Three of the four bytes are filled, so the last zero still ends the string. A file longer
    // than the buffer counts as success, and so does a shorter one below.
    EXPECT_TRUE(zbReadFileInto(w("data"), small, 3));
    EXPECT_EQ(std::string(small), "abc");
    char large[16] = {};
    EXPECT_TRUE(zbReadFileInto(w("data"), large, sizeof large));
    EXPECT_EQ(std::string(large), "abcdef");
    EXPECT_TRUE(zbReadFileInto(w("empty"), large, sizeof large));
    EXPECT_TRUE(zbReadFileInto(w("data"), nullptr, 0));
    EXPECT_FALSE(zbReadFileInto(w("missing"), large, sizeof large));
}

// --- Writing ------------------------------------------------------------------------------

TEST_F(WholeFile, FileWriteAll)
{
    FILE* f = fopen(dir_.file("out").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Null data is refused here even for a length of 0, unlike zbWriteFile, which accepts that
    // pair and creates an empty file.
    EXPECT_FALSE(zbFileWriteAll(f, nullptr, 0));
    EXPECT_FALSE(zbFileWriteAll(f, "abc", -1));
    EXPECT_TRUE(zbFileWriteAll(f, "abc", 0));
    EXPECT_TRUE(zbFileWriteAll(f, "abc", 3));
    EXPECT_FALSE(zbFileWriteAll(nullptr, "abc", 3));
    fclose(f);
    EXPECT_EQ(dir_.read("out"), "abc");

    // A stream that refuses writes.
    f = fopen(dir_.file("out").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(zbFileWriteAll(f, "abc", 3));
    fclose(f);
}

TEST_F(WholeFile, WriteFile)
{
    std::string bytes = pattern(70000);
    EXPECT_TRUE(zbWriteFile(backslashed("data"), bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(dir_.read("data"), bytes);
    // Writing 2 bytes over 70,000 must leave just those 2, so the old content has to be truncated.
    EXPECT_TRUE(zbWriteFile(w("data"), "xy", 2));
    EXPECT_EQ(dir_.read("data"), "xy");

    EXPECT_TRUE(zbWriteFile(w("zero"), "abc", 0));
    EXPECT_EQ(dir_.read("zero"), "");
    EXPECT_TRUE(zbWriteFile(w("null"), nullptr, 0));
    EXPECT_EQ(dir_.read("null"), "");

    // Invalid arguments have to be rejected before the file is opened for writing, or an empty
    // file would stay behind.
    EXPECT_FALSE(zbWriteFile(w("negative"), "abc", -1));
    EXPECT_FALSE(dir_.exists("negative"));
    EXPECT_FALSE(zbWriteFile(w("nulldata"), nullptr, 3));
    EXPECT_FALSE(dir_.exists("nulldata"));
    EXPECT_FALSE(zbWriteFile(w("nodir/f"), "abc", 3));
    EXPECT_FALSE(dir_.exists("nodir"));

    ZBTArray<unsigned char> array;
    for (char c : std::string("array"))
        array.append(static_cast<unsigned char>(c));
    EXPECT_TRUE(zbWriteFileArray(w("array"), array));
    EXPECT_EQ(dir_.read("array"), "array");
    ZBTArray<unsigned char> none;
    EXPECT_TRUE(zbWriteFileArray(w("none"), none));
    EXPECT_EQ(dir_.read("none"), "");
}

namespace {

// Runs in a child process: with the file size limited to 1000 bytes, a large
// write comes up short at once and a small one only when its buffered bytes
// are flushed at close. Both must fail and leave no file.
bool shortWritesLeaveNoFile(ZBTempDir const& dir)
{
    // By default a write past the size limit kills the process with this signal. Once it is
    // ignored the write returns an error, which is the path under test.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    // Lowering the hard limit as well cannot be undone by an ordinary process, one more reason to
    // do this in a child.
    limit.rlim_cur = limit.rlim_max = 1000;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    std::string big = pattern(100000);
    bool bigFailed = !zbWriteFile(dir.wide("big"), big.data(), static_cast<int>(big.size()));
    bool smallFailed = !zbWriteFile(dir.wide("small"), big.data(), 2000);
    return bigFailed && smallFailed && !dir.exists("big") && !dir.exists("small");
}

} // namespace

TEST_F(WholeFile, ShortWriteLeavesNoFile)
{
    // EXPECT_EXIT runs the statement in a child process, so the limit and the ignored signal do
    // not reach later tests. The exit code carries the result back: 0 for success, 1 for failure.
    EXPECT_EXIT(exit(shortWritesLeaveNoFile(dir_) ? 0 : 1), testing::ExitedWithCode(0), "");
}

// --- Copying ----------------------------------------------------------------------------------

TEST_F(WholeFile, CopyFileTo)
{
    std::string bytes = pattern(100000);
    ASSERT_TRUE(dir_.write("source", bytes));
    FILE* out = fopen(dir_.file("out").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // glibc's fputs returns 1 on success; the C standard promises no more than a non-negative
    // value.
    ASSERT_EQ(fputs("head:", out), 1);
    EXPECT_TRUE(zbCopyFileTo(backslashed("source"), out));
    EXPECT_FALSE(zbCopyFileTo(w("missing"), out));
    EXPECT_TRUE(zbx_fcopy(w("source"), out));
    EXPECT_FALSE(zbx_fcopy(w("missing"), out));
    // The destination stays open for more.
    EXPECT_EQ(fputs(":tail", out), 1);
    fclose(out);
    // Both successful copies appear in order after the head, and the two failed ones added nothing
    // between them or before the tail.
    EXPECT_EQ(dir_.read("out"), "head:" + bytes + bytes + ":tail");
}

TEST_F(WholeFile, CopyToARefusingOutputFails)
{
    ASSERT_TRUE(dir_.write("source", pattern(100000)));
    // A stream opened for reading refuses writes, so the source can serve as its own destination
    // here without being changed.
    FILE* readOnly = fopen(dir_.file("source").c_str(), "rb");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_FALSE(zbCopyFileTo(w("source"), readOnly));
    EXPECT_FALSE(zbx_fcopy(w("source"), readOnly));
    fclose(readOnly);
    EXPECT_FALSE(zbCopyFileTo(w("source"), nullptr));
    EXPECT_FALSE(zbx_fcopy(w("source"), nullptr));
}

TEST_F(WholeFile, CopyFromADirectoryFails)
{
    // Opening succeeds but reading fails: that is no empty copy.
    ASSERT_TRUE(dir_.mkdir("d"));
    FILE* out = fopen(dir_.file("out").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(zbCopyFileTo(w("d"), out));
    EXPECT_FALSE(zbx_fcopy(w("d"), out));
    fclose(out);
    EXPECT_FALSE(zbCopyFile(w("d"), w("copy")));
    EXPECT_FALSE(dir_.exists("copy"));
}

TEST_F(WholeFile, FcopyTakesThePathAsGiven)
{
    // One name is a single file containing a backslash, the other a file "b" inside folder "a".
    // The same argument therefore reaches different content, depending on whether the function
    // converts separators.
    ASSERT_TRUE(dir_.write("a\\b", "literal"));
    ASSERT_TRUE(dir_.mkdir("a"));
    ASSERT_TRUE(dir_.write("a/b", "nested"));
    FILE* out = fopen(dir_.file("out").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(zbx_fcopy(w("a\\b"), out));
    EXPECT_TRUE(zbCopyFileTo(w("a\\b"), out));
    fclose(out);
    EXPECT_EQ(dir_.read("out"), "literalnested");
}

TEST_F(WholeFile, CopyFile)
{
    std::string bytes = pattern(70000);
    ASSERT_TRUE(dir_.write("source", bytes));
    EXPECT_TRUE(zbCopyFile(w("source"), backslashed("copy")));
    EXPECT_EQ(dir_.read("copy"), bytes);

    EXPECT_FALSE(zbCopyFile(w("missing"), w("none")));
    EXPECT_FALSE(dir_.exists("none"));
    // A source that cannot be opened or read leaves an existing destination
    // as it was.
    ASSERT_TRUE(dir_.write("kept", "earlier content"));
    ASSERT_TRUE(dir_.mkdir("folder"));
    // The first name fails when it is opened, the second when it is read. To pass both, the source
    // must yield its first data before the destination is truncated.
    for (char const* unreadable : {"missing", "folder"}) {
        SCOPED_TRACE(unreadable);
        EXPECT_FALSE(zbCopyFile(w(unreadable), w("kept")));
        EXPECT_EQ(dir_.read("kept"), "earlier content");
    }
    EXPECT_FALSE(zbCopyFile(w("source"), w("nodir/copy")));

    // Copying a file onto itself would truncate it first: refused, intact.
    EXPECT_FALSE(zbCopyFile(w("source"), w("source")));
    // The path text differs although the file is the same, so comparing the two strings is not
    // enough.
    EXPECT_FALSE(zbCopyFile(w("source"), w("") + L"/./source"));
    // A hard link has an unrelated name, and no tidying of paths would reveal it; the files
    // themselves must be identified.
    ASSERT_EQ(link(dir_.file("source").c_str(), dir_.file("hard").c_str()), 0);
    EXPECT_FALSE(zbCopyFile(w("source"), w("hard")));
    EXPECT_EQ(dir_.read("source"), bytes);
}

// --- Comparing -------------------------------------------------------------------------------------

TEST_F(WholeFile, FilesEqual)
{
    std::string bytes = pattern(100000);
    std::string changed = bytes;
    // The original byte here is 70000 % 251 = 222 and 'x' is 120, so this is a real change, and it
    // lies far behind the first blocks compared.
    changed[70000] = 'x';
    ASSERT_TRUE(dir_.write("a", bytes));
    ASSERT_TRUE(dir_.write("b", bytes));
    ASSERT_TRUE(dir_.write("changed", changed));
    // A true prefix of the first file, so the length is the sole difference.
    ASSERT_TRUE(dir_.write("shorter", bytes.substr(0, 99999)));
    ASSERT_TRUE(dir_.write("empty1", ""));
    ASSERT_TRUE(dir_.write("empty2", ""));
    struct Case {
        std::string a, b;
        bool equal;
    } cases[] = {
        {"a", "b", true},           {"a", "changed", false}, {"a", "shorter", false},
        {"empty1", "empty2", true}, {"a", "empty1", false},  {"a", "missing", false},
        {"missing", "a", false},    {"missing", "gone", false},
    };
    for (auto const& c : cases)
        EXPECT_EQ(zbFilesEqual(w(c.a), w(c.b)), c.equal) << c.a << " " << c.b;
    // Equal path texts answer without opening anything.
    EXPECT_TRUE(zbFilesEqual(w("missing"), w("missing")));
    EXPECT_TRUE(zbFilesEqual(backslashed("a"), w("b")));
}

// --- Temporary files ---------------------------------------------------------------------------------

TEST(WholeFileTemp, TemporaryDirectories)
{
    EXPECT_EQ(zbText(zbGetTempDirectory()), L"/tmp/");
    // A separator is added when the name lacks one and not doubled when it has one; an empty name
    // gives the temporary directory itself.
    EXPECT_EQ(zbText(zbGetTempSubdirectory(ZBStringW(L"x"))), L"/tmp/x/");
    EXPECT_EQ(zbText(zbGetTempSubdirectory(ZBStringW(L"x/"))), L"/tmp/x/");
    EXPECT_EQ(zbText(zbGetTempSubdirectory(ZBStringW())), L"/tmp/");
}

TEST(WholeFileTemp, MakeTempFile)
{
    // Taken before the files are made, so that an equal count afterwards shows that both were
    // closed again.
    int before = openDescriptors();
    ZBStringW name = zbMakeTempFile();
    ZBStringW other = zbMakeTempFile();
    EXPECT_EQ(openDescriptors(), before);
    // 8 characters of "/tmp/zbx" and 6 that vary from file to file.
    ASSERT_EQ(name.getLength(), 14);
    EXPECT_EQ(zbText(name).substr(0, 8), L"/tmp/zbx");
    EXPECT_FALSE(name == other);
    std::string path = zbText(ZBStringA(name));
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_size, 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    unlink(path.c_str());
    unlink(zbText(ZBStringA(other)).c_str());

    ZBStringW png = zbMakeTempFileWithExtension(ZBStringW(L".png"));
    ASSERT_EQ(png.getLength(), 18);
    EXPECT_EQ(zbText(png).substr(0, 8), L"/tmp/zbx");
    EXPECT_EQ(zbText(png).substr(14), L".png");
    // The extension is only added to the returned name: the file on disk has the first 14
    // characters, and nothing exists under the full 18. Cleaning up therefore means removing the
    // bare name.
    std::string bare = zbText(ZBStringA(png.left(14)));
    EXPECT_EQ(access(bare.c_str(), F_OK), 0);
    EXPECT_NE(access(zbText(ZBStringA(png)).c_str(), F_OK), 0);
    unlink(bare.c_str());
}

// --- The program's own file -----------------------------------------------------------------------------

namespace {

// Sets PATH and the invocation name for one test and restores both.
class ProgramPath : public WholeFile {
protected:
    void SetUp() override
    {
        WholeFile::SetUp();
        char const* path = getenv("PATH");
        // An unset PATH and an empty one are different states, so TearDown needs to know whether
        // to set the variable or remove it.
        hadPath_ = path != nullptr;
        // The text is copied because later setenv calls may invalidate the pointer from getenv,
        // and a std::string cannot be built from null.
        if (path)
            savedPath_ = path;
        ASSERT_TRUE(savedCwd_.ok());
    }
    void TearDown() override
    {
        // The name, PATH and the working directory belong to the whole process and would otherwise
        // carry over into later tests.
        zbSetProgramInvocationName(nullptr);
        if (hadPath_)
            setenv("PATH", savedPath_.c_str(), 1);
        else
            unsetenv("PATH");
        ASSERT_TRUE(savedCwd_.restore());
    }

    bool hadPath_ = false;
    std::string savedPath_;
    ZBSavedCwd savedCwd_;
};

} // namespace

TEST_F(ProgramPath, NamesWithADirectory)
{
    // A name containing a slash is answered from its own text, without a search along PATH.
    zbSetProgramInvocationName("/opt/app/prog");
    EXPECT_EQ(zbText(zbGetProgramPath()), L"/opt/app/prog");
    EXPECT_EQ(zbText(zbGetProgramDirectory()), L"/opt/app/");
    EXPECT_EQ(zbText(zbMakeProgramPath(ZBStringW(L"klvchart.ini"))), L"/opt/app/klvchart.ini");
    EXPECT_EQ(zbText(zbMakeProgramPath(ZBStringW())), L"/opt/app/");

    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    char buffer[PATH_MAX];
    // The directory is asked for again after the change because getcwd resolves symbolic links, so
    // its text may differ from the path given to chdir.
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    std::wstring here = zbText(ZBStringW(buffer));
    zbSetProgramInvocationName("bin/prog");
    EXPECT_EQ(zbText(zbGetProgramPath()), here + L"/bin/prog");
    EXPECT_EQ(zbText(zbGetProgramDirectory()), here + L"/bin/");
}

TEST_F(ProgramPath, NamesSearchedAlongPath)
{
    ASSERT_TRUE(dir_.mkdir("one"));
    ASSERT_TRUE(dir_.mkdir("two"));
    ASSERT_TRUE(dir_.write("two/prog", "#!"));
    // The entries are a folder that does not exist, an empty one, a folder without the program,
    // and the right one with two extra slashes. The search must pass the first three and join the
    // last with a single slash.
    std::string search = dir_.file("none") + "::" + dir_.file("one") + ":" + dir_.file("two") + "//";
    setenv("PATH", search.c_str(), 1);
    zbSetProgramInvocationName("prog");
    EXPECT_EQ(zbText(zbGetProgramPath()), zbText(w("two/prog")));
    EXPECT_EQ(zbText(zbGetProgramDirectory()), zbText(w("two/")));
    EXPECT_EQ(zbText(zbMakeProgramPath(ZBStringW(L"x"))), zbText(w("two/x")));

    zbSetProgramInvocationName("absent");
    EXPECT_TRUE(zbGetProgramPath().isEmpty());
    EXPECT_TRUE(zbGetProgramDirectory().isEmpty());
    // With no known program directory the name comes back alone, which makes it relative to the
    // working directory.
    EXPECT_EQ(zbText(zbMakeProgramPath(ZBStringW(L"x"))), L"x");

    unsetenv("PATH");
    zbSetProgramInvocationName("prog");
    EXPECT_TRUE(zbGetProgramPath().isEmpty());
}

TEST_F(ProgramPath, UnknownNameGivesNothing)
{
    // PATH names a real directory, so an empty program name joined to it would give that
    // directory, and it must not be taken for the program.
    setenv("PATH", dir_.path().c_str(), 1);
    zbSetProgramInvocationName(nullptr);
    EXPECT_TRUE(zbGetProgramPath().isEmpty());
    zbSetProgramInvocationName("");
    EXPECT_TRUE(zbGetProgramPath().isEmpty());
    EXPECT_TRUE(zbGetProgramDirectory().isEmpty());
}

TEST_F(ProgramPath, AProgramThatCannotBeExaminedIsStillFound)
{
    // The user nobody must be able to pass through the temporary directory, so that "closed", with
    // mode 0700, is the one place where its access ends.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_TRUE(dir_.mkdir("closed"));
    ASSERT_TRUE(dir_.write("closed/prog", "#!"));
    ASSERT_EQ(chmod(dir_.file("closed").c_str(), 0700), 0);
    ASSERT_TRUE(dir_.mkdir("open"));
    ASSERT_TRUE(dir_.write("open/prog", "#!"));
    // The closed folder comes first: a search that skipped what it may not examine would answer
    // with "open/prog" instead.
    std::string search = dir_.file("closed") + ":" + dir_.file("open");
    setenv("PATH", search.c_str(), 1);
    zbSetProgramInvocationName("prog");
    std::wstring expected = zbText(w("closed/prog"));
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(dir_.path());
    // A negative result means that the user could not be switched and leads to a skip; otherwise
    // it is the lambda's answer as 0 or 1.
    int held = zbRunAsNobody([&] { return zbText(zbGetProgramPath()) == expected; });
    if (held < 0)
        GTEST_SKIP() << "needs the super-user to switch to nobody";
    EXPECT_EQ(held, 1);
}
