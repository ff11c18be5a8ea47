/*
 * Checks path-based file operations: access and type tests, times, identity, renaming, removal,
 * directory creation, the current directory and the process mask. Each test creates entries in its
 * own temporary directory, calls the operation with a wide path, and confirms the effect through
 * plain system calls. Many paths are also given with backslashes or extra trailing separators,
 * which must act like the ordinary spelling. Tests may change the current directory, a state
 * shared by the whole process, so the fixture restores it after each one. Some permission checks
 * need the super-user and are skipped otherwise.
 */
#include "io/file_ops.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

#include "io/path_functions.h"
#include "support/as_other_user.h"
#include "support/saved_cwd.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

// Each test gets a fresh directory; the current directory is put back
// afterwards, whatever the test changed it to.
class FileOps : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.ok());
        ASSERT_TRUE(saved_.ok());
    }
    // TearDown runs before the members are destroyed, so the process has left the temporary
    // directory by the time that directory is cleaned up.
    void TearDown() override { ASSERT_TRUE(saved_.restore()); }

    ZBStringW w(std::string const& name = std::string()) const { return dir_.wide(name); }
    // The directory as getcwd reports it (symbolic links resolved), with a
    // trailing '/'.
    std::wstring real() const { return zbText(ZBStringW(dir_.resolved().c_str())) + L"/"; }
    // The path with its slashes written as backslashes.
    ZBStringW backslashed(std::string const& name) const
    {
        // All slashes are replaced, including those of the temporary directory's own path, so the
        // whole path has to be converted by the callee.
        ZBStringW path = w(name);
        path.replace(L'/', L'\\');
        return path;
    }
    struct stat statOf(std::string const& name) const
    {
        // The structure starts zeroed, so after a failed stat the mode is 0 and the type checks of
        // the callers fail too. EXPECT is used because ASSERT cannot return from a function with a
        // result.
        struct stat status = {};
        EXPECT_EQ(stat(dir_.file(name).c_str(), &status), 0) << name;
        return status;
    }

    ZBTempDir dir_;
    ZBSavedCwd saved_;
};

} // namespace

// --- Access and status ----------------------------------------------------------

TEST_F(FileOps, AccessResults)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    EXPECT_EQ(zbx_access(w("f"), R_OK), 0);
    EXPECT_EQ(zbx_access(backslashed("f"), F_OK), 0);
    // A missing entry gives 2, while other refusals give 1, as the next check and the test with
    // another user show.
    EXPECT_EQ(zbx_access(w("missing"), R_OK), 2);
    // A path through a regular file fails with ENOTDIR, even for root.
    EXPECT_EQ(zbx_access(w("f/x"), R_OK), 1);
}

TEST_F(FileOps, AccessRefusedToAnotherUser)
{
    ASSERT_TRUE(dir_.write("secret", "x"));
    ASSERT_EQ(chmod(dir_.file("secret").c_str(), 0600), 0);
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ZBStringW path = w("secret");
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(dir_.path());
    // Reading is refused by mode 0600, but the existence check needs only search permission on the
    // directory, which 0755 grants.
    int held = zbRunAsNobody([&] { return zbx_access(path, R_OK) == 1 && zbx_access(path, F_OK) == 0; });
    if (held < 0)
        GTEST_SKIP() << "needs the super-user to switch to nobody";
    EXPECT_EQ(held, 1);
}

TEST_F(FileOps, IsDirectory)
{
    ASSERT_TRUE(dir_.mkdir("d"));
    ASSERT_TRUE(dir_.write("f", "x"));
    // The second flag tells "not a directory" from "could not be examined". For "f/" it stays
    // false, so the trailing separator is dropped before the lookup; with it the system would
    // report an error for a regular file. The empty path is not a directory and does not count as
    // a failed lookup either.
    struct Case {
        ZBStringW path;
        bool directory;
        bool statFailed;
    } cases[] = {
        {w("d"), true, false},
        {w("d/"), true, false},
        {w("d//"), true, false},
        {backslashed("d") + L"\\", true, false},
        {ZBStringW(L"/"), true, false},
        {ZBStringW(L"\\"), true, false},
        {w("f"), false, false},
        {w("f/"), false, false},
        {w("f/x"), false, true},
        {w("missing"), false, true},
        {ZBStringW(), false, false},
        {ZBStringW(L"/dev/null"), false, false},
    };
    for (auto const& c : cases) {
        // Starting from the opposite of the expected value shows that the call sets the flag in
        // each case, including success.
        bool statFailed = !c.statFailed;
        EXPECT_EQ(zbIsDirectoryEx(c.path, statFailed), c.directory) << zbText(zbPathToUTF8(c.path));
        EXPECT_EQ(statFailed, c.statFailed) << zbText(zbPathToUTF8(c.path));
        EXPECT_EQ(zbIsDirectory(c.path), c.directory) << zbText(zbPathToUTF8(c.path));
    }
}

TEST_F(FileOps, SocketIsNotADirectory)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::string path = dir_.file("sock");
    // A socket address holds only a short path, so one that does not fit must stop the test before
    // the copy. The added 1 below covers the terminating zero.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing the descriptor leaves the socket's entry in the directory, ready to be examined.
    close(fd);
    ASSERT_TRUE(S_ISSOCK(statOf("sock").st_mode));
    EXPECT_FALSE(zbIsDirectory(w("sock")));
    EXPECT_FALSE(zbIsDirectoryWritable(w("sock")));
}

TEST_F(FileOps, DirectoryWritableByOwnerClass)
{
    ASSERT_TRUE(dir_.mkdir("d"));
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_EQ(chmod(dir_.file("d").c_str(), 0577), 0);
    // Owner without the write bit: false, although group and others may write.
    EXPECT_FALSE(zbIsDirectoryWritable(w("d")));
    ASSERT_EQ(chmod(dir_.file("d").c_str(), 0200), 0);
    // Mode 0200 has the owner's write bit and nothing else, and that is enough.
    EXPECT_TRUE(zbIsDirectoryWritable(w("d/")));
    EXPECT_FALSE(zbIsDirectoryWritable(w("f")));
    EXPECT_FALSE(zbIsDirectoryWritable(w("missing")));
    EXPECT_FALSE(zbIsDirectoryWritable(ZBStringW()));
}

TEST_F(FileOps, DirectoryWritableByGroupAndOthers)
{
    uid_t nobody;
    gid_t nogroup;
    // Only the super-user may change the owner of a directory, which the following steps depend
    // on.
    if (!zbNobodyIds(&nobody, &nogroup))
        GTEST_SKIP() << "needs the super-user to give directories away";
    ASSERT_TRUE(dir_.mkdir("others"));
    ASSERT_TRUE(dir_.mkdir("group"));
    std::string others = dir_.file("others");
    std::string group = dir_.file("group");
    // The caller is now neither the owner nor, through its primary group, in the directory's
    // group. The super-user could write anyway, so the results below can only come from the mode
    // bits.
    ASSERT_EQ(chown(others.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(chown(group.c_str(), nobody, getgid()), 0);

    // Another user and group: the others bit decides.
    ASSERT_EQ(chmod(others.c_str(), 0757), 0);
    // In 0757 others may write but the group may not; in 0775 below it is the reverse, and the
    // answer flips.
    EXPECT_TRUE(zbIsDirectoryWritable(w("others")));
    ASSERT_EQ(chmod(others.c_str(), 0775), 0);
    EXPECT_FALSE(zbIsDirectoryWritable(w("others")));

    // The caller's own group: the group bit decides, not the others bit.
    ASSERT_EQ(chmod(group.c_str(), 0707), 0);
    EXPECT_FALSE(zbIsDirectoryWritable(w("group")));
    ASSERT_EQ(chmod(group.c_str(), 0070), 0);
    EXPECT_TRUE(zbIsDirectoryWritable(w("group")));
}

TEST_F(FileOps, DirectoryWritableThroughASupplementaryGroup)
{
    uid_t nobody;
    gid_t nogroup;
    if (!zbNobodyIds(&nobody, &nogroup))
        GTEST_SKIP() << "needs the super-user to switch users";
    gid_t extra = 4242;
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_TRUE(dir_.mkdir("shared"));
    std::string shared = dir_.file("shared");
    // The owner is the super-user, so for the switched user only the group or the others bits can
    // apply.
    ASSERT_EQ(chown(shared.c_str(), 0, extra), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0775), 0);
    ZBStringW path = w("shared");
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(dir_.path());
    // With the extra group the group's write bit of 0775 counts. The next call runs without that
    // group, falls to the others bits, which lack write, and expects false.
    EXPECT_EQ(zbRunAsNobody([&] { return zbIsDirectoryWritable(path); }, &extra), 1);
    EXPECT_EQ(zbRunAsNobody([&] { return !zbIsDirectoryWritable(path); }), 1);
    ASSERT_EQ(chmod(shared.c_str(), 0757), 0);
    // In the group, its missing write bit counts even though others may write.
    EXPECT_EQ(zbRunAsNobody([&] { return !zbIsDirectoryWritable(path); }, &extra), 1);
}

TEST_F(FileOps, SymbolicLinks)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_EQ(symlink(dir_.file("f").c_str(), dir_.file("link").c_str()), 0);
    ASSERT_EQ(symlink(dir_.file("gone").c_str(), dir_.file("dangling").c_str()), 0);
    EXPECT_TRUE(zbIsSymbolicLink(w("link")));
    // The link itself is examined and not its target, so a link to nothing is still a link.
    EXPECT_TRUE(zbIsSymbolicLink(w("dangling")));
    EXPECT_FALSE(zbIsSymbolicLink(w("f")));
    EXPECT_FALSE(zbIsSymbolicLink(w("missing")));
    EXPECT_FALSE(zbIsSymbolicLink(ZBStringW()));
}

TEST_F(FileOps, TimesAreReadAndSet)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_TRUE(dir_.mkdir("d"));
    // The access time comes first and the modification time second, and two different values
    // reveal a swap.
    EXPECT_TRUE(zbx_utime(w("f"), 1000000000, 1200000000));
    EXPECT_EQ(zbGetFileAccessTime(w("f")), 1000000000);
    EXPECT_EQ(zbGetFileModTime(w("f")), 1200000000);
    EXPECT_EQ(statOf("f").st_mtime, 1200000000);

    // Both times become the modification time; the other one is ignored.
    EXPECT_TRUE(zbSetFileTimes(w("d/"), 5, 1300000000));
    // The 5 passed as access time has no effect.
    EXPECT_EQ(zbGetFileAccessTime(w("d/")), 1300000000);
    EXPECT_EQ(zbGetFileModTime(w("d")), 1300000000);

    EXPECT_EQ(zbGetFileModTime(ZBStringW()), 0);
    EXPECT_EQ(zbGetFileModTime(w("missing")), 0);
    EXPECT_EQ(zbGetFileAccessTime(w("missing")), 0);
    // Reading the time of a missing or empty path gives 0, while setting it reports false.
    EXPECT_FALSE(zbSetFileTimes(ZBStringW(), 0, 1));
    EXPECT_FALSE(zbSetFileTimes(w("missing"), 0, 1));
    EXPECT_FALSE(zbx_utime(w("missing"), 1, 1));
}

TEST_F(FileOps, TouchSetsBothTimesToNow)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    // Both times are moved far into the past, so that a touch that did nothing would be noticed.
    ASSERT_TRUE(zbx_utime(w("f"), 1000, 2000));
    // The clock is read before and after the touch, and the new time must lie between the two
    // values, which avoids relying on one exact second.
    int64_t before = time(nullptr);
    EXPECT_TRUE(zbTouchFile(w("f")));
    int64_t after = time(nullptr);
    EXPECT_GE(zbGetFileModTime(w("f")), before);
    EXPECT_LE(zbGetFileModTime(w("f")), after);
    EXPECT_GE(zbGetFileAccessTime(w("f")), before);
    EXPECT_FALSE(zbTouchFile(w("missing")));
}

TEST_F(FileOps, SameFile)
{
    ASSERT_TRUE(dir_.mkdir("d"));
    ASSERT_TRUE(dir_.write("d/f", "x"));
    ASSERT_TRUE(dir_.write("d/g", "x"));
    // A hard link is a second name for the same file, so the texts differ while the identity is
    // the same.
    ASSERT_EQ(link(dir_.file("d/f").c_str(), dir_.file("hard").c_str()), 0);
    // Equal texts answer without looking: nothing of that name exists.
    EXPECT_TRUE(zbIsSameFile(ZBStringW(L"no/such/"), ZBStringW(L"no/such")));
    EXPECT_TRUE(zbIsSameFile(w("d/f"), w("hard")));
    // These spellings differ as text, through "./", "..", extra separators or backslashes, and are
    // equal only after the entries have been looked up.
    EXPECT_TRUE(zbIsSameFile(w("d/./f"), backslashed("d\\f")));
    EXPECT_TRUE(zbIsSameFile(w("d"), w("d/../d//")));
    EXPECT_TRUE(zbIsSameFile(ZBStringW(L"//"), ZBStringW(L"/tmp/..")));
    EXPECT_FALSE(zbIsSameFile(w("d/f"), w("d/g")));
    // One side that cannot be found means not the same.
    EXPECT_FALSE(zbIsSameFile(w("d/f"), w("missing")));
}

// --- Deleting, renaming, making directories ---------------------------------------

TEST_F(FileOps, UnlinkAndRename)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    ASSERT_TRUE(dir_.mkdir("d"));
    EXPECT_TRUE(zbx_rename(w("f"), w("g")));
    EXPECT_FALSE(dir_.exists("f"));
    EXPECT_EQ(dir_.read("g"), "x");
    // A directory is renamed with trailing separators on both the old and the new path.
    EXPECT_TRUE(zbx_rename(backslashed("d") + L"\\", w("e/")));
    EXPECT_TRUE(dir_.exists("e"));
    EXPECT_FALSE(zbx_rename(ZBStringW(), w("h")));
    EXPECT_FALSE(zbx_rename(w("g"), ZBStringW()));
    EXPECT_FALSE(zbx_rename(w("missing"), w("h")));

    EXPECT_TRUE(zbx_unlink(w("g")));
    EXPECT_FALSE(dir_.exists("g"));
    EXPECT_FALSE(zbx_unlink(w("g")));
    // Here "e" is a directory, which unlink must refuse; removing directories is left to
    // zbx_rmdir.
    EXPECT_FALSE(zbx_unlink(w("e")));
}

TEST_F(FileOps, MkdirAndRmdir)
{
    EXPECT_TRUE(zbx_mkdir(w("a/"), 0777));
    EXPECT_TRUE(S_ISDIR(statOf("a").st_mode));
    // Making a directory that already exists fails here, whereas zbMakeDirectories accepts it.
    EXPECT_FALSE(zbx_mkdir(w("a"), 0777));
    EXPECT_FALSE(zbx_mkdir(ZBStringW(), 0777));
    EXPECT_FALSE(zbx_mkdir(ZBStringW(L"/"), 0777));

    // One-character paths reach the system too.
    ASSERT_TRUE(zbSetCurrentDirectory(w()));
    // The current directory was changed first, so that the short relative name lands inside the
    // temporary directory.
    EXPECT_TRUE(zbx_mkdir(ZBStringW(L"b"), 0777));
    EXPECT_TRUE(dir_.exists("b"));
    EXPECT_TRUE(zbx_rmdir(ZBStringW(L"b")));
    EXPECT_FALSE(dir_.exists("b"));

    ASSERT_TRUE(dir_.write("a/f", "x"));
    // A directory that still holds a file must not be removed; once the file is unlinked, the same
    // directory goes.
    EXPECT_FALSE(zbx_rmdir(w("a")));
    ASSERT_EQ(unlink(dir_.file("a/f").c_str()), 0);
    EXPECT_TRUE(zbx_rmdir(backslashed("a") + L"\\"));
    EXPECT_FALSE(dir_.exists("a"));
    EXPECT_FALSE(zbx_rmdir(ZBStringW()));
}

TEST_F(FileOps, ChmodSetsTheMode)
{
    ASSERT_TRUE(dir_.write("f", "x"));
    EXPECT_TRUE(zbx_chmod(w("f"), 0640));
    // The mask 07777 also covers the set-id and sticky bits, so the check shows that none of them
    // were added.
    EXPECT_EQ(statOf("f").st_mode & 07777, 0640u);
    EXPECT_FALSE(zbx_chmod(w("missing"), 0640));
}

TEST_F(FileOps, MakeDirectories)
{
    EXPECT_TRUE(zbMakeDirectories(w("x/y/z")));
    EXPECT_TRUE(S_ISDIR(statOf("x/y/z").st_mode));
    // Repeating the call on a complete tree succeeds, so callers need not check for existence
    // first.
    EXPECT_TRUE(zbMakeDirectories(w("x/y/z")));
    // Missing levels are created below the existing "x", with backslashes between the names and
    // two more at the end.
    EXPECT_TRUE(zbMakeDirectories(backslashed("x\\q\\r") + L"\\\\"));
    EXPECT_TRUE(S_ISDIR(statOf("x/q/r").st_mode));
    EXPECT_TRUE(zbMakeDirectories(w("x//s/")));
    EXPECT_TRUE(S_ISDIR(statOf("x/s").st_mode));

    ASSERT_TRUE(dir_.write("file", "x"));
    // A regular file in the place of the last directory is a failure, and so is one in the middle
    // of the path, as the next line checks.
    EXPECT_FALSE(zbMakeDirectories(w("file")));
    EXPECT_FALSE(zbMakeDirectories(w("file/sub")));
    EXPECT_FALSE(zbMakeDirectories(ZBStringW()));
    EXPECT_TRUE(zbMakeDirectories(ZBStringW(L"/")));

    // Relative paths are made below the current directory.
    ASSERT_TRUE(zbSetCurrentDirectory(w("x")));
    EXPECT_TRUE(zbMakeDirectories(ZBStringW(L"rel/one")));
    EXPECT_TRUE(S_ISDIR(statOf("x/rel/one").st_mode));
}

// --- Current directory --------------------------------------------------------------

TEST_F(FileOps, CurrentDirectory)
{
    ASSERT_TRUE(dir_.mkdir("sub"));
    EXPECT_TRUE(zbSetCurrentDirectory(w("sub/")));
    // The result carries a trailing separator, so a file name can be appended directly.
    EXPECT_EQ(zbText(zbGetCurrentDirectory()), real() + L"sub/");
    EXPECT_TRUE(zbSetCurrentDirectory(ZBStringW(L"..")));
    EXPECT_EQ(zbText(zbGetCurrentDirectory()), real());

    EXPECT_FALSE(zbSetCurrentDirectory(ZBStringW()));
    EXPECT_FALSE(zbSetCurrentDirectory(w("missing")));
    // A failed change must leave the process where it was.
    EXPECT_EQ(zbText(zbGetCurrentDirectory()), real());

    // The root is a directory one can change to, however it is written.
    EXPECT_TRUE(zbSetCurrentDirectory(ZBStringW(L"//")));
    // The root is returned as one slash, without a second one added as the trailing separator.
    EXPECT_EQ(zbText(zbGetCurrentDirectory()), L"/");
    EXPECT_TRUE(zbSetCurrentDirectory(ZBStringW(L"/")));
}

TEST_F(FileOps, AbsolutePath)
{
    ASSERT_TRUE(zbSetCurrentDirectory(w()));
    std::wstring here = real();
    // Paths with a drive letter or a leading backslash count as absolute and come back unchanged,
    // even "C:x". Others are appended to the current directory, so an empty path gives that
    // directory itself.
    struct Case {
        wchar_t const* path;
        std::wstring result;
    } cases[] = {
        {L"/etc/x", L"/etc/x"}, {L"C:x", L"C:x"},   {L"\\x", L"\\x"},
        {L"a/b", here + L"a/b"}, {L"", here},
    };
    for (auto const& c : cases) {
        // The old text shows that the result is replaced and not extended.
        ZBStringW result(L"old");
        EXPECT_TRUE(zbGetAbsolutePath(ZBStringW(c.path), result)) << c.path;
        EXPECT_EQ(zbText(result), c.result) << c.path;
    }
}

TEST_F(FileOps, DeepCurrentDirectoryCannotBeRead)
{
    // Six levels of 100 characters take the directory's name past 511 bytes.
    ASSERT_TRUE(zbSetCurrentDirectory(w()));
    // Each level adds 101 bytes with its separator, so six add 606. Creating and entering them one
    // at a time keeps the names passed to the system short.
    std::string level(100, 'n');
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(mkdir(level.c_str(), 0777), 0);
        ASSERT_EQ(chdir(level.c_str()), 0);
    }
    EXPECT_TRUE(zbGetCurrentDirectory().isEmpty());
    ZBStringW result;
    // When the current directory cannot be read, the call still reports success and hands back the
    // relative path as it was.
    EXPECT_TRUE(zbGetAbsolutePath(ZBStringW(L"a/b"), result));
    EXPECT_EQ(zbText(result), L"a/b");
}

// The mask is read without being changed: a thread creating files meanwhile
// gets the rights the mask gives, never those of a mask set to 0.
TEST_F(FileOps, ProcessUmaskIsReadWithoutChangingIt)
{
    for (mode_t mask : {mode_t(022), mode_t(027), mode_t(077), mode_t(0)}) {
        // The system call umask returns the previous mask while setting a new one. The same
        // property lets the last line of the loop restore the old mask and check the tested one in
        // a single step.
        mode_t before = umask(mask);
        EXPECT_EQ(zbProcessUmask(), mask);
        EXPECT_EQ(umask(before), mask) << "the mask stays as it was";
    }

    // With mask 077 a file requested with 0666 is created with 0600. If the reader set the mask to
    // 0 even briefly, a file made at that moment would have 0666 instead.
    mode_t before = umask(077);
    // The flag is shared between two threads and therefore atomic.
    std::atomic<bool> done(false);
    std::thread reader([&done] {
        while (!done)
            zbProcessUmask();
    });
    int wrongRights = 0;
    std::string path = dir_.file("made");
    for (int i = 0; i < 2000; ++i) {
        // O_EXCL ensures that the file is really new, since the mask is applied only at creation.
        // The unlink at the end of each pass makes the next exclusive open possible.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        ASSERT_GE(fd, 0);
        struct stat status;
        ASSERT_EQ(fstat(fd, &status), 0);
        // Mismatches are only counted here, so one check after the loop reports their total.
        wrongRights += (status.st_mode & 0777) != 0600;
        close(fd);
        unlink(path.c_str());
    }
    done = true;
    // The reader has ended before the mask is put back, so no call to zbProcessUmask overlaps that
    // change.
    reader.join();
    umask(before);
    EXPECT_EQ(wrongRights, 0);
}
