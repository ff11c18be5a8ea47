#include "export/pdf/pdf_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "media/picture.h"
#include "pdf_export_fixtures.h"
#include "scene/library.h"
#include "scene/text.h"
#include "support/alloc_failure.h"
#include "support/scene_checks.h"

namespace {

// The red box 0, 0 - 100, 100 as the content draws it under the identity.
const char* const kRedBox = "1 0 0 rg\n0 0 m\n100 0 l\n100 100 l\n0 100 l\n0 0 l\nf\n";

FGShape* boxNode(FGScene* scene, FGNode* parent, const FGFillStyle& fill, FGNode** made = nullptr)
{
    FGShape* shape = pdfShapeNode(scene, parent, made);
    pdfUseFill(shape, fill);
    pdfBox(shape, 0, 0, 100, 100);
    return shape;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(PdfExport, PageSizeFitAndMatrix)
{
    struct Case {
        const char* name;
        float width, height;
        bool autoHeight;
        float left, right, top, bottom;
        int sceneWidth, sceneHeight;
        const char* mediaBox;
        const char* matrix;
    } cases[] = {
        {"one point a pixel", 400, 300, false, 0, 0, 0, 0, 8000, 6000, "[0 0 400 300]", "0.05 0 0 -0.05 0 300 cm"},
        {"wide scene centred vertically", 400, 400, false, 0, 0, 0, 0, 8000, 4000, "[0 0 400 400]",
         "0.05 0 0 -0.05 0 300 cm"},
        {"tall scene centred horizontally", 400, 300, false, 0, 0, 0, 0, 4000, 6000, "[0 0 400 300]",
         "0.05 0 0 -0.05 100 300 cm"},
        {"defaults: height from the width", 612, 792, true, 40, 40, 40, 40, 8000, 6000, "[0 0 612 479]",
         "0.0665 0 0 -0.0665 40 439 cm"},
        {"margins only reduce the room", 500, 400, false, 10, 20, 30, 40, 8000, 6000, "[0 0 500 400]",
         "0.055 0 0 -0.055 30 365 cm"},
        {"automatic height ignores the page height", 400, 10, true, 0, 0, 0, 0, 8000, 2000, "[0 0 400 100]",
         "0.05 0 0 -0.05 0 100 cm"},
    };
    for (const Case& c : cases) {
        FGScene scene;
        scene.width = c.sceneWidth;
        scene.height = c.sceneHeight;
        PdfExport result = pdfExportScene(&scene, [&c](FCPDFExport& e) {
            e.pageWidth = c.width;
            e.pageHeight = c.height;
            e.autoHeight = c.autoHeight;
            e.leftMargin = c.left;
            e.rightMargin = c.right;
            e.topMargin = c.top;
            e.bottomMargin = c.bottom;
        });
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_TRUE(contains(pdfObjectText(result.file, kPdfPageObject), std::string("/MediaBox ") + c.mediaBox + "\n"))
            << c.name << "\n" << pdfObjectText(result.file, kPdfPageObject);
        // The content is compressed by default; its eighth line is the matrix.
        std::string content = result.content();
        size_t at = 0;
        for (int line = 0; line < 7 && at != std::string::npos; ++line)
            at = content.find('\n', at) + 1;
        EXPECT_EQ(content.substr(at, content.find('\n', at) - at), c.matrix) << c.name;
    }
}

TEST(PdfExport, PreambleOfThePage)
{
    // The states, the page matrix and the clip, the same whether the content
    // is compressed or not; nothing follows for a scene without nodes.
    for (bool compress : {false, true}) {
        FGScene scene;
        PdfExport result = pdfExportScene(&scene, [compress](FCPDFExport& e) {
            pdfPlainPage(e);
            e.compressContent = compress;
        });
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.content(), pdfPreamble()) << compress;
    }
}

TEST(PdfExport, AnEmptySceneMakesAValidPage)
{
    FGScene scene;
    PdfExport result = pdfExportScene(&scene);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(pdfObjectText(result.file, kPdfPageObject),
              "<</Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 400 300]\n/Resources 4 0 R\n/Contents 5 0 R\n>>");
    EXPECT_EQ(result.resources(), "<</ColorSpace <</Cs1 /DeviceRGB\n>>\n"
                                  "/ExtGState <</GS1 <</Type /ExtGState\n/SA false\n/LJ 1\n/LC 1\n>>\n"
                                  "/gsca100 <</ca 1.00\n>>\n/gsCA100 <</CA 1.00\n>>\n>>\n>>");
    // catalog, page tree, page, resources, content, information.
    EXPECT_EQ(pdfStructure(result.file), "version 1.4\nsubsections 0 7\nobjects 1 2 3 4 5 6\nsize 7\ninfo 6\nok\n");
}

TEST(PdfExport, StreamFiltersBySettings)
{
    struct Case {
        bool compress;
        bool ascii85;
        const char* contentFilter; // "" for none
        const char* imageFilter;
    } cases[] = {
        {true, false, "/Filter /FlateDecode\n", "/Filter /FlateDecode\n"},
        {true, true, "/Filter [/ASCII85Decode /FlateDecode]\n", "/Filter [/ASCII85Decode /FlateDecode]\n"},
        {false, true, "", "/Filter [/ASCII85Decode /FlateDecode]\n"},
        {false, false, "", "/Filter /FlateDecode\n"},
    };
    for (const Case& c : cases) {
        FGScene scene;
        ZBPicture* picture = ZBPicture::createRGB(2, 2);
        memset(picture->bits(), 200, static_cast<size_t>(picture->stride) * 2);
        FGPicture* entry = scene.lib->pictures.addPicture(picture);
        ASSERT_NE(entry, nullptr);
        FGFillStyle bitmap;
        bitmap.type = FGFillStyle::kClippedBitmap;
        bitmap.bitmap = entry->index;
        bitmap.matrix = FGMatrix(20, 20, 0, 0, 0, 0);
        FGShape* shape = pdfShapeNode(&scene);
        pdfUseFill(shape, bitmap);
        pdfBox(shape, 0, 0, 40, 40);
        PdfExport result = pdfExportScene(&scene, [&c](FCPDFExport& e) {
            pdfPlainPage(e);
            e.compressContent = c.compress;
            e.ascii85 = c.ascii85;
        });
        ASSERT_TRUE(result.ok());
        std::string content = pdfObjectText(result.file, kPdfContentObject);
        std::string label = std::to_string(c.compress) + std::to_string(c.ascii85);
        if (*c.contentFilter)
            EXPECT_TRUE(contains(content, c.contentFilter)) << label << "\n" << content;
        else
            EXPECT_FALSE(contains(content, "/Filter")) << label << "\n" << content;
        EXPECT_TRUE(contains(pdfObjectText(result.file, 6), c.imageFilter)) << label;
    }
}

TEST(PdfExport, WalkOfTheSceneAtTimeZero)
{
    const FGFillStyle red = pdfSolid(255, 0, 0);
    const FGFillStyle blue = pdfSolid(0, 0, 255);
    struct Case {
        const char* name;
        std::function<void(FGScene*)> build;
        std::string drawing;
    } cases[] = {
        {"nested alphas multiply",
         [&](FGScene* s) {
             FGNode* outer = new FGNode();
             outer->alpha.value = 0.5f;
             s->addChild(outer);
             FGNode* inner;
             boxNode(s, outer, red, &inner);
             inner->alpha.value = 0.5f;
         },
         std::string("/gsca25 gs\n") + kRedBox},
        {"the alpha curve's value at time 0",
         [&](FGScene* s) {
             FGNode* node;
             boxNode(s, nullptr, red, &node);
             node->animateAlpha(0.0f, 0.5f, 1.0f, 1.0f);
         },
         std::string("/gsca50 gs\n") + kRedBox},
        {"a hidden node with children draws its content and its children",
         [&](FGScene* s) {
             FGNode* node;
             boxNode(s, nullptr, red, &node);
             node->visible.value = false;
             boxNode(s, node, blue);
         },
         std::string(kRedBox) + "0 0 1 rg\n0 0 m\n100 0 l\n100 100 l\n0 100 l\n0 0 l\nf\n"},
        {"a hidden leaf draws nothing",
         [&](FGScene* s) {
             FGNode* node;
             boxNode(s, nullptr, red, &node);
             node->visible.value = false;
         },
         ""},
        {"hidden at time 0 by its curve",
         [&](FGScene* s) {
             FGNode* node;
             boxNode(s, nullptr, red, &node);
             node->appearAt(1.0f);
         },
         ""},
        {"shown at time 0 by its curve",
         [&](FGScene* s) {
             FGNode* node;
             boxNode(s, nullptr, red, &node);
             node->showBetween(0.0f, 1.0f);
         },
         kRedBox},
        {"a nearly transparent leaf draws nothing",
         [&](FGScene* s) {
             FGNode* node;
             boxNode(s, nullptr, red, &node);
             node->alpha.value = 0.005f;
         },
         ""},
        {"a nearly transparent node with children draws; its leaves do not",
         [&](FGScene* s) {
             FGNode* node;
             boxNode(s, nullptr, red, &node);
             node->alpha.value = 0.005f;
             boxNode(s, node, blue);
         },
         std::string("/gsca0 gs\n") + kRedBox},
        {"the node's own transform first, then the parent's",
         [&](FGScene* s) {
             FGNode* outer = new FGNode();
             outer->position.value = ZBVector2T<float>(100.0f, 200.0f);
             s->addChild(outer);
             FGNode* inner;
             FGShape* shape = pdfShapeNode(s, outer, &inner);
             pdfUseFill(shape, red);
             pdfBox(shape, 0, 0, 10, 10);
             inner->scale.value = ZBVector2T<float>(2.0f, 3.0f);
         },
         "1 0 0 rg\n100 200 m\n120 200 l\n120 230 l\n100 230 l\n100 200 l\nf\n"},
        {"a fixed matrix under the animated factors",
         [&](FGScene* s) {
             FGNode* node;
             FGShape* shape = pdfShapeNode(s, nullptr, &node);
             pdfUseFill(shape, red);
             pdfBox(shape, 0, 0, 10, 10);
             node->setMatrix(FGMatrix(1, 1, 0, 0, 5, 0));
             node->position.value = ZBVector2T<float>(0.0f, 7.0f);
         },
         "1 0 0 rg\n5 7 m\n15 7 l\n15 17 l\n5 17 l\n5 7 l\nf\n"},
        {"morph, bitmap and button content draw nothing; their children do",
         [&](FGScene* s) {
             FGNode* morph = new FGNode();
             s->addChild(morph);
             FGMorph* m = morph->getMorph(s);
             ASSERT_NE(m, nullptr);
             FGNode* bitmap = new FGNode(s->lib->newBitmap(0));
             morph->addChild(bitmap);
             FGNode* button = new FGNode();
             bitmap->addChild(button);
             ASSERT_NE(button->getButton(s), nullptr);
             boxNode(s, button, red);
         },
         kRedBox},
        {"empty slots among the children are passed over",
         [&](FGScene* s) {
             FGNode* outer = new FGNode();
             s->addChild(outer);
             outer->addChild(nullptr);
             boxNode(s, outer, red);
         },
         kRedBox},
    };
    for (const Case& c : cases) {
        FGScene scene;
        c.build(&scene);
        PdfExport result = pdfExportScene(&scene);
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result.drawing(), c.drawing) << c.name;
    }
}

TEST(PdfExport, FlagsOfAnotherPassAreNotTrusted)
{
    // A scene prepared for the picture renderer and the movie compiler, then
    // moved and faded: the walk evaluates what the nodes hold now.
    FGScene scene;
    FGNode* node;
    boxNode(&scene, nullptr, pdfSolid(255, 0, 0), &node);
    scene.root->updateRenderFlags();
    node->alpha.value = 0.5f;
    node->position.value = ZBVector2T<float>(10.0f, 0.0f);
    PdfExport result = pdfExportScene(&scene);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.drawing(), "/gsca50 gs\n1 0 0 rg\n10 0 m\n110 0 l\n110 100 l\n10 100 l\n10 0 l\nf\n");
}

TEST(PdfExport, OpacityStatesOfThePageInTheResources)
{
    FGScene scene;
    FGShape* shape = pdfShapeNode(&scene);
    pdfUseFill(shape, pdfSolid(255, 0, 0, 128));
    pdfUseLine(shape, pdfLine(20, 0, 0, 0, 26));
    pdfBox(shape, 0, 0, 100, 100);
    PdfExport result = pdfExportScene(&scene);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.resources(), "<</ColorSpace <</Cs1 /DeviceRGB\n>>\n"
                                  "/ExtGState <</GS1 <</Type /ExtGState\n/SA false\n/LJ 1\n/LC 1\n>>\n"
                                  "/gsca50 <</ca 0.50\n>>\n/gsca100 <</ca 1.00\n>>\n"
                                  "/gsCA10 <</CA 0.10\n>>\n/gsCA100 <</CA 1.00\n>>\n>>\n>>");
}

TEST(PdfExport, ImagesWithAndWithoutMasks)
{
    // A picture with alpha becomes its mask, written first, and the image
    // naming it; an opaque one a lone image. Keys in the order readers see.
    FGScene scene;
    ZBPicture* rgba = ZBPicture::createRGBA(2, 1);
    memcpy(rgba->row(0), "\xFF\x00\x00\x80\x00\xFF\x00\xFF", 8);
    ZBPicture* rgb = ZBPicture::createRGB(1, 1);
    memcpy(rgb->row(0), "\x00\x00\xFF", 3);
    int ids[2];
    ZBPicture* added[2] = {rgba, rgb};
    for (int i = 0; i < 2; ++i) {
        FGPicture* entry = scene.lib->pictures.addPicture(added[i]);
        ASSERT_NE(entry, nullptr);
        ids[i] = entry->index;
    }
    for (int i = 0; i < 2; ++i) {
        FGFillStyle bitmap;
        bitmap.type = FGFillStyle::kClippedBitmap;
        bitmap.bitmap = ids[i];
        bitmap.matrix = FGMatrix(1000, 1000, 0, 0, 0, 0);
        FGShape* shape = pdfShapeNode(&scene);
        pdfUseFill(shape, bitmap);
        pdfBox(shape, 0, 0, 2000, 1000);
    }
    PdfExport result = pdfExportScene(&scene);
    ASSERT_TRUE(result.ok());
    std::string image = pdfObjectText(result.file, 6);
    std::string mask = pdfObjectText(result.file, 7);
    std::string lone = pdfObjectText(result.file, 8);
    EXPECT_EQ(image.substr(0, image.find("\nstream\n")),
              "<</Type /XObject\n/Subtype /Image\n/Interpolate true\n/Width 2\n/Height 1\n/BitsPerComponent 8\n"
              "/ColorSpace /DeviceRGB\n/Length " + image.substr(image.find("/Length ") + 8, image.find("\n/Filter") - image.find("/Length ") - 8)
                  + "\n/Filter /FlateDecode\n/SMask 7 0 R\n>>");
    EXPECT_EQ(pdfStreamData(image), std::string("\xFF\x00\x00\x00\xFF\x00", 6));
    EXPECT_TRUE(contains(mask, "/ColorSpace /DeviceGray\n")) << mask;
    EXPECT_EQ(pdfStreamData(mask), std::string("\x80\xFF", 2));
    EXPECT_FALSE(contains(lone, "/SMask")) << lone;
    EXPECT_LT(result.file.find("\n7 0 obj\n"), result.file.find("\n6 0 obj\n"));
    EXPECT_TRUE(contains(result.resources(), "/XObject <</Im0 6 0 R\n/Im1 8 0 R\n>>\n")) << result.resources();
    EXPECT_TRUE(contains(result.drawing(), "/Im0 Do\n")) << result.drawing();
    EXPECT_TRUE(contains(result.drawing(), "/Im1 Do\n")) << result.drawing();
}

namespace {

// A scene with every kind of drawing: a mixed shape with lines at two
// opacities, both gradients, a bitmap with alpha, and a text in a font
// whose glyphs are made here.
struct FullScene {
    FGScene scene;

    FullScene()
    {
        FGShape* framed = pdfShapeNode(&scene);
        framed->addFramedRect(FGPoint(400, 400), FGPoint(3000, 2000), 200, pdfSolid(255, 0, 0), pdfSolid(0, 0, 0));
        pdfUseLine(framed, pdfLine(40, 0, 0, 255, 128));
        framed->penFill0 = 0;
        framed->addLine(FGPoint(400, 2400), FGPoint(3000, 2400));

        FGGradient ramp;
        ramp.count = 2;
        ramp.stops[0] = {255, 255, 0, 255, 0};
        ramp.stops[1] = {0, 128, 255, 100, 255};
        for (unsigned char type : {FGFillStyle::kLinearGradient, FGFillStyle::kRadialGradient}) {
            FGFillStyle gradient;
            gradient.type = type;
            gradient.gradient = ramp;
            gradient.matrix = FGMatrix(0.05f, 0.05f, 0, 0, type == FGFillStyle::kLinearGradient ? 4500 : 6500, 1500);
            FGShape* shape = pdfShapeNode(&scene);
            pdfUseFill(shape, gradient);
            pdfBox(shape, type == FGFillStyle::kLinearGradient ? 3700 : 5700, 700,
                   type == FGFillStyle::kLinearGradient ? 5300 : 7300, 2300);
        }

        // An 8 x 8 picture in quadrants: red and half-transparent green in
        // its top half (the rows stored last), blue and transparent white
        // below. The fill places it as the chart's box fills do: pixel rows
        // counted up from the box's bottom edge.
        ZBPicture* picture = ZBPicture::createRGBA(8, 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const char* rgba = y >= 4 ? (x < 4 ? "\xFF\x00\x00\xFF" : "\x00\xFF\x00\x80")
                                          : (x < 4 ? "\x00\x00\xFF\xFF" : "\xFF\xFF\xFF\x00");
                memcpy(picture->row(y) + x * 4, rgba, 4);
            }
        }
        FGPicture* entry = scene.lib->pictures.addPicture(picture);
        FGFillStyle bitmap;
        bitmap.type = FGFillStyle::kRepeatedBitmap;
        bitmap.bitmap = entry ? entry->index : 0;
        bitmap.matrix = FGMatrix(125, -125, 0, 0, 400, 4000);
        FGShape* shape = pdfShapeNode(&scene);
        pdfUseFill(shape, bitmap);
        pdfUseLine(shape, pdfLine(20, 0, 0, 0));
        pdfBox(shape, 400, 3000, 1400, 4000);

        // A gradient without stops, with a line: nothing at all is painted.
        FGFillStyle empty;
        empty.type = FGFillStyle::kLinearGradient;
        FGShape* nothing = pdfShapeNode(&scene);
        pdfUseFill(nothing, empty);
        pdfUseLine(nothing, pdfLine(100, 0, 0, 0));
        pdfBox(nothing, 5000, 3000, 7000, 4000);

        font = scene.lib->newFont();
        font->addRef();
        FGFont::Glyph* glyph = font->getGlyphRecord('A');
        glyph->outline = new FGShape();
        pdfBox(glyph->outline, 0, -700, 600, 0);
        glyph->advance = 700;
        FGNode* node = new FGNode();
        scene.addChild(node);
        FGText* text = node->getText(&scene);
        FGText::Element* element = new FGText::Element();
        element->x = 2000;
        element->y = 5000;
        element->font = font;
        font->addRef();
        element->size = 1024;
        memcpy(element->color, "\x00\x80\x00\xFF", 4);
        element->text = ZBStringW(L"AA");
        text->elements.append(element);
    }
    ~FullScene() { font->unref(); }

    FGFont* font;
};

} // namespace

TEST(PdfExport, AFullSceneThroughOutsideReaders)
{
    FullScene full;
    PdfExport result = pdfExportScene(&full.scene, [](FCPDFExport& e) {
        e.pageWidth = 400.0f;
        e.pageHeight = 300.0f;
        e.autoHeight = false;
        e.leftMargin = e.rightMargin = e.topMargin = e.bottomMargin = 0.0f;
    });
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(pdfStructure(result.file).substr(0, 13), "version 1.4\ns");
    EXPECT_TRUE(contains(pdfStructure(result.file), "\nok\n")) << pdfStructure(result.file);

    PdfFile pdf(result.file);
    ZBCommandResult check = pdf.run("qpdf --check FILE");
    EXPECT_TRUE(check.ran && check.status == 0) << check.out << check.err;
    ZBCommandResult info = pdf.run("pdfinfo FILE");
    EXPECT_EQ(info.err, "");
    EXPECT_EQ(pdfInfoField(info.out, "Page size"), "400 x 300 pts");
    EXPECT_EQ(pdfInfoField(info.out, "Pages"), "1");
    EXPECT_EQ(pdfInfoField(info.out, "PDF version"), "1.4");
    EXPECT_EQ(pdfInfoField(info.out, "Producer"), "Zevrin PDF Exporter");
    EXPECT_EQ(pdfInfoField(info.out, "Creator"), "Kelvo Chart Generator 4.1");
    EXPECT_NE(pdfInfoField(info.out, "CreationDate"), "");
    // Texts are paths: the font list is its two header lines alone.
    ZBCommandResult fonts = pdf.run("pdffonts FILE");
    EXPECT_TRUE(fonts.ran && fonts.status == 0) << fonts.err;
    EXPECT_EQ(std::count(fonts.out.begin(), fonts.out.end(), '\n'), 2) << fonts.out;

    PdfRaster raster(result.file);
    ASSERT_TRUE(raster.rendered) << raster.messages;
    EXPECT_EQ(raster.messages, "");
    EXPECT_EQ(raster.width, 400);
    EXPECT_EQ(raster.height, 300);
    struct Probe {
        const char* what;
        int x, y;
        const char* rgb;
    } probes[] = {
        {"background", 390, 290, "255 255 255"},
        {"framed interior: the frame's inner edge leaves it open", 85, 60, "255 0 0"},
        {"frame", 20, 60, "0 0 0"},
        {"bitmap top left", 32, 162, "255 0 0"},
        {"bitmap top right: half-transparent green", 57, 162, "127 255 127"},
        {"bitmap bottom left", 32, 187, "0 0 255"},
        {"bitmap bottom right: transparent", 57, 187, "255 255 255"},
        {"inside a gradient without stops", 300, 175, "255 255 255"},
        {"on its line", 250, 175, "255 255 255"},
        {"glyph", 115, 235, "0 128 0"},
        {"between the glyphs", 132, 235, "255 255 255"},
        {"second glyph", 150, 235, "0 128 0"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(raster.at(p.x, p.y), p.rgb) << p.what;
}

TEST(PdfExport, NoFailedAllocationPassesUnnoticed)
{
    // Every allocation refused in turn, from the exporter's construction to
    // its destruction: a run reports success only with the whole file.
    FullScene full;
    std::string reference = pdfWithoutDateAndId(pdfExportScene(&full.scene).file);
    ASSERT_NE(reference, "");
    int failedRuns = 0;
    for (int allowed = 0;; ++allowed) {
        PdfExport result;
        int refused;
        {
            ZBAllocFailure failure(allowed);
            result = pdfExportScene(&full.scene, pdfPlainPage, false);
            refused = ZBAllocFailure::failures();
        }
        if (refused == 0) {
            EXPECT_TRUE(result.succeeded());
            break;
        }
        ++failedRuns;
        if (result.succeeded()) {
            EXPECT_EQ(pdfWithoutDateAndId(result.file), reference) << "allowed " << allowed;
        }
        ASSERT_LT(allowed, 100000);
    }
    EXPECT_GT(failedRuns, 0);
}

namespace {

// The path of the box 0, 0 - 100, 100 under the identity.
const char* const kBoxPath = "0 0 m\n100 0 l\n100 100 l\n0 100 l\n0 0 l\n";

FGShapeEdge pdfEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t fill0, int32_t fill1, int32_t line = 0)
{
    FGShapeEdge e = {};
    e.isStraight = true;
    e.from = FGPoint(x0, y0);
    e.to = FGPoint(x1, y1);
    e.fill0 = fill0;
    e.fill1 = fill1;
    e.line = line;
    return e;
}

FGShapeEdge pdfCurve(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1, int32_t fill0)
{
    FGShapeEdge e = pdfEdge(x0, y0, x1, y1, fill0, 0);
    e.isStraight = false;
    e.control = FGPoint(cx, cy);
    return e;
}

// What writeMatrix writes for m.
std::string matrixLine(const FGMatrix& m)
{
    ZBOutMemStream out;
    {
        FCPDFExport exporter;
        ZPDFGraphics g(&out);
        exporter.writeMatrix(g, m);
    }
    return pdfBytes(out);
}

} // namespace

TEST(PdfExport, PathTextOfEdges)
{
    struct Case {
        const char* name;
        FGMatrix matrix;
        std::vector<FGShapeEdge> edges;
        const char* path;
    } cases[] = {
        {"an edge from the last end point moves nowhere", FGMatrix(),
         {pdfEdge(0, 0, 100, 0, 1, 0), pdfEdge(100, 0, 100, 50, 1, 0)}, "0 0 m\n100 0 l\n100 50 l\n"},
        {"a gap starts a subpath", FGMatrix(), {pdfEdge(0, 0, 10, 0, 1, 0), pdfEdge(20, 0, 20, 10, 1, 0)},
         "0 0 m\n10 0 l\n20 0 m\n20 10 l\n"},
        {"a quadratic curve becomes a cubic one", FGMatrix(), {pdfCurve(0, 0, 30, 60, 90, 0, 1)},
         "0 0 m\n20 40 50 40 90 0 c\n"},
        {"thirds truncate toward zero", FGMatrix(), {pdfCurve(-2, -4, -1, 0, -5, 0, 1)},
         "-2 -4 m\n-1 -1 -2 0 -5 0 c\n"},
        {"halves round away from zero", FGMatrix(0.5f, 0.5f, 0, 0, 0, 0), {pdfEdge(-5, 5, -1, 1, 1, 0)},
         "-3 3 m\n-1 1 l\n"},
        {"less than a half rounds to zero", FGMatrix(0.4f, 0.4f, 0, 0, 0, 0), {pdfEdge(-1, 1, 5, -5, 1, 0)},
         "0 0 m\n2 -2 l\n"},
        {"rotation terms and translation", FGMatrix(0, 0, 1, -1, 100, 0), {pdfEdge(10, 20, 30, 20, 1, 0)},
         "80 10 m\n80 30 l\n"},
        {"control points go through the matrix too", FGMatrix(2, 2, 0, 0, 0, 0), {pdfCurve(0, 0, 30, 60, 90, 0, 1)},
         "0 0 m\n40 80 100 80 180 0 c\n"},
    };
    for (const Case& c : cases) {
        FGScene scene;
        FGNode* node;
        FGShape* shape = pdfShapeNode(&scene, nullptr, &node);
        shape->fillStyles.append(pdfSolid(255, 0, 0));
        for (const FGShapeEdge& e : c.edges)
            shape->edges.append(e);
        node->setMatrix(c.matrix);
        PdfExport result = pdfExportScene(&scene);
        ASSERT_TRUE(result.ok()) << c.name << result.checkReport;
        EXPECT_EQ(result.drawing(), std::string("1 0 0 rg\n") + c.path + "f\n") << c.name;
    }
}

TEST(PdfExport, PaintingByFillAndLine)
{
    const std::string box = kBoxPath;
    // One shape of the box with the styles given; the pen takes the first.
    auto shapeWith = [](FGScene* s, std::vector<FGFillStyle> fills, std::vector<FGLineStyle> lines,
                        FGNode** made = nullptr) {
        FGShape* shape = pdfShapeNode(s, nullptr, made);
        for (const FGFillStyle& f : fills)
            shape->fillStyles.append(f);
        for (const FGLineStyle& l : lines)
            shape->lineStyles.append(l);
        shape->penFill0 = fills.empty() ? 0 : 1;
        shape->penLine = lines.empty() ? 0 : 1;
        pdfBox(shape, 0, 0, 100, 100);
        return shape;
    };
    FGFillStyle unknown = pdfSolid(0, 255, 0);
    unknown.type = 99;
    struct Case {
        const char* name;
        std::function<void(FGScene*)> build;
        std::string drawing;
    } cases[] = {
        {"fill and opaque line in one operator",
         [&](FGScene* s) { shapeWith(s, {pdfSolid(255, 0, 0)}, {pdfLine(20, 0, 0, 0)}); },
         "1 0 0 rg\n20 w\n" + box + "B\n"},
        {"a translucent fill is filled and stroked apart",
         [&](FGScene* s) { shapeWith(s, {pdfSolid(255, 0, 0, 128)}, {pdfLine(20, 0, 0, 0)}); },
         "/gsca50 gs\n1 0 0 rg\n20 w\n" + box + "f\n" + box + "S\n"},
        {"a translucent line likewise",
         [&](FGScene* s) { shapeWith(s, {pdfSolid(255, 0, 0)}, {pdfLine(20, 0, 0, 255, 26)}); },
         "1 0 0 rg\n/gsCA10 gs\n0 0 1 RG\n20 w\n" + box + "f\n" + box + "S\n"},
        {"a line alone, of width 0, is still stroked",
         [&](FGScene* s) { shapeWith(s, {}, {pdfLine(0, 0, 128, 0)}); }, "0 0.502 0 RG\n0 w\n" + box + "S\n"},
        {"components with three decimals",
         [&](FGScene* s) { shapeWith(s, {pdfSolid(1, 254, 128)}, {}); }, "0.004 0.996 0.502 rg\n" + box + "f\n"},
        {"the node's alpha reaches fill and line",
         [&](FGScene* s) {
             FGNode* node;
             shapeWith(s, {pdfSolid(255, 0, 0)}, {pdfLine(20, 0, 0, 0)}, &node);
             node->alpha.value = 0.5f;
         },
         "/gsca50 gs\n1 0 0 rg\n/gsCA50 gs\n20 w\n" + box + "f\n" + box + "S\n"},
        {"states are written when they change, not per shape",
         [&](FGScene* s) {
             shapeWith(s, {pdfSolid(255, 0, 0, 128)}, {});
             shapeWith(s, {pdfSolid(255, 0, 0, 128)}, {});
             shapeWith(s, {}, {pdfLine(40, 0, 0, 0)});
             shapeWith(s, {}, {pdfLine(40, 0, 0, 0)});
         },
         "/gsca50 gs\n1 0 0 rg\n" + box + "f\n" + box + "f\n40 w\n" + box + "S\n" + box + "S\n"},
        {"an unknown fill type is filled in the colour in effect",
         [&](FGScene* s) { shapeWith(s, {unknown}, {}); }, box + "f\n"},
        {"edges filled on their other side alone: one path, as they run",
         [&](FGScene* s) {
             FGShape* shape = shapeWith(s, {pdfSolid(255, 0, 0)}, {});
             for (int i = 0; i < shape->edges.count; ++i) {
                 shape->edges.data[i].fill1 = 1;
                 shape->edges.data[i].fill0 = 0;
             }
         },
         "1 0 0 rg\n" + box + "f\n"},
        {"neither fill nor line draws nothing", [&](FGScene* s) { shapeWith(s, {}, {}); }, ""},
        {"an index naming no style of the shape counts as none",
         [&](FGScene* s) {
             FGShape* shape = shapeWith(s, {pdfSolid(255, 0, 0)}, {pdfLine(20, 0, 0, 0)});
             for (int i = 0; i < shape->edges.count; ++i) {
                 shape->edges.data[i].fill0 = 2;
                 shape->edges.data[i].line = -1;
             }
         },
         ""},
    };
    for (const Case& c : cases) {
        FGScene scene;
        c.build(&scene);
        PdfExport result = pdfExportScene(&scene);
        ASSERT_TRUE(result.ok()) << c.name << result.checkReport;
        EXPECT_EQ(result.drawing(), c.drawing) << c.name;
    }
}

TEST(PdfExport, MixedShapesGoAsOnePathPerStyle)
{
    const FGFillStyle red = pdfSolid(255, 0, 0);
    const FGFillStyle blue = pdfSolid(0, 0, 255);
    struct Case {
        const char* name;
        std::function<void(FGShape*)> build;
        std::string drawing;
    } cases[] = {
        // A frame of an outer and an inner path, then the interior: the
        // frame's two chains make one path, whose inner one leaves a hole.
        {"framed rectangle",
         [&](FGShape* shape) { shape->addFramedRect(FGPoint(0, 0), FGPoint(1000, 1000), 200, red, pdfSolid(0, 0, 0)); },
         "1 0 0 rg\n900 100 m\n100 100 l\n100 900 l\n900 900 l\n900 100 l\nf\n"
         "0 0 0 rg\n100 900 m\n100 100 l\n900 100 l\n900 900 l\n100 900 l\n"
         "1100 -100 m\n-100 -100 l\n-100 1100 l\n1100 1100 l\n1100 -100 l\nf\n"},
        // Chains start from the last edge left; paths come in the order of
        // each style's first chain.
        {"chains of one style gather",
         [&](FGShape* shape) {
             shape->fillStyles.append(red);
             shape->fillStyles.append(blue);
             shape->penFill0 = 1;
             pdfBox(shape, 0, 0, 10, 10);
             shape->penFill0 = 2;
             pdfBox(shape, 20, 0, 30, 10);
             shape->penFill0 = 1;
             pdfBox(shape, 40, 0, 50, 10);
         },
         "1 0 0 rg\n40 10 m\n40 0 l\n50 0 l\n50 10 l\n40 10 l\n0 10 m\n0 0 l\n10 0 l\n10 10 l\n0 10 l\nf\n"
         "0 0 1 rg\n20 10 m\n20 0 l\n30 0 l\n30 10 l\n20 10 l\nf\n"},
        // Two squares sharing an edge that carries both fills: each square
        // gets its own closed boundary, the shared edge once each way.
        {"an edge with a fill on each side",
         [&](FGShape* shape) {
             shape->fillStyles.append(red);
             shape->fillStyles.append(blue);
             for (const FGShapeEdge& e :
                  {pdfEdge(0, 0, 100, 0, 0, 1), pdfEdge(100, 0, 100, 100, 2, 1), pdfEdge(100, 100, 0, 100, 0, 1),
                   pdfEdge(0, 100, 0, 0, 0, 1), pdfEdge(100, 0, 200, 0, 0, 2), pdfEdge(200, 0, 200, 100, 0, 2),
                   pdfEdge(200, 100, 100, 100, 0, 2)})
                 shape->edges.append(e);
         },
         "0 0 1 rg\n100 100 m\n200 100 l\n200 0 l\n100 0 l\n100 100 l\nf\n"
         "1 0 0 rg\n0 0 m\n0 100 l\n100 100 l\n100 0 l\n0 0 l\nf\n"},
        {"the line is part of the style",
         [&](FGShape* shape) {
             shape->fillStyles.append(red);
             shape->lineStyles.append(pdfLine(20, 0, 0, 0));
             shape->penFill0 = 1;
             pdfBox(shape, 0, 0, 10, 10);
             shape->penLine = 1;
             pdfBox(shape, 20, 0, 30, 10);
         },
         "1 0 0 rg\n20 w\n20 10 m\n20 0 l\n30 0 l\n30 10 l\n20 10 l\nB\n"
         "0 10 m\n0 0 l\n10 0 l\n10 10 l\n0 10 l\nf\n"},
    };
    for (const Case& c : cases) {
        FGScene scene;
        c.build(pdfShapeNode(&scene));
        PdfExport result = pdfExportScene(&scene);
        ASSERT_TRUE(result.ok()) << c.name << result.checkReport;
        EXPECT_EQ(result.drawing(), c.drawing) << c.name;
    }
}

TEST(PdfExport, FramedRectangleRendersWithItsInterior)
{
    // A red rectangle in a 200-twip black frame, 10 x 10 points scaled up.
    FGScene scene;
    pdfShapeNode(&scene)->addFramedRect(FGPoint(1000, 1000), FGPoint(5000, 4000), 400, pdfSolid(255, 0, 0),
                                        pdfSolid(0, 0, 0));
    PdfExport result = pdfExportScene(&scene);
    ASSERT_TRUE(result.ok()) << result.checkReport;
    PdfRaster raster(result.file);
    ASSERT_TRUE(raster.rendered) << raster.messages;
    EXPECT_EQ(raster.at(150, 125), "255 0 0");
    EXPECT_EQ(raster.at(62, 125), "255 0 0");
    EXPECT_EQ(raster.at(50, 125), "0 0 0");
    EXPECT_EQ(raster.at(150, 50), "0 0 0");
    EXPECT_EQ(raster.at(250, 200), "0 0 0");
    EXPECT_EQ(raster.at(35, 125), "255 255 255");
    EXPECT_EQ(raster.at(300, 125), "255 255 255");
}

TEST(PdfExport, ClipLayersHoldTheirChildrenInTheirBox)
{
    // A blue box, then a clip layer (moved by its parent) over a red box
    // that overflows it, then a red box after it. The children draw in a
    // saved state clipped to the layer's box; the state's end takes back the
    // red set inside, so the red box after it sets red again.
    FGScene scene;
    FGShape* blue = pdfShapeNode(&scene);
    pdfUseFill(blue, pdfSolid(0, 0, 255));
    pdfBox(blue, 6000, 200, 7000, 1200);
    FGNode* clip = movedClipLayer(scene);
    ASSERT_TRUE(clip);
    FGShape* overflowing = pdfShapeNode(&scene, clip);
    pdfUseFill(overflowing, pdfSolid(255, 0, 0));
    pdfBox(overflowing, 0, 0, 8000, 6000);
    FGShape* after = pdfShapeNode(&scene);
    pdfUseFill(after, pdfSolid(255, 0, 0));
    pdfBox(after, 6000, 3000, 7000, 4000);

    PdfExport result = pdfExportScene(&scene);
    ASSERT_TRUE(result.ok()) << result.checkReport;
    std::string content = result.drawing();
    EXPECT_NE(content.find("q\n600 600 m\n1400 600 l\n1400 1400 l\n600 1400 l\n600 600 l\nW n\n"),
              std::string::npos)
        << content;
    EXPECT_EQ(std::count(content.begin(), content.end(), 'Q'), 1);
    PdfRaster raster(result.file);
    ASSERT_TRUE(raster.rendered) << raster.messages;
    EXPECT_EQ(raster.at(35, 35), "255 0 0");
    EXPECT_EQ(raster.at(65, 65), "255 0 0");
    EXPECT_EQ(raster.at(25, 50), "255 255 255");
    EXPECT_EQ(raster.at(75, 50), "255 255 255");
    EXPECT_EQ(raster.at(50, 75), "255 255 255");
    EXPECT_EQ(raster.at(325, 35), "0 0 255");
    EXPECT_EQ(raster.at(325, 175), "255 0 0");
}

TEST(PdfExport, TextAsGlyphPaths)
{
    FGScene scene;
    FGFont* font = scene.lib->newFont();
    ASSERT_NE(font, nullptr);
    FGFont::Glyph* a = font->getGlyphRecord('A');
    a->outline = new FGShape();
    pdfBox(a->outline, 0, -700, 600, 0);
    a->advance = 700;
    FGFont::Glyph* space = font->getGlyphRecord(' ');
    space->advance = 300;
    FGNode* node = new FGNode();
    scene.addChild(node);
    FGText* text = node->getText(&scene);
    text->matrix = FGMatrix(1, 1, 0, 0, 0, 500);
    // An element without a font sets no colour and draws nothing.
    FGText::Element* fontless = new FGText::Element();
    fontless->size = 1024;
    memcpy(fontless->color, "\xFF\x00\x00\xFF", 4);
    fontless->text = ZBStringW(L"A");
    text->elements.append(fontless);
    // Size 2048: twice the font units. B is not in the font and the space
    // has no outline: neither is drawn, and the pen stays; U+10041 is A
    // modulo 65536.
    FGText::Element* element = new FGText::Element();
    element->x = 100;
    element->y = 1000;
    element->font = font;
    font->addRef();
    element->size = 2048;
    memcpy(element->color, "\x00\x80\x00\xFF", 4);
    element->text = ZBStringW(L"AB \U00010041");
    text->elements.append(element);

    PdfExport result = pdfExportScene(&scene);
    ASSERT_TRUE(result.ok()) << result.checkReport;
    EXPECT_EQ(result.drawing(), "0 0.502 0 rg\n"
                                "100 100 m\n1300 100 l\n1300 1500 l\n100 1500 l\n100 100 l\nf\n"
                                "1500 100 m\n2700 100 l\n2700 1500 l\n1500 1500 l\n1500 100 l\nf\n");
}

TEST(PdfExport, MatrixOperatorToFourDecimals)
{
    struct Case {
        FGMatrix matrix;
        const char* line;
    } cases[] = {
        {FGMatrix(0.05f, -0.05f, 0, 0, 0, 300), "0.05 0 0 -0.05 0 300 cm\n"},
        // a, b, c, d, e, f: the constructor takes a, d, b, c.
        {FGMatrix(1, 4, 2, 3, 5, 6), "1 2 3 4 5 6 cm\n"},
        {FGMatrix(0.12345678f, -0.12345678f, 0.00001f, -0.00004f, 0, 0), "0.1235 0 0 -0.1235 0 0 cm\n"},
        // Six significant digits; past 214748 the integer part still holds.
        {FGMatrix(1, 1, 0, 0, 12345.6789f, -250000.5f), "1 0 0 1 12345.7 -250001 cm\n"},
        {FGMatrix(1, 1, 0, 0, 1e6f, 3e9f), "1 0 0 1 1e+06 3e+09 cm\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matrixLine(c.matrix), c.line);
}

namespace {

FGGradient pdfRamp(std::vector<FGGradient::Stop> stops)
{
    FGGradient ramp;
    ramp.count = static_cast<int32_t>(stops.size());
    for (size_t i = 0; i < stops.size(); ++i)
        ramp.stops[i] = stops[i];
    return ramp;
}

// The byte at x, y (stored row) and channel of a picture.
int pixelByte(const ZBPicture* picture, int x, int y, int channel = 0)
{
    return picture->row(y)[x * zbPictureBytesPerPixel(picture->format) + channel];
}

} // namespace

TEST(PdfExport, GradientPictures)
{
    const FGGradient::Stop black0 = {0, 0, 0, 255, 0};
    const FGGradient::Stop white255 = {255, 255, 255, 255, 255};
    struct Case {
        const char* name;
        bool linear;
        FGGradient ramp;
        int32_t format;
        int size;
        // Pixels (x, y, channel, value) to check.
        std::vector<std::array<int, 4>> pixels;
    } cases[] = {
        {"opaque grey strip: the ratio is the grey", true, pdfRamp({black0, white255}), kZBPictureGray, 256,
         {{0, 0, 0, 0}, {1, 0, 0, 1}, {128, 0, 0, 128}, {254, 0, 0, 254}, {255, 0, 0, 255}}},
        {"stops inside the range: the ends take their colours", true,
         pdfRamp({{255, 0, 0, 255, 64}, {0, 0, 255, 255, 192}}), kZBPictureRGB, 256,
         {{0, 0, 0, 255}, {63, 0, 0, 255}, {63, 0, 2, 0}, {64, 0, 0, 255}, {128, 0, 0, 127}, {128, 0, 2, 127},
          {192, 0, 2, 255}, {192, 0, 0, 0}, {255, 0, 2, 255}}},
        {"grey with differing alphas", true, pdfRamp({{10, 10, 10, 0, 0}, {10, 10, 10, 255, 255}}),
         kZBPictureGrayAlpha, 256, {{0, 0, 0, 10}, {0, 0, 1, 0}, {100, 0, 1, 100}}},
        {"colour with differing alphas", true, pdfRamp({{255, 0, 0, 0, 0}, {255, 0, 0, 255, 255}}), kZBPictureRGBA,
         256, {{51, 0, 0, 255}, {51, 0, 3, 51}}},
        {"one stop fills the strip", true, pdfRamp({{77, 77, 77, 255, 100}}), kZBPictureGray, 256,
         {{0, 0, 0, 77}, {99, 0, 0, 77}, {255, 0, 0, 77}}},
        {"ratios out of range are held to 0 and 255", true,
         pdfRamp({{0, 0, 0, 255, -20}, {255, 255, 255, 255, 300}}), kZBPictureGray, 256,
         {{0, 0, 0, 0}, {255, 0, 0, 255}, {3, 0, 0, 3}}},
        // Table entry t (of 512) is the ratio t / 2: with stops at 0 and
        // 127, entries 0 to 255 hold their own number, later ones 255.
        {"radial of two stops: 64 pixels; middle entry 22, side middles 511", false,
         pdfRamp({{0, 0, 0, 255, 0}, {255, 255, 255, 255, 127}}), kZBPictureGray, 64,
         {{31, 31, 0, 22}, {32, 31, 0, 22}, {31, 32, 0, 22}, {32, 32, 0, 22}, {30, 30, 0, 45}, {33, 33, 0, 45},
          {0, 31, 0, 255}, {63, 32, 0, 255}, {31, 0, 0, 255}, {32, 63, 0, 255}, {0, 0, 0, 255}, {2, 31, 0, 255}}},
        {"radial of four stops: 128 pixels", false,
         pdfRamp({{0, 0, 0, 255, 0}, {255, 255, 255, 255, 127}, {255, 255, 255, 255, 200},
                  {255, 255, 255, 255, 255}}),
         kZBPictureGray, 128, {{63, 63, 0, 11}, {64, 64, 0, 11}}},
        {"radial with a ratio beyond 255", false, pdfRamp({{0, 0, 0, 255, 0}, {255, 255, 255, 255, 400}}),
         kZBPictureGray, 64, {{0, 0, 0, 255}}},
    };
    for (const Case& c : cases) {
        FCPDFExport exporter;
        FCPDFExport::GradStruct grad = {static_cast<unsigned char>(c.linear ? 1 : 0), c.ramp, nullptr};
        exporter.makeGradientPicture(grad);
        ASSERT_NE(grad.picture, nullptr) << c.name;
        EXPECT_EQ(grad.picture->format, c.format) << c.name;
        EXPECT_EQ(grad.picture->width, c.size) << c.name;
        EXPECT_EQ(grad.picture->height, c.linear ? 1 : c.size) << c.name;
        for (const std::array<int, 4>& p : c.pixels)
            EXPECT_EQ(pixelByte(grad.picture, p[0], p[1], p[2]), p[3]) << c.name << " at " << p[0] << "," << p[1];
        delete grad.picture;
    }
    // A ramp without stops makes no picture, and that is no error.
    for (unsigned char linear : {1, 0}) {
        FCPDFExport exporter;
        ZBOutMemStream out;
        ASSERT_TRUE(exporter.open(&out));
        FCPDFExport::GradStruct grad = {linear, FGGradient(), nullptr};
        exporter.makeGradientPicture(grad);
        EXPECT_EQ(grad.picture, nullptr);
        EXPECT_TRUE(out.isOK());
    }
}

TEST(PdfExport, GradientAndBitmapFills)
{
    const std::string box = kBoxPath;
    const std::string identityGradient = "q\n" + box + "W n\n32768 0 0 32768 -16384 -16384 cm\n";
    const FGGradient opaque = pdfRamp({{255, 255, 0, 255, 0}, {0, 0, 255, 255, 255}});
    auto gradient = [](unsigned char type, const FGGradient& ramp) {
        FGFillStyle style;
        style.type = type;
        style.gradient = ramp;
        return style;
    };
    // A box in the fill, with a line when one is given; its node.
    auto boxWith = [](FGScene* s, const FGFillStyle& fill, const FGLineStyle* line = nullptr) {
        FGNode* node;
        FGShape* shape = pdfShapeNode(s, nullptr, &node);
        pdfUseFill(shape, fill);
        if (line)
            pdfUseLine(shape, *line);
        pdfBox(shape, 0, 0, 100, 100);
        return node;
    };
    // A picture of the size in the scene's library; its bitmap fill.
    auto bitmapOf = [](FGScene* s, int width, int height) {
        ZBPicture* picture = ZBPicture::createRGB(width, height);
        memset(picture->bits(), 90, static_cast<size_t>(picture->stride) * static_cast<size_t>(height));
        FGPicture* entry = s->lib->pictures.addPicture(picture);
        FGFillStyle style;
        style.type = FGFillStyle::kClippedBitmap;
        style.bitmap = entry ? entry->index : 0;
        return style;
    };
    const FGLineStyle line = pdfLine(20, 0, 0, 0);
    struct Case {
        const char* name;
        std::function<void(FGScene*)> build;
        std::string drawing;
        const char* images; // the XObject entry of the resources, "" for none
        int masks;          // images with a soft mask
    } cases[] = {
        {"gradient square onto the image's unit square",
         [&](FGScene* s) { boxWith(s, gradient(FGFillStyle::kLinearGradient, opaque)); },
         identityGradient + "/Im0 Do\nQ\n", "/XObject <</Im0 6 0 R\n>>", 0},
        {"a gradient with a line strokes the path after the image",
         [&](FGScene* s) { boxWith(s, gradient(FGFillStyle::kRadialGradient, opaque), &line); },
         "20 w\n" + identityGradient + "/Im0 Do\nQ\n" + box + "S\n", "/XObject <</Im0 6 0 R\n>>", 0},
        {"one alpha for every stop: an opaque picture and the opacity state",
         [&](FGScene* s) {
             boxWith(s, gradient(FGFillStyle::kLinearGradient,
                                 pdfRamp({{255, 255, 0, 128, 0}, {0, 0, 255, 128, 255}})));
         },
         "/gsca50 gs\n" + identityGradient + "/Im0 Do\nQ\n", "/XObject <</Im0 6 0 R\n>>", 0},
        {"the node's alpha makes the ramp's alpha",
         [&](FGScene* s) { boxWith(s, gradient(FGFillStyle::kLinearGradient, opaque))->alpha.value = 0.5f; },
         "/gsca50 gs\n" + identityGradient + "/Im0 Do\nQ\n", "/XObject <</Im0 6 0 R\n>>", 0},
        {"differing alphas: a soft mask and full opacity",
         [&](FGScene* s) {
             boxWith(s, pdfSolid(255, 0, 0, 128));
             boxWith(s, gradient(FGFillStyle::kLinearGradient,
                                 pdfRamp({{255, 255, 0, 255, 0}, {0, 0, 255, 0, 255}})));
         },
         "/gsca50 gs\n1 0 0 rg\n" + box + "f\n/gsca100 gs\n" + identityGradient + "/Im0 Do\nQ\n",
         "/XObject <</Im0 6 0 R\n>>", 1},
        {"similar ramps share a picture; linear and radial do not",
         [&](FGScene* s) {
             boxWith(s, gradient(FGFillStyle::kLinearGradient, opaque));
             boxWith(s, gradient(FGFillStyle::kLinearGradient,
                                 pdfRamp({{250, 255, 0, 255, 0}, {0, 0, 251, 255, 255}})));
             boxWith(s, gradient(FGFillStyle::kRadialGradient, opaque));
         },
         identityGradient + "/Im0 Do\nQ\n" + identityGradient + "/Im0 Do\nQ\n" + identityGradient + "/Im1 Do\nQ\n",
         "/XObject <</Im0 6 0 R\n/Im1 7 0 R\n>>", 0},
        {"gradients as their average colour",
         [&](FGScene* s) {
             boxWith(s, gradient(FGFillStyle::kLinearGradient,
                                 pdfRamp({{255, 0, 0, 128, 0}, {255, 0, 0, 128, 255}})));
         },
         "/gsca50 gs\n1 0 0 rg\n" + box + "f\n", "", 0},
        {"a ramp without stops paints nothing, not even its line, twice",
         [&](FGScene* s) {
             boxWith(s, gradient(FGFillStyle::kLinearGradient, FGGradient()), &line);
             boxWith(s, gradient(FGFillStyle::kLinearGradient, FGGradient()), &line);
         },
         "20 w\n" + box + "n\n" + box + "n\n", "", 0},
        {"bitmap pixels onto the image's unit square",
         [&](FGScene* s) { boxWith(s, bitmapOf(s, 100, 50)); },
         "q\n" + box + "W n\n100 0 0 50 0 0 cm\n/Im0 Do\nQ\n", "/XObject <</Im0 6 0 R\n>>", 0},
        {"one picture, one image; full opacity whatever the node's alpha",
         [&](FGScene* s) {
             FGFillStyle style = bitmapOf(s, 4, 2);
             style.matrix = FGMatrix(10, 20, 0, 0, 5, 0);
             boxWith(s, style);
             boxWith(s, style)->alpha.value = 0.5f;
         },
         "q\n" + box + "W n\n40 0 0 40 5 0 cm\n/Im0 Do\nQ\n" + "q\n" + box + "W n\n40 0 0 40 5 0 cm\n/Im0 Do\nQ\n",
         "/XObject <</Im0 6 0 R\n>>", 0},
        {"a bitmap id naming no picture",
         [&](FGScene* s) {
             bitmapOf(s, 2, 2);
             for (int32_t id : {0, -1, 99}) {
                 FGFillStyle style;
                 style.type = FGFillStyle::kRepeatedBitmap;
                 style.bitmap = id;
                 boxWith(s, style, &line);
             }
         },
         "20 w\n" + box + "n\n" + box + "n\n" + box + "n\n", "", 0},
        {"a fill matrix without area",
         [&](FGScene* s) {
             FGFillStyle style = bitmapOf(s, 2, 2);
             style.matrix = FGMatrix(1, 0, 0, 0, 0, 0);
             boxWith(s, style);
         },
         box + "n\n", "/XObject <</Im0 6 0 R\n>>", 0},
    };
    for (const Case& c : cases) {
        FGScene scene;
        c.build(&scene);
        bool averages = std::string(c.name) == "gradients as their average colour";
        PdfExport result = pdfExportScene(&scene, [averages](FCPDFExport& e) {
            pdfPlainPage(e);
            e.gradientImages = !averages;
        });
        ASSERT_TRUE(result.ok()) << c.name << result.checkReport;
        EXPECT_EQ(result.drawing(), c.drawing) << c.name;
        std::string resources = result.resources();
        if (*c.images)
            EXPECT_TRUE(contains(resources, std::string(c.images) + "\n>>")) << c.name << "\n" << resources;
        else
            EXPECT_FALSE(contains(resources, "/XObject")) << c.name << "\n" << resources;
        size_t masks = 0;
        for (size_t at = result.file.find("/SMask "); at != std::string::npos; at = result.file.find("/SMask ", at + 1))
            ++masks;
        EXPECT_EQ(masks, static_cast<size_t>(c.masks)) << c.name;
    }
}
