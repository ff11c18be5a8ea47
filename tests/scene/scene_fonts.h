// Test helper of the scene tests: the fonts that movie fonts and texts are
// measured in, made once per test program with the font-making script in a
// temporary directory, which the process-wide font system searches while a
// suite deriving from SceneFonts runs.
//
// Families:
//   "Glyphs"  2048 units per em; hhea ascender 1854, descender -434, line
//             gap 67 (line distance 2355); glyphs C to G with the contour
//             cases of the outline conversion (glyphFontJson).
//   "Even"    1024 units per em, so that em units are font units: ascender
//             800, descender -224; space advance 50; a and b advance 100,
//             box 0..90 x 0..700; W advance 500, box 0..490 x 0..700;
//             the full stop advance 40, box 0..30 x 0..100; the combining
//             acute accent (U+0301) advance 0, box 0..90 x 600..700.
//   "Alpha"   the script's standard face: 1000 units per em.
//   "Flat"    a standard face whose line distance is 0.
#ifndef KLV_TESTS_SCENE_SCENE_FONTS_H
#define KLV_TESTS_SCENE_SCENE_FONTS_H

#include <cwchar>
#include <string>

#include "media/font.h"
#include "support/font_suite.h"
#include "support/test_fonts.h"

// The Glyphs family: code, advance, contours ([x, y, onCurve] points).
inline std::string glyphFontJson()
{
    return R"({"file":"glyphs.ttf","faces":[{"family":"Glyphs","unitsPerEm":2048,"metrics":[1854,-434,67],)"
           R"("glyphs":[)"
           // C: three on-curve points, one of them (-3, 3).
           R"({"code":67,"advance":1229,"contours":[[[1000,1500,1],[-3,3,1],[0,0,1]]]},)"
           // D: control points only.
           R"({"code":68,"advance":400,"contours":[[[0,0,0],[200,0,0],[200,200,0],[0,200,0]]]},)"
           // E: a single on-curve point.
           R"({"code":69,"advance":300,"contours":[[[10,10,1]]]},)"
           // F: a control point on the previous on-curve point.
           R"({"code":70,"advance":300,"contours":[[[0,0,1],[0,0,0],[200,0,1]]]},)"
           // G: a first control point with an on-curve last point; then a
           // second contour with two controls in a row.
           R"({"code":71,"advance":500,"contours":[[[100,200,0],[200,0,1],[0,0,1]],)"
           R"([[400,0,1],[600,0,0],[600,200,0],[400,200,1]]]})"
           R"(]}]})";
}

inline std::string evenFontJson()
{
    return R"({"file":"even.ttf","faces":[{"family":"Even","unitsPerEm":1024,"metrics":[800,-224,0],)"
           R"("glyphs":[)"
           R"({"code":32,"advance":50},)"
           R"({"code":97,"advance":100,"contours":[[[0,0,1],[0,700,1],[90,700,1],[90,0,1]]]},)"
           R"({"code":98,"advance":100,"contours":[[[0,0,1],[0,700,1],[90,700,1],[90,0,1]]]},)"
           R"({"code":87,"advance":500,"contours":[[[0,0,1],[0,700,1],[490,700,1],[490,0,1]]]},)"
           R"({"code":46,"advance":40,"contours":[[[0,0,1],[0,100,1],[30,100,1],[30,0,1]]]},)"
           R"({"code":769,"advance":0,"contours":[[[0,600,1],[0,700,1],[90,700,1],[90,600,1]]]})"
           R"(]}]})";
}

class SceneFonts : public ZBFontSuite<SceneFonts> {
public:
    static std::string fontFiles()
    {
        return zbFontFiles({glyphFontJson(), evenFontJson(), zbFontFile("alpha.ttf", "Alpha"),
                            R"({"file":"flat.ttf","faces":[{"family":"Flat","zeroHeight":true}]})"});
    }

protected:
    // A description of the family in regular style.
    static ZBFont fontNamed(wchar_t const* family)
    {
        ZBFont font;
        wmemset(font.faceName, 0, ZBFont::kFaceNameSize);
        wcsncpy(font.faceName, family, ZBFont::kFaceNameSize - 1);
        return font;
    }
};

#endif
