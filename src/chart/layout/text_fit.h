// Texts that give way to the plot: the least size a chart text is drawn at
// when the layout makes it smaller, the share of the chart the plot keeps,
// and the cutting of a text to a width with an ellipsis at its end.
#ifndef KLV_CHART_LAYOUT_TEXT_FIT_H
#define KLV_CHART_LAYOUT_TEXT_FIT_H

#include <cstdint>

#include "base/wide_string.h"

class FCFontStyle;

// The smallest size, twips (6 pixels), to which the layout shrinks a label
// or legend text; below it a text is cut or left out instead.
constexpr int32_t kFCLeastTextSize = 120;
// The plot keeps at least 1 / kFCPlotShare of the chart's width and of its
// height: axis labels and the legend take no more than the rest.
constexpr int32_t kFCPlotShare = 3;

// The least size a text of the style's size is shrunk to: kFCLeastTextSize,
// or the style's own size when that is smaller.
int32_t fcLeastTextSize(int32_t styleSize);

// The ellipsis that ends a cut text: U+2026 when the font draws it, else
// three full stops.
ZBStringW fcEllipsis(FCFontStyle const& font);

// A measure of a text's width, twips.
typedef int32_t (*FCTextMeasure)(void const* context, wchar_t const* text);

// The text itself when measure gives it at most room; otherwise its longest
// start (without the spaces it ends in) followed by ellipsis that measures
// at most room; the empty text when not even the ellipsis fits. The
// measured widths are taken to grow with the length of the start.
ZBStringW fcCutText(ZBStringW const& text, int64_t room, ZBStringW const& ellipsis, FCTextMeasure measure,
                    void const* context);

#endif
