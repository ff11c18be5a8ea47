// The cut of a text to a width: the longest start that fits with the
// ellipsis after it, measured no further than about twice what shows.
#include "chart/layout/text_fit.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <random>
#include <string>

namespace {

// A measure of widths in which a character is as wide as its code's last
// digit plus one (a space 3, the ellipsis character 4), counting the
// characters it measured.
struct DigitWidths {
    int64_t measured = 0;
};

int32_t digitWidth(void const* context, wchar_t const* text)
{
    auto* widths = static_cast<DigitWidths*>(const_cast<void*>(context));
    int32_t w = 0;
    for (wchar_t const* p = text; *p; ++p) {
        w += *p == L' ' ? 3 : *p == 0x2026 ? 4 : int32_t(*p % 10) + 1;
        ++widths->measured;
    }
    return w;
}

std::wstring wide(ZBStringW const& s)
{
    return std::wstring(s.getChars(), size_t(s.getLength()));
}

// The cut by its definition: the start of the most characters, its
// trailing spaces dropped, that fits with the ellipsis after it.
std::wstring cutByScan(std::wstring const& text, int64_t room)
{
    DigitWidths unused;
    if (digitWidth(&unused, text.c_str()) <= room)
        return text;
    std::wstring best;
    bool any = false;
    for (size_t n = 0; n < text.size(); ++n) {
        std::wstring start = text.substr(0, n);
        while (!start.empty() && start.back() == L' ')
            start.pop_back();
        start += wchar_t(0x2026);
        if (digitWidth(&unused, start.c_str()) <= room) {
            best = start;
            any = true;
        }
    }
    return any ? best : std::wstring();
}

TEST(TextFit, ACutIsTheLongestStartThatFits)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> letter(0, 12);
    std::uniform_int_distribution<int> length(0, 40);
    ZBStringW const ellipsis(L"\x2026");
    for (int round = 0; round < 400; ++round) {
        std::wstring text;
        int n = length(random);
        for (int i = 0; i < n; ++i) {
            int c = letter(random);
            text += c < 3 ? L' ' : wchar_t(L'a' + c);
        }
        for (int64_t room : {-1, 0, 3, 4, 5, 17, 40, 90, 400}) {
            DigitWidths widths;
            ZBStringW cut = fcCutText(ZBStringW(text.c_str()), room, ellipsis, digitWidth, &widths);
            EXPECT_EQ(wide(cut), cutByScan(text, room)) << "\"" << std::string(text.begin(), text.end()) << "\" in "
                                                        << room;
        }
    }
}

// A text of a million characters cut to a line measures the whole text
// once and then starts no longer than about twice what shows, not the
// whole text at each try.
TEST(TextFit, ACutCostsWhatShows)
{
    std::wstring const text(1000000, L'a');
    ZBStringW const ellipsis(L"\x2026");
    for (int64_t room : {4, 100, 5000}) {
        DigitWidths widths;
        ZBStringW cut = fcCutText(ZBStringW(text.c_str()), room, ellipsis, digitWidth, &widths);
        int64_t shown = cut.getLength();
        EXPECT_EQ(shown, (room - 4) / 8 + 1);
        EXPECT_LE(widths.measured, int64_t(text.size()) + 1 + 8 * (shown + 2) * 21) << room;
    }
}

} // namespace
