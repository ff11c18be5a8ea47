// Files removed by a terminating signal, which then ends the process as it
// would have without the handler. Each case runs in a forked child, which
// installs the handlers and is ended by the signal. Then the temporary file
// beside a target: its name, its rights, replacing and removing.
#include "io/signal_cleanup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/child_status.h"
#include "support/refused_call.h"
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

// Writes the text into the descriptor and closes it; true when both worked.
bool writeAndClose(int fd, std::string const& text)
{
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && ok;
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

namespace {

// A page of memory that is not there until the test provides it: a thread
// that touches it, the kernel reading a path from it included, waits until
// provide() copies the bytes in. A userfaultfd range.
class WithheldPage {
public:
    WithheldPage() : m_size(static_cast<size_t>(sysconf(_SC_PAGESIZE)))
    {
        m_fd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC));
        if (m_fd < 0)
            return;
        struct uffdio_api api = {};
        api.api = UFFD_API;
        void* page = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (ioctl(m_fd, UFFDIO_API, &api) != 0 || page == MAP_FAILED)
            return;
        struct uffdio_register range = {};
        range.range.start = reinterpret_cast<uintptr_t>(page);
        range.range.len = m_size;
        range.mode = UFFDIO_REGISTER_MODE_MISSING;
        if (ioctl(m_fd, UFFDIO_REGISTER, &range) == 0)
            m_page = static_cast<char*>(page);
    }

    // The page's address; null where such a page cannot be made.
    char* page() const { return m_page; }
    // Waits up to 20 seconds for a thread to touch the page; true when one
    // does, and waits there.
    bool touched() const
    {
        struct pollfd wait = {m_fd, POLLIN, 0};
        struct uffd_msg message;
        return poll(&wait, 1, 20000) == 1 && read(m_fd, &message, sizeof message) == sizeof message
               && message.event == UFFD_EVENT_PAGEFAULT;
    }
    // Fills the page with bytes (at most a page) and lets the waiting
    // threads on.
    bool provide(std::string const& bytes) const
    {
        std::vector<char> content(m_size, 0);
        std::copy(bytes.begin(), bytes.end(), content.begin());
        struct uffdio_copy copy = {};
        copy.dst = reinterpret_cast<uintptr_t>(m_page);
        copy.src = reinterpret_cast<uintptr_t>(content.data());
        copy.len = m_size;
        return ioctl(m_fd, UFFDIO_COPY, &copy) == 0;
    }

private:
    size_t m_size;
    int m_fd = -1;
    char* m_page = nullptr;
};

std::atomic<int> g_waiting{0};

// A thread that takes the terminating signals and otherwise only waits.
void* waitForSignals(void*)
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    g_waiting.fetch_add(1);
    for (;;)
        pause();
}

const int kNoWithheldPages = 77;

} // namespace

// A second signal that arrives while the handler is removing the files
// must not end the process first: it waits for the handler, or runs it
// again. The handler is held in the middle of its work by the registered
// path, which lies in a withheld page: the removal that reads it waits for
// the page. The first signal goes to one thread; the second, meanwhile, to
// the process, where another thread that does not hold the signals back
// takes it. Once the page is there, no file is left and the process ends by
// the signal. (With the default action back as the first signal is taken,
// the second one would end the process at once, the file left behind: the
// moment GNU timeout's second SIGTERM, sent to the process group, can hit.)
TEST(SignalCleanup, SecondSignalWhileTheFilesGoLeavesNoFile)
{
    struct Case {
        int first;
        int second;
    } const cases[] = {
        {SIGTERM, SIGTERM},
        {SIGINT, SIGINT},
        {SIGHUP, SIGHUP},
        {SIGTERM, SIGINT},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        ZBTempDir dir;
        ASSERT_TRUE(dir.write(".out.svg.a1b2c3", std::string(5000, 'x')));
        std::string temporary = dir.file(".out.svg.a1b2c3");
        Ending ending = endingOf([&] {
            alarm(30);
            zbInstallSignalCleanup();
            WithheldPage withheld;
            ZBSignalCleanup cleanup;
            if (!withheld.page())
                _exit(kNoWithheldPages);
            if (!cleanup.watch(withheld.page()))
                _exit(3);
            // This thread only watches: the two others take the signals.
            sigset_t set;
            sigemptyset(&set);
            for (int sig : {SIGTERM, SIGINT, SIGHUP})
                sigaddset(&set, sig);
            pthread_sigmask(SIG_BLOCK, &set, nullptr);
            pthread_t remover, other;
            if (pthread_create(&remover, nullptr, waitForSignals, nullptr) != 0
                || pthread_create(&other, nullptr, waitForSignals, nullptr) != 0)
                _exit(4);
            while (g_waiting.load() < 2)
                sched_yield();
            pthread_kill(remover, c.first);
            if (!withheld.touched())
                _exit(5);
            kill(getpid(), c.second);
            if (!withheld.provide(temporary))
                _exit(6);
            for (;;)
                pause();
        });
        if (ending.signal == 0 && ending.status == kNoWithheldPages)
            GTEST_SKIP() << "needs userfaultfd for pages the kernel reads";
        EXPECT_TRUE(ending.signal == c.first || ending.signal == c.second)
            << "signal " << ending.signal << ", status " << ending.status;
        EXPECT_FALSE(exists(temporary));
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
            // The old file moves aside rather than going, so that its inode
            // stays in use and the new file cannot be given the same number.
            ASSERT_EQ(rename(lock.c_str(), dir.file("old").c_str()), 0);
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

// --- Temporaries beside a target --------------------------------------------------------------------

// The rights come from the mode less the umask, or from the mode alone, and
// go with the temporary over its target.
TEST(TemporaryBeside, RightsFollowTheModeAndTheUmask)
{
    struct Case {
        mode_t mode;
        ZBTemporaryRights rights;
        mode_t umask;
        mode_t expected;
    } const cases[] = {
        {0666, kZBTemporaryLessUmask, 027, 0640},
        {0666, kZBTemporaryLessUmask, 0, 0666},
        {0644, kZBTemporaryLessUmask, 002, 0644},
        {0644, kZBTemporaryLessUmask, 077, 0600},
        {0604, kZBTemporaryExactly, 077, 0604},
        {0751, kZBTemporaryExactly, 027, 0751},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.umask));
        ZBTempDir dir;
        ASSERT_TRUE(dir.write("c.swf", "old"));
        std::string target = dir.file("c.swf");
        ZBTemporaryBeside temporary;
        mode_t before = umask(c.umask);
        int fd = temporary.create(target.c_str(), c.mode, c.rights, kZBTemporaryWholeName);
        umask(before);
        ASSERT_GE(fd, 0);
        struct stat status;
        ASSERT_EQ(fstat(fd, &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.expected);
        ASSERT_TRUE(writeAndClose(fd, "new"));
        ASSERT_TRUE(temporary.replace(target.c_str()));
        ASSERT_EQ(lstat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.expected);
    }
}

// The temporary is "." + the target's name, cut to the bytes asked for, +
// "." + this host's tag (eight hexadecimal digits) + six letters or digits,
// in the target's directory; its name reads back as such. A name too long
// for the file system makes none, and leaves nothing.
TEST(TemporaryBeside, NameHoldsTheTargetsNameOrItsStart)
{
    std::string const longName(200, 'n');
    std::string const tooLong(250, 'n');
    struct Case {
        std::string name;
        size_t nameBytes;
        std::string expectedStart; // the temporary's name before its tag; "" when none is made
    } const cases[] = {
        {"c.swf", 100, ".c.swf."},
        {"c.swf", kZBTemporaryWholeName, ".c.swf."},
        {"c.swf", 1, ".c."},
        {longName, 100, "." + longName.substr(0, 100) + "."},
        {longName, kZBTemporaryWholeName, "." + longName + "."},
        {tooLong, 100, "." + tooLong.substr(0, 100) + "."},
        {tooLong, kZBTemporaryWholeName, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name.size());
        SCOPED_TRACE(c.nameBytes);
        ZBTempDir dir;
        ASSERT_TRUE(dir.mkdir("sub"));
        std::string target = dir.file("sub/" + c.name);
        ZBTemporaryBeside temporary;
        int fd = temporary.create(target.c_str(), 0666, kZBTemporaryLessUmask, c.nameBytes);
        if (c.expectedStart.empty()) {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(temporary.path(), nullptr);
            EXPECT_EQ(dir.names("sub"), std::set<std::string>{});
            continue;
        }
        ASSERT_GE(fd, 0);
        close(fd);
        ASSERT_NE(temporary.path(), nullptr);
        std::string path = temporary.path();
        std::string directory = dir.file("sub/");
        ASSERT_EQ(path.compare(0, directory.size(), directory), 0) << path;
        std::string name = path.substr(directory.size());
        // Beside it its maker's mark.
        std::set<std::string> names = dir.names("sub");
        EXPECT_EQ(names.size(), 2u);
        EXPECT_EQ(names.count(name), 1u);
        for (std::string const& other : names) {
            if (other != name) {
                EXPECT_EQ(other.compare(0, 18, ".klvchart-writing."), 0) << other;
            }
        }
        ASSERT_EQ(name.size(), c.expectedStart.size() + 14) << name;
        EXPECT_EQ(name.compare(0, c.expectedStart.size(), c.expectedStart), 0) << name;
        for (size_t i = c.expectedStart.size(); i < name.size(); ++i) {
            bool tag = i < c.expectedStart.size() + 8;
            EXPECT_TRUE(tag ? isxdigit(static_cast<unsigned char>(name[i])) && !isupper(name[i])
                            : isalnum(static_cast<unsigned char>(name[i])))
                << name;
        }
        bool thisHost = false;
        EXPECT_EQ(zbTemporaryTargetLength(name.c_str(), name.size(), &thisHost), c.expectedStart.size() - 2);
        EXPECT_TRUE(thisHost);
    }
}

// The names that read as temporaries, with the length of their target's
// name: this host's tag and six letters or digits, another host's, six
// alone (earlier builds, and other programs' own temporaries); and names
// of another form.
TEST(TemporaryBeside, NamesReadAsTemporaries)
{
    ZBTempDir dir;
    ZBTemporaryBeside made;
    int fd = made.create(dir.file("c.svg").c_str(), 0666, kZBTemporaryLessUmask, 100);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string const own = std::string(made.path()).substr(dir.path().size() + 1);
    std::string const tag = own.substr(7, 8);
    std::string const otherTag = tag == "00000000" ? "00000001" : "00000000";
    struct Case {
        std::string name;
        size_t target; // 0: no temporary
        bool thisHost;
    } const cases[] = {
        {own, 5, true},
        {".c.svg." + tag + "Ab12Cd", 5, true},
        {".x." + tag + "zzzzzz", 1, true},
        {".c.svg." + otherTag + "Ab12Cd", 5, false},
        {".c.svg.Ab12Cd", 5, false},
        {".a.b.c." + tag + "999999", 5, true},
        {".c.svg." + tag + "Ab12C", 0, false}, // five letters after the tag
        {".c.svg.AB12CD34Ab12Cd", 0, false},   // a tag in capitals is none
        {".c.svg." + tag + "Ab-2Cd", 0, false},
        {"c.svg." + tag + "Ab12Cd", 0, false},
        {"..Ab12Cd", 0, false},
        {"." + tag + "Ab12Cd", 0, false},
        {".c.svg.Ab12C", 0, false},
    };
    for (Case const& c : cases) {
        bool thisHost = !c.thisHost;
        EXPECT_EQ(zbTemporaryTargetLength(c.name.c_str(), c.name.size(), &thisHost), c.target) << c.name;
        EXPECT_EQ(thisHost, c.thisHost) << c.name;
    }
}

namespace {

// Makes the temporary of target in a child killed outright while it writes
// it (as SIGKILL or the out-of-memory killer end a process): true when the
// child left it, with its mark.
bool leftByAKilledWriter(std::string const& target)
{
    Ending ending = endingOf([&] {
        ZBTemporaryBeside temporary;
        int fd = temporary.create(target.c_str(), 0666, kZBTemporaryLessUmask, 100);
        if (fd < 0 || write(fd, "half a chart", 12) != 12)
            _exit(3);
        raise(SIGKILL);
    });
    return ending.signal == SIGKILL;
}

// The names in a directory that are not in before.
std::set<std::string> namesAdded(ZBTempDir const& dir, std::set<std::string> const& before)
{
    std::set<std::string> added;
    for (std::string const& name : dir.names()) {
        if (before.count(name) == 0)
            added.insert(name);
    }
    return added;
}

} // namespace

// What writers killed outright left goes as the next temporary is made in
// that directory, whatever target each was for: their marks tell that they
// were killed. A temporary that a live process writes stays (its lock is
// held, also once its writer closed the descriptor it wrote with), as do
// another host's, the names other programs give their own temporaries, and
// anything but a regular file.
TEST(TemporaryBeside, WhatKilledWritersOfThisHostLeftGoesWithTheNextTemporary)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("c.svg", "old chart"));
    ZBTemporaryBeside live;
    int fd = live.create(dir.file("c.svg").c_str(), 0666, kZBTemporaryLessUmask, 100);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(writeAndClose(fd, "being written"));
    std::string const liveName = std::string(live.path()).substr(dir.path().size() + 1);
    std::string const tag = liveName.substr(7, 8);
    std::string const otherTag = tag == "00000000" ? "00000001" : "00000000";
    std::set<std::string> const kept = dir.names(); // the target, the live temporary and its mark
    ASSERT_EQ(kept.size(), 3u);

    ASSERT_TRUE(leftByAKilledWriter(dir.file("c.svg")));
    EXPECT_EQ(namesAdded(dir, kept).size(), 2u) << "a temporary and its mark";
    // The second killed writer removed what the first left, as it began.
    ASSERT_TRUE(leftByAKilledWriter(dir.file("d.png")));
    std::set<std::string> const killed = namesAdded(dir, kept);
    EXPECT_EQ(killed.size(), 2u);
    for (std::string const& name : killed)
        EXPECT_NE(name.compare(0, 7, ".c.svg."), 0) << name;
    std::set<std::string> foreign;
    for (std::string const& name : {std::string(".c.svg.Ab12Cd"), ".c.svg." + otherTag + "Ab12Cd",
                                    std::string(".notes.txt.backup"), ".klvchart-writing." + otherTag + "000000"}) {
        ASSERT_TRUE(dir.write(name, "another program's or host's"));
        foreign.insert(name);
    }
    ASSERT_TRUE(dir.mkdir(".e.svg." + tag + "Ab12Cd"));
    foreign.insert(".e.svg." + tag + "Ab12Cd");
    ASSERT_EQ(symlink(dir.file("c.svg").c_str(), dir.file(".f.svg." + tag + "Ab12Cd").c_str()), 0);
    foreign.insert(".f.svg." + tag + "Ab12Cd");

    std::set<std::string> expected = kept;
    expected.insert(foreign.begin(), foreign.end());
    ZBTemporaryBeside next;
    fd = next.create(dir.file("g.pdf").c_str(), 0666, kZBTemporaryLessUmask, 100);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(namesAdded(dir, expected).size(), 2u) << "its own temporary and mark";
    next.remove();
    EXPECT_EQ(dir.names(), expected);
    EXPECT_EQ(dir.read("c.svg"), "old chart");
    // The live one goes on to replace its target.
    EXPECT_TRUE(live.replace(dir.file("c.svg").c_str()));
    EXPECT_EQ(dir.read("c.svg"), "being written");
    std::set<std::string> after = foreign;
    after.insert("c.svg");
    EXPECT_EQ(dir.names(), after) << "its mark went with it";
}

// A directory is listed only where a mark tells that a writer was killed:
// a temporary of this host left there without one (as by a build before
// the marks) stays, however many temporaries are made beside it. Nor is a
// directory left to its own rule (the output cache's) marked or swept.
TEST(TemporaryBeside, OnlyAMarkLeftMakesTheDirectoryListed)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.mkdir("out"));
    ASSERT_TRUE(dir.mkdir("cache"));
    ZBTemporaryBeside probe;
    int fd = probe.create(dir.file("out/x").c_str(), 0666, kZBTemporaryLessUmask, 100);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string const tag = std::string(probe.path()).substr(dir.file("out/").size() + 3, 8);
    probe.remove();
    std::string const unmarked = ".c.svg." + tag + "Ab12Cd";
    ASSERT_TRUE(dir.write("out/" + unmarked, "half a chart"));
    // Made and removed, as a run's temporary is.
    auto makeOne = [&](std::string const& target) {
        ZBTemporaryBeside temporary;
        int made = temporary.create(dir.file(target).c_str(), 0666, kZBTemporaryLessUmask, 100);
        if (made >= 0)
            close(made);
        return made >= 0;
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(makeOne("out/d.svg"));
    EXPECT_EQ(dir.names("out"), std::set<std::string>{unmarked});
    ASSERT_TRUE(leftByAKilledWriter(dir.file("out/c.svg")));
    ASSERT_TRUE(makeOne("out/d.svg"));
    EXPECT_EQ(dir.names("out"), std::set<std::string>{});

    ZBTemporaryBeside::leaveToItsOwner(dir.file("cache").c_str());
    ASSERT_TRUE(leftByAKilledWriter(dir.file("cache/c.svg")));
    EXPECT_EQ(dir.names("cache").size(), 1u) << "no mark";
    ASSERT_TRUE(makeOne("cache/d.svg"));
    EXPECT_EQ(dir.names("cache").size(), 1u);
}

namespace {

// The regular files on directory's device that this process holds open
// and that no name leads to any more: a lock held on a file that a sweep
// took away. (An unnamed file linked in since is told by its count of
// names, not by the text that /proc shows for it.)
std::vector<std::string> heldButRemoved(std::string const& directory)
{
    std::vector<std::string> removed;
    struct stat place;
    DIR* descriptors = opendir("/proc/self/fd");
    if (!descriptors || stat(directory.c_str(), &place) != 0)
        return {"/proc/self/fd or the directory cannot be read"};
    while (dirent* entry = readdir(descriptors)) {
        struct stat status;
        int fd = atoi(entry->d_name);
        if (entry->d_name[0] == '.' || fd == dirfd(descriptors) || fstat(fd, &status) != 0)
            continue;
        if (S_ISREG(status.st_mode) && status.st_dev == place.st_dev && status.st_nlink == 0)
            removed.push_back("descriptor " + std::string(entry->d_name));
    }
    closedir(descriptors);
    return removed;
}

// A process that sweeps the directory over and over until it is ended: it
// leaves a mark without its lock there (as a run killed outright leaves
// one) and makes a temporary of its own beside, which finds that mark,
// removes it and sweeps. tag is this host's. Its process id; 0 when it
// cannot start.
pid_t startSweeper(ZBTempDir const& dir, std::string const& tag)
{
    fflush(nullptr);
    pid_t child = fork();
    if (child != 0)
        return child < 0 ? 0 : child;
    std::string const mark = dir.file(".klvchart-writing." + tag + "00000f");
    std::string const target = dir.file("swept.png");
    for (;;) {
        int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            close(fd);
        ZBTemporaryBeside temporary;
        fd = temporary.create(target.c_str(), 0666, kZBTemporaryLessUmask, 100);
        if (fd >= 0)
            close(fd);
    }
}

} // namespace

// A run that writes its charts one after another beside a process that
// sweeps the directory as fast as it can (as runs that found a killed run's
// mark do) loses none of its files: each temporary and each mark is locked
// from the moment it has its name, so that no sweep takes one while it is
// written, and every chart replaces its target. On the road of unnamed
// files linked in once locked, and on that of files named first where the
// system makes no unnamed file (open with O_TMPFILE refused).
TEST(TemporaryBeside, SweepsBesideAWriterTakeNoneOfItsFiles)
{
    int const kWrites = 400;
    for (bool unnamedRefused : {false, true}) {
        SCOPED_TRACE(unnamedRefused ? "named first" : "unnamed, then linked");
        ZBTempDir dir;
        std::string const target = dir.file("c.svg");
        std::string tag;
        {
            ZBTemporaryBeside probe;
            int fd = probe.create(target.c_str(), 0666, kZBTemporaryLessUmask, 100);
            ASSERT_GE(fd, 0);
            close(fd);
            tag = std::string(probe.path()).substr(target.size() + 2, 8);
        }
        pid_t sweeper = startSweeper(dir, tag);
        ASSERT_GT(sweeper, 0);
        // The writer's failures: creations refused, files of its own taken
        // away, replacements that found no temporary.
        int failures = zbStatusInChild([&] {
            if (unnamedRefused && !zbRefuseCall(SYS_openat, 2, __O_TMPFILE, __O_TMPFILE, EOPNOTSUPP))
                return 255;
            int failed = 0;
            for (int i = 0; i < kWrites; ++i) {
                ZBTemporaryBeside temporary;
                int fd = temporary.create(target.c_str(), 0666, kZBTemporaryLessUmask, 100);
                if (fd < 0 || !writeAndClose(fd, "chart " + std::to_string(i))) {
                    ++failed;
                    continue;
                }
                std::vector<std::string> removed = heldButRemoved(dir.path());
                for (std::string const& path : removed)
                    fprintf(stderr, "taken away while held: %s\n", path.c_str());
                if (!removed.empty() || !temporary.replace(target.c_str()))
                    ++failed;
            }
            return failed > 254 ? 254 : failed;
        });
        kill(sweeper, SIGKILL);
        waitpid(sweeper, nullptr, 0);
        if (failures == 255)
            GTEST_SKIP() << "this system takes no seccomp filter";
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(dir.read("c.svg"), "chart " + std::to_string(kWrites - 1));
    }
}
