#include "chart/layout/text_fit.h"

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
    // The longest start that fits with the ellipsis after it, found by
    // halving: each try measures one candidate.
    int length = text.getLength();
    int low = 0;       // starts of this length fit (0: the ellipsis alone, when it fits)
    int high = length; // the whole text does not
    auto cutAt = [&](int n) {
        ZBStringW start = text.left(n);
        start.trimRight();
        return start + ellipsis;
    };
    if (measure(context, ellipsis.getChars()) > room)
        return ZBStringW();
    while (high - low > 1) {
        int middle = low + (high - low) / 2;
        if (measure(context, cutAt(middle).getChars()) <= room)
            low = middle;
        else
            high = middle;
    }
    return cutAt(low);
}
