// The SVG exporter's walks of a scene built by hand: the document frame and
// its wrapper, the time the scene is evaluated at, the flattened static
// export, the nested groups of the animated export, what a renderer draws of
// both, and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/tarray.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/styles/fill_style.h"
#include "export/svg/svg_check.h"
#include "export/svg/svg_export_fixtures.h"
#include "io/zlib_streams.h"
#include "media/picture.h"
#include "scene/bitmap.h"
#include "scene/library.h"
#include "scene/morph.h"
#include "support/alloc_failure.h"
#include "support/scene_checks.h"
#include "support/zlib_header.h"

namespace {

// The nodes take rotations in radians, while the exported transforms are in degrees: kHalfPi is
// expected back as rotate(90), half of it as rotate(45).
constexpr float kHalfPi = 1.5707963705062866f;

// Splits at each newline and drops the newline itself. A final newline adds no empty last line:
// "a\nb\n" gives {"a", "b"}, because the loop ends once at reaches the size. An empty line in the
// middle is kept, and an empty text gives an empty vector, so callers check the size before they
// index.
std::vector<std::string> linesOf(std::string const& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return lines;
}

// Counts the places where what starts in text. The search resumes one character after each hit, so
// overlapping hits count separately: "aa" is found twice in "aaa".
int count(std::string const& text, std::string const& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The scale of .05 makes 20 scene units one pixel. The probe pixels in these tests are scene
// coordinates divided by 20, so a box edge at 2000 lies at pixel 100.
char const kWrapper[] = "<g transform=\"scale(.05)\" fill-rule=\"nonzero\" clip-rule=\"nonzero\""
                        " style=\"stroke-linecap:round; stroke-linejoin:round;\" xml:space=\"preserve\">";

// The viewBox is the scene size divided by 20 with the fraction cut off: 12345 gives 617.25 and is
// written as 617, and 6019 gives 300.95 and is written as 300. The second case would fail if the
// exporter rounded to the nearest pixel.
TEST(SvgExport, DocumentFrame)
{
    struct Case {
        int width, height;
        bool indent;
        char const* svg;
    } const cases[] = {
        {12000, 6000, true, "<svg viewBox=\"0 0 600 300\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\""
                            " xmlns:xlink=\"http://www.w3.org/1999/xlink\">"},
        {12345, 6019, false, "<svg viewBox=\"0 0 617 300\" version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\""
                             " xmlns:xlink=\"http://www.w3.org/1999/xlink\">"},
    };
    std::vector<SvgToCheck> documents;
    for (Case const& c : cases) {
        FGScene scene;
        scene.width = c.width;
        scene.height = c.height;
        boxNode(scene, scene.root, 0, 0, 2000, 2000, solidFill(255, 0, 0));
        ExportOptions o;
        o.indent = c.indent;
        ExportRun r = runExport(scene, o);
        EXPECT_TRUE(r.exported);
        EXPECT_TRUE(r.closed);
        std::vector<std::string> lines = linesOf(r.text);
        // Six lines are read from the front and two from the back, so eight is the least that
        // keeps these from overlapping. The assert stops the test before an index could run past
        // the end of a short document.
        ASSERT_GE(lines.size(), 8u);
        std::string tab = c.indent ? "\t" : "";
        EXPECT_EQ("<?xml version=\"1.0\" standalone=\"no\"?>", lines[0]);
        EXPECT_EQ("<!-- Generator: Kelvo Chart Generator 4.1 -->", lines[1]);
        EXPECT_EQ(0u, lines[2].find("<!DOCTYPE svg PUBLIC"));
        EXPECT_EQ(c.svg, lines[3]);
        EXPECT_EQ(tab + kWrapper, lines[4]);
        EXPECT_EQ(tab + tab + "<defs>", lines[5]);
        EXPECT_EQ(tab + "</g>", lines[lines.size() - 2]);
        EXPECT_EQ("</svg>", lines.back());
        EXPECT_EQ('\n', r.text.back());
        // With indenting off there may be no tab anywhere in the text, not just none before the
        // lines compared above.
        EXPECT_EQ(c.indent, r.text.find('\t') != std::string::npos);
        // The box covers pixels 0 to 100, so (5, 5) must be red and (150, 150) must be
        // transparent. The documents are gathered first and checked together in one call after the
        // loop.
        documents.push_back({r.text, {{5, 5}, {150, 150}}});
    }
    for (SvgChecked const& checked : svgCheckAll(documents)) {
        EXPECT_EQ("ok", checked.problems);
        EXPECT_EQ((std::vector<std::string>{"FF0000FF", "00000000"}), checked.pixels);
    }
}

TEST(SvgExport, CompressedDocumentIsOneZlibLine)
{
    FGScene scene;
    boxNode(scene, scene.root, 0, 0, 2000, 2000, solidFill(255, 0, 0));
    ExportOptions o;
    o.compress = true;
    o.animated = true;
    ExportRun r = runExport(scene, o);
    EXPECT_TRUE(r.exported && r.closed);
    // The header comparison needs two bytes and the inflating needs something after them, so an
    // empty or cut off output ends the test here.
    ASSERT_GT(r.text.size(), 2u);
    EXPECT_EQ(zbZlibHeader(kZBOutputZLevel), r.text.substr(0, 2));
    ZBTArray<unsigned char> plain;
    ASSERT_TRUE(zbZUncompress(r.text.data(), static_cast<int>(r.text.size()), plain, false));
    std::string text(reinterpret_cast<char const*>(plain.data), static_cast<size_t>(plain.count));
    EXPECT_EQ(std::string::npos, text.find_first_of("\n\t"));
    // The last six characters are the closing tag itself, so unlike the plain document this one
    // has no newline after it.
    EXPECT_EQ("</svg>", text.substr(text.size() - 6));
    // The check is given the compressed bytes, not the inflated text, so it has to read the
    // document in the form in which it was exported.
    EXPECT_EQ("ok", svgCheck(r.text).problems);
}

// The still values of an animated export are taken at the end of the scene. When the scene loops
// with loopKind 2, they are taken one fadeTime earlier: 7.5 - 1 = 6.5. A static export uses time 0
// whatever the loop settings say, and there the box is hidden and has no children, so its tree is
// empty.
TEST(SvgExport, TimeOfTheStillValues)
{
    // The box shows from 7 s on: hidden at 6.5 s, visible at 7.5 s.
    struct Case {
        bool animated;
        bool looping;
        int loopKind;
        float time;
        char const* tree;
    } const cases[] = {
        {true, true, 2, 6.5f, "g(hidden lines=2){path}"},
        {true, true, 1, 7.5f, "g(lines=2){path}"},
        {true, false, 2, 7.5f, "g(lines=2){path}"},
        {false, true, 2, 0.0f, ""},
    };
    std::vector<SvgToCheck> documents;
    for (Case const& c : cases) {
        FGScene scene;
        scene.duration = 7.5f;
        boxNode(scene, scene.root, 0, 0, 2000, 2000, solidFill(255, 0, 0))->appearAt(7.0f);
        FCSVGExport exporter;
        ZBOutMemStream out;
        exporter.staticExport = !c.animated;
        exporter.open(&out);
        FCSVGSceneSettings settings;
        settings.looping = c.looping;
        settings.loopKind = c.loopKind;
        settings.fadeTime = 1.0f;
        EXPECT_TRUE(exporter.exportScene(&scene, settings));
        EXPECT_FLOAT_EQ(c.time, exporter.time);
        // The tree shows the effect of the chosen time and not just its number: at 6.5 s the group
        // is marked hidden, at 7.5 s it is not, and both hold the two lines that switch the
        // visibility.
        EXPECT_EQ(c.tree, describeTree(exporter.doc->getRoot()));
        EXPECT_TRUE(exporter.close());
        documents.push_back({bytesOf(out), {}});
    }
    for (SvgChecked const& checked : svgCheckAll(documents))
        EXPECT_EQ("ok", checked.problems);
}

// The check draws a document at its start, as written, and at its end,
// every animation frozen on its last value: a full-size white box that
// fades in over the last second (the way a looping movie's cover ends it)
// is invisible at the start and hides the red box at the end.
TEST(SvgExport, TheCheckDrawsTheEndOfTheAnimations)
{
    FGScene scene;
    scene.width = 2000;
    scene.height = 2000;
    scene.duration = 2.0f;
    boxNode(scene, scene.root, 0, 0, 2000, 2000, solidFill(255, 0, 0));
    FGNode* cover = boxNode(scene, scene.root, 0, 0, 2000, 2000, solidFill(255, 255, 255));
    cover->showFrom(1.0f);
    // The ramp starts at 1 s with alpha 0, and the still values are taken at 2 - 1 = 1 s as well.
    // The cover is therefore written fully transparent, which lets the red box show at the start.
    cover->animateAlphaPow(1.0f, 0.0f, 2.0f, 1.0f, 0.5f);
    FCSVGExport exporter;
    exporter.staticExport = false;
    ZBOutMemStream out;
    exporter.open(&out);
    FCSVGSceneSettings settings;
    settings.looping = true;
    settings.loopKind = 2;
    settings.fadeTime = 1.0f;
    EXPECT_TRUE(exporter.exportScene(&scene, settings));
    EXPECT_TRUE(exporter.close());
    std::vector<std::pair<int, int>> const middle = {{50, 50}};
    // The same bytes are checked twice at the middle of the 100 by 100 pixel page. The last field
    // chooses the moment: false draws the document as written, true draws it with its animations
    // at their end.
    std::vector<SvgChecked> checked =
        svgCheckAll({SvgToCheck{bytesOf(out), middle, false}, SvgToCheck{bytesOf(out), middle, true}});
    EXPECT_EQ(checked[0].problems, "ok");
    EXPECT_EQ(checked[1].problems, "ok");
    // Without an animation in the document the two drawings could not differ, so this tells a
    // missing animation from a wrong end value.
    EXPECT_GT(checked[0].smil, 0);
    EXPECT_EQ(checked[0].pixels, (std::vector<std::string>{"FF0000FF"}));
    EXPECT_EQ(checked[1].pixels, (std::vector<std::string>{"FFFFFFFF"}));
}

// A chart area exports its scene with the looping settings of its style.
TEST(SvgExport, ChartAreaExportTakesItsLoopSettings)
{
    // Only looping with loopKind 2 moves the time back, by the fade of the style: 7.5 - 2.5 = 5.
    // The other two cases each change one of those settings and must stay at the full 7.5 s.
    struct Case {
        bool looping;
        int loopKind;
        float fade;
        float time;
    } const cases[] = {
        {true, 2, 1.0f, 6.5f},
        {true, 2, 2.5f, 5.0f},
        {true, 1, 1.0f, 7.5f},
        {false, 2, 1.0f, 7.5f},
    };
    for (Case const& c : cases) {
        FCChartArea area;
        area.scene->duration = 7.5f;
        boxNode(*area.scene, area.scene->root, 0, 0, 2000, 2000, solidFill(255, 0, 0));
        // The settings are put on the style of the area and never handed to the exporter, so the
        // expected time can only come out if exportChart reads them from there.
        area.style->looping = c.looping;
        area.style->loopKind = c.loopKind;
        area.style->fadeTime = c.fade;
        FCSVGExport exporter;
        // The animated export evaluates the still values at the end.
        exporter.staticExport = false;
        ZBOutMemStream out;
        exporter.open(&out);
        EXPECT_TRUE(exporter.exportChart(&area));
        EXPECT_FLOAT_EQ(c.time, exporter.time) << c.looping << c.loopKind << c.fade;
        EXPECT_TRUE(exporter.close());
    }
    FCSVGExport exporter;
    ZBOutMemStream out;
    exporter.open(&out);
    // A missing chart is reported as a failure, even though the exporter is fresh and its stream
    // is open.
    EXPECT_FALSE(exporter.exportChart(nullptr));
}

// A scene of nodes that the static walk composes and leaves out.
struct StaticScene {
    FGScene scene;
    FGFont* font;

    StaticScene()
    {
        font = scene.lib->newFont();
        addSquareGlyph(*font, 'A', 1024);
        FGNode* a = boxNode(scene, scene.root, 0, 0, 1000, 1000, solidFill(255, 0, 0));
        // Position and alpha pass down to the child. The child b moves by (0, 2000) inside a,
        // which has moved by (1000, 0), and so lands at (1000, 2000). Its alpha becomes .5 * .5 =
        // .25.
        a->position.value = ZBVector2T<float>(1000.0f, 0.0f);
        a->alpha.value = 0.5f;
        FGNode* b = boxNode(scene, a, 0, 0, 500, 500, solidFill(0, 0, 255));
        b->position.value = ZBVector2T<float>(0.0f, 2000.0f);
        b->alpha.value = 0.5f;
        // A null child must leave no trace: the expected tree has no entry for it, and the walk
        // must go on to the nodes that follow.
        a->addChild(nullptr);
        // Hidden without children: left out.
        boxNode(scene, scene.root, 0, 0, 100, 100, solidFill(0, 255, 0))->visible.value = false;
        // Hidden with children: drawn.
        FGNode* hidden = boxNode(scene, scene.root, 3000, 0, 3100, 100, solidFill(0, 255, 0));
        hidden->visible.value = false;
        boxNode(scene, hidden, 3000, 200, 3100, 350, solidFill(0, 255, 0));
        // Next to transparent without children: left out.
        boxNode(scene, scene.root, 0, 0, 100, 100, solidFill(0, 255, 0))->alpha.value = 0.003f;
        // A morph has no still form.
        FGNode* m = new FGNode();
        scene.root->addChild(m);
        FGMorph* morph = m->getMorph(&scene);
        morph->start->fillStyles.append(solidFill(0, 0, 0));
        // The boxes given to addBox name their fill by its place in the shape's list, counted from
        // 1. The start and the end shape of the morph each have a list of their own, so both use
        // 1.
        addBox(morph->start, 0, 0, 100, 100, 1, 0);
        morph->end->fillStyles.append(solidFill(0, 0, 0));
        addBox(morph->end, 0, 0, 200, 200, 1, 0);
        m->animateRatio(0.0f, 0.0f, 1.0f, 1.0f);
        // A text drawn as one glyph outline, scaled by its node.
        FGNode* t = new FGNode();
        scene.root->addChild(t);
        // The node's scale acts on the position of the text too: the glyph placed at (2000, 2000)
        // is expected at (4000, 4000), with the 2 in the matrix doubling its size.
        t->scale.value = ZBVector2T<float>(2.0f, 2.0f);
        addTextElement(t->getText(&scene), font, 2000, 2000, 1024, {0, 0, 0, 255}, L"A");
    }
};

// The flattened export has no group per node: every drawn outline is a path directly under the
// root, carrying the composed transform and alpha of its ancestors. The order of the paths is the
// drawing order of the scene.
TEST(SvgExport, StaticExportFlattensTheScene)
{
    StaticScene s;
    FCSVGExport exporter;
    ZBOutMemStream out;
    exporter.open(&out);
    EXPECT_TRUE(exporter.exportScene(&s.scene, FCSVGSceneSettings()));
    // The five paths are a, its child b, the hidden node and its child, and the glyph. The hidden
    // box without children, the nearly transparent one and the morph have none.
    EXPECT_EQ("path[translate(1000)] path[translate(1000 2000)] path path path[matrix(2 0 0 2 4000 4000)]",
              describeTree(exporter.doc->getRoot()));
    EXPECT_TRUE(exporter.close());
    std::string document = bytesOf(out);
    // Alpha is rounded to a byte before it is written as a fraction: .5 becomes 128 and 128/255 is
    // .502, while .25 becomes 64 and 64/255 is .251. The same bytes come back in the pixels below
    // as 80 and 40.
    EXPECT_EQ(1, count(document, "fill=\"#F00\" fill-opacity=\".502\""));
    EXPECT_EQ(1, count(document, "fill=\"#00F\" fill-opacity=\".251\""));
    // The wrapper's group has attributes and does not match this text, so the count covers only
    // bare groups added by the walk.
    EXPECT_EQ(0, count(document, "<g>"));
    SvgChecked checked = svgCheck(document, {{60, 10}, {52, 102}, {152, 2}, {152, 12}, {2, 2}, {225, 165}});
    EXPECT_EQ("ok", checked.problems);
    EXPECT_EQ(0, checked.smil);
    // Half red and a quarter blue over nothing; the green boxes of the node
    // hidden with children; nothing where the left out nodes lie; the glyph.
    EXPECT_EQ((std::vector<std::string>{"FF000080", "0000FF40", "00FF00FF", "00FF00FF", "00000000", "000000FF"}),
              checked.pixels);
}

// One node with a box, set up by a case, exported animated.
struct NodeCase {
    char const* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // one changes the box node it is given before the export.
    void (*setUp)(FGNode* node);
    char const* tree;
};

// Parts that change nothing visible get no group: a scale of 1.0005 counts as 1, and an alpha of
// .999 rounds to 255, which is opaque. An alpha of .5 rounds to 128 and does get one. An animated
// alpha keeps its group although it ends at full opacity, because the group has to hold the
// animation line.
NodeCase const kNodeCases[] = {
    {"position and the inner pivot never share a translation",
     [](FGNode* n) {
         // From the outside in, the groups hold the pivot, the position and the negated pivot.
         // Without a rotation or a scale the pivot cancels out: a point at x goes to x - 100 + 200
         // + 100 = x + 200.
         n->pivot.value = ZBVector2T<float>(100.0f, 50.0f);
         n->position.value = ZBVector2T<float>(200.0f, 0.0f);
     },
     "g(translate(100 50)){g(translate(200)){g(translate(-100 -50)){path}}}"},
    {"an animated rotation shows its end and animates on one group",
     [](FGNode* n) { n->animateRotationPow(0.0f, 0.0f, 1.0f, kHalfPi, 2.0f); }, "g(rotate(90) markup){path}"},
    {"a rotation goes inside a group that holds a translation",
     [](FGNode* n) {
         // The rotation has to act on the box before the move does. It therefore goes in a group
         // inside the translation, where its animation can run without touching the translate(200)
         // outside.
         n->position.value = ZBVector2T<float>(200.0f, 0.0f);
         n->animateRotationPow(0.0f, 0.0f, 1.0f, kHalfPi, 2.0f);
     },
     "g(translate(200)){g(rotate(90) markup){path}}"},
    {"a still rotation never shares a group with a translation's animation",
     [](FGNode* n) {
         // The still value written is where the animation ends, translate(300). The rotation could
         // not stay on that group, since its transform is the one being animated, and so it gets
         // an inner group.
         n->animatePositionPow(0.0f, ZBVector2T<float>(0.0f, 0.0f), 1.0f, ZBVector2T<float>(300.0f, 0.0f), 2.0f);
         n->rotation.value = kHalfPi / 2.0f;
     },
     "g(translate(300) markup){g(rotate(45)){path}}"},
    {"a constant scale", [](FGNode* n) { n->scale.value = ZBVector2T<float>(2.0f, 0.5f); }, "g(scale(2 .5)){path}"},
    {"a scale within the tolerance", [](FGNode* n) { n->scale.value = ZBVector2T<float>(1.0005f, 1.0f); }, "path"},
    {"half opacity", [](FGNode* n) { n->alpha.value = 0.5f; }, "g(opacity=128){path}"},
    {"an opacity that rounds to full", [](FGNode* n) { n->alpha.value = 0.999f; }, "path"},
    {"an alpha animation of two keys",
     [](FGNode* n) { n->animateAlpha(0.0f, 0.0f, 1.0f, 1.0f); }, "g(lines=1){path}"},
    {"a fixed matrix",
     [](FGNode* n) { n->setMatrix(svgMatrix(1, 0, 0.5f, 1, 0, 0)); }, "g(matrix(1 0 .5 1 0 0)){path}"},
    {"an animated scale about an animated pivot",
     [](FGNode* n) {
         // A key is made by setting the value and then calling setKey, which records the current
         // value at that time, so the two steps must stay in this order for each key.
         n->pivot.value = ZBVector2T<float>(10.0f, 10.0f);
         n->pivot.setKey(0.0f);
         n->pivot.value = ZBVector2T<float>(500.0f, 500.0f);
         n->pivot.setKey(1.0f);
         // The scale ends at 1 and so writes no still transform, yet its group remains to hold the
         // animation. The outer and the innermost group both animate, since the pivot moves, and
         // at the end they hold 500 and -500, which cancel.
         n->animateScalePow(0.0f, ZBVector2T<float>(0.0f, 0.0f), 1.0f, ZBVector2T<float>(1.0f, 1.0f), 2.0f);
     },
     "g(translate(500 500) markup){g(markup){g(translate(-500 -500) markup){path}}}"},
};

TEST(SvgExport, AnimatedExportSpreadsTheTransformOverGroups)
{
    std::vector<SvgToCheck> documents;
    for (NodeCase const& c : kNodeCases) {
        FGScene scene;
        c.setUp(boxNode(scene, scene.root, 0, 0, 1000, 1000, solidFill(255, 0, 0)));
        FCSVGExport exporter;
        ZBOutMemStream out;
        exporter.staticExport = false;
        exporter.open(&out);
        EXPECT_TRUE(exporter.exportScene(&scene, FCSVGSceneSettings())) << c.name;
        EXPECT_EQ(c.tree, describeTree(exporter.doc->getRoot())) << c.name;
        EXPECT_TRUE(exporter.close());
        documents.push_back({bytesOf(out), {}});
    }
    std::vector<SvgChecked> checked = svgCheckAll(documents);
    // One document was added per case and in the order of the table, so the same index finds the
    // name of the case that failed.
    for (size_t i = 0; i < checked.size(); ++i)
        EXPECT_EQ("ok", checked[i].problems) << kNodeCases[i].name;
}

TEST(SvgExport, HiddenGroupsAndClasses)
{
    FGScene scene;
    FGNode* parent = boxNode(scene, scene.root, 0, 0, 1000, 1000, solidFill(255, 0, 0));
    // The parent and its child are exported although they are hidden, unlike in the static export,
    // where a hidden node without children is left out.
    parent->visible.value = false;
    parent->tag = 7;
    FGNode* child = boxNode(scene, parent, 0, 0, 500, 500, solidFill(0, 0, 255));
    child->visible.value = false; // hidden with its parent: no mark of its own
    child->tag = 7;
    // The sub tag adds a second class built from both numbers, tag_7_2, next to tag_7. The parent
    // has the same tag without a sub tag and gets the single class.
    child->subTag = 2;
    FGNode* other = boxNode(scene, scene.root, 0, 0, 500, 500, solidFill(0, 0, 255));
    other->appearAt(1.0f);
    FCSVGExport exporter;
    ZBOutMemStream out;
    exporter.staticExport = false;
    exporter.tagClasses = true;
    exporter.open(&out);
    EXPECT_TRUE(exporter.exportScene(&scene, FCSVGSceneSettings()));
    EXPECT_EQ("g(class=tag_7 hidden){path g(class=tag_7 tag_7_2){path}} g(lines=2){path}",
              describeTree(exporter.doc->getRoot()));
    EXPECT_TRUE(exporter.close());
    std::string document = bytesOf(out);
    // Visibility is inherited in SVG, so one mark on the parent's group hides the child as well.
    EXPECT_EQ(1, count(document, "visibility=\"hidden\""));
    // The later box covers pixels 0 to 25 and the hidden parent 0 to 50. Blue at (10, 10) comes
    // from the later box, and (40, 40) lies in the parent's box alone, so it must stay
    // transparent.
    SvgChecked checked = svgCheck(document, {{10, 10}, {40, 40}});
    EXPECT_EQ("ok", checked.problems);
    EXPECT_EQ(2, checked.smil);
    EXPECT_EQ((std::vector<std::string>{"0000FFFF", "00000000"}), checked.pixels);
}

// The channel i (0 red to 3 alpha) of a pixel's eight hex digits.
int channel(std::string const& rgba, int i)
{
    // Each channel is two digits starting at 2 * i, read in base 16: in "FF000080" the alpha, i =
    // 3, is "80" and gives 128.
    return static_cast<int>(std::stoul(rgba.substr(static_cast<size_t>(2 * i), 2), nullptr, 16));
}

// Nodes placed by every part of the transform, each part constant: the
// nested groups of the animated export and the composed matrices of the
// static export draw the same picture.
TEST(SvgExport, BothExportsDrawTheSamePicture)
{
    FGScene scene;
    scene.width = 4000;
    scene.height = 4000;
    FGNode* a = boxNode(scene, scene.root, 0, 0, 600, 300, solidFill(255, 0, 0));
    // The pivot is the middle of the box, so the rotation by 30 degrees and the scale leave the
    // middle in place, and only the position moves it, to (2300, 1650). An error in the order of
    // the parts would shift the whole picture.
    a->pivot.value = ZBVector2T<float>(300.0f, 150.0f);
    a->position.value = ZBVector2T<float>(2000.0f, 1500.0f);
    a->rotation.value = kHalfPi / 3.0f;
    a->scale.value = ZBVector2T<float>(4.0f, 3.0f);
    FGNode* b = boxNode(scene, a, 0, 0, 200, 200, solidFill(0, 0, 255));
    // The shear in this matrix cannot be expressed by rotation and scale of the node, so the child
    // tests that a full matrix is combined correctly with a position and with the transform of its
    // parent.
    b->setMatrix(svgMatrix(1, 0, 0.5f, 1, 100, 0));
    b->position.value = ZBVector2T<float>(300.0f, 0.0f);
    b->alpha.value = 0.5f;

    std::vector<std::pair<int, int> > pixels;
    // The page is 200 by 200 pixels. Steps of 7 from 3 to 199 give 29 positions each way, 841
    // probes in all, which is fine enough to hit both boxes many times.
    for (int y = 3; y < 200; y += 7) {
        for (int x = 3; x < 200; x += 7)
            pixels.push_back({x, y});
    }
    ExportOptions animated;
    animated.animated = true;
    std::vector<SvgChecked> checked =
        svgCheckAll({{runExport(scene).text, pixels}, {runExport(scene, animated).text, pixels}});
    ASSERT_EQ("ok", checked[0].problems);
    ASSERT_EQ("ok", checked[1].problems);
    ASSERT_EQ(pixels.size(), checked[0].pixels.size());
    ASSERT_EQ(pixels.size(), checked[1].pixels.size());
    int red = 0, mixed = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        std::string const& still = checked[0].pixels[i];
        std::string const& nested = checked[1].pixels[i];
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(channel(still, k), channel(nested, k), 16) // edges may be shaded a little apart
                << pixels[i].first << "," << pixels[i].second << " " << still << " " << nested;
        red += still == "FF0000FF";
        // Half transparent blue over opaque red leaves about half of each channel, near 127, and
        // an alpha of 255. The bounds of 100 leave room for shading and still exclude pure red and
        // pure blue.
        mixed += channel(still, 0) > 100 && channel(still, 2) > 100 && channel(still, 3) == 255;
    }
    // Two blank pictures would agree as well, so a minimum of hits is required. The red box is
    // 2400 by 900 units after scaling, or 120 by 45 pixels, and covers about 110 probes, part of
    // them under the blue box.
    EXPECT_GT(red, 30);
    EXPECT_GT(mixed, 3); // the half-transparent blue box over the red one
}

// A clip layer over a red box that overflows it, moved by its parent, and a
// blue box after it: both exports write the layer's box as a clip path of
// the children's group (the layer's own shape is not drawn), and a renderer
// shows red inside the box only and the blue box whole.
TEST(SvgExport, ClipLayersHoldTheirChildrenInTheirBox)
{
    FGScene scene;
    scene.width = 4000;
    scene.height = 4000;
    FGNode* clip = movedClipLayer(scene);
    ASSERT_TRUE(clip);
    // The box fills the whole page, so any spot outside the layer's box would turn red if the clip
    // were missing or misplaced.
    boxNode(scene, clip, 0, 0, 4000, 4000, solidFill(255, 0, 0));
    // This box lies outside the clip, at pixels 150 to 180, and follows the layer in the scene. It
    // shows that the clip ends with the layer's own children.
    boxNode(scene, scene.root, 3000, 3000, 3600, 3600, solidFill(0, 0, 255));

    // Red from 30 to 70 pixels across and from 30 to 70 down.
    std::vector<std::pair<int, int> > const pixels = {{35, 35}, {65, 65}, {25, 50}, {75, 50},
                                                       {50, 25}, {50, 75}, {160, 160}, {5, 5}};
    // The document has no background: transparent where nothing is drawn.
    std::vector<std::string> const expected = {"FF0000FF", "FF0000FF", "00000000", "00000000",
                                               "00000000", "00000000", "0000FFFF", "00000000"};
    ExportOptions animated;
    animated.animated = true;
    ExportRun still = runExport(scene);
    ExportRun nested = runExport(scene, animated);
    for (ExportRun const* run : {&still, &nested}) {
        // One definition and one reference: the clip belongs to the group of the children and is
        // not repeated on each path.
        EXPECT_EQ(count(run->text, "<clipPath "), 1) << run->text;
        EXPECT_EQ(count(run->text, "clip-path=\"url(#"), 1);
    }
    // The still export's box holds the parent's move; the animated one's
    // lies inside the group that moves.
    EXPECT_NE(still.text.find("<rect x=\"600\" y=\"600\" width=\"800\" height=\"800\"/>"), std::string::npos)
        << still.text;
    // The two rectangles differ by the parent's move: 600 - 200 = 400 across and 600 - 400 = 200
    // down. The animated export leaves that move to the enclosing group, so adding it here as well
    // would shift the clip twice.
    EXPECT_NE(nested.text.find("<rect x=\"200\" y=\"400\" width=\"800\" height=\"800\"/>"), std::string::npos)
        << nested.text;
    std::vector<SvgChecked> checked = svgCheckAll({{still.text, pixels}, {nested.text, pixels}});
    for (SvgChecked const& c : checked) {
        ASSERT_EQ("ok", c.problems);
        EXPECT_EQ(c.pixels, expected);
    }
}

TEST(SvgExport, EqualOutlinesAreDefinedOnceAndDrawnInPlace)
{
    FGScene scene;
    for (int i = 0; i < 3; ++i) {
        FGNode* n = boxNode(scene, scene.root, 0, 0, 1000, 600, solidFill(0, 128, 0));
        // The boxes are 50 by 30 pixels and start at (0, 0), (100, 50) and (200, 100), so they do
        // not overlap. The first three probes are their middles and the last three lie between
        // them.
        n->position.value = ZBVector2T<float>(2000.0f * static_cast<float>(i), 1000.0f * static_cast<float>(i));
    }
    ExportRun r = runExport(scene);
    // The outline is compared without its position: the three nodes share one definition, and each
    // use brings its own translation.
    EXPECT_EQ(1, count(r.text, "<path id="));
    EXPECT_EQ(3, count(r.text, "<use xlink:href=\"#kc0\""));
    SvgChecked checked = svgCheck(r.text, {{25, 15}, {125, 65}, {225, 115}, {75, 15}, {25, 65}, {125, 15}});
    EXPECT_EQ("ok", checked.problems);
    EXPECT_EQ((std::vector<std::string>{"008000FF", "008000FF", "008000FF", "00000000", "00000000", "00000000"}),
              checked.pixels);
}

TEST(SvgExport, BitmapFillIsUprightWithItsExactColoursAndAlpha)
{
    // A picture in its upper half red (RGB) or pure green (RGBA), in its
    // lower half blue (RGB) or clear (RGBA), placed in a box as the chart
    // styles place it: the document shows each colour exactly and the
    // clear half clear.
    struct Case {
        bool alpha;
        char const* top;
        char const* bottom;
    } const cases[] = {{false, "FF0000FF", "0000FFFF"}, {true, "00C800FF", "00000000"}};
    for (Case const& c : cases) {
        FGScene scene;
        ZBPicture* picture = c.alpha ? ZBPicture::createRGBA(8, 8) : ZBPicture::createRGB(8, 8);
        ASSERT_TRUE(picture);
        if (c.alpha) {
            picture->fillRectRGBA(0, 0, 8, 4, 0, 200, 0, 255);
            // The clear half is given a colour on purpose. With alpha 0 it must come out as
            // 00000000, so none of that colour may leak into the drawing.
            picture->fillRectRGBA(0, 4, 8, 4, 90, 60, 30, 0);
        } else {
            picture->fillRectRGB(0, 0, 8, 4, 255, 0, 0);
            picture->fillRectRGB(0, 4, 8, 4, 0, 0, 255);
        }
        FGPicture* entry = scene.lib->pictures.addPicture(picture);
        ASSERT_TRUE(entry);
        FCFillStyle fill;
        fill.type = kFCFillBitmap;
        fill.bitmapId = entry->index;
        // The fill is prepared against the library after its type and bitmap are set, and before
        // it is added to the shape.
        fill.prepare(scene.lib);
        FGNode* node = new FGNode();
        scene.root->addChild(node);
        FGShape* shape = node->getShape(&scene);
        FGPoint p0(1000, 1000), p1(3000, 5000);
        // This has to run before the box is added, because penFill0, which the box takes as its
        // fill number, is read from the shape afterwards.
        fill.addToShape(*shape, p0, p1);
        shape->lineStyles.append(lineStyle(20, 0, 0, 0));
        addBox(shape, p0.x, p0.y, p1.x, p1.y, shape->penFill0, 1);
        ExportOptions animated;
        animated.animated = true;
        std::vector<SvgToCheck> documents;
        for (ExportOptions const& o : {ExportOptions(), animated})
            documents.push_back({runExport(scene, o).text, {{100, 70}, {100, 230}, {20, 150}}});
        for (SvgChecked const& checked : svgCheckAll(documents)) {
            EXPECT_EQ("ok", checked.problems);
            EXPECT_EQ((std::vector<std::string>{c.top, c.bottom, "00000000"}), checked.pixels) << c.alpha;
        }
    }
}

TEST(SvgExport, EqualAnimationTextsAreHeldOnce)
{
    // Two boxes that appear and fade in together, one that comes later.
    FGScene scene;
    scene.duration = 3.0f;
    FGNode* nodes[3];
    float const starts[3] = {1.0f, 1.0f, 2.0f};
    for (int i = 0; i < 3; ++i) {
        nodes[i] = boxNode(scene, scene.root, 100 * i, 0, 100 * i + 50, 500, solidFill(255, 0, 0));
        // appearAt gives a group two lines and the alpha ramp one more, which makes the three
        // lines expected below. The first two nodes have equal times and differ only in where
        // their boxes lie.
        nodes[i]->appearAt(starts[i]);
        nodes[i]->animateAlpha(starts[i], 0.0f, starts[i] + 0.5f, 1.0f);
    }
    FCSVGExport exporter;
    ZBOutMemStream out;
    exporter.staticExport = false;
    exporter.open(&out);
    EXPECT_TRUE(exporter.exportScene(&scene, FCSVGSceneSettings()));
    ZSVGGroup* root = exporter.doc->getRoot();
    // This must be an assert: the casts to ZSVGGroup and the indices 0 to 2 that follow are valid
    // only if the root really holds three groups of three lines.
    ASSERT_EQ("g(lines=3){path} g(lines=3){path[translate(100)]} g(lines=3){path[translate(200)]}", describeTree(root));
    auto linesOfGroup = [root](int i) { return &static_cast<ZSVGGroup*>(root->children[i].get())->lines; };
    ZSVGLines* first = linesOfGroup(0);
    ZSVGLines* twin = linesOfGroup(1);
    ZSVGLines* later = linesOfGroup(2);
    // Equal lists share one block of lines.
    EXPECT_TRUE(first->sharesWith(*twin));
    EXPECT_FALSE(first->sharesWith(*later));
    for (int k = 0; k < 3; ++k) {
        // The pointers are compared here, not the characters, since two equal copies would pass a
        // comparison of text. The two checks after it ask for different text and for different
        // storage.
        EXPECT_EQ((*first)[k].getChars(), (*twin)[k].getChars()) << k; // one block
        EXPECT_STRNE((*first)[k].getChars(), (*later)[k].getChars()) << k;
        EXPECT_NE((*first)[k].getChars(), (*later)[k].getChars()) << k;
    }
    // The line runs from the moment the box appears to the end of the scene: it begins at 2 s and
    // lasts 3 - 2 = 1 s.
    EXPECT_STREQ("<set attributeName=\"visibility\" to=\"visible\" begin=\"2s\" dur=\"1s\" fill=\"freeze\"/>",
                 (*later)[1].getChars());
    // The curves were read without leaving spans on the scene.
    for (FGNode* node : nodes) {
        EXPECT_TRUE(node->alpha.curve->dirty);
        EXPECT_EQ(0, node->alpha.curve->spanCount);
    }
    EXPECT_TRUE(exporter.close());
    std::string document = bytesOf(out);
    // Sharing saves memory only: the text is still written once for each of the two groups that
    // use it.
    EXPECT_EQ(2, count(document, "<animate attributeName=\"opacity\" begin=\"1s\" dur=\"500ms\""));
    EXPECT_EQ(1, count(document, "<animate attributeName=\"opacity\" begin=\"2s\" dur=\"500ms\""));
    SvgChecked checked = svgCheck(document);
    EXPECT_EQ("ok", checked.problems);
    // Three groups with three lines each give nine animation elements.
    EXPECT_EQ(9, checked.smil);
}

// Morphs that grow in as the chart's columns do: alpha and ratio ramped
// alike hold one curve, and both exports write what the same ramps held in
// two curves give.
TEST(SvgExport, SharedRampsExportAsTwoCurvesAlike)
{
    // The first index tells whether the ramps share a curve, the second whether the export is
    // animated.
    std::string documents[2][2];
    for (int shared = 0; shared < 2; ++shared) {
        FGScene scene;
        scene.duration = 2.0f;
        for (int i = 0; i < 3; ++i) {
            FGNode* node = new FGNode();
            scene.root->addChild(node);
            FGMorph* morph = node->getMorph(&scene);
            morph->start->fillStyles.append(solidFill(0, 0, 200));
            addBox(morph->start, 100 * i, 400, 100 * i + 50, 410, 1, 0);
            morph->end->fillStyles.append(solidFill(0, 0, 200));
            addBox(morph->end, 100 * i, 100 + 50 * i, 100 * i + 50, 410, 1, 0);
            float t0 = 0.25f * float(i);
            node->animateAlphaPow(t0, 0.0f, t0 + 1.0f, 1.0f, 3.0f);
            node->animateRatioPow(t0, 0.0f, t0 + 1.0f, 1.0f, 3.0f);
            // Two ramps with the same times, values and exponent end up on one curve object. If
            // they did not, both rounds of the outer loop would build the same scene and the
            // comparison at the end would prove nothing.
            ASSERT_EQ(node->alpha.curve, node->ratio.curve);
            if (!shared) {
                // Gives the ratio a curve of its own with the same ramp. It reports success, and
                // the round is worthless without it, hence the assert.
                ASSERT_TRUE(node->ratio.ownCurve());
            }
        }
        for (int animated = 0; animated < 2; ++animated) {
            ExportOptions options;
            options.animated = animated != 0;
            ExportRun run = runExport(scene, options);
            EXPECT_TRUE(run.exported && run.closed);
            documents[shared][animated] = run.text;
        }
    }
    EXPECT_EQ(documents[0][0], documents[1][0]);
    EXPECT_EQ(documents[0][1], documents[1][1]);
    EXPECT_EQ(3, count(documents[1][1], "<animate attributeName=\"opacity\""));
    EXPECT_EQ(3, count(documents[1][1], "calcMode=\"spline\""));
    EXPECT_EQ("ok", svgCheck(documents[1][1]).problems);
}

TEST(SvgExport, SharedTextsKeepTheirCharactersWithoutMemory)
{
    FCSVGExport exporter;
    ZBStringA a("<set a/>");
    ZBStringA b("<set a/>");
    ZBStringA c("<set c/>");
    EXPECT_EQ(a.getChars(), exporter.sharedText(a).getChars());
    // b has equal characters in its own storage. What comes back is the block of a, which was
    // listed first.
    EXPECT_EQ(a.getChars(), exporter.sharedText(b).getChars());
    EXPECT_EQ(c.getChars(), exporter.sharedText(c).getChars());
    EXPECT_TRUE(exporter.sharedText(ZBStringA()).isEmpty());
    // Texts the table cannot take come back as given; those listed before
    // are still found.
    std::vector<ZBStringA> made;
    // The strings are made before the allocations start to fail, so that they are whole and only
    // the table has to cope with the lack of memory.
    for (int i = 0; i < 100; ++i)
        made.push_back(ZBStringA(std::to_string(i).c_str()));
    {
        ZBAllocFailure fail;
        for (int i = 0; i < 100; ++i)
            EXPECT_STREQ(std::to_string(i).c_str(), exporter.sharedText(made[size_t(i)]).getChars()) << i;
        // Finding a listed text must work without new memory, even after many attempts to add
        // others have been made.
        EXPECT_EQ(a.getChars(), exporter.sharedText(b).getChars());
    }
    ZBStringA again("77");
    // Only the characters are compared: whether the table took "77" during the failures is left
    // open, so the returned block may be the old one or the new one.
    EXPECT_STREQ("77", exporter.sharedText(again).getChars());
}

TEST(SvgExport, ASecondExportAddsNothing)
{
    FGScene scene;
    boxNode(scene, scene.root, 0, 0, 1000, 1000, solidFill(255, 0, 0));
    FCSVGExport exporter;
    ZBOutMemStream out;
    exporter.open(&out);
    EXPECT_TRUE(exporter.exportScene(&scene, FCSVGSceneSettings()));
    // An exporter takes one scene. The repeated call and the one without a scene both report
    // failure, and the tree keeps its single path, so the document can still be closed and drawn.
    EXPECT_FALSE(exporter.exportScene(&scene, FCSVGSceneSettings()));
    EXPECT_FALSE(exporter.exportScene(nullptr, FCSVGSceneSettings()));
    EXPECT_EQ("path", describeTree(exporter.doc->getRoot()));
    EXPECT_TRUE(exporter.close());
    EXPECT_EQ("ok", svgCheck(bytesOf(out)).problems);
}

// A scene with every kind of content and animation, exported with the
// allocation hooks failing from each call on: the export reports the
// failure, or it succeeds with the same document.
TEST(SvgExport, FailedAllocationsNeverPassForSuccess)
{
    StaticScene s;
    FGNode* moving = boxNode(s.scene, s.scene.root, 0, 0, 300, 300, solidFill(0, 0, 0));
    moving->animatePositionPow(0.0f, ZBVector2T<float>(0.0f, 0.0f), 1.0f, ZBVector2T<float>(500.0f, 0.0f), 2.0f);
    moving->animateAlphaPow(0.0f, 0.0f, 1.0f, 1.0f, 2.0f);
    moving->appearAt(0.5f);
    // boxNode has already given this shape its first fill. The gradient and the bitmap appended
    // below therefore become numbers 2 and 3, which the two added boxes use.
    FGShape* shape = moving->getShape(&s.scene);
    FGFillStyle gradient;
    gradient.type = FGFillStyle::kRadialGradient;
    gradient.gradient.count = 2;
    gradient.gradient.stops[1] = FGGradient::Stop{255, 255, 0, 255, 255};
    shape->fillStyles.append(gradient);
    addBox(shape, 0, 400, 300, 700, 2, 0);
    ZBPicture* picture = ZBPicture::createRGB(2, 2);
    ASSERT_TRUE(picture);
    picture->fillRGB(9, 9, 9);
    FGPicture* entry = s.scene.lib->pictures.addPicture(picture);
    ASSERT_TRUE(entry);
    FGFillStyle bitmap;
    bitmap.type = FGFillStyle::kClippedBitmap;
    bitmap.bitmap = entry->index;
    shape->fillStyles.append(bitmap);
    addBox(shape, 0, 800, 300, 1100, 3, 0);

    for (bool animated : {false, true}) {
        ExportOptions o;
        o.animated = animated;
        // The reference is made with all memory available and is the one document that is drawn
        // and checked. The runs below need only a comparison of text with it. This also relies on
        // an export leaving the scene as it was, since the same scene is exported again and again.
        ExportRun reference = runExport(s.scene, o);
        ASSERT_TRUE(reference.exported && reference.closed);
        EXPECT_EQ("ok", svgCheck(reference.text).problems);
        for (int allowed = 0;; ++allowed) {
            // The bound only keeps a broken run from looping forever; the loop normally ends
            // through the break below.
            ASSERT_LT(allowed, 20000) << "the export never completed";
            ExportRun r;
            int failures;
            {
                // The failing allocations are confined to this block. The failure count is read
                // while they are in force, and r lives outside, so the comparison and its messages
                // run with normal memory.
                ZBAllocFailure fail(allowed);
                r = runExport(s.scene, o);
                failures = ZBAllocFailure::failures();
            }
            // Success after a failed allocation is allowed, as when a text cannot be put in the
            // shared table and is used as given. The document must then match the reference
            // exactly.
            if (r.exported && r.closed) {
                ASSERT_EQ(reference.text, r.text) << "allowed " << allowed << (animated ? " animated" : "");
            }
            // No allocation was refused, so the export needs no more than the allowed number, and
            // larger numbers would only repeat this run.
            if (failures == 0)
                break;
        }
    }
}

} // namespace
