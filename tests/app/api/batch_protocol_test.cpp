#include "app/api/batch_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/api/batch_fixtures.h"
#include "app/api/gen.h"
#include "app/api/gen_failures.h"
#include "io/memory_streams.h"
#include "support/alloc_failure.h"
#include "support/hook_guard.h"
#include "support/refuse_one_alloc.h"
#include "support/stream_fixtures.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

std::string const kVersion = "4.1.0.0\n";
std::string const kUnknown1 = "1\nUnknown error (1)\n";
// The failures of the blob's limits.
std::string const kBlobCount = "1\nBlob count out of range: a blob holds at most 2147483647 bytes\n";
std::string const kTooDeep = "1\nBatchCommands nested more than 32 deep\n";

} // namespace

// --- Request lines -------------------------------------------------------------

TEST(BatchProtocol, RequestLines)
{
    struct Case {
        std::string input;
        std::string out;  // everything the batch writes
        std::string rest; // the input left unread
    } const cases[] = {
        // Lines that are no request end the batch without a reply.
        {"\n1\n", "", "1\n"},
        {"x\n1\n", "", "1\n"},
        {"12 \n1\n", "", "1\n"},
        {"77\n1\n", "", "1\n"},
        {"-1\n1\n", "", "1\n"},
        {"+1\n1\n", "", "1\n"},
        {" 1\n1\n", "", "1\n"},
        {"1i\n1\n", "", "1\n"},
        {"ii\n1\n", "", "1\n"},
        {"1", "", ""},
        {std::string("1\0\n1\n", 5), "", "1\n"},
        {"", "", ""},
        // Quit answers and ends; "i" alone is Quit in the i form.
        {"0\n1\n", "0\n", "1\n"},
        {"i\n1\n", "", "1\n"},
        {"i0\n1\n", "", "1\n"},
        // A carriage return right before the line feed ends the number; a
        // line with anything after it is no request, and it is consumed
        // whole.
        {"1\r\n1\n", kVersion + "0\n" + kVersion + "0\n", ""},
        {"1\r1\n", "", ""},
        {"5\rjunk\n1\n", "", "1\n"},
        {"1\r\r\n1\n", "", "1\n"},
        {"i1\rx\n1\n", "", "1\n"},
        // Leading zeros; a number beyond the table never wraps onto a row.
        {"0001\n", kVersion + "0\n", ""},
        {"0077\n1\n", "", "1\n"},
        {"4294967297\n1\n", "", "1\n"},
        {"4294967301\n1\n", "", "1\n"},
        {"4294967296\n1\n", "", "1\n"},
        {"i4294967297\n1\n", "", "1\n"},
        {"999999999999999999\n1\n", "", "1\n"},
        // A request holds at most 18 bytes before its line feed; a longer
        // line is none, and it is consumed whole.
        {std::string(17, '0') + "1\n" + "1\n", kVersion + "0\n" + kVersion + "0\n", ""},
        {std::string(18, '0') + "1\n" + "1\n", "", "1\n"},
        {"1\r" + std::string(17, 'x') + "\n1\n", "", "1\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        MemoryBatch batch(c.input);
        EXPECT_EQ(batch.run(), 0);
        EXPECT_EQ(batch.out(), c.out);
        EXPECT_EQ(batch.rest(), c.rest);
    }
}

TEST(BatchProtocol, StatusLinesAreWrittenAndFlushedOneByOne)
{
    MemoryBatch batch("1\n76\n1\n1\n0\n");
    EXPECT_EQ(batch.run(), 0);
    EXPECT_EQ(batch.out(), kVersion + "0\n" + "0\n" + kVersion + "0\n" + "0\n");
    // One write per line; a flush after each status line.
    std::vector<int> const sizes = {8, 2, 2, 8, 2, 2};
    EXPECT_EQ(batch.output.writeSizes, sizes);
    EXPECT_EQ(batch.output.flushes, 4);
}

TEST(BatchProtocol, TheIFormWritesValuesWithoutStatusAndFlushesThem)
{
    struct Case {
        char const* what;
        std::string input;
        std::string out;
        int result;
        int flushes;      // one after each request that wrote anything
        std::string rest; // not read
    } const cases[] = {
        {"a value line before a request in the normal form", "i1\n1\n", kVersion + kVersion + "0\n", 0, 2, ""},
        {"a value line last in the batch", "i1\n", kVersion, 0, 1, ""},
        {"a setter writes nothing", "i4\n300\n", "", 0, 0, ""},
        // A failure in the i form ends the batch without any reply; the
        // placeholder written before goes out.
        {"a failure without a placeholder", "i4\nx\n1\n", "", 1, 0, "1\n"},
        {"a failure after a placeholder", "i30\n5\n1\n", "\n", 5, 1, "1\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryBatch batch(c.input);
        EXPECT_EQ(batch.run(), c.result);
        EXPECT_EQ(batch.out(), c.out);
        EXPECT_EQ(batch.output.flushes, c.flushes);
        EXPECT_EQ(batch.rest(), c.rest);
    }
}

// --- Failures and the failure modes ---------------------------------------------

TEST(BatchProtocol, AFailureAnswersCodeAndMessageAndEnds)
{
    struct Case {
        std::string input;
        std::string out;
        std::string rest;
        int flushes; // one per status line and one for the failure reply
    } const cases[] = {
        // A row whose number argument does not parse.
        {"1\n4\nx\npie\n", kVersion + "0\n" + kUnknown1, "pie\n", 2},
        // Input ending inside a command: a number or a boolean fails.
        {"68\n", kUnknown1, "", 1},
        {"76\n", kUnknown1, "", 1},
        {"67\n", kUnknown1, "", 1},
        // An empty or unparsable number fails before anything else is read.
        {"68\n\n1\n", kUnknown1, "1\n", 1},
        {"68\nzero\n1\n", kUnknown1, "1\n", 1},
        {"68\n99999999999\n1\n", kUnknown1, "1\n", 1},
        // In the UTF-8 mode the message goes out encoded by it.
        {"76\n1\n4\n", "0\n1\nUnknown_20error_20_281_29\n", "", 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        MemoryBatch batch(c.input);
        EXPECT_EQ(batch.run(), 1);
        EXPECT_EQ(batch.out(), c.out);
        EXPECT_EQ(batch.rest(), c.rest);
        EXPECT_EQ(batch.output.flushes, c.flushes);
    }
}

TEST(BatchProtocol, QuietAndDebugAnswerFailuresLikeSuccess)
{
    struct Case {
        std::string mode;
        bool quiet, debug;
        int result;
    } const cases[] = {{"0", true, false, 0}, {"2", false, true, 0}, {"1", false, false, 1}, {"7", false, false, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        MemoryBatch batch("68\n" + c.mode + "\n4\nx\ni6\n\n68\nnone\n1\n");
        EXPECT_EQ(batch.run(), c.result);
        EXPECT_EQ(batch.failures().quiet, c.quiet);
        EXPECT_EQ(batch.failures().debug, c.debug);
        if (c.result == 0) {
            // Each failure is acknowledged ("i6" silently), the first stays
            // recorded and the batch goes on to its end.
            EXPECT_EQ(batch.out(), "0\n0\n0\n" + kVersion + "0\n");
            EXPECT_EQ(batch.rest(), "");
        } else {
            EXPECT_EQ(batch.out(), "0\n" + kUnknown1);
        }
        EXPECT_EQ(batch.failures().code, 1);
        EXPECT_EQ(zbText(batch.failures().message), L"Unknown error (1)");
    }
}

// The colour commands refuse a series index outside 0..10000 with failure 3
// and a value index past the values a series can hold with failure 4, in
// a nested batch too: the normal mode ends the batch with the code and
// message, the quiet and debug modes answer 0 and go on with the failure
// recorded; nothing of a refused pair is held.
TEST(BatchProtocol, TheColourCommandsRefuseAPairNoSeriesCanHave)
{
    std::string const pastValues =
        "4\nValue index out of bounds: Series index= 2, Value index= 134217727, nb Values= 134217727\n";
    struct Case {
        std::string request;
        std::string failure; // its code and message, empty when the pair is held
    } const cases[] = {
        {"73\n2\n134217726\nred\n", ""},
        {"73\n10000\n-2\nred\n", ""},
        {"73\n2\n134217727\nred\n", pastValues},
        {"73\n2\n134217727\n\n", pastValues},
        {nestedBatch("73\n2\n134217727\nred\n"), pastValues},
        {"73\n0\n2147483647\nred\n",
         "4\nValue index out of bounds: Series index= 0, Value index= 2147483647, nb Values= 134217727\n"},
        {"73\n10001\n2147483647\nred\n", "3\nInvalid Series index: 10001\n"},
        {"72\n10001\nred\n", "3\nInvalid Series index: 10001\n"},
        {"74\n-1\nred\n", "3\nInvalid Series index: -1\n"},
    };
    for (Case const& c : cases) {
        for (std::string mode : {"1", "0", "2"}) {
            SCOPED_TRACE(testing::PrintToString(c.request) + " mode " + mode);
            MemoryBatch batch("68\n" + mode + "\n" + c.request + "1\n");
            bool ends = !c.failure.empty() && mode == "1";
            EXPECT_EQ(batch.run(), ends ? c.failure[0] - '0' : 0);
            EXPECT_EQ(batch.out(), "0\n" + (ends ? c.failure : "0\n" + kVersion + "0\n"));
            EXPECT_EQ(batch.rest(), ends ? "1\n" : "");
            EXPECT_EQ(batch.failures().code, c.failure.empty() ? 0 : c.failure[0] - '0');
            EXPECT_EQ(batch.commands.generator->request.seriesValueColors.count(), c.failure.empty() ? 1 : 0);
        }
    }
}

TEST(BatchProtocol, ARecordedFailureKeepsItsOwnCode)
{
    // A failure recorded before the dispatcher looks is answered with its own
    // code and message, not code 1.
    MemoryBatch batch("2\n");
    batch.failures().setErrorText(6, ZBStringW(L"nosuch.kcs"));
    EXPECT_EQ(batch.run(), 6);
    EXPECT_EQ(batch.out(), "6\nFile not found: nosuch.kcs\n");
}

TEST(BatchProtocol, AMessageWithLineFeedsStaysOneLine)
{
    for (bool utf8 : {false, true}) {
        MemoryBatch batch("2\n");
        batch.commands.utf8 = utf8;
        batch.failures().setErrorText(22, ZBStringW(L"/w"));
        EXPECT_EQ(batch.run(), 22);
        std::string const out = batch.out();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
        EXPECT_NE(out.find(utf8 ? "_22_0A_20Please" : "\"%0A Please"), std::string::npos) << out;
    }
}

TEST(BatchProtocol, WriteFailuresAreIgnored)
{
    MemoryBatch batch("1\n1\n68\n0\n4\nx\n1\n");
    batch.output.limit = 0;
    batch.output.setStatusOnFailure = true;
    EXPECT_EQ(batch.run(), 0);
    // Every command ran although no reply was delivered.
    EXPECT_TRUE(batch.failures().quiet);
    EXPECT_EQ(batch.failures().code, 1);
    EXPECT_EQ(batch.rest(), "");
    EXPECT_TRUE(batch.output.bytes.empty());
}

TEST(BatchProtocol, AFailureObjectThatCannotBeMadeRunsNothing)
{
    std::string const bytes = "1\n";
    ZBInMemStream input(bytes.data(), 2);
    CollectingOutStream output;
    ZBAllocFailure refuse;
    FCGCommands commands(ZBStringW(), &input, &output);
    EXPECT_EQ(commands.failures, nullptr);
    EXPECT_EQ(commands.run(), 1);
    EXPECT_TRUE(output.bytes.empty());
}

// --- UseUtf8 ------------------------------------------------------------------------

TEST(BatchProtocol, UseUtf8SwitchesFromTheNextLineOn)
{
    struct Case {
        std::string argument;
        bool utf8;
    } const cases[] = {{"1", true}, {"0", false}, {"", true}, {"yes", true}, {"0 but long", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.argument);
        MemoryBatch batch("76\n" + c.argument + "\n1\n");
        EXPECT_EQ(batch.run(), 0);
        EXPECT_EQ(batch.commands.utf8, c.utf8);
        // The version text and the status lines read the same in both modes.
        EXPECT_EQ(batch.out(), "0\n" + kVersion + "0\n");
    }
}

// --- Nested batches -----------------------------------------------------------------

TEST(BatchProtocol, NestedBatches)
{
    struct Case {
        std::string input;
        int result;
        std::string out;
        std::string rest;
    } const cases[] = {
        // A count of 0 or below reads nothing more.
        {"67\n0\n1\n", 0, "0\n" + kVersion + "0\n", ""},
        {"67\n-4\n1\n", 0, "0\n" + kVersion + "0\n", ""},
        // The nested batch writes nothing, and the outer one goes on after
        // exactly the blob's bytes.
        {nestedBatch("1\n1\n") + "1\n", 0, "0\n" + kVersion + "0\n", ""},
        {nestedBatch("1\n0\n1\n") + "0\n1\n", 0, "0\n0\n", "1\n"},
        // A bad request line or Quit ends only the nested batch.
        {nestedBatch("x\n1\n") + "1\n", 0, "0\n" + kVersion + "0\n", ""},
        // A nested failure ends both with its code and message.
        {nestedBatch("1\n4\nx\n1\n") + "1\n", 1, kUnknown1, "1\n"},
        {nestedBatch(nestedBatch("4\n")) + "1\n", 1, kUnknown1, "1\n"},
        // The nested batch's i form changes nothing for the outer reply.
        {nestedBatch("i4\n") + "1\n", 1, kUnknown1, "1\n"},
        // A blob cut short by the end of the input fails.
        {"67\n10\n1\n", 1, kUnknown1, ""},
        {"67\n2147483647\n0123456789", 1, kUnknown1, ""},
        {"67\nmany\n1\n", 1, kUnknown1, "1\n"},
        {"67\n+\n1\n", 1, kUnknown1, "1\n"},
        // A count that no blob can hold names the limit.
        {"67\n2147483648\n1\n", 1, kBlobCount, "1\n"},
        {"67\n9000000000000000000\n1\n", 1, kBlobCount, "1\n"},
        {"67\n \t-99999999999 bytes\n1\n", 1, kBlobCount, "1\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        MemoryBatch batch(c.input);
        EXPECT_EQ(batch.run(), c.result);
        EXPECT_EQ(batch.out(), c.out);
        EXPECT_EQ(batch.rest(), c.rest);
    }
}

TEST(BatchProtocol, NestedBatchesShareTheFailureObject)
{
    // Quiet mode set inside a nested batch holds there and outside: both
    // failures are acknowledged, and the first stays recorded.
    MemoryBatch batch(nestedBatch("68\n0\n4\n") + "4\nx\n1\n");
    EXPECT_EQ(batch.run(), 0);
    EXPECT_EQ(batch.out(), "0\n0\n" + kVersion + "0\n");
    EXPECT_TRUE(batch.failures().quiet);
    EXPECT_EQ(batch.failures().code, 1);
}

TEST(BatchProtocol, NestedBatchesStopAtDepth32)
{
    for (int depth : {1, 31, 32, 33, 40}) {
        SCOPED_TRACE(depth);
        std::string bytes = "1\n";
        for (int i = 0; i < depth; ++i)
            bytes = nestedBatch(bytes);
        MemoryBatch batch(bytes + "1\n");
        if (depth <= FCGCommands::kMaxNesting) {
            EXPECT_EQ(batch.run(), 0);
            EXPECT_EQ(batch.out(), "0\n" + kVersion + "0\n");
        } else {
            EXPECT_EQ(batch.run(), 1);
            EXPECT_EQ(batch.out(), kTooDeep);
        }
    }
    // The count is given back as each nested batch ends: a later batch may
    // nest as deep again.
    std::string deep = "1\n";
    for (int i = 0; i < FCGCommands::kMaxNesting; ++i)
        deep = nestedBatch(deep);
    MemoryBatch twice(deep + deep);
    EXPECT_EQ(twice.run(), 0);
    EXPECT_EQ(twice.out(), "0\n0\n");
}

TEST(BatchProtocol, TooDeepUnderQuietIsAcknowledged)
{
    std::string bytes = "1\n";
    for (int i = 0; i < FCGCommands::kMaxNesting + 1; ++i)
        bytes = nestedBatch(bytes);
    MemoryBatch batch("68\n0\n" + bytes + "1\n");
    EXPECT_EQ(batch.run(), 0);
    EXPECT_EQ(batch.out(), "0\n0\n" + kVersion + "0\n");
    EXPECT_EQ(batch.failures().code, 1);
}

TEST(BatchProtocol, RunNestedOnNoBytes)
{
    FCGCmdsFailures failures;
    FCGen1 generator(&failures);
    EXPECT_EQ(FCGCommands::runNested(nullptr, 0, &generator, &failures), 0);
    unsigned char const bytes[] = {'4', '\n'};
    EXPECT_EQ(FCGCommands::runNested(bytes, -1, &generator, &failures), 0);
    EXPECT_EQ(failures.code, 0);
    EXPECT_EQ(FCGCommands::runNested(bytes, 2, &generator, &failures), 1);
    EXPECT_EQ(failures.code, 1);
}

// --- Dispatcher hook ------------------------------------------------------------------

namespace {

std::vector<int> g_rowsSeen;

bool refuseGetVersion(int row)
{
    g_rowsSeen.push_back(row);
    return row != 1;
}

class DispatchHookScope {
public:
    explicit DispatchHookScope(FCGCmdsDispatchHook hook)
    {
        g_rowsSeen.clear();
        fcGCmdsDispatchHook = hook;
    }
    ~DispatchHookScope() { fcGCmdsDispatchHook = nullptr; }
};

} // namespace

TEST(BatchProtocol, TheDispatchHookEndsBatchesAtRowsItRefuses)
{
    DispatchHookScope scope(refuseGetVersion);
    {
        MemoryBatch batch("76\n1\n1\n0\n");
        EXPECT_EQ(batch.run(), 0);
        EXPECT_EQ(batch.out(), "0\n");
        EXPECT_EQ(batch.rest(), "0\n");
        EXPECT_EQ(g_rowsSeen, (std::vector<int>{76, 1}));
    }
    {
        // Nested: the nested batch ends there, the outer one goes on.
        g_rowsSeen.clear();
        MemoryBatch batch(nestedBatch("68\n0\n1\n68\n1\n") + "0\n");
        EXPECT_EQ(batch.run(), 0);
        EXPECT_EQ(batch.out(), "0\n0\n");
        EXPECT_EQ(g_rowsSeen, (std::vector<int>{67, 68, 1, 0}));
        EXPECT_TRUE(batch.failures().quiet);
    }
}

// --- The table -----------------------------------------------------------------------

TEST(BatchProtocol, TheTableHoldsEveryRow)
{
    std::set<std::wstring> names;
    for (FCGCommandRow const& row : FCGCommands::commands) {
        ASSERT_NE(row.handler, nullptr);
        ASSERT_NE(row.name, nullptr);
        names.insert(row.name);
    }
    EXPECT_EQ(names.size(), 77u);
    struct Spot {
        int row;
        std::wstring name;
    } const spots[] = {{0, L"Quit"},          {1, L"GetVersion"},         {2, L"LoadStyle"},
                       {29, L"SetCategory"},  {45, L"GetSeriesYValue"},   {55, L"ExportAsBinary"},
                       {67, L"BatchCommands"}, {68, L"SetDebugMode"},     {69, L"SetSeriesZValuesFromString"},
                       {75, L"SetAppRootUrl"}, {76, L"UseUtf8"}};
    for (Spot const& s : spots)
        EXPECT_EQ(FCGCommands::commands[s.row].name, s.name) << s.row;
}

// --- Argument readers ---------------------------------------------------------------

namespace {

// A batch object over bytes, for calling its readers directly.
class Reader {
public:
    explicit Reader(std::string bytes, bool utf8 = false)
        : m_bytes(std::move(bytes)), input(m_bytes.data(), static_cast<int>(m_bytes.size())),
          commands(ZBStringW(), &input, nullptr)
    {
        commands.utf8 = utf8;
    }
    std::string rest() const { return m_bytes.substr(static_cast<size_t>(input.tell())); }

private:
    std::string m_bytes;

public:
    ZBInMemStream input;
    FCGCommands commands;
};

std::string bytesOf(ZBTArray<unsigned char> const& a)
{
    return a.count ? std::string(reinterpret_cast<char const*>(a.data), static_cast<size_t>(a.count)) : "";
}

} // namespace

TEST(BatchReaders, ArgumentLines)
{
    std::string const long5000(5000, 'q');
    std::string const exact1024(1024, 'r');
    struct Case {
        std::string input;
        std::string argument;
        std::string rest;
    } const cases[] = {
        {"abc\nnext\n", "abc", "next\n"},
        {"\nnext\n", "", "next\n"},
        {"a b\r\nnext\n", "a b\r", "next\n"},
        {long5000 + "\nnext\n", long5000, "next\n"},
        {exact1024 + "\nnext\n", exact1024, "next\n"},
        {exact1024 + "\n", exact1024, ""},
        // At the end of the input the argument is what arrived.
        {"cut", "cut", ""},
        {"", "", ""},
        // A zero byte ends the value, never the line: the next line stays
        // for the next request or argument.
        {std::string("a\0b\nc\n", 6), "a", "c\n"},
        {std::string("\0\nnext\n", 7), "", "next\n"},
        {std::string("a\0\0b\0\nnext\n", 11), "a", "next\n"},
        {exact1024 + std::string("\0", 1) + long5000 + "\nnext\n", exact1024, "next\n"},
        {long5000 + std::string("\0", 1) + "tail\nnext\n", long5000, "next\n"},
        {std::string("cut\0off", 7), "cut", ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input.substr(0, 40)));
        Reader reader(c.input);
        ZBTArray<unsigned char> line;
        EXPECT_TRUE(reader.commands.readArgument(line));
        EXPECT_EQ(bytesOf(line), c.argument);
        EXPECT_EQ(reader.rest(), c.rest);
    }
}

TEST(BatchReaders, ArgumentLinesArriveFromATrickle)
{
    std::string const text = std::string(3000, 'z') + "\n1\n";
    TrickleInStream input(std::vector<unsigned char>(text.begin(), text.end()), 7);
    FCGCommands commands(ZBStringW(), &input, nullptr);
    ZBTArray<unsigned char> line;
    EXPECT_TRUE(commands.readArgument(line));
    EXPECT_EQ(bytesOf(line), std::string(3000, 'z'));
    int value = 0;
    EXPECT_TRUE(commands.readInt(value));
    EXPECT_EQ(value, 1);
}

TEST(BatchReaders, Numbers)
{
    struct Case {
        std::string line;
        bool ok;
        int value;
    } const ints[] = {
        {"12\n", true, 12},         {"  -7 apples\n", true, -7},   {"+5\n", true, 5},
        {"2147483647\n", true, 2147483647}, {"-2147483648\n", true, -2147483647 - 1},
        {"2147483648\n", false, 0}, {"\n", false, 0},              {"abc\n", false, 0},
        {"- 1\n", false, 0},        {"", false, 0},                {"12", true, 12},
        {"12\r\n", true, 12},       {"\r\n", false, 0},
    };
    for (Case const& c : ints) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        Reader reader(c.line);
        int value = -99;
        EXPECT_EQ(reader.commands.readInt(value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    struct DoubleCase {
        std::string line;
        bool ok;
        double value;
    } const doubles[] = {
        {"1.5\n", true, 1.5}, {" -2.5e3x\n", true, -2500.0}, {"7\n", true, 7.0}, {".5\n", true, 0.5},
        {"e5\n", false, 0},  {"\n", false, 0},             {"", false, 0},
    };
    for (DoubleCase const& c : doubles) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        Reader reader(c.line);
        double value = -99;
        EXPECT_EQ(reader.commands.readDouble(value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(BatchReaders, Booleans)
{
    struct Case {
        std::string input;
        bool ok;
        bool value;
        std::string rest;
    } const cases[] = {
        {"0\nx\n", true, false, "x\n"},
        {"1\nx\n", true, true, "x\n"},
        {"\nx\n", true, true, "x\n"},
        {"false\nx\n", true, true, "x\n"},
        {"0000\nx\n", true, false, "x\n"},
        {"x", true, true, ""},
        {"", false, false, ""},
        // At most 18 bytes before the line feed; a longer line fails, and
        // no part of it is left for later.
        {std::string(18, '0') + "\nx\n", true, false, "x\n"},
        {std::string(19, '0') + "\nx\n", false, false, "x\n"},
        {std::string(25, '0') + "\n", false, false, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        Reader reader(c.input);
        bool value = !c.value;
        EXPECT_EQ(reader.commands.readBool(value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(reader.rest(), c.rest);
    }
}

TEST(BatchReaders, StringsByTextMode)
{
    struct Case {
        std::string line;
        bool utf8;
        std::wstring text;
    } const cases[] = {
        {"A+B\n", false, L"A+B"},
        {"A+B\n", true, L"A B"},
        {"%C3%A9\n", false, L"\u00C3\u00A9"},
        {"\xC3\xA9\n", false, L"\u00E9"},
        {"_C3_A9\n", true, L"\u00E9"},
        {"Sales 100%25\n", false, L"Sales 100%"},
        {"Sales_20100_25\n", true, L"Sales 100%"},
        {"line%0Afeed\n", false, L"line\nfeed"},
        {"title\r\n", false, L"title\r"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        Reader reader(c.line, c.utf8);
        ZBStringW text;
        EXPECT_TRUE(reader.commands.readString(text));
        EXPECT_EQ(zbText(text), c.text);
    }
}

TEST(BatchReaders, TextArrays)
{
    struct Case {
        std::string input;
        bool ok;
        std::vector<std::wstring> texts;
        std::string rest;
    } const cases[] = {
        {"3\na\n\n%41\nnext\n", true, {L"a", L"", L"A"}, "next\n"},
        {"0\nnext\n", true, {}, "next\n"},
        {"2\na\nb", true, {L"a", L"b"}, ""},
        {"-1\na\n", false, {}, "a\n"},
        {"\na\n", false, {}, "a\n"},
        // The input ending before the count is reached fails.
        {"2\na\n", false, {}, ""},
        {"2147483647\nonly\n", false, {}, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        Reader reader(c.input);
        ZBTOArray<ZBStringW> texts;
        ZBTArray<wchar_t const*> pointers;
        EXPECT_EQ(reader.commands.readStringArray(texts, pointers), c.ok);
        EXPECT_EQ(reader.rest(), c.rest);
        if (!c.ok)
            continue;
        ASSERT_EQ(texts.count, static_cast<int>(c.texts.size()));
        ASSERT_EQ(pointers.count, texts.count);
        if (texts.count == 0) {
            EXPECT_EQ(pointers.data, nullptr);
        }
        for (int i = 0; i < texts.count; ++i) {
            EXPECT_EQ(zbText(texts.data[i]), c.texts[i]);
            EXPECT_EQ(std::wstring(pointers.data[i]), c.texts[i]);
        }
    }
}

TEST(BatchReaders, Blobs)
{
    struct Case {
        std::string input;
        bool ok;
        std::string blob;
        std::string rest;
    } const cases[] = {
        {"5\nab\ncdnext", true, "ab\ncd", "next"},
        {std::string("3\n\0\r\n", 5) + "x", true, std::string("\0\r\n", 3), "x"},
        {"0\nnext", true, "", "next"},
        {"-3\nnext", true, "", "next"},
        {"4\nabc", false, "", ""},
        {"x\nabc", false, "", "abc"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        Reader reader(c.input);
        ZBTArray<unsigned char> blob;
        EXPECT_EQ(reader.commands.readBlob(blob), c.ok);
        EXPECT_EQ(reader.rest(), c.rest);
        if (c.ok) {
            EXPECT_EQ(bytesOf(blob), c.blob);
        }
    }
}

TEST(BatchReaders, ABlobArrivesFromATrickle)
{
    std::string payload;
    for (int i = 0; i < 100000; ++i)
        payload += static_cast<char>(i * 7);
    std::string const text = std::to_string(payload.size()) + "\n" + payload + "tail";
    TrickleInStream input(std::vector<unsigned char>(text.begin(), text.end()), 1000);
    FCGCommands commands(ZBStringW(), &input, nullptr);
    ZBTArray<unsigned char> blob;
    EXPECT_TRUE(commands.readBlob(blob));
    EXPECT_EQ(bytesOf(blob), payload);
}

namespace {

// The largest single block asked of the allocation hooks.
size_t g_largestBlock = 0;
zbx_malloc_fn g_realMalloc = nullptr;
zbx_realloc_fn g_realRealloc = nullptr;

void* measuringMalloc(size_t size)
{
    g_largestBlock = std::max(g_largestBlock, size);
    return g_realMalloc(size);
}
void* measuringRealloc(void* block, size_t size)
{
    g_largestBlock = std::max(g_largestBlock, size);
    return g_realRealloc(block, size);
}

// Runs a batch over bytes and gives the largest block it asked for.
size_t largestBlockOf(std::string const& bytes, std::string& out)
{
    HookGuard guard;
    g_realMalloc = zbx_malloc_hook;
    g_realRealloc = zbx_realloc_hook;
    g_largestBlock = 0;
    {
        MemoryBatch batch(bytes);
        zbx_malloc_hook = measuringMalloc;
        zbx_realloc_hook = measuringRealloc;
        batch.run();
        out = batch.out();
    }
    return g_largestBlock;
}

} // namespace

TEST(BatchReaders, CountsFromTheInputAllocateNothingAhead)
{
    std::string out;
    // A blob count of 2^31 - 1 followed by ten bytes: storage follows what
    // arrives, not the count.
    EXPECT_LT(largestBlockOf("67\n2147483647\n0123456789", out), 1u << 20);
    EXPECT_EQ(out, kUnknown1);
    // Within a nested batch the same holds.
    EXPECT_LT(largestBlockOf(nestedBatch("67\n2147483647\n0123456789"), out), 1u << 20);
    EXPECT_EQ(out, kUnknown1);
}

TEST(BatchReaders, TextArrayCountsAllocateNothingAhead)
{
    HookGuard guard;
    g_realMalloc = zbx_malloc_hook;
    g_realRealloc = zbx_realloc_hook;
    g_largestBlock = 0;
    Reader reader("2147483647\na\nb\n");
    zbx_malloc_hook = measuringMalloc;
    zbx_realloc_hook = measuringRealloc;
    ZBTOArray<ZBStringW> texts;
    ZBTArray<wchar_t const*> pointers;
    EXPECT_FALSE(reader.commands.readStringArray(texts, pointers));
    EXPECT_LT(g_largestBlock, 4096u);
}

TEST(BatchReaders, ReadersFailWithoutMemory)
{
    // Each reader that fails still reads what it owns: the rest of the input
    // is the line after it.
    {
        Reader reader("12\nnext\n");
        ZBAllocFailure refuse;
        int value = 0;
        EXPECT_FALSE(reader.commands.readInt(value));
        EXPECT_EQ(reader.rest(), "next\n");
    }
    {
        // The count line's buffer is granted, the blob's is not: its bytes
        // are passed over all the same.
        std::string const bytes(200000, '1');
        Reader reader("200000\n" + bytes + "next");
        ZBAllocFailure refuse(1);
        ZBTArray<unsigned char> blob;
        EXPECT_FALSE(reader.commands.readBlob(blob));
        EXPECT_EQ(reader.rest(), "next");
    }
    // Memory refused at every point of a text array: once its count line is
    // read (a first block granted), every text line is read too.
    for (int allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        Reader reader("3\na\nb\nc\nnext\n");
        ZBAllocFailure refuse(allowed);
        ZBTOArray<ZBStringW> texts;
        ZBTArray<wchar_t const*> pointers;
        if (reader.commands.readStringArray(texts, pointers)) {
            EXPECT_EQ(ZBAllocFailure::failures(), 0);
            EXPECT_EQ(reader.rest(), "next\n");
            break;
        }
        EXPECT_EQ(reader.rest(), allowed == 0 ? "a\nb\nc\nnext\n" : "next\n");
        ASSERT_LT(allowed, 100);
    }
}

// A request whose argument line finds no memory records that cause: the
// normal mode answers it and ends the batch there, the debug mode goes on
// with the next request, answered as itself.
TEST(BatchReaders, AnArgumentWithoutMemoryIsAnsweredAsSuch)
{
    // SetTitle, then GetVersion.
    std::string const input = "18\nA title\n1\n";
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug mode" : "normal mode");
        MemoryBatch batch(input);
        batch.failures().debug = debug;
        {
            ZBRefuseOneAlloc refuse;
            // The first block asked for is the argument line's buffer.
            ZBRefuseOneAlloc::restart(1);
            batch.run();
            ZBRefuseOneAlloc::restart(0);
        }
        EXPECT_EQ(batch.failures().code, 11);
        EXPECT_EQ(zbText(batch.failures().message), L"Internal Error while reading the request: out of memory");
        if (debug) {
            // Answered as a success, and GetVersion runs as itself.
            EXPECT_EQ(batch.out(), "0\n4.1.0.0\n0\n");
            EXPECT_EQ(batch.rest(), "");
        } else {
            EXPECT_EQ(batch.out(), "11\nInternal Error while reading the request: out of memory\n");
            EXPECT_EQ(batch.rest(), "1\n");
        }
    }
}

// --- Value lines -------------------------------------------------------------------

TEST(BatchReplies, ValueLines)
{
    MemoryBatch batch("");
    FCGCommands& c = batch.commands;
    c.writeIntLine(-2147483647 - 1);
    c.writeIntLine(0);
    c.writeDoubleLine(1234.5);
    c.writeDoubleLine(1e-7);
    c.writeDoubleLine(-0.25);
    c.writeTextLine(L"a\u00E9@", 3);
    c.utf8 = true;
    c.writeTextLine(L"a\u00E9@", 3);
    c.writeTextLine(L"", 0);
    EXPECT_EQ(batch.out(), "-2147483648\n0\n1234.5\n1e-07\n-0.25\na%E9%40\na_C3_A9_40\n\n");
    EXPECT_EQ(batch.output.writeSizes.size(), 8u);
    EXPECT_EQ(batch.output.flushes, 0);
}

TEST(BatchReplies, ATextLineWithoutMemoryIsEmpty)
{
    MemoryBatch batch("");
    {
        ZBAllocFailure refuse;
        batch.commands.writeTextLine(L"value", 5);
    }
    EXPECT_EQ(batch.out(), "\n");
}

// Every line a batch reads passes a byte-order mark at its start over: the
// request that starts the input, the texts of every setter and array, as
// a client that builds its lines from files saved with the mark sends them.
TEST(BatchTexts, AByteOrderMarkStartsNoLineOfTheBatch)
{
    std::string const mark = "\xEF\xBB\xBF";
    struct Case {
        char const* name;
        std::vector<std::string> lines; // "%" stands for the mark
    } const cases[] = {
        {"the first request", {"%1"}},
        {"an array of categories", {"28", "2", "%Jan", "Feb", "30", "0"}},
        {"a category", {"27", "Jan;Feb", "29", "0", "%Mar", "30", "0"}},
        {"an array of captions", {"34", "2", "%North", "South", "36", "0"}},
        {"a caption", {"35", "0", "%North", "36", "0"}},
        {"an array of values", {"42", "0", "2", "%7", "8", "45", "0", "0"}},
        {"a title", {"18", "%Sales", "19"}},
        {"categories in a text", {"27", "%Jan;Feb", "30", "0"}},
        {"captions in a text", {"33", "%North;South", "36", "0"}},
        {"Y values in a text", {"41", "0", "%2021-01-05;3", "45", "0", "0"}},
        {"X values in a text", {"39", "0", "%1/2/2020;4", "44", "0", "0"}},
        {"Z values in a text", {"69", "0", "%5;6", "71", "0", "0"}},
        {"X and Y values in a text", {"43", "0", "%2021-01-05;3;2021-01-06;4", "44", "0", "1"}},
        {"a mark escaped in the plain mode", {"27", "@FEFFJan;Feb", "30", "0"}},
    };
    for (Case const& c : cases) {
        std::string plain, marked;
        for (std::string const& line : c.lines) {
            bool withMark = !line.empty() && line[0] == '%';
            plain += (withMark ? line.substr(1) : line) + "\n";
            marked += (withMark ? mark + line.substr(1) : line) + "\n";
        }
        MemoryBatch with(marked), without(plain);
        with.run();
        without.run();
        EXPECT_EQ(with.out(), without.out()) << c.name;
        EXPECT_EQ(with.out().find(mark), std::string::npos) << c.name;
    }
}

// A table read by SetDataFromTxtFile is read for the style the export
// draws with: a style loaded after it reads it again, as one loaded
// before it would have, until a data command makes the data the client's.
TEST(BatchData, ATableIsReadForTheStyleLoadedAfterIt)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("table.txt", "T;A;B\n1;10;20\n2;30;40\n3;50;60\n"));
    std::string const xy = KLV_SOURCE_DIR "/samples/xy.kcs";
    std::vector<std::string> const import = {"26", dir.path() + "/table.txt", "1", "1", "1"};
    // The series count, the second X and Y values of the first series.
    std::vector<std::string> const asked = {"37", "44", "0", "1", "45", "0", "1"};
    auto answer = [&](std::vector<std::vector<std::string>> const& parts) {
        std::string bytes;
        for (auto const& part : parts)
            for (std::string const& line : part)
                bytes += line + "\n";
        MemoryBatch batch(bytes);
        batch.run();
        return batch.out();
    };
    std::string before = answer({{"2", xy}, import, asked});
    std::string after = answer({import, {"2", xy}, asked});
    EXPECT_EQ(after, before);
    EXPECT_EQ(before, "0\n0\n1\n0\n30\n0\n40\n0\n");
    // A caption set after the import keeps the series as read then: two
    // series of Y values.
    std::string edited = answer({import, {"35", "0", "First", "2", xy}, {"37", "45", "0", "1"}});
    EXPECT_EQ(edited, "0\n0\n0\n2\n0\n30\n0\n");
    // Every command that changes the data makes them the client's: a style
    // loaded after it reads nothing again (two series of Y values stay, or
    // none after ClearAll).
    struct Change {
        char const* name;
        std::vector<std::string> command;
        char const* series;
    } const changes[] = {
        {"SetCategoriesFromString", {"27", "a;b;c"}, "2"},
        {"SetCategoriesFromArray", {"28", "1", "a"}, "2"},
        {"SetCategory", {"29", "0", "a"}, "2"},
        {"ClearAll", {"31"}, "0"},
        {"SetSeriesCaptionsFromString", {"33", "P;Q"}, "2"},
        {"SetSeriesCaptionsFromArray", {"34", "1", "P"}, "2"},
        {"SetSeriesXValuesFromString", {"39", "0", "1;2;3"}, "2"},
        {"SetSeriesXValuesFromArray", {"40", "0", "1", "5"}, "2"},
        {"SetSeriesYValuesFromString", {"41", "1", "1;2;3"}, "2"},
        {"SetSeriesYValuesFromArray", {"42", "1", "1", "5"}, "2"},
        {"SetSeriesXYValuesFromString", {"43", "0", "1;2;3;4"}, "2"},
        {"SetSeriesZValuesFromString", {"69", "0", "1;2;3"}, "2"},
        {"SetSeriesZValuesFromArray", {"70", "0", "1", "5"}, "2"},
    };
    for (Change const& change : changes) {
        SCOPED_TRACE(change.name);
        std::string answered = answer({import, change.command, {"2", xy, "37"}});
        EXPECT_EQ(answered, std::string("0\n0\n0\n") + change.series + "\n0\n");
    }
}
