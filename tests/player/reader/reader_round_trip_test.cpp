// Movies of the project's own compiler read back: scenes built in code,
// compiled plain and compressed, loaded by the reader, and compared with
// the scene (shapes) and with the tests' SWF walker (frames).
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "io/memory_streams.h"
#include "media/picture_fixtures.h"
#include "player/runtime/display_list.h"
#include "player/runtime/movie_clip.h"
#include "reader_fixture.h"
#include "scene/bitmap.h"
#include "scene/compiler.h"
#include "scene/library.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "support/swf_walker.h"

namespace {

using namespace zfread;

typedef ZBVector2T<float> Vec2;

// --- The scene ---------------------------------------------------------------

FGShape* shapeNode(FGScene& scene, FGNode** out = nullptr)
{
    FGNode* node = new FGNode();
    scene.addChild(node);
    if (out)
        *out = node;
    return node->getShape(&scene);
}

// The returned count after the append is the 1-based number of the new style, the form in which
// edges name their fills; 0 stands for no fill. The first call on a shape gives 1, the second 2.
int solid(FGShape* s, int r, int g, int b, int a = 255)
{
    FGFillStyle f;
    f.type = FGFillStyle::kSolid;
    f.red = uint8_t(r);
    f.green = uint8_t(g);
    f.blue = uint8_t(b);
    f.alpha = uint8_t(a);
    EXPECT_TRUE(s->fillStyles.append(f));
    return s->fillStyles.count;
}

// Line styles are numbered apart from fills, again from 1. In fillScene the first shape has fills
// red = 1 and green = 2, and its line style blue is 1 as well.
int lineStyle(FGShape* s, int width, int r, int g, int b, int a = 255)
{
    FGLineStyle l;
    l.width = width;
    l.red = uint8_t(r);
    l.green = uint8_t(g);
    l.blue = uint8_t(b);
    l.alpha = uint8_t(a);
    EXPECT_TRUE(s->lineStyles.append(l));
    return s->lineStyles.count;
}

// A closed rectangle of straight edges, a new path, the styles given.
void rect(FGShape* s, int x0, int y0, int x1, int y1, int fill0, int fill1, int line)
{
    // The first corner is repeated as the fifth point, so edge i runs from p[i] to p[i + 1] and
    // the fourth edge closes the path. With x0 < x1 and y0 < y1 the path runs clockwise on a
    // screen whose y grows downwards.
    FGPoint const p[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int i = 0; i < 4; ++i) {
        FGShapeEdge e;
        e.isStraight = true;
        // Just the first of the four edges opens a path. expectSameShape expects an outline start
        // at exactly these edges.
        e.newPath = i == 0;
        e.from = p[i];
        e.to = p[i + 1];
        e.control = p[i + 1];
        e.fill0 = fill0;
        e.fill1 = fill1;
        e.line = line;
        EXPECT_TRUE(s->edges.append(e));
    }
}

// Each row of stops is read by position as ratio, red, green, blue, alpha, so a row needs all five
// numbers. The rows are written in the order given, and expectSameStyles later compares them by
// the same index.
FGFillStyle gradient(int type, std::vector<std::vector<int>> const& stops, FGMatrix const& m)
{
    FGFillStyle f;
    f.type = uint8_t(type);
    f.matrix = m;
    f.gradient.count = int32_t(stops.size());
    for (size_t k = 0; k < stops.size(); ++k) {
        FGGradient::Stop& s = f.gradient.stops[k];
        s.ratio = stops[k][0];
        s.red = uint8_t(stops[k][1]);
        s.green = uint8_t(stops[k][2]);
        s.blue = uint8_t(stops[k][3]);
        s.alpha = uint8_t(stops[k][4]);
    }
    return f;
}

// Every fill type, lines, curves, alpha, 300 fill styles and a
// 100,000-twip edge, with a moving and a fading node.
void fillScene(FGScene& scene)
{
    scene.duration = 1.0f;
    // The picture first: clearing the library makes its bitmap character
    // (and would drop shapes made before).
    FGPicture* picture = scene.lib->pictures.addPicture(filled(kZBPictureRGB, 4, 3, {10, 20, 30}));
    // A failing ASSERT returns from this helper and not from the test that called it, so the
    // caller goes on with whatever the scene holds by then.
    ASSERT_NE(picture, nullptr);
    scene.lib->clearKeepFonts();
    FGNode* mover;
    FGShape* a = shapeNode(scene, &mover);
    int red = solid(a, 255, 0, 0);
    int green = solid(a, 0, 200, 10);
    int blue = lineStyle(a, 40, 0, 0, 255);
    rect(a, 0, 0, 1000, 800, 0, red, blue);
    // The pen fields are set before addEllipse because that call takes no styles of its own. Green
    // goes to the fill0 side here, while the rectangle before it has red on fill1, so both sides
    // are covered in one shape.
    a->penFill0 = green;
    a->penFill1 = 0;
    a->penLine = blue;
    a->addEllipse(FGPoint(100, 100), FGPoint(700, 500));
    // The movement lasts as long as the scene, so the compiled frames carry changing placements;
    // the round-trip test counts on more than 20 of them in the movie.
    mover->animatePositionPow(0.0f, Vec2(0.0f, 0.0f), 1.0f, Vec2(2000.0f, -300.0f), 2.0f);

    FGShape* b = shapeNode(scene);
    // The four matrix terms are exact multiples of 1/65536, so 16.16 holds them without loss. The
    // translations 1000.5 and -200.25 are not whole twips and have to be rounded, which is what
    // the half-twip tolerance in expectMatrixNear is for.
    b->fillStyles.append(gradient(FGFillStyle::kLinearGradient, {{0, 255, 0, 0, 255}, {128, 0, 255, 0, 255},
                                                                 {255, 0, 0, 255, 255}},
                                  FGMatrix(0.5f, 0.25f, 0.125f, -0.0625f, 1000.5f, -200.25f)));
    b->fillStyles.append(gradient(FGFillStyle::kRadialGradient, {{10, 1, 2, 3, 255}, {250, 4, 5, 6, 255}},
                                  FGMatrix(2.0f, 2.0f, 0, 0, 3000, 3000)));
    // The two rectangles meet at x = 2000 without overlapping. One names its gradient on fill0 and
    // the other on fill1, so the settling of sides in compile() has both cases to deal with.
    rect(b, 0, 0, 2000, 2000, 1, 0, 0);
    rect(b, 2000, 0, 4000, 2000, 0, 2, 0);

    FGShape* c = shapeNode(scene);
    FGFillStyle repeated;
    repeated.type = FGFillStyle::kRepeatedBitmap;
    repeated.bitmap = picture->index;
    repeated.matrix = FGMatrix(20, 20, 0, 0, 0, 0);
    FGFillStyle clipped = repeated;
    clipped.type = FGFillStyle::kClippedBitmap;
    clipped.matrix = FGMatrix(40, -40, 0, 0, 100, 900);
    c->fillStyles.append(repeated);
    c->fillStyles.append(clipped);
    // The picture is 4 by 3 pixels and the scale is 20 twips to a pixel, so 80 by 60 is exactly
    // one copy of it.
    rect(c, 0, 0, 80, 60, 0, 1, 0);
    rect(c, 100, 0, 260, 120, 0, 2, 0);

    FGNode* fader;
    FGShape* d = shapeNode(scene, &fader);
    int half = solid(d, 50, 60, 70, 128);
    int seeThrough = lineStyle(d, 20, 9, 8, 7, 200);
    rect(d, 10, 10, 500, 500, half, 0, seeThrough);
    d->penFill0 = 0;
    d->penFill1 = half;
    d->penLine = 0;
    // The curve's points are start, control and end: it runs from (600, 600) to (700, 800), where
    // the line begins that leads back to the start and closes the path.
    d->addCurve(FGPoint(600, 600), FGPoint(900, 400), FGPoint(700, 800));
    d->addLine(FGPoint(700, 800), FGPoint(600, 600));
    fader->animateAlpha(0.0f, 1.0f, 1.0f, 0.25f);

    FGShape* e = shapeNode(scene);
    // An SWF style count of 255 or more no longer fits the one-byte form, so 300 styles force the
    // extended count. Blue keeps the colours apart: i = 299 and i = 43 both give red 43 and green
    // 45, but blue is 1 for the first and 0 for the second, so a style number that wrapped at 256
    // would show.
    for (int i = 0; i < 300; ++i) {
        solid(e, i & 0xFF, (i * 7) & 0xFF, i >> 8);
        rect(e, i * 30, 0, i * 30 + 20, 20, 0, i + 1, 0);
    }

    FGShape* f = shapeNode(scene);
    // A straight edge record holds at most 65535 twips in a direction, so the two 100,000-twip
    // sides must be written in pieces. joined() puts them together again for the comparison.
    rect(f, -50000, 0, 50000, 400, 0, solid(f, 1, 2, 3), 0);
}

// The element clips of the scripted and export modes.
void elementScene(FGScene& scene)
{
    scene.duration = 1.0f;
    FGNode* title = new FGNode();
    scene.addChild(title);
    rect(title->getShape(&scene), 0, 0, 100, 100, 0, solid(title->getShape(&scene), 1, 1, 1), 0);
    title->tag = 5;
    for (int i = 0; i < 2; ++i) {
        // The two bars share tag 7 and differ in subTag, and their widths of 50 and 51 and their
        // blue values keep their shapes distinct.
        FGNode* bar = new FGNode();
        scene.addChild(bar);
        FGShape* s = bar->getShape(&scene);
        rect(s, 0, 0, 50 + i, 200, 0, solid(s, 200, 0, i), 0);
        bar->tag = 7;
        bar->subTag = i;
        bar->animateAlpha(0.0f, 0.0f, 1.0f, 1.0f);
    }
}

// The movie of the scene, finished as a chart's build finishes it (its
// fill sides settled).
Bytes compile(FGScene& scene, FGCompiler& compiler)
{
    // This changes the scene itself. The tests compare the reader's edges with the scene after
    // this call, so the expected fill0 and fill1 are the settled ones and not always those passed
    // to rect().
    scene.settleFills();
    ZBOutMemStream* stream = nullptr;
    EXPECT_TRUE(compiler.compileToMemory(stream, &scene));
    // A failed compile gives an empty result, which the callers must check or let fail in the
    // walker.
    if (!stream)
        return Bytes();
    // The bytes are copied out before the stream is deleted, since the caller of compileToMemory
    // has to free the stream it gets back.
    Bytes bytes(stream->data, stream->data + stream->size);
    delete stream;
    return bytes;
}

// --- Shapes ------------------------------------------------------------------

// The reader's edges with the pieces of a long straight edge joined again:
// a straight edge that goes on from the last one's end in the same
// direction with the same styles, and starts no outline, extends it.
std::vector<ZFShapeEdge> joined(ZFShape const* s)
{
    std::vector<ZFShapeEdge> out;
    for (ZFShapeEdge const* e = s->firstEdge; e; e = e->next) {
        if (!out.empty()) {
            ZFShapeEdge& last = out.back();
            // 64-bit values are needed for the products below: two pieces of 50,000 twips each
            // already give 2,500,000,000, past the 32-bit limit of 2,147,483,647.
            int64_t ax = int64_t(last.x1) - last.x0, ay = int64_t(last.y1) - last.y0;
            int64_t bx = int64_t(e->x1) - e->x0, by = int64_t(e->y1) - e->y0;
            // A zero cross product means the two edges are parallel, and a positive dot product
            // means they point the same way. Pieces (65535, 0) and (34465, 0) pass both. An edge
            // that turns back on itself has a negative dot product and stays separate, as does one
            // of zero length. Two edges of the scene that truly continue each other would be
            // merged too, so a test scene must not contain such a pair.
            if (last.straight && e->straight && !e->startsOutline && e->x0 == last.x1 && e->y0 == last.y1
                && e->fill0 == last.fill0 && e->fill1 == last.fill1 && e->line == last.line && ax * by == ay * bx
                && ax * bx + ay * by > 0) {
                // last refers to the element in out, so a third piece is compared with the edge as
                // already extended.
                last.x1 = e->x1;
                last.y1 = e->y1;
                continue;
            }
        }
        out.push_back(*e);
    }
    return out;
}

// The 1-based position of an entry in one of the shape's tables, a layer's
// table holding the same styles as the first (0 for null, -1 outside them).
template <class Entry, class Table>
int indexIn(Entry const* p, ZFTArray<Table*> const& tables)
{
    if (!p)
        return 0;
    for (int k = 0; k < tables.count; ++k) {
        Table const* t = tables.data[k];
        // The entry is found by its address and not by its value, so two equal colours in one
        // table still give different numbers. A hit in a later layer's table gives the same number
        // as in the first, which is the number the scene uses. A pointer outside the tables gives
        // -1, which matches no style number of the scene.
        if (p >= t->entries && p < t->entries + t->count)
            return int(p - t->entries) + 1;
    }
    return -1;
}

// Arguments come in red, green, blue order and are passed on blue first, the order of the reader's
// colours, so callers can use the scene's fields as they stand.
ZFColor bgra(int r, int g, int b, int a)
{
    return zfColor(uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a));
}

void expectMatrixNear(ZFMatrix const& got, FGMatrix const& want, std::string const& what)
{
    // Terms in 16.16, translations in whole twips.
    float const term = 1.0f / 65536.0f;
    // The two matrix types name their terms differently: sx and sy pair with a and d, r0 and r1
    // with b and c. One unit of 16.16 is allowed, which covers rounding as well as cutting off.
    EXPECT_NEAR(got.sx, want.a, term) << what;
    EXPECT_NEAR(got.sy, want.d, term) << what;
    EXPECT_NEAR(got.r0, want.b, term) << what;
    EXPECT_NEAR(got.r1, want.c, term) << what;
    // Half a twip allows rounding to the nearest and nothing coarser: 1000.5 may come back as 1000
    // or 1001, but -200.25 only as -200.
    EXPECT_NEAR(got.tx, want.tx, 0.5f) << what;
    EXPECT_NEAR(got.ty, want.ty, 0.5f) << what;
}

// One table of fill styles and one of line styles the reader made against
// the scene's styles. Every layer repeats the same styles, so the bitmaps the
// walker listed for the shape's first table name the bitmaps of every layer.
void expectSameStyles(FGShape const* s, ZFFillStyleArray const* fills, ZFLineStyleArray const* lines,
                      SwfCharacter const* walked, std::string const& what)
{
    // The loops below index the scene's arrays by the reader's counts, so a mismatch must leave
    // this function here.
    ASSERT_EQ(fills->count, s->fillStyles.count) << what;
    ASSERT_EQ(lines->count, s->lineStyles.count) << what;
    // This advances at bitmap fills alone, because the walker's list has no entries for solid or
    // gradient fills. A bitmap fill that follows two solid ones is still looked up at position 0.
    size_t bitmapFills = 0;
    for (int i = 0; i < fills->count; ++i) {
        FGFillStyle const& f = s->fillStyles.data[i];
        ZFFillStyle const& g = fills->entries[i];
        std::string which = what + " fill " + std::to_string(i + 1);
        // The two type values are compared as numbers, so both enumerations have to keep the same
        // codes.
        EXPECT_EQ(g.type, f.type) << which;
        switch (f.type) {
        case FGFillStyle::kSolid:
            EXPECT_EQ(g.color, bgra(f.red, f.green, f.blue, f.alpha)) << which;
            break;
        case FGFillStyle::kLinearGradient:
        case FGFillStyle::kRadialGradient:
            expectMatrixNear(g.matrix, f.matrix, which);
            ASSERT_EQ(g.gradient.count, f.gradient.usedStops()) << which;
            for (int k = 0; k < g.gradient.count; ++k) {
                FGGradient::Stop const& stop = f.gradient.stops[k];
                EXPECT_EQ(g.gradient.ratios[k], stop.ratio) << which;
                EXPECT_EQ(g.gradient.colors[k], bgra(stop.red, stop.green, stop.blue, stop.alpha)) << which;
            }
            break;
        default:
            // The bitmap the walker saw this fill name, a bitmap definition.
            expectMatrixNear(g.matrix, f.matrix, which);
            ASSERT_LT(bitmapFills, walked->bitmapIds.size()) << which;
            EXPECT_EQ(g.bitmapId, walked->bitmapIds[bitmapFills++]) << which;
            EXPECT_NE(g.bitmapId, 0) << which;
            break;
        }
    }
    for (int i = 0; i < lines->count; ++i) {
        FGLineStyle const& l = s->lineStyles.data[i];
        EXPECT_EQ(lines->entries[i].width, l.width) << what;
        EXPECT_EQ(lines->entries[i].color, bgra(l.red, l.green, l.blue, l.alpha)) << what;
    }
}

// The scene's shape against the one the reader made of its tag.
void expectSameShape(FGShape const* s, ZFShape const* r, SwfCharacter const* walked)
{
    // The id links the three views of a shape: the scene's object, the reader's character and the
    // walker's definition are all looked up by it, so the scene must have been compiled first.
    std::string what = "shape " + std::to_string(s->id);
    ASSERT_NE(r, nullptr) << what;
    ASSERT_NE(walked, nullptr) << what;
    EXPECT_EQ(r->bounds.xMin, float(walked->bounds.xmin)) << what;
    EXPECT_EQ(r->bounds.xMax, float(walked->bounds.xmax)) << what;
    EXPECT_EQ(r->bounds.yMin, float(walked->bounds.ymin)) << what;
    EXPECT_EQ(r->bounds.yMax, float(walked->bounds.ymax)) << what;

    // A path over an earlier one begins a layer of the same styles again.
    ASSERT_EQ(r->fillStyles.count, 1 + walked->styleLayers) << what;
    // The loop below takes its limit from the fill tables and indexes the line tables with it, so
    // both counts must be checked before it.
    ASSERT_EQ(r->lineStyles.count, 1 + walked->styleLayers) << what;
    for (int layer = 0; layer < r->fillStyles.count; ++layer)
        expectSameStyles(s, r->fillStyles.data[layer], r->lineStyles.data[layer], walked,
                         what + " layer " + std::to_string(layer));

    std::vector<ZFShapeEdge> edges = joined(r);
    ASSERT_EQ(int(edges.size()), s->edges.count) << what;
    for (int i = 0; i < s->edges.count; ++i) {
        FGShapeEdge const& want = s->edges.data[i];
        ZFShapeEdge const& got = edges[size_t(i)];
        std::string edge = what + " edge " + std::to_string(i);
        EXPECT_EQ(got.straight != 0, want.isStraight) << edge;
        // The first edge must start an outline whatever its newPath says, since nothing comes
        // before it.
        EXPECT_EQ(got.startsOutline != 0, i == 0 || want.newPath) << edge;
        EXPECT_EQ(got.x0, want.from.x) << edge;
        EXPECT_EQ(got.y0, want.from.y) << edge;
        EXPECT_EQ(got.x1, want.to.x) << edge;
        EXPECT_EQ(got.y1, want.to.y) << edge;
        // Only a curve is shaped by its control point. For straight edges rect() merely repeats
        // the end point there, so there is nothing to compare.
        if (!want.isStraight) {
            EXPECT_EQ(got.cx, want.control.x) << edge;
            EXPECT_EQ(got.cy, want.control.y) << edge;
        }
        EXPECT_EQ(indexIn(got.fill0, r->fillStyles), want.fill0) << edge;
        EXPECT_EQ(indexIn(got.fill1, r->fillStyles), want.fill1) << edge;
        EXPECT_EQ(indexIn(got.line, r->lineStyles), want.line) << edge;
    }
}

// --- Frames ------------------------------------------------------------------

ZFMatrix matrixOf(SwfMatrix const& m)
{
    ZFMatrix z;
    // Scale and skew are 16.16 integers, so 65536 becomes 1.0 and 32768 becomes 0.5. Translations
    // are already in twips and are not scaled.
    z.sx = float(m.scaleX) * (1.0f / 65536.0f);
    z.sy = float(m.scaleY) * (1.0f / 65536.0f);
    z.r0 = float(m.rotateSkew0) * (1.0f / 65536.0f);
    z.r1 = float(m.rotateSkew1) * (1.0f / 65536.0f);
    z.tx = float(m.translateX);
    z.ty = float(m.translateY);
    return z;
}

// A placement the walker listed, in the form describeTag gives the
// reader's record.
std::string placementText(SwfPlacement const& p)
{
    // PlaceObject (code 4) has no flags byte, while the reader's record has the form of code 26.
    // 0x0E stands for a character, a matrix and a colour transform, the bits 0x02, 0x04 and 0x08.
    int flags = p.code == 4 ? 0x0E : p.flags;
    std::string s = "26 flags " + std::to_string(flags) + " depth " + std::to_string(p.depth);
    if (flags & 0x02)
        s += " id " + std::to_string(p.id);
    ZFMatrix m;
    m.setIdentity();
    if (flags & 0x04)
        m = matrixOf(p.matrix);
    ZFCXForm c;
    for (int k = 0; k < 4; ++k) {
        // Positions 0, 1 and 2 of the reader's transform take the walker's 2, 1 and 0, which swaps
        // red and blue; alpha stays at 3.
        int from = k < 3 ? 2 - k : 3; // the walker keeps red, green, blue, alpha
        c.mul[k] = int16_t(p.cx.mult[from]);
        c.add[k] = int16_t(p.cx.add[from]);
    }
    s += " " + describeMatrix(m) + " " + describeCxform(c);
    // A negative ratio or clip depth marks an absent field and is printed as 0. The flags printed
    // earlier still tell an absent field from a stored zero.
    s += " ratio " + std::to_string(p.ratio >= 0 ? p.ratio : 0) + " clip "
         + std::to_string(p.clipDepth >= 0 ? p.clipDepth : 0);
    if (flags & 0x20)
        s += " name '" + p.name + "'";
    return s;
}

std::string removalText(SwfRemoval const& r, int code)
{
    if (code == 5)
        return "5 id " + std::to_string(r.id) + " depth " + std::to_string(r.depth);
    return "28 depth " + std::to_string(r.depth);
}

// Action codes, with the text of Push strings and labels.
std::string actionText(SwfScript const& script)
{
    std::string s;
    char code[8];
    for (SwfAction const& a : script.actions) {
        snprintf(code, sizeof code, "%02X", a.code);
        s += (s.empty() ? "" : " ") + std::string(code);
        // Two actions carry text: 0x96 (Push) when its first payload byte, the value type, is 0
        // for a string, and 0x8C (GotoLabel). The payload of the first is read from byte 1 to skip
        // the type. Reading stops at the closing zero or at the payload's end.
        bool text = (a.code == 0x96 && !a.payload.empty() && a.payload[0] == 0) || a.code == 0x8C;
        if (text) {
            std::string t;
            for (size_t i = a.code == 0x96 ? 1 : 0; i < a.payload.size() && a.payload[i]; ++i)
                t.push_back(char(a.payload[i]));
            s += "'" + t + "'";
        }
    }
    return "12 [" + s + "]";
}

// This must print exactly what the overload for the walker's scripts prints, since frames are
// compared as text; a change to one format needs the same change in the other.
std::string actionText(ZFAction const* a)
{
    std::string s;
    char code[8];
    for (; a; a = a->next) {
        snprintf(code, sizeof code, "%02X", a->code);
        s += (s.empty() ? "" : " ") + std::string(code);
        if (a->code == ZFAction::kPush && static_cast<ZFAction_Push const*>(a)->type == 0)
            s += "'" + std::string(static_cast<ZFAction_Push const*>(a)->value.chars) + "'";
        if (a->code == ZFAction::kGotoLabel)
            s += "'" + std::string(static_cast<ZFAction_GotoLabel const*>(a)->label.chars) + "'";
    }
    return "12 [" + s + "]";
}

// The reader's frame: its records in order.
std::vector<std::string> readerFrame(ZFMovie const* m, int f)
{
    std::vector<std::string> v;
    // A frame beyond the array or without an object yields an empty list, the same as a frame for
    // which the walker has no entry.
    if (f >= m->frames.count || !m->frames.data[f])
        return v;
    for (ZFFrameTag const* t = m->frames.data[f]->firstTag; t; t = t->next) {
        if (t->code == ZFFrameTag::kDoAction)
            v.push_back(actionText(static_cast<ZFDoActionTag const*>(t)->actions));
        else
            v.push_back(describeTag(t));
    }
    return v;
}

std::string readerLabel(ZFMovie const* m, int f)
{
    if (f >= m->frames.count || !m->frames.data[f] || !m->frames.data[f]->label)
        return "";
    return m->frames.data[f]->label;
}

// What the walker lists for each frame of one timeline: placements,
// removals and scripts, each kind in file order (the kinds' order within a
// frame is known for the movie's own timeline only, from its tags).
struct WalkedTimeline {
    std::map<int, std::vector<std::string>> frames;
    std::map<int, std::string> labels;
};

WalkedTimeline walked(SwfMovie const& movie, int timeline)
{
    WalkedTimeline w;
    std::map<int, std::vector<std::string>> places, removes, scripts;
    for (SwfPlacement const& p : movie.placements) {
        if (p.timeline == timeline)
            places[p.frame].push_back(placementText(p));
    }
    for (SwfScript const& s : movie.scripts) {
        if (s.timeline == timeline)
            scripts[s.frame].push_back(actionText(s));
    }
    for (SwfLabel const& l : movie.labels) {
        if (l.timeline == timeline)
            w.labels[l.frame] = l.name;
    }
    // For the root, the walker's three lists are merged back into file order. Each tag takes the
    // next entry of its own kind, and ShowFrame (code 1) moves on a frame. Tags 26, 12, 1, 28 thus
    // give frame 0 a placement and then a script, and frame 1 a removal.
    if (timeline == 0) {
        // The codes of the movie's tags give the order.
        size_t p = 0, r = 0, s = 0;
        int frame = 0;
        std::vector<SwfRemoval> rootRemovals;
        for (SwfRemoval const& x : movie.removals) {
            if (x.timeline == 0)
                rootRemovals.push_back(x);
        }
        std::vector<SwfPlacement> rootPlaces;
        for (SwfPlacement const& x : movie.placements) {
            if (x.timeline == 0)
                rootPlaces.push_back(x);
        }
        std::vector<SwfScript> rootScripts;
        for (SwfScript const& x : movie.scripts) {
            if (x.timeline == 0)
                rootScripts.push_back(x);
        }
        for (SwfTag const& t : movie.tags) {
            if (t.code == 1)
                ++frame;
            else if ((t.code == 4 || t.code == 26) && p < rootPlaces.size())
                w.frames[frame].push_back(placementText(rootPlaces[p++]));
            else if ((t.code == 5 || t.code == 28) && r < rootRemovals.size())
                w.frames[frame].push_back(removalText(rootRemovals[r++], t.code));
            else if (t.code == 12 && s < rootScripts.size())
                w.frames[frame].push_back(actionText(rootScripts[s++]));
        }
        return w;
    }
    for (SwfRemoval const& x : movie.removals) {
        // RemoveObject (code 5) names a character and RemoveObject2 (code 28) gives just a depth,
        // so a nonzero id tells which of the two it was.
        if (x.timeline == timeline)
            removes[x.frame].push_back(removalText(x, x.id ? 5 : 28));
    }
    // The order placements, removals, scripts must match the ranks used in grouped(), or the
    // frames of sprites would compare unequal.
    for (auto* kind : {&places, &removes, &scripts}) {
        for (auto const& entry : *kind)
            w.frames[entry.first].insert(w.frames[entry.first].end(), entry.second.begin(), entry.second.end());
    }
    return w;
}

// The reader's frame with its records grouped by kind as walked() groups a
// sprite's.
std::vector<std::string> grouped(std::vector<std::string> v)
{
    std::stable_sort(v.begin(), v.end(), [](std::string const& a, std::string const& b) {
        // The kind is read from the start of the text: "26" ranks 0, the "12" of a script ranks 2,
        // and the removals "5" and "28" fall to 1. The stable sort keeps file order within a kind.
        auto rank = [](std::string const& s) { return s[0] == '2' && s[1] == '6' ? 0 : s[0] == '1' ? 2 : 1; };
        return rank(a) < rank(b);
    });
    return v;
}

// Frames 0 to the declared count of a timeline against the walker's; none
// beyond.
void expectSameFrames(ZFMovie const* m, SwfMovie const& movie, int timeline, int declared)
{
    WalkedTimeline w = walked(movie, timeline);
    std::string what = "timeline " + std::to_string(timeline);
    EXPECT_LE(m->frames.count, declared + 1) << what;
    // The range includes the index after the last declared frame, where records after the final
    // ShowFrame would land. With 12 frames it checks 0 to 12.
    for (int f = 0; f <= declared; ++f) {
        std::vector<std::string> got = readerFrame(m, f);
        std::vector<std::string> want = w.frames.count(f) ? w.frames[f] : std::vector<std::string>();
        EXPECT_EQ(timeline == 0 ? got : grouped(got), want) << what << " frame " << f;
        EXPECT_EQ(readerLabel(m, f), w.labels.count(f) ? w.labels[f] : "") << what << " frame " << f;
    }
}

void collectShapes(FGNode* node, std::vector<FGShape*>& out)
{
    // A parent's shape comes before those of its children. Shapes with id 0 are left out, since
    // the id is what the reader and the walker are asked for.
    if (node->content && node->content->kind == FGChar::kShape && node->content->id != 0)
        out.push_back(static_cast<FGShape*>(node->content));
    for (int i = 0; i < node->children.count; ++i)
        collectShapes(node->children.data[i], out);
}

struct Setting {
    char const* name;
    void (*scene)(FGScene&);
    bool looping;
    bool scripted;
    bool exportSprites;
};

TEST(ZFReaderRoundTrip, CompiledMoviesReadBack)
{
    Setting const settings[] = {
        {"fills", fillScene, true, false, false},
        {"fills, not looping", fillScene, false, false, false},
        {"element clips, scripted", elementScene, true, true, false},
        {"element clips, exported", elementScene, true, false, true},
    };
    for (Setting const& setting : settings) {
        for (bool compress : {false, true}) {
            std::string what = std::string(setting.name) + (compress ? ", CWS" : ", FWS");
            // Each run builds its own scene, because compile() changes the scene it is given.
            FGScene scene;
            setting.scene(scene);
            FGCompiler compiler;
            compiler.looping = setting.looping;
            compiler.scripted = setting.scripted;
            compiler.exportSprites = setting.exportSprites;
            compiler.compress = compress;
            Bytes bytes = compile(scene, compiler);
            ASSERT_FALSE(bytes.empty()) << what;
            SwfMovie movie = swfWalk(bytes);
            ASSERT_TRUE(movie.ok()) << what << "\n" << movie.report();
            Loaded l(bytes);
            ASSERT_TRUE(l.ok) << what;
            ASSERT_NE(l.movie(), nullptr) << what;

            EXPECT_EQ(l.player.frameXMax, movie.frameSize.xmax) << what;
            EXPECT_EQ(l.player.frameYMax, movie.frameSize.ymax) << what;
            // The header's rate is 8.8 fixed point: 3072 / 256 is 12 frames a second.
            EXPECT_EQ(l.player.frameRate, float(movie.rate) / 256.0f) << what;
            EXPECT_EQ(l.player.dictionary->background,
                      bgra(movie.background[0], movie.background[1], movie.background[2], 255))
                << what;

            std::vector<FGShape*> shapes;
            collectShapes(scene.root, shapes);
            // Without this check a scene that yielded no shapes would pass the comparison loop
            // untested.
            ASSERT_FALSE(shapes.empty());
            int pieces = 0;
            for (FGShape* s : shapes) {
                expectSameShape(s, l.shape(s->id), movie.character(s->id));
                // The difference counts the extra edges made by splitting. The wide rectangle
                // alone has 4 edges in the scene and, with its two long sides in at least two
                // pieces each, 6 or more in the reader.
                if (l.shape(s->id))
                    pieces += l.shape(s->id)->edgeCount - s->edges.count;
            }
            if (setting.scene == fillScene) {
                // The long edge came in pieces, and the frames move and fade
                // the nodes.
                EXPECT_GT(pieces, 0) << what;
                EXPECT_GT(movie.placements.size(), 20u) << what;
            }

            expectSameFrames(l.movie(), movie, 0, movie.frameCount);
            // Code 39 is DefineSprite. The walker numbers a sprite's timeline by the sprite's id,
            // and the root is timeline 0.
            for (SwfCharacter const* sprite : movie.definitions(39)) {
                ZFSprite* read = l.sprite(sprite->id);
                ASSERT_NE(read, nullptr) << what;
                expectSameFrames(read->movie, movie, sprite->id, sprite->frameCount);
            }
            EXPECT_FALSE(HasFailure()) << what;
            if (HasFailure())
                return;
        }
    }
}

// A movie played as a player plays it, its root looping: a non-looping
// movie plays its frames once and holds the finished picture (its last
// frame stops it), a looping one starts again after its last frame.
TEST(ZFReaderRoundTrip, CompiledMoviesPlayOnceOrLoop)
{
    for (bool looping : {false, true}) {
        std::string what = looping ? "looping" : "not looping";
        FGScene scene;
        scene.duration = 1.0f;
        FGNode* mover;
        FGShape* s = shapeNode(scene, &mover);
        rect(s, 0, 0, 100, 100, 0, solid(s, 255, 0, 0), 0);
        mover->animatePositionPow(0.0f, Vec2(0.0f, 0.0f), 1.0f, Vec2(1000.0f, 0.0f), 1.0f);
        FGCompiler compiler;
        compiler.looping = looping;
        Bytes bytes = compile(scene, compiler);
        SwfMovie movie = swfWalk(bytes);
        ASSERT_TRUE(movie.ok()) << what << "\n" << movie.report();
        EXPECT_EQ(movie.frameCount, looping ? 12 : 13) << what;

        Loaded l;
        l.player.loopRoot = 1;
        ASSERT_TRUE(loadBytes(l.player, bytes)) << what;
        ZFMovieClip* root = l.player.root;
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->frameCount(), movie.frameCount) << what;
        // Every frame and as many again: the square's place after each step.
        std::vector<float> xs;
        // The first advance shows the first frame, so step k shows frame k counted from 0. A
        // looping movie of 12 frames arrives at index 11, is back at the start at 12 and arrives
        // again at 23; the other, of 13 frames, arrives at 12 and must stay there through 25.
        for (int step = 0; step < 2 * movie.frameCount; ++step) {
            ASSERT_TRUE(l.player.advance()) << what << " step " << step;
            ZFDListObject* e = root->displayList->entryAt(1);
            ASSERT_NE(e, nullptr);
            xs.push_back(e->matrix.tx);
        }
        EXPECT_EQ(xs.front(), 0.0f) << what;
        EXPECT_EQ(xs[size_t(movie.frameCount) - 1], 1000.0f) << what;
        if (looping) {
            EXPECT_EQ(root->playing, 1) << what;
            EXPECT_EQ(xs[size_t(movie.frameCount)], 0.0f) << what << ": the first frame again";
            EXPECT_EQ(xs.back(), 1000.0f) << what;
        } else {
            EXPECT_EQ(root->playing, 0) << what;
            // Once stopped on the last frame, currentFrame equals the frame count and not the
            // count less one.
            EXPECT_EQ(root->currentFrame, movie.frameCount) << what;
            for (size_t k = size_t(movie.frameCount) - 1; k < xs.size(); ++k)
                EXPECT_EQ(xs[k], 1000.0f) << what << " step " << k;
        }
    }
}

} // namespace
