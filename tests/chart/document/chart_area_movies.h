// Test helper of the chart-area tests: the suite that runs with the font
// system up, the walked movie of a built chart, and category texts.
#ifndef KLV_TESTS_CHART_DOCUMENT_CHART_AREA_MOVIES_H
#define KLV_TESTS_CHART_DOCUMENT_CHART_AREA_MOVIES_H

#include <string>
#include <vector>

#include "chart/document/chart_area.h"
#include "chart/document/chart_data.h"
#include "chart/layout/ruler_font.h"
#include "io/memory_streams.h"
#include "support/font_suite.h"
#include "support/swf_walker.h"

// The movies run with the font system up, as the program runs, with the
// default face ("Arial") made from the Ruler font's outlines and the Ruler
// family in its directories.
class ChartAreaMovie : public ZBFontSuite<ChartAreaMovie> {
public:
    static std::string fontFiles()
    {
        std::string arial = rulerFontJson();
        arial.replace(arial.find("ruler.ttf"), 9, "arial.ttf");
        arial.replace(arial.find("\"Ruler\""), 7, "\"Arial\"");
        return zbFontFiles({rulerFontJson(), arial});
    }
};

// The movie of a built chart, walked; an empty movie (which reports no
// error but holds nothing) when compiling fails.
inline SwfMovie compiledMovie(FCChartArea& area)
{
    ZBOutMemStream* out = nullptr;
    if (!area.compileMovie(nullptr, out))
        return SwfMovie();
    SwfMovie movie = swfWalk(out->data, size_t(out->size));
    delete out;
    return movie;
}

// The categories C0 to C<count - 1>.
inline void nameCategories(FCData& data, int count)
{
    std::vector<ZBStringW> texts;
    std::vector<wchar_t const*> pointers;
    for (int i = 0; i < count; ++i)
        texts.push_back(zbFormatW(L"C%d", i));
    for (ZBStringW const& t : texts)
        pointers.push_back(t.getChars());
    data.setCategories(pointers.data(), count);
}

#endif
