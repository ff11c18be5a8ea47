// Test helpers of the predefined outline shapes: a shape made through the
// factory, its outline, its outlines and its text rectangle at a given
// size, and the round trip of its record.
#ifndef KLV_TESTS_CHART_ANNOTATIONS_PREDEF_SHAPE_FIXTURES_H
#define KLV_TESTS_CHART_ANNOTATIONS_PREDEF_SHAPE_FIXTURES_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "chart/annotations/annot.h"
#include "chart/annotations/annot_fixtures.h"
#include "chart/annotations/annot_shape_gen.h"
#include "io/memory_streams.h"
#include "scene/geometry.h"

typedef std::vector<std::pair<int, int>> Points;

// A new shape of the type code, made by the factory (null when it makes
// none or the kind is not an outline shape).
inline std::unique_ptr<FCAShapeGen> makeShape(int32_t type)
{
    FCAnnot* annot = fcCreateAnnot(nullptr, type, 1);
    if (annot && (type == kFCALine || !static_cast<FCAShape*>(annot)->isShapeGen())) {
        delete annot;
        annot = nullptr;
    }
    return std::unique_ptr<FCAShapeGen>(static_cast<FCAShapeGen*>(annot));
}

// The points of one outline.
inline Points pointsOf(ZBTArray<FGPoint> const& outline)
{
    Points points;
    for (int i = 0; i < outline.count; ++i)
        points.push_back({outline.data[i].x, outline.data[i].y});
    return points;
}

// The outline of a simple shape at w × h.
inline Points outlineOf(FCAShapeGen& shape, int32_t w, int32_t h)
{
    shape.size = FGPoint(w, h);
    ZBTArray<FGPoint> outline;
    outline.append(FGPoint(-1, -1)); // emptied by the shape
    shape.getSimpleShape(outline);
    return pointsOf(outline);
}

// Every outline of a shape at w × h, with its flag (true: filled).
inline std::vector<std::pair<Points, bool>> outlinesOf(FCAShapeGen& shape, int32_t w, int32_t h)
{
    shape.size = FGPoint(w, h);
    FCAOutlineList outlines;
    ZBTArray<bool> solid;
    shape.getOutlines(outlines, solid);
    std::vector<std::pair<Points, bool>> all;
    for (int k = 0; k < outlines.count; ++k)
        all.push_back({pointsOf(*outlines.data[k]), k < solid.count && solid.data[k]});
    FCAShapeGen::freeOutlines(outlines, solid);
    return all;
}

// The text rectangle at w × h with the line lw wide.
inline FGRect textRectOf(FCAShapeGen& shape, int32_t w, int32_t h, int32_t lw)
{
    shape.size = FGPoint(w, h);
    shape.line.width = lw;
    FGRect r;
    shape.getTextRect(r);
    return r;
}

// The same rectangle in box coordinates, before the inset (line width 0).
inline FGRect boxTextRect(FCAShapeGen& shape, int32_t w, int32_t h)
{
    FGRect r = textRectOf(shape, w, h, 0);
    return FGRect(r.xmin + w / 2, r.xmax + w / 2, r.ymin + h / 2, r.ymax + h / 2);
}

// The shape's typed entry read back through the factory gives the same
// type and bytes; with the shape's version word (at offset 8) set to 0 or
// 2 the entry is refused as malformed.
inline void expectRecordRoundTrip(FCAShapeGen const& shape)
{
    std::vector<unsigned char> bytes = typedEntryOf(shape);
    ZBInMemStream in(bytes.data(), int(bytes.size()));
    std::unique_ptr<FCAnnot> back(fcReadAnnot(nullptr, in));
    ASSERT_TRUE(back);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(back->type, shape.type);
    EXPECT_EQ(typedEntryOf(*back), bytes);

    for (uint32_t version : {0u, 2u}) {
        std::vector<unsigned char> bad = bytes;
        bad[8] = uint8_t(version);
        ZBInMemStream badIn(bad.data(), int(bad.size()));
        EXPECT_EQ(fcReadAnnot(nullptr, badIn), nullptr);
        EXPECT_EQ(badIn.getError(), kZBOSMalformed);
    }
}

#endif
