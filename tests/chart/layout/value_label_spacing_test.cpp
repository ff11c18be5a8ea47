#include "chart/layout/value_label_spacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chart/annotations/selection/chart_sel_rep.h"
#include "chart/layout/nodes_array.h"
#include "scene/button.h"
#include "scene/curves.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene/shape.h"

namespace {

// The plot the cases set their labels in, twips.
FGRect const kPlot(0, 8000, 0, 6000);

// Labels and markers made of plain rectangles, listed as the plots list
// theirs.
class Board {
public:
    FGScene scene;
    FCNodesArray nodes;
    FCLabelSpacing spacing;

    // A label of width x height twips whose top-left corner stands at
    // (x, y), for the value of series in category at own (a point or a
    // box: its value at the point, or at the column's end on the label's
    // side), moving along x when across.
    FGNode* label(int32_t x, int32_t y, int32_t width, int32_t height, int series, FGRect own,
                  bool across = false, FCSeriesSelRep* rep = nullptr, int index = 0, bool body = false,
                  int category = 0)
    {
        FGNode* node = nodes.addNode();
        FGNode* backing = new FGNode();
        // A rectangle's shape reaches a twip past its far corner, as the
        // plots' backings do theirs.
        backing->getShape(&scene)->addRect(FGPoint(0, 0), FGPoint(width - 1, height - 1));
        node->adoptChild(backing);
        node->position.value = ZBVector2T<float>(float(x), float(y));
        int32_t const at = across ? x : y;
        int32_t const size = across ? width : height;
        int32_t const lo = across ? own.xmin : own.ymin;
        int32_t const hi = across ? own.xmax : own.ymax;
        int32_t value = lo <= hi ? (lo + hi) / 2 : at + size / 2;
        if (body)
            value = at + size <= lo ? lo : hi;
        spacing.addLabel(FCLabelSpacing::Label{node, FGRect(0, width, 0, height), own, value, body, series, category,
                                               across, rep, index});
        return node;
    }
    // A marker of series, a square of side 2 x half around (x, y), in a
    // holder of its own.
    FGNode* marker(int32_t x, int32_t y, int32_t half, int series)
    {
        FGNode* holder = nodes.addNode();
        FGNode* node = new FGNode();
        node->getShape(&scene)->addRect(FGPoint(-half, -half), FGPoint(half - 1, half - 1));
        node->position.value = ZBVector2T<float>(float(x), float(y));
        holder->adoptChild(node);
        spacing.addMarks(FCLabelSpacing::Marks{holder, series});
        return node;
    }
    void setApart(FGRect const& plot = kPlot) { spacing.setApart(plot, 0.0f); }
};

FGRect point(int32_t x, int32_t y)
{
    return FGRect(x, x, y, y);
}

int32_t xOf(FGNode const* node)
{
    return int32_t(node->position.value[0]);
}
int32_t yOf(FGNode const* node)
{
    return int32_t(node->position.value[1]);
}

bool shown(FGNode const* node)
{
    return node->visible.curve == nullptr && node->visible.value;
}

} // namespace

// Labels that meet no other label and no other series' marker stay where
// their plots put them: beside each other, over a marker of their own
// series, standing on their own value (centred on it), or meeting a label
// that does not show.
TEST(FCLabelSpacing, LabelsThatMeetNothingStay)
{
    Board board;
    FGNode* a = board.label(1000, 1000, 400, 200, 0, point(1200, 1300));
    FGNode* b = board.label(1400, 1000, 400, 200, 1, point(1600, 1300)); // touches a: no overlap
    FGNode* c = board.label(3000, 1000, 400, 200, 0, point(3200, 1300));
    board.marker(3200, 1100, 60, 0); // c's own series
    FGNode* d = board.label(5000, 2000, 400, 200, 2, point(5200, 2100)); // centred on its value
    FGNode* hiddenOne = board.label(5000, 2050, 400, 200, 1, point(5200, 2400));
    hiddenOne->visible.value = false;
    board.setApart();
    std::vector<FGNode*> const all = {a, b, c, d, hiddenOne};
    std::vector<std::pair<int32_t, int32_t>> const where = {
        {1000, 1000}, {1400, 1000}, {3000, 1000}, {5000, 2000}, {5000, 2050}};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(xOf(all[i]), where[i].first) << i;
        EXPECT_EQ(yOf(all[i]), where[i].second) << i;
    }
    EXPECT_TRUE(shown(a) && shown(b) && shown(c) && shown(d));
}

// Two labels above their values at one category: the one of the lower
// value stays, the other moves up by the least distance that clears it,
// whatever the overlap; the order of the values stays.
TEST(FCLabelSpacing, LabelsAboveOneValueMoveApartByTheOverlap)
{
    for (int32_t overlap : {1, 20, 150, 199}) {
        Board board;
        FCSeriesSelRep rep;
        // Values at y 3000 (higher) and 3000 + 200 - overlap below it.
        int32_t low = 3000 + 200 - overlap;
        FGNode* high = board.label(2000, 2700, 400, 200, 0, point(2200, 3000), false, &rep, 4);
        FGNode* lower = board.label(2000, low - 300, 400, 200, 1, point(2200, low));
        board.setApart();
        SCOPED_TRACE(overlap);
        EXPECT_EQ(yOf(lower), low - 300);
        EXPECT_EQ(yOf(high), 2700 - overlap);
        EXPECT_EQ(xOf(high), 2000);
        EXPECT_EQ(xOf(lower), 2000);
        // The selection outline is where the label stands: its rectangle
        // record's cells (xmin, ymin, xmax), (ymax).
        FCElementSelRep* outline = rep.getLabelRep(4);
        ASSERT_NE(outline, nullptr);
        ASSERT_EQ(outline->records.count, 3);
        EXPECT_EQ(outline->records.data[1].y, 2700 - overlap);
        EXPECT_EQ(outline->records.data[2].x, 2900 - overlap);
    }
}

// Labels wider than their columns over three neighbouring columns of one
// category: each meets its neighbours but not the one beyond. A label
// that moves keeps the order of the values, moving up by the least
// distance that clears the label below it, never down into its own column
// or past it, though the plot has room below the columns' base; and no
// farther from its value than its gap and the labels between them. Here
// one of the two that meet the lowest label has no such place: south
// would stand above west's label, north above south's, 140 twips of
// nothing between it and its column. The outcome that moves less leaves
// south out.
TEST(FCLabelSpacing, ColumnLabelsMoveByTheLeastDistance)
{
    Board board;
    // Columns 300 twips wide whose ends stand at 2000, 2050 and 2100;
    // labels 500 wide, 200 high, 40 above their column's end.
    FGNode* north = board.label(900, 1760, 500, 200, 0, FGRect(1000, 1300, 2000, 5000), false, nullptr, 0, true);
    FGNode* south = board.label(1200, 1810, 500, 200, 1, FGRect(1300, 1600, 2050, 5000), false, nullptr, 0, true);
    FGNode* west = board.label(1500, 1860, 500, 200, 2, FGRect(1600, 1900, 2100, 5000), false, nullptr, 0, true);
    board.setApart();
    EXPECT_EQ(yOf(west), 1860);
    EXPECT_TRUE(shown(north));
    EXPECT_EQ(yOf(north), 1760);
    EXPECT_FALSE(shown(south));
    EXPECT_EQ(xOf(north), 900);
    EXPECT_EQ(xOf(west), 1500);
}

// A label that covers another series' marker moves along the value axis
// clear of it, staying on its own value's side of that marker: below it
// when the marker stands above the value, past its own marker when no room
// is left between them.
TEST(FCLabelSpacing, LabelsKeepClearOfOtherSeriesMarkers)
{
    {
        // The other series' marker (2940..3060) stands above the value at
        // 3400; the label above the value (3080..3280) meets it: with room
        // between, it moves down as little as it needs.
        Board board;
        board.marker(2000, 3000, 60, 1);
        FGNode* label = board.label(1800, 3050, 400, 200, 0, point(2000, 3400));
        board.marker(2000, 3400, 60, 0);
        board.setApart();
        EXPECT_EQ(yOf(label), 3060);
    }
    {
        // No room between the two markers: the label goes below its own.
        Board board;
        board.marker(2000, 3000, 60, 1);
        FGNode* label = board.label(1800, 2930, 400, 200, 0, FGRect(1940, 2060, 3140, 3260));
        board.marker(2000, 3200, 60, 0);
        board.setApart();
        EXPECT_EQ(yOf(label), 3260);
    }
}

// A label beside its marker that its plot put a stroke's width over that
// marker may stay over it: moving off another series' marker, it moves by
// the least distance, not past its own.
TEST(FCLabelSpacing, ALabelBesideItsMarkerMovesOffAnotherByTheLeast)
{
    Board board;
    board.marker(3000, 3000, 60, 0);
    board.marker(3100, 3150, 60, 1);
    FGNode* label = board.label(3055, 2900, 400, 200, 0, FGRect(2940, 3060, 2940, 3060));
    board.setApart();
    ASSERT_TRUE(shown(label));
    EXPECT_EQ(xOf(label), 3055);
    EXPECT_EQ(yOf(label), 2890);
}

// The labels of bars move along x, the bars' value axis.
TEST(FCLabelSpacing, BarLabelsMoveAlongTheValueAxis)
{
    Board board;
    // Bars ending at x 3000 and 3100, labels 40 right of their ends.
    FGNode* first = board.label(3040, 1000, 400, 300, 0, FGRect(0, 3000, 1000, 1200), true, nullptr, 0, true);
    FGNode* second = board.label(3140, 1100, 400, 300, 1, FGRect(0, 3100, 1200, 1400), true, nullptr, 0, true);
    board.setApart();
    EXPECT_EQ(yOf(first), 1000);
    EXPECT_EQ(yOf(second), 1100);
    // The label nearer its bar's end stays; the other moves right.
    EXPECT_EQ(xOf(first), 3040);
    EXPECT_EQ(xOf(second), 3440);
}

// Labels stay inside the plot: at its top edge the second label of a
// crowded value cannot move up and goes below its value instead.
TEST(FCLabelSpacing, LabelsStayInsideThePlot)
{
    Board board;
    FGNode* high = board.label(2000, 100, 400, 200, 0, point(2200, 400));
    FGNode* lower = board.label(2000, 150, 400, 200, 1, point(2200, 450));
    board.setApart(FGRect(0, 8000, 50, 6000));
    EXPECT_EQ(yOf(high), 100);
    // Below its own value, as near as it can.
    EXPECT_EQ(yOf(lower), 451);
}

// A plot with room for one label only shows one: the other label is
// hidden, not left under the first.
TEST(FCLabelSpacing, ALabelWithoutRoomIsHidden)
{
    Board board;
    FGNode* a = board.label(1000, 0, 400, 200, 0, FGRect(1, 0, 1, 0));
    FGNode* b = board.label(1000, 100, 400, 200, 1, FGRect(1, 0, 1, 0));
    board.setApart(FGRect(0, 8000, 0, 300));
    EXPECT_NE(shown(a), shown(b));
    FGNode* kept = shown(a) ? a : b;
    EXPECT_EQ(yOf(kept), kept == a ? 0 : 100);
}

// A label stands inside the plot. Across its axis it moves in by at most
// half its width, so that it still stands over its value; along it, it
// takes the nearest place inside, on its side of its column. Where it
// cannot, it is hidden.
TEST(FCLabelSpacing, LabelsComeInsideThePlot)
{
    struct Case {
        char const* what;
        int32_t x, y;     // the label's corner, 400 x 200
        FGRect own;       // its value's point or column
        bool body;
        bool shown;
        int32_t toX, toY; // where it then stands
    } const cases[] = {
        {"over the left edge by less than half", -150, 1000, FGRect(50, 50, 1300, 1300), false, true, 0, 1000},
        {"over the right edge by less than half", 7700, 1000, FGRect(7900, 7900, 1300, 1300), false, true, 7600, 1000},
        {"over the left edge by more than half", -250, 1000, FGRect(-50, -50, 1300, 1300), false, false, 0, 0},
        {"above the top, past its point", 1000, -100, FGRect(1200, 1200, 150, 150), false, true, 1000, 151},
        {"above the top, on its column", 1000, -100, FGRect(1000, 1400, 140, 6000), true, false, 0, 0},
        {"below the bottom, on its column", 1000, 5900, FGRect(1000, 1400, 2000, 5860), true, false, 0, 0},
        {"inside", 1000, 3000, FGRect(1200, 1200, 3300, 3300), false, true, 1000, 3000},
    };
    for (Case const& c : cases) {
        Board board;
        FGNode* label = board.label(c.x, c.y, 400, 200, 0, c.own, false, nullptr, 0, c.body);
        board.setApart();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(label), c.shown);
        if (!c.shown || !shown(label))
            continue;
        EXPECT_EQ(xOf(label), c.toX);
        EXPECT_EQ(yOf(label), c.toY);
    }
    // Wider than the plot.
    Board board;
    FGNode* wide = board.label(0, 1000, 9000, 200, 0, point(4000, 1300));
    board.setApart();
    EXPECT_FALSE(shown(wide));
}

// The labels of a category that stand across from each other stand in the
// order of their values, whatever order their plots put them in: here
// labels above points whose values run against the order of the labels.
TEST(FCLabelSpacing, LabelsKeepTheOrderOfTheirCategorysValues)
{
    Board board;
    // Points at y 3000, 3100, 3200 (the first the highest value), labels
    // put at 2500, 2600, 2400 (the last out of order).
    std::vector<int32_t> const at = {3000, 3100, 3200};
    std::vector<int32_t> const put = {2500, 2700, 2400};
    std::vector<FGNode*> labels;
    for (int s = 0; s < 3; ++s)
        labels.push_back(board.label(2000 + 50 * s, put[size_t(s)], 400, 200, s, point(2200, at[size_t(s)])));
    board.setApart();
    for (int s = 0; s < 3; ++s)
        ASSERT_TRUE(shown(labels[size_t(s)])) << s;
    EXPECT_LE(yOf(labels[0]) + 200, yOf(labels[1]));
    EXPECT_LE(yOf(labels[1]) + 200, yOf(labels[2]));
    // Above their values.
    EXPECT_LE(yOf(labels[2]) + 200, 3200);
}

// The labels of a kind without categories (XY points) that stand across
// from each other count as one category: they too stand in the order of
// their values. Points a little apart across, labels put out of order.
TEST(FCLabelSpacing, LabelsWithoutCategoriesKeepTheOrderOfThoseAcrossFromThem)
{
    Board board;
    FGNode* high = board.label(2000, 2600, 400, 200, 0, point(2200, 3000), false, nullptr, 0, false, -1);
    FGNode* low = board.label(2150, 2500, 400, 200, 1, point(2350, 3150), false, nullptr, 0, false, -1);
    // Far off across: a category of its own, which it meets nothing in.
    FGNode* far = board.label(6000, 2550, 400, 200, 2, point(6200, 2900), false, nullptr, 0, false, -1);
    board.setApart();
    ASSERT_TRUE(shown(high) && shown(low));
    EXPECT_LE(yOf(high) + 200, yOf(low));
    EXPECT_LE(yOf(low) + 200, 3150);
    EXPECT_EQ(yOf(far), 2550);
}

// A label goes no farther from its value than its gap and the labels
// shown between them, and stands nearer its category's values than
// another's: where the labels of the categories beside it fill the room
// above its value, it is hidden rather than put above them, beside their
// values.
TEST(FCLabelSpacing, ALabelGoesNoFartherThanItsGapAndTheLabelsBetween)
{
    Board board;
    // Category 1: two labels over columns ending at 5000 and 5050 (x
    // 3900..4100), 40 above them. Its neighbours' labels (categories 0 and
    // 2 in turn, one label a row) fill the rows from 4760 up to 760.
    FGNode* high = board.label(3800, 4760, 400, 200, 0, FGRect(3900, 4000, 5000, 5800), false, nullptr, 0, true, 1);
    FGNode* low = board.label(3900, 4810, 400, 200, 1, FGRect(4000, 4100, 5050, 5800), false, nullptr, 1, true, 1);
    std::vector<FGNode*> neighbours;
    for (int k = 0; k < 20; ++k)
        neighbours.push_back(board.label(k % 2 == 0 ? 3500 : 4200, 4560 - 200 * k, 500, 200, 2, FGRect(1, 0, 1, 0),
                                         false, nullptr, 0, false, k % 2 == 0 ? 0 : 2));
    board.setApart();
    // One of the two stays; the other would have to stand above 760, some
    // 4000 twips from its value, beside the values of the labels there.
    EXPECT_NE(shown(high), shown(low));
    FGNode* kept = shown(high) ? high : low;
    EXPECT_EQ(yOf(kept), kept == high ? 4760 : 4810);
    for (FGNode* n : neighbours)
        EXPECT_TRUE(shown(n));
}

// A label stands nearer to its category's values than to another
// category's: one its plot put beside another category's point, far above
// its own, does not stay there; the other category's label, beside its
// own point, stays.
TEST(FCLabelSpacing, ALabelStandsNearerItsCategorysValuesThanAnothers)
{
    Board board;
    // Category 0: its point at (2000, 3000), its label 300 above it.
    FGNode* far = board.label(1800, 2500, 400, 200, 0, point(2000, 3000));
    // Category 1: its point at (2250, 2800), 50 right of the label and 100
    // below it; its label beside the point, right of it.
    FGNode* near = board.label(2300, 2700, 400, 200, 0, point(2250, 2800), false, nullptr, 1, false, 1);
    board.setApart();
    EXPECT_TRUE(shown(near));
    EXPECT_EQ(yOf(near), 2700);
    if (shown(far)) {
        // Nearer its own point than the other category's.
        int32_t const y = yOf(far);
        double own = 3000 - (y + 200);
        double dy = std::max(0, std::max(y - 2800, 2800 - (y + 200)));
        EXPECT_LE(own, std::sqrt(50.0 * 50.0 + dy * dy)) << y;
    }
}

// A hidden label is in no output: the button copies that would show it
// while the pointer is over its value go with it; the copies of a label
// that stays are kept.
TEST(FCLabelSpacing, AHiddenLabelLeavesTheButtons)
{
    Board board;
    FGNode* a = board.label(1000, 0, 400, 200, 0, FGRect(1, 0, 1, 0));
    FGNode* b = board.label(1000, 100, 400, 200, 1, FGRect(1, 0, 1, 0));
    FGNode* buttonNode = board.nodes.addNode();
    FGButton* button = buttonNode->getButton(&board.scene);
    button->addRecord(a->children.data[0]->content);
    button->addRecord(b->children.data[0]->content);
    board.spacing.addButton(buttonNode);
    board.setApart(FGRect(0, 8000, 0, 300));
    ASSERT_NE(shown(a), shown(b));
    FGNode* kept = shown(a) ? a : b;
    ASSERT_EQ(button->records.count, 1);
    EXPECT_EQ(button->records.data[0]->character, kept->children.data[0]->content);
}

// A label whose position is animated moves at every time, set apart as
// it stands at the end; a button that shows the label's parts again shows
// them where the label now stands.
TEST(FCLabelSpacing, MovesReachCurvesAndButtons)
{
    Board board;
    FGNode* still = board.label(2000, 2800, 400, 200, 0, point(2200, 3100));
    FGNode* riding = board.label(2000, 2750, 400, 200, 1, point(2200, 3000));
    // The label rides up from 5000 to its place over the first second.
    riding->animatePositionPow(0.0f, ZBVector2T<float>(2000.0f, 5000.0f), 1.0f, ZBVector2T<float>(2000.0f, 2750.0f),
                               1.0f);
    FGNode* buttonNode = board.nodes.addNode();
    FGButton* button = buttonNode->getButton(&board.scene);
    FGChar* part = riding->children.data[0]->content;
    FGButton::Record* copy = button->addRecord(part);
    copy->matrix.tx = 2000.0f;
    copy->matrix.ty = 2750.0f;
    FGButton::Record* other = button->addRecord(still->children.data[0]->content);
    other->matrix.ty = 2800.0f;
    board.spacing.addButton(buttonNode);
    board.spacing.setApart(kPlot, 2.0f);

    EXPECT_EQ(yOf(still), 2800);
    // Moved up by 150 at the end and all the way.
    ASSERT_NE(riding->position.curves[1], nullptr);
    EXPECT_FLOAT_EQ(riding->position.curves[1]->getValueAt(2.0f), 2600.0f);
    EXPECT_FLOAT_EQ(riding->position.curves[1]->getValueAt(0.0f), 4850.0f);
    EXPECT_FLOAT_EQ(riding->position.curves[0]->getValueAt(1.0f), 2000.0f);
    EXPECT_FLOAT_EQ(copy->matrix.ty, 2600.0f);
    EXPECT_FLOAT_EQ(copy->matrix.tx, 2000.0f);
    EXPECT_FLOAT_EQ(other->matrix.ty, 2800.0f);
}

// However many labels crowd one category, no two of those that show meet,
// none covers a marker, and each stays inside the plot over its category,
// in the order of the values, no farther from its value than its gap (as
// far as its plot put it, or its marker's length: 120) plus the labels
// shown between them.
TEST(FCLabelSpacing, CrowdsOfLabelsEndApart)
{
    for (int count = 2; count <= 40; count += count < 12 ? 1 : 7) {
        for (int32_t spread : {0, 30, 120, 400, 3000}) {
            Board board;
            std::vector<FGNode*> labels;
            std::vector<FGRect> markers;
            for (int s = 0; s < count; ++s) {
                // Values around y 3000, a marker each, labels above them.
                int32_t y = 3000 + (s * 7919 % count) * spread / count;
                board.marker(4000, y, 60, s);
                markers.push_back(FGRect(3940, 4060, y - 60, y + 60));
                labels.push_back(board.label(3800, y - 320, 400, 200, s, FGRect(3940, 4060, y - 60, y + 60)));
            }
            board.setApart();
            SCOPED_TRACE(std::to_string(count) + " labels, spread " + std::to_string(spread));
            for (int s = 0; s < count; ++s) {
                if (!shown(labels[size_t(s)]))
                    continue;
                FGRect a(xOf(labels[size_t(s)]), xOf(labels[size_t(s)]) + 400, yOf(labels[size_t(s)]),
                         yOf(labels[size_t(s)]) + 200);
                EXPECT_GE(a.ymin, kPlot.ymin);
                EXPECT_LE(a.ymax, kPlot.ymax);
                EXPECT_EQ(a.xmin, 3800);
                int32_t const value = (markers[size_t(s)].ymin + markers[size_t(s)].ymax) / 2;
                int32_t const from = std::min(value, a.ymax <= value ? a.ymax : a.ymin);
                int32_t const to = std::max(value, a.ymax <= value ? a.ymax : a.ymin);
                int32_t covered = 0;
                int between = 0;
                for (int t = 0; t < count; ++t) {
                    FGRect const& m = markers[size_t(t)];
                    EXPECT_FALSE(a.ymin < m.ymax && m.ymin < a.ymax) << s << " over the marker of " << t;
                    if (t == s || !shown(labels[size_t(t)]))
                        continue;
                    int32_t by = yOf(labels[size_t(t)]);
                    EXPECT_FALSE(a.ymin < by + 200 && by < a.ymax) << s << " and " << t;
                    // Labels stand apart: their spans between the value and
                    // this label add up.
                    int32_t const lo = std::max(from, by);
                    int32_t const hi = std::min(to, by + 200);
                    if (lo < hi) {
                        covered += hi - lo;
                        ++between;
                    }
                    int32_t const theirs = (markers[size_t(t)].ymin + markers[size_t(t)].ymax) / 2;
                    if (theirs != value) {
                        EXPECT_EQ(theirs < value, by < a.ymin) << s << " and " << t << " out of order";
                    }
                }
                // Within a few twips of rounding per label.
                EXPECT_LE(to - from - covered, 120 + 6 * (between + 1)) << s << " too far from its value";
            }
        }
    }
}
