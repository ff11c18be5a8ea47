/*
 * Checks the command-line parser from raw text to the single options and arguments handed to a
 * caller. setCommandLine or setArguments fills argv, parse() sorts argv into items, and the lookup
 * methods then walk those items from a shared cursor. Neither filling argv nor parsing resets the
 * cursor, so its value carries over from one command line to the next. The tests compare whole
 * lists as text, and the last one repeats the work with allocations failing at different points.
 */
#include "io/get_opt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/alloc_failure.h"
#include "support/string_probe.h"

namespace {

typedef std::vector<std::wstring> Texts;

// An item as "o:text@argIndex" (option), "l:text@argIndex" (long option) or
// "p:text@argIndex" (plain argument).
std::vector<std::wstring> describeItems(ZBGetOpt const& parser)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < parser.items.count; ++i) {
        ZBGetOpt::Arg const* item = parser.items.data[i];
        // The long flag is tested first, so an item that carries both flags is shown as long.
        std::wstring kind = item->isLong ? L"l:" : item->isOption ? L"o:" : L"p:";
        out.push_back(kind + zbText(item->text) + L"@" + std::to_wstring(item->argIndex));
    }
    return out;
}

void setWide(ZBGetOpt& parser, std::vector<wchar_t const*> const& arguments)
{
    // The flag says that the pointers are wide text. An empty vector gives a count of 0 and
    // possibly a null pointer, which the parser has to accept.
    parser.setArguments(static_cast<int>(arguments.size()), reinterpret_cast<void const* const*>(arguments.data()),
                        true);
}

} // namespace

TEST(GetOpt, StartsWithTheDefaults)
{
    ZBGetOpt parser;
    // Position 0 normally holds the program name, so walking starts behind it.
    EXPECT_EQ(parser.cursor, 1);
    EXPECT_TRUE(parser.dashOptions);
    EXPECT_FALSE(parser.slashOptions);
    EXPECT_TRUE(parser.splitShortOptions);
    EXPECT_TRUE(parser.stripQuotes);
    EXPECT_TRUE(parser.consumeOptions);
    EXPECT_EQ(parser.argv.count, 0);
    EXPECT_EQ(parser.items.count, 0);
}

TEST(GetOpt, SplitsACommandLine)
{
    // A null or empty line still yields a program name, while one of blanks yields no arguments.
    // Quotes protect blanks anywhere but are removed only when they enclose the whole argument: "a
    // b" loses them, whereas a"b c"d, a lone quote and an unclosed one stay as written. A line
    // feed does not separate arguments, yet it is trimmed from the end of argumentLine.
    struct Case {
        wchar_t const* line;
        Texts arguments;
        wchar_t const* argumentLine;
    } cases[] = {
        {nullptr, {L"error.exe"}, L""},
        {L"", {L"error.exe"}, L""},
        {L"prog  -x \"a b\" c", {L"prog", L"-x", L"a b", L"c"}, L"-x \"a b\" c"},
        {L"a\"b c\"d", {L"a\"b c\"d"}, L""},
        {L" \tprog\t x  \t", {L"prog", L"x"}, L"x"},
        {L"prog", {L"prog"}, L""},
        {L"\"/opt/my dir/p\" -v", {L"/opt/my dir/p", L"-v"}, L"-v"},
        {L"prog \"\"", {L"prog", L""}, L"\"\""},
        {L"prog \"", {L"prog", L"\""}, L"\""},
        {L"prog \"open ended", {L"prog", L"\"open ended"}, L"\"open ended"},
        {L"prog x\ny \n", {L"prog", L"x\ny", L"\n"}, L"x\ny"},
        {L"   ", {}, L""},
    };
    for (Case const& c : cases) {
        ZBGetOpt parser;
        // Gives the parser earlier content, so the checks also show that a new line replaces the
        // old one.
        parser.setCommandLine(L"old arguments");
        parser.setCommandLine(c.line);
        EXPECT_EQ(zbTexts(parser.argv), c.arguments) << (c.line ? c.line : L"(null)");
        EXPECT_EQ(zbText(parser.argumentLine), c.argumentLine) << (c.line ? c.line : L"(null)");
    }
}

TEST(GetOpt, TakesWideOrUTF8Arguments)
{
    ZBGetOpt parser;
    parser.setCommandLine(L"prog rest");
    // The count rules, not a null entry: the null pointer in the middle becomes an empty argument
    // and the two after it are still read. The invalid byte FF becomes a question mark. The last
    // literal is split because "b" would otherwise be read as part of the hex escape.
    char const* narrow[] = {"prog", "\xC3\xA9t\xC3\xA9", nullptr, "", "a\xFF" "b"};
    parser.setArguments(5, reinterpret_cast<void const* const*>(narrow), false);
    EXPECT_EQ(zbTexts(parser.argv), (Texts{L"prog", L"\u00E9t\u00E9", L"", L"", L"a?b"}));
    EXPECT_EQ(zbText(parser.argumentLine), L"rest"); // left as it was

    setWide(parser, {L"prog", L"\u20AC", nullptr});
    EXPECT_EQ(zbTexts(parser.argv), (Texts{L"prog", L"\u20AC", L""}));

    parser.setArguments(0, reinterpret_cast<void const* const*>(narrow), false);
    EXPECT_EQ(parser.argv.count, 0);
    // Refilled before each call that should clear the list, so that an empty argv is the work of
    // that call and not left over from the one before.
    setWide(parser, {L"prog"});
    parser.setArguments(-3, reinterpret_cast<void const* const*>(narrow), false);
    EXPECT_EQ(parser.argv.count, 0);
    setWide(parser, {L"prog"});
    parser.setArguments(2, nullptr, true);
    EXPECT_EQ(parser.argv.count, 0);
}

TEST(GetOpt, SortsArgumentsIntoOptionsAndPlainArguments)
{
    // With splitting on, the index of a short option is its letter's place within the argument,
    // not the argument's place in argv: "-abc" gives 1, 2, 3, and "-c" as the fourth argument
    // gives c@1. Without splitting, and for long options and plain arguments, it is the argv
    // index, so "/de" in third place gives de@2.
    struct Case {
        Texts arguments;
        bool dash, slash, split, strip;
        // A lone "--" gives no item and makes only the next argument plain: after "--", "-x" is
        // plain but "-y" is an option again. Of three in a row the first protects the second, and
        // the last has nothing to protect. Quotes are still stripped from a protected argument.
        // With dash options off, "--" is an ordinary argument.
        Texts items;
    } cases[] = {
        {{L"prog", L"-abc", L"--name", L"-", L"x"}, true, false, true, true,
         {L"p:prog@0", L"o:a@1", L"o:b@2", L"o:c@3", L"l:name@2", L"p:-@3", L"p:x@4"}},
        {{L"prog", L"--", L"-x", L"-y"}, true, false, true, true, {L"p:prog@0", L"p:-x@2", L"o:y@1"}},
        {{L"prog", L"--", L"--", L"--"}, true, false, true, true, {L"p:prog@0", L"p:--@2"}},
        {{L"prog", L"--", L"\"-q\""}, true, false, true, true, {L"p:prog@0", L"p:-q@2"}},
        {{L"prog", L"\"a b\"", L"\"", L"a\"b\""}, true, false, true, true,
         {L"p:prog@0", L"p:a b@1", L"p:\"@2", L"p:a\"b\"@3"}},
        {{L"prog", L"\"a b\""}, true, false, true, false, {L"p:prog@0", L"p:\"a b\"@1"}},
        {{L"prog", L"--", L"-x", L"--long"}, false, false, true, true,
         {L"p:prog@0", L"p:--@1", L"p:-x@2", L"p:--long@3"}},
        {{L"prog", L"/v", L"/ab", L"-c"}, true, true, true, true,
         {L"p:prog@0", L"o:v@1", L"o:a@1", L"o:b@2", L"o:c@1"}},
        {{L"prog", L"/v"}, true, false, true, true, {L"p:prog@0", L"p:/v@1"}},
        {{L"prog", L"-abc", L"/de"}, true, true, false, true, {L"p:prog@0", L"o:abc@1", L"o:de@2"}},
        {{L"prog", L"---x", L"--"}, true, false, true, true, {L"p:prog@0", L"l:-x@1"}},
        {{L"-v", L"x"}, true, false, true, true, {L"o:v@1", L"p:x@1"}},
        {{}, true, false, true, true, {}},
    };
    for (Case const& c : cases) {
        ZBGetOpt parser;
        parser.dashOptions = c.dash;
        parser.slashOptions = c.slash;
        parser.splitShortOptions = c.split;
        parser.stripQuotes = c.strip;
        std::vector<wchar_t const*> arguments;
        for (std::wstring const& a : c.arguments)
            arguments.push_back(a.c_str());
        setWide(parser, arguments);
        parser.parse();
        EXPECT_EQ(describeItems(parser), c.items) << (c.arguments.empty() ? L"" : c.arguments[1]);
    }
}

TEST(GetOpt, ParseRebuildsTheItemsAndKeepsTheCursor)
{
    ZBGetOpt parser;
    parser.setCommandLine(L"prog -a x");
    parser.parse();
    // The second line has items only at 0 and 1, so the kept cursor ends up past the end. A caller
    // that reuses a parser must set the cursor back itself.
    parser.cursor = 2;
    parser.setCommandLine(L"prog y");
    parser.parse();
    EXPECT_EQ(describeItems(parser), (Texts{L"p:prog@0", L"p:y@1"}));
    EXPECT_EQ(parser.cursor, 2);
}

TEST(GetOpt, HandsOutOptionsAndConsumesThem)
{
    ZBGetOpt parser;
    parser.setCommandLine(L"prog file -a");
    parser.parse();
    ZBStringW name(L"stale");
    int index = 99;
    // The search passes over "file" and removes the option at position 2. The index is the item's
    // position in the list, not its argIndex, which is 1 for this letter. The cursor stays at 2,
    // so "file" is now behind it.
    ASSERT_TRUE(parser.nextOption(name, &index));
    EXPECT_EQ(zbText(name), L"a");
    EXPECT_EQ(index, 2);
    EXPECT_EQ(describeItems(parser), (Texts{L"p:prog@0", L"p:file@1"}));
    EXPECT_EQ(parser.cursor, 2);
    // A failed call clears the name and sets the index to -1, so no stale value remains. The index
    // pointer may be null.
    EXPECT_FALSE(parser.nextOption(name, &index));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(parser.nextOption(name, nullptr));
}

TEST(GetOpt, PassesOverItemsWhenNotConsuming)
{
    ZBGetOpt parser;
    parser.consumeOptions = false;
    parser.setCommandLine(L"prog -a file -b");
    parser.parse();
    ZBStringW text;
    int index = 0;
    ASSERT_TRUE(parser.nextOption(text, &index));
    EXPECT_EQ(zbText(text), L"a");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(parser.cursor, 2);
    ASSERT_TRUE(parser.nextArgument(text, &index));
    EXPECT_EQ(zbText(text), L"file");
    EXPECT_EQ(index, 2);
    // nextArgument looks only at the item under the cursor and does not search ahead. Failing
    // leaves the cursor in place, so nextOption can still take "b" at position 3.
    EXPECT_FALSE(parser.nextArgument(text, &index)); // -b is an option
    EXPECT_EQ(index, -1);
    ASSERT_TRUE(parser.nextOption(text, &index));
    EXPECT_EQ(zbText(text), L"b");
    EXPECT_EQ(index, 3);
    EXPECT_EQ(parser.items.count, 4);
    EXPECT_FALSE(parser.nextArgument(text, &index)); // past the end
}

TEST(GetOpt, HandsOutPlainArgumentsInOrder)
{
    ZBGetOpt parser;
    parser.setCommandLine(L"prog x -a y");
    parser.parse();
    ZBStringW text;
    int index = 0;
    // Taken arguments are removed as well, so the next item slides under the cursor at 1. Once "x"
    // is gone, "-a" is there and blocks nextArgument until nextOption removes it; then "y"
    // follows.
    ASSERT_TRUE(parser.nextArgument(text, &index));
    EXPECT_EQ(zbText(text), L"x");
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(parser.nextArgument(text, &index));
    EXPECT_TRUE(text.isEmpty());
    ASSERT_TRUE(parser.nextOption(text, &index));
    EXPECT_EQ(zbText(text), L"a");
    ASSERT_TRUE(parser.nextArgument(text, nullptr));
    EXPECT_EQ(zbText(text), L"y");
    EXPECT_EQ(describeItems(parser), (Texts{L"p:prog@0"}));
}

TEST(GetOpt, FindsOptionsFromPositionOne)
{
    ZBGetOpt parser;
    // The first "-v" sits at position 0, which is not searched, so looking for "v" finds 3
    // instead. Short and long options are matched alike by their text without dashes, and the
    // cursor does not move.
    setWide(parser, {L"-v", L"x", L"--Verbose", L"-v"});
    parser.parse();
    struct Case {
        wchar_t const* name;
        bool ignoreCase;
        int position;
    } cases[] = {
        {L"v", false, 3},       {L"V", false, -1}, {L"V", true, 3}, {L"verbose", true, 2},
        {L"verbose", false, -1}, {L"x", false, -1}, // a plain argument is no option
        {L"", false, -1},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(parser.findOption(ZBStringW(c.name), c.ignoreCase), c.position) << c.name;
        EXPECT_EQ(parser.cursor, 1);
    }

    ZBGetOpt single;
    setWide(single, {L"-v"});
    single.parse();
    EXPECT_EQ(single.findOption(ZBStringW(L"v"), false), -1); // the only item is at 0
}

TEST(GetOpt, SeekOptionMovesTheCursorPastIt)
{
    ZBGetOpt parser;
    parser.setCommandLine(L"prog -a x -b y");
    parser.parse();
    EXPECT_TRUE(parser.seekOption(ZBStringW(L"b"), false));
    // The items are prog, a, x, b, y, so "b" is at 3 and the cursor goes to 4. Seeking removes
    // nothing, and a failed search leaves the cursor where it was.
    EXPECT_EQ(parser.cursor, 4);
    ZBStringW text;
    ASSERT_TRUE(parser.nextArgument(text, nullptr));
    EXPECT_EQ(zbText(text), L"y");
    EXPECT_FALSE(parser.seekOption(ZBStringW(L"c"), false));
    EXPECT_EQ(parser.cursor, 4);
}

TEST(GetOpt, IsOptionText)
{
    // A prefix counts only if its kind is enabled and at least one more character follows, so "-"
    // and "/" alone are plain. "--" passes this test although parse() makes no item of it.
    struct Case {
        wchar_t const* text;
        bool dash, slash;
        bool option;
    } cases[] = {
        {L"-x", true, false, true},  {L"-", true, false, false},   {L"--", true, false, true},
        {L"-x", false, false, false}, {L"/x", false, false, false}, {L"/x", false, true, true},
        {L"/", true, true, false},   {L"x-", true, true, false},   {L"", true, true, false},
    };
    for (Case const& c : cases) {
        ZBGetOpt parser;
        parser.dashOptions = c.dash;
        parser.slashOptions = c.slash;
        EXPECT_EQ(parser.isOptionText(ZBStringW(c.text)), c.option) << c.text;
    }
}

// Whatever allocation fails, the lists hold either everything or nothing.
TEST(GetOpt, RunningOutOfMemoryLeavesEmptyLists)
{
    ZBGetOpt complete;
    complete.setCommandLine(L"prog -ab --long \"q r\" x");
    complete.parse();
    // The results of an undisturbed run serve as the reference for the runs below.
    Texts allArguments = zbTexts(complete.argv);
    std::vector<std::wstring> allItems = describeItems(complete);

    // Raising the allowance step by step moves the failure to a different allocation each time.
    // Either outcome is accepted in a given round, but a partly filled list is not.
    for (int allowed = 0; allowed < 40; ++allowed) {
        ZBGetOpt parser;
        {
            ZBAllocFailure fail(allowed);
            parser.setCommandLine(L"prog -ab --long \"q r\" x");
        }
        if (parser.argv.count != 0) {
            EXPECT_EQ(zbTexts(parser.argv), allArguments) << allowed;
        } else {
            // Both results stand or fall together: without arguments there must be no argument
            // line either.
            EXPECT_TRUE(parser.argumentLine.isEmpty());
        }
        // Refilled without failures, so that parse() starts from complete arguments and only its
        // own allocations are put to the test.
        parser.setCommandLine(L"prog -ab --long \"q r\" x");
        {
            ZBAllocFailure fail(allowed);
            parser.parse();
        }
        if (parser.items.count != 0) {
            EXPECT_EQ(describeItems(parser), allItems) << allowed;
        }
    }
}
