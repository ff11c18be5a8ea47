/*
 * Checks how a connector between two points is routed, outlined, given its ends, recorded for
 * selection, stored and compiled into a movie. Some tests call fcAddConnectorEnd or FCAnnotConnect
 * directly; the others go through FCALine, whose connect member holds routing, ends and line
 * style, and whose start and end are relative to its position. Where something is to be drawn, the
 * connector is prepared or the line realized first, then the node is made and its outline compared
 * point by point. Selection data gathers in the rep handed to the same call. The record tests
 * compare hand-built bytes with what a line writes and reads.
 */
#include "chart/annotations/annot_connect.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "chart/annotations/annot_connector.h"
#include "chart/annotations/annot_fixtures.h"
#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/styles/color_xform.h"

namespace {

// The x, y pairs of an outline in drawing order, in twips. A closed outline repeats its first
// point at the end; an end drawn alone is an open run from one shaft edge to the other.
typedef std::vector<std::pair<int, int>> Points;

// The outline of one end of a line of the width from P to Q, drawn alone.
Points endOutline(int32_t kind, int32_t lengthIndex, int32_t widthIndex, FGPoint from, FGPoint to, int32_t width)
{
    // fcAddConnectorEnd appends to the shape it is given, so a fresh one keeps the result to this
    // end's own points. A kind that draws nothing leaves it empty.
    FGShape shape;
    fcAddConnectorEnd(kind, lengthIndex, widthIndex, from, to, width, shape);
    return outlinePoints(shape);
}

// True when every point of wanted occurs in points, in the same order.
bool inOrder(Points const& points, Points const& wanted)
{
    // k counts the wanted points found so far, and each drawn point can match one of them at most.
    // Points in between are skipped, which lets a test name the corners of a curve without its
    // intermediate points. An empty wanted list gives true.
    size_t k = 0;
    for (auto const& p : points) {
        // The size test has to come first: once the last wanted point is found, k equals the size
        // and wanted[k] would read past the end.
        if (k < wanted.size() && p == wanted[k])
            ++k;
    }
    return k == wanted.size();
}

// The node of a connector from F to T, and its outline.
struct Drawn {
    // The scene the node is made in. The destructor's body runs before members are destroyed, so
    // the node is deleted while this scene still exists.
    FGScene scene;
    FGNode* node = nullptr;

    // Drawn owns the node, so a copy would delete it twice; the tests create one per case and
    // don't copy it. A node that was not made is null, which delete accepts.
    ~Drawn() { delete node; }
    FGShape* shape() const { return shapeOf(node); }
};

// The FCALine record of a new line at (0, 0), with the connector part
// given.
Bytes lineRecord(Bytes const& connectPart)
{
    Bytes b;
    // The two leading words are the versions of the line and of the connector, at bytes 0 and 4.
    // The annotation part follows at byte 8 and begins with a version of its own. The hostile
    // records patch these three offsets, so the order here must stay in step with them.
    b.le32(1).le32(1).raw(newAnnotRecord(0, 0).data).raw(connectPart.data);
    // After the connector part come the start (0, 0) and the end (1000, 1000), the points of a new
    // line.
    return b.le32(0).le32(0).le32(1000).le32(1000);
}

// The connector part of a new line: version 2 with the routing, or version
// 1 without.
Bytes connectPart(uint32_t version, int32_t routing)
{
    Bytes b;
    // The version decides whether the routing word is present, so for version 1 the routing
    // argument has no effect and the part is four bytes shorter.
    b.le32(version);
    if (version != 1)
        b.le32(uint32_t(routing));
    // Kind, length index and width index of the start, then the same three of the end: a flat
    // start, a triangle at the end, and index 1 for the sizes.
    b.le32(0).le32(1).le32(1).le32(2).le32(1).le32(1);
    return b.le32(1).le32(1).u8(0).u8(0).u8(0).u8(0xFF).le32(20);
}

} // namespace

TEST(AnnotConnect, NewLineOutline)
{
    // Worked out by hand: route 2 from (0, 0) to (1000, 1000), 20 twips
    // wide, flat at the start, a triangular head of length min(1000, 40 x 3)
    // and half width (2 + 1) x 40 / 2 at the end, closed.
    FCALine line(nullptr, 1);
    FGScene scene;
    // Realizing comes before createNodeIn here, as in the other tests that expect a line to be
    // drawn.
    line.realize(scene.lib);
    ASSERT_TRUE(line.createNodeIn(nullptr, &scene));
    ASSERT_NE(line.node, nullptr);
    ASSERT_EQ(line.node->children.count, 1);
    FGNode* drawn = childOf(line.node, 0);
    EXPECT_EQ(drawn->position.value, ZBVector2T<float>(0.0f, 0.0f));
    FGShape* shape = shapeOf(drawn);
    ASSERT_NE(shape, nullptr);
    // The outline runs along one side of the route to the tip and back along the other. The
    // vertical leg lies halfway, at x = 500, so its sides are at 490 and 510. The head is 120
    // long, so it begins at 1000 - 120 = 880, and it reaches 60 to either side of y = 1000.
    EXPECT_EQ(outlinePoints(*shape), (Points{{0, -10},
                                             {0, 10},
                                             {490, 10},
                                             {490, 1010},
                                             {880, 1010},
                                             {880, 1060},
                                             {1000, 1000},
                                             {880, 940},
                                             {880, 990},
                                             {510, 990},
                                             {510, -10},
                                             {0, -10}}));
    // Filled with the line colour, no line style.
    ASSERT_EQ(shape->fillStyles.count, 1);
    FGFillStyle const& fill = shape->fillStyles.data[0];
    EXPECT_EQ(fill.type, FGFillStyle::kSolid);
    EXPECT_EQ(fill.alpha, 255);
    EXPECT_EQ(fill.red + fill.green + fill.blue, 0);
    EXPECT_EQ(shape->lineStyles.count, 0);
    // Fill indices count from 1, so fill0 = 1 means fillStyles.data[0] and 0 means no fill or
    // line. Just the first edge opens a path, which makes the whole connector one contour, with no
    // seam between shaft and head.
    for (int i = 0; i < shape->edges.count; ++i) {
        EXPECT_EQ(shape->edges.data[i].fill0, 1);
        EXPECT_EQ(shape->edges.data[i].fill1, 0);
        EXPECT_EQ(shape->edges.data[i].line, 0);
        EXPECT_TRUE(shape->edges.data[i].isStraight);
        EXPECT_EQ(shape->edges.data[i].newPath, i == 0);
    }
}

TEST(AnnotConnect, Routes)
{
    // Flat ends, 20 twips wide; worked out by hand from the routes' corner
    // rules.
    struct Case {
        const char* name;
        int32_t routing;
        FGPoint from;
        FGPoint to;
        // Route 2 turns at the middle x and route 3 at the middle y, here 500 both times. Route 4
        // has its single corner at (to.x, from.y) and route 5 at (from.x, to.y). On the straight
        // diagonal the half width 10 gives offsets of 7.07 in x and y; the results are cut to
        // integers, so 1000 - 7.07 becomes 992 while 1000 + 7.07 becomes 1007.
        Points outline;
    } cases[] = {
        {"1 straight", 1, FGPoint(0, 0), FGPoint(1000, 1000),
         {{7, -7}, {-7, 7}, {992, 1007}, {1007, 992}, {7, -7}}},
        {"2", 2, FGPoint(0, 0), FGPoint(1000, 1000),
         {{0, -10}, {0, 10}, {490, 10}, {490, 1010}, {1000, 1010}, {1000, 990}, {510, 990}, {510, -10}, {0, -10}}},
        {"2 back", 2, FGPoint(1000, 1000), FGPoint(0, 0),
         {{1000, 1010}, {1000, 990}, {510, 990}, {510, -10}, {0, -10}, {0, 10}, {490, 10}, {490, 1010},
          {1000, 1010}}},
        {"3", 3, FGPoint(0, 0), FGPoint(1000, 1000),
         {{10, 0}, {-10, 0}, {-10, 510}, {990, 510}, {990, 1000}, {1010, 1000}, {1010, 490}, {10, 490}, {10, 0}}},
        {"4", 4, FGPoint(0, 0), FGPoint(1000, 1000),
         {{0, -10}, {0, 10}, {990, 10}, {990, 1000}, {1010, 1000}, {1010, -10}, {0, -10}}},
        {"5", 5, FGPoint(0, 0), FGPoint(1000, 1000),
         {{10, 0}, {-10, 0}, {-10, 1010}, {1000, 1010}, {1000, 990}, {10, 990}, {10, 0}}},
        {"same x: straight whatever the routing", 2, FGPoint(0, 0), FGPoint(0, 1000),
         {{10, 0}, {-10, 0}, {-10, 1000}, {10, 1000}, {10, 0}}},
        {"same y: straight", 5, FGPoint(0, 500), FGPoint(-1000, 500),
         {{0, 510}, {0, 490}, {-1000, 490}, {-1000, 510}, {0, 510}}},
        {"routing 0 draws nothing", 0, FGPoint(0, 0), FGPoint(1000, 1000), {}},
        {"routing 6 draws nothing", 6, FGPoint(0, 0), FGPoint(1000, 1000), {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        FCAnnotConnect connect;
        connect.routing = c.routing;
        // A new connector ends in a triangle, so the end must be set flat to leave the bare shaft.
        // The start is flat already.
        connect.endHead = kFCEndFlat;
        connect.prepare(nullptr);
        // Declared inside the loop, so each case's node is deleted before the next case starts.
        Drawn drawn;
        drawn.node = connect.makeNode(nullptr, &drawn.scene, c.from, c.to, nullptr, FGPoint());
        // Routings 0 and 6 must give a shape too: drawing nothing means an empty outline, not a
        // missing node.
        ASSERT_NE(drawn.shape(), nullptr);
        EXPECT_EQ(outlinePoints(*drawn.shape()), c.outline);
    }
}

TEST(AnnotConnect, Ends)
{
    FGPoint const origin(0, 0);
    FGPoint const far(1000, 0);
    struct Case {
        const char* name;
        int32_t kind, lengthIndex, widthIndex;
        FGPoint from, to;
        int32_t width;
        // The swept back head's 913 fits a back edge from the wing (880, 60) to (920, 0) on the
        // axis, a third of the length forward. That edge meets the shaft's side y = 10 at 880 + 40
        // x 50 / 60 = 913.3. With equal points the end counts as (120, 100), so the length is
        // min(20, 120) and the triangle's base falls back to x = 100.
        Points outline;
    } cases[] = {
        {"flat", 0, 1, 1, origin, far, 20, {{1000, 10}, {1000, -10}}},
        {"flat, odd width: the integer half", 0, 1, 1, origin, far, 21, {{1000, 10}, {1000, -10}}},
        {"triangle", 2, 1, 1, origin, far, 20, {{880, 10}, {880, 60}, {1000, 0}, {880, -60}, {880, -10}}},
        {"triangle of a line 60 wide: base 60", 2, 1, 1, origin, far, 60,
         {{820, 30}, {820, 90}, {1000, 0}, {820, -90}, {820, -30}}},
        {"triangle shortened to the distance", 2, 1, 1, origin, FGPoint(50, 0), 20,
         {{0, 10}, {0, 60}, {50, 0}, {0, -60}, {0, -10}}},
        {"triangle, smallest sizes", 2, 0, 0, origin, far, 20,
         {{920, 10}, {920, 40}, {1000, 0}, {920, -40}, {920, -10}}},
        {"triangle, largest sizes", 2, 2, 2, origin, far, 20,
         {{800, 10}, {800, 120}, {1000, 0}, {800, -120}, {800, -10}}},
        {"triangle, indices below 0", 2, -1, INT32_MIN, origin, far, 20,
         {{920, 10}, {920, 40}, {1000, 0}, {920, -40}, {920, -10}}},
        {"triangle, indices above 2", 2, 3, INT32_MAX, origin, far, 20,
         {{800, 10}, {800, 120}, {1000, 0}, {800, -120}, {800, -10}}},
        {"swept back", 3, 1, 1, origin, far, 20, {{913, 10}, {880, 60}, {1000, 0}, {880, -60}, {913, -10}}},
        {"equal points: the end 20 twips to the right", 2, 1, 1, FGPoint(100, 100), FGPoint(100, 100), 20,
         {{100, 110}, {100, 160}, {120, 100}, {100, 40}, {100, 90}}},
        {"equal points, flat", 0, 1, 1, FGPoint(100, 100), FGPoint(100, 100), 20, {{120, 110}, {120, 90}}},
        {"kind 5", 5, 1, 1, origin, far, 20, {}},
        {"kind -1", -1, 1, 1, origin, far, 20, {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(endOutline(c.kind, c.lengthIndex, c.widthIndex, c.from, c.to, c.width), c.outline);
    }
}

TEST(AnnotConnect, RoundAndOpenEnds)
{
    // The semicircle bulges past the end point by half the width.
    Points round = endOutline(kFCEndRound, 1, 1, FGPoint(0, 0), FGPoint(1000, 0), 20);
    // front() and back() on an empty vector are undefined, so the test must stop here if nothing
    // was drawn.
    ASSERT_FALSE(round.empty());
    EXPECT_EQ(round.front(), std::make_pair(1000, 10));
    EXPECT_EQ(round.back(), std::make_pair(1000, -10));
    // The middle point shows which way the arc bends: 1000 + 20 / 2 = 1010, beyond the end point,
    // not back into the shaft.
    EXPECT_TRUE(inOrder(round, {{1000, 10}, {1010, 0}, {1000, -10}}));

    // The open head, from Python with numpy's float32 following the
    // construction: shaft edge, first wing's round tip, the point, second
    // wing's round tip, shaft edge.
    struct Case {
        FGPoint to;
        int32_t width, lengthIndex, widthIndex;
        // The two points of a wing's tip lie one line width apart. In the first case, (834, 72) to
        // (846, 88) is a step of 12 and 16, whose length is 20.
        Points points;
    } cases[] = {
        {FGPoint(1000, 0), 20, 1, 1, {{916, 10}, {834, 72}, {846, 88}, {1000, 0}, {846, -88}, {834, -72}, {916, -10}}},
        {FGPoint(0, -1000), 20, 1, 1,
         {{10, -916}, {72, -834}, {88, -846}, {0, -1000}, {-88, -846}, {-72, -834}, {-10, -916}}},
        {FGPoint(1000, 0), 60, 0, 2,
         {{883, 30}, {795, 163}, {844, 196}, {1000, 0}, {844, -196}, {795, -163}, {883, -30}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.to << " width " << c.width);
        FGShape shape;
        fcAddConnectorEnd(kFCEndOpen, c.lengthIndex, c.widthIndex, FGPoint(0, 0), c.to, c.width, shape);
        Points points = outlinePoints(shape);
        EXPECT_EQ(points.front(), c.points.front());
        EXPECT_EQ(points.back(), c.points.back());
        // The tips' curves add points that are not listed, so the rest is compared as a
        // subsequence. The front and back checks above still pin where the end joins the shaft.
        EXPECT_TRUE(inOrder(points, c.points));
        int curves = 0;
        for (int i = 0; i < shape.edges.count; ++i)
            curves += shape.edges.data[i].isStraight ? 0 : 1;
        // inOrder would also pass if the tips were straight, so the curved edges are counted as
        // well.
        EXPECT_EQ(curves, 8);
    }
}

TEST(AnnotConnect, LineOffOrWithoutWidthHasNoNodeButItsLines)
{
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        FCALine line(nullptr, 4);
        // Either switch alone must suppress the drawing: a line kind of 0, or a width of 0 with
        // the kind left as it was.
        if (variant == 0)
            line.connect.line.kind = 0;
        else
            line.connect.line.width = 0;
        FGScene scene;
        FCChartSelRep reps;
        // Success does not imply a node. The call returns true and leaves node null, so code using
        // the node has to test it separately.
        EXPECT_TRUE(line.createNodeIn(&reps, &scene));
        EXPECT_EQ(line.node, nullptr);
        FCAnnotSelRep* rep = reps.findAnnotRep(4);
        ASSERT_NE(rep, nullptr);
        std::vector<OutlineRecord> records = outlineRecords(rep->rep);
        // Three records are the three legs of routing 2. The polygon that a drawn connector adds
        // as a fourth is absent, because there is no outline to take it from.
        ASSERT_EQ(records.size(), 3u);
        for (OutlineRecord const& r : records)
            EXPECT_EQ(r.kind, FCElementSelRep::kLine);
    }
}

TEST(AnnotConnect, ConnectorOutline)
{
    FCALine line(nullptr, 6);
    // A position away from the origin, with x and y different, shows whether it is added to the
    // points and whether the axes are mixed up.
    line.position = FGPoint(100, 50);
    FGScene scene;
    line.realize(scene.lib);
    FCChartSelRep reps;
    ASSERT_TRUE(line.createNodeIn(&reps, &scene));
    FCAnnotSelRep* annotRep = reps.findAnnotRep(6);
    ASSERT_NE(annotRep, nullptr);
    FCElementSelRep const& rep = annotRep->rep;
    bool const flags[7] = {false, false, true, false, false, true, true};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rep.flags[i], flags[i]) << "flag byte " << i;
    // The ends are stored with the position added: (0, 0) becomes (100, 50) and (1000, 1000)
    // becomes (1100, 1050).
    EXPECT_EQ(rep.ends[0], FGPoint(100, 50));
    EXPECT_EQ(rep.ends[1], FGPoint(1100, 1050));
    EXPECT_FALSE(rep.hasBounds);
    std::vector<OutlineRecord> records = outlineRecords(rep);
    ASSERT_EQ(records.size(), 4u);
    // The fields are kind, flags, width and coordinates. The corners lie at x = 100 + 500 = 600.
    EXPECT_EQ(records[0], (OutlineRecord{1, 3, 20, {100, 50, 600, 50}}));
    EXPECT_EQ(records[1], (OutlineRecord{1, 3, 20, {600, 50, 600, 1050}}));
    EXPECT_EQ(records[2], (OutlineRecord{1, 3, 20, {600, 1050, 1100, 1050}}));
    // The drawn outline as a polygon at the position, with flags 1.
    EXPECT_EQ(records[3], (OutlineRecord{5,
                                         1,
                                         0,
                                         {100, 40, 100, 60, 590, 60, 590, 1060, 980, 1060, 980, 1110, 1100, 1050, 980,
                                          990, 980, 1040, 610, 1040, 610, 40}}));
    // The node stands at the position.
    FGNode* drawn = childOf(line.node, 0);
    EXPECT_EQ(drawn->position.value, ZBVector2T<float>(100.0f, 50.0f));
    // (600, 500) lies on the vertical leg. (300, 500) is between the two ends but on no leg, so
    // the miss shows that the hit test does not go by the bounding box.
    EXPECT_TRUE(rep.hitTest(600, 500));
    EXPECT_FALSE(rep.hitTest(300, 500));

    // The selection lines of every routing, with a thick line.
    struct Case {
        int32_t routing;
        FGPoint from, to;
        // Each leg carries the flags passed to addSelLines, here 7, and the full line width. Equal
        // y gives a single leg whatever the corner rule, and an unknown routing such as 9 adds
        // none. In the last case the middle of INT32_MAX and INT32_MAX - 1 is cut to INT32_MAX -
        // 1, though their sum does not fit 32 bits; the third leg then has no length but is still
        // recorded.
        std::vector<OutlineRecord> lines;
    } cases[] = {
        {1, FGPoint(0, 0), FGPoint(10, 20), {{1, 7, 40, {0, 0, 10, 20}}}},
        {3, FGPoint(0, 0), FGPoint(10, 20), {{1, 7, 40, {0, 0, 0, 10}}, {1, 7, 40, {0, 10, 10, 10}},
                                             {1, 7, 40, {10, 10, 10, 20}}}},
        {4, FGPoint(0, 0), FGPoint(10, 20), {{1, 7, 40, {0, 0, 10, 0}}, {1, 7, 40, {10, 0, 10, 20}}}},
        {5, FGPoint(0, 0), FGPoint(10, 20), {{1, 7, 40, {0, 0, 0, 20}}, {1, 7, 40, {0, 20, 10, 20}}}},
        {5, FGPoint(0, 5), FGPoint(10, 5), {{1, 7, 40, {0, 5, 10, 5}}}},
        {9, FGPoint(0, 0), FGPoint(10, 20), {}},
        {2, FGPoint(INT32_MAX, 0), FGPoint(INT32_MAX - 1, 20), {{1, 7, 40, {INT32_MAX, 0, INT32_MAX - 1, 0}},
                                                                {1, 7, 40, {INT32_MAX - 1, 0, INT32_MAX - 1, 20}},
                                                                {1, 7, 40, {INT32_MAX - 1, 20, INT32_MAX - 1, 20}}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.routing);
        // The selection lines follow from routing, width and the two points, so this loop needs
        // neither prepare nor a scene.
        FCAnnotConnect connect;
        connect.routing = c.routing;
        connect.line.width = 40;
        FCElementSelRep lines;
        connect.addSelLines(c.from, c.to, &lines, 7);
        EXPECT_EQ(outlineRecords(lines), c.lines);
    }
}

TEST(AnnotConnect, NewLineRecordIs108Bytes)
{
    FCALine line(nullptr, 77);
    EXPECT_EQ(line.type, kFCALine);
    EXPECT_EQ(line.position, FGPoint(0, 0));
    EXPECT_FALSE(line.canRotate());
    EXPECT_EQ(line.getText(), nullptr);
    Bytes expected;
    // These 21 words take 84 bytes; the colour, the width and the four coordinates add 4 + 4 + 16,
    // which makes 108. The first two belong to the typed entry, and the second is the line's id,
    // 77.
    for (uint32_t w : {1u, 77u, 1u, 1u, 1u, 0u, 0u, 2u, kFloatOne, kFloatOneHalf, 0u, 2u, 2u, 0u, 1u, 1u, 2u, 1u, 1u,
                       1u, 1u})
        expected.le32(w);
    expected.u8(0).u8(0).u8(0).u8(0xFF).le32(20).le32(0).le32(0).le32(1000).le32(1000);
    std::vector<unsigned char> entry = typedEntryOf(line);
    EXPECT_EQ(entry.size(), 108u);
    EXPECT_EQ(entry, expected.data);
}

TEST(AnnotConnect, RecordsRoundTripAndOlderConnectorParts)
{
    FCALine line(nullptr, 1);
    line.position = FGPoint(-3, 9);
    line.start = FGPoint(5, 6);
    line.end = FGPoint(-700, 800);
    line.connect.routing = 5;
    line.connect.startHead = 4;
    line.connect.startLength = 2;
    line.connect.startWidth = 0;
    line.connect.endHead = 3;
    // Indices outside 0 to 2 are limited when an end is drawn, not when it is stored. The -1 and 9
    // must therefore come back unchanged from the record.
    line.connect.endLength = -1;
    line.connect.endWidth = 9;
    line.connect.line.width = 33;
    line.connect.line.color = FCColor(1, 2, 3, 4);
    std::vector<unsigned char> record = recordBytes(line);
    FCALine back(nullptr, 1);
    ZBInMemStream in(record.data(), int(record.size()));
    back.read(in);
    EXPECT_TRUE(in.isOK());
    // Comparing the bytes of a second write covers the stored fields at once, without a check for
    // each.
    EXPECT_EQ(recordBytes(back), record);

    // A version 1 connector part has no routing word: the routing stays.
    EXPECT_EQ(recordBytes(FCALine(nullptr, 1)), lineRecord(connectPart(2, 2)).data);
    // 2 is also the routing of a new line; 5 is the case that tells keeping the old value from
    // resetting it to the default.
    for (int32_t before : {2, 5}) {
        SCOPED_TRACE(before);
        Bytes old = lineRecord(connectPart(1, 0));
        FCALine target(nullptr, 1);
        target.connect.routing = before;
        ZBInMemStream oldIn(old.ptr(), old.size());
        target.read(oldIn);
        EXPECT_TRUE(oldIn.isOK());
        // Reading must stop exactly at the end. A reader that still took a routing word would run
        // four bytes too far and misread the words after it.
        EXPECT_EQ(oldIn.tell(), old.size());
        EXPECT_EQ(target.connect.routing, before);
        EXPECT_EQ(target.connect.endHead, 2);
    }
}

TEST(AnnotConnect, HostileRecordsFailCleanly)
{
    struct Case {
        const char* name;
        Bytes record;
    } cases[] = {
        {"connector part version 0", lineRecord(connectPart(0, 2))},
        {"connector part version 3", lineRecord(connectPart(3, 2))},
        {"line version 2",
         [] {
             Bytes b = lineRecord(connectPart(2, 2));
             // Patching the version in place keeps the record's length and its other bytes, so the
             // error can come from nothing but the version.
             zbPutLE32(&b.data[0], 2);
             return b;
         }()},
        {"connector version 2",
         [] {
             Bytes b = lineRecord(connectPart(2, 2));
             zbPutLE32(&b.data[4], 2);
             return b;
         }()},
        {"annotation version 0",
         [] {
             Bytes b = lineRecord(connectPart(2, 2));
             zbPutLE32(&b.data[8], 0);
             return b;
         }()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ZBInMemStream in(c.record.ptr(), c.record.size());
        FCALine line(nullptr, 1);
        line.read(in);
        // A version outside the known range must be reported as malformed. The truncated records
        // below need just some error.
        EXPECT_EQ(in.getError(), kZBOSMalformed);
    }

    std::vector<unsigned char> good = recordBytes(FCALine(nullptr, 1));
    // Cuts the record after n bytes, from none to one short of the whole, so the end of input
    // falls within and between the fields. The full length is left out because it reads correctly.
    for (size_t n = 0; n < good.size(); ++n) {
        ZBInMemStream in(good.data(), int(n));
        FCALine line(nullptr, 1);
        line.read(in);
        EXPECT_FALSE(in.isOK()) << n;
    }
}

TEST(AnnotConnect, ScaleCopyAndColours)
{
    FCALine line(nullptr, 1);
    line.position = FGPoint(100, -101);
    line.start = FGPoint(3, -3);
    line.scale(0.5f);
    // Halves round upwards, not away from zero: -50.5 becomes -50, 1.5 becomes 2 and -1.5 becomes
    // -1. The line width is scaled along with the points.
    EXPECT_EQ(line.position, FGPoint(50, -50));
    EXPECT_EQ(line.start, FGPoint(2, -1));
    EXPECT_EQ(line.end, FGPoint(500, 500));
    EXPECT_EQ(line.connect.line.width, 10);

    FCALine copy(nullptr, 2);
    copy.animKind = 1;
    line.connect.endHead = 4;
    copy.copyFrom(line);
    // copyFrom also takes over the id, 2 becoming 1, while the animKind set on the copy beforehand
    // stays.
    EXPECT_EQ(copy.id, 1);
    EXPECT_EQ(copy.animKind, 1);
    EXPECT_EQ(copy.position, FGPoint(50, -50));
    EXPECT_EQ(copy.start, FGPoint(2, -1));
    EXPECT_EQ(copy.end, FGPoint(500, 500));
    EXPECT_EQ(copy.connect.endHead, 4);
    EXPECT_EQ(copy.connect.line.width, 10);

    FCGammaColorXForm invert;
    for (int i = 0; i < 256; ++i)
        invert.table[i] = uint8_t(255 - i);
    line.applyColorXForm(&invert);
    // The table maps the black channels from 0 to 255. Alpha is not sent through it: it stays 255,
    // where the table would have given 0.
    EXPECT_EQ(line.connect.line.color, FCColor(255, 255, 255, 255));
    // A null transform is allowed.
    line.applyColorXForm(nullptr);

    EXPECT_EQ(line.localToWorld(FGPoint(1, 2)), FGPoint(51, -48));
    EXPECT_EQ(line.worldToLocal(FGPoint(51, -48)), FGPoint(1, 2));
    FGMatrix m;
    // The return value is false although the matrix is filled in, so it must not be read as a
    // failure. A line has no rotation or scale of its own, which leaves a pure translation by the
    // position, negated for the inverse.
    EXPECT_FALSE(line.getLocalToWorldMatrix(m));
    EXPECT_EQ(m, FGMatrix(1, 1, 0, 0, 50, -50));
    EXPECT_FALSE(line.getWorldToLocalMatrix(m));
    EXPECT_EQ(m, FGMatrix(1, 1, 0, 0, -50, 50));
}

TEST(AnnotConnect, LineInAMovie)
{
    FGScene scene;
    FCALine line(nullptr, 1);
    line.realize(scene.lib);
    ASSERT_TRUE(line.build(nullptr, &scene, true));
    line.addToScene(3, &scene);
    SwfMovie movie = compileScene(scene);
    std::vector<SwfRect> bounds = shapeBounds(movie);
    ASSERT_EQ(bounds.size(), 1u);
    // The box comes from the outline, not from the two points: the shaft's upper edge gives -10,
    // and the head's wing gives 1000 + 60 = 1060.
    EXPECT_TRUE(sameRect(bounds[0], 0, 1000, -10, 1060));
}

TEST(AnnotConnect, ExtremeGeometry)
{
    // Stored widths and points may hold any 32-bit value; nothing may
    // overflow, whatever the route and ends.
    int32_t const widths[] = {INT32_MAX, INT32_MIN, -1, 1, 41};
    // The first pair's differences need 33 bits. The third pair is equal, and moving its end 20
    // twips to the right, as for equal points, would pass INT32_MAX.
    FGPoint const points[][2] = {
        {FGPoint(INT32_MIN, INT32_MIN), FGPoint(INT32_MAX, INT32_MAX)},
        {FGPoint(INT32_MAX, INT32_MIN), FGPoint(INT32_MAX - 1, INT32_MAX)},
        {FGPoint(INT32_MAX, 0), FGPoint(INT32_MAX, 0)},
        {FGPoint(0, 0), FGPoint(1, 1)},
    };
    for (int32_t width : widths) {
        for (auto const& pair : points) {
            for (int32_t routing = 0; routing <= 6; ++routing) {
                for (int32_t head = -1; head <= 5; ++head) {
                    FCAnnotConnect connect;
                    connect.line.width = width;
                    connect.routing = routing;
                    connect.startHead = head;
                    // Mirrors the start's kind, so -1 meets 5, 0 meets 4, and each kind from -1 to
                    // 5 is used at both ends.
                    connect.endHead = 4 - head;
                    connect.startLength = INT32_MIN;
                    connect.endWidth = INT32_MAX;
                    connect.prepare(nullptr);
                    FCElementSelRep rep;
                    FGScene scene;
                    // The loop holds no expectations: it passes if the calls return, and an
                    // overflow shows in a build that traps it. The caller owns the node, hence the
                    // delete below.
                    FGNode* node = connect.makeNode(nullptr, &scene, pair[0], pair[1], &rep, pair[1]);
                    connect.addSelLines(pair[0], pair[1], &rep, 3);
                    delete node;
                }
            }
        }
    }

    // A line across the whole range still makes a movie.
    FGScene scene;
    FCALine line(nullptr, 1);
    // Position and start add up to -1 in both axes, but position and end to twice INT32_MAX in x
    // and twice INT32_MIN in y, so placing the line leaves the 32-bit range.
    line.position = FGPoint(INT32_MAX, INT32_MIN);
    line.start = FGPoint(INT32_MIN, INT32_MAX);
    line.end = FGPoint(INT32_MAX, INT32_MIN);
    line.connect.line.width = INT32_MAX;
    line.connect.startHead = kFCEndOpen;
    line.connect.endHead = kFCEndRound;
    line.realize(scene.lib);
    FCChartSelRep reps;
    EXPECT_TRUE(line.createNodeIn(&reps, &scene));
    line.addToScene(0, &scene);
    compileScene(scene);
}
