/*
 * Checks how ZBParamTextFile turns text files into entries of key and value, and how it treats
 * odd, very long or cut input. Tests of whole files go through loadText, which writes the text to
 * a temporary directory and loads it into params_, and then ask value for the result. logicalLines
 * tests the step below, where physical lines are joined but not yet split at the equals sign. The
 * allocation test makes a new ZBParamTextFile for each round, so that one round cannot hide a loss
 * in the next.
 */
#include "io/param_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/refuse_one_alloc.h"
#include "support/string_probe.h"
#include "support/temp_dir.h"

namespace {

class ParamFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()); }

    // Loads text written to a file into params_.
    bool loadText(std::string const& text)
    {
        EXPECT_TRUE(dir_.write("klvchart.ini", text));
        return params_.load(dir_.wide("klvchart.ini"));
    }
    std::wstring value(wchar_t const* key) const
    {
        ZBStringW v(L"<none>");
        params_.getValue(ZBStringW(key), v);
        return zbText(v);
    }
    // Every logical line of the text, as readLogicalLine returns them.
    std::vector<std::wstring> logicalLines(std::string const& text)
    {
        EXPECT_TRUE(dir_.write("lines", text));
        FILE* f = fopen(dir_.file("lines").c_str(), "r");
        std::vector<std::wstring> lines;
        ZBStringW line;
        while (ZBParamTextFile::readLogicalLine(f, line))
            lines.push_back(zbText(line));
        // At the end the line is left as it was.
        EXPECT_EQ(zbText(line), lines.empty() ? L"" : lines.back());
        fclose(f);
        return lines;
    }

    ZBTempDir dir_;
    ZBParamTextFile params_;
};

typedef std::vector<std::wstring> Lines;

} // namespace

TEST_F(ParamFile, KeysIgnoreCase)
{
    ASSERT_TRUE(loadText("MaxCacheSize = 100\nmaxcachesize=200\n"));
    // The second line differs from the first only in case, so it overwrites the value 100 and adds
    // no entry; the entry keeps its first spelling, MaxCacheSize.
    EXPECT_EQ(value(L"MAXCACHESIZE"), L"200");
    ASSERT_EQ(params_.entries().count, 1);
    EXPECT_EQ(zbText(params_.entries().data[0]->key), L"MaxCacheSize");
    EXPECT_EQ(params_.findEntry(ZBStringW(L"maxCACHEsize")), params_.entries().data[0]);
    EXPECT_EQ(params_.findEntry(ZBStringW(L"CacheName")), nullptr);
    EXPECT_EQ(value(L"CacheName"), L"<none>");
}

TEST_F(ParamFile, LineFormat)
{
    ASSERT_TRUE(loadText("# comment\n"
                         "   \t  \n"
                         "#\n"
                         "  \t# indented comment = no\n"
                         "\n"
                         "  CacheName  =  /var/cache/klv  \t\n"
                         "TTFontsDir=a=b\n"
                         "no equals sign\n"
                         " = empty key\n"
                         "Empty=\n"
                         "Windows = value\r\n"
                         "Unicode = \xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n"
                         "Last=no line feed"));
    EXPECT_EQ(value(L"CacheName"), L"/var/cache/klv");
    EXPECT_EQ(value(L"TTFontsDir"), L"a=b");
    EXPECT_EQ(value(L"Empty"), L"");
    // readLogicalLine keeps a carriage return, as LogicalLines shows, so it is trimmed only after
    // that step.
    EXPECT_EQ(value(L"Windows"), L"value");
    EXPECT_EQ(value(L"Unicode"), L"\u00E9t\u00E9 \u20AC");
    EXPECT_EQ(value(L"Last"), L"no line feed");
    // CacheName, TTFontsDir, Empty, Windows, Unicode and Last. Lines without an equals sign or
    // with an empty key are dropped without making load fail.
    EXPECT_EQ(params_.entries().count, 6);
    EXPECT_EQ(params_.findEntry(ZBStringW(L"# indented comment")), nullptr);
}

TEST_F(ParamFile, LogicalLines)
{
    // While a line is being continued, comments and blank lines are skipped and the next text
    // loses its leading blanks: a=1, a comment, an empty line and an indented b=2 give a=1b=2.
    // Blanks before the backslash stay, hence "a=1 bc". A backslash on the last line simply ends
    // the text. Each byte that cannot be decoded becomes a question mark.
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"a=1\\\n# comment\n\n   b=2\nc=3\n", {L"a=1b=2", L"c=3"}},
        {"a=1 \\\n\tb\\\n  c\n", {L"a=1 bc"}},
        {"x\\\n", {L"x"}},
        {"x\\\n# only a comment follows\n", {L"x"}},
        {"\\\n\\\ny\n", {L"y"}},
        // A carriage return hides the backslash.
        {"a=1\\\r\nb=2\r\n", {L"a=1\\\r", L"b=2\r"}},
        {"  lead  \t \n", {L"lead"}},
        {"", {}},
        {"# nothing\n  \n", {}},
        {"bad\xFF\xFEtext\n", {L"bad??text"}},
        // The bytes are joined, then decoded: a character may span lines.
        {"e=\xC3\\\n\xA9\n", {L"e=\u00E9"}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(logicalLines(c.text), c.lines) << c.text;
}

TEST_F(ParamFile, LongLinesAreReadWhole)
{
    // With 478 more letters behind them, these 1022 must come back as one line of 1500; with the
    // line feed right behind them, the next line must stay separate.
    std::string first(1022, 'a');
    std::string rest(478, 'b');
    EXPECT_EQ(logicalLines(first + rest + "\nnext\n"), (Lines{std::wstring(1022, L'a') + std::wstring(478, L'b'), L"next"}));
    EXPECT_EQ(logicalLines(first + "\nnext\n"), (Lines{std::wstring(1022, L'a'), L"next"}));
    // A long comment ends at its own line feed: its tail is no setting.
    std::string comment = "# " + std::string(3000, 'x') + "CacheName=/zzz\n";
    EXPECT_EQ(logicalLines(comment + "a=1\n"), (Lines{L"a=1"}));
    // Three characters and 1021 spaces put ForceCache=1 at offset 1024 of its comment line. A
    // reader that took pieces of that size and forgot the comment would see a setting there.
    ASSERT_TRUE(loadText(comment + "  #" + std::string(1021, ' ') + "ForceCache=1\nTTFontsDir=/fonts\n"));
    EXPECT_EQ(value(L"CacheName"), L"<none>");
    EXPECT_EQ(value(L"ForceCache"), L"<none>");
    EXPECT_EQ(value(L"TTFontsDir"), L"/fonts");
    // A zero byte ends a line's text; the next line is read as it is.
    EXPECT_EQ(logicalLines(std::string("a=1\0b=2\nc=3\n", 12)), (Lines{L"a=1", L"c=3"}));
}

TEST_F(ParamFile, LongContinuationChains)
{
    // The result has 10003 characters. A reader that called itself for each continuation would
    // need thousands of stack frames.
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "x\\\n";
    text += "end\n";
    Lines lines = logicalLines(text);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::wstring(10000, L'x') + L"end");
}

TEST_F(ParamFile, LinesCutWhenMemoryRunsOutAreNoSettings)
{
    // Long enough for the line's storage to grow several times.
    std::string path = "/" + std::string(5000, 'p');
    std::string joined = std::string(3000, 'j');
    std::string text = "CacheName=" + path + "\nTTFontsDir=/a\\\n" + joined + "\nForceCache=1\n";
    ASSERT_TRUE(dir_.write("klvchart.ini", text));
    ZBStringW file = dir_.wide("klvchart.ini");
    std::wstring wholePath(path.begin(), path.end());
    std::wstring wholeJoined = L"/a" + std::wstring(joined.begin(), joined.end());
    int dropped = 0;
    ZBRefuseOneAlloc refusing;
    zbRefuseEachAllocation(10000, [&](long refused) {
        ZBParamTextFile params;
        // Restarted only once params exists, so that the count covers the allocations of load.
        ZBRefuseOneAlloc::restart(refused);
        params.load(file);
        // Read before the next restart and before the checks, whose own strings may allocate too.
        long calls = ZBRefuseOneAlloc::calls();
        ZBRefuseOneAlloc::restart(0);
        // A setting is there whole or not at all.
        struct Setting {
            wchar_t const* key;
            std::wstring whole;
        } settings[] = {{L"CacheName", wholePath}, {L"TTFontsDir", wholeJoined}, {L"ForceCache", L"1"}};
        for (auto const& s : settings) {
            ZBStringW v;
            if (params.getValue(ZBStringW(s.key), v))
                EXPECT_TRUE(zbText(v) == s.whole) << s.key << " has " << v.getLength() << " characters of "
                                                  << s.whole.size() << " with allocation " << refused << " refused";
            else
                ++dropped;
        }
        return calls;
    });
    // If no setting was ever missing, no refusal reached the reading of one, and the checks above
    // proved nothing.
    EXPECT_GT(dropped, 0);
}

TEST_F(ParamFile, ReadLogicalLineOfNoFile)
{
    ZBStringW line(L"kept");
    EXPECT_FALSE(ZBParamTextFile::readLogicalLine(nullptr, line));
    EXPECT_EQ(zbText(line), L"kept");
}

TEST_F(ParamFile, LoadAddsToWhatIsHeld)
{
    params_.setValue(ZBStringW(L"ForceCache"), ZBStringW(L"0"));
    params_.setValue(ZBStringW(L"PrivateCache"), ZBStringW(L"1"));
    ASSERT_TRUE(dir_.mkdir("conf"));
    ASSERT_TRUE(dir_.write("conf/klvchart.ini", "forcecache = 1\nCacheName=c\n"));
    ZBStringW path = dir_.wide("conf/klvchart.ini");
    path.replace(L'/', L'\\');
    EXPECT_TRUE(params_.load(path));
    EXPECT_EQ(value(L"ForceCache"), L"1");
    EXPECT_EQ(value(L"PrivateCache"), L"1");
    EXPECT_EQ(value(L"CacheName"), L"c");
    // The file spells this key forcecache, but the entry made by setValue keeps its place and
    // spelling.
    EXPECT_EQ(zbText(params_.entries().data[0]->key), L"ForceCache");

    // A file that does not exist gives false and leaves the three entries as they are.
    EXPECT_FALSE(params_.load(dir_.wide("missing.ini")));
    EXPECT_EQ(params_.entries().count, 3);
}

TEST_F(ParamFile, SetAndPut)
{
    // setValue ignores an empty key, while putEntry stores it like any other; that is why Key
    // lands at index 1 below.
    params_.setValue(ZBStringW(), ZBStringW(L"x"));
    EXPECT_EQ(params_.entries().count, 0);
    params_.putEntry(ZBStringW(), ZBStringW(L"x"));
    EXPECT_EQ(value(L""), L"x");
    params_.putEntry(ZBStringW(L"Key"), ZBStringW(L"1"));
    params_.setValue(ZBStringW(L"KEY"), ZBStringW(L"2"));
    EXPECT_EQ(params_.entries().count, 2);
    EXPECT_EQ(value(L"key"), L"2");
    EXPECT_EQ(zbText(params_.entries().data[1]->key), L"Key");

    ZBStringW untouched(L"same");
    EXPECT_FALSE(params_.getValue(ZBStringW(L"other"), untouched));
    EXPECT_EQ(zbText(untouched), L"same");
}
