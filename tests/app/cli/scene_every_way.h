// A hand-made scene drawn by every output of the program, for the tests
// that compare what each draws: our picture, pdftoppm's drawing of our PDF,
// rsvg-convert's of our SVG (checked) and our player's frames of our movie
// (walked); and the check that the pictures show every glyph of the value
// labels the scene shows.
#ifndef KLV_TESTS_APP_CLI_SCENE_EVERY_WAY_H
#define KLV_TESTS_APP_CLI_SCENE_EVERY_WAY_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli/document_output.h"
#include "app/cli/picture_output.h"
#include "export/svg/svg_check.h"
#include "export/svg/svg_export.h"
#include "io/memory_streams.h"
#include "media/picture.h"
#include "base/zbx.h"
#include "media/picture_fixtures.h"
#include "player/render/scene_render.h"
#include "scene/compiler.h"
#include "scene/scene.h"
#include "seen_labels.h"
#include "support/render_compare.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

struct SceneDrawn {
    RgbPicture png;                 // our picture
    RgbPicture pdf;                 // pdftoppm's drawing of our PDF
    RgbPicture svg;                 // rsvg-convert's drawing of our SVG, its start
    std::vector<RgbPicture> played; // our player's frames of our movie, those asked for
    SwfMovie movie;                 // the movie as the walker read it
    size_t pdfBytes = 0;            // the sizes of the PDF, the SVG and the movie, bytes
    size_t svgBytes = 0;
    size_t movieBytes = 0;
};

// Draws scene on a stage of width x height pixels every way; the movie is
// made, walked and played at each of frames (0-based) unless frames is
// empty.
inline void drawSceneEveryWay(FGScene& scene, int width, int height, std::vector<int> const& frames,
                              SceneDrawn& drawn)
{
    ZBTempDir dir;
    unsigned char* bytes = nullptr;
    int count = 0;
    ASSERT_TRUE(fcGenRenderAndEncode(&scene, width, height, kFCGenFormatPng, 85, 1, &bytes, &count, nullptr));
    drawn.png = zbReadPngBytes(std::string(reinterpret_cast<char*>(bytes), size_t(count)));
    zbx_free_hook(bytes);

    ASSERT_TRUE(fcGenEncodePdf(&scene, width, height, &bytes, &count));
    drawn.pdfBytes = size_t(count);
    dir.write("c.pdf", std::string(reinterpret_cast<char*>(bytes), size_t(count)));
    zbx_free_hook(bytes);
    drawn.pdf = zbRenderPdf(dir.file("c.pdf"), width, height);

    FCSVGExport* svgExport = new FCSVGExport();
    ASSERT_NE(svgExport, nullptr);
    ZBOutMemStream svgStream;
    ASSERT_TRUE(svgExport->open(&svgStream));
    ASSERT_TRUE(svgExport->exportScene(&scene, FCSVGSceneSettings()));
    ASSERT_TRUE(svgExport->close());
    delete svgExport;
    std::string svgText(reinterpret_cast<char const*>(svgStream.data), size_t(svgStream.size));
    drawn.svgBytes = svgText.size();
    EXPECT_EQ(svgCheck(svgText).problems, "ok");
    dir.write("c.svg", svgText);
    drawn.svg = zbRenderSvg(dir.file("c.svg"), width, height);
    if (frames.empty())
        return;

    FGCompiler compiler;
    ASSERT_TRUE(compiler.compileToFile(dir.wide("c.swf"), &scene));
    std::string swf = dir.read("c.swf");
    drawn.movieBytes = swf.size();
    drawn.movie = swfWalk(ByteVec(swf.begin(), swf.end()));
    EXPECT_TRUE(drawn.movie.ok()) << drawn.movie.report();
    for (int frame : frames) {
        ZBPicture* picture = FCRenderZlash::renderMovieFile(dir.wide("c.swf"), width, height, frame);
        ASSERT_NE(picture, nullptr);
        RgbPicture played;
        played.rgb = picturePixels(picture, &played.width, &played.height);
        delete picture;
        drawn.played.push_back(played);
    }
}

// zbExpectGlyphsShow in our picture, pdftoppm's drawing of our PDF and
// rsvg-convert's drawing of our SVG of one scene.
inline void zbExpectGlyphsShowInEachDrawing(SceneDrawn const& drawn, SeenChart const& chart)
{
    {
        SCOPED_TRACE("our picture");
        zbExpectGlyphsShow(drawn.png, chart);
    }
    {
        SCOPED_TRACE("pdftoppm's drawing of our PDF");
        zbExpectGlyphsShow(drawn.pdf, chart);
    }
    {
        SCOPED_TRACE("rsvg-convert's drawing of our SVG");
        zbExpectGlyphsShow(drawn.svg, chart);
    }
}

#endif
