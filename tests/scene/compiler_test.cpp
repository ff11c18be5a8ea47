// The movie compiler: scenes built in code, compiled, and read back by the
// SWF walker.
#include "scene/compiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "io/file_streams.h"
#include "io/memory_streams.h"
#include "media/picture_fixtures.h"
#include "scene/button.h"
#include "scene/library.h"
#include "scene/morph.h"
#include "scene/movie.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "scene_fonts.h"
#include "support/alloc_failure.h"
#include "support/refuse_one_alloc.h"
#include "support/stream_fixtures.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

namespace {

typedef ZBVector2T<float> Vec2;

// A node showing a filled square of the scene's library, added under
// parent (the root when null).
FGNode* squareNode(FGScene& scene, FGNode* parent = nullptr, int size = 100)
{
    FGNode* node = new FGNode();
    FGShape* shape = node->getShape(&scene);
    FGFillStyle fill;
    fill.red = 200;
    fill.alpha = 255;
    shape->fillStyles.append(fill);
    shape->penFill0 = 1;
    shape->addRect(FGPoint(0, 0), FGPoint(size, size));
    if (parent)
        parent->addChild(node);
    else
        scene.addChild(node);
    return node;
}

// The compiled movie's bytes; empty when compiling fails.
std::vector<uint8_t> compileBytes(FGScene& scene, FGCompiler& compiler)
{
    ZBOutMemStream* stream = nullptr;
    if (!compiler.compileToMemory(stream, &scene)) {
        EXPECT_EQ(stream, nullptr);
        return {};
    }
    std::vector<uint8_t> bytes(stream->data, stream->data + stream->size);
    delete stream;
    return bytes;
}

// The walk of the compiled movie, which must compile and be accepted.
SwfMovie compileAndWalk(FGScene& scene, FGCompiler& compiler)
{
    std::vector<uint8_t> bytes = compileBytes(scene, compiler);
    EXPECT_FALSE(bytes.empty());
    SwfMovie movie = swfWalk(bytes);
    EXPECT_TRUE(movie.ok()) << movie.report();
    return movie;
}

SwfMovie compileAndWalk(FGScene& scene, bool looping = true)
{
    FGCompiler compiler;
    compiler.looping = looping;
    return compileAndWalk(scene, compiler);
}

std::vector<SwfPlacement> placementsAt(SwfMovie const& movie, int depth)
{
    std::vector<SwfPlacement> list;
    for (SwfPlacement const& p : movie.placements) {
        if (p.depth == depth && p.timeline == 0)
            list.push_back(p);
    }
    return list;
}

// The string a Push record of one string holds.
std::string pushed(SwfAction const& a)
{
    std::string s;
    if (a.code != 0x96 || a.payload.empty() || a.payload[0] != 0)
        return s;
    for (size_t i = 1; i < a.payload.size() && a.payload[i] != 0; ++i)
        s.push_back(char(a.payload[i]));
    return s;
}

std::vector<int> removalFrames(SwfMovie const& movie, int depth)
{
    std::vector<int> frames;
    for (SwfRemoval const& r : movie.removals) {
        if (r.depth == depth)
            frames.push_back(r.frame);
    }
    return frames;
}

// Action code and the first string of its payload.
std::string firstString(SwfAction const& a)
{
    std::string s;
    for (uint8_t c : a.payload) {
        if (c == 0)
            break;
        s.push_back(char(c));
    }
    return s;
}

TEST(Compiler, StaticSceneIsOnePlacementAndItsFrames)
{
    FGScene scene;
    squareNode(scene);
    SwfMovie movie = compileAndWalk(scene);
    EXPECT_FALSE(movie.compressed);
    EXPECT_EQ(movie.version, 6);
    EXPECT_EQ(movie.frameSize.xmax, 8000);
    EXPECT_EQ(movie.frameSize.ymax, 6000);
    EXPECT_EQ(movie.rate, 12 << 8);
    EXPECT_EQ(movie.frameCount, 36);
    EXPECT_EQ(movie.showFrames, 36);
    EXPECT_EQ(movie.background[0], 255);
    ASSERT_EQ(movie.placements.size(), 1u);
    EXPECT_EQ(movie.placements[0].flags, 0x06);
    EXPECT_EQ(movie.placements[0].depth, 1);
    EXPECT_EQ(movie.placements[0].id, 1);
    EXPECT_EQ(movie.placements[0].frame, 0);
    EXPECT_EQ(movie.definitions(2).size(), 1u);
    EXPECT_TRUE(movie.labels.empty());
}

TEST(Compiler, NonLoopingMovieHoldsItsLastPicture)
{
    FGScene scene;
    squareNode(scene);
    SwfMovie movie = compileAndWalk(scene, false);
    // The header counts the closing frame: a player that trusts it reaches
    // that frame, and the Stop among its tags holds the movie there.
    EXPECT_EQ(movie.frameCount, 37);
    EXPECT_EQ(movie.showFrames, 37);
    ASSERT_EQ(movie.labels.size(), 1u);
    EXPECT_EQ(movie.labels[0].name, "L1");
    EXPECT_EQ(movie.labels[0].frame, 36);
    ASSERT_EQ(movie.scripts.size(), 1u);
    EXPECT_EQ(movie.scripts[0].frame, 36); // inside the last frame
    ASSERT_EQ(movie.scripts[0].actions.size(), 1u);
    EXPECT_EQ(movie.scripts[0].actions[0].code, 0x07);
    EXPECT_TRUE(movie.scripts[0].actions[0].payload.empty());
    std::vector<int> codes = movie.tagCodes();
    EXPECT_EQ(std::vector<int>(codes.end() - 5, codes.end()), (std::vector<int>{1, 43, 12, 1, 0}));
    // The closing frame adds no placement: it shows the last picture again.
    for (SwfPlacement const& p : movie.placements)
        EXPECT_LT(p.frame, 36);
}

TEST(Compiler, FrameCountIsRateTimesDurationWithinItsLimits)
{
    struct Case {
        float rate;
        float duration;
        int frames;
    } const cases[] = {
        {12.0f, 0.0f, 1},
        {12.0f, 0.05f, 1},
        {10.0f, 0.25f, 2},
        {24.0f, 2.5f, 60},
        {100.0f, 700.0f, 65534},
    };
    for (Case const& c : cases) {
        FGScene scene;
        scene.frameRate = c.rate;
        scene.duration = c.duration;
        squareNode(scene);
        SwfMovie movie = compileAndWalk(scene);
        EXPECT_EQ(movie.frameCount, c.frames) << c.rate << " x " << c.duration;
        EXPECT_EQ(movie.showFrames, c.frames);
        // Not looping, the closing frame comes on top; the most frames
        // still fit the header's 16-bit count.
        SwfMovie held = compileAndWalk(scene, false);
        EXPECT_EQ(held.frameCount, c.frames + 1) << c.rate << " x " << c.duration;
    }
}

TEST(Compiler, FramesSampleFromTimeZeroToTheDuration)
{
    struct Case {
        float rate;
        std::vector<int> xs; // translation of each frame's state
    } const cases[] = {
        {1.0f, {0}},            // one frame at time 0
        {2.0f, {0, 1000}},      // two frames: 0 and the duration
        {3.0f, {0, 500, 1000}},
    };
    for (Case const& c : cases) {
        FGScene scene;
        scene.frameRate = c.rate;
        scene.duration = 1.0f;
        FGNode* node = squareNode(scene);
        node->animatePositionPow(0.0f, Vec2(0.0f, 0.0f), 1.0f, Vec2(1000.0f, 0.0f), 1.0f);
        SwfMovie movie = compileAndWalk(scene);
        std::vector<SwfPlacement> places = placementsAt(movie, 1);
        std::vector<int> xs;
        for (SwfPlacement const& p : places)
            xs.push_back(p.matrix.translateX);
        ASSERT_EQ(xs.size(), c.xs.size()) << c.rate;
        for (size_t i = 0; i < xs.size(); ++i) {
            EXPECT_NEAR(xs[i], c.xs[i], 1) << c.rate << " frame " << i;
            EXPECT_EQ(places[i].frame, int(i));
        }
    }
}

// A part that shows from the end of the animation shows in the last frame,
// also where the frame times' rounding (the step times the frame number,
// divided back) would land one step short of the duration.
TEST(Compiler, APartShownFromTheEndShowsInTheLastFrame)
{
    // Durations at 12 frames a second whose rounded product falls short.
    std::vector<float> durations;
    for (int k = 1; k <= 4000 && durations.size() < 3; ++k) {
        float duration = float(k) / 997.0f;
        int frames = int(12.0f * duration);
        if (frames < 3)
            continue;
        float spans = float(frames - 1);
        if (spans * duration / spans < duration)
            durations.push_back(duration);
    }
    ASSERT_FALSE(durations.empty());
    for (float duration : durations) {
        FGScene scene;
        scene.frameRate = 12.0f;
        scene.duration = duration;
        squareNode(scene);
        FGNode* late = squareNode(scene);
        late->showFrom(duration);
        SwfMovie movie = compileAndWalk(scene);
        std::vector<SwfPlacement> places = placementsAt(movie, 2);
        ASSERT_EQ(places.size(), 1u) << duration;
        EXPECT_EQ(places[0].frame, int(12.0f * duration) - 1) << duration;
    }
}

// A scene with animated position, alpha and visibility, as the walker's
// independent check reads it, plain and compressed.
TEST(Compiler, AnimatedSceneWalksPlainAndCompressed)
{
    for (bool compress : {false, true}) {
        FGScene scene;
        scene.duration = 2.0f;
        FGNode* mover = squareNode(scene);
        mover->animatePositionPow(0.0f, Vec2(0.0f, 0.0f), 1.0f, Vec2(2000.0f, 500.0f), 3.0f);
        FGNode* fader = squareNode(scene);
        fader->animateAlpha(0.5f, 0.0f, 1.5f, 1.0f);
        FGNode* blinker = squareNode(scene);
        blinker->showBetween(0.5f, 1.0f);
        FGNode* late = squareNode(scene);
        late->showFrom(1.0f);
        FGCompiler compiler;
        compiler.compress = compress;
        std::vector<uint8_t> bytes = compileBytes(scene, compiler);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], compress ? 'C' : 'F');
        SwfMovie movie = swfWalk(bytes);
        ASSERT_TRUE(movie.ok()) << movie.report();
        EXPECT_EQ(movie.compressed, compress);
        EXPECT_EQ(movie.version, 6);
        EXPECT_EQ(movie.declaredLength, movie.fileLength);
        EXPECT_EQ(movie.showFrames, 25);

        // The mover: placed once, then moved with its matrix only.
        std::vector<SwfPlacement> moves = placementsAt(movie, 1);
        ASSERT_GT(moves.size(), 2u);
        EXPECT_EQ(moves[0].flags, 0x06);
        for (size_t i = 1; i < moves.size(); ++i)
            EXPECT_EQ(moves[i].flags, 0x05) << i;
        EXPECT_EQ(moves.back().matrix.translateX, 2000);
        EXPECT_EQ(moves.back().matrix.translateY, 500);

        // The fader: hidden while its alpha is 0, then placed with a
        // colour transform that changes until alpha reaches 1.
        std::vector<SwfPlacement> fades = placementsAt(movie, 2);
        ASSERT_GT(fades.size(), 2u);
        EXPECT_EQ(fades[0].flags & 0x0E, 0x0E);
        EXPECT_GT(fades[0].frame, 0);
        EXPECT_LT(fades[0].cx.mult[3], 256);
        EXPECT_EQ(fades.back().flags, 0x09);
        EXPECT_EQ(fades.back().cx.mult[3], 256);

        // The blinker: placed at 0.5 s (frame index 6), removed at 1 s.
        std::vector<SwfPlacement> blinks = placementsAt(movie, 3);
        ASSERT_EQ(blinks.size(), 1u);
        EXPECT_EQ(blinks[0].frame, 6);
        EXPECT_EQ(removalFrames(movie, 3), (std::vector<int>{12}));
        // The late one appears at 1 s.
        std::vector<SwfPlacement> lates = placementsAt(movie, 4);
        ASSERT_EQ(lates.size(), 1u);
        EXPECT_EQ(lates[0].frame, 12);
    }
}

// A scene whose spline curves are read between their keys while it
// compiles.
void fadingAndMovingScene(FGScene& scene)
{
    scene.duration = 2.0f;
    squareNode(scene)->animateAlphaPow(0.25f, 0.0f, 1.5f, 1.0f, 2.0f);
    squareNode(scene)->animatePositionPow(0.0f, Vec2(0.0f, 0.0f), 1.0f, Vec2(800.0f, 300.0f), 3.0f);
}

TEST(Compiler, ARefusedAllocationFailsTheMovieOrLeavesItAsItWas)
{
    // Every allocation of the compile refused in turn, the spline curves'
    // spans among them: the movie either fails or is the very same.
    std::vector<uint8_t> expected;
    {
        FGScene scene;
        fadingAndMovingScene(scene);
        FGCompiler compiler;
        expected = compileBytes(scene, compiler);
        ASSERT_FALSE(expected.empty());
    }
    ZBRefuseOneAlloc refusing;
    zbRefuseEachAllocation(100000, [&](long refused) {
        FGScene scene;
        fadingAndMovingScene(scene);
        FGCompiler compiler;
        ZBRefuseOneAlloc::restart(refused);
        std::vector<uint8_t> bytes = compileBytes(scene, compiler);
        long calls = ZBRefuseOneAlloc::calls();
        ZBRefuseOneAlloc::restart(0);
        if (!bytes.empty()) {
            EXPECT_EQ(bytes, expected) << "refused " << refused;
        }
        return calls;
    });
}

TEST(Compiler, CompressedLengthCountsTheUncompressedMovie)
{
    FGScene scene;
    FGNode* node = squareNode(scene);
    node->animateAlpha(0.0f, 0.0f, 3.0f, 1.0f);
    FGCompiler plain;
    FGCompiler packed;
    packed.compress = true;
    std::vector<uint8_t> fws = compileBytes(scene, plain);
    std::vector<uint8_t> cws = compileBytes(scene, packed);
    ASSERT_FALSE(cws.empty());
    EXPECT_EQ(std::vector<uint8_t>(cws.begin(), cws.begin() + 4), (std::vector<uint8_t>{'C', 'W', 'S', 6}));
    uint32_t length = uint32_t(cws[4]) | uint32_t(cws[5]) << 8 | uint32_t(cws[6]) << 16 | uint32_t(cws[7]) << 24;
    EXPECT_EQ(length, fws.size());
    SwfMovie a = swfWalk(fws);
    SwfMovie b = swfWalk(cws);
    EXPECT_EQ(a.tags.size(), b.tags.size());
}

TEST(Compiler, HiddenNodesGetNoDepth)
{
    FGScene scene;
    FGNode* hidden = squareNode(scene);
    hidden->visible.value = false;
    FGNode* shown = squareNode(scene);
    SwfMovie movie = compileAndWalk(scene);
    // The shown node takes depth 1; the hidden one's shape is not defined.
    ASSERT_EQ(movie.placements.size(), 1u);
    EXPECT_EQ(movie.placements[0].depth, 1);
    EXPECT_EQ(movie.definitions(2).size(), 1u);
    EXPECT_EQ(hidden->getContent()->used, false);
    EXPECT_EQ(shown->compNode->depth, 1);
    EXPECT_EQ(hidden->compNode->placed, false);
}

TEST(Compiler, HiddenParentKeepsItsDepthAndHidesItsChildren)
{
    FGScene scene;
    FGNode* parent = squareNode(scene);
    parent->visible.value = false;
    FGNode* child = squareNode(scene, parent);
    FGNode* other = squareNode(scene);
    SwfMovie movie = compileAndWalk(scene);
    EXPECT_EQ(parent->compNode->depth, 1);
    EXPECT_TRUE(parent->getContent()->used);
    EXPECT_EQ(child->compNode->placed, false);
    EXPECT_EQ(other->compNode->depth, 2);
    ASSERT_EQ(movie.placements.size(), 1u);
    EXPECT_EQ(movie.placements[0].depth, 2);
    // The parent's shape is defined although it is never placed.
    EXPECT_EQ(movie.definitions(2).size(), 2u);
}

TEST(Compiler, EmptyContentGetsNoStateButItsChildrenDo)
{
    FGScene scene;
    FGNode* group = new FGNode();
    group->getShape(&scene); // no edges: empty
    group->position.value = Vec2(100.0f, 0.0f);
    scene.addChild(group);
    FGNode* child = squareNode(scene, group);
    SwfMovie movie = compileAndWalk(scene);
    EXPECT_EQ(group->compNode, nullptr);
    ASSERT_EQ(movie.placements.size(), 1u);
    EXPECT_EQ(movie.placements[0].depth, 1);
    EXPECT_EQ(movie.placements[0].matrix.translateX, 100); // the group's transform applies
    EXPECT_EQ(child->compNode->depth, 1);
}

TEST(Compiler, ClipLayerMasksTheDepthsOfItsShownChildren)
{
    // Before, a clip layer over three children (one never shown), then
    // after; a second clip layer whose only child never shows, and a third
    // without children.
    struct Case {
        bool nested; // a clip layer among the children of the first
    } const cases[] = {{false}, {true}};
    for (Case const& c : cases) {
        FGScene scene;
        FGNode* before = squareNode(scene);
        FGNode* clip = new FGNode();
        ASSERT_TRUE(clip->setClipBox(&scene, FGRect(10, 59, 20, 79)));
        scene.addChild(clip);
        FGNode* a = squareNode(scene, clip);
        FGNode* hidden = squareNode(scene, clip);
        hidden->visible.value = false;
        FGNode* inner = nullptr;
        if (c.nested) {
            inner = new FGNode();
            ASSERT_TRUE(inner->setClipBox(&scene, FGRect(0, 9, 0, 9)));
            clip->addChild(inner);
            squareNode(scene, inner);
        }
        FGNode* b = squareNode(scene, clip);
        FGNode* after = squareNode(scene);
        FGNode* idle = new FGNode();
        ASSERT_TRUE(idle->setClipBox(&scene, FGRect(0, 9, 0, 9)));
        scene.addChild(idle);
        squareNode(scene, idle)->visible.value = false;
        FGNode* bare = new FGNode();
        ASSERT_TRUE(bare->setClipBox(&scene, FGRect(0, 9, 0, 9)));
        scene.addChild(bare);

        SwfMovie movie = compileAndWalk(scene);
        int last = c.nested ? 6 : 4;
        // One placement per depth: the layers left out place nothing.
        EXPECT_EQ(movie.placements.size(), size_t(last + 1));
        EXPECT_EQ(before->compNode->depth, 1);
        EXPECT_EQ(clip->compNode->depth, 2);
        EXPECT_EQ(a->compNode->depth, 3);
        EXPECT_EQ(b->compNode->depth, last);
        EXPECT_EQ(after->compNode->depth, last + 1);
        std::vector<SwfPlacement> layer = placementsAt(movie, 2);
        ASSERT_EQ(layer.size(), 1u);
        EXPECT_EQ(layer[0].flags & 0x40, 0x40);
        EXPECT_EQ(layer[0].clipDepth, last);
        if (inner) {
            std::vector<SwfPlacement> nested = placementsAt(movie, 4);
            ASSERT_EQ(nested.size(), 1u);
            EXPECT_EQ(nested[0].clipDepth, 5);
        }
        // The layers over nothing that shows are left out, their shapes
        // undefined.
        EXPECT_FALSE(idle->compNode->placed);
        EXPECT_FALSE(idle->getContent()->used);
        EXPECT_FALSE(bare->compNode->placed);
        for (SwfPlacement const& p : movie.placements) {
            if (p.depth != 2 && p.depth != 4) {
                EXPECT_EQ(p.clipDepth, -1) << p.depth;
            }
        }
        // The layer's shape is its rectangle.
        SwfCharacter const* shape = movie.character(layer[0].id);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->bounds.xmin, 10);
        EXPECT_EQ(shape->bounds.xmax, 60);
        EXPECT_EQ(shape->bounds.ymin, 20);
        EXPECT_EQ(shape->bounds.ymax, 80);
    }
}

TEST(CompilerModes, ElementClipsPlaceClipLayerChildrenUnclipped)
{
    FGScene scene;
    FGNode* clip = new FGNode();
    ASSERT_TRUE(clip->setClipBox(&scene, FGRect(0, 99, 0, 99)));
    clip->tag = 9;
    scene.addChild(clip);
    FGNode* child = squareNode(scene, clip);
    child->tag = 41;
    FGCompiler compiler;
    compiler.exportSprites = true;
    SwfMovie movie = compileAndWalk(scene, compiler);
    EXPECT_EQ(clip->compNode, nullptr);
    EXPECT_EQ(child->compNode->depth, 1);
    for (SwfPlacement const& p : movie.placements)
        EXPECT_EQ(p.clipDepth, -1);
}

TEST(Compiler, AlphaBelowOneStepHidesTheSubtree)
{
    FGScene scene;
    scene.frameRate = 2.0f;
    scene.duration = 1.0f;
    FGNode* parent = squareNode(scene);
    FGNode* child = squareNode(scene, parent);
    // Alpha 1 at frame 1, then 0.003 (0.768 / 256) at frame 2.
    parent->alpha.value = 1.0f;
    parent->alpha.setKeyAt(0.0f);
    parent->alpha.value = 0.003f;
    parent->alpha.setKeyAt(1.0f);
    SwfMovie movie = compileAndWalk(scene);
    EXPECT_EQ(removalFrames(movie, 1), (std::vector<int>{1}));
    EXPECT_EQ(removalFrames(movie, 2), (std::vector<int>{1}));
    EXPECT_EQ(child->compNode->depth, 2);
}

TEST(Compiler, ANodeShownAgainIsPlacedAnewWhereItHasMoved)
{
    // 10 frames at t = k / 9 (k the 0-based frame). A square moves 900
    // twips a second, hides from 0.3 s (frame 3) and shows again from 0.6 s
    // (frame 6): a leaf, or a parent whose child hides with it.
    for (bool withChild : {false, true}) {
        FGScene scene;
        scene.frameRate = 10.0f;
        scene.duration = 1.0f;
        FGNode* node = squareNode(scene);
        node->animatePositionPow(0.0f, Vec2(0.0f, 0.0f), 1.0f, Vec2(900.0f, 0.0f), 1.0f);
        node->visible.setConstant();
        node->visible.value = true;
        node->visible.setKey(-1.0f);
        node->visible.value = false;
        node->visible.setKey(0.3f);
        node->visible.value = true;
        node->visible.setKey(0.6f);
        if (withChild)
            squareNode(scene, node);
        SwfMovie movie = compileAndWalk(scene);
        for (int depth = 1; depth <= (withChild ? 2 : 1); ++depth) {
            std::vector<SwfPlacement> places = placementsAt(movie, depth);
            std::vector<int> frames;
            for (SwfPlacement const& p : places)
                frames.push_back(p.frame);
            ASSERT_EQ(frames, (std::vector<int>{0, 1, 2, 6, 7, 8, 9})) << withChild << " " << depth;
            EXPECT_EQ(removalFrames(movie, depth), (std::vector<int>{3})) << withChild << " " << depth;
            for (SwfPlacement const& p : places) {
                bool fresh = p.frame == 0 || p.frame == 6;
                EXPECT_EQ(p.flags, fresh ? 0x06 : 0x05) << withChild << " " << depth << " " << p.frame;
                EXPECT_EQ(p.id, fresh ? depth : 0) << withChild << " " << depth << " " << p.frame;
                EXPECT_EQ(p.matrix.translateX, 100 * p.frame) << withChild << " " << depth << " " << p.frame;
            }
        }
    }
}

TEST(Compiler, AlphaAndColourTransform)
{
    struct Case {
        float alpha;
        int flags;
        int mult;
    } const cases[] = {
        {1.0f, 0x06, 256},
        {0.999f, 0x0E, 255},
        {0.5f, 0x0E, 128},
        {2.0f, 0x0E, 512},
    };
    for (Case const& c : cases) {
        FGScene scene;
        FGNode* node = squareNode(scene);
        node->alpha.value = c.alpha;
        SwfMovie movie = compileAndWalk(scene);
        ASSERT_EQ(movie.placements.size(), 1u) << c.alpha;
        EXPECT_EQ(movie.placements[0].flags, c.flags) << c.alpha;
        EXPECT_EQ(movie.placements[0].cx.mult[3], c.mult) << c.alpha;
    }
}

TEST(Compiler, ChildrenInheritAlpha)
{
    FGScene scene;
    FGNode* parent = squareNode(scene);
    parent->alpha.value = 0.5f;
    FGNode* child = squareNode(scene, parent);
    child->alpha.value = 0.5f;
    SwfMovie movie = compileAndWalk(scene);
    EXPECT_EQ(placementsAt(movie, 2)[0].cx.mult[3], 64);
}

TEST(Compiler, MorphRatios)
{
    struct Case {
        float ratio;
        int recorded;
    } const cases[] = {
        {0.5f, 32768}, {1.0f, 65535}, {1.5f, 65535}, {0.0f, 0}, {-0.5f, 0}, {0.25f, 16384},
    };
    for (Case const& c : cases) {
        FGScene scene;
        FGNode* node = new FGNode();
        FGMorph* morph = node->getMorph(&scene);
        morph->start->addRect(FGPoint(0, 0), FGPoint(10, 10));
        morph->end->addRect(FGPoint(0, 0), FGPoint(20, 20));
        node->ratio.value = c.ratio;
        scene.addChild(node);
        SwfMovie movie = compileAndWalk(scene);
        ASSERT_EQ(movie.placements.size(), 1u) << c.ratio;
        EXPECT_EQ(movie.placements[0].flags, 0x16) << c.ratio;
        EXPECT_EQ(movie.placements[0].ratio, c.recorded) << c.ratio;
        EXPECT_EQ(movie.definitions(46).size(), 1u);
    }
}

TEST(Compiler, AnimatedRatioAnnouncesOnlyChanges)
{
    FGScene scene;
    scene.frameRate = 3.0f;
    scene.duration = 1.0f;
    FGNode* node = new FGNode();
    FGMorph* morph = node->getMorph(&scene);
    morph->start->addRect(FGPoint(0, 0), FGPoint(10, 10));
    morph->end->addRect(FGPoint(0, 0), FGPoint(20, 20));
    node->animateRatio(0.0f, 0.0f, 1.0f, 1.0f);
    scene.addChild(node);
    SwfMovie movie = compileAndWalk(scene);
    std::vector<SwfPlacement> places = placementsAt(movie, 1);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].ratio, 0);
    EXPECT_EQ(places[1].flags, 0x11);
    EXPECT_EQ(places[2].ratio, 65535);
}

// A morph that grows in as the chart's columns do: alpha and ratio ramped
// alike hold one curve, and the movie is the one the same ramps held in
// two curves make.
TEST(Compiler, SharedRampsCompileAsTwoCurvesAlike)
{
    std::vector<uint8_t> movies[2];
    for (int shared = 0; shared < 2; ++shared) {
        FGScene scene;
        scene.frameRate = 12.0f;
        scene.duration = 2.0f;
        for (int i = 0; i < 3; ++i) {
            FGNode* node = new FGNode();
            FGMorph* morph = node->getMorph(&scene);
            morph->start->addRect(FGPoint(0, 0), FGPoint(10, 1));
            morph->end->addRect(FGPoint(0, 0), FGPoint(10, 40 + 10 * i));
            float t0 = 0.2f * float(i);
            node->animateAlphaPow(t0, 0.0f, t0 + 1.0f, 1.0f, 3.0f);
            node->animateRatioPow(t0, 0.0f, t0 + 1.0f, 1.0f, 3.0f);
            ASSERT_EQ(node->alpha.curve, node->ratio.curve);
            if (!shared) {
                ASSERT_TRUE(node->ratio.ownCurve());
                ASSERT_NE(node->alpha.curve, node->ratio.curve);
            }
            scene.addChild(node);
        }
        FGCompiler compiler;
        movies[shared] = compileBytes(scene, compiler);
        SwfMovie movie = swfWalk(movies[shared]);
        ASSERT_TRUE(movie.ok()) << movie.report();
        // Each node passes through alphas and ratios between the ends.
        for (int depth = 1; depth <= 3; ++depth) {
            int between = 0;
            for (SwfPlacement const& p : placementsAt(movie, depth)) {
                if (p.ratio > 0 && p.ratio < 65535 && p.cx.mult[3] > 0 && p.cx.mult[3] < 256)
                    ++between;
            }
            EXPECT_GT(between, 3) << depth;
        }
    }
    ASSERT_FALSE(movies[0].empty());
    EXPECT_TRUE(movies[0] == movies[1]);
}

TEST(Compiler, OnlyTheChangedFieldsAreAnnounced)
{
    FGScene scene;
    scene.frameRate = 2.0f;
    scene.duration = 1.0f;
    FGNode* node = squareNode(scene);
    node->scale.value = Vec2(1.0f, 1.0f);
    node->scale.setKey(0.0f);
    node->scale.value = Vec2(2.0f, 1.0f);
    node->scale.setKey(1.0f);
    SwfMovie movie = compileAndWalk(scene);
    std::vector<SwfPlacement> places = placementsAt(movie, 1);
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[1].flags, 0x05);
    EXPECT_EQ(places[1].matrix.scaleX, 2 * 65536);
    EXPECT_EQ(places[1].matrix.scaleY, 65536);
}

TEST(Compiler, ParentTransformsComposeWithTheChilds)
{
    FGScene scene;
    FGNode* parent = squareNode(scene);
    parent->position.value = Vec2(100.0f, 50.0f);
    parent->scale.value = Vec2(2.0f, 2.0f);
    FGNode* child = squareNode(scene, parent);
    child->position.value = Vec2(10.0f, 0.0f);
    child->rotation.value = float(M_PI / 2);
    SwfMovie movie = compileAndWalk(scene);
    SwfPlacement p = placementsAt(movie, 1)[0];
    EXPECT_EQ(p.matrix.scaleX, 2 * 65536);
    EXPECT_EQ(p.matrix.translateX, 100);
    SwfPlacement c = placementsAt(movie, 2)[0];
    // Parent (scale 2, then translate) after child (rotate, then translate):
    // x' = 2 (-y + 10) + 100, y' = 2 x + 50.
    EXPECT_EQ(c.matrix.scaleX, 0);
    EXPECT_EQ(c.matrix.rotateSkew0, 2 * 65536);
    EXPECT_EQ(c.matrix.rotateSkew1, -2 * 65536);
    EXPECT_EQ(c.matrix.translateX, 120);
    EXPECT_EQ(c.matrix.translateY, 50);
}

TEST(Compiler, SettledNodesKeepFollowingTheirAncestors)
{
    // 20 frames at times 2 (i - 1) / 19. Under a group that moves from 1 s
    // to 1.5 s a square fades in by 0.3 s and another from 1.6 s on; a
    // sibling fades in by 0.3 s; a third square's alpha loops.
    FGScene scene;
    scene.frameRate = 10.0f;
    scene.duration = 2.0f;
    FGNode* group = new FGNode();
    scene.addChild(group);
    group->animatePositionPow(1.0f, Vec2(0.0f, 0.0f), 1.5f, Vec2(300.0f, 0.0f), 1.0f);
    FGNode* child = squareNode(scene, group);
    child->animateAlpha(0.0f, 0.0f, 0.3f, 1.0f);
    FGNode* late = squareNode(scene, group);
    late->animateAlpha(1.6f, 0.5f, 1.8f, 1.0f);
    FGNode* sibling = squareNode(scene);
    sibling->animateAlpha(0.0f, 0.0f, 0.3f, 1.0f);
    FGNode* looping = squareNode(scene);
    looping->animateAlpha(0.0f, 0.0f, 0.6f, 1.0f);
    looping->animateAlpha(0.6f, 1.0f, 1.2f, 0.0f);
    looping->alpha.curve->setLoop(true, 0.0f);
    SwfMovie movie = compileAndWalk(scene);

    EXPECT_EQ(child->settledOwn, 0.3f);
    EXPECT_EQ(child->changesOwn, 0.0f);
    EXPECT_EQ(late->changesOwn, 1.6f);
    EXPECT_EQ(late->settledOwn, 1.8f);
    EXPECT_EQ(group->settledOwn, 1.5f);
    EXPECT_EQ(group->settledBelow, 1.8f);
    EXPECT_EQ(group->changesOwn, 1.0f);
    EXPECT_EQ(group->changesBelow, 0.0f);
    EXPECT_EQ(sibling->changesOwn, 0.0f);
    EXPECT_EQ(sibling->settledBelow, 0.3f);
    EXPECT_EQ(looping->settledOwn, std::numeric_limits<float>::infinity());
    EXPECT_EQ(scene.root->settledBelow, std::numeric_limits<float>::infinity());

    // Both squares move with the group in every frame from t = 1.05
    // (frame 10) to t = 1.58 (frame 15): one long after its own alpha
    // settled, the other before its own alpha changes.
    for (int depth : {1, 2}) {
        std::vector<SwfPlacement> moved;
        for (SwfPlacement const& p : placementsAt(movie, depth)) {
            if (p.frame >= 10 && p.frame <= 15)
                moved.push_back(p);
        }
        ASSERT_EQ(moved.size(), 6u) << depth;
        for (size_t i = 0; i < moved.size(); ++i)
            EXPECT_EQ(moved[i].frame, int(10 + i)) << depth;
        EXPECT_EQ(moved.back().matrix.translateX, 300) << depth;
    }
    // The late square's first placement is its first frame, then none
    // until the group moves, and its fade from 1.6 s to 1.8 s (frames
    // 16 to 18) follows.
    std::vector<SwfPlacement> late2 = placementsAt(movie, 2);
    ASSERT_FALSE(late2.empty());
    EXPECT_EQ(late2[0].frame, 0);
    ASSERT_GE(late2.size(), 2u);
    EXPECT_EQ(late2[1].frame, 10);
    EXPECT_EQ(late2.back().frame, 18);
    // The sibling's last change is its first frame at or after 0.3 s.
    std::vector<SwfPlacement> sibling3 = placementsAt(movie, 3);
    ASSERT_FALSE(sibling3.empty());
    EXPECT_EQ(sibling3.back().frame, 3);
    // The looping square changes to the end.
    std::vector<SwfPlacement> looping3 = placementsAt(movie, 4);
    ASSERT_FALSE(looping3.empty());
    EXPECT_EQ(looping3.back().frame, 19);
}

TEST(Compiler, MovieFollowsTheBytesTheStreamHeld)
{
    FGScene scene;
    squareNode(scene);
    FGCompiler compiler;
    std::vector<uint8_t> alone = compileBytes(scene, compiler);
    ZBOutMemStream* stream = new ZBOutMemStream();
    stream->write("prefix", 6);
    FGCompiler again;
    ASSERT_TRUE(again.compileToMemory(stream, &scene));
    ASSERT_EQ(stream->size, int(6 + alone.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream->data), 6), "prefix");
    EXPECT_EQ(std::vector<uint8_t>(stream->data + 6, stream->data + stream->size), alone);
    delete stream;
}

TEST(Compiler, ACompilerCompilesASecondTime)
{
    FGScene scene;
    FGNode* node = squareNode(scene);
    node->animateAlpha(0.0f, 0.0f, 2.0f, 1.0f);
    FGCompiler compiler;
    std::vector<uint8_t> first = compileBytes(scene, compiler);
    std::vector<uint8_t> second = compileBytes(scene, compiler);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

TEST(Compiler, CompileStateOfANode)
{
    FGNode node;
    FGCompNode* cs = node.createCompNode();
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(node.compNode, cs);
    EXPECT_EQ(cs->node, &node);
    EXPECT_EQ(cs->depth, 0);
    EXPECT_FALSE(cs->state.visible);
    EXPECT_EQ(cs->state.matrix.scaleX, 65536);
    EXPECT_EQ(cs->state.matrix.scaleY, 65536);
    EXPECT_EQ(cs->state.alpha, 256);
    EXPECT_EQ(cs->state.ratio, 0);
    EXPECT_FALSE(cs->placed);
    // A second one replaces the first.
    EXPECT_NE(node.createCompNode(), nullptr);
    node.freeCompNode();
    EXPECT_EQ(node.compNode, nullptr);
    {
        ZBAllocFailure noMemory;
        EXPECT_EQ(node.createCompNode(), nullptr);
    }
    EXPECT_EQ(node.compNode, nullptr);
}

TEST(Compiler, ButtonsDefineTheirRecordsCharacters)
{
    FGScene scene;
    FGShape* face = scene.newShape();
    face->addRect(FGPoint(0, 0), FGPoint(50, 50));
    FGNode* node = new FGNode();
    FGButton* button = node->getButton(&scene);
    ASSERT_NE(button, nullptr);
    button->addRecord(face)->up = true;
    button->addCondActions(FGButton::kPress)->play();
    scene.addChild(node);
    SwfMovie movie = compileAndWalk(scene);
    EXPECT_EQ(movie.definitions(34).size(), 1u);
    EXPECT_EQ(movie.definitions(2).size(), 1u);
    EXPECT_EQ(movie.placements.size(), 1u);
}

class CompilerText : public SceneFonts {};

// The walker's check of texts in a compiled movie: a 300-character element
// is three records of 127, 127 and 46 glyphs.
TEST_F(CompilerText, LongTextElementRunsInThreeRecords)
{
    for (bool compress : {false, true}) {
        FGScene scene;
        FGNode* node = new FGNode();
        FGText* text = node->getText(&scene);
        FGFont* font = scene.lib->getFont(fontNamed(L"Even"));
        unsigned char const black[4] = {0, 0, 0, 255};
        std::wstring chars;
        for (int i = 0; i < 300; ++i)
            chars.push_back(i % 3 == 2 ? L' ' : L"ab"[i % 2]);
        ASSERT_EQ(text->addElement(20, 400, font, 200, black, ZBStringW(chars.c_str()), true), 0);
        node->animateAlpha(0.0f, 0.0f, 1.0f, 1.0f);
        scene.addChild(node);
        FGCompiler compiler;
        compiler.compress = compress;
        compiler.fontInfo = true;
        SwfMovie movie = compileAndWalk(scene, compiler);
        std::vector<SwfCharacter const*> texts = movie.definitions(11);
        ASSERT_EQ(texts.size(), 1u);
        std::vector<size_t> counts;
        for (SwfTextRecord const& r : texts[0]->records)
            counts.push_back(r.glyphs.size());
        EXPECT_EQ(counts, (std::vector<size_t>{127, 127, 46}));
        std::vector<SwfCharacter const*> fonts = movie.definitions(48);
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_EQ(fonts[0]->glyphCount, 3);
        // Without font information the font carries neither name nor codes.
        compiler.fontInfo = false;
        SwfMovie bare = compileAndWalk(scene, compiler);
        EXPECT_EQ(bare.definitions(48).size(), 0u);
        ASSERT_EQ(bare.definitions(10).size(), 1u);
        EXPECT_EQ(bare.countTags(13), 0);
    }
}

TEST(CompilerModes, PrintableClosesWithThePrintScript)
{
    FGScene scene;
    squareNode(scene);
    FGCompiler compiler;
    compiler.printable = true;
    SwfMovie movie = compileAndWalk(scene, compiler);
    EXPECT_EQ(movie.frameCount, 36);
    EXPECT_EQ(movie.showFrames, 36);
    ASSERT_EQ(movie.labels.size(), 1u);
    EXPECT_EQ(movie.labels[0].name, "#p");
    ASSERT_EQ(movie.scripts.size(), 1u);
    ASSERT_EQ(movie.scripts[0].actions.size(), 2u);
    EXPECT_EQ(movie.scripts[0].actions[0].code, 0x83);
    EXPECT_EQ(firstString(movie.scripts[0].actions[0]), "print:");
    EXPECT_EQ(firstString(movie.scripts[0].actions[1]), "FSCommand:print_done");
}

// A scene of three elements: tag 5 (no sub-tag) with an untagged child,
// and tag 7 with sub-tags 0 and 1.
void elementScene(FGScene& scene)
{
    scene.duration = 1.0f;
    FGNode* title = squareNode(scene);
    title->tag = 5;
    squareNode(scene, title);
    for (int i = 0; i < 2; ++i) {
        FGNode* bar = squareNode(scene);
        bar->tag = 7;
        bar->subTag = i;
        bar->animateAlpha(0.0f, 0.0f, 1.0f, 1.0f);
    }
}

TEST(CompilerModes, ScriptedMovieExportsOneClipPerElement)
{
    FGScene scene;
    elementScene(scene);
    FGCompiler compiler;
    compiler.scripted = true;
    compiler.initData = ZBStringW(L"data");
    SwfMovie movie = compileAndWalk(scene, compiler);
    // The frames are the clips'; the movie's one frame holds them.
    EXPECT_EQ(movie.frameCount, 1);
    EXPECT_EQ(movie.showFrames, 1);
    EXPECT_EQ(movie.tagCodes().back(), 0);
    EXPECT_EQ(movie.tags[movie.tags.size() - 2].code, 1);
    EXPECT_EQ(movie.exports,
              (std::vector<std::pair<int, std::string>>{{5, "mc5"}, {6, "mc7_0"}, {7, "mc7_1"}}));
    std::vector<SwfCharacter const*> sprites = movie.definitions(39);
    ASSERT_EQ(sprites.size(), 3u);
    for (SwfCharacter const* s : sprites) {
        EXPECT_EQ(s->frameCount, 13); // 12 frames and the held last one
        EXPECT_EQ(s->showFrames, 13);
    }
    // Each clip stops in its last frame.
    int stops = 0;
    for (SwfScript const& script : movie.scripts) {
        if (script.timeline != 0) {
            EXPECT_EQ(script.frame, 12);
            ASSERT_EQ(script.actions.size(), 1u);
            EXPECT_EQ(script.actions[0].code, 0x07);
            ++stops;
        }
    }
    EXPECT_EQ(stops, 3);
    // The script block, "__idata" and "__m", in that order.
    ASSERT_EQ(movie.scripts.size(), 3u + 3u);
    std::vector<SwfAction> const& block = movie.scripts[0].actions;
    int functions = 0;
    for (SwfAction const& a : block)
        functions += a.code == 0x9B;
    EXPECT_EQ(functions, 4);
    EXPECT_EQ(pushed(block[0]), "*");
    EXPECT_EQ(pushed(movie.scripts[1].actions[0]), "__idata");
    EXPECT_EQ(pushed(movie.scripts[1].actions[1]), "data");
    std::vector<SwfAction> const& names = movie.scripts[2].actions;
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(pushed(names[0]), "__m");
    EXPECT_EQ(pushed(names[1]), "5|7_0|7_1");
    EXPECT_EQ(names[2].code, 0x1D);
    // The untagged child took its parent's tag.
    EXPECT_EQ(scene.root->children.data[0]->children.data[0]->tag, 5);
    // Every clip places its own nodes.
    int inClips = 0;
    for (SwfPlacement const& p : movie.placements)
        inClips += p.timeline != 0;
    EXPECT_EQ(inClips, int(movie.placements.size()));
}

TEST(CompilerModes, ExportModePlacesTheClipsByName)
{
    FGScene scene;
    elementScene(scene);
    FGCompiler compiler;
    compiler.exportSprites = true;
    SwfMovie movie = compileAndWalk(scene, compiler);
    EXPECT_EQ(movie.version, 9);
    EXPECT_EQ(movie.frameCount, 1);
    EXPECT_EQ(movie.showFrames, 1);
    EXPECT_TRUE(movie.exports.empty());
    std::vector<SwfPlacement> named;
    for (SwfPlacement const& p : movie.placements) {
        if (p.timeline == 0)
            named.push_back(p);
    }
    ASSERT_EQ(named.size(), 3u);
    EXPECT_EQ(named[0].flags, 0x22);
    EXPECT_EQ(named[0].name, "mc5");
    EXPECT_EQ(named[0].depth, 1);
    EXPECT_EQ(named[1].name, "mc7_0");
    EXPECT_EQ(named[1].depth, 3);
    EXPECT_EQ(named[2].name, "mc7_1");
    EXPECT_EQ(named[2].depth, 4);
    // The placements of the clips stand in the movie's one frame.
    for (SwfPlacement const& p : named)
        EXPECT_EQ(p.frame, 0);
    for (SwfCharacter const* s : movie.definitions(39))
        EXPECT_EQ(s->frameCount, 12);
}

// The text a variable's DoAction tags build: the first piece set, the later
// ones appended.
std::string storedText(SwfMovie const& movie, std::string const& variable, int* pieces)
{
    std::string text;
    *pieces = 0;
    for (SwfScript const& s : movie.scripts) {
        if (s.actions.empty() || pushed(s.actions[0]) != variable)
            continue;
        bool append = s.actions.size() == 6;
        SwfAction const& push = s.actions[append ? 3 : 1];
        EXPECT_LE(push.payload.size(), 65530u);
        std::string piece(push.payload.begin() + 1, push.payload.end() - 1);
        EXPECT_EQ(append, *pieces > 0);
        text += piece;
        ++*pieces;
    }
    return text;
}

TEST(CompilerModes, LongInitDataIsStoredInPiecesThatFit)
{
    struct Case {
        wchar_t character;
        int count;
        int pieces;
    } const cases[] = {
        {L'x', 10, 1},
        {L'x', 65000, 1},
        {L'x', 65001, 2},
        {L'x', 140000, 3},
        // Two UTF-8 bytes each: 32764 characters fit one Push record.
        {L'\u00e9', 40000, 2},
    };
    for (Case const& c : cases) {
        FGScene scene;
        squareNode(scene);
        FGCompiler compiler;
        compiler.scripted = true;
        std::wstring data(size_t(c.count), c.character);
        compiler.initData = ZBStringW(data.c_str());
        SwfMovie movie = compileAndWalk(scene, compiler);
        int pieces = 0;
        std::string stored = storedText(movie, "__idata", &pieces);
        EXPECT_EQ(pieces, c.pieces) << c.count;
        ZBStringW back;
        back.setUTF8(stored.c_str(), int(stored.size()));
        EXPECT_TRUE(back == compiler.initData) << c.count;
    }
}

TEST(CompilerFailures, FailedBitmapFailsTheCompile)
{
    FGScene scene;
    FGPicture* picture = scene.lib->pictures.addPicture(filled(kZBPictureRGB, 2, 2, {1, 2, 3}));
    ASSERT_NE(picture, nullptr);
    scene.lib->clearKeepFonts();
    FGNode* node = squareNode(scene);
    FGShape* shape = static_cast<FGShape*>(node->getContent());
    FGFillStyle fill;
    fill.type = FGFillStyle::kClippedBitmap;
    fill.bitmap = picture->index;
    shape->fillStyles.append(fill);
    FGCompiler compiler;
    EXPECT_FALSE(compileBytes(scene, compiler).empty());
    // A picture that cannot be encoded (an RGB picture without pixels).
    picture->releaseData();
    delete picture->picture;
    picture->picture = nullptr;
    EXPECT_TRUE(compileBytes(scene, compiler).empty());
}

TEST(CompilerFailures, MoreDepthsThanTheFieldHoldsFailTheCompile)
{
    FGScene scene;
    scene.duration = 0.0f;
    FGNode* first = squareNode(scene);
    FGChar* shape = first->getContent();
    for (int i = 1; i < 65535; ++i)
        scene.addChild(new FGNode(shape));
    FGCompiler compiler;
    std::vector<uint8_t> bytes = compileBytes(scene, compiler);
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(compiler.tooManyObjects);
    SwfMovie movie = swfWalk(bytes);
    EXPECT_TRUE(movie.ok()) << movie.report();
    EXPECT_EQ(movie.placements.back().depth, 65535);
    scene.addChild(new FGNode(shape));
    FGCompiler again;
    EXPECT_TRUE(compileBytes(scene, again).empty());
    EXPECT_TRUE(again.tooManyObjects);
}

TEST(CompilerFailures, MoreCharactersThanIdsFailTheCompile)
{
    FGScene scene;
    scene.duration = 0.0f;
    for (int i = 0; i < 65535; ++i)
        squareNode(scene, nullptr, 10);
    FGCompiler compiler;
    EXPECT_FALSE(compileBytes(scene, compiler).empty());
    EXPECT_FALSE(compiler.tooManyObjects);
    EXPECT_EQ(scene.lib->getMaxId(), 65535);
    squareNode(scene, nullptr, 10);
    FGCompiler again;
    EXPECT_TRUE(compileBytes(scene, again).empty());
    EXPECT_TRUE(again.tooManyObjects);
}

// Past either limit the compile fails: the nodes that show in the last
// frame are counted first, and the frames stop at the one in which the
// nodes shown so far pass a limit. The nodes move with their parent in
// every frame.
TEST(CompilerFailures, ALimitPassedInAnyFrameFailsTheCompile)
{
    struct Case {
        char const* what;
        int nodes;
        bool buttons;  // each node a button with a face of its own: two ids a node
        bool lastHalf; // the nodes show until the end (else in the first half only)
    } const cases[] = {
        {"depths", 65536, false, true},
        {"ids", 32768, true, true},
        // Counted in the last frame they are not there: the first frame
        // passes the limit.
        {"depths, first half", 65536, false, false},
    };
    for (Case const& c : cases) {
        FGScene scene;
        scene.duration = 10.0f; // 120 frames
        FGNode* mover = new FGNode();
        mover->animatePositionPow(0.0f, Vec2(0.0f, 0.0f), 10.0f, Vec2(1000.0f, 0.0f), 1.0f);
        if (!c.lastHalf)
            mover->showBetween(0.0f, 5.0f);
        scene.addChild(mover);
        FGShape* shared = scene.newShape();
        shared->addRect(FGPoint(0, 0), FGPoint(10, 10));
        for (int i = 0; i < c.nodes; ++i) {
            FGNode* node = new FGNode();
            if (c.buttons) {
                FGShape* face = scene.newShape();
                face->addRect(FGPoint(0, 0), FGPoint(10, 10));
                node->getButton(&scene)->addRecord(face)->up = true;
            } else {
                node->setContent(shared);
            }
            mover->addChild(node);
        }
        FGCompiler compiler;
        EXPECT_TRUE(compileBytes(scene, compiler).empty()) << c.what;
        EXPECT_TRUE(compiler.tooManyObjects) << c.what;
    }
}

TEST(CompilerFailures, AStreamThatFailsFailsTheCompile)
{
    FGScene scene;
    FGNode* node = squareNode(scene);
    node->animateAlpha(0.0f, 0.0f, 3.0f, 1.0f);
    for (bool compress : {false, true}) {
        unsigned char buffer[40];
        ZBOutMemStream* fixed = new ZBOutMemStream(buffer, int(sizeof buffer));
        FGCompiler compiler;
        compiler.compress = compress;
        EXPECT_FALSE(compiler.compileToMemory(fixed, &scene)) << compress;
        EXPECT_NE(fixed, nullptr); // the caller's stream stays the caller's
        delete fixed;
    }
}

TEST(CompilerFailures, RunningOutOfMemoryFailsCleanly)
{
    struct Case {
        char const* what;
        void (*set)(FGCompiler&);
    } const cases[] = {
        {"plain", [](FGCompiler&) {}},
        {"compressed", [](FGCompiler& c) { c.compress = true; }},
        {"printable", [](FGCompiler& c) { c.printable = true; }},
        {"scripted",
         [](FGCompiler& c) {
             c.scripted = true;
             c.initData = ZBStringW(L"some data");
         }},
        {"export", [](FGCompiler& c) { c.exportSprites = true; }},
    };
    for (Case const& c : cases) {
        FGScene scene;
        elementScene(scene);
        FGNode* node = squareNode(scene);
        node->animatePositionPow(0.0f, Vec2(0.0f, 0.0f), 1.0f, Vec2(500.0f, 0.0f), 2.0f);
        squareNode(scene, node)->showBetween(0.25f, 0.5f);
        FGCompiler reference;
        c.set(reference);
        std::vector<uint8_t> expected = compileBytes(scene, reference);
        ASSERT_FALSE(expected.empty()) << c.what;
        // Every allocation in turn fails, until the compile needs none
        // that fails: a compile either fails or makes the same movie.
        bool succeeded = false;
        for (int allowed = 0; allowed < 5000 && !succeeded; ++allowed) {
            FGCompiler compiler;
            c.set(compiler);
            ZBOutMemStream* stream = nullptr;
            bool ok;
            {
                ZBAllocFailure limited(allowed);
                ok = compiler.compileToMemory(stream, &scene);
            }
            if (ok) {
                succeeded = true;
                EXPECT_EQ(std::vector<uint8_t>(stream->data, stream->data + stream->size), expected)
                    << c.what << " " << allowed;
            } else {
                EXPECT_EQ(stream, nullptr) << c.what << " " << allowed;
            }
            delete stream;
        }
        EXPECT_TRUE(succeeded) << c.what;
    }
}

TEST(CompilerStream, AFileTakesTheMovieTheMemoryWouldHold)
{
    // Enough animated squares that the movie passes the file's buffer many
    // times before its header is written over the placeholder.
    FGScene scene;
    for (int i = 0; i < 40; ++i) {
        FGNode* node = squareNode(scene, nullptr, 100 + i);
        node->animatePositionPow(0.0f, Vec2(0.0f, 0.0f), 2.0f, Vec2(float(30 * i), 500.0f), 2.0f);
    }
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    for (bool compress : {false, true}) {
        FGCompiler reference;
        reference.compress = compress;
        std::vector<uint8_t> expected = compileBytes(scene, reference);
        ASSERT_GT(expected.size(), compress ? 1000u : 8000u);

        std::string path = dir.file(compress ? "c.swf" : "p.swf");
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        bool ok;
        {
            ZBOutFileStream out(f);
            ASSERT_TRUE(out.write("prefix", 6)); // the movie follows what the stream held
            FGCompiler compiler;
            compiler.compress = compress;
            ok = compiler.compileToStream(out, &scene);
            EXPECT_TRUE(out.flush());
        }
        fclose(f);
        ASSERT_TRUE(ok) << compress;
        std::string written = dir.read(compress ? "c.swf" : "p.swf");
        ASSERT_EQ(written.substr(0, 6), "prefix");
        std::vector<uint8_t> movie(written.begin() + 6, written.end());
        EXPECT_EQ(movie, expected) << compress;
        SwfMovie walked = swfWalk(movie);
        EXPECT_TRUE(walked.ok()) << walked.report();
    }
}

TEST(CompilerStream, AStreamThatCannotGoBackOrTakeTheBytesFailsTheCompile)
{
    FGScene scene;
    FGNode* node = squareNode(scene);
    node->animateAlpha(0.0f, 0.0f, 3.0f, 1.0f);
    for (bool compress : {false, true}) {
        // Takes every byte but cannot write the header over its placeholder.
        CollectingOutStream forward;
        FGCompiler compiler;
        compiler.compress = compress;
        EXPECT_FALSE(compiler.compileToStream(forward, &scene)) << compress;
        EXPECT_GT(forward.bytes.size(), 8u) << compress;

        // A file that refuses the bytes.
        FILE* full = fopen("/dev/full", "wb");
        ASSERT_NE(full, nullptr);
        {
            ZBOutFileStream out(full);
            FGCompiler again;
            again.compress = compress;
            EXPECT_FALSE(again.compileToStream(out, &scene)) << compress;
        }
        fclose(full);
    }
}

TEST(CompilerFile, WritesTheMovieOrNothing)
{
    FGScene scene;
    squareNode(scene);
    ZBTempDir dir;
    ASSERT_TRUE(dir.ok());
    FGCompiler compiler;
    std::string path = dir.file("chart.swf");
    ASSERT_TRUE(compiler.compileToFile(ZBStringW(path.c_str()), &scene));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes;
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back(uint8_t(c));
    fclose(f);
    FGCompiler again;
    EXPECT_EQ(bytes, compileBytes(scene, again));

    std::string missing = dir.file("no/such/dir/chart.swf");
    EXPECT_FALSE(compiler.compileToFile(ZBStringW(missing.c_str()), &scene));
    EXPECT_EQ(fopen(missing.c_str(), "rb"), nullptr);
}

} // namespace
