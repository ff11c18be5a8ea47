/*
 * Checks how a plot keeps its node records, one per series and value position, and how it hands
 * their nodes to a scene. Records are made on demand by retrieveValueNodes, filled by the test,
 * then hung below the scene's root by the add...ToScene walks. rootTags turns the root's children
 * into a string, so one comparison checks which nodes arrived and in what order. The plot keeps
 * its nodes while they hang in the scene, so they have to be detached before the scene goes, by
 * detachChildren, removeValueNodes or the plot's own end.
 */
#include "chart/layout/plots/plot.h"

#include <gtest/gtest.h>

#include <string>

#include "chart/layout/plots/test_plot.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "support/alloc_failure.h"

namespace {

// The root's children as "tag/subTag" words.
std::string rootTags(FGScene const& scene)
{
    std::string out;
    for (int i = 0; i < scene.root->children.count; ++i) {
        // A null slot adds no word. Each word ends in a space, so the expected strings end in one
        // too.
        FGNode const* n = scene.root->children.data[i];
        if (n)
            out += std::to_string(n->tag) + "/" + std::to_string(n->subTag) + " ";
    }
    return out;
}

// A record with one node in each array and a label and a button.
FCPlot::NDValue* fillRecord(TestPlot& plot, int series, int value)
{
    // Needs positions of 0 or more: a negative one gives a null record, and the result is used at
    // once.
    FCPlot::NDValue* v = plot.retrieveValueNodes(series, value);
    v->bodies.addNode();
    v->shadows.addNode();
    v->overlays.addNode();
    v->errorBars.addNode();
    v->label = new FGNode();
    v->button = new FGNode();
    return v;
}

} // namespace

TEST(FCPlot, ConstructionAndFactory)
{
    PlotChart chart(kFCPlotColumn);
    FCPlot const& plot = chart.plot;
    EXPECT_EQ(plot.style, chart.plotStyle);
    EXPECT_EQ(plot.plotArea, nullptr);
    EXPECT_EQ(plot.hAxis, nullptr);
    EXPECT_EQ(plot.vAxis, nullptr);
    EXPECT_EQ(plot.categoryAxis, nullptr);
    EXPECT_EQ(plot.valueAxis, nullptr);
    EXPECT_TRUE(plot.nodes.owns);
    EXPECT_EQ(plot.seriesNodes.count, 0);
    EXPECT_EQ(plot.getChartSelRep(), nullptr);
    // The column, line, pie, bar, area, XY and bubble kinds are built in
    // (an unknown type makes a column style); every other type makes no
    // plot yet.
    for (int32_t type = 0; type <= 8; ++type) {
        FCPlotStyle* style = fcCreatePlotStyle(&chart.area, type);
        FCPlot* made = fcCreatePlot(nullptr, style);
        if (style && (style->plotType == kFCPlotColumn || style->plotType == kFCPlotLine ||
                      style->plotType == kFCPlotPie || style->plotType == kFCPlotBar ||
                      style->plotType == kFCPlotArea || style->plotType == kFCPlotXY ||
                      style->plotType == kFCPlotBubble)) {
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->style, style);
        } else {
            EXPECT_EQ(made, nullptr) << type;
        }
        // The plot holds a pointer to the style, so it goes first. Either pointer may be null
        // here, which delete accepts.
        delete made;
        delete style;
    }
    EXPECT_EQ(fcCreatePlot(nullptr, nullptr), nullptr);
}

TEST(FCPlot, ValueRecords)
{
    PlotChart chart(kFCPlotColumn);
    TestPlot& plot = chart.plot;
    FCPlot::NDValue* v = plot.retrieveValueNodes(2, 3);
    ASSERT_NE(v, nullptr);
    // Position (2, 3) stretches the series list to 2 + 1 = 3 slots and the series to 3 + 1 = 4.
    // The slots passed over stay null, so code that walks the records must expect null at both
    // levels.
    ASSERT_EQ(plot.seriesNodes.count, 3);
    EXPECT_EQ(plot.seriesNodes.data[0], nullptr);
    EXPECT_EQ(plot.seriesNodes.data[1], nullptr);
    FCPlot::NDSeries* series = plot.seriesNodes.data[2];
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->index, 2);
    ASSERT_EQ(series->count, 4);
    EXPECT_EQ(series->data[0], nullptr);
    EXPECT_EQ(series->data[3], v);
    EXPECT_EQ(v->label, nullptr);
    EXPECT_EQ(v->button, nullptr);
    EXPECT_TRUE(v->bodies.owns && v->shadows.owns && v->overlays.owns && v->errorBars.owns);
    // The same record again; a lower position does not shrink the series.
    EXPECT_EQ(plot.retrieveValueNodes(2, 3), v);
    plot.retrieveValueNodes(2, 1);
    EXPECT_EQ(series->count, 4);
    EXPECT_EQ(plot.retrieveValueNodes(-1, 0), nullptr);
    EXPECT_EQ(plot.retrieveValueNodes(0, -1), nullptr);

    // Reserving makes the series record with empty slots and no values.
    plot.reserveValueNodes(0, 5);
    ASSERT_NE(plot.seriesNodes.data[0], nullptr);
    EXPECT_EQ(plot.seriesNodes.data[0]->count, 5);
    EXPECT_EQ(plot.seriesNodes.data[0]->data[4], nullptr);
    plot.reserveValueNodes(0, 2);
    EXPECT_EQ(plot.seriesNodes.data[0]->count, 5);

    EXPECT_EQ(plot.countValueBodies(), 0);
    v->bodies.addNode();
    plot.retrieveValueNodes(0, 1)->bodies.addNode();
    plot.retrieveValueNodes(0, 2); // no bodies
    // Records (2, 3) and (0, 1) hold one body each. Records (2, 1) and (0, 2) exist without bodies
    // and add nothing, nor do the null slots.
    EXPECT_EQ(plot.countValueBodies(), 2);
}

TEST(FCPlot, ValueRecordsWithoutMemory)
{
    PlotChart chart(kFCPlotColumn);
    {
        ZBAllocFailure failure;
        EXPECT_EQ(chart.plot.retrieveValueNodes(1, 1), nullptr);
        // Reserving returns no result, so its failure shows only in the series count, which must
        // still be 0 afterwards.
        chart.plot.reserveValueNodes(3, 3);
    }
    EXPECT_EQ(chart.plot.seriesNodes.count, 0);
    // Room for the series list only.
    {
        ZBAllocFailure failure(1);
        EXPECT_EQ(chart.plot.retrieveValueNodes(0, 0), nullptr);
    }
    // The failed call may not leave the list in a state that blocks a retry: once allocation works
    // again, the same position must give a record.
    ASSERT_NE(chart.plot.retrieveValueNodes(0, 0), nullptr);
}

TEST(FCPlot, SceneWalksTagByRecord)
{
    PlotChart chart(kFCPlotColumn);
    TestPlot& plot = chart.plot;
    // Series 3 is filled before series 1, so the expected strings show that the walks go by
    // position and not by order of creation.
    fillRecord(plot, 3, 0);
    fillRecord(plot, 1, 1);
    // With a body and nothing else, this record appears only in the walk over bodies: 41/1 comes
    // twice there, while 40/1 comes once among the shadows.
    FCPlot::NDValue* bare = plot.retrieveValueNodes(1, 0);
    bare->bodies.addNode();

    FGScene scene;
    plot.addValueShadowsToScene(&scene);
    EXPECT_EQ(rootTags(scene), "40/1 40/3 ");
    // Without this the next string would still list the nodes of the walk before.
    scene.root->detachChildren();
    plot.addValueBodiesToScene(&scene);
    EXPECT_EQ(rootTags(scene), "41/1 41/1 41/3 ");
    scene.root->detachChildren();
    plot.addValueOverlaysToScene(&scene);
    // The order is record by record: both nodes of series 1 come before those of series 3, not all
    // 42s before all 43s.
    EXPECT_EQ(rootTags(scene), "42/1 43/1 42/3 43/3 ");
    scene.root->detachChildren();
    plot.addValueLabelsToScene(&scene);
    EXPECT_EQ(rootTags(scene), "45/1 46/1 45/3 46/3 ");
    // The scene deletes what still hangs below its root; the plot keeps its
    // nodes.
    scene.root->detachChildren();

    ZBTArray<FGNode*> overlays;
    FGNode* first = nullptr;
    // The null entry put in first shows that collecting appends to the list: 1 + 2 records x 2
    // nodes = 5, with the collected nodes starting at index 1.
    overlays.append(first);
    plot.collectOverlayNodes(overlays);
    ASSERT_EQ(overlays.count, 5);
    FCPlot::NDValue* v1 = plot.seriesNodes.data[1]->data[1];
    FCPlot::NDValue* v3 = plot.seriesNodes.data[3]->data[0];
    EXPECT_EQ(overlays.data[1], v1->overlays.data[0]);
    EXPECT_EQ(overlays.data[2], v1->errorBars.data[0]);
    EXPECT_EQ(overlays.data[3], v3->overlays.data[0]);
    EXPECT_EQ(overlays.data[4], v3->errorBars.data[0]);
}

TEST(FCPlot, RemovingAndDestroyingLeaveTheScene)
{
    // Declared outside the block so that it outlives the plot and can be inspected after the plot
    // is destroyed.
    FGScene scene;
    {
        PlotChart chart(kFCPlotColumn);
        TestPlot& plot = chart.plot;
        FCPlot::NDValue* v = fillRecord(plot, 0, 0);
        plot.addValueShadowsToScene(&scene);
        plot.addValueBodiesToScene(&scene);
        plot.addValueOverlaysToScene(&scene);
        plot.addValueLabelsToScene(&scene);
        EXPECT_EQ(rootTags(scene), "40/0 41/0 42/0 43/0 45/0 46/0 ");
        plot.removeValueNodes();
        EXPECT_EQ(rootTags(scene), "");
        // The records keep their nodes.
        EXPECT_EQ(v->bodies.count, 1);
        ASSERT_NE(v->label, nullptr);
        EXPECT_EQ(v->label->parent, nullptr);
        // Nodes taken out can be hung in again. These three stay attached on purpose, so that the
        // plot's destruction has something to remove from the scene.
        plot.addValueBodiesToScene(&scene);
        plot.addValueLabelsToScene(&scene);
        EXPECT_EQ(rootTags(scene), "41/0 45/0 46/0 ");
    }
    // The plot went first; its nodes left the scene with it.
    EXPECT_EQ(rootTags(scene), "");
}
