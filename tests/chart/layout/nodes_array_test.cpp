/*
 * Checks how an array of scene nodes creates its nodes, stamps them with a tag and a sub-tag on
 * the way into a scene and lets go of them again, and how a group of such arrays makes its members
 * on demand. An array that owns deletes its nodes when it is cleared; the arrays a group makes do
 * not own, so the group tests keep their nodes alive in a separate owning array. Results are
 * mostly read from the children of the scene's root, where a node that has left still shows as an
 * empty slot.
 */
#include "chart/layout/nodes_array.h"

#include <gtest/gtest.h>

#include "scene/node.h"
#include "scene/scene.h"
#include "support/alloc_failure.h"

namespace {

// The children of the scene's root as their tags, "-" for an empty slot.
std::string rootTags(FGScene const& scene)
{
    std::string out;
    for (int i = 0; i < scene.root->children.count; ++i) {
        FGNode const* n = scene.root->children.data[i];
        // Each entry ends in a blank, so the expected strings do too: a node tagged 7 with sub-tag
        // 2 followed by an empty slot reads "7/2 - ". The text thus checks order, count and gaps
        // together.
        out += n ? std::to_string(n->tag) + "/" + std::to_string(n->subTag) + " " : std::string("- ");
    }
    return out;
}

} // namespace

TEST(FCNodesArray, CreatorsGiveNodesOfTheirKind)
{
    // The scene is declared before the arrays so that it is destroyed after them; nodes that die
    // with their array still find the root they must leave.
    FGScene scene;
    FCNodesArray nodes;
    EXPECT_TRUE(nodes.owns);
    FGNode* plain = nodes.addNode();
    FGNode* shape = nodes.addShapeNode(&scene);
    FGNode* morph = nodes.addMorphNode(&scene);
    FGNode* text = nodes.addTextNode(&scene);
    ASSERT_EQ(nodes.count, 4);
    EXPECT_EQ(nodes.data[0], plain);
    EXPECT_EQ(plain->content, nullptr);
    ASSERT_NE(shape->content, nullptr);
    EXPECT_EQ(shape->content->kind, FGChar::kShape);
    EXPECT_EQ(morph->content->kind, FGChar::kMorph);
    EXPECT_EQ(text->content->kind, FGChar::kText);
    // The library and the node each hold the new character.
    EXPECT_EQ(shape->content->refCount(), 2);
}

TEST(FCNodesArray, AddToSceneStampsTags)
{
    struct Case {
        int tag;
        // With tag 0 the sub-tag is passed over as well: the 5 of the first row never shows, and
        // the second node keeps the 0/-1 it was created with.
        int subTag;
        char const* expected;
    } const cases[] = {
        {0, 5, "7/2 0/-1 "},      // tag 0: the nodes keep their tags
        {41, 3, "41/3 41/3 "},
        {11, -1, "11/-1 11/-1 "},
    };
    for (Case const& c : cases) {
        FGScene scene;
        FCNodesArray nodes;
        FGNode* first = nodes.addNode();
        first->tag = 7;
        first->subTag = 2;
        nodes.append(nullptr); // skipped
        nodes.addNode();
        nodes.addToScene(&scene, c.tag, c.subTag);
        EXPECT_EQ(rootTags(scene), c.expected) << c.tag;
        EXPECT_EQ(first->parent, scene.root);
    }
}

TEST(FCNodesArray, AddEachToSceneGivesEachNodeItsOwnSubTag)
{
    FGScene scene;
    FCNodesArray nodes;
    nodes.addNode();
    nodes.append(nullptr); // skipped
    nodes.addNode();
    nodes.addNode();
    ZBTArray<int> subTags;
    // Sub-tags go by array position, and an empty entry uses one up: position 0 takes 4, the null
    // at position 1 skips 9, and position 2 takes 6.
    subTags.append(4);
    subTags.append(9);
    subTags.append(6);
    nodes.addEachToScene(&scene, 44, subTags);
    // The third node is past the end of the sub-tags.
    EXPECT_EQ(rootTags(scene), "44/4 44/6 44/-1 ");
    // Without a scene nothing is stamped either, so the tag stays 44 instead of becoming 45.
    nodes.addEachToScene(nullptr, 45, subTags);
    EXPECT_EQ(nodes.data[0]->tag, 44);
}

TEST(FCNodesArray, AddToSceneOfAnEmptyArrayAddsNothing)
{
    FGScene scene;
    FCNodesArray nodes;
    nodes.addToScene(&scene, 40, 0);
    EXPECT_EQ(scene.root->children.count, 0);
}

TEST(FCNodesArray, OwningArrayDeletesItsNodesAlsoInTheScene)
{
    FGScene scene;
    FCNodesArray nodes;
    nodes.addShapeNode(&scene);
    nodes.addShapeNode(&scene);
    nodes.addToScene(&scene, 8, -1);
    ASSERT_EQ(scene.root->children.count, 2);
    nodes.clear();
    EXPECT_EQ(nodes.count, 0);
    EXPECT_EQ(nodes.capacity, 0);
    EXPECT_EQ(nodes.data, nullptr);
    // Each node left its slot in the root as it died.
    EXPECT_EQ(rootTags(scene), "- - ");
}

TEST(FCNodesArray, ArrayThatDoesNotOwnOnlyForgets)
{
    FGScene scene;
    FCNodesArray owner;
    FGNode* node = owner.addNode();
    {
        FCNodesArray view;
        // Arrays own by default. Left that way, both view and owner would delete the same node.
        view.owns = false;
        view.append(node);
        view.addToScene(&scene, 12, -1);
        view.clear();
        EXPECT_EQ(view.count, 0);
        // Refilled after the clear, so that the destructor too meets an array that still holds a
        // node.
        view.append(node);
    } // destroyed while holding the node
    EXPECT_EQ(node->parent, scene.root);
    EXPECT_EQ(node->tag, 12);
}

TEST(FCNodesArray, DetachChildrenAndRemoveFromParent)
{
    FGScene scene;
    FCNodesArray holders;
    FCNodesArray markers;
    FGNode* holder = holders.addNode();
    FGNode* marker = markers.addNode();
    holder->addChild(marker);
    // The null entry must be passed over by each of the three calls below.
    holders.append(nullptr);
    holders.addToScene(&scene, 44, 0);

    holders.detachChildren();
    EXPECT_EQ(holder->children.count, 0);
    EXPECT_EQ(marker->parent, nullptr); // unlinked, still alive in markers

    holders.removeFromParent();
    EXPECT_EQ(holder->parent, nullptr);
    EXPECT_EQ(rootTags(scene), "- ");
}

TEST(FCNodesArray, NodeThatCannotBeHeldIsNotLeaked)
{
    // Fill the first block so that the next creation must grow the array,
    // then let every allocation after the first n fail: each creator either
    // returns a node the array holds or null with the array as it was.
    FGScene scene;
    // Raising the limit one allocation at a time moves the point of failure through the creators
    // in turn.
    for (int allowed = 0; allowed < 12; ++allowed) {
        FCNodesArray nodes;
        for (int i = 0; i < 8; ++i)
            nodes.addNode();
        ASSERT_EQ(nodes.capacity, 8);
        FGNode* made[4];
        {
            ZBAllocFailure failure(allowed);
            made[0] = nodes.addNode();
            made[1] = nodes.addShapeNode(&scene);
            made[2] = nodes.addMorphNode(&scene);
            made[3] = nodes.addTextNode(&scene);
        }
        // Walks the slots after the first eight: every node returned must sit in the next one, in
        // order of creation. If two of the four creators succeed, held ends at 10 and count must
        // match.
        int held = 8;
        for (FGNode* node : made) {
            if (node) {
                ASSERT_LT(held, nodes.count) << allowed;
                EXPECT_EQ(nodes.data[held++], node) << allowed;
            }
        }
        EXPECT_EQ(nodes.count, held) << allowed;
    }
}

TEST(FCNodesGroup, RetrieveMakesArraysOnDemand)
{
    FCNodesArray owner;
    FGNode* node = owner.addNode();
    {
        FCNodesGroup group;
        EXPECT_EQ(group.retrieveNodesArray(-1), nullptr);
        FCNodesArray* third = group.retrieveNodesArray(2);
        ASSERT_NE(third, nullptr);
        EXPECT_FALSE(third->owns);
        ASSERT_EQ(group.count, 3);
        EXPECT_EQ(group.data[0], nullptr);
        EXPECT_EQ(group.data[1], nullptr);
        EXPECT_EQ(group.retrieveNodesArray(2), third);
        FCNodesArray* first = group.retrieveNodesArray(0);
        EXPECT_NE(first, third);
        EXPECT_EQ(group.count, 3);
        // Growing to 21 entries may move the group's list of pointers but not the arrays
        // themselves, so third can still be used afterwards.
        FCNodesArray* far = group.retrieveNodesArray(20);
        ASSERT_EQ(group.count, 21);
        EXPECT_EQ(group.data[20], far);
        EXPECT_EQ(group.data[2], third); // kept its place while the group grew
        third->append(node);
    } // the group deletes its arrays, which leave the node alone
    EXPECT_EQ(owner.data[0], node);
    EXPECT_EQ(node->content, nullptr);
}

TEST(FCNodesGroup, RetrieveWithoutMemoryKeepsTheEntries)
{
    FCNodesGroup group;
    FCNodesArray* first = group.retrieveNodesArray(0);
    {
        ZBAllocFailure failure;
        EXPECT_EQ(group.retrieveNodesArray(100), nullptr);
        EXPECT_EQ(group.retrieveNodesArray(1), nullptr); // the array cannot be made
    }
    EXPECT_EQ(group.retrieveNodesArray(0), first);
    // How far the failed calls extended the group is left open; any entry they added must be null.
    EXPECT_GE(group.count, 1);
    for (int i = 1; i < group.count; ++i)
        EXPECT_EQ(group.data[i], nullptr);
}

TEST(FCNodesGroup, ResetAndDeleteArraysLeaveTheNodesAlone)
{
    FCNodesArray owner;
    FGNode* node = owner.addNode();
    FCNodesGroup group;
    group.retrieveNodesArray(1)->append(node);
    // The group held two entries; the array at position 1 is dropped and three null slots remain.
    group.resetToNulls(3);
    ASSERT_EQ(group.count, 3);
    for (int i = 0; i < group.count; ++i)
        EXPECT_EQ(group.data[i], nullptr);
    group.retrieveNodesArray(2)->append(node);
    group.deleteArrays();
    EXPECT_EQ(group.count, 0);
    EXPECT_EQ(group.capacity, 0);
    EXPECT_EQ(group.data, nullptr);
    EXPECT_EQ(owner.data[0], node);
    {
        ZBAllocFailure failure;
        // When the slots cannot be allocated the group stays empty, rather than reporting five
        // entries it does not have.
        group.resetToNulls(5);
    }
    EXPECT_EQ(group.count, 0);
}

TEST(FCNodesGroup, AddToSceneTagsEachArrayWithItsSubTag)
{
    FGScene scene;
    FCNodesArray owner;
    FCNodesGroup group;
    group.retrieveNodesArray(0)->append(owner.addNode());
    group.retrieveNodesArray(0)->append(owner.addNode());
    group.retrieveNodesArray(2)->append(owner.addNode());
    group.retrieveNodesArray(3)->append(owner.addNode());
    // Here a sub-tag belongs to a whole array: both nodes of array 0 take 7, and the 8 of position
    // 1 goes unused.
    ZBTArray<int> subTags;
    subTags.append(7);
    subTags.append(8);
    subTags.append(5);
    group.addToScene(&scene, 41, subTags);
    // Position 1 holds no array; position 3 is past the sub-tags.
    EXPECT_EQ(rootTags(scene), "41/7 41/7 41/5 41/-1 ");
}
