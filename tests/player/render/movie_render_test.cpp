// The renderer's movie entries: movies loaded from memory and files, frames
// rendered and written, and the project's compiled scenes rendered frame by
// frame against the scene renderer's picture of the same scene.
#include "player/render/scene_render.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "io/memory_streams.h"
#include "media/picture.h"
#include "media/picture_fixtures.h"
#include "player/model/player.h"
#include "player/raster/sw_draw.h"
#include "scene/bitmap.h"
#include "scene/compiler.h"
#include "scene/library.h"
#include "scene/movie_font.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "scene/text.h"
#include "support/scene_checks.h"
#include "support/swf_builder.h"
#include "support/swf_walker.h"
#include "support/temp_dir.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Owns a picture.
struct PictureHolder {
    ZBPicture* p;
    explicit PictureHolder(ZBPicture* picture) : p(picture) {}
    ~PictureHolder() { delete p; }
    PictureHolder(PictureHolder const&) = delete;
    PictureHolder& operator=(PictureHolder const&) = delete;
};

// The movie as bytes, checked by the SWF walker.
Bytes walked(SwfFileBuilder const& file, bool compressed = false)
{
    Bytes bytes = file.build(compressed);
    SwfMovie m = swfWalk(bytes);
    EXPECT_TRUE(m.ok()) << m.report();
    return bytes;
}

bool loadInto(FCRenderZlash& r, Bytes const& bytes)
{
    return r.loadMovie(bytes.data(), bytes.data() + 8, int32_t(bytes.size() - 8));
}

// A square shape of the side at the origin, solid (red, green, blue) on
// the inside (clockwise on the target, fill on the right).
SwfWriter squareShape(int id, int side, int red, int green, int blue)
{
    SwfWriter w;
    w.u16(uint32_t(id)).rect(0, side, 0, side).u8(1).u8(0).rgb(red, green, blue).u8(0).u8(0x10);
    w.styleChange(0x05, 0, 0, 0, 1, 0, 1, 0).line(side, 0).line(0, side).line(-side, 0).line(0, -side).shapeEnd();
    return w;
}

// PlaceObject2 of a character at a depth with a translation.
SwfWriter place(int id, int depth, int x, int y)
{
    return SwfWriter().u8(0x02 | 0x04).u16(uint32_t(depth)).u16(uint32_t(id)).matrix(x, y);
}

// ---------------------------------------------------------------------------
// A hand-made movie, pixels worked out by hand
// ---------------------------------------------------------------------------

// 1600 x 960 twips: at 1/16 pixel per twip 100 x 60 pixels. A sprite of
// two frames shows a red square, a button a blue one in its up state, a
// text one green glyph square and a shape a 2 x 2 bitmap.
Bytes handMadeMovie()
{
    SwfFileBuilder file;
    file.frame[1] = 1600;
    file.frame[3] = 960;
    file.frameCount = 2;
    file.tag(9, SwfWriter().rgb(255, 255, 255));
    file.tag(2, squareShape(1, 320, 255, 0, 0));
    file.tag(2, squareShape(2, 320, 0, 0, 255));
    // The bitmap: (pad, red, green, blue) per pixel, rows top first.
    Bytes pixels = {0, 255, 255, 0, 0, 0, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0};
    uLongf size = compressBound(uLong(pixels.size()));
    Bytes packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, pixels.data(), uLong(pixels.size()), 9), Z_OK);
    packed.resize(size);
    file.tag(20, SwfWriter().u16(50).u8(5).u16(2).u16(2).raw(packed));
    // A square filled with the bitmap, 160 twips a bitmap pixel.
    SwfWriter bitmapShape;
    bitmapShape.u16(3).rect(0, 320, 0, 320).u8(1).u8(0x41).u16(50).matrix(0, 0, 160 * 65536, 160 * 65536).u8(0);
    bitmapShape.u8(0x10).styleChange(0x05, 0, 0, 0, 1, 0, 1, 0);
    bitmapShape.line(320, 0).line(0, 320).line(-320, 0).line(0, -320).shapeEnd();
    file.tag(2, bitmapShape);
    // The font's glyph: a square of the em standing on the baseline.
    SwfWriter glyph;
    glyph.u8(0x10).styleChange(0x05, 0, -1024, 0, 1, 0, 1, 0);
    glyph.line(1024, 0).line(0, 1024).line(-1024, 0).line(0, -1024).shapeEnd();
    file.tag(10, SwfWriter().u16(40).u16(2).raw(glyph));
    // Font 40 at 320 twips, green, baseline 320; glyph 0 advancing 400.
    SwfWriter text;
    text.u16(30).rect(0, 320, 0, 320).matrix(0, 0).u8(1).u8(10);
    text.u8(0x8F).u16(40).rgb(0, 128, 0).u16(0).u16(320).u16(320);
    text.u8(1).ub(1, 0).sb(10, 400).align().u8(0);
    file.tag(11, text);
    SwfWriter button;
    button.u16(20).u8(0).u16(0).u8(0x01 | 0x08).u16(2).u16(1).matrix(0, 0).cxform({}, {}, true).u8(0);
    file.tag(34, button);
    // The sprite: its square at (160, 160), moved to (160, 320) in frame 1.
    SwfFileBuilder sprite;
    sprite.tag(26, place(1, 1, 160, 160)).showFrame();
    sprite.tag(26, SwfWriter().u8(0x01 | 0x04).u16(1).matrix(160, 320)).showFrame().end();
    file.tag(39, SwfWriter().u16(10).u16(2).raw(sprite.tags));
    file.tag(26, place(10, 1, 320, 0));
    file.tag(26, place(20, 2, 800, 160));
    file.tag(26, place(30, 3, 160, 640));
    file.tag(26, place(3, 4, 1120, 160));
    file.showFrame();
    file.tag(28, SwfWriter().u16(2)).showFrame().end();
    return file.build();
}

// The picture the hand-made movie shows: white, and the rectangles (pixels)
// in their colours.
struct Expected {
    int width;
    int height;
    ByteVec pixels;

    Expected(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 3, 255) {}
    void fill(int x0, int y0, int x1, int y1, ByteVec const& rgb)
    {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                memcpy(&pixels[(size_t(y) * size_t(width) + size_t(x)) * 3], rgb.data(), 3);
        }
    }
};

// Clears the pixels of the columns and rows given (inside the rectangle)
// in both: where the bitmap's texels meet, the texel a pixel takes depends
// on how its corner maps.
void blankSeams(ByteVec& a, ByteVec& b, int width, int x0, int y0, int x1, int y1, int seamX, int seamY)
{
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (x != seamX && y != seamY)
                continue;
            size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
            for (int k = 0; k < 3; ++k)
                a[at + size_t(k)] = b[at + size_t(k)] = 0;
        }
    }
}

// The first pixel where the two differ, as text; "" when they agree.
std::string firstDifference(ByteVec const& got, ByteVec const& want, int width)
{
    if (got.size() != want.size())
        return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            size_t pixel = i / 3;
            return "pixel (" + std::to_string(pixel % size_t(width)) + ", " + std::to_string(pixel / size_t(width))
                   + ") channel " + std::to_string(i % 3) + ": " + std::to_string(got[i]) + " for "
                   + std::to_string(want[i]);
        }
    }
    return "";
}

TEST(FCRenderZlashMovies, HandMadeMovieFrameByFrame)
{
    Bytes bytes = handMadeMovie();
    SwfMovie m = swfWalk(bytes);
    ASSERT_TRUE(m.ok()) << m.report();
    FCRenderZlash r;
    ASSERT_TRUE(loadInto(r, bytes));
    ASSERT_NE(r.player, nullptr);

    Expected frame0(100, 60);
    frame0.fill(30, 10, 50, 30, {255, 0, 0});  // the sprite's square
    frame0.fill(50, 10, 70, 30, {0, 0, 255});  // the button's up state
    frame0.fill(70, 10, 80, 20, {255, 255, 0}); // the bitmap, rows top first
    frame0.fill(80, 10, 90, 20, {0, 255, 255});
    frame0.fill(70, 20, 80, 30, {255, 0, 255});
    frame0.fill(80, 20, 90, 30, {0, 0, 0});
    frame0.fill(10, 40, 30, 60, {0, 128, 0});  // the glyph
    PictureHolder first(r.renderFramePicture(100, 60, 0));
    ASSERT_NE(first.p, nullptr);
    ByteVec got = picturePixels(first.p);
    blankSeams(got, frame0.pixels, 100, 70, 10, 90, 30, 80, 20);
    EXPECT_EQ(firstDifference(got, frame0.pixels, 100), "");

    // Frame 1: the button is gone and the sprite has moved its square on.
    Expected frame1(100, 60);
    frame1.fill(30, 20, 50, 40, {255, 0, 0});
    frame1.fill(70, 10, 80, 20, {255, 255, 0});
    frame1.fill(80, 10, 90, 20, {0, 255, 255});
    frame1.fill(70, 20, 80, 30, {255, 0, 255});
    frame1.fill(80, 20, 90, 30, {0, 0, 0});
    frame1.fill(10, 40, 30, 60, {0, 128, 0});
    PictureHolder second(r.renderFramePicture(100, 60, 1));
    ASSERT_NE(second.p, nullptr);
    got = picturePixels(second.p);
    blankSeams(got, frame1.pixels, 100, 70, 10, 90, 30, 80, 20);
    EXPECT_EQ(firstDifference(got, frame1.pixels, 100), "");

    // Back to frame 0: the timeline replays from its start.
    PictureHolder again(r.renderFramePicture(100, 60, 0));
    ASSERT_NE(again.p, nullptr);
    got = picturePixels(again.p);
    blankSeams(got, frame0.pixels, 100, 70, 10, 90, 30, 80, 20);
    EXPECT_EQ(firstDifference(got, frame0.pixels, 100), "");
}

// ---------------------------------------------------------------------------
// A morph against plain shapes of its two ends
// ---------------------------------------------------------------------------

// Two outlines as the movie writer draws a framed box: an opaque strip on
// the left (fill 1) and a translucent body beside it (fill 2), parted by a
// record that resets the pen and all styles. Each outline runs down its
// left side first, with its fill on the FillStyle0 side. The strip is 23
// twips wide, so the seam at x0 + 23 cuts a pixel at 1/16 pixel per twip.
struct FramedBox {
    int x0, y0, x1, y1;
};

// The records of the box after the index widths, 2 fill bits and 1 line
// bit; endShape writes them as a morph's end edges: moves only, the
// parting record a move to the origin as well, so that the records pair.
SwfWriter framedBoxEdges(FramedBox const& b, bool endShape)
{
    int const seam = b.x0 + 23;
    int const parts[2][3] = {{b.x0, seam, 1}, {seam, b.x1, 2}};
    SwfWriter w;
    w.u8(endShape ? 0x00 : 0x21);
    for (int k = 0; k < 2; ++k) {
        int const left = parts[k][0], right = parts[k][1];
        if (endShape) {
            if (k > 0)
                w.moveTo(0, 0);
            w.moveTo(left, b.y0);
        } else {
            if (k > 0)
                w.styleChange(0x0F, 0, 0, 0, 0, 0, 2, 1, 2);
            w.styleChange(0x03, left, b.y0, parts[k][2], 0, 0, 2, 1);
        }
        w.line(0, b.y1 - b.y0).line(right - left, 0).line(0, b.y0 - b.y1).line(left - right, 0);
    }
    return w.shapeEnd();
}

// The fills of the box: an opaque dark strip, the body's colour given.
struct BoxColours {
    int body[4];
};

BoxColours const kStartColours = {{255, 0, 0, 128}};
BoxColours const kEndColours = {{0, 64, 255, 192}};

// A movie of 640 x 480 twips on a pale background with one frame per
// placement.
SwfFileBuilder paleMovie(int frames)
{
    SwfFileBuilder file;
    file.frame[1] = 640;
    file.frame[3] = 480;
    file.frameCount = frames;
    file.tag(9, SwfWriter().rgb(230, 240, 200));
    return file;
}

// The box as a plain DefineShape3 of id 1 at depth 1.
Bytes plainBoxMovie(FramedBox const& b, BoxColours const& c)
{
    SwfFileBuilder file = paleMovie(1);
    SwfWriter shape;
    shape.u16(1).rect(b.x0, b.x1, b.y0, b.y1).u8(2);
    shape.u8(0).rgb(20, 20, 40, 255, true).u8(0).rgb(c.body[0], c.body[1], c.body[2], c.body[3], true).u8(0);
    shape.raw(framedBoxEdges(b, false));
    file.tag(32, shape);
    file.tag(26, place(1, 1, 0, 0)).showFrame().end();
    return walked(file);
}

// A morph of id 9 from the start box to the end box, placed at ratio 0,
// then moved to each of the ratios given, one frame each.
Bytes morphBoxMovie(FramedBox const& from, FramedBox const& to, std::vector<int> const& ratios)
{
    SwfFileBuilder file = paleMovie(int(ratios.size()) + 1);
    SwfWriter styles;
    styles.u8(2).u8(0).rgb(20, 20, 40, 255, true).rgb(20, 20, 40, 255, true).u8(0);
    BoxColours const& s = kStartColours;
    BoxColours const& e = kEndColours;
    styles.rgb(s.body[0], s.body[1], s.body[2], s.body[3], true).rgb(e.body[0], e.body[1], e.body[2], e.body[3], true);
    styles.u8(0);
    SwfWriter startEdges = framedBoxEdges(from, false);
    SwfWriter morph;
    morph.u16(9).rect(from.x0, from.x1, from.y0, from.y1).rect(to.x0, to.x1, to.y0, to.y1);
    morph.u32(uint32_t(styles.bytes.size() + startEdges.bytes.size()));
    morph.raw(styles).raw(startEdges).raw(framedBoxEdges(to, true));
    file.tag(46, morph);
    file.tag(26, SwfWriter().u8(0x02 | 0x04 | 0x10).u16(1).u16(9).matrix(0, 0).u16(0)).showFrame();
    for (int ratio : ratios)
        file.tag(26, SwfWriter().u8(0x01 | 0x10).u16(1).u16(uint32_t(ratio))).showFrame();
    file.end();
    return walked(file);
}

ByteVec framePixels(Bytes const& movie, int frame)
{
    FCRenderZlash r;
    EXPECT_TRUE(loadInto(r, movie));
    PictureHolder picture(r.renderFramePicture(40, 30, frame));
    EXPECT_NE(picture.p, nullptr);
    return picturePixels(picture.p);
}

TEST(FCRenderZlashMovies, MorphEndsDrawAsTheirPlainShapes)
{
    // The end box is taller and wider; its seam cuts a pixel too.
    FramedBox const from = {83, 331, 261, 397};
    FramedBox const to = {83, 37, 405, 397};
    ByteVec const start = framePixels(plainBoxMovie(from, kStartColours), 0);
    ByteVec const end = framePixels(plainBoxMovie(to, kEndColours), 0);
    ASSERT_NE(start, end);
    Bytes movie = morphBoxMovie(from, to, {65535, 32768, 0, 65535});
    EXPECT_EQ(firstDifference(framePixels(movie, 0), start, 40), "") << "ratio 0";
    EXPECT_EQ(firstDifference(framePixels(movie, 1), end, 40), "") << "ratio 65535";
    EXPECT_EQ(firstDifference(framePixels(movie, 3), start, 40), "") << "back to ratio 0";
    EXPECT_EQ(firstDifference(framePixels(movie, 4), end, 40), "") << "ratio 65535 again";
}

TEST(FCRenderZlashMovies, EntriesWithoutAMovie)
{
    Bytes bytes = handMadeMovie();
    FCRenderZlash r;
    EXPECT_EQ(r.renderFrame(10, 10, 0), nullptr);
    EXPECT_FALSE(r.loadMovie(bytes.data(), nullptr, 10));
    EXPECT_FALSE(r.loadMovie(bytes.data(), bytes.data() + 8, 0));
    EXPECT_EQ(r.player, nullptr);
    ASSERT_TRUE(loadInto(r, bytes));
    EXPECT_EQ(r.renderFrame(0, 10, 0), nullptr);
    EXPECT_EQ(r.renderFrame(10, 0, 0), nullptr);
    EXPECT_NE(r.renderFrame(10, 6, 0), nullptr);
    // A failing load leaves no player behind.
    Bytes broken = bytes;
    broken[0] = 'X';
    EXPECT_FALSE(loadInto(r, broken));
    EXPECT_EQ(r.player, nullptr);
    EXPECT_EQ(r.drawer, nullptr);
    EXPECT_EQ(r.renderFrame(10, 6, 0), nullptr);
    EXPECT_EQ(FCRenderZlash::renderMovie(broken.data(), broken.data() + 8, int32_t(broken.size() - 8), 10, 6, 0),
              nullptr);
}

TEST(FCRenderZlashMovies, ConveniencesFromMemoryAndFiles)
{
    Bytes bytes = handMadeMovie();
    FCRenderZlash r;
    ASSERT_TRUE(loadInto(r, bytes));
    PictureHolder direct(r.renderFramePicture(50, 30, 0));
    ASSERT_NE(direct.p, nullptr);
    ByteVec want = picturePixels(direct.p);

    PictureHolder fromMemory(
        FCRenderZlash::renderMovie(bytes.data(), bytes.data() + 8, int32_t(bytes.size() - 8), 50, 30, 0));
    ASSERT_NE(fromMemory.p, nullptr);
    EXPECT_EQ(picturePixels(fromMemory.p), want);

    ZBTempDir dir;
    std::string path = dir.file("movie.swf");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    PictureHolder fromFile(FCRenderZlash::renderMovieFile(ZBStringW(path.c_str()), 50, 30, 0));
    ASSERT_NE(fromFile.p, nullptr);
    EXPECT_EQ(picturePixels(fromFile.p), want);
    EXPECT_EQ(FCRenderZlash::renderMovieFile(ZBStringW(dir.file("none.swf").c_str()), 50, 30, 0), nullptr);
    FCRenderZlash f;
    EXPECT_FALSE(f.loadMovieFile(ZBStringW(dir.file("none.swf").c_str())));
    EXPECT_EQ(f.player, nullptr);
}

std::string fileBytes(std::string const& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(FCRenderZlashMovies, WritePPMOnlyAtTheFramesSize)
{
    // 800 x 600 twips: 40 x 30 pixels.
    SwfFileBuilder file;
    file.frame[1] = 800;
    file.frame[3] = 600;
    file.tag(9, SwfWriter().rgb(255, 255, 255)).tag(2, squareShape(1, 320, 10, 20, 30));
    file.tag(26, place(1, 1, 160, 160)).showFrame().end();
    Bytes bytes = walked(file);
    ZBTempDir dir;
    FCRenderZlash r;
    ASSERT_TRUE(loadInto(r, bytes));
    PictureHolder picture(r.renderFramePicture(40, 30, 0));
    ASSERT_NE(picture.p, nullptr);
    ByteVec pixels = picturePixels(picture.p);
    ASSERT_TRUE(r.writePPM(ZBStringW(dir.file("a.ppm").c_str())));
    std::string written = fileBytes(dir.file("a.ppm"));
    EXPECT_EQ(written, "P6\n40 30\n255\n" + std::string(pixels.begin(), pixels.end()));
    EXPECT_EQ(pixels[(size_t(10) * 40 + 10) * 3], 10);

    // After a 20 x 15 render the frame's rows are not there: no file.
    ASSERT_NE(r.renderFrame(20, 15, 0), nullptr);
    EXPECT_FALSE(r.writePPM(ZBStringW(dir.file("b.ppm").c_str())));
    EXPECT_EQ(fopen(dir.file("b.ppm").c_str(), "rb"), nullptr);
    // Oversampled at the frame's size: the reduced rows.
    r.release();
    r.oversample = 1;
    ASSERT_TRUE(loadInto(r, bytes));
    ASSERT_NE(r.renderFrame(40, 30, 0), nullptr);
    ASSERT_TRUE(r.writePPM(ZBStringW(dir.file("c.ppm").c_str())));
    EXPECT_EQ(fileBytes(dir.file("c.ppm")).size(), 13u + 40u * 30u * 3u);
}

// ---------------------------------------------------------------------------
// Compiled scenes read back, against the scene renderer
// ---------------------------------------------------------------------------

// The scene's nodes: whole-twip translations nested, alpha 0.5, solid and
// gradient fills on even-twip boxes, lines, curves, a text of a font with
// an outline set by hand, and a lossless RGB picture fill.
struct ExactScene {
    FGScene scene;

    ExactScene()
    {
        scene.width = 3200;
        scene.height = 2400;
        unsigned char const bg[4] = {250, 245, 240, 255};
        memcpy(scene.background, bg, 4);
        scene.duration = 1.0f;
        // The picture first: clearing the library makes its bitmap
        // character.
        ZBPicture* p = ZBPicture::create(kZBPictureRGB, 4, 3);
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 4; ++j) {
                unsigned char* px = p->row(i) + 3 * j;
                px[0] = uint8_t(40 * i + 20);
                px[1] = uint8_t(50 * j + 10);
                px[2] = uint8_t(90 + 30 * i - 10 * j);
            }
        }
        FGPicture* picture = scene.lib->pictures.addPicture(p);
        EXPECT_NE(picture, nullptr);
        if (picture)
            picture->useJPEG = 0;
        scene.lib->clearKeepFonts();

        FGNode* outer = node(nullptr, FGMatrix(1, 1, 0, 0, 320, 160));
        FGShape* a = shapeOf(outer);
        int red = solid(a, 220, 30, 40, 255);
        FGLineStyle line;
        line.width = 32;
        line.red = 20;
        line.green = 20;
        line.blue = 90;
        line.alpha = 255;
        EXPECT_TRUE(a->lineStyles.append(line));
        rect(a, 0, 0, 640, 480, red, 1);

        FGNode* inner = node(outer, FGMatrix(1, 1, 0, 0, 16, 32));
        inner->alpha.value = 0.5f;
        FGShape* b = shapeOf(inner);
        int blue = solid(b, 0, 60, 200, 255);
        rect(b, 160, 160, 800, 640, blue, 0);
        b->penFill0 = 0;
        b->penFill1 = blue;
        b->penLine = 0;
        b->addCurve(FGPoint(960, 160), FGPoint(1280, 320), FGPoint(960, 640));
        b->addLine(FGPoint(960, 640), FGPoint(960, 160));

        FGNode* g = node(nullptr, FGMatrix(1, 1, 0, 0, 0, 1600));
        FGShape* gs = shapeOf(g);
        FGFillStyle linear;
        linear.type = FGFillStyle::kLinearGradient;
        linear.gradient.count = 3;
        linear.gradient.stops[0] = {0, 255, 0, 0, 255};
        linear.gradient.stops[1] = {128, 0, 255, 0, 255};
        linear.gradient.stops[2] = {255, 0, 0, 255, 255};
        // 1280 / 32768 and 640 / 32768: exact in 16.16.
        linear.matrix = FGMatrix(0.0390625f, 0.01953125f, 0, 0, 640, 320);
        EXPECT_TRUE(gs->fillStyles.append(linear));
        rect(gs, 0, 0, 1280, 640, 1, 0);
        FGFillStyle radial = linear;
        radial.type = FGFillStyle::kRadialGradient;
        radial.matrix = FGMatrix(0.0390625f, 0.0390625f, 0, 0, 2000, 320);
        EXPECT_TRUE(gs->fillStyles.append(radial));
        rect(gs, 1400, 0, 2600, 640, 2, 0);

        FGFont* font = scene.lib->newFont();
        FGText* text = scene.newText();
        unsigned char const ink[4] = {10, 90, 30, 255};
        EXPECT_EQ(text->addElement(160, 1440, font, 320, ink, ZBStringW(L"AA"), false), 0);
        FGFont::Glyph* glyph = font->getGlyphRecord('A');
        EXPECT_NE(glyph, nullptr);
        glyph->outline = new FGShape();
        rect(glyph->outline, 0, -768, 512, 0, 1, 0);
        glyph->advance = 768;
        FGNode* t = new FGNode(text);
        scene.addChild(t);

        FGNode* pictureNode = node(nullptr, FGMatrix(1, 1, 0, 0, 2240, 160));
        FGShape* ps = shapeOf(pictureNode);
        FGFillStyle fill;
        fill.type = FGFillStyle::kClippedBitmap;
        fill.bitmap = picture ? picture->index : 0;
        fill.matrix = FGMatrix(160, -160, 0, 0, 0, 480);
        EXPECT_TRUE(ps->fillStyles.append(fill));
        rect(ps, 0, 0, 640, 480, 1, 0);
    }

    FGNode* node(FGNode* parent, FGMatrix const& m)
    {
        FGNode* n = new FGNode();
        if (parent)
            parent->addChild(n);
        else
            scene.addChild(n);
        n->setMatrix(m);
        EXPECT_NE(n->getShape(&scene), nullptr);
        return n;
    }
    static FGShape* shapeOf(FGNode* n) { return static_cast<FGShape*>(n->content); }
    static int solid(FGShape* s, int r, int g, int b, int a)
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
    // A rectangle clockwise on the target, its inside on side 1.
    static void rect(FGShape* s, int x0, int y0, int x1, int y1, int fill, int line)
    {
        FGPoint const p[5] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (int i = 0; i < 4; ++i) {
            FGShapeEdge e;
            e.isStraight = true;
            e.newPath = i == 0;
            e.from = p[i];
            e.to = p[i + 1];
            e.control = p[i + 1];
            e.fill0 = 0;
            e.fill1 = fill;
            e.line = line;
            EXPECT_TRUE(s->edges.append(e));
        }
    }
};

Bytes compiled(FGScene& scene, bool compress)
{
    FGCompiler compiler;
    compiler.compress = compress;
    ZBOutMemStream* stream = nullptr;
    EXPECT_TRUE(compiler.compileToMemory(stream, &scene));
    if (!stream)
        return Bytes();
    Bytes bytes(stream->data, stream->data + stream->size);
    delete stream;
    return bytes;
}

TEST(FCRenderZlashMovies, CompiledSceneEqualsTheScenesPicture)
{
    for (bool compress : {false, true}) {
        ExactScene s;
        EXPECT_EQ(visibleUnderHidden(s.scene.root), "");
        Bytes bytes = compiled(s.scene, compress);
        ASSERT_FALSE(bytes.empty());
        SwfMovie m = swfWalk(bytes);
        ASSERT_TRUE(m.ok()) << m.report();
        EXPECT_EQ(m.compressed, compress);
        EXPECT_GT(m.countTags(11) + m.countTags(33), 0);
        EXPECT_GT(m.countTags(20) + m.countTags(36), 0);

        // 1/16 pixel per twip.
        int width = s.scene.width / 16;
        int height = s.scene.height / 16;
        FCRenderZlash movie;
        ASSERT_TRUE(loadInto(movie, bytes)) << compress;
        PictureHolder fromMovie(movie.renderFramePicture(width, height, 0));
        ASSERT_NE(fromMovie.p, nullptr);
        FCRenderZlash direct;
        PictureHolder fromScene(direct.renderPicture(&s.scene, width, height));
        ASSERT_NE(fromScene.p, nullptr);
        ByteVec got = picturePixels(fromMovie.p);
        ByteVec want = picturePixels(fromScene.p);
        EXPECT_EQ(firstDifference(got, want, width), "") << (compress ? "CWS" : "FWS");
        // The scene is not blank where its parts lie.
        EXPECT_NE(want[(size_t(20) * size_t(width) + 30) * 3], 250);
    }
}

} // namespace
