#include "chart/layout/nodes_array.h"

#include <cstdint>

#include "base/checked_size.h"
#include "base/zbx.h"
#include "scene/node.h"
#include "scene/scene.h"

namespace {

// Deletes the nodes of an owning list in index order. Each slot is emptied
// before its node dies, and the count is read afresh, so a node destructor
// that reaches back into the list never meets a deleted node.
void deleteNodes(ZBTArray<FGNode*>& nodes)
{
    for (int i = 0; i < nodes.count; ++i) {
        FGNode* node = nodes.data[i];
        if (node) {
            nodes.data[i] = nullptr;
            delete node;
        }
    }
}

} // namespace

// --- FCNodesArray -----------------------------------------------------------

FCNodesArray::FCNodesArray() : owns(true) {}

FCNodesArray::~FCNodesArray()
{
    if (owns)
        deleteNodes(*this);
}

void FCNodesArray::clear()
{
    if (owns)
        deleteNodes(*this);
    ZBTArray<FGNode*>::clear();
}

FGNode* FCNodesArray::keep(FGNode* node)
{
    if (!node)
        return nullptr;
    if (!append(node)) {
        // The array was meant to hold the node; with no holder it would be
        // lost, so it goes now.
        delete node;
        return nullptr;
    }
    return node;
}

FGNode* FCNodesArray::addNode()
{
    return keep(new FGNode());
}

FGNode* FCNodesArray::addShapeNode(FGScene* scene)
{
    FGNode* node = new FGNode();
    if (node)
        node->getShape(scene);
    return keep(node);
}

FGNode* FCNodesArray::addMorphNode(FGScene* scene)
{
    FGNode* node = new FGNode();
    if (node)
        node->getMorph(scene);
    return keep(node);
}

FGNode* FCNodesArray::addTextNode(FGScene* scene)
{
    FGNode* node = new FGNode();
    if (node)
        node->getText(scene);
    return keep(node);
}

void FCNodesArray::addToScene(FGScene* scene, int tag, int subTag)
{
    if (!scene)
        return;
    for (int i = 0; i < count; ++i) {
        FGNode* node = data[i];
        if (!node)
            continue;
        if (tag != 0) {
            node->tag = tag;
            node->subTag = subTag;
        }
        scene->addChild(node);
    }
}

void FCNodesArray::addEachToScene(FGScene* scene, int tag, ZBTArray<int> const& subTags)
{
    if (!scene)
        return;
    for (int i = 0; i < count; ++i) {
        FGNode* node = data[i];
        if (!node)
            continue;
        node->tag = tag;
        node->subTag = i < subTags.count ? subTags.data[i] : -1;
        scene->addChild(node);
    }
}

void FCNodesArray::detachChildren()
{
    for (int i = 0; i < count; ++i) {
        if (data[i])
            data[i]->detachChildren();
    }
}

void FCNodesArray::removeFromParent()
{
    for (int i = 0; i < count; ++i) {
        if (data[i])
            data[i]->removeFromParent();
    }
}

// --- FCNodesGroup -----------------------------------------------------------

FCNodesGroup::FCNodesGroup() {}

FCNodesGroup::~FCNodesGroup()
{
    zbDestroyTArray(*this);
}

FCNodesArray* FCNodesGroup::retrieveNodesArray(int index)
{
    if (index < 0)
        return nullptr;
    if (index >= count) {
        // One block for the whole run of new null entries; when it cannot
        // be had the group stays as it was.
        int64_t needed = int64_t(index) + 1;
        if (needed > capacity) {
            // The block limit keeps needed far below INT_MAX.
            size_t bytes;
            if (!zbBlockSize(needed, sizeof(FCNodesArray*), 0, &bytes))
                return nullptr;
            void* block = zbx_realloc_hook(data, bytes);
            if (!block)
                return nullptr;
            data = static_cast<FCNodesArray**>(block);
            capacity = int(needed);
        }
        for (int i = count; i < needed; ++i)
            data[i] = nullptr;
        count = int(needed);
    }
    if (!data[index]) {
        FCNodesArray* array = new FCNodesArray();
        if (!array)
            return nullptr;
        array->owns = false;
        data[index] = array;
    }
    return data[index];
}

void FCNodesGroup::deleteArrays()
{
    for (int i = 0; i < count; ++i) {
        delete data[i];
        data[i] = nullptr;
    }
    clear();
}

void FCNodesGroup::resetToNulls(int count_)
{
    deleteArrays();
    setSize(count_);
    for (int i = 0; i < count; ++i)
        data[i] = nullptr;
}

void FCNodesGroup::addToScene(FGScene* scene, int tag, ZBTArray<int> const& subTags) const
{
    for (int i = 0; i < count; ++i) {
        if (data[i])
            data[i]->addToScene(scene, tag, i < subTags.count ? subTags.data[i] : -1);
    }
}
