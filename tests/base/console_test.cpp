/*
 * Checks how the zbx_ stream functions turn wide text into UTF-8 bytes and read such bytes back as
 * wide lines, including their results on short writes, at the end of input and without memory.
 * Output goes into a pipe, behind a FILE of its own or put under stdout or stderr, and is compared
 * once the write end is closed. Input comes from a memory stream, where each read goes on from the
 * last.
 */
#include "base/zbx.h"

#include "support/hook_guard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A pipe whose write end is a FILE; closing it yields everything written.
class PipeCapture {
public:
    PipeCapture()
    {
        int fds[2];
        if (pipe(fds) == 0) {
            readFd_ = fds[0];
            stream_ = fdopen(fds[1], "w");
        }
    }
    ~PipeCapture()
    {
        if (stream_)
            fclose(stream_);
        if (readFd_ >= 0)
            close(readFd_);
    }
    FILE* stream() const { return stream_; }
    // Closes the write end and reads what arrived (small texts fit the pipe).
    std::string finish()
    {
        // Closing flushes the buffered text and drops the write end; without it read() in drain()
        // would wait forever instead of seeing the end.
        fclose(stream_);
        stream_ = nullptr;
        return drain(readFd_);
    }
    static std::string drain(int fd)
    {
        std::string out;
        char chunk[4096];
        ssize_t n;
        while ((n = read(fd, chunk, sizeof chunk)) > 0)
            out.append(chunk, static_cast<size_t>(n));
        return out;
    }

private:
    int readFd_ = -1;
    FILE* stream_ = nullptr;
};

// Sends one of the standard descriptors into a pipe for the duration.
class StdRedirect {
public:
    StdRedirect(FILE* stream, int fd) : stream_(stream), fd_(fd)
    {
        // Text buffered before the switch goes to the old target, not into the pipe.
        fflush(stream_);
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        readFd_ = fds[0];
        saved_ = dup(fd_);
        dup2(fds[1], fd_);
        // fd_ is now the only write end, so putting the saved descriptor back over it ends the
        // pipe for drain().
        close(fds[1]);
    }
    ~StdRedirect() { restore(); }
    std::string finish()
    {
        restore();
        std::string out = PipeCapture::drain(readFd_);
        close(readFd_);
        readFd_ = -1;
        return out;
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        // Flushed while fd_ still leads to the pipe. Clearing saved_ below makes the destructor's
        // call after finish() do nothing.
        fflush(stream_);
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }
    FILE* stream_;
    int fd_;
    int saved_ = -1;
    int readFd_ = -1;
};

// A read-only stream over the given bytes.
class InputText {
public:
    explicit InputText(const std::string& bytes) : bytes_(bytes)
    {
        // The stream reads the object's own copy; the size leaves out the terminator, so reading
        // ends after the last given byte.
        stream_ = fmemopen(&bytes_[0], bytes_.size(), "r");
    }
    ~InputText()
    {
        if (stream_)
            fclose(stream_);
    }
    FILE* stream() const { return stream_; }

private:
    std::string bytes_;
    FILE* stream_ = nullptr;
};

// Null becomes a text of its own, so a failed read shows up as a mismatch.
std::wstring lineOf(wchar_t* result)
{
    return result ? std::wstring(result) : std::wstring(L"<null>");
}

} // namespace

TEST(ConsoleOutput, FputwsWritesUtf8IntoAPipe)
{
    PipeCapture pipe;
    ASSERT_NE(pipe.stream(), nullptr);
    EXPECT_EQ(zbx_fputws(L"\xE9", pipe.stream()), 0);
    EXPECT_EQ(zbx_fputws(L"", pipe.stream()), 0);
    EXPECT_EQ(zbx_fputws(L"a\x20AC\x1F600", pipe.stream()), 0);
    // The literal is split because \xA9 followed by a would be read as one longer hex escape.
    EXPECT_EQ(pipe.finish(), "\xC3\xA9"
                             "a\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(ConsoleOutput, FputwsLongTexts)
{
    PipeCapture pipe;
    std::wstring ascii(600, L'z');
    std::wstring accented(300, L'\xE9'); // 600 bytes: past the 512 on the stack
    EXPECT_EQ(zbx_fputws(ascii.c_str(), pipe.stream()), 0);
    EXPECT_EQ(zbx_fputws(accented.c_str(), pipe.stream()), 0);
    std::string expected(600, 'z');
    for (int i = 0; i < 300; ++i)
        expected += "\xC3\xA9";
    EXPECT_EQ(pipe.finish(), expected);
}

TEST(ConsoleOutput, FputwsReportsShortWritesAndNoMemory)
{
    FILE* full = fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Unbuffered, so the device's refusal reaches the call itself rather than the later fclose.
    setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(zbx_fputws(L"lost", full), -1);
    fclose(full);

    PipeCapture pipe;
    // 600 bytes don't fit the 512 on the stack, so this text needs the failing allocation; the two
    // bytes of "ok" do not.
    std::wstring longText(600, L'x');
    int result, shortResult;
    {
        HookGuard guard;
        zbx_malloc_hook = zbFailingMalloc;
        result = zbx_fputws(longText.c_str(), pipe.stream());
        shortResult = zbx_fputws(L"ok", pipe.stream());
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(shortResult, 0);
    EXPECT_EQ(pipe.finish(), "ok"); // nothing of the long text
}

TEST(ConsoleOutput, FormattedOutputToStreams)
{
    PipeCapture pipe;
    // The result counts characters, not bytes: 8 + 8 and the newline make 17, while 18 bytes
    // arrive because \xE9 takes two.
    EXPECT_EQ(zbx_fwprintf(pipe.stream(), L"ERR%03d: %s\n", 7, L"Fehler \xE9"), 17);
    EXPECT_EQ(zbx_fprintf(pipe.stream(), "%s=%.2f;", "x", 0.125), 7);
    EXPECT_EQ(zbx_fprintf(pipe.stream(), "a%cb", 0), 3); // bytes as they stand
    std::string got = pipe.finish();
    // The explicit length keeps the zero byte in the comparison: 18 + 7 + 3 = 28.
    EXPECT_EQ(got, std::string("ERR007: Fehler \xC3\xA9\nx=0.13;a\0b", 28));
}

TEST(ConsoleOutput, FormattedOutputFailureWritesNothing)
{
    PipeCapture pipe;
    int wide, narrow;
    {
        HookGuard guard;
        zbx_malloc_hook = zbFailingMalloc;
        wide = zbx_fwprintf(pipe.stream(), L"%d", 5);
        narrow = zbx_fprintf(pipe.stream(), "%d", 5);
    }
    EXPECT_LT(wide, 0);
    EXPECT_LT(narrow, 0);
    EXPECT_EQ(pipe.finish(), "");
}

TEST(ConsoleOutput, StandardOutput)
{
    StdRedirect redirect(stdout, STDOUT_FILENO);
    EXPECT_EQ(zbx_wprintf(L"%s %d\n", L"\x20AC", 1), 4);
    // 2.25 is an exact tie and rounds up to 2.3, padded with zeros to width 5; the newline makes
    // 6.
    EXPECT_EQ(zbx_printf("%05.1f\n", 2.25), 6);
    EXPECT_EQ(redirect.finish(), "\xE2\x82\xAC 1\n002.3\n");
}

TEST(ConsoleOutput, StandardError)
{
    StdRedirect redirect(stderr, STDERR_FILENO);
    zbx_eputws(L"w\xE9|");
    zbx_eputws(nullptr);
    zbx_eputs("n\xC3\xA9|");
    zbx_eputs(nullptr);
    EXPECT_EQ(redirect.finish(), "w\xC3\xA9|n\xC3\xA9|");
}

TEST(ConsoleInput, ReadsLinesInPieces)
{
    InputText input("first \xC3\xA9\nsecond\nlast");
    wchar_t buffer[1000];
    EXPECT_TRUE(lineOf(zbx_fgetws(buffer, 1000, input.stream())) == L"first \xE9\n");
    EXPECT_TRUE(lineOf(zbx_fgetws(buffer, 1000, input.stream())) == L"second\n");
    EXPECT_TRUE(lineOf(zbx_fgetws(buffer, 1000, input.stream())) == L"last");
    EXPECT_EQ(zbx_fgetws(buffer, 1000, input.stream()), nullptr);
}

TEST(ConsoleInput, LongLineSplitsAt999Bytes)
{
    InputText input(std::string(1500, 'a') + "\n");
    wchar_t buffer[1000];
    // The count limits the UTF-8 bytes of a piece, terminator included: 999 of the 1501 bytes come
    // first, then 501 letters and the newline.
    EXPECT_TRUE(lineOf(zbx_fgetws(buffer, 1000, input.stream())) == std::wstring(999, L'a'));
    EXPECT_TRUE(lineOf(zbx_fgetws(buffer, 1000, input.stream())) == std::wstring(501, L'a') + L"\n");
    EXPECT_EQ(zbx_fgetws(buffer, 1000, input.stream()), nullptr);
}

TEST(ConsoleInput, CutSequencesAtTheEndOfAPiece)
{
    wchar_t buffer[1000];
    {
        // The 999th byte is the lead byte C3: it and the terminator become
        // one question mark.
        InputText input(std::string(998, 'a') + "\xC3\xA9\n");
        EXPECT_TRUE(lineOf(zbx_fgetws(buffer, 1000, input.stream())) == std::wstring(998, L'a') + L"?");
        // The second read starts at the orphaned A9, which gives a question mark of its own.
        EXPECT_TRUE(lineOf(zbx_fgetws(buffer, 1000, input.stream())) == L"?\n");
    }
    {
        // A four-byte sequence cut after two bytes: the terminator ends it
        // as a malformed one, and its last two bytes stand alone.
        InputText input(std::string(997, 'a') + "\xF0\x9F\x98\x80");
        EXPECT_TRUE(lineOf(zbx_fgetws(buffer, 1000, input.stream())) == std::wstring(997, L'a') + L"?");
        EXPECT_TRUE(lineOf(zbx_fgetws(buffer, 1000, input.stream())) == L"??");
    }
}

TEST(ConsoleInput, SmallAndLargePieces)
{
    InputText input("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC!\n");
    wchar_t small[8];
    // 7 bytes: two whole euro signs and a cut third one.
    EXPECT_TRUE(lineOf(zbx_fgetws(small, 8, input.stream())) == L"\x20AC\x20AC?");
    EXPECT_TRUE(lineOf(zbx_fgetws(small, 8, input.stream())) == L"?" L"?!\n");

    std::string text(3000, 'b');
    InputText big(text + "\n");
    std::wstring wideBuffer(5000, L'#');
    // A larger count gives a larger piece: all 3001 bytes come in one call.
    EXPECT_TRUE(lineOf(zbx_fgetws(&wideBuffer[0], 5000, big.stream())) == std::wstring(3000, L'b') + L"\n");

    InputText none("x");
    EXPECT_EQ(zbx_fgetws(small, 0, none.stream()), nullptr);
}

TEST(ConsoleInput, NoMemoryReadsNothing)
{
    InputText input("data\n");
    std::wstring buffer(600, L'#');
    wchar_t* result;
    {
        HookGuard guard;
        zbx_malloc_hook = zbFailingMalloc;
        result = zbx_fgetws(&buffer[0], 600, input.stream());
    }
    EXPECT_EQ(result, nullptr);
    // The refused read took no bytes from the stream, so the whole line is still there once
    // allocation works again.
    EXPECT_TRUE(lineOf(zbx_fgetws(&buffer[0], 600, input.stream())) == L"data\n");
}
