// A BatchCommands blob answers as the first of its commands that answered
// a failure would alone, whatever its later commands do: blobs generated
// from a command that fails (an export to a file, to the answer, through
// the cache, a location or a tag of the cache, a data or a style load, an
// argument that does not read) and commands after it that succeed (a
// ClearAll that forgets the failure, a failure recorded after that one, a
// value asked, a blob inside), in each mode, against the same commands
// sent one by one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/api/batch_commands.h"
#include "app/api/batch_fixtures.h"
#include "app/api/gen.h"
#include "base/run_budget.h"
#include "support/temp_dir.h"

namespace {

// What a command writes before its status line.
enum class Value { None, Line, Bytes };

struct Command {
    std::string lines; // the request line and its arguments
    Value value;
};

// The status of a command's answer: "0\n", or its code and message lines.
std::string statusOf(std::string const& answer, Value value)
{
    size_t at = 0;
    if (value == Value::Line) {
        at = answer.find('\n') + 1;
    } else if (value == Value::Bytes) {
        size_t line = answer.find('\n');
        if (line == std::string::npos)
            return answer;
        at = line + 1 + std::stoul(answer.substr(0, line));
    }
    return at <= answer.size() ? answer.substr(at) : answer;
}

// Every test leaves no budget behind.
struct BlobAnswers : testing::Test {
    void TearDown() override { zbBudgetReset(); }
};

} // namespace

TEST_F(BlobAnswers, ABlobAnswersItsFirstFailedCommandAsThatCommandAlone)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.mkdir("www"));
    ASSERT_TRUE(dir.mkdir("a directory"));
    ASSERT_TRUE(dir.write("www/blocked", "a file"));
    std::string const out = dir.file("out.png");
    std::string const missing = dir.file("missing/data.txt");
    std::string const samples = std::string(KLV_SOURCE_DIR) + "/samples/";

    std::string const small = "4\n600\n6\n300\n27\nA;B;C\n41\n0\n1;2;3\n52\npng\n";
    // A chart of 3000 x 2000 pixels under a budget of 20 MB: neither it
    // nor its error chart fits.
    std::string const large = "2\n" + samples + "column.kcs\n26\n" + samples + "sales.txt\n1\n1\n1\n4\n3000\n6\n2000\n52\npng\n";
    std::string const www = "57\n" + dir.file("www") + "\n";
    std::string const blocked = www + "62\n/blocked/charts\n";
    uint64_t const budget = 20000000;
    struct Failing {
        char const* what;
        uint64_t memoryBudget; // 0: the default
        std::string setUp;     // commands each answered 0
        Command command;
    } const failing[] = {
        {"an export into a directory", 0, small, {"56\n" + dir.file("a directory") + "\n", Value::None}},
        {"an export into a missing directory", 0, small, {"56\n" + dir.file("missing/x.png") + "\n", Value::None}},
        {"an export to a file past its budget", budget, large, {"56\n" + out + "\n", Value::None}},
        {"an export answered past its budget", budget, large, {"55\n", Value::Bytes}},
        {"an export through the cache past its budget", budget, large + www + "65\n1\n",
         {"56\n" + out + "\n", Value::None}},
        {"an export answered through the cache past its budget", budget, large + www + "65\n1\n",
         {"55\n", Value::Bytes}},
        {"a location in a cache that cannot be made", 0, small + blocked, {"59\n", Value::Line}},
        {"a tag in a cache that cannot be made", 0, small + blocked, {"58\n", Value::Line}},
        {"an export through a cache that cannot be made", 0, small + blocked + "65\n1\n",
         {"56\n" + out + "\n", Value::None}},
        {"a data load", 0, small, {"26\n" + missing + "\n0\n1\n1\n", Value::None}},
        {"a style load", 0, small, {"2\nnosuch\n", Value::None}},
        {"an argument that does not read", 0, small, {"4\nx\n", Value::None}},
    };
    // The commands after it, each answered 0 where it runs by itself after
    // no failure.
    std::vector<Command> const later = {
        {"31\n", Value::None},                             // ClearAll: the failure forgotten
        {"26\n" + missing + "\n0\n1\n1\n", Value::None},   // a failure recorded after a ClearAll
        {"4\n400\n", Value::None},                         // a setting
        {"19\n", Value::Line},                             // a value asked
        {"55\n", Value::Bytes},                            // an export
        {nestedBatch("31\n"), Value::None},                // a blob inside
    };
    // What shows the generator's state after the blob: a size, and whether
    // the failure recorded keeps data from being set.
    std::vector<Command> const probes = {
        {"5\n", Value::Line}, {"27\nP;Q\n", Value::None}, {"30\n0\n", Value::Line}};

    std::vector<std::vector<size_t>> tails = {{}};
    for (size_t a = 0; a < later.size(); ++a) {
        tails.push_back({a});
        for (size_t b = 0; b < later.size(); ++b)
            tails.push_back({a, b});
    }

    char const* const modes[] = {"1", "0", "2"};
    int answeredFailures[3] = {0, 0, 0};
    for (Failing const& f : failing) {
        for (int m = 0; m < 3; ++m) {
            char const* mode = modes[m];
            std::string const setUp = "68\n" + std::string(mode) + "\n" + f.setUp;
            bool normal = std::string(mode) == "1";
            for (std::vector<size_t> const& tail : tails) {
                std::vector<Command> commands = {f.command};
                for (size_t t : tail)
                    commands.push_back(later[t]);
                for (int depth : {1, 2}) {
                    if (depth == 2 && tail.size() > 1)
                        continue;
                    std::string blob;
                    for (Command const& c : commands)
                        blob += c.lines;
                    SCOPED_TRACE(testing::Message() << f.what << ", mode " << mode << ", depth " << depth << ": "
                                                    << testing::PrintToString(blob));

                    // Sent one by one: the first failure answered; the
                    // normal mode's ends the batch.
                    ASSERT_TRUE(dir.write("out.png", "older"));
                    LongBatch alone;
                    alone.commands.setBudget(f.memoryBudget, 0);
                    ASSERT_EQ(statusOf(alone.run(setUp), Value::None).find_first_not_of("0\n"), std::string::npos);
                    std::string first;
                    for (Command const& c : commands) {
                        std::string const status = statusOf(alone.run(c.lines), c.value);
                        if (status != "0\n" && first.empty())
                            first = status;
                        if (normal && !first.empty())
                            break;
                    }
                    bool ends = normal && !first.empty();
                    std::vector<std::string> probed;
                    if (!ends) {
                        for (Command const& p : probes)
                            probed.push_back(alone.run(p.lines));
                    }
                    std::string const file = dir.read("out.png");

                    // As one blob, nested depth deep.
                    ASSERT_TRUE(dir.write("out.png", "older"));
                    LongBatch inABlob;
                    inABlob.commands.setBudget(f.memoryBudget, 0);
                    inABlob.run(setUp);
                    for (int d = 0; d < depth; ++d)
                        blob = nestedBatch(blob);
                    EXPECT_EQ(inABlob.run(blob), first.empty() ? "0\n" : first);
                    if (!ends) {
                        for (size_t p = 0; p < probes.size(); ++p)
                            EXPECT_EQ(inABlob.run(probes[p].lines), probed[p]) << probes[p].lines;
                    }
                    EXPECT_EQ(dir.read("out.png"), file);
                    answeredFailures[m] += first.empty() ? 0 : 1;
                }
            }
        }
    }
    // Failures were answered in every mode, the quiet and debug modes'
    // among them.
    for (int m = 0; m < 3; ++m)
        EXPECT_GT(answeredFailures[m], 0) << modes[m];
}
