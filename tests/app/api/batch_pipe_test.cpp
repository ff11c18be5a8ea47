// Batches over real pipes, as a calling process drives them: the C library's
// buffered files on both ends.
#include "app/api/batch_commands.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "app/api/batch_fixtures.h"
#include "app/api/gen_failures.h"
#include "app/cli/program_fixtures.h"
#include "io/file_streams.h"
#include "base/clock.h"
#include "io/memory_streams.h"
#include "support/fresh_process.h"

TEST(BatchPipes, VersionAndQuit)
{
    auto run = runOverPipes("1\n0\n1\n");
    EXPECT_EQ(run.first, 0);
    EXPECT_EQ(run.second, "4.1.0.0\n0\n0\n");
}

TEST(BatchPipes, AFailureEndsTheBatch)
{
    auto run = runOverPipes("76\n1\n4\nnosuch\n1\n");
    EXPECT_EQ(run.first, 1);
    EXPECT_EQ(run.second, "0\n1\nUnknown_20error_20_281_29\n");
}

TEST(BatchPipes, ANestedBatchLargerThanThePipe)
{
    std::string nested;
    for (int i = 0; i < 200000; ++i)
        nested += "1\n";
    auto run = runOverPipes("67\n" + std::to_string(nested.size()) + "\n" + nested + "1\n");
    EXPECT_EQ(run.first, 0);
    EXPECT_EQ(run.second, "0\n4.1.0.0\n0\n");
}

TEST(BatchPipes, ALongArgumentLineArrivesWhole)
{
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    std::string const line(100000, 'w');
    pid_t writer = writeFromChild(in[1], line + "\r\n1\n");
    close(in[1]);
    FILE* request = fdopen(in[0], "rb");
    {
        ZBInFileStream input(request);
        FCGCommands commands(ZBStringW(), &input, nullptr);
        ZBTArray<unsigned char> argument;
        ASSERT_TRUE(commands.readArgument(argument));
        ASSERT_EQ(argument.count, 100001);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(argument.data), 100001), line + "\r");
        int value = 0;
        EXPECT_TRUE(commands.readInt(value));
        EXPECT_EQ(value, 1);
    }
    fclose(request);
    int status = 0;
    waitpid(writer, &status, 0);
}

namespace {

// A batch whose calling process has stopped reading: with SIGPIPE back at
// its default, the batch must still run to the end of its input.
bool survivesAClosedReader()
{
    signal(SIGPIPE, SIG_DFL);
    int out[2];
    if (pipe(out) != 0)
        return false;
    close(out[0]);
    FILE* answer = fdopen(out[1], "wb");
    std::string const bytes = "1\n68\n0\n1\n2\n1\n";
    ZBInMemStream input(bytes.data(), static_cast<int>(bytes.size()));
    int result = -1;
    {
        ZBOutFileStream output(answer);
        FCGCommands commands(ZBStringW(), &input, &output);
        result = commands.run();
        if (!commands.failures->quiet)
            return false;
    }
    fclose(answer);
    return result == 0 && input.tell() == static_cast<int>(bytes.size());
}

} // namespace

TEST(BatchPipes, AClosedReaderDoesNotEndTheProcess)
{
    KLV_EXPECT_IN_FRESH_PROCESS(survivesAClosedReader());
}

namespace {

// Long enough for a sanitized program to start on a busy machine.
const double kAnswerSeconds = 20;

} // namespace

// A calling process that sends an i-form request and waits for its value,
// its own standard output still open, gets the value at once: every request
// that wrote anything is flushed after it.
TEST(BatchPipes, AnIFormAnswerReachesACallerThatKeepsWriting)
{
    ProgramBatch batch;
    ASSERT_TRUE(batch.started());
    ASSERT_TRUE(batch.send("i4\n420\ni5\n"));
    EXPECT_EQ(batch.readLine(kAnswerSeconds), "420\n");
    ASSERT_TRUE(batch.send("18\nSales 100%25\n"));
    EXPECT_EQ(batch.readLine(kAnswerSeconds), "0\n");
    ASSERT_TRUE(batch.send("i19\n"));
    EXPECT_EQ(batch.readLine(kAnswerSeconds), "Sales 100%25\n");
    // A failure in the i form ends the batch; the placeholder it wrote
    // arrives all the same (no category 5).
    ASSERT_TRUE(batch.send("i30\n5\n"));
    EXPECT_EQ(batch.readLine(kAnswerSeconds), "\n");
    EXPECT_EQ(batch.readLine(kAnswerSeconds), "");
    EXPECT_EQ(batch.wait(), 0);
}
