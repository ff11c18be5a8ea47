/*
 * Checks the file functions that take wide or byte paths: opening, reading, writing, seeking,
 * closing and asking for a size. Each test creates what it needs in its own temporary directory,
 * often through one kind of path, and looks at it through the other. Failures must come back as a
 * null handle or -1, including positions too large for a 32-bit result and errors that appear only
 * on closing.
 */
#include "base/zbx.h"

#include "support/hook_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

// Each test works in a fresh temporary directory that is removed afterwards.
class FileAccess : public testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without its directory.
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }

    // The path of name in the directory, with name given in wide characters.
    std::wstring widePath(const std::wstring& name) const
    {
        // Each byte of the directory path becomes one wide character, which is right as long as
        // that path is ASCII. Only name may hold other characters.
        const std::string& dir = dir_.path();
        return std::wstring(dir.begin(), dir.end()) + L"/" + name;
    }

    ZBTempDir dir_;
};

} // namespace

TEST_F(FileAccess, WidePathIsEncodedAsUtf8)
{
    zbx_init();
    // These two bytes are U+00E9 in UTF-8. The file is created by its bytes, so the wide open
    // below finds it only if the path is encoded that way.
    ASSERT_TRUE(dir_.write("\xC3\xA9", "accent"));
    FILE* f = zbx_fopen_rb(widePath(L"\u00E9").c_str());
    ASSERT_NE(f, nullptr);
    char buffer[16] = {};
    // Asking for 16 bytes gives the 6 that exist; the zeroed buffer supplies the terminator for
    // the comparison below.
    EXPECT_EQ(zbx_fread(buffer, sizeof buffer, f), 6);
    EXPECT_STREQ(buffer, "accent");
    EXPECT_EQ(zbx_fclose(f), 0);

    // Written by wide path, found by its byte name.
    f = zbx_fopen_wb(widePath(L"\u20AC.txt").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(zbx_fwrite("euro", 4, f), 4);
    EXPECT_EQ(zbx_fflush(f), 0);
    EXPECT_EQ(zbx_fclose(f), 0);
    EXPECT_EQ(zbx_file_size_a(dir_.file("\xE2\x82\xAC.txt").c_str()), 4);
}

TEST_F(FileAccess, OpenFailuresGiveNull)
{
    EXPECT_EQ(zbx_fopen_rb(widePath(L"missing").c_str()), nullptr);
    EXPECT_EQ(zbx_fopen_rb_a(dir_.file("missing").c_str()), nullptr);
    EXPECT_EQ(zbx_fopen_wb(widePath(L"no/such/dir").c_str()), nullptr);
    EXPECT_EQ(zbx_fopen_wb_a(dir_.file("no/such/dir").c_str()), nullptr);
    EXPECT_EQ(zbx_fopen_rb(nullptr), nullptr);
    EXPECT_EQ(zbx_fopen_rb_a(nullptr), nullptr);

    // The file really exists, so the null and the -1 below can come only from the failed
    // allocation, not from a missing file.
    ASSERT_TRUE(dir_.write("present", "x"));
    HookGuard guard;
    zbx_malloc_hook = zbFailingMalloc; // the UTF-8 copy cannot be made
    EXPECT_EQ(zbx_fopen_rb(widePath(L"present").c_str()), nullptr);
    EXPECT_EQ(zbx_file_size(widePath(L"present").c_str()), -1);
}

TEST_F(FileAccess, FileSize)
{
    ASSERT_TRUE(dir_.write("empty", ""));
    ASSERT_TRUE(dir_.write("five", "12345"));
    EXPECT_EQ(zbx_file_size(widePath(L"empty").c_str()), 0);
    EXPECT_EQ(zbx_file_size(widePath(L"five").c_str()), 5);
    EXPECT_EQ(zbx_file_size_a(dir_.file("five").c_str()), 5);
    EXPECT_EQ(zbx_file_size(widePath(L"missing").c_str()), -1);
    EXPECT_EQ(zbx_file_size_a(dir_.file("missing").c_str()), -1);
}

TEST_F(FileAccess, PositionsBeyondInt32AreFailures)
{
    // A sparse file of 3 GiB: its size does not fit the 32-bit result.
    std::string big = dir_.file("big");
    FILE* f = zbx_fopen_wb_a(big.c_str());
    ASSERT_NE(f, nullptr);
    // The cast makes the shift happen in off_t; 3 << 30 is 3221225472, more than a 32-bit int can
    // hold.
    ASSERT_EQ(ftruncate(fileno(f), off_t(3) << 30), 0);
    // The seek itself succeeds; only reporting the position fails, since it is above 2147483647.
    EXPECT_EQ(zbx_fseek(f, 0, 2), 0);
    EXPECT_EQ(zbx_ftell(f), -1);
    EXPECT_EQ(zbx_fclose(f), 0);
    EXPECT_EQ(zbx_file_size_a(big.c_str()), -1);
    EXPECT_EQ(zbx_file_size(widePath(L"big").c_str()), -1);
}

TEST_F(FileAccess, ReadSeekAndTell)
{
    ASSERT_TRUE(dir_.write("data", "abcdefghij"));
    FILE* f = zbx_fopen_rb_a(dir_.file("data").c_str());
    ASSERT_NE(f, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(zbx_fseek(f, 2, 0), 0);
    EXPECT_EQ(zbx_fread(buffer, 3, f), 3);
    EXPECT_EQ(std::string(buffer, 3), "cde");
    // Origins are 0 for the start, 1 for the current position and 2 for the end. Seeking to 2 and
    // reading 3 bytes leaves position 5, so one more gives 6.
    EXPECT_EQ(zbx_fseek(f, 1, 1), 0);
    EXPECT_EQ(zbx_ftell(f), 6);
    EXPECT_EQ(zbx_fseek(f, -2, 2), 0);
    EXPECT_EQ(zbx_ftell(f), 8);
    EXPECT_EQ(zbx_fread(buffer, sizeof buffer, f), 2);
    EXPECT_EQ(zbx_fread(buffer, sizeof buffer, f), 0); // at the end
    EXPECT_EQ(zbx_fseek(f, -1, 0), -1);                // before the start
    EXPECT_EQ(zbx_fseek(f, 0, 3), -1);                 // no such origin
    EXPECT_EQ(zbx_fclose(f), 0);
}

TEST_F(FileAccess, CloseReportsUnwritableBufferedData)
{
    FILE* f = zbx_fopen_wb_a("/dev/full");
    if (!f)
        GTEST_SKIP() << "/dev/full is not available";
    // Writes to /dev/full fail for lack of space, but 7 bytes stay in the stream's buffer. The
    // error first shows when closing flushes them.
    EXPECT_EQ(zbx_fwrite("pending", 7, f), 7); // buffered, not yet written
    EXPECT_EQ(zbx_fclose(f), -1);
}
