/*
 * Runs the file-backed input and output streams, the wide-path open function and the
 * reference-counted file holder against real files, pipes and /dev/full. The stream tests check
 * the data together with the count of bytes sent and the stored error, because callers depend on
 * all three agreeing. A stream given a FILE only borrows it, so the test calls fclose itself; a
 * stream that opened a path owns the file and closes it. Output goes through stdio buffering, so a
 * test must flush or close before it reads the file back, and a full device may show up only at
 * that point.
 */
#include "io/file_streams.h"

#include "base/ref_class.h"
#include "base/tarray.h"
#include "base/zbx.h"
#include "support/hook_guard.h"
#include "support/stream_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// The buffer allows for one wide character per UTF-8 byte, which is the worst case, plus one spare
// element so that it is never empty. The result takes its length from the returned count, not from
// a terminator.
std::wstring wide(const std::string& utf8)
{
    std::vector<wchar_t> out(utf8.size() + 1);
    int n = zbx_utf8_to_wcs(utf8.data(), static_cast<int>(utf8.size()), out.data(), static_cast<int>(out.size()));
    return std::wstring(out.data(), static_cast<size_t>(n));
}

// Each test gets a fresh directory of its own, removed afterwards.
class FileStreamTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
    // directory.
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }
    // Runs after the test body has returned, so streams local to it are already destroyed and have
    // closed the files they own.
    void TearDown() override { EXPECT_TRUE(dir_.remove()); }

    // A borrowed FILE over a new file with the given content.
    FILE* openWith(const std::string& content)
    {
        // The name is fixed, so a second call within one test reuses the same file. The caller has
        // to fclose the result.
        EXPECT_TRUE(dir_.write("data", content));
        return fopen(dir_.file("data").c_str(), "rb");
    }

    ZBTempDir dir_;
};

} // namespace

TEST_F(FileStreamTest, FopenRefusesMissingArguments)
{
    EXPECT_EQ(zbx_fopen(nullptr, L"rb"), nullptr);
    EXPECT_EQ(zbx_fopen(L"x", nullptr), nullptr);
    // Cleared first, so that ENOENT below can only come from this call and not from an earlier
    // failure.
    errno = 0;
    EXPECT_EQ(zbx_fopen(wide(dir_.file("absent")).c_str(), L"rb"), nullptr);
    EXPECT_EQ(errno, ENOENT); // left for the caller
}

TEST_F(FileStreamTest, FopenOpensTheExactUtf8Name)
{
    // Holds a two-byte and a three-byte UTF-8 character. The file is written through the wide name
    // and read back through the narrow one, so a wrong conversion would leave nothing under the
    // expected name.
    std::string name = "caf\xC3\xA9 \xE2\x82\xAC\\x.bin"; // the backslash is part of the name
    FILE* f = zbx_fopen(wide(dir_.file(name)).c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fputs("hello", f);
    fclose(f);
    EXPECT_EQ(dir_.read(name), "hello");
    // A mode longer than its stack buffer works as well.
    f = zbx_fopen(wide(dir_.file(name)).c_str(), L"rbbbbbbbbbbbbbbbbbbbbb");
    ASSERT_NE(f, nullptr);
    fclose(f);
}

TEST_F(FileStreamTest, FopenWithPathsBeyondTheStackBuffer)
{
    // Three directory levels of 100 two-byte characters: well over 512 bytes.
    std::string component;
    for (int i = 0; i < 100; ++i)
        component += "\xC3\xA9";
    std::string longDir;
    // Each level has to exist before the next can be made. One component is 200 bytes, so three of
    // them with two slashes give 602 bytes even before the directory prefix.
    for (int i = 0; i < 3; ++i) {
        longDir += (i ? "/" : "") + component;
        ASSERT_TRUE(dir_.mkdir(longDir));
    }
    std::string file = dir_.file(longDir + "/f");
    ASSERT_GT(file.size(), 600u);
    FILE* f = zbx_fopen(wide(file).c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(dir_.exists(longDir + "/f"));

    HookGuard guard;
    // A path of this length needs heap memory for its conversion. The file exists and would open,
    // so the null result can only come from the failed allocation.
    zbx_malloc_hook = zbFailingMalloc;
    EXPECT_EQ(zbx_fopen(wide(file).c_str(), L"rb"), nullptr);
}

// Seven bytes allow one read of four. The second finds only three, and a fixed-size read is all or
// nothing: it fails, zeroes the output and leaves the count at 4.
TEST_F(FileStreamTest, ShortFixedReadIsNotConsumed)
{
    FILE* f = openWith("abcdefg");
    ZBInFileStream in(f);
    unsigned char out[4];
    ASSERT_TRUE(in.read4Bytes(out));
    EXPECT_EQ(memcmp(out, "abcd", 4), 0);
    EXPECT_EQ(in.getSentBytes(), 4);
    // Filled with a nonzero value to prove that the failing read itself writes the zeroes.
    memset(out, 9, sizeof out);
    EXPECT_FALSE(in.read4Bytes(out)); // three bytes remain
    EXPECT_EQ(memcmp(out, "\0\0\0\0", 4), 0);
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_EQ(in.getSentBytes(), 4);
    fclose(f);
}

TEST_F(FileStreamTest, ReadDeliversWhatIsThereThenZeroes)
{
    FILE* f = openWith("xyz");
    ZBInFileStream in(f);
    char buffer[8];
    EXPECT_EQ(in.read(buffer, 0), 0);
    // Unlike the fixed-size reads, a general read may come up short: 3 of 8 bytes is a success and
    // sets no error. Only the next read, which gets nothing, returns -1 and records the missing
    // data.
    EXPECT_EQ(in.read(buffer, 8), 3);
    EXPECT_TRUE(in.isOK());
    memset(buffer, 'q', sizeof buffer);
    EXPECT_EQ(in.read(buffer, 8), -1);
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '\0'));
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_EQ(in.getSentBytes(), 3);
    // The length is reported as unknown even for a regular file, so callers cannot size a buffer
    // from it.
    EXPECT_EQ(in.length(), -1);
    EXPECT_EQ(in.length64(), -1);
    EXPECT_TRUE(in.cantell());
    fclose(f);
}

TEST_F(FileStreamTest, SkipSeeksAndCountsEvenPastTheEnd)
{
    FILE* f = openWith("0123456789abc");
    ZBInFileStream in(f);
    EXPECT_EQ(in.skip(0), 0);
    EXPECT_EQ(in.skip(10), 10);
    EXPECT_EQ(in.tell(), 10);
    EXPECT_EQ(in.getSentBytes(), 10);
    unsigned char c;
    ASSERT_TRUE(in.readUByte(&c));
    EXPECT_EQ(c, 'a');
    // The file has 13 bytes and the position is 11, so this lands at 21, beyond the end. Seeking
    // there is legal for a file, hence the full 10 is returned and no error is set. The count ends
    // at 10 + 1 + 10 + 5 = 26.
    EXPECT_EQ(in.skip(10), 10);
    EXPECT_EQ(in.tell64(), 21);
    EXPECT_EQ(in.skip64(5), 5);
    EXPECT_EQ(in.getSentBytes(), 26);
    EXPECT_TRUE(in.isOK());
    // Seeking does not count as consumed.
    EXPECT_TRUE(in.seek(2));
    EXPECT_EQ(in.tell(), 2);
    EXPECT_EQ(in.getSentBytes(), 26);
    EXPECT_FALSE(in.seek(-1));
    fclose(f);
}

TEST_F(FileStreamTest, PositionsBeyondThirtyTwoBits)
{
    FILE* f = openWith("x");
    ZBInFileStream in(f);
    // This is 5368709120, whose low 32 bits are 1073741824: a plausible positive position. A
    // truncated tell() could not be recognised as wrong, which is why it must return -1 instead.
    // The one-byte file is no obstacle, since seeking past the end is allowed.
    const long long far = 5LL << 30;
    ASSERT_TRUE(in.seek64(far));
    EXPECT_EQ(in.tell64(), far);
    EXPECT_EQ(in.tell(), -1); // not its low 32 bits
    fclose(f);
}

TEST_F(FileStreamTest, ReadLine)
{
    FILE* f = openWith("one\ntwo");
    ZBInFileStream in(f);
    char buffer[16];
    EXPECT_EQ(in.readLine(buffer, 0), nullptr);
    ASSERT_EQ(in.readLine(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "one\n");
    EXPECT_EQ(in.getSentBytes(), 4);
    // The size includes the terminator, so 1 leaves no room for text: the call succeeds with an
    // empty string and consumes nothing. The count therefore goes from 4 to 7 through the next
    // call alone. A size of 0 cannot hold even the terminator and gives null.
    ASSERT_EQ(in.readLine(buffer, 1), buffer);
    EXPECT_STREQ(buffer, "");
    ASSERT_EQ(in.readLine(buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "two");
    EXPECT_EQ(in.getSentBytes(), 7);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(in.readLine(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(in.getError(), kZBOSNoData);
    fclose(f);

    FILE* g = openWith("");
    ZBInFileStream earlier(g);
    // An error that is already stored must survive: reaching the end of the file may not replace
    // it with kZBOSNoData, or the first cause would be lost.
    earlier.setError(kZBOSMalformed);
    EXPECT_EQ(earlier.readLine(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(earlier.getError(), kZBOSMalformed);
    fclose(g);
}

TEST_F(FileStreamTest, ReadLineBytes)
{
    std::string longLine(600, 'L');
    // The strings with an embedded zero are built with an explicit length, because the plain
    // literal would end at the zero.
    std::string content = longLine + "\n" + "cr\r\n" + "\n" + std::string("nu\0l", 4) + "\n" +
                          std::string("ab\0cd", 5) + "\n" + "last";
    struct Expect {
        std::string line;
        ZBOSError status;
    } expected[] = {
        {longLine, kZBOSOk},                  // joined from three pieces
        {"cr\r", kZBOSOk},                    // the carriage return stays
        {"", kZBOSOk},                        // an empty line
        {std::string("nu\0l", 4), kZBOSOk},   // a zero byte does not cut
        {std::string("ab\0cd", 5), kZBOSOk},
        {"last", kZBOSNoData},                // no final line feed
        {"", kZBOSNoData},                    // nothing more
    };
    // A file has a position; a pipe (as standard input may be) has none, and
    // the lines and the count of bytes consumed must come out the same.
    for (bool pipeSource : {false, true}) {
        SCOPED_TRACE(pipeSource ? "pipe" : "file");
        FILE* f = nullptr;
        if (pipeSource) {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            // Nothing reads yet, so the 621 bytes must fit into the pipe's buffer or this write
            // would block forever.
            ASSERT_EQ(write(ends[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
            // Without this the reader would wait for more data after "last" instead of seeing the
            // end of input.
            close(ends[1]);
            f = fdopen(ends[0], "rb");
        } else {
            f = openWith(content);
        }
        ASSERT_NE(f, nullptr);
        ZBInFileStream in(f);
        size_t consumed = 0;
        for (const Expect& e : expected) {
            ZBTArray<char> line;
            in.readLineBytes(line);
            // The array may have no storage at all for an empty line, and a std::string must not
            // be built from a null pointer.
            EXPECT_EQ(std::string(line.data ? line.data : "", static_cast<size_t>(line.count)), e.line);
            EXPECT_EQ(in.getError(), e.status) << e.line;
            // The line feed is consumed but not delivered, so a complete line adds one extra byte:
            // "cr\r" counts 4. "last" has no line feed and counts just its 4.
            consumed += e.line.size() + (e.status == kZBOSOk ? 1 : 0);
            EXPECT_EQ(in.getSentBytes(), static_cast<int>(consumed)) << e.line;
        }
        fclose(f);
    }
}

TEST_F(FileStreamTest, ReadLineBytesWithoutMemory)
{
    FILE* f = openWith("a line\n");
    ZBInFileStream in(f);
    ZBTArray<char> line;
    {
        // The inner scope destroys the guard before the results are checked, so the failing hook
        // is confined to the one read.
        HookGuard guard;
        zbx_realloc_hook = zbFailingRealloc;
        in.readLineBytes(line);
    }
    // Losing the line for want of memory has a status of its own, so a caller can tell it from the
    // end of the file.
    EXPECT_EQ(line.count, 0);
    EXPECT_EQ(in.getError(), kZBOSNoMemory);
    fclose(f);
}

TEST_F(FileStreamTest, OpenByPath)
{
    ASSERT_TRUE(dir_.write("a\\b", "backslash name\n"));
    ASSERT_TRUE(dir_.write("plain", "x\xC3\xA9y\nsecond\n"));
    ZBInFileStream in;
    EXPECT_TRUE(in.open(dir_.wide("a\\b"))); // the exact name
    char line[32];
    ASSERT_EQ(in.readLine(line, sizeof line), line);
    EXPECT_STREQ(line, "backslash name\n");
    EXPECT_EQ(in.getSentBytes(), 15);

    // Opening again closes the first file and starts counting afresh.
    EXPECT_TRUE(in.open(dir_.wide("plain")));
    EXPECT_EQ(in.getSentBytes(), 0);
    // The wide variant decodes UTF-8, so the two bytes C3 A9 become the single character E9, and
    // unlike readLine it drops the line feed.
    ZBStringW first = in.readLineW();
    EXPECT_EQ(std::wstring(first.getChars()), L"x\xE9y");
    EXPECT_EQ(std::wstring(in.readLineW().getChars()), L"second");
    EXPECT_TRUE(in.isOK());
    // An empty result alone does not mean the end, since a blank line would look the same; the
    // status has to be checked.
    EXPECT_TRUE(in.readLineW().isEmpty());
    EXPECT_EQ(in.getError(), kZBOSNoData);

    ZBInFileStream missing;
    EXPECT_FALSE(missing.open(dir_.wide("absent")));
    EXPECT_TRUE(missing.isOK()); // the result tells, not the status
    unsigned char byte;
    EXPECT_FALSE(missing.readUByte(&byte));
    EXPECT_TRUE(missing.close());
}

TEST_F(FileStreamTest, OutputOpenTurnsBackslashesIntoSlashes)
{
    ASSERT_TRUE(dir_.mkdir("sub"));
    // The output stream treats backslashes as separators, while zbx_fopen and the input stream
    // above keep them as part of the name. The file therefore ends up as "made" inside "sub".
    std::string name = dir_.path() + "\\sub\\made";
    {
        ZBOutFileStream out;
        ASSERT_TRUE(out.open(ZBStringW(wide(name).c_str())));
        EXPECT_TRUE(out.write("content", 7));
        EXPECT_TRUE(out.isOK());
    } // destruction closes the owned file
    EXPECT_EQ(dir_.read("sub/made"), "content");

    ZBOutFileStream nowhere;
    EXPECT_FALSE(nowhere.open(dir_.wide("no/such/dir")));
    // Here the failed open is stored as a negative errno, unlike the input stream, whose status
    // stays OK after a failed open.
    EXPECT_EQ(nowhere.getError(), -ENOENT);
    EXPECT_FALSE(nowhere.write("x", 1));
}

TEST_F(FileStreamTest, FailedCloseOfAnOwnedFile)
{
    ZBOutFileStream out;
    ASSERT_TRUE(out.open(ZBStringW(L"/dev/full")));
    EXPECT_TRUE(out.write("abc", 3)); // buffered
    // The three bytes reach the device only when closing flushes them, so the result of close() is
    // the last chance to learn that the data was lost. The file is given up even though closing
    // failed.
    EXPECT_FALSE(out.close());
    EXPECT_EQ(out.getError(), -ENOSPC);
    EXPECT_TRUE(out.close()); // no file any more
}

TEST_F(FileStreamTest, InputWithoutFile)
{
    // A null file behaves like an empty one: reads zero the output and report missing data, while
    // positioning fails outright.
    ZBInFileStream in(nullptr);
    unsigned char out[2] = {5, 5};
    EXPECT_FALSE(in.read2Bytes(out));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_FALSE(in.seek(0));
    EXPECT_EQ(in.tell(), -1);
    EXPECT_TRUE(in.close());
}

TEST_F(FileStreamTest, CloseForgetsABorrowedFile)
{
    FILE* f = openWith("abc");
    ZBInFileStream in(f);
    // For a borrowed file close() merely drops the pointer, so a repeated call succeeds and the
    // FILE stays usable by its owner.
    EXPECT_TRUE(in.close());
    EXPECT_TRUE(in.close());
    EXPECT_EQ(fgetc(f), 'a'); // still open
    fclose(f);

    ZBOutFileStream out(stdout);
    EXPECT_TRUE(out.close());
    // F_GETFD fails on a closed descriptor, so this shows that stdout was left open.
    EXPECT_NE(fcntl(fileno(stdout), F_GETFD), -1);
    EXPECT_EQ(fflush(stdout), 0);
}

TEST_F(FileStreamTest, OutputWritesAndCounts)
{
    FILE* f = fopen(dir_.file("out").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    {
        ZBOutFileStream out(f);
        EXPECT_TRUE(out.write("hello ", 6));
        EXPECT_TRUE(out.writeUByte('w'));
        const unsigned char four[4] = {'o', 'r', 'l', 'd'};
        EXPECT_TRUE(out.write4Bytes(four));
        EXPECT_TRUE(out.write("", 0));
        EXPECT_EQ(out.getSentBytes(), 11);
        EXPECT_TRUE(out.flush());
        EXPECT_EQ(dir_.read("out"), "hello world");
        // Resetting restarts the count only; the borrowed FILE stays attached and is closed below.
        EXPECT_TRUE(out.reset());
        EXPECT_EQ(out.getSentBytes(), 0);
        EXPECT_TRUE(out.isOK());
    }
    fclose(f); // the stream only borrowed it
}

TEST_F(FileStreamTest, FailedWriteStopsEverythingAfter)
{
    FILE* f = fopen("/dev/full", "wb");
    ASSERT_NE(f, nullptr);
    ZBOutFileStream out(f);
    // One mebibyte is far more than stdio buffers, so the write reaches the device at once. A few
    // bytes would appear to succeed, as in the next test.
    std::vector<char> big(1 << 20, 'x');
    EXPECT_FALSE(out.write(big.data(), static_cast<int>(big.size())));
    EXPECT_EQ(out.getError(), -ENOSPC); // the reason, as flush and close give theirs
    EXPECT_EQ(out.getSentBytes(), 1 << 20); // counted before writing
    EXPECT_FALSE(out.write("a", 1));
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.getSentBytes(), 1 << 20); // the later write never started
    fclose(f);
}

TEST_F(FileStreamTest, FailedFlushSetsMinusErrno)
{
    FILE* f = fopen("/dev/full", "wb");
    ASSERT_NE(f, nullptr);
    ZBOutFileStream out(f);
    EXPECT_TRUE(out.write("abc", 3)); // buffered
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.getError(), -ENOSPC);
    fclose(f);
}

TEST_F(FileStreamTest, WriteAtPatchesWrittenBytesAndLaterWritesFollowTheEnd)
{
    // The file already holds bytes the stream did not write: offsets count
    // from the stream's own first byte.
    FILE* f = fopen(dir_.file("out").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // These two bytes make the stream's offset 0 equal to file offset 2. Patching at 0 must turn
    // "0000" into "LEN4" and leave "AB" alone.
    ASSERT_EQ(fwrite("AB", 1, 2, f), 2u);
    {
        ZBOutFileStream out(f);
        EXPECT_TRUE(out.write("0000body", 8)); // still in the FILE's buffer
        EXPECT_TRUE(out.writeAt(0, "LEN4", 4));
        EXPECT_TRUE(out.write("+tail", 5));
        EXPECT_TRUE(out.writeAt(12, "T", 1)); // the last byte written
        EXPECT_TRUE(out.writeAt(4, "", 0));
        // Patches replace bytes and do not add to the count: 8 + 5 = 13. Offset 12 is then the
        // final "l" of "+tail", which becomes "T".
        EXPECT_EQ(out.getSentBytes(), 13);
        EXPECT_TRUE(out.flush());
        EXPECT_TRUE(out.isOK());
    }
    fclose(f);
    EXPECT_EQ(dir_.read("out"), "ABLEN4body+taiT");
}

TEST_F(FileStreamTest, WriteAtRefusesRangesOutsideTheWrittenBytes)
{
    FILE* f = fopen(dir_.file("out").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    {
        ZBOutFileStream out(f);
        ASSERT_TRUE(out.write("abcdef", 6));
        // Six bytes are written, so a range must have a nonnegative offset and length and end at 6
        // or before. {5, 2} starts inside but ends at 7, and {INT_MAX, 1} would overflow an int if
        // offset and length were simply added.
        struct Case {
            int offset;
            int length;
        } const cases[] = {{-1, 1}, {0, -1}, {6, 1}, {5, 2}, {0, 7}, {INT_MAX, 1}};
        for (Case const& c : cases)
            EXPECT_FALSE(out.writeAt(c.offset, "zzzzzzz", c.length)) << c.offset << " " << c.length;
        EXPECT_TRUE(out.isOK()); // a refused range is the caller's mistake, not the file's
        EXPECT_TRUE(out.flush());
    }
    fclose(f);
    EXPECT_EQ(dir_.read("out"), "abcdef");
}

TEST_F(FileStreamTest, WriteAtOnAFileThatCannotSeekFails)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE* f = fdopen(fds[1], "wb");
    ASSERT_NE(f, nullptr);
    {
        ZBOutFileStream out(f);
        ASSERT_TRUE(out.write("head", 4));
        // A pipe has no position to go back to. The failure is stored, unlike a refused range, so
        // the following write is rejected too.
        EXPECT_FALSE(out.writeAt(0, "HEAD", 4));
        EXPECT_EQ(out.getError(), -ESPIPE);
        EXPECT_FALSE(out.write("more", 4)); // the stream's output is spoiled
    }
    fclose(f);
    char got[16] = {};
    // Only the first write arrives, neither patched nor followed by "more".
    EXPECT_EQ(read(fds[0], got, sizeof got), 4);
    EXPECT_EQ(std::string(got, 4), "head");
    close(fds[0]);
}

TEST(OutStreamBase, WriteAtIsRefusedByStreamsThatCannotGoBack)
{
    CollectingOutStream sink;
    ASSERT_TRUE(sink.write("abcd", 4));
    // A caller that fills in a length afterwards must check this result, because the sink keeps
    // its bytes unchanged.
    EXPECT_FALSE(sink.writeAt(0, "x", 1));
    EXPECT_EQ(std::string(sink.bytes.begin(), sink.bytes.end()), "abcd");
}

TEST_F(FileStreamTest, WriteWithoutFileFails)
{
    ZBOutFileStream out(nullptr);
    // Writing nothing and flushing nothing need no file and succeed; the first real byte gives
    // -EBADF.
    EXPECT_TRUE(out.write("", 0));
    EXPECT_TRUE(out.flush());
    EXPECT_FALSE(out.write("a", 1));
    EXPECT_EQ(out.getError(), -EBADF);
    EXPECT_TRUE(out.close());
}

TEST_F(FileStreamTest, FileHolderClosesWhatItOpened)
{
    {
        ZBRef<ZBFile> holder(new ZBFile);
        ASSERT_NE(holder.get(), nullptr);
        EXPECT_EQ(holder->file, nullptr);
        EXPECT_FALSE(holder->open(dir_.wide("no/such"), L"wb"));
        EXPECT_EQ(holder->file, nullptr);
        ASSERT_TRUE(holder->open(dir_.wide("first"), L"wb"));
        // Opening again closes the first file.
        ASSERT_TRUE(holder->open(dir_.wide("chart"), L"wb"));
        ZBRef<ZBFile> second = holder;
        // Declared after the references and so destroyed before them, which keeps the borrowed
        // FILE open for as long as the stream exists.
        ZBOutFileStream out(holder->file);
        EXPECT_TRUE(out.write("chart bytes", 11));
        // Drops one of two references. The 11 bytes are still in the stdio buffer, so an empty
        // file on disk shows that nothing was closed yet.
        holder = nullptr;
        EXPECT_EQ(dir_.read("chart"), ""); // still open through the second reference
    } // the last reference closes (and so flushes) the file
    EXPECT_EQ(dir_.read("chart"), "chart bytes");
    EXPECT_EQ(dir_.read("first"), "");
}

TEST_F(FileStreamTest, FileHolderLeavesABorrowedFileOpen)
{
    {
        ZBRef<ZBFile> holder(new ZBFile(stdout));
        EXPECT_EQ(holder->file, stdout);
        // This flag decides whether the last reference closes the file; it is false for a FILE
        // passed in from outside.
        EXPECT_FALSE(holder->owned);
    }
    EXPECT_NE(fcntl(fileno(stdout), F_GETFD), -1);
    EXPECT_EQ(fflush(stdout), 0);
}
