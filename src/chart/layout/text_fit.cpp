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
    // The longest start that fits with the ellipsis after it, found by
    // halving: each try measures one candidate. A start of 0 is the
    // ellipsis alone, when it fits; the whole text does not.
    auto cutAt = [&](int32_t n) {
        ZBStringW start = text.left(n);
        start.trimRight();
        return start + ellipsis;
    };
    if (measure(context, ellipsis.getChars()) > room)
        return ZBStringW();
    return cutAt(fcHalve(0, text.getLength(), [&](int32_t n) { return measure(context, cutAt(n).getChars()) <= room; }));
}
