// Batch lines are read whole: a request, boolean, number or text line of any
// length, whatever carriage returns and zero bytes it holds, ends at its own
// line feed, so the line after it is always the next request or argument. A
// request or boolean line longer than its limit is answered as the malformed
// line it is. Transcripts run over memory and over real pipes and are
// checked answer by answer.
#include "app/api/batch_commands.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <string>
#include <vector>

#include "app/api/batch_fixtures.h"

namespace {

std::string const kVersion = "4.1.0.0";

// What a batch answers to a command that fails without a failure of its own.
std::vector<std::string> const kUnknown1 = {"1", "Unknown error (1)"};
// The failure of a blob count beyond 2147483647.
std::vector<std::string> const kBlobCount = {"1", "Blob count out of range: a blob holds at most 2147483647 bytes"};

// The most bytes a request or boolean line holds before its line feed.
constexpr int kShortLine = 18;

struct Transcript {
    std::string input;
    std::vector<std::string> answers; // the lines answered, without their line feeds
};

// The answer lines of out; bytes after the last line feed come as a line of
// their own behind a marker, so that they cannot pass for a whole line.
std::vector<std::string> answerLines(std::string const& out)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t feed; (feed = out.find('\n', start)) != std::string::npos; start = feed + 1)
        lines.push_back(out.substr(start, feed - start));
    if (start < out.size())
        lines.push_back("<no line feed>" + out.substr(start));
    return lines;
}

// The line lengths tried: every one around the limit of request and boolean
// lines, and around the pieces in which long lines are read.
std::vector<int> lineLengths()
{
    std::vector<int> lengths;
    for (int n = 0; n <= 24; ++n)
        lengths.push_back(n);
    for (int n : {1022, 1023, 1024, 1025, 1026, 2047, 2048, 2049})
        lengths.push_back(n);
    return lengths;
}

std::string repeat(int count, char c)
{
    return count > 0 ? std::string(static_cast<size_t>(count), c) : std::string();
}

std::string zeroByte()
{
    return std::string(1, '\0');
}

std::vector<std::string> join(std::vector<std::string> a, std::vector<std::string> const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs every transcript over a memory stream and over a pipe.
void checkTranscripts(std::vector<Transcript> const& transcripts)
{
    for (Transcript const& t : transcripts) {
        SCOPED_TRACE(testing::PrintToString(t.input.size() > 64 ? t.input.substr(0, 64) + "..." : t.input) +
                     " (" + std::to_string(t.input.size()) + " bytes)");
        MemoryBatch batch(t.input);
        batch.run();
        EXPECT_EQ(answerLines(batch.out()), t.answers) << "over memory";
        auto piped = runOverPipes(t.input);
        EXPECT_EQ(answerLines(piped.second), t.answers) << "over a pipe";
    }
}

} // namespace

TEST(BatchLines, RequestLines)
{
    // GetVersion and Quit after each request line tell whether the line was
    // taken as a request and whether reading went on at the next line.
    std::vector<std::string> const after = {kVersion, "0", "0"};
    std::vector<Transcript> transcripts;
    for (int n : lineLengths()) {
        // A line that fits is answered, then the next lines; one that does
        // not ends the batch without a reply.
        bool fits = n <= kShortLine;
        std::vector<std::string> const version = fits ? join({kVersion, "0"}, after) : std::vector<std::string>{};
        std::vector<std::string> const iVersion = fits ? join({kVersion}, after) : std::vector<std::string>{};
        // GetVersion with leading zeros
        if (n >= 1)
            transcripts.push_back({repeat(n - 1, '0') + "1\n1\n0\n", version});
        // the i form, answered without a status line
        if (n >= 2)
            transcripts.push_back({"i" + repeat(n - 2, '0') + "1\n1\n0\n", iVersion});
        // a carriage return before the line feed counts as a byte of the line
        if (n >= 2)
            transcripts.push_back({repeat(n - 2, '0') + "1\r\n1\n0\n", version});
        // a carriage return may only come right before the line feed: a
        // line with bytes after it is no request
        if (n >= 3)
            transcripts.push_back({"1\r" + repeat(n - 2, '1') + "\n1\n0\n", {}});
        // a zero byte is no end of a request
        if (n >= 2)
            transcripts.push_back({"1" + zeroByte() + repeat(n - 2, '0') + "\n1\n0\n", {}});
        // Lines that are no request end the batch.
        transcripts.push_back({repeat(n, 'X') + "\n1\n0\n", {}});
    }
    checkTranscripts(transcripts);
}

TEST(BatchLines, BooleanLines)
{
    // SetCompressed with the line, then IsCompressed and Quit.
    auto set = [](bool value) {
        return std::vector<std::string>{"0", value ? "1" : "0", "0", "0"};
    };
    std::vector<Transcript> transcripts;
    for (int n : lineLengths()) {
        bool fits = n <= kShortLine;
        auto answer = [&](bool value) { return fits ? set(value) : kUnknown1; };
        std::string const probe = "\n9\n0\n";
        transcripts.push_back({"8\n" + repeat(n, '0') + probe, answer(n == 0)});
        // A value that ends in a request number: a cut line would hand it on.
        if (n >= 2)
            transcripts.push_back({"8\nt" + repeat(n - 2, 'X') + "1" + probe, answer(true)});
        if (n >= 2)
            transcripts.push_back({"8\n0" + repeat(n - 2, 'X') + "\r" + probe, answer(false)});
        if (n >= 1) {
            transcripts.push_back({"8\n0" + repeat(n - 1, '\0') + probe, answer(false)});
            transcripts.push_back({"8\n" + zeroByte() + repeat(n - 1, '0') + probe, answer(true)});
        }
        // Under the quiet flag a failed command is acknowledged and the batch
        // goes on: at the next line, never inside the cut one.
        if (n >= 1) {
            transcripts.push_back({"68\n0\n8\n" + repeat(n - 1, 'X') + "1\n1\n0\n",
                                   {"0", "0", kVersion, "0", "0"}});
        }
    }
    // The lines that used to add requests of their own.
    transcripts.push_back({"8\ntrueXXXXXXXXXXXXXXX1\n0\n", kUnknown1});
    transcripts.push_back({"65\n" + repeat(19, '0') + "18\nInjected\n19\n0\n", kUnknown1});
    // The end of the input: no boolean at all, or a last line without its
    // line feed.
    transcripts.push_back({"8\n", kUnknown1});
    transcripts.push_back({"8\n0", {"0"}});
    transcripts.push_back({"8\n" + repeat(kShortLine + 1, '0'), kUnknown1});
    checkTranscripts(transcripts);
}

TEST(BatchLines, NumberLines)
{
    // SetWidth with the line, then GetWidth and Quit.
    std::vector<std::string> const width300 = {"0", "300", "0", "0"};
    std::string const probe = "\n5\n0\n";
    std::vector<Transcript> transcripts;
    for (int n : lineLengths()) {
        if (n >= 3) {
            transcripts.push_back({"4\n" + repeat(n - 3, '0') + "300" + probe, width300});
            transcripts.push_back({"4\n" + repeat(n - 3, ' ') + "300" + probe, width300});
        }
        if (n >= 4) {
            transcripts.push_back({"4\n300\r" + repeat(n - 4, '9') + probe, width300});
            // The value ends at a zero byte: the digits after it are no part
            // of the number, and the line still ends at its line feed.
            transcripts.push_back({"4\n300" + zeroByte() + repeat(n - 4, '9') + probe, width300});
        }
        if (n >= 1)
            transcripts.push_back({"4\n" + zeroByte() + repeat(n - 1, '7') + probe, kUnknown1});
    }
    checkTranscripts(transcripts);
}

TEST(BatchLines, TextLines)
{
    // SetTitle with the line, then GetTitle and Quit.
    auto title = [](std::string const& text) { return std::vector<std::string>{"0", text, "0", "0"}; };
    std::string const probe = "\n19\n0\n";
    std::vector<Transcript> transcripts;
    for (int n : lineLengths()) {
        transcripts.push_back({"18\n" + repeat(n, 'T') + probe, title(repeat(n, 'T'))});
        if (n >= 1)
            transcripts.push_back({"18\n" + repeat(n - 1, 'T') + "\r" + probe, title(repeat(n - 1, 'T') + "%0D")});
        if (n >= 1) {
            std::string const line = repeat(n / 2, 'T') + zeroByte() + repeat(n - 1 - n / 2, '1');
            transcripts.push_back({"18\n" + line + probe, title(repeat(n / 2, 'T'))});
        }
    }
    checkTranscripts(transcripts);
}

namespace {

// The kinds of argument a command reads.
enum class Arg { Int, Double, Bool, Text, Raw, Array, Blob };

// A command with arguments: its number, its arguments in order and the
// placeholder of its value line when it has one.
struct ArgumentRow {
    int number;
    std::vector<Arg> args;
    char const* placeholder; // null: no value line
};

// Every command that reads arguments, as a client sends them.
std::vector<ArgumentRow> const kArgumentRows = {
    {2, {Arg::Text}, nullptr},
    {3, {Arg::Raw}, nullptr},
    {4, {Arg::Int}, nullptr},
    {6, {Arg::Int}, nullptr},
    {8, {Arg::Bool}, nullptr},
    {10, {Arg::Bool}, nullptr},
    {12, {Arg::Int}, nullptr},
    {14, {Arg::Bool}, nullptr},
    {16, {Arg::Bool}, nullptr},
    {18, {Arg::Text}, nullptr},
    {20, {Arg::Text}, nullptr},
    {22, {Arg::Text, Arg::Bool}, nullptr},
    {24, {Arg::Int, Arg::Text}, nullptr},
    {25, {Arg::Bool}, nullptr},
    {26, {Arg::Text, Arg::Bool, Arg::Bool, Arg::Bool}, nullptr},
    {27, {Arg::Text}, nullptr},
    {28, {Arg::Array}, nullptr},
    {29, {Arg::Int, Arg::Text}, nullptr},
    {30, {Arg::Int}, ""},
    {33, {Arg::Text}, nullptr},
    {34, {Arg::Array}, nullptr},
    {35, {Arg::Int, Arg::Text}, nullptr},
    {36, {Arg::Int}, ""},
    {39, {Arg::Int, Arg::Text}, nullptr},
    {40, {Arg::Int, Arg::Array}, nullptr},
    {41, {Arg::Int, Arg::Text}, nullptr},
    {42, {Arg::Int, Arg::Array}, nullptr},
    {43, {Arg::Int, Arg::Text}, nullptr},
    {44, {Arg::Int, Arg::Int}, "0"},
    {45, {Arg::Int, Arg::Int}, "0"},
    {46, {Arg::Int, Arg::Double}, nullptr},
    {47, {Arg::Int, Arg::Double}, nullptr},
    {48, {Arg::Int, Arg::Double}, nullptr},
    {49, {Arg::Int}, nullptr},
    {50, {Arg::Int, Arg::Text}, nullptr},
    {51, {Arg::Int}, ""},
    {52, {Arg::Text}, nullptr},
    {53, {Arg::Int}, nullptr},
    {54, {Arg::Int}, nullptr},
    {56, {Arg::Text}, nullptr},
    {57, {Arg::Text}, nullptr},
    {62, {Arg::Text}, nullptr},
    {63, {Arg::Text}, nullptr},
    {64, {Arg::Int}, nullptr},
    {65, {Arg::Bool}, nullptr},
    {66, {Arg::Text}, nullptr},
    {67, {Arg::Blob}, nullptr},
    {68, {Arg::Int}, nullptr},
    {69, {Arg::Int, Arg::Text}, nullptr},
    {70, {Arg::Int, Arg::Array}, nullptr},
    {71, {Arg::Int, Arg::Int}, "0"},
    {72, {Arg::Int, Arg::Text}, nullptr},
    {73, {Arg::Int, Arg::Int, Arg::Text}, nullptr},
    {74, {Arg::Int, Arg::Text}, nullptr},
    {75, {Arg::Text}, nullptr},
    {76, {Arg::Bool}, nullptr},
};

// The lines of a well-formed argument of the kind. Each is itself a request
// line that answers (GetWidth, GetHeight, GetVersion), so that an argument
// line read as a request shows in the answer.
std::string goodArgument(Arg kind)
{
    switch (kind) {
    case Arg::Int:
    case Arg::Text:
    case Arg::Raw:
        return "5\n";
    case Arg::Double:
        return "7\n";
    case Arg::Bool:
        return "1\n";
    case Arg::Array:
        return "2\n5\n1\n";
    case Arg::Blob:
        return "2\n1\n";
    }
    return "";
}

// The malformed lines of an argument of the kind; a count that fails owns
// no line after it.
std::vector<std::string> badArguments(Arg kind)
{
    std::vector<std::string> const numbers = {"\n", "abc\n", "4294967301\n", "2147483648\n"};
    switch (kind) {
    case Arg::Int:
    case Arg::Blob:
        return numbers;
    case Arg::Array:
        return join(numbers, {"-1\n"});
    case Arg::Double:
        return {"\n", "abc\n", "-\n"};
    case Arg::Bool:
        return {repeat(kShortLine, '1') + "5\n"};
    case Arg::Text:
    case Arg::Raw:
        break;
    }
    return {};
}

} // namespace

TEST(BatchLines, AFailedArgumentLeavesNoLineToBeReadAsARequest)
{
    // Each malformed form of each argument of each command, in the normal,
    // quiet and debug modes: the command reads every line it owns and fails
    // without running; the request after it (GetVersion, then Quit) is
    // answered as itself, or, in the normal mode, is the input left when the
    // batch ends.
    struct Mode {
        char const* name;
        std::string setUp;
        bool goesOn;
    } const modes[] = {{"normal", "", false}, {"quiet", "68\n0\n", true}, {"debug", "68\n2\n", true}};
    std::string const next = "1\n0\n";
    for (ArgumentRow const& row : kArgumentRows) {
        for (size_t at = 0; at < row.args.size(); ++at) {
            for (std::string const& bad : badArguments(row.args[at])) {
                std::string request = std::to_string(row.number) + "\n";
                for (size_t i = 0; i < row.args.size(); ++i)
                    request += i == at ? bad : goodArgument(row.args[i]);
                for (Mode const& mode : modes) {
                    std::string const input = mode.setUp + request + next;
                    SCOPED_TRACE(std::string(mode.name) + " " + testing::PrintToString(input));
                    std::vector<std::string> answers;
                    if (mode.goesOn)
                        answers.push_back("0");
                    if (row.placeholder)
                        answers.push_back(row.placeholder);
                    // A blob's count beyond 2147483647 names the limit.
                    bool beyond = row.args[at] == Arg::Blob && (bad == "4294967301\n" || bad == "2147483648\n");
                    std::vector<std::string> const failure = beyond ? kBlobCount : kUnknown1;
                    answers = join(answers, mode.goesOn ? std::vector<std::string>{"0", kVersion, "0", "0"} : failure);
                    MemoryBatch batch(input);
                    batch.run();
                    EXPECT_EQ(answerLines(batch.out()), answers) << "over memory";
                    EXPECT_EQ(batch.rest(), mode.goesOn ? "" : next) << "over memory";
                    auto piped = runOverPipes(input);
                    EXPECT_EQ(answerLines(piped.second), answers) << "over a pipe";
                }
            }
        }
    }
}

namespace {

// Waits up to two seconds for bytes on fd and appends what came; false when
// nothing came.
bool readSome(int fd, std::string& into)
{
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, 2000) != 1)
        return false;
    char chunk[256];
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0)
        return false;
    into.append(chunk, static_cast<size_t>(n));
    return true;
}

} // namespace

TEST(BatchLines, EachLineIsAnsweredBeforeTheNextIsSent)
{
    // A calling process sends a request with its arguments and waits for the
    // answer before it sends more: reading a line never waits for bytes
    // beyond its line feed, whatever its length.
    struct Step {
        std::string send;
        std::string answer;
    } const steps[] = {
        {repeat(kShortLine - 1, '0') + "1\n", kVersion + "\n0\n"},
        {"8\n" + repeat(kShortLine, '1') + "\n", "0\n"},
        {"9\n", "1\n0\n"},
        {"4\n" + repeat(2000, '0') + "250\n", "0\n"},
        {"5\n", "250\n0\n"},
        {"18\n" + repeat(1024, 'T') + "\n", "0\n"},
        {"0\n", "0\n"},
    };
    int in[2];
    int out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(in[1]);
        close(out[0]);
        FILE* request = fdopen(in[0], "rb");
        FILE* answer = fdopen(out[1], "wb");
        {
            ZBInFileStream input(request);
            ZBOutFileStream output(answer);
            FCGCommands commands(ZBStringW(), &input, &output);
            commands.run();
        }
        fclose(answer);
        _exit(0);
    }
    close(in[0]);
    close(out[1]);
    for (Step const& step : steps) {
        SCOPED_TRACE(testing::PrintToString(step.send.substr(0, 40)));
        ASSERT_EQ(::write(in[1], step.send.data(), step.send.size()), static_cast<ssize_t>(step.send.size()));
        std::string answer;
        while (answer.size() < step.answer.size() && readSome(out[0], answer)) {
        }
        EXPECT_EQ(answer, step.answer);
    }
    close(in[1]);
    close(out[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
}
