// Test helpers of the annotation classes: records as bytes, the outline of
// a drawn shape, and scenes compiled to movies that the SWF walker reads.
#ifndef KLV_TESTS_CHART_ANNOTATIONS_ANNOT_FIXTURES_H
#define KLV_TESTS_CHART_ANNOTATIONS_ANNOT_FIXTURES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "chart/annotations/annot.h"
#include "chart/annotations/selection/element_sel_rep.h"
#include "io/memory_streams.h"
#include "scene/compiler.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"
#include "support/stream_fixtures.h"
#include "support/swf_walker.h"

constexpr uint32_t kFloatOne = 0x3F800000;     // 1.0f
constexpr uint32_t kFloatOneHalf = 0x3FC00000; // 1.5f

// Printers of the scene's value types for failure messages.
inline std::ostream& operator<<(std::ostream& os, FGRect const& r)
{
    return os << "(" << r.xmin << ", " << r.xmax << ", " << r.ymin << ", " << r.ymax << ")";
}

inline std::ostream& operator<<(std::ostream& os, FGPoint const& p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}

// The bytes a record writer writes.
template <class Record>
std::vector<unsigned char> recordBytes(Record const& record)
{
    CollectingOutStream out;
    record.write(out);
    return out.bytes;
}

// The bytes of a typed annotation entry.
inline std::vector<unsigned char> typedEntryOf(FCAnnot const& annot)
{
    CollectingOutStream out;
    annot.writeTyped(out);
    return out.bytes;
}

// The FCAnnot record of a new annotation at (x, y) without anchors.
inline Bytes newAnnotRecord(int32_t x, int32_t y)
{
    Bytes b;
    b.le32(1).le32(uint32_t(x)).le32(uint32_t(y)).le32(2).le32(kFloatOne).le32(kFloatOneHalf).le32(0);
    return b;
}

// The points of a shape's outline: the start of every edge, then the end of
// the last one.
inline std::vector<std::pair<int, int>> outlinePoints(FGShape const& shape)
{
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < shape.edges.count; ++i)
        points.push_back({shape.edges.data[i].from.x, shape.edges.data[i].from.y});
    if (shape.edges.count > 0) {
        FGShapeEdge const& last = shape.edges.data[shape.edges.count - 1];
        points.push_back({last.to.x, last.to.y});
    }
    return points;
}

// The shape a node shows, or null.
inline FGShape* shapeOf(FGNode const* node)
{
    if (!node || !node->content || node->content->kind != FGChar::kShape)
        return nullptr;
    return static_cast<FGShape*>(node->content);
}

// Child i of a node, or null.
inline FGNode* childOf(FGNode const* node, int i)
{
    if (!node || i < 0 || i >= node->children.count)
        return nullptr;
    return node->children.data[i];
}

// One record of a selection outline: kinds 1 to 3 with their four values,
// kinds 4 and 5 with x, y of each point in turn.
struct OutlineRecord {
    int kind;
    int flags;
    int32_t width;
    std::vector<int32_t> values;

    bool operator==(OutlineRecord const& o) const
    {
        return kind == o.kind && flags == o.flags && width == o.width && values == o.values;
    }
};

inline std::ostream& operator<<(std::ostream& os, OutlineRecord const& r)
{
    os << "{kind " << r.kind << ", flags " << r.flags << ", width " << r.width << ":";
    for (int32_t v : r.values)
        os << " " << v;
    return os << "}";
}

// The records of an outline, decoded.
inline std::vector<OutlineRecord> outlineRecords(FCElementSelRep const& rep)
{
    std::vector<OutlineRecord> records;
    int i = 0;
    while (i < rep.records.count) {
        FCElementSelRep::Point const& head = rep.records.data[i];
        OutlineRecord r{FCElementSelRep::headerKind(head.x), FCElementSelRep::headerFlags(head.x), head.z, {}};
        int cells = head.y;
        if (cells < 0 || i + 1 + cells > rep.records.count) {
            ADD_FAILURE() << "record " << i << " runs past the cells";
            break;
        }
        FCElementSelRep::Point const* data = rep.records.data + i + 1;
        if (r.kind >= 1 && r.kind <= 3) {
            r.values = {data[0].x, data[0].y, data[0].z, data[1].x};
        } else {
            for (int k = 0; k < cells; ++k) {
                r.values.push_back(data[k].x);
                r.values.push_back(data[k].y);
            }
        }
        records.push_back(r);
        i += 1 + cells;
    }
    return records;
}

// The movie of the scene finished as a chart's build finishes it (its fill
// sides settled), read back by the SWF walker, which must accept it.
inline SwfMovie compileScene(FGScene& scene)
{
    scene.settleFills();
    FGCompiler compiler;
    ZBOutMemStream* stream = nullptr;
    bool compiled = compiler.compileToMemory(stream, &scene);
    EXPECT_TRUE(compiled);
    if (!compiled)
        return SwfMovie();
    std::vector<uint8_t> bytes(stream->data, stream->data + stream->size);
    delete stream;
    SwfMovie movie = swfWalk(bytes);
    EXPECT_TRUE(movie.ok()) << movie.report();
    return movie;
}

// The bounds of every shape the movie defines, in id order.
inline std::vector<SwfRect> shapeBounds(SwfMovie const& movie)
{
    std::vector<SwfRect> bounds;
    for (auto const& entry : movie.characters) {
        int code = entry.second.code;
        if (code == 2 || code == 22 || code == 32 || code == 83)
            bounds.push_back(entry.second.bounds);
    }
    return bounds;
}

inline bool sameRect(SwfRect const& r, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    return r.xmin == xmin && r.xmax == xmax && r.ymin == ymin && r.ymax == ymax;
}

// The number of defined shapes with exactly these bounds.
inline int shapesWithBounds(SwfMovie const& movie, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax)
{
    int n = 0;
    for (SwfRect const& r : shapeBounds(movie))
        n += sameRect(r, xmin, xmax, ymin, ymax) ? 1 : 0;
    return n;
}

#endif
