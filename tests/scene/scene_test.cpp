/*
 * Follows a scene from its stage defaults to its teardown, with an eye on who frees the nodes. A
 * node added to the scene lands under the root, or under the open layer while there is one, and
 * goes with the scene unless it is detached first. Hence the tests delete detached heap nodes
 * themselves, leave attached ones to the scene, and unhook nodes that live on the stack. Clip
 * boxes and the library's factories are covered too.
 */
#include "scene/scene.h"

#include <gtest/gtest.h>

#include "scene/shape.h"
#include "scene/text.h"

namespace {

TEST(Scene, ANewSceneHasTheStageDefaults)
{
    FGScene scene;
    EXPECT_EQ(scene.width, 8000);
    EXPECT_EQ(scene.height, 6000);
    EXPECT_EQ(scene.frameRate, 12.0f);
    EXPECT_EQ(scene.duration, 3.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scene.background[i], 255) << i;
    ASSERT_NE(scene.root, nullptr);
    EXPECT_EQ(scene.root->content, nullptr);
    EXPECT_EQ(scene.root->children.count, 0);
    ASSERT_NE(scene.lib, nullptr);
    EXPECT_EQ(scene.lib->chars.count, 0);
    EXPECT_EQ(scene.lib->pictures.pictureCount, 0);
}

TEST(Scene, DetachedNodesOutliveTheScene)
{
    FGScene* scene = new FGScene();
    FGNode* a = new FGNode();
    FGNode* b = new FGNode();
    FGShape* shape = a->getShape(scene);
    scene->addChild(a);
    scene->addChild(b);
    EXPECT_EQ(a->parent, scene->root);
    EXPECT_EQ(b->indexInParent, 1);
    scene->detachAll();
    EXPECT_EQ(scene->root->children.count, 0);
    // The scene goes first while a and b live on: after detachAll it must neither free them nor
    // leave them a parent pointer to its deleted root.
    delete scene;
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->indexInParent, -1);
    EXPECT_EQ(b->parent, nullptr);
    // The node's own reference keeps its shape.
    EXPECT_EQ(a->getContent(), shape);
    EXPECT_EQ(shape->refCount(), 1);
    delete a;
    delete b;
}

TEST(Scene, AttachedNodesGoWithTheScene)
{
    // Leaks or double deletions would show in the sanitized run.
    FGScene* scene = new FGScene();
    FGNode* node = new FGNode();
    node->getText(scene);
    // This child sits two levels below the root, so deleting the scene has to free the whole tree,
    // not just the root's direct children.
    node->addChild(new FGNode());
    scene->addChild(node);
    delete scene;
}

TEST(Scene, ClearEmptiesTheRoot)
{
    FGScene scene;
    scene.root->alpha.value = 0.5f;
    scene.addChild(new FGNode());
    scene.clear();
    EXPECT_EQ(scene.root->children.count, 0);
    EXPECT_EQ(scene.root->alpha.value, 1.0f);
}

TEST(Scene, AnOpenLayerTakesTheNodesUntilItEnds)
{
    FGScene scene;
    FGNode before;
    FGNode layer;
    FGNode inside;
    FGNode after;
    scene.addChild(&before);
    scene.beginLayer(&layer);
    EXPECT_EQ(scene.layer, &layer);
    scene.addChild(&inside);
    scene.endLayer();
    EXPECT_EQ(scene.layer, nullptr);
    scene.addChild(&after);
    EXPECT_EQ(layer.parent, scene.root);
    EXPECT_EQ(inside.parent, &layer);
    EXPECT_EQ(after.parent, scene.root);
    // The three are before, layer and after; inside counts among the layer's children.
    ASSERT_EQ(scene.root->children.count, 3);
    EXPECT_EQ(scene.root->children.data[1], &layer);
    EXPECT_EQ(scene.root->children.data[2], &after);

    // A layer begun while one is open ends it; a null one only ends it;
    // detaching and clearing end it too.
    FGNode second;
    scene.beginLayer(&layer);
    scene.beginLayer(&second);
    EXPECT_EQ(scene.layer, &second);
    scene.beginLayer(nullptr);
    EXPECT_EQ(scene.layer, nullptr);
    scene.beginLayer(&layer);
    scene.detachAll();
    EXPECT_EQ(scene.layer, nullptr);
    // inside still hangs under layer, and both live on the stack, so it is unhooked before layer's
    // destructor can treat it as a child to free.
    layer.detachChildren();
}

TEST(Scene, AClipLayerIsARectangleThatShowsNothing)
{
    FGScene scene;
    FGNode node;
    // The arguments run xmin, xmax, ymin, ymax: 59 and 79 are the inclusive far edges that become
    // 60 and 80 below.
    ASSERT_TRUE(node.setClipBox(&scene, FGRect(10, 59, -20, 79)));
    EXPECT_TRUE(node.clipLayer);
    ASSERT_NE(node.content, nullptr);
    ASSERT_EQ(node.content->kind, FGChar::kShape);
    FGShape const* shape = static_cast<FGShape const*>(node.content);
    // The rectangle reaches one twip past the inclusive edges.
    EXPECT_EQ(shape->bounds.xmin, 10);
    EXPECT_EQ(shape->bounds.xmax, 60);
    EXPECT_EQ(shape->bounds.ymin, -20);
    EXPECT_EQ(shape->bounds.ymax, 80);
    ASSERT_EQ(shape->fillStyles.count, 1);
    EXPECT_EQ(shape->fillStyles.data[0].alpha, 255);
    EXPECT_EQ(shape->edges.count, 4);
    node.clear();
    EXPECT_FALSE(node.clipLayer);
    EXPECT_EQ(node.content, nullptr);
}

TEST(Scene, FactoriesAreTheLibrarys)
{
    FGScene scene;
    FGShape* shape = scene.newShape();
    FGMorph* morph = scene.newMorph();
    FGText* text = scene.newText();
    ASSERT_EQ(scene.lib->chars.count, 3);
    EXPECT_EQ(scene.lib->chars.data[0], shape);
    // Compared as plain addresses, so the check needs no conversion between FGMorph and the
    // library's element type.
    EXPECT_EQ(static_cast<void*>(scene.lib->chars.data[1]), static_cast<void*>(morph));
    EXPECT_EQ(scene.lib->chars.data[2], text);
}

} // namespace
