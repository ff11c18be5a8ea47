// Test helper: a movie built by hand with the tests' SWF builder that holds
// every definition tag of the published format the movie reader knows
// (fonts and font information, texts, buttons and their colour transform,
// lossless bitmaps, the JPEG bitmaps with shared tables, morph shapes),
// each placed on the stage, for the reader's tests, the renderer's and the
// fuzz seeds.
//
//   std::vector<uint8_t> movie = swfEveryDefinitionMovie(jpeg);
//
// jpeg: a baseline JPEG of 8 x 8 pixels or more (the caller makes it with
// whatever encoder it has); it is used whole and split into tables and an
// abbreviated image. The characters: shape 1, fonts 10 and 11, texts 12
// and 13, buttons 14 and 15, lossless bitmaps 16 and 17, JPEG bitmaps 18
// (DefineBits), 19 (DefineBitsJPEG2) and 20 (DefineBitsJPEG3), morph 21,
// and shapes 30 to 34 filled with the bitmaps 16 to 20. Two frames on a
// stage of 4000 x 3000 twips; frame 1 changes the morph's ratio.
#ifndef KLV_TESTS_SUPPORT_SWF_DEFINITIONS_H
#define KLV_TESTS_SUPPORT_SWF_DEFINITIONS_H

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "support/swf_builder.h"

// Splits a JPEG into a tables-only datastream (SOI, its DQT and DHT
// segments, EOI) and the abbreviated image (everything else). False when
// the segments cannot be walked up to the scan.
inline bool swfSplitJPEG(std::vector<uint8_t> const& jpeg, std::vector<uint8_t>& tables,
                         std::vector<uint8_t>& image)
{
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return false;
    tables = {0xFF, 0xD8};
    image = {0xFF, 0xD8};
    size_t i = 2;
    while (i + 4 <= jpeg.size()) {
        if (jpeg[i] != 0xFF)
            return false;
        int marker = jpeg[i + 1];
        if (marker == 0xDA) {
            image.insert(image.end(), jpeg.begin() + long(i), jpeg.end());
            tables.push_back(0xFF);
            tables.push_back(0xD9);
            return true;
        }
        size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (i + 2 + length > jpeg.size())
            return false;
        std::vector<uint8_t>& to = marker == 0xDB || marker == 0xC4 ? tables : image;
        to.insert(to.end(), jpeg.begin() + long(i), jpeg.begin() + long(i + 2 + length));
        i += 2 + length;
    }
    return false;
}

inline std::vector<uint8_t> swfZlib(std::vector<uint8_t> const& plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, plain.data(), uLong(plain.size()), 9) != Z_OK)
        return std::vector<uint8_t>();
    packed.resize(size);
    return packed;
}

// A glyph outline in em units: a square standing on the baseline.
inline SwfWriter swfGlyphSquare(int size)
{
    SwfWriter w;
    w.u8(0x10).styleChange(0x05, 0, -size, 0, 1, 0, 1, 0);
    return w.line(size, 0).line(0, size).line(-size, 0).line(0, -size).shapeEnd();
}

// A DefineShape body: a square of the side filled with style 1 of the
// fill given as bytes (type byte first).
inline SwfWriter swfFilledSquare(int id, int side, SwfWriter const& fill)
{
    SwfWriter w;
    w.u16(uint32_t(id)).rect(0, side, 0, side).u8(1).raw(fill).u8(0).u8(0x10);
    w.styleChange(0x05, 0, 0, 0, 1, 0, 1, 0).line(side, 0).line(0, side).line(-side, 0).line(0, -side).shapeEnd();
    return w;
}

inline std::vector<uint8_t> swfEveryDefinitionMovie(std::vector<uint8_t> const& jpeg, bool compressed = false)
{
    SwfFileBuilder f;
    f.frame[1] = 4000;
    f.frame[3] = 3000;
    f.frameCount = 2;
    f.tag(9, SwfWriter().rgb(240, 240, 240));
    f.tag(2, swfFilledSquare(1, 400, SwfWriter().u8(0).rgb(200, 0, 0)));

    // DefineFont with DefineFontInfo; DefineFont2 (32-bit offsets) with
    // DefineFontInfo2.
    SwfWriter g0 = swfGlyphSquare(1024), g1 = swfGlyphSquare(512);
    f.tag(10, SwfWriter().u16(10).u16(4).u16(4 + uint32_t(g0.bytes.size())).raw(g0).raw(g1));
    f.tag(13, SwfWriter().u16(10).u8(4).u8('S').u8('a').u8('n').u8('s').u8(0x02).u8('A').u8('B'));
    SwfWriter font2;
    font2.u16(11).u8(0x08 | 0x04).u8(1).u8(1).u8('M').u16(2);
    font2.u32(12).u32(12 + uint32_t(g0.bytes.size())).u32(12 + uint32_t(g0.bytes.size() + g1.bytes.size()));
    font2.raw(g0).raw(g1).u16('C').u16(0x263A);
    f.tag(48, font2);
    f.tag(62, SwfWriter().u16(11).u8(0).u8(0x01).u8(1).u16('C').u16(0x263A));

    // DefineText with font 10; DefineText2 with font 11 and alpha.
    SwfWriter text;
    text.u16(12).rect(0, 1000, -300, 0).matrix(0, 0).u8(1).u8(10);
    text.u8(0x8F).u16(10).rgb(0, 90, 0).u16(0).u16(0).u16(300);
    text.u8(2).ub(1, 0).sb(10, 320).ub(1, 1).sb(10, 320).align().u8(0);
    f.tag(11, text);
    SwfWriter text2;
    text2.u16(13).rect(0, 1000, -300, 0).matrix(0, 0, 65536, 65536, 0, 6553).u8(1).u8(10);
    text2.u8(0x8C).u16(11).rgb(0, 0, 120, 160, true).u16(400);
    text2.u8(2).ub(1, 1).sb(10, 420).ub(1, 0).sb(10, 420).align().u8(0);
    f.tag(33, text2);

    // DefineButton with a colour transform of its own; DefineButton2 with
    // two conditions.
    SwfWriter button;
    button.u16(14).u8(0x01 | 0x08).u16(1).u16(1).matrix(0, 0).u8(0x02 | 0x04).u16(1).u16(2).matrix(40, 40).u8(0);
    button.action(0x07).u8(0);
    f.tag(7, button);
    f.tag(23, SwfWriter().u16(14).cxform({256, 128, 256}, {0, 20, 0}, false));
    SwfWriter records;
    records.u8(0x0F).u16(1).u16(1).matrix(0, 0, 32768, 32768).cxform({128, 256, 256, 256}, {}, true).u8(0);
    SwfWriter cond;
    cond.u16(0x0001).action(0x06).u8(0);
    SwfWriter button2;
    button2.u16(15).u8(0).u16(uint32_t(2 + records.bytes.size())).raw(records);
    button2.u16(uint32_t(2 + cond.bytes.size())).raw(cond).u16(0).u16(0x0008).action(0x81, {0, 0}).u8(0);
    f.tag(34, button2);

    // Lossless bitmaps: a 3 x 2 palette image, a 2 x 2 one with alpha.
    std::vector<uint8_t> palette = {255, 0, 0, 0, 0, 255, 0, 1, 1, 0xEE, 1, 0, 1, 0xEE};
    f.tag(20, SwfWriter().u16(16).u8(3).u16(3).u16(2).u8(1).raw(swfZlib(palette)));
    std::vector<uint8_t> argb = {255, 255, 0, 0, 128, 0, 128, 0, 255, 0, 0, 255, 0, 0, 0, 0};
    f.tag(36, SwfWriter().u16(17).u8(5).u16(2).u16(2).raw(swfZlib(argb)));

    // JPEG bitmaps: shared tables, a self-contained image, one with alpha.
    std::vector<uint8_t> tables, abbreviated;
    if (swfSplitJPEG(jpeg, tables, abbreviated)) {
        f.tag(8, tables);
        f.tag(6, SwfWriter().u16(18).raw(abbreviated));
    }
    f.tag(21, SwfWriter().u16(19).raw(jpeg));
    int jw = 0, jh = 0;
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jh = jpeg[i + 5] << 8 | jpeg[i + 6];
            jw = jpeg[i + 7] << 8 | jpeg[i + 8];
            break;
        }
    }
    std::vector<uint8_t> alpha(size_t(jw) * size_t(jh));
    for (size_t k = 0; k < alpha.size(); ++k)
        alpha[k] = uint8_t(k * 7);
    f.tag(35, SwfWriter().u16(20).u32(uint32_t(jpeg.size())).raw(jpeg).raw(swfZlib(alpha)));

    // A morph from a red square to a wider blue one, its line thickening;
    // both outlines run clockwise on the screen, their fills on the
    // FillStyle1 side (inside).
    SwfWriter fills;
    fills.u8(2).u8(0).rgb(255, 0, 0, 255, true).rgb(0, 0, 255, 128, true);
    fills.u8(0x10).matrix(0, 0, 65536 / 16, 65536 / 16).matrix(200, 0, 65536 / 8, 65536 / 16).u8(2);
    fills.u8(0).rgb(0, 0, 0, 255, true).u8(0).rgb(0, 0, 0, 255, true);
    fills.u8(255).rgb(255, 255, 255, 255, true).u8(255).rgb(255, 255, 0, 255, true);
    SwfWriter lines;
    lines.u8(1).u16(20).u16(60).rgb(0, 0, 0, 255, true).rgb(0, 0, 0, 255, true);
    SwfWriter start;
    start.u8(0x21).styleChange(0x0D, 0, 0, 0, 1, 1, 2, 1).line(400, 0).line(0, 400).line(-400, 0).line(0, -400);
    start.styleChange(0x05, 100, 100, 0, 2, 0, 2, 1).line(100, 0).curve(50, 50, -50, 50).line(-100, -100).shapeEnd();
    SwfWriter end;
    end.u8(0x00).moveTo(0, 0).line(800, 0).line(0, 400).line(-800, 0).line(0, -400);
    end.moveTo(300, 100).curve(50, 0, 50, 0).curve(50, 50, -50, 50).line(-100, -100).shapeEnd();
    SwfWriter after;
    after.raw(fills).raw(lines).raw(start);
    SwfWriter morph;
    morph.u16(21).rect(0, 400, 0, 400).rect(0, 800, 0, 400).u32(uint32_t(after.bytes.size())).raw(after).raw(end);
    f.tag(46, morph);

    // Squares filled with each bitmap: 20 twips a texel.
    for (int b = 0; b < 5; ++b) {
        SwfWriter fill;
        fill.u8(b % 2 ? 0x40 : 0x41).u16(uint32_t(16 + b)).matrix(0, 0, 20 * 65536, 20 * 65536);
        f.tag(32, swfFilledSquare(30 + b, 300, fill));
    }

    int depth = 1;
    auto place = [&](int id, int x, int y) {
        f.tag(26, SwfWriter().u8(0x02 | 0x04).u16(uint32_t(depth++)).u16(uint32_t(id)).matrix(x, y));
    };
    place(1, 100, 100);
    place(12, 100, 1000);
    place(13, 100, 1500);
    place(14, 1200, 100);
    place(15, 1800, 100);
    for (int b = 0; b < 5; ++b)
        place(30 + b, 100 + 400 * b, 2000);
    f.tag(26, SwfWriter().u8(0x02 | 0x04 | 0x10).u16(uint32_t(depth)).u16(21).matrix(2400, 600).u16(0));
    f.showFrame();
    f.tag(26, SwfWriter().u8(0x01 | 0x10).u16(uint32_t(depth)).u16(32768)).showFrame().end();
    return f.build(compressed);
}

#endif
