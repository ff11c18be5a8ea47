// Shapes, texts and fills of the SVG exporter: the path text of a run of
// edges, its hash and comparison up to a translation, the elements made of
// shapes, morphs and texts, and the fill pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/svg/svg_check.h"
#include "export/svg/svg_export_fixtures.h"
#include "media/picture.h"
#include "scene/bitmap.h"
#include "scene/library.h"
#include "scene/morph.h"
#include "support/refuse_one_alloc.h"

namespace {

// The braces zero the whole edge, so styles are 0 (none) and the unused control point is (0, 0).
FGShapeEdge straight(int x0, int y0, int x1, int y1, bool newPath = false)
{
    FGShapeEdge e{};
    e.isStraight = true;
    e.newPath = newPath;
    e.from = FGPoint(x0, y0);
    e.to = FGPoint(x1, y1);
    return e;
}

FGShapeEdge curve(int x0, int y0, int cx, int cy, int x1, int y1)
{
    FGShapeEdge e = straight(x0, y0, x1, y1);
    e.isStraight = false;
    e.control = FGPoint(cx, cy);
    return e;
}

// Path data point at the edges they are given instead of copying them, so the vector has to
// outlive the write.
std::string pathText(std::vector<FGShapeEdge> const& edges, FGMatrix const& m = FGMatrix(), bool relative = false)
{
    FCSVGPathData data(edges.data(), static_cast<int>(edges.size()), relative);
    ZBOutMemStream out;
    {
        ZBOutASCIIStream stream(&out);
        data.write(m, &stream);
        // The text stream is closed and destroyed before the bytes are read, so nothing it still
        // buffers is missing from the result.
        stream.close();
    }
    return bytesOf(out);
}

// The search goes on one character after each hit, so overlapping matches count as well: "aa" is
// found twice in "aaa".
int count(std::string const& text, std::string const& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The edges run right, down, left and back up, each starting where the last one ended, so the
// outline needs a single move.
std::vector<FGShapeEdge> rectangle(int x, int y, int w, int h)
{
    return {straight(x, y, x + w, y), straight(x + w, y, x + w, y + h), straight(x + w, y + h, x, y + h),
            straight(x, y + h, x, y)};
}

// A plus sign separates a number from a following non-negative one. Absolute form prints H or V
// for level and upright edges and picks the shorter of absolute and relative for each command:
// from (1000, 1000), "l5+3" beats "L1005+1003". At equal length, as with "L30+40", absolute wins.
// In the rounding rows -2.5 becomes -3, 2.5 becomes 3 and -0.4 becomes 0. Relative form gives up
// the H and V shortcuts, so the commands depend on the kinds of edges and not on their
// coordinates.
TEST(SvgPathData, PathText)
{
    struct Case {
        std::vector<FGShapeEdge> edges;
        FGMatrix m;
        bool relative;
        char const* text;
    } const cases[] = {
        // Absolute and relative forms of equal length: the absolute one.
        {rectangle(0, 0, 100, 50), FGMatrix(), false, "M0+0H100V50H0V0"},
        {{straight(1000, 1000, 1005, 1003)}, FGMatrix(), false, "M1000+1000l5+3"},
        {{straight(0, 0, 30, 40)}, FGMatrix(), false, "M0+0L30+40"},
        // Rounding half away from zero after the matrix.
        {{straight(-3, 2, 2, 2)}, svgMatrix(1, 0, 0, 1, 0.5f, 0), false, "M-3+2H3"},
        {{straight(-1, 0, 5, 0)}, svgMatrix(1, 0, 0, 1, 0.6f, 0), false, "M0+0H6"},
        {{straight(-5, 0, 5, 4)}, svgMatrix(0.5f, 0, 0, 1, 0, 0), false, "M-3+0L3+4"},
        // A gap between edges moves, by the shorter form.
        {{straight(0, 0, 10, 0), straight(1000, 1000, 1000, 1010), straight(1000, 1010, 10, 1010),
          straight(20, 1010, 20, 1020)},
         FGMatrix(),
         false,
         "M0+0H10m990+1000v10H10m10+0v10"},
        {{curve(0, 0, 50, 100, 100, 0), curve(100, 0, 105, 3, 110, 6)}, FGMatrix(), false, "M0+0Q50+100+100+0q5+3+10+6"},
        // A morph outline uses relative commands after its first move.
        {rectangle(0, 0, 100, 50), FGMatrix(), true, "M0+0l100+0l0+50l-100+0l0-50"},
        {{curve(0, 0, 50, 100, 100, 0)}, FGMatrix(), true, "M0+0q50+100+100+0"},
        {{}, FGMatrix(), false, ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.text, pathText(c.edges, c.m, c.relative));
}

// The offset leads from the first outline to the other: -900 - 100 = -1000 and 5000 - 200 = 4800.
// A wider box, a box with one curved side and a run with an edge fewer do not match.
TEST(SvgPathData, OutlinesEqualUpToATranslationHashAndMatchAlike)
{
    std::vector<FGShapeEdge> a = rectangle(100, 200, 300, 400);
    std::vector<FGShapeEdge> b = rectangle(-900, 5000, 300, 400);
    std::vector<FGShapeEdge> wider = rectangle(100, 200, 301, 400);
    std::vector<FGShapeEdge> bent = rectangle(-900, 5000, 300, 400);
    // The curve keeps both end points of the side it replaces, so the kind of edge is the one
    // difference.
    bent[1] = curve(bent[1].from.x, bent[1].from.y, bent[1].from.x, bent[1].from.y, bent[1].to.x, bent[1].to.y);
    FCSVGPathData pa(a.data(), 4, false), pb(b.data(), 4, false);
    FCSVGPathData pw(wider.data(), 4, false), pc(bent.data(), 4, false), p3(a.data(), 3, false);
    struct Case {
        FCSVGPathData const* other;
        bool matches;
        int dx, dy;
    } const cases[] = {
        {&pb, true, -1000, 4800}, {&pa, true, 0, 0}, {&pw, false, 0, 0}, {&pc, false, 0, 0}, {&p3, false, 0, 0},
    };
    for (Case const& c : cases) {
        // The 7s are markers: when the outlines do not match, the caller's offset has to stay
        // untouched.
        int dx = 7, dy = 7;
        EXPECT_EQ(c.matches, pa.matchesWithOffset(*c.other, &dx, &dy));
        EXPECT_EQ(c.matches, pa.hash() == c.other->hash());
        if (c.matches) {
            EXPECT_EQ(c.dx, dx);
            EXPECT_EQ(c.dy, dy);
        } else {
            EXPECT_EQ(7, dx);
        }
    }
    // A run without edges may have a null pointer, and its hash is 0.
    FCSVGPathData none(nullptr, 0, false);
    EXPECT_EQ(0u, none.hash());
}

// Runs hash alike exactly when they match: every edge counts, wherever it
// lies in a long run, and so does a curve's control point; what the
// comparison leaves out (where the run lies, a straight edge's unused
// control point, the styles and the new-path mark) does not.
TEST(SvgPathData, RunsHashAlikeWhenTheyMatch)
{
    // Fifty straight edges of 10 twips followed by one curve make 51 edges, long enough to reveal
    // a hash that samples just part of a run.
    auto run = [](int dx, int dy) {
        std::vector<FGShapeEdge> edges;
        for (int i = 0; i < 50; ++i)
            edges.push_back(straight(dx + i * 10, dy, dx + i * 10 + 10, dy));
        edges.push_back(curve(dx + 500, dy, dx + 520, dy + 40, dx + 540, dy));
        return edges;
    };
    struct Case {
        char const* name;
        std::vector<FGShapeEdge> other;
        bool matches;
    };
    std::vector<FGShapeEdge> const base = run(0, 0);
    std::vector<Case> cases = {
        {"moved", run(-700, 3000), true},
        {"a point between others", run(0, 0), false},
        {"the last point", run(0, 0), false},
        {"a curve's control point", run(0, 0), false},
        {"a straight edge's control point", run(0, 0), true},
        {"styles and a new path", run(0, 0), true},
    };
    // The joint between the first two edges is moved on both sides, so the outline stays connected
    // and differs in one inner point.
    cases[1].other[1].from.y = 3;
    cases[1].other[0].to.y = 3;
    cases[2].other[50].to.x += 1;
    cases[3].other[50].control.y += 1;
    // Edge 7 is straight, so its control point is never drawn and must not influence hash or
    // comparison.
    cases[4].other[7].control = FGPoint(99, 99);
    cases[5].other[7].fill0 = 2;
    cases[5].other[7].line = 1;
    cases[5].other[7].newPath = true;
    FCSVGPathData a(base.data(), 51, false);
    for (Case const& c : cases) {
        FCSVGPathData b(c.other.data(), 51, false);
        // The offsets get no start value, as this test looks at the result of the comparison
        // alone.
        int dx, dy;
        EXPECT_EQ(c.matches, a.matchesWithOffset(b, &dx, &dy)) << c.name;
        EXPECT_EQ(c.matches, a.hash() == b.hash()) << c.name;
    }
}

// --- Elements of shapes, morphs and texts -----------------------------------------

// The stream outlives the exporter, whose document may still hold a text
// stream writing into it.
struct ShapeExport {
    ZBOutMemStream out;
    // Declared before the exporter and so destroyed after it: the exporter's paths point straight
    // into the edges and fill styles of the scene's shapes.
    FGScene scene;
    FCSVGExport exporter;

    ShapeExport()
    {
        // The tests call the exporter's steps one by one without exportScene, so the stream and
        // the document size are set here.
        exporter.open(&out);
        exporter.doc->setSize(100, 100);
    }
    ZSVGGroup* root() { return exporter.doc->getRoot(); }
    ZSVGElement* child(int i) { return root()->children[i].get(); }
    // The cast is unchecked. Call it just for children known to be paths, not for a text or for
    // the element standing for a morph.
    ZSVGPath* path(int i) { return static_cast<ZSVGPath*>(child(i)); }
    // The whole document, written.
    std::string close()
    {
        // The order matters: sharing settles which outline a path draws and by what offset, and
        // the fill pass places gradients by that. The bytes are read after the close has written
        // the document.
        exporter.doc->sharePathData();
        exporter.resolveGroupFills(scene.lib, root());
        exporter.close();
        return bytesOf(out);
    }
};

// Three of the six boxes have something to draw and become paths. The alpha argument 0.5 scales
// the line's alpha from 200 to 100, while the fill keeps a pointer to its style and the alpha
// beside it until the fill pass.
TEST(SvgExportShape, RunsAndTheirStyles)
{
    ShapeExport x;
    FGShape* shape = x.scene.newShape();
    shape->fillStyles.append(solidFill(255, 0, 0));
    shape->lineStyles.append(lineStyle(40, 0, 0, 255, 200));
    shape->lineStyles.append(lineStyle(0, 0, 0, 0));
    addBox(shape, 0, 0, 100, 100, 1, 1);   // fill and line
    addBox(shape, 200, 0, 300, 100, 1, 0); // fill only
    addBox(shape, 400, 0, 500, 100, 0, 1); // line only
    addBox(shape, 600, 0, 700, 100, 0, 2); // a line of width 0: nothing
    addBox(shape, 800, 0, 900, 100, 0, 0); // no style: nothing
    addBox(shape, 900, 0, 950, 100, 9, 9); // indices outside the tables: nothing
    FGMatrix m = svgMatrix(1, 0, 0, 1, 5, 7);
    x.exporter.exportShape(x.scene.lib, nullptr, shape, nullptr, m, 0.5f, x.root());
    ASSERT_EQ(3, x.root()->children.Count());

    struct Expected {
        int width;
        ZSVGColor stroke;
        bool fill;
        // Each box adds four edges, so the runs start at edges 0, 4 and 8.
        int firstEdge;
    } const expected[] = {
        {40, ZSVGColor(0, 0, 255, 100), true, 0},
        {0, ZSVGColor(0, 0, 0, 255), true, 4},
        {40, ZSVGColor(0, 0, 255, 100), false, 8},
    };
    for (int i = 0; i < 3; ++i) {
        ZSVGPath* p = x.path(i);
        EXPECT_TRUE(p->hasStroke);
        EXPECT_TRUE(p->hasStrokeColor);
        EXPECT_EQ(expected[i].width, p->strokeWidth);
        EXPECT_TRUE(expected[i].stroke == p->strokeColor) << i;
        // The path points into the shape's style table, so the table must not grow once the shape
        // is exported.
        EXPECT_EQ(expected[i].fill ? &shape->fillStyles.data[0] : nullptr, p->fillStyle);
        EXPECT_FLOAT_EQ(expected[i].fill ? 0.5f : 0.0f, p->fillAlpha);
        EXPECT_FALSE(p->noShare);
        EXPECT_EQ(transformOf(m), transformOf(p->matrix));
        FCSVGPathData const* data = static_cast<FCSVGPathData const*>(p->shape);
        EXPECT_EQ(shape->edges.data + expected[i].firstEdge, data->edges);
        EXPECT_EQ(4, data->edgeCount);
        EXPECT_FALSE(data->relative);
        EXPECT_EQ(i, data->index); // the runs without an element have no path data
    }
    std::string document = x.close();
    // The alpha is 255 * 0.5 = 127.5, rounded to 128, and 128/255 prints as .502.
    EXPECT_NE(std::string::npos, document.find("fill=\"#F00\" fill-opacity=\".502\""));
    EXPECT_EQ("ok", svgCheck(document).problems);
}

// The three boxes have the same outline, so sharing would otherwise be possible. Repeated and
// clipped bitmap fills exclude their paths from it; the solid fill does not.
TEST(SvgExportShape, BitmapFillsKeepTheirOwnOutline)
{
    ShapeExport x;
    FGShape* shape = x.scene.newShape();
    for (unsigned char type : {FGFillStyle::kRepeatedBitmap, FGFillStyle::kClippedBitmap, FGFillStyle::kSolid}) {
        FGFillStyle f = solidFill(0, 0, 0);
        f.type = type;
        shape->fillStyles.append(f);
    }
    for (int i = 0; i < 3; ++i)
        addBox(shape, 0, 0, 100, 100, i + 1, 0);
    x.exporter.exportShape(x.scene.lib, nullptr, shape, nullptr, FGMatrix(), 1.0f, x.root());
    ASSERT_EQ(3, x.root()->children.Count());
    EXPECT_TRUE(x.path(0)->noShare);
    EXPECT_TRUE(x.path(1)->noShare);
    EXPECT_FALSE(x.path(2)->noShare);
}

// The styles come from the end shape: its box uses fill 2, counted from 1, so the path points at
// entry 1 of the end's table and the start's fill plays no part.
TEST(SvgExportShape, MorphTakesTheEndShapesStylesAndRelativeOutlines)
{
    ShapeExport x;
    FGNode node;
    node.animateRatioPow(0.5f, 0.0f, 1.5f, 1.0f, 2.0f); // eleven keys
    FGMorph* morph = x.scene.newMorph();
    FGShape* from = morph->start;
    FGShape* to = morph->end;
    ASSERT_TRUE(from && to);
    from->fillStyles.append(solidFill(1, 2, 3));
    to->fillStyles.append(solidFill(0, 0, 0));
    to->fillStyles.append(solidFill(0, 255, 0));
    addBox(from, 0, 0, 100, 100, 1, 0);
    addBox(to, 0, 0, 400, 300, 2, 0);
    x.exporter.exportShape(x.scene.lib, &node, from, to, FGMatrix(), 1.0f, x.root());
    ASSERT_EQ(1, x.root()->children.Count());
    ASSERT_EQ(ZSVGElement::kRuns, x.child(0)->kind);
    ZSVGGroup runs;
    EXPECT_TRUE(x.child(0)->expand(x.exporter.doc, &runs));
    ASSERT_EQ(1, runs.children.Count());
    ZSVGPath* p = static_cast<ZSVGPath*>(runs.children[0].get());
    ASSERT_TRUE(p->morphs());
    EXPECT_EQ(&to->fillStyles.data[1], p->fillStyle);
    // The eleven keys collapse into one spline segment. The times 0.5 and 1.5 give a begin of
    // 500ms and a duration of 1s.
    EXPECT_STREQ("begin=\"500ms\" dur=\"1s\" fill=\"freeze\" keySplines=\".4 0 .68 .06\" keyTimes=\"0;1\""
                 " calcMode=\"spline\"",
                 p->timingText().getChars());
    std::string document = x.close();
    // The drawn outline is the end's box of 400 by 300. The values list starts with the start's
    // box of 100 by 100 and finishes with the same text as the d attribute.
    EXPECT_NE(std::string::npos, document.find("<path stroke=\"none\" fill=\"#0F0\" d=\"M0+0l400+0l0+300l-400+0l0-300\">"));
    EXPECT_NE(std::string::npos, document.find("values=\"M0+0l100+0l0+100l-100+0l0-100;M0+0l400+0l0+300l-400+0l0-300\""));
    SvgChecked checked = svgCheck(document);
    EXPECT_EQ("ok", checked.problems);
    EXPECT_EQ(1, checked.smil);
}

// A morph's path element holds its outlines itself, with no path data of
// the document; whichever allocation of the export is refused, the output reports
// it or the document is the one made with every allocation granted, and the
// sanitizer sees every record released once.
TEST(SvgExportShape, MorphPathsOwnTheirOutlinesWhateverAllocationIsRefused)
{
    // Two equal plain boxes (shared through defs) around a morph of a
    // filled box, an outlined one and one filled with a picture (drawn
    // clipped by the morphing outline).
    auto build = [](ShapeExport& x, FGNode& node) {
        // The ratio runs from 0 to 1 during the first second, which gives the morph paths their
        // timing.
        node.animateRatioPow(0.0f, 0.0f, 1.0f, 1.0f, 2.0f);
        FGShape* plain = x.scene.newShape();
        plain->fillStyles.append(solidFill(9, 9, 9));
        addBox(plain, 0, 0, 50, 50, 1, 0);
        addBox(plain, 100, 0, 150, 50, 1, 0);
        FGMorph* morph = x.scene.newMorph();
        FGLineStyle line;
        line.width = 20;
        line.alpha = 255;
        ZBPicture* picture = ZBPicture::createRGB(2, 2);
        FGPicture* entry = picture ? x.scene.lib->pictures.addPicture(picture) : nullptr;
        FGFillStyle bitmap;
        bitmap.type = FGFillStyle::kClippedBitmap;
        // Index 0 names no picture, and a bitmap fill with it resolves to no fill, so a picture
        // that could not be made still leaves a usable scene.
        bitmap.bitmap = entry ? entry->index : 0;
        // Start and end get equal tables, which makes the style numbers of the boxes below valid
        // in both.
        for (FGShape* s : {morph->start, morph->end}) {
            s->fillStyles.append(solidFill(1, 2, 3));
            s->fillStyles.append(bitmap);
            s->lineStyles.append(line);
        }
        // The boxes pair up by position: the first, second and third box of the start turn into
        // the first, second and third of the end, with the same styles on both sides.
        addBox(morph->start, 0, 0, 100, 100, 1, 0);
        addBox(morph->start, 200, 0, 300, 100, 0, 1);
        addBox(morph->start, 0, 500, 100, 600, 2, 0);
        addBox(morph->end, 0, 0, 400, 300, 1, 0);
        addBox(morph->end, 200, 0, 600, 300, 0, 1);
        addBox(morph->end, 0, 500, 200, 700, 2, 0);
        return std::vector<FGShape*>{plain, morph->start, morph->end};
    };
    auto exportAll = [](ShapeExport& x, FGNode& node, std::vector<FGShape*> const& shapes) {
        // A null end shape asks for plain paths; with an end shape the same call makes the element
        // for the morph.
        x.exporter.exportShape(x.scene.lib, &node, shapes[0], nullptr, FGMatrix(), 1.0f, x.root());
        x.exporter.exportShape(x.scene.lib, &node, shapes[1], shapes[2], FGMatrix(), 1.0f, x.root());
    };

    // The document written with nothing refused is the measure for the runs further down.
    std::string reference;
    {
        ShapeExport x;
        FGNode node;
        std::vector<FGShape*> shapes = build(x, node);
        exportAll(x, node, shapes);
        // The two plain paths and the one element standing for the three
        // morph paths, which are made when written.
        ASSERT_EQ(3, x.root()->children.Count());
        ASSERT_EQ(ZSVGElement::kRuns, x.child(2)->kind);
        ZSVGGroup runs;
        EXPECT_TRUE(x.child(2)->expand(x.exporter.doc, &runs));
        ASSERT_EQ(3, runs.children.Count());
        for (int i = 0; i < 3; ++i) {
            ZSVGPath* p = static_cast<ZSVGPath*>(runs.children[i].get());
            EXPECT_TRUE(p->morphs() && p->hasOutlines());
            EXPECT_TRUE(p->shape == nullptr && p->drawnData() == nullptr);
            FCSVGMorphPath* morph = static_cast<FCSVGMorphPath*>(p);
            // The outlines are borrowed from the scene's shapes, four edges a box, so both shapes
            // have to live until the document is written.
            EXPECT_EQ(shapes[1]->edges.data + 4 * i, morph->startEdges);
            EXPECT_EQ(shapes[2]->edges.data + 4 * i, morph->endEdges);
            EXPECT_EQ(4, morph->edgeCount);
        }
        EXPECT_FALSE(x.path(0)->morphs());
        reference = x.close();
        ASSERT_TRUE(x.out.isOK());
        // The two plain boxes differ by a move alone, so one definition serves both.
        EXPECT_NE(std::string::npos, reference.find("<path id=\"kc1\" d=\"M0+0H50V50H0V0\"/>"));
        EXPECT_NE(std::string::npos,
                  reference.find("values=\"M200+0l100+0l0+100l-100+0l0-100;M200+0l400+0l0+300l-400+0l0-300\""));
        // The picture's path has no fill or stroke of its own: it is the clip outline, and its
        // animation follows the morph.
        EXPECT_NE(std::string::npos,
                  reference.find("<path d=\"M0+500l200+0l0+200l-200+0l0-200\">"));
        EXPECT_NE(std::string::npos,
                  reference.find("values=\"M0+500l100+0l0+100l-100+0l0-100;M0+500l200+0l0+200l-200+0l0-200\""));
        SvgChecked checked = svgCheck(reference);
        EXPECT_EQ("ok", checked.problems);
        // One animation for each of the three morph paths; the plain boxes have none.
        EXPECT_EQ(3, checked.smil);
    }

    ZBRefuseOneAlloc refusing;
    zbRefuseEachAllocation(1000, [&](long refused) {
        ShapeExport x;
        FGNode node;
        std::vector<FGShape*> shapes = build(x, node);
        // The scene is built before the count starts, so the refused allocation falls in the
        // export calls.
        ZBRefuseOneAlloc::restart(refused);
        exportAll(x, node, shapes);
        // The count is read before the second restart, so it covers the export calls and leaves
        // out the writing of the document.
        long calls = ZBRefuseOneAlloc::calls();
        ZBRefuseOneAlloc::restart(0);
        std::string document = x.close();
        // A good stream must hold the very same document as the reference. A failed stream is
        // acceptable only if the chosen allocation was really reached: with 80 calls counted, a
        // failure while refusing number 500 would have no cause.
        if (x.out.isOK())
            EXPECT_EQ(reference, document) << "refused " << refused;
        else
            EXPECT_LE(refused, calls) << "a failure nobody caused";
        return calls;
    });
}

// The start has four edges and the end claims two, so they cannot be paired edge by edge. The
// morph then adds no element at all, not even for the edges that would pair.
TEST(SvgExportShape, MorphOfShapesThatDoNotPairUpIsLeftOut)
{
    ShapeExport x;
    FGMorph* morph = x.scene.newMorph();
    morph->start->fillStyles.append(solidFill(1, 2, 3));
    morph->end->fillStyles.append(solidFill(1, 2, 3));
    addBox(morph->start, 0, 0, 100, 100, 1, 0);
    addBox(morph->end, 0, 0, 100, 100, 1, 0);
    morph->end->edges.count = 2; // fewer edges than the start
    x.exporter.exportShape(x.scene.lib, nullptr, morph->start, morph->end, FGMatrix(), 1.0f, x.root());
    EXPECT_EQ(0, x.root()->children.Count());
    // The true count is put back before the scene is destroyed.
    morph->end->edges.count = 4;
}

// An advance is scaled by size/1024 and cut to whole twips before it moves the pen. A moves it by
// 600 * 240 / 1024 = 140 and B by 164, so the pens are 1100, 1240 and 1404. The start is the
// text's 1000 plus the element's 100, and the baseline is 500 plus the 2000 of the outer matrix.
TEST(SvgExportText, GlyphOutlinesAdvanceThePen)
{
    ShapeExport x;
    FGFont* font = new FGFont();
    // The test keeps a reference of its own beside the one each text element takes, so the font
    // lasts until the unref at the end.
    font->addRef();
    addSquareGlyph(*font, 'A', 600);
    addSquareGlyph(*font, 'B', 700);
    font->getGlyphRecord('C'); // a glyph without an outline
    FGText* text = x.scene.newText();
    text->matrix = svgMatrix(1, 0, 0, 1, 1000, 0);
    addTextElement(text, font, 100, 500, 240, {10, 20, 30, 200}, L"AxCB\U00010041");
    addTextElement(text, nullptr, 0, 0, 240, {0, 0, 0, 255}, L"A"); // no font: nothing
    x.exporter.exportText(text, svgMatrix(1, 0, 0, 1, 0, 2000), 0.5f, x.root());
    // A, B, and the code beyond U+FFFF that ends in the low bits of A, each
    // at the pen of whole-twip advances (140.625 and 164.0625 truncated);
    // x and C, which have no outline, leave the pen.
    ASSERT_EQ(3, x.root()->children.Count());
    float const pens[] = {1100.0f, 1240.0f, 1404.0f};
    for (int i = 0; i < 3; ++i) {
        ZSVGPath* p = x.path(i);
        EXPECT_FLOAT_EQ(240.0f / 1024.0f, p->matrix.a);
        EXPECT_FLOAT_EQ(240.0f / 1024.0f, p->matrix.d);
        EXPECT_FLOAT_EQ(pens[i], p->matrix.tx) << i;
        EXPECT_FLOAT_EQ(2500.0f, p->matrix.ty);
        EXPECT_TRUE(p->hasStroke);
        EXPECT_EQ(0, p->strokeWidth);
        // Glyph paths have their fill as soon as they are exported, with no fill pass needed. Its
        // alpha is 200 * 0.5 = 100.
        ASSERT_TRUE(p->fill != nullptr);
        EXPECT_TRUE(ZSVGColor(10, 20, 30, 100) == p->fill->color);
    }
    // Equal colours give the same fill object, so comparing pointers is enough.
    EXPECT_EQ(x.path(0)->fill, x.path(1)->fill);
    std::string document = x.close();
    EXPECT_EQ("ok", svgCheck(document).problems);
    font->unref();
}

// With outlines switched off, the element becomes one text element. Its font height is the
// element's size, and its place goes through the outer matrix: 2 * 100 = 200 and 2 * 500 = 1000.
TEST(SvgExportText, TextElementsWithoutOutlines)
{
    ShapeExport x;
    x.exporter.textAsOutlines = false;
    FGFont* font = new FGFont();
    font->addRef();
    wcscpy(font->font.faceName, L"Serif");
    font->font.weight = 700;
    FGText* text = x.scene.newText();
    addTextElement(text, font, 100, 500, 240, {255, 0, 0, 255}, L"a<b");
    x.exporter.exportText(text, svgMatrix(2, 0, 0, 2, 0, 0), 1.0f, x.root());
    ASSERT_EQ(1, x.root()->children.Count());
    ASSERT_EQ(ZSVGElement::kText, x.child(0)->kind);
    ZSVGText* t = static_cast<ZSVGText*>(x.child(0));
    EXPECT_EQ(240, t->font.height);
    EXPECT_EQ("matrix(2 0 0 2 200 1000)", transformOf(t->matrix));
    std::string document = x.close();
    EXPECT_NE(std::string::npos,
              document.find("<text stroke=\"none\" fill=\"#F00\" font-family=\"Serif\" font-weight=\"bold\""
                            " font-size=\"240\" transform=\"matrix(2 0 0 2 200 1000)\">a&#60;b</text>"));
    EXPECT_EQ("ok", svgCheck(document).problems);
    font->unref();
}

// --- Fill pass ----------------------------------------------------------------------

TEST(SvgExportFills, EveryKindOfSceneFill)
{
    ShapeExport x;
    ZBPicture* picture = ZBPicture::createRGB(4, 4);
    ASSERT_TRUE(picture);
    picture->fillRGB(0, 128, 0);
    FGPicture* entry = x.scene.lib->pictures.addPicture(picture);
    ASSERT_TRUE(entry);

    FGShape* shape = x.scene.newShape();
    FGFillStyle gradient;
    gradient.type = FGFillStyle::kLinearGradient;
    gradient.gradient.count = 3;
    unsigned char const alphas[] = {255, 100, 1};
    // Stop alphas are halved with rounding half up, so 255, 100 and 1 become 128, 50 and 1. The
    // last shows that a faint stop does not vanish.
    for (int i = 0; i < 3; ++i)
        gradient.gradient.stops[i] = FGGradient::Stop{255, 0, 0, alphas[i], i * 100};
    FGFillStyle radial = gradient;
    radial.type = FGFillStyle::kRadialGradient;
    FGFillStyle bitmap;
    bitmap.type = FGFillStyle::kClippedBitmap;
    bitmap.bitmap = entry->index;
    // The negative factor turns the picture upside down, and the move of 80 (4 pixels of 20 twips)
    // brings it back onto the box.
    bitmap.matrix = svgMatrix(20, 0, 0, -20, 0, 80);
    FGFillStyle outside = bitmap;
    outside.bitmap = 1000;
    FGFillStyle empty = bitmap;
    empty.bitmap = 0;
    FGFillStyle unknown = solidFill(0, 0, 0);
    unknown.type = 17;
    FGFillStyle const fills[] = {solidFill(0, 0, 255, 100), gradient, radial, bitmap, outside, empty, unknown};
    for (FGFillStyle const& f : fills)
        shape->fillStyles.append(f);
    // The heights run from 80 to 86, so no two outlines match and no box is drawn through
    // another's.
    for (int i = 0; i < 7; ++i)
        addBox(shape, i * 200, 0, i * 200 + 80, 80 + i, i + 1, 0);
    shape->lineStyles.append(lineStyle(20, 0, 0, 0));
    // The eighth path has a line and no fill. Its line is fully transparent but wide enough to
    // make an element.
    addBox(shape, 0, 500, 100, 600, 0, 1);
    x.exporter.exportShape(x.scene.lib, nullptr, shape, nullptr, FGMatrix(), 0.5f, x.root());
    ASSERT_EQ(8, x.root()->children.Count());
    x.exporter.resolveGroupFills(x.scene.lib, x.root());

    // The document has a single object for "no fill", so the checks below can compare pointers.
    ZSVGFill* none = x.exporter.doc->getNoFill();
    EXPECT_TRUE(ZSVGColor(0, 0, 255, 50) == x.path(0)->fill->color);
    for (int i : {1, 2}) {
        ZSVGFill* f = x.path(i)->fill;
        ASSERT_TRUE(f && f->kind == ZSVGFill::kGradient);
        EXPECT_EQ(i == 1, f->gradient->linear);
        ASSERT_EQ(3, f->gradient->gradient.count);
        unsigned char const halved[] = {128, 50, 1};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(halved[k], f->gradient->gradient.stops[k].alpha);
    }
    ZSVGFill* image = x.path(3)->fill;
    ASSERT_TRUE(image && image->kind == ZSVGFill::kImage);
    EXPECT_EQ(picture, image->image->picture);
    EXPECT_EQ(none, x.path(4)->fill);
    EXPECT_EQ(none, x.path(5)->fill);
    EXPECT_EQ(nullptr, x.path(6)->fill);
    EXPECT_EQ(none, x.path(7)->fill);
    EXPECT_EQ("ok", svgCheck(x.close()).problems);
}

// A morph's paths are made when written: each gets the fill its plain twin
// gets, gradients and images are registered in document order, between
// those of the paths around it, and a document whose fills were not
// resolved writes its morph paths without fills.
TEST(SvgExportFills, MorphPathsTakeTheFillsOfTheirStylesInDocumentOrder)
{
    // The red of the first stop serves as a label that tells later which gradient is which.
    auto gradientFill = [](unsigned char red) {
        FGFillStyle g;
        g.type = FGFillStyle::kLinearGradient;
        g.gradient.count = 2;
        g.gradient.stops[0] = FGGradient::Stop{red, 0, 0, 255, 0};
        g.gradient.stops[1] = FGGradient::Stop{0, 0, 255, 255, 255};
        return g;
    };
    // The second round leaves out the fill pass, to show what expand and the writing do without
    // it.
    for (bool resolve : {true, false}) {
        ShapeExport x;
        ZBPicture* picture = ZBPicture::createRGB(2, 2);
        ASSERT_TRUE(picture);
        FGPicture* entry = x.scene.lib->pictures.addPicture(picture);
        ASSERT_TRUE(entry);
        FGFillStyle bitmap;
        bitmap.type = FGFillStyle::kClippedBitmap;
        bitmap.bitmap = entry->index;
        FGFillStyle unknown = solidFill(0, 0, 0);
        unknown.type = 17;
        FGShape* before = x.scene.newShape();
        before->fillStyles.append(gradientFill(1));
        addBox(before, 0, 0, 10, 10, 1, 0);
        FGShape* after = x.scene.newShape();
        after->fillStyles.append(gradientFill(3));
        addBox(after, 0, 0, 10, 10, 1, 0);
        FGMorph* morph = x.scene.newMorph();
        FGFillStyle const fills[] = {solidFill(0, 0, 255, 100), gradientFill(2), bitmap, unknown};
        for (FGShape* s : {morph->start, morph->end}) {
            for (FGFillStyle const& f : fills)
                s->fillStyles.append(f);
            s->lineStyles.append(lineStyle(20, 0, 0, 0));
        }
        // Boxes 0 to 3 take the four fills in turn without a line; box 4 has the line and no fill.
        // The end boxes are twice as high, 160 against 80.
        for (int i = 0; i < 5; ++i) {
            addBox(morph->start, i * 200, 0, i * 200 + 80, 80, i < 4 ? i + 1 : 0, i < 4 ? 0 : 1);
            addBox(morph->end, i * 200, 0, i * 200 + 80, 160, i < 4 ? i + 1 : 0, i < 4 ? 0 : 1);
        }
        // Exporting before, morph and after in this order fixes the document order that the
        // gradient ids are checked against.
        x.exporter.exportShape(x.scene.lib, nullptr, before, nullptr, FGMatrix(), 1.0f, x.root());
        FGNode node;
        node.animateRatioPow(0.0f, 0.0f, 1.0f, 1.0f, 2.0f);
        x.exporter.exportShape(x.scene.lib, &node, morph->start, morph->end, FGMatrix(), 0.5f, x.root());
        x.exporter.exportShape(x.scene.lib, nullptr, after, nullptr, FGMatrix(), 1.0f, x.root());
        ASSERT_EQ(3, x.root()->children.Count());
        if (resolve)
            x.exporter.resolveGroupFills(x.scene.lib, x.root());
        ZSVGGroup runs;
        EXPECT_TRUE(x.child(1)->expand(x.exporter.doc, &runs));
        ASSERT_EQ(5, runs.children.Count());
        auto run = [&runs](int i) { return static_cast<ZSVGPath*>(runs.children[i].get()); };
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(run(i)->morphs()) << i;
            // As with the style pointers of plain paths, these lead into a shape's table, here
            // that of the morph's end.
            EXPECT_EQ(i < 4 ? &morph->end->fillStyles.data[i] : nullptr, run(i)->fillStyle) << i;
            EXPECT_EQ(i == 2, run(i)->noShare) << i;
        }
        EXPECT_EQ(20, run(4)->strokeWidth);
        if (!resolve) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(nullptr, run(i)->fill) << i;
            // Written without the fill pass.
            x.exporter.close();
            std::string document = bytesOf(x.out);
            EXPECT_EQ(5, count(document, "<animate attributeName=\"d\""));
            EXPECT_EQ(0, count(document, "url(")) << document;
            EXPECT_EQ(0, count(document, "#00F")) << document;
            continue;
        }
        ZSVGFill* none = x.exporter.doc->getNoFill();
        ASSERT_TRUE(run(0)->fill && run(0)->fill->kind == ZSVGFill::kColor);
        EXPECT_TRUE(ZSVGColor(0, 0, 255, 50) == run(0)->fill->color);
        ASSERT_TRUE(run(1)->fill && run(1)->fill->kind == ZSVGFill::kGradient);
        ASSERT_TRUE(run(2)->fill && run(2)->fill->kind == ZSVGFill::kImage);
        EXPECT_EQ(picture, run(2)->fill->image->picture);
        // The unknown type again leaves null, while the path with just a line gets the shared "no
        // fill", as plain paths do.
        EXPECT_EQ(nullptr, run(3)->fill);
        EXPECT_EQ(none, run(4)->fill);
        // The gradients in document order: before, the morph's, after.
        ZSVGGradient const* g[3] = {x.path(0)->fill->gradient, run(1)->fill->gradient, x.path(2)->fill->gradient};
        unsigned char const reds[] = {1, 2, 3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(reds[i], g[i]->gradient.stops[0].red) << i;
            if (i > 0) {
                EXPECT_LT(g[i - 1]->id, g[i]->id) << i;
            }
        }
        // A second fill pass (the fixture's close runs one) registers nothing.
        x.exporter.resolveGroupFills(x.scene.lib, x.root());
        // Made again, the paths get the same fills.
        ZSVGGroup again;
        // Expanding again must find the fills already registered, so the pointers are equal to
        // those of the first expansion.
        EXPECT_TRUE(x.child(1)->expand(x.exporter.doc, &again));
        ASSERT_EQ(5, again.children.Count());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(run(i)->fill, again.children[i]->fill) << i;
        std::string document = x.close();
        // The alpha is 100 * 0.5 = 50, and 50/255 prints as .196. The counts below also show that
        // repeated passes and expansions added no second gradient or image.
        EXPECT_EQ(1, count(document, "<path fill=\"#00F\" fill-opacity=\".196\" d=\"M0+0l80+0")) << document;
        EXPECT_EQ(5, count(document, "<animate attributeName=\"d\""));
        EXPECT_EQ(3, count(document, "<linearGradient"));
        EXPECT_EQ(1, count(document, "<image"));
        EXPECT_EQ("ok", svgCheck(document).problems);
    }
}

TEST(SvgExportFills, GradientOfASharedOutlineIsPlacedInTheSharedOutline)
{
    // Two equal boxes 1000 twips apart, each with a linear gradient running
    // over its own box. The second draws the first's outline moved: its
    // gradient moves back by the offset.
    ShapeExport x;
    FGShape* shape = x.scene.newShape();
    for (int i = 0; i < 2; ++i) {
        FGFillStyle g;
        g.type = FGFillStyle::kLinearGradient;
        g.gradient.count = 2;
        g.gradient.stops[0] = FGGradient::Stop{255, 0, 0, 255, 0};
        g.gradient.stops[1] = FGGradient::Stop{0, 0, 255, 255, 255};
        // The gradient square is 32768 units wide around its origin. Scaled by 100/32768 and moved
        // to the box's centre it spans exactly the box: 0 to 100 for the first, 1000 to 1100 for
        // the second.
        g.matrix = svgMatrix(100.0f / 32768.0f, 0, 0, 100.0f / 32768.0f, i * 1000 + 50, 50);
        shape->fillStyles.append(g);
        addBox(shape, i * 1000, 0, i * 1000 + 100, 100, i + 1, 0);
    }
    FGMatrix m = svgMatrix(2, 0, 0, 2, 0, 0);
    x.exporter.exportShape(x.scene.lib, nullptr, shape, nullptr, m, 1.0f, x.root());
    // Sharing has to come before the fill pass, which needs the offset of 1000 to place the second
    // gradient.
    x.exporter.doc->sharePathData();
    ASSERT_EQ(x.path(0)->shape, x.path(1)->shape);
    EXPECT_EQ(1000, x.path(1)->offsetX);
    x.exporter.resolveGroupFills(x.scene.lib, x.root());
    for (int i = 0; i < 2; ++i) {
        ZSVGGradient const* g = x.path(i)->fill->gradient;
        // Both gradients end up in the shared outline's own coordinates, without the scale of 2,
        // since the drawn reference applies that. For the second box, 1000 - 1000 = 0 and 1100 -
        // 1000 = 100.
        EXPECT_EQ(0, g->x1) << i;
        EXPECT_EQ(100, g->x2) << i;
    }

    // Alone, a path's gradient is placed in its drawn coordinates.
    ShapeExport y;
    FGShape* single = y.scene.newShape();
    single->fillStyles.append(shape->fillStyles.data[1]);
    addBox(single, 1000, 0, 1100, 100, 1, 0);
    y.exporter.exportShape(y.scene.lib, nullptr, single, nullptr, m, 1.0f, y.root());
    y.exporter.doc->sharePathData();
    y.exporter.resolveGroupFills(y.scene.lib, y.root());
    // An outline used once has its matrix worked into its coordinates, so the gradient is scaled
    // along with it: 2 * 1000 = 2000 and 2 * 1100 = 2200.
    EXPECT_EQ(2000, y.path(0)->fill->gradient->x1);
    EXPECT_EQ(2200, y.path(0)->fill->gradient->x2);

    // Closing writes each document and returns its text, and both are then checked in one call.
    std::vector<SvgChecked> checked = svgCheckAll({{x.close(), {}}, {y.close(), {}}});
    for (SvgChecked const& c : checked)
        EXPECT_EQ("ok", c.problems);
}

} // namespace
