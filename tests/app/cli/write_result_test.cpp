// Writing a produced chart: files replaced only after a complete write,
// devices and standard output written in place, and the errors 121 and 122.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/cli/cmd_line.h"
#include "app/cli/write_result.h"
#include "io/signal_cleanup.h"
#include "io/stream.h"
#include "program_fixtures.h"
#include "support/as_other_user.h"
#include "support/child_status.h"
#include "support/refused_call.h"
#include "support/temp_dir.h"
#include "support/test_sequence.h"

namespace {

struct stat statOf(std::string const& path)
{
    struct stat status = {};
    lstat(path.c_str(), &status);
    return status;
}

std::string const kChart(70000, 'c'); // more than the C library buffers at once

// A size limit on files and the signal it raises ignored, as a server's
// limits may be; the writer then sees its writes fail.
void limitFileSize(rlim_t bytes)
{
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace

TEST(WriteResult, NewFileGetsTheRightsOfANewFile)
{
    ZBTempDir dir;
    mode_t old = umask(027);
    int result = fcGenSaveResult(dir.wide("c.swf"), kChart.data(), kChart.size());
    umask(old);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(dir.read("c.swf"), kChart);
    EXPECT_EQ(statOf(dir.file("c.swf")).st_mode & 07777, 0640u);
    EXPECT_EQ(directoryNames(dir.path()), std::set<std::string>{"c.swf"}) << "no temporary file is left";
}

TEST(WriteResult, ExistingFileIsReplacedWholeAndKeepsItsRights)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("c.swf", "old chart"));
    ASSERT_EQ(chmod(dir.file("c.swf").c_str(), 0604), 0);
    ino_t before = statOf(dir.file("c.swf")).st_ino;
    ASSERT_EQ(fcGenSaveResult(dir.wide("c.swf"), "new", 3), 0);
    EXPECT_EQ(dir.read("c.swf"), "new");
    struct stat after = statOf(dir.file("c.swf"));
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_NE(after.st_ino, before) << "a new file took the old one's place";
    EXPECT_EQ(directoryNames(dir.path()), std::set<std::string>{"c.swf"});
}

TEST(WriteResult, ZeroBytesMakeAnEmptyFile)
{
    ZBTempDir dir;
    ASSERT_EQ(fcGenSaveResult(dir.wide("empty.swf"), nullptr, 0), 0);
    EXPECT_EQ(dir.read("empty.swf"), "");
}

TEST(WriteResult, LinkedFileIsReplacedBesideItsTarget)
{
    ZBTempDir links;
    ZBTempDir targets;
    ASSERT_TRUE(targets.write("real.swf", "old"));
    ASSERT_EQ(symlink(targets.file("real.swf").c_str(), links.file("c.swf").c_str()), 0);
    ASSERT_EQ(fcGenSaveResult(links.wide("c.swf"), "new", 3), 0);
    EXPECT_TRUE(S_ISLNK(statOf(links.file("c.swf")).st_mode)) << "the link stays a link";
    EXPECT_EQ(targets.read("real.swf"), "new");
    EXPECT_EQ(directoryNames(links.path()), std::set<std::string>{"c.swf"});
    EXPECT_EQ(directoryNames(targets.path()), std::set<std::string>{"real.swf"});
}

TEST(WriteResult, DanglingLinkIsWrittenThroughInPlace)
{
    ZBTempDir dir;
    ASSERT_EQ(symlink(dir.file("made.swf").c_str(), dir.file("c.swf").c_str()), 0);
    ASSERT_EQ(fcGenSaveResult(dir.wide("c.swf"), "new", 3), 0);
    EXPECT_TRUE(S_ISLNK(statOf(dir.file("c.swf")).st_mode));
    EXPECT_EQ(dir.read("made.swf"), "new");
}

TEST(WriteResult, OutputThatCannotBeCreatedIs121)
{
    ZBTempDir dir;
    EXPECT_EQ(fcGenSaveResult(dir.wide("missing/c.swf"), "x", 1), 121);
    EXPECT_EQ(fcGenSaveResult(dir.wide(""), "x", 1), 121) << "a directory";
    EXPECT_EQ(directoryNames(dir.path()), std::set<std::string>{});
}

TEST(WriteResult, DevicesAreWrittenInPlaceAndNeverRemoved)
{
    EXPECT_EQ(fcGenSaveResult(ZBStringW(L"/dev/null"), kChart.data(), kChart.size()), 0);
    EXPECT_EQ(fcGenSaveResult(ZBStringW(L"/dev/full"), kChart.data(), kChart.size()), 122);
    // A short write that only the flush reports.
    EXPECT_EQ(fcGenSaveResult(ZBStringW(L"/dev/full"), "x", 1), 122);
    EXPECT_TRUE(S_ISCHR(statOf("/dev/full").st_mode));
    EXPECT_TRUE(S_ISCHR(statOf("/dev/null").st_mode));
}

TEST(WriteResult, PipeIsWrittenInPlace)
{
    ZBTempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // A reader on the other end, so that opening for writing returns.
    FILE* reader = nullptr;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        reader = fopen(dir.file("pipe").c_str(), "rb");
        std::string got;
        char buffer[4096];
        size_t n;
        while (reader && (n = fread(buffer, 1, sizeof buffer, reader)) > 0)
            got.append(buffer, n);
        _exit(got == kChart ? 0 : 1);
    }
    EXPECT_EQ(fcGenSaveResult(dir.wide("pipe"), kChart.data(), kChart.size()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader got every byte";
    EXPECT_TRUE(S_ISFIFO(statOf(dir.file("pipe")).st_mode));
}

TEST(WriteResult, FileSizeLimitLeavesNothingNewAndTheOldFileAsItWas)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("old.swf", "old chart"));
    struct Case {
        char const* name;
        size_t count; // beyond the C library's buffer, or within it (only the flush fails)
    };
    for (Case c : {Case{"old.swf", kChart.size()}, Case{"old.swf", 2000}, Case{"new.swf", kChart.size()}}) {
        int status = zbStatusInChild([&] {
            limitFileSize(1000);
            return fcGenSaveResult(dir.wide(c.name), kChart.data(), c.count);
        });
        EXPECT_EQ(status, 122) << c.name << " " << c.count;
    }
    EXPECT_EQ(dir.read("old.swf"), "old chart");
    EXPECT_EQ(directoryNames(dir.path()), std::set<std::string>{"old.swf"});
}

TEST(WriteResult, FailureEndsTheRunWithTheNamedError)
{
    // The dying copy must share this test's directory.
    GTEST_FLAG_SET(death_test_style, "fast");
    ZBTempDir dir;
    FCGenCmdLine record;
    EXPECT_EXIT(fcGenWriteResult(record, dir.wide("missing/c.swf"), "x", 1), testing::ExitedWithCode(121),
                "^ERR121: Unable to create file " + dir.file("missing/c.swf") + ": no such directory\n$");
    EXPECT_EXIT(fcGenWriteResult(record, ZBStringW(L"/dev/full"), "x", 1), testing::ExitedWithCode(122),
                "^ERR122: An error occurred while writting to file /dev/full: no space left on the device\n$");
    // Standard output is written in place, with the same checks.
    EXPECT_EXIT(
        {
            if (!freopen("/dev/full", "w", stdout))
                exit(9);
            fcGenWriteResult(record, ZBStringW(), kChart.data(), kChart.size());
        },
        testing::ExitedWithCode(122),
        "^ERR122: An error occurred while writting to file : no space left on the device\n$");
    EXPECT_EXIT(
        {
            if (!freopen(dir.file("stdout").c_str(), "w", stdout))
                exit(9);
            fcGenWriteResult(record, ZBStringW(), "chart", 5);
            exit(7);
        },
        testing::ExitedWithCode(7), "");
    EXPECT_EQ(dir.read("stdout"), "chart");
}

TEST(WriteResult, RightsDecideWhatMayBeReplaced)
{
    ZBTempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_TRUE(dir.mkdir("open"));
    ASSERT_TRUE(dir.mkdir("closed"));
    ASSERT_EQ(chmod(dir.file("open").c_str(), 0777), 0);
    ASSERT_TRUE(dir.write("open/readonly.swf", "kept"));
    ASSERT_EQ(chmod(dir.file("open/readonly.swf").c_str(), 0444), 0);
    ASSERT_TRUE(dir.write("closed/writable.swf", "old"));
    ASSERT_EQ(chmod(dir.file("closed/writable.swf").c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.file("closed").c_str(), 0555), 0);

    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(dir.path());
    int held = zbRunAsNobody([&] {
        // A file the user may not write is not replaced behind its back,
        // although its directory would allow it.
        // Each refusal gives the system's reason.
        int cause = 0;
        bool readOnly = fcGenSaveResult(dir.wide("open/readonly.swf"), "new", 3, &cause) == 121 && cause == EACCES;
        // Without room for a temporary file, a writable file is written in
        // place.
        bool inPlace = fcGenSaveResult(dir.wide("closed/writable.swf"), "new", 3, &cause) == 0 && cause == 0;
        bool noNewFile = fcGenSaveResult(dir.wide("closed/c.swf"), "new", 3, &cause) == 121 && cause == EACCES;
        return readOnly && inPlace && noNewFile && wcscmp(fcGenSystemCause(cause), L"permission denied") == 0;
    });
    if (held < 0)
        GTEST_SKIP() << "needs the super-user to switch to another user";
    EXPECT_EQ(held, 1);
    EXPECT_EQ(dir.read("open/readonly.swf"), "kept");
    EXPECT_EQ(dir.read("closed/writable.swf"), "new");
    EXPECT_EQ(directoryNames(dir.file("open")), std::set<std::string>{"readonly.swf"});
    chmod(dir.file("closed").c_str(), 0755);
}

namespace {

// A chart written in place and what is to stop it.
struct InPlace {
    size_t older;   // bytes of the chart the file holds before
    size_t count;   // bytes of the new chart
    rlim_t limit;   // the file size limit; RLIM_INFINITY for none
    size_t refused; // a write of exactly so many bytes finds the disk full; 0 for none
};

// Bytes of a chart, told apart by their letter and place.
std::string chartBytes(char letter, size_t count)
{
    std::string bytes(count, letter);
    for (size_t i = 0; i < count; i += 97)
        bytes[i] = static_cast<char>('0' + i % 10);
    return bytes;
}

} // namespace

// Where the directory takes no new file, a chart is written into the file
// itself, and the older chart stays until the new one can be whole: a size
// beyond the file size limit, or a full disk at the bytes beyond the older
// end (written first), fails with the older file as it was; a failure
// once the older bytes are being written over leaves the file empty (its
// directory does not let it go). Generated sizes, limits and full disks.
TEST(WriteResult, InPlaceWriteKeepsTheOlderFileUntilTheNewOneIsWhole)
{
    ZBTempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_TRUE(dir.mkdir("closed"));
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(dir.path());
    std::vector<InPlace> cases = {
        {5000, 70000, 20000, 0},    // beyond the limit
        {90000, 70000, 20000, 0},   // beyond it, the older file too
        {5000, 70000, RLIM_INFINITY, 65000}, // full at the bytes beyond the older end
        {50000, 70000, RLIM_INFINITY, 50000}, // full over the older bytes
        {90000, 70000, RLIM_INFINITY, 70000}, // full over the older bytes, a shorter chart
        {90000, 70000, 70000, 0},   // shorter, up to the limit
        {0, 3000, RLIM_INFINITY, 0},
        {3000, 0, RLIM_INFINITY, 0},
    };
    Sequence sequence{140};
    for (int i = 0; i < 24; ++i) {
        InPlace c = {static_cast<size_t>(sequence.next(150000)), static_cast<size_t>(1 + sequence.next(150000)),
                     RLIM_INFINITY, 0};
        size_t over = std::min(c.older, c.count);
        int kind = sequence.next(4);
        if (kind == 0)
            c.limit = static_cast<rlim_t>(sequence.next(200000));
        else if (kind == 1 && c.count > c.older)
            c.refused = c.count - c.older;
        else if (kind == 2 && over > 0)
            c.refused = over;
        cases.push_back(c);
    }
    for (InPlace const& c : cases) {
        SCOPED_TRACE(std::to_string(c.older) + " bytes before, " + std::to_string(c.count) + " after, limit "
                     + (c.limit == RLIM_INFINITY ? std::string("none") : std::to_string(c.limit)) + ", full at "
                     + std::to_string(c.refused));
        std::string const older = chartBytes('o', c.older);
        std::string const chart = chartBytes('n', c.count);
        ASSERT_EQ(chmod(dir.file("closed").c_str(), 0755), 0);
        ASSERT_TRUE(dir.write("closed/c.svg", older));
        ASSERT_EQ(chmod(dir.file("closed/c.svg").c_str(), 0666), 0);
        ASSERT_EQ(chmod(dir.file("closed").c_str(), 0555), 0);
        size_t over = std::min(c.older, c.count);
        bool beyondLimit = c.limit != RLIM_INFINITY && c.count > c.limit;
        bool fullBeyond = !beyondLimit && c.refused != 0 && c.count > c.older && c.refused == c.count - c.older;
        bool fullOver = !beyondLimit && !fullBeyond && c.refused != 0 && c.refused == over;
        int expected = beyondLimit || fullBeyond || fullOver ? 122 : 0;
        int expectedCause = beyondLimit ? EFBIG : fullBeyond || fullOver ? ENOSPC : 0;
        int held = zbRunAsNobody([&] {
            if (c.limit != RLIM_INFINITY)
                limitFileSize(c.limit);
            if (c.refused != 0 && !zbRefuseCall(SYS_write, 2, 0xFFFFFFFFu, static_cast<uint32_t>(c.refused), ENOSPC))
                return false;
            int cause = -1;
            int result = fcGenSaveResult(dir.wide("closed/c.svg"), chart.data(), chart.size(), &cause);
            if (result != expected || cause != expectedCause)
                fprintf(stderr, "answered %d, cause %d\n", result, cause);
            return result == expected && cause == expectedCause;
        });
        if (held < 0)
            GTEST_SKIP() << "needs the super-user to switch to another user";
        EXPECT_EQ(held, 1);
        std::string const left = dir.read("closed/c.svg");
        // Compared whole; only the sizes are shown.
        std::string const& wanted = expected == 0 ? chart : fullOver ? std::string() : older;
        EXPECT_TRUE(left == wanted) << left.size() << " bytes left, " << wanted.size() << " wanted";
        EXPECT_EQ(directoryNames(dir.file("closed")), std::set<std::string>{"c.svg"});
    }
    chmod(dir.file("closed").c_str(), 0755);
}

namespace {

// A producer that writes its text in pieces of 7 bytes and then reports
// whether the chart was made.
struct Producer {
    std::string text;
    bool made;
    int calls;
    std::string directory;          // watched while producing
    std::set<std::string> during;   // its names then
};

bool producePieces(ZBOutStreamBase& out, void* context)
{
    Producer* p = static_cast<Producer*>(context);
    ++p->calls;
    p->during = directoryNames(p->directory);
    for (size_t at = 0; at < p->text.size(); at += 7) {
        size_t n = p->text.size() - at < 7 ? p->text.size() - at : 7;
        if (!out.write(p->text.data() + at, static_cast<int>(n)))
            return false;
    }
    return p->made;
}

} // namespace

TEST(WriteResult, ProducedChartGoesStraightIntoTheReplacingFile)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("old.svg", "old chart"));
    ASSERT_EQ(chmod(dir.file("old.svg").c_str(), 0604), 0);
    struct Case {
        char const* name;
        bool made;
        int result;
    };
    for (Case c : {Case{"new.svg", true, 0}, Case{"gone.svg", false, -1}, Case{"old.svg", false, -1},
                   Case{"old.svg", true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.name << " made " << c.made);
        Producer p = {kChart, c.made, 0, dir.path(), {}};
        std::set<std::string> before = directoryNames(dir.path());
        std::string content = dir.read(c.name);
        EXPECT_EQ(fcGenProduceResult(dir.wide(c.name), producePieces, &p), c.result);
        EXPECT_EQ(p.calls, 1);
        EXPECT_EQ(p.during.size(), before.size() + 2)
            << "a temporary file takes the chart as it is produced, its mark beside it";
        EXPECT_EQ(dir.read(c.name), c.made ? kChart : content) << "a chart not made leaves the file as it was";
    }
    EXPECT_EQ(statOf(dir.file("old.svg")).st_mode & 07777, 0604u);
    EXPECT_EQ(directoryNames(dir.path()), (std::set<std::string>{"new.svg", "old.svg"})) << "no temporary file is left";
}

// A chart written in short pieces and one long one, then patched where its
// first bytes have long reached the file and where its last ones may still
// be on their way; its count as the producer saw it.
bool producePatched(ZBOutStreamBase& out, void* context)
{
    std::string* expected = static_cast<std::string*>(context);
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += std::to_string(i) + (i % 3 ? "," : ";\n");
    std::string const longPiece(100000, 'x');
    size_t const split = 123457;
    bool ok = true;
    for (size_t at = 0; at < split && ok; at += 5)
        ok = out.write(text.data() + at, static_cast<int>(std::min<size_t>(5, split - at)));
    ok = ok && out.write(longPiece.data(), static_cast<int>(longPiece.size()));
    for (size_t at = split; at < text.size() && ok; at += 3)
        ok = out.write(text.data() + at, static_cast<int>(std::min<size_t>(3, text.size() - at)));
    int sent = out.getSentBytes();
    ok = ok && sent == static_cast<int>(text.size() + longPiece.size());
    ok = ok && out.writeAt(0, "HEAD", 4) && out.writeAt(sent - 3, "END", 3) && out.writeAt(split, "<>", 2);
    // A range beyond the bytes written is refused, and spoils nothing.
    ok = ok && !out.writeAt(sent - 1, "ab", 2) && out.isOK();
    *expected = "HEAD" + text.substr(4, split - 4) + "<>" + longPiece.substr(2) + text.substr(split);
    expected->replace(expected->size() - 3, 3, "END");
    return ok;
}

TEST(WriteResult, ProducedChartIsPatchedWhereverItsBytesAre)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("c.swf", "older"));
    std::string expected;
    EXPECT_EQ(fcGenProduceResult(dir.wide("c.swf"), producePatched, &expected), 0);
    ASSERT_GT(expected.size(), 400000u);
    EXPECT_TRUE(dir.read("c.swf") == expected);
    EXPECT_EQ(directoryNames(dir.path()), std::set<std::string>{"c.swf"});
}

TEST(WriteResult, ProducedChartGoesThroughMemoryWhereNoFileIsReplaced)
{
    ZBTempDir dir;
    struct Case {
        std::wstring name;
        bool made;
        int result;
    };
    for (Case c : {Case{L"/dev/null", true, 0}, Case{L"/dev/full", true, 122}, Case{L"/dev/null", false, -1},
                   Case{dir.wide("missing/c.svg").getChars(), true, 121},
                   Case{dir.wide("missing/c.svg").getChars(), false, -1}}) {
        SCOPED_TRACE(testing::Message() << c.name.c_str() << " made " << c.made);
        Producer p = {kChart, c.made, 0, dir.path(), {}};
        EXPECT_EQ(fcGenProduceResult(ZBStringW(c.name.c_str()), producePieces, &p), c.result);
        EXPECT_EQ(p.calls, 1);
        EXPECT_EQ(p.during, std::set<std::string>{}) << "no temporary file";
    }
    EXPECT_EQ(directoryNames(dir.path()), std::set<std::string>{});
}

TEST(WriteResult, ProducedChartThatCannotBeWrittenLeavesTheOldFile)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("old.svg", "old chart"));
    int status = zbStatusInChild([&] {
        limitFileSize(1000);
        Producer p = {kChart, true, 0, dir.path(), {}};
        return fcGenProduceResult(dir.wide("old.svg"), producePieces, &p);
    });
    EXPECT_EQ(status, 122);
    EXPECT_EQ(dir.read("old.svg"), "old chart");
    EXPECT_EQ(directoryNames(dir.path()), std::set<std::string>{"old.svg"});
}

// --- Signals ---------------------------------------------------------------------------------------

namespace {

// A producer that writes half of its chart, has a terminating signal
// arrive, and would write the rest.
struct Interrupted {
    int signal;
    std::string directory;
    std::set<std::string> during; // the directory's names when the signal came
};

bool produceInterrupted(ZBOutStreamBase& out, void* context)
{
    Interrupted* p = static_cast<Interrupted*>(context);
    if (!out.write(kChart.data(), static_cast<int>(kChart.size() / 2)) || !out.flush())
        return false;
    p->during = directoryNames(p->directory);
    zbWriteTestFile(p->directory + "/../during", std::to_string(p->during.size()));
    raise(p->signal);
    return out.write(kChart.data() + kChart.size() / 2, static_cast<int>(kChart.size() - kChart.size() / 2));
}

} // namespace

// A run ended by a terminating signal while its chart goes into the
// temporary file removes it and its mark, and ends as that signal ends a
// process.
TEST(WriteResult, TerminatingSignalRemovesTheTemporaryFile)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        ZBTempDir top;
        ASSERT_TRUE(top.mkdir("out"));
        ASSERT_TRUE(top.write("out/old.svg", "old chart"));
        fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            zbInstallSignalCleanup();
            Interrupted p = {sig, top.file("out"), {}};
            fcGenProduceResult(top.wide("out/old.svg"), produceInterrupted, &p);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        EXPECT_EQ(top.read("during"), "3") << "the temporary file and its mark were there";
        EXPECT_EQ(directoryNames(top.file("out")), std::set<std::string>{"old.svg"});
        EXPECT_EQ(top.read("out/old.svg"), "old chart");
    }
}

namespace {

// A line chart's data: one series of count values.
std::string lineData(int count)
{
    std::string categories = "Series";
    std::string values = "S";
    for (int i = 0; i < count; ++i) {
        categories += ";p" + std::to_string(i);
        values += ";" + std::to_string((i * 7919) % 1000);
    }
    return categories + "\n" + values + "\n";
}

} // namespace

// Beyond the file size limit a run ends with 122, as on a full disk, and
// leaves no temporary file, in every format: the signal that the limit
// raises is ignored by the program itself.
TEST(ProgramSignals, FileSizeLimitEndsTheRunWith122)
{
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    ASSERT_TRUE(work.write("data.txt", lineData(2000)));
    for (char const* format : {"swf", "png", "jpg", "svg", "pdf"}) {
        SCOPED_TRACE(format);
        std::string name = std::string("big.") + format;
        ASSERT_TRUE(work.write(name, "older chart"));
        ProgramRun run;
        run.home = home.path();
        run.limits = "ulimit -f 8";
        run.args = {work.file("data.txt"), "-s", std::string(KLV_SOURCE_DIR) + "/samples/line.kcs", "-f",
                    format, "-o", work.file(name)};
        ZBCommandResult result = zbRunProgram(run);
        EXPECT_EQ(result.status, 122) << result.err;
        EXPECT_EQ(result.err,
                  "ERR122: An error occurred while writting to file " + work.file(name)
                      + ": file size limit reached\n");
        EXPECT_EQ(work.read(name), "older chart");
    }
    EXPECT_EQ(directoryNames(work.path()), (std::set<std::string>{"data.txt", "big.swf", "big.png", "big.jpg", "big.svg",
                                                            "big.pdf"}));
}

// A chart that must be written in place (a file every user may write, in
// a directory that takes no new file) and passes the file size limit
// leaves the older chart as it was, on every road that writes a named
// output: the command line's -o (122), a batch's ExportAsFile (23) and the
// copy of a cached chart to -o; in the formats that are written whole
// after they are made (SVG document, PDF) and the movie.
TEST(ProgramSignals, ChartWrittenInPlaceBeyondTheSizeLimitLeavesTheOlderChart)
{
    NobodyInstall home;
    ASSERT_TRUE(home.ok());
    if (!home.problem().empty())
        GTEST_SKIP() << home.problem();
    ZBTempDir work;
    ASSERT_EQ(chmod(work.path().c_str(), 0755), 0);
    ASSERT_TRUE(work.write("data.txt", lineData(2000)));
    ASSERT_TRUE(zbCopyTestFile(std::string(KLV_SOURCE_DIR) + "/samples/line.kcs", work, "line.kcs", 0644));
    ASSERT_TRUE(work.mkdir("closed") && work.mkdir("www"));
    ASSERT_EQ(chmod(work.file("www").c_str(), 0777), 0);
    ZB_SKIP_WHERE_NOBODY_CANNOT_REACH(work.file("data.txt"));
    auto asNobody = [&](std::vector<std::string> const& args, std::string const& limits, std::string const& input) {
        ProgramRun run;
        run.home = home.path();
        run.program = home.words()[0];
        run.args.assign(home.words().begin() + 1, home.words().end());
        run.args.insert(run.args.end(), args.begin(), args.end());
        run.limits = limits;
        if (!input.empty())
            run.input = input;
        return zbRunProgram(run);
    };
    std::string const limit = "ulimit -f 8";
    for (char const* format : {"svg", "pdf", "swf"}) {
        SCOPED_TRACE(format);
        std::string const output = work.file(std::string("closed/c.") + format);
        std::vector<std::string> const chart = {work.file("data.txt"), "-s", work.file("line.kcs"), "-f", format};
        auto older = [&] {
            ASSERT_EQ(chmod(work.file("closed").c_str(), 0755), 0);
            ASSERT_TRUE(work.write(std::string("closed/c.") + format, "older chart"));
            ASSERT_EQ(chmod(output.c_str(), 0666), 0);
            ASSERT_EQ(chmod(work.file("closed").c_str(), 0555), 0);
        };
        older();
        std::vector<std::string> args = chart;
        args.insert(args.end(), {"-o", output});
        ZBCommandResult result = asNobody(args, limit, "");
        EXPECT_EQ(result.status, 122) << result.err;
        EXPECT_EQ(result.err, "ERR122: An error occurred while writting to file " + output
                                  + ": file size limit reached\n");
        EXPECT_EQ(work.read(std::string("closed/c.") + format), "older chart") << "-o";

        ASSERT_TRUE(work.write("batch.txt", "2\n" + work.file("line.kcs") + "\n52\n" + format + "\n26\n"
                                                + work.file("data.txt") + "\n0\n1\n1\n56\n" + output + "\n0\n"));
        ASSERT_EQ(chmod(work.file("batch.txt").c_str(), 0644), 0);
        result = asNobody({"-int"}, limit, work.file("batch.txt"));
        EXPECT_NE(result.out.find("23"), std::string::npos) << result.out;
        EXPECT_EQ(work.read(std::string("closed/c.") + format), "older chart") << "ExportAsFile";

        // Cached first without the limit; then copied to -o under it.
        args = chart;
        args.insert(args.end(), {"--doc-root", work.file("www"), "--use-cache", "-o", output});
        result = asNobody(args, "", "");
        ASSERT_EQ(result.status, 0) << result.err;
        older();
        result = asNobody(args, limit, "");
        EXPECT_EQ(result.status, 122) << result.err;
        EXPECT_EQ(work.read(std::string("closed/c.") + format), "older chart") << "--use-cache -o";
    }
    EXPECT_EQ(directoryNames(work.file("closed")), (std::set<std::string>{"c.svg", "c.pdf", "c.swf"}));
    chmod(work.file("closed").c_str(), 0755);
}

namespace {

// Whether this process may trace a child of its own: a container may
// refuse it.
bool canTraceChildren()
{
    static int can = -1;
    if (can >= 0)
        return can == 1;
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(1);
        raise(SIGSTOP);
        _exit(0);
    }
    int status = 0;
    can = child > 0 && waitpid(child, &status, 0) == child && WIFSTOPPED(status) ? 1 : 0;
    if (child > 0 && can == 1) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    return can == 1;
}

// Starts the program on args with home as its installation, standard input
// from input (none when empty), traced by this process: it stops as it
// begins. Its process id, 0 when it cannot start.
pid_t startProgram(std::string const& home, std::vector<std::string> const& args, std::string const& input = "")
{
    fflush(nullptr);
    pid_t child = fork();
    if (child != 0)
        return child < 0 ? 0 : child;
    setenv("KELVO_CHART_HOME", home.c_str(), 1);
    if (!input.empty() && !freopen(input.c_str(), "rb", stdin))
        _exit(126);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
        _exit(125);
    std::vector<char*> argv = {const_cast<char*>(KLV_PROGRAM_PATH)};
    for (std::string const& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(KLV_PROGRAM_PATH, argv.data());
    _exit(127);
}

// The hidden names of a directory: temporaries beside its files.
std::set<std::string> hiddenNames(std::string const& directory)
{
    std::set<std::string> hidden;
    for (std::string const& name : directoryNames(directory)) {
        if (name[0] == '.')
            hidden.insert(name);
    }
    return hidden;
}

// Runs the traced child one system call at a time until ready() holds,
// asked while the child stands still at a call's entry or exit, so that
// however busy the machine is, the signal comes at the first point where
// ready() holds (a timed watch misses a temporary that lives a few
// milliseconds). Then sends sig, lets the child go with it and waits for
// its end: whether ready() held, and whether sig ended the child.
template <class Ready>
std::pair<bool, bool> signalWhen(pid_t child, Ready ready, int sig)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
        return {false, false};
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool seen = false;
    while (!(seen = ready())) {
        // A signal of its own that stopped the child goes on to it.
        int pass = WSTOPSIG(status) == (SIGTRAP | 0x80) || WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        if (ptrace(PTRACE_SYSCALL, child, nullptr, pass) != 0 || waitpid(child, &status, 0) != child
            || !WIFSTOPPED(status))
            break;
    }
    if (WIFSTOPPED(status)) {
        kill(child, sig);
        ptrace(PTRACE_CONT, child, nullptr, 0);
        // The stopped child takes the signal as it goes on: it stops once
        // more as the signal comes, and goes untraced with it.
        while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
            int pass = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
            ptrace(pass == sig ? PTRACE_DETACH : PTRACE_CONT, child, nullptr, pass);
        }
    }
    bool ended = WIFSIGNALED(status) && WTERMSIG(status) == sig;
    return {seen, ended};
}

} // namespace

// A web server's timeout ends a slow run with SIGTERM while its chart goes
// into the temporary file: the run removes it and its mark and ends with
// the signal.
TEST(ProgramSignals, TerminatedRunLeavesNoTemporaryFile)
{
    if (!canTraceChildren())
        GTEST_SKIP() << "this process may not trace its children here";
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    ASSERT_TRUE(work.mkdir("out"));
    ASSERT_TRUE(work.write("data.txt", lineData(20000)));
    std::string style = std::string(KLV_SOURCE_DIR) + "/samples/line.kcs";
    for (char const* format : {"svg", "swf"}) {
        SCOPED_TRACE(format);
        std::string output = work.file(std::string("out/c.") + format);
        pid_t child = startProgram(home.path(), {work.file("data.txt"), "-s", style, "-f", format, "-o", output});
        ASSERT_GT(child, 0);
        std::pair<bool, bool> ended =
            signalWhen(child, [&] { return directoryNames(work.file("out")).size() == 2; }, SIGTERM);
        EXPECT_TRUE(ended.first) << "the temporary file and its mark appear while the chart is made";
        EXPECT_TRUE(ended.second) << "the signal ends the run";
        EXPECT_EQ(directoryNames(work.file("out")), std::set<std::string>{});
    }
}


// A run killed outright (SIGKILL, as the out-of-memory killer ends one)
// while its chart goes into the temporary beside its output, the command
// line's -o and a batch's ExportAsFile of an SVG document alike, leaves that
// temporary with part of the chart; the next run that writes in that
// directory removes it, whatever it writes there (the batch killed after
// the command line, then a small picture). A temporary that another
// running process writes there stays, and so does a file of another
// program named like a temporary.
TEST(ProgramSignals, WhatAKilledRunLeftGoesWithTheNextRunBeside)
{
    if (!canTraceChildren())
        GTEST_SKIP() << "this process may not trace its children here";
    TestInstall home;
    ASSERT_TRUE(home.ok());
    ZBTempDir work;
    ASSERT_TRUE(work.mkdir("out"));
    ASSERT_TRUE(work.write("data.txt", lineData(20000)));
    ASSERT_TRUE(work.write("out/c.svg", "older chart"));
    std::string const style = std::string(KLV_SOURCE_DIR) + "/samples/line.kcs";
    std::string const output = work.file("out/c.svg");
    ASSERT_TRUE(work.write("batch.txt", "2\n" + style + "\n52\nsvg\n26\n" + work.file("data.txt")
                                            + "\n0\n1\n1\n56\n" + output + "\n0\n"));
    struct Killed {
        char const* what;
        std::vector<std::string> args;
        std::string input;
    } const runs[] = {
        {"the command line's -o", {work.file("data.txt"), "-s", style, "-f", "svg", "-o", output}, ""},
        {"a batch's ExportAsFile", {"-int"}, work.file("batch.txt")},
    };
    // Another process writing beside them meanwhile (its temporary and
    // its mark), and another program's file.
    ZBTemporaryBeside live;
    int fd = live.create(output.c_str(), 0666, kZBTemporaryLessUmask, 100);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(work.write("out/.c.svg.Ab12Cd", "another program's"));
    std::set<std::string> const others = hiddenNames(work.file("out"));
    ASSERT_EQ(others.size(), 3u);

    std::set<std::string> left;
    for (Killed const& run : runs) {
        SCOPED_TRACE(run.what);
        pid_t child = startProgram(home.path(), run.args, run.input);
        ASSERT_GT(child, 0);
        // Killed once the temporary holds part of the chart.
        auto written = [&] {
            for (std::string const& name : hiddenNames(work.file("out"))) {
                if (others.count(name) == 0 && left.count(name) == 0
                    && statOf(work.file("out/" + name)).st_size > 0)
                    return true;
            }
            return false;
        };
        std::pair<bool, bool> ended = signalWhen(child, written, SIGKILL);
        EXPECT_TRUE(ended.first) << "the temporary file fills while the chart is made";
        EXPECT_TRUE(ended.second) << "SIGKILL ends the run";
        // Its own temporary and mark (which may take the number of the mark
        // before), and no longer the temporary the run before left: this
        // run removed it as it began to write.
        std::set<std::string> now;
        for (std::string const& name : hiddenNames(work.file("out"))) {
            if (others.count(name) == 0)
                now.insert(name);
        }
        EXPECT_EQ(now.size(), 2u);
        for (std::string const& name : left) {
            if (name.compare(0, 7, ".c.svg.") == 0) {
                EXPECT_EQ(now.count(name), 0u) << name;
            }
        }
        left = now;
    }
    EXPECT_EQ(work.read("out/c.svg"), "older chart");

    ProgramRun next;
    next.home = home.path();
    next.args = {work.file("data.txt"), "-s", style, "--width", "160", "--height", "120", "-o",
                 work.file("out/small.png")};
    ZBCommandResult result = zbRunProgram(next);
    EXPECT_EQ(result.status, 0) << result.err;
    std::set<std::string> expected = others;
    expected.insert({"c.svg", "small.png"});
    EXPECT_EQ(directoryNames(work.file("out")), expected);
    EXPECT_EQ(work.read("out/c.svg"), "older chart");
}
