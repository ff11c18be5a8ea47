/*
 * Checks how a four-part version is turned into text, both as a string and in a caller's buffer.
 * The plain forms leave out missing trailing parts, while the forms with a field count print
 * exactly that many. The buffer forms return the full text length even when they cut the text.
 */
#include "base/version.h"

#include <gtest/gtest.h>

#include <string>

#include "support/string_probe.h"

TEST(Version, TextShowsThePresentParts)
{
    // Only -1 marks a part as missing: -2 is printed. A missing third part hides the fourth too,
    // so 4, 1, -1, 7 gives 4.1.
    struct Case {
        CSVersion version;
        wchar_t const* text;
    } cases[] = {
        {{4, 1, -1, -1}, L"4.1"},
        {{4, 1, 0, -1}, L"4.1.0"},
        {{4, 1, -1, 7}, L"4.1"},
        {{4, 1, 2, 7}, L"4.1.2.7"},
        {{-3, 0, -2, -1}, L"-3.0.-2"},
    };
    for (Case const& c : cases) {
        ZBStringW text = c.version.ToString();
        EXPECT_EQ(zbText(text), c.text);
        EXPECT_EQ(text.getCapacity(), text.getLength() + 1);
        wchar_t buffer[50];
        EXPECT_EQ(c.version.ToBuffer(buffer, 50), text.getLength());
        EXPECT_EQ(std::wstring(buffer), c.text);
    }
}

TEST(Version, LongestTextIsNotCut)
{
    CSVersion v = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    ZBStringW text = v.ToString();
    // Four parts of 11 characters and three dots make 47.
    EXPECT_EQ(text.getLength(), 47);
    EXPECT_EQ(zbText(text), L"-2147483648.-2147483648.-2147483648.-2147483648");
}

TEST(Version, TextOfAGivenFieldCount)
{
    CSVersion v = {4, 1, 0, -1};
    struct Case {
        int fields;
        wchar_t const* text;
    } cases[] = {{1, L"4"}, {2, L"4.1"}, {3, L"4.1.0"}, {4, L"4.1.0.-1"}, {0, L""}, {5, L""}, {-1, L""}};
    for (Case const& c : cases) {
        ZBStringW text = v.ToString(c.fields);
        EXPECT_EQ(zbText(text), c.text) << c.fields;
        if (!c.text[0]) {
            EXPECT_TRUE(zbIsSharedEmpty(text));
        }
        // The filler shows that a bad field count still writes an empty text.
        wchar_t buffer[50] = {L'Z', L'Z'};
        EXPECT_EQ(v.ToBuffer(buffer, 50, c.fields), static_cast<int>(wcslen(c.text)));
        EXPECT_EQ(std::wstring(buffer), c.text);
    }
}

TEST(Version, BufferFormsCutLikeTheBoundedFormatter)
{
    CSVersion v = {4, 1, 2, 7};
    wchar_t buffer[4];
    // Three characters and the terminator fit, but the result is the uncut length.
    EXPECT_EQ(v.ToBuffer(buffer, 4), 7);
    EXPECT_EQ(std::wstring(buffer), L"4.1");
    EXPECT_EQ(v.ToBuffer(buffer, 4, 3), 5);
    EXPECT_EQ(std::wstring(buffer), L"4.1");
    EXPECT_EQ(v.ToBuffer(nullptr, 0, 9), 0); // nothing to write into
}
