#include "app/api/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/string_probe.h"

TEST(ShownText, ShortTextsAsTheyAreLongOnesCutControlsEscaped)
{
    std::wstring const forty(40, L'x');
    struct Case {
        std::wstring text;
        wchar_t quote;
        std::wstring shown;
    } const cases[] = {
        {L"", 0, L""},
        {L"", L'\'', L"''"},
        {L"sales.txt", 0, L"sales.txt"},
        {L"sales.txt", L'\'', L"'sales.txt'"},
        // Forty characters are shown whole; one more is cut.
        {forty, 0, forty},
        {forty + L"y", 0, forty + L"\u2026"},
        {forty + L"y", L'"', L"\"" + forty + L"\u2026\""},
        // The escapes of the delimiter option, then \xHH for the other
        // controls, C1 included; other characters stay.
        {L"a\tb\nc\rd", 0, L"a\\tb\\nc\\rd"},
        {std::wstring(L"\x01\x1f\x7f\x80\x9f", 5), 0, L"\\x01\\x1f\\x7f\\x80\\x9f"},
        {L"\u00e9\u00a0\u4e2d%@", 0, L"\u00e9\u00a0\u4e2d%@"},
        // An escape counts as the one character it shows.
        {std::wstring(39, L'x') + L"\t\t", 0, std::wstring(39, L'x') + L"\\t\u2026"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(zbText(fcGenShownText(ZBStringW(c.text.c_str()), c.quote)), c.shown);
    }
}

TEST(ShownText, BoundedWhateverTheTextsLength)
{
    // A megabyte of control characters: 40 of them as \xHH, the ellipsis
    // and the quotes.
    std::wstring controls(1 << 20, L'\x01');
    ZBStringW shown = fcGenShownText(ZBStringW(controls.c_str()), L'\'');
    EXPECT_EQ(shown.getLength(), 4 * kFCGenShownChars + 3);
    std::wstring text = zbText(shown);
    EXPECT_EQ(text.substr(0, 5), L"'\\x01");
    EXPECT_EQ(text.substr(text.size() - 2), L"\u2026'");
}
