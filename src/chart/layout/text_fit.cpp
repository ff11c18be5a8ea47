#include "chart/layout/text_fit.h"

#include "chart/layout/layout_math.h"
#include "chart/styles/font_style.h"
#include "scene/movie_font.h"

namespace {

constexpr wchar_t kEllipsis[] = {0x2026, 0};

} // namespace

int32_t fcLeastTextSize(int32_t styleSize)
{
    return styleSize < kFCLeastTextSize ? styleSize : kFCLeastTextSize;
}

ZBStringW fcEllipsis(FCFontStyle const& font)
{
    if (font.movieFont && font.movieFont->mapsCode(kEllipsis[0]))
        return ZBStringW(kEllipsis);
    return ZBStringW(L"...");
}

ZBStringW fcCutText(ZBStringW const& text, int64_t room, ZBStringW const& ellipsis, FCTextMeasure measure,
                    void const* context)
{
    if (measure(context, text.getChars()) <= room)
        return text;
    // The longest start that fits with the ellipsis after it. A start of 0
    // is the ellipsis alone, when it fits; the whole text does not. Starts
    // of 1, 2, 4, ... characters are tried until one does not fit, then the
    // length between is found by halving: each try measures one candidate,
    // none much longer than what shows, so that a text of megabytes cut to
    // a line costs what the line costs.
    auto cutAt = [&](int32_t n) {
        ZBStringW start = text.left(n);
        start.trimRight();
        return start + ellipsis;
    };
    auto fits = [&](int32_t n) { return measure(context, cutAt(n).getChars()) <= room; };
    if (measure(context, ellipsis.getChars()) > room)
        return ZBStringW();
    int32_t length = text.getLength();
    int32_t good = 0;
    int32_t bad = 1;
    while (bad < length && fits(bad)) {
        good = bad;
        bad = bad > length / 2 ? length : 2 * bad;
    }
    if (bad > length)
        bad = length;
    return cutAt(fcHalve(good, bad, fits));
}
