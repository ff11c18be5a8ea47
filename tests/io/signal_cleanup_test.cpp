// Files removed by a terminating signal, which then ends the process as it
// would have without the handler. Each case runs in a forked child, which
// installs the handlers and is ended by the signal.
#include "io/signal_cleanup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

// How a forked child ended: the signal that ended it, or 0 with its exit
// status.
struct Ending {
    int signal = -1;
    int status = -1;
};

template <class Body>
Ending endingOf(Body body)
{
    fflush(nullptr);
    Ending ending;
    pid_t child = fork();
    if (child < 0)
        return ending;
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return ending;
    if (WIFSIGNALED(status)) {
        ending.signal = WTERMSIG(status);
    } else if (WIFEXITED(status)) {
        ending.signal = 0;
        ending.status = WEXITSTATUS(status);
    }
    return ending;
}

bool exists(std::string const& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

} // namespace

TEST(SignalCleanup, TerminatingSignalsRemoveTheRegisteredFilesAndEndTheProcess)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        ZBTempDir dir;
        ASSERT_TRUE(dir.write("temporary", "part of a chart"));
        ASSERT_TRUE(dir.write("dropped", "renamed away"));
        ASSERT_TRUE(dir.write("kept", "not registered"));
        std::string temporary = dir.file("temporary");
        std::string dropped = dir.file("dropped");
        Ending ending = endingOf([&] {
            zbInstallSignalCleanup();
            ZBSignalCleanup first, second;
            if (!first.watch(temporary.c_str()) || !second.watch(dropped.c_str()))
                _exit(3);
            second.drop();
            raise(sig);
            _exit(4);
        });
        EXPECT_EQ(ending.signal, sig) << "status " << ending.status;
        EXPECT_FALSE(dir.exists("temporary"));
        EXPECT_TRUE(dir.exists("dropped"));
        EXPECT_TRUE(dir.exists("kept"));
    }
}

// A file registered with its identity goes only while its name still leads
// to it: a name that another process has taken over since stays.
TEST(SignalCleanup, FileRegisteredWithItsIdentityGoesOnlyWhileItIsTheSame)
{
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced);
        ZBTempDir dir;
        ASSERT_TRUE(dir.write("lock", "1 host\n"));
        std::string lock = dir.file("lock");
        struct stat made;
        ASSERT_EQ(lstat(lock.c_str(), &made), 0);
        if (replaced) {
            ASSERT_EQ(unlink(lock.c_str()), 0);
            ASSERT_TRUE(dir.write("other", "keeps the inode in use"));
            ASSERT_TRUE(dir.write("lock", "2 host\n"));
        }
        Ending ending = endingOf([&] {
            zbInstallSignalCleanup();
            ZBSignalCleanup cleanup;
            if (!cleanup.watchFile(lock.c_str(), made.st_dev, made.st_ino))
                _exit(3);
            raise(SIGTERM);
            _exit(4);
        });
        EXPECT_EQ(ending.signal, SIGTERM);
        EXPECT_EQ(dir.exists("lock"), replaced);
        if (replaced) {
            EXPECT_EQ(dir.read("lock"), "2 host\n");
        }
    }
}

// A signal that arrives while files are being made and registered waits
// for the hold to end, then removes them.
TEST(SignalCleanup, HoldDefersTheSignalUntilItEnds)
{
    ZBTempDir dir;
    std::string path = dir.file("made");
    std::string marker = dir.file("marker");
    Ending ending = endingOf([&] {
        zbInstallSignalCleanup();
        ZBSignalCleanup cleanup;
        {
            ZBSignalHold hold;
            {
                ZBSignalHold inner;
                kill(getpid(), SIGTERM);
            }
            // Still here after the inner hold: only the outermost lets go.
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0 || !cleanup.watch(path.c_str()))
                _exit(3);
            close(fd);
            zbWriteTestFile(marker, "held");
        }
        _exit(4);
    });
    EXPECT_EQ(ending.signal, SIGTERM) << "status " << ending.status;
    EXPECT_EQ(zbReadTestFile(marker), "held");
    EXPECT_FALSE(exists(path));
}

// A signal the process was started with ignored (nohup) stays ignored.
TEST(SignalCleanup, SignalIgnoredAtTheStartStaysIgnored)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("temporary", "part"));
    std::string temporary = dir.file("temporary");
    Ending ending = endingOf([&] {
        signal(SIGHUP, SIG_IGN);
        zbInstallSignalCleanup();
        ZBSignalCleanup cleanup;
        cleanup.watch(temporary.c_str());
        raise(SIGHUP);
        _exit(5);
    });
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.status, 5);
    EXPECT_TRUE(dir.exists("temporary"));
}

// Beyond the file size limit a write fails with EFBIG instead of the
// process ending on SIGXFSZ.
TEST(SignalCleanup, FileSizeLimitMakesWritesFail)
{
    ZBTempDir dir;
    std::string path = dir.file("big");
    Ending ending = endingOf([&] {
        zbInstallSignalCleanup();
        struct rlimit limit = {4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(3);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char block[8192] = {};
        if (fd < 0 || write(fd, block, 4096) != 4096)
            _exit(4);
        bool failed = write(fd, block, sizeof block) < 0 && errno == EFBIG;
        _exit(failed ? 6 : 7);
    });
    EXPECT_EQ(ending.signal, 0);
    EXPECT_EQ(ending.status, 6);
}

// The slots are few and fixed: registering past them fails without harm,
// and a dropped slot can be taken again.
TEST(SignalCleanup, SlotsRunOutAndComeBack)
{
    ZBSignalCleanup many[40];
    int taken = 0;
    for (ZBSignalCleanup& cleanup : many)
        taken += cleanup.watch("/nonexistent/klv-slot") ? 1 : 0;
    EXPECT_GT(taken, 3);
    EXPECT_LT(taken, 40);
    ZBSignalCleanup extra;
    EXPECT_FALSE(extra.watch("/nonexistent/klv-slot"));
    many[0].drop();
    EXPECT_TRUE(extra.watch("/nonexistent/klv-slot"));
    EXPECT_TRUE(extra.watching());
}
