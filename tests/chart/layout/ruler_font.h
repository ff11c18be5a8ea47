// Test helper of the title and legend tests: the "Ruler" family, made once
// per test program with the font-making script in a temporary directory,
// which the process-wide font system searches while a suite deriving from
// RulerFont runs. Its widths are worked out by hand:
//
//   1024 units per em, so that em units are font units; ascender 800,
//   descender -224: the ascent at size 160 is 125, at 280 it is 218.
//   X  advance 640, ink 0..639: at size 160 "X" measures 100, "XX" 200,
//      "XXX" 300 (a text measures the advances of all but its last glyph
//      and the ink width of the last).
//   Y  advance 9143, ink 0..9142: at size 280 "YYYYYYYY" measures
//      280 x 8 x 9143 / 1024 = 20000 (truncated).
#ifndef KLV_TESTS_CHART_LAYOUT_RULER_FONT_H
#define KLV_TESTS_CHART_LAYOUT_RULER_FONT_H

#include <cwchar>
#include <string>

#include "chart/styles/font_style.h"
#include "media/font.h"
#include "support/font_suite.h"
#include "support/test_fonts.h"

inline std::string rulerFontJson()
{
    return R"({"file":"ruler.ttf","faces":[{"family":"Ruler","unitsPerEm":1024,"metrics":[800,-224,0],)"
           R"("glyphs":[)"
           R"({"code":88,"advance":640,"contours":[[[0,0,1],[0,700,1],[639,700,1],[639,0,1]]]},)"
           R"({"code":89,"advance":9143,"contours":[[[0,0,1],[0,700,1],[9142,700,1],[9142,0,1]]]})"
           R"(]}]})";
}

class RulerFont : public ZBFontSuite<RulerFont> {
public:
    static std::string fontFiles() { return zbFontFiles({rulerFontJson()}); }
};

// Sets the font style to the Ruler face at size.
inline void useRulerFace(FCFontStyle& style, int32_t size)
{
    wmemset(style.font.faceName, 0, ZBFont::kFaceNameSize);
    wcsncpy(style.font.faceName, L"Ruler", ZBFont::kFaceNameSize - 1);
    style.size = size;
}

#endif
