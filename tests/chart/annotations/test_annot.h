// Test helper: the smallest annotation, with which the tests of the base,
// the list and the selection see what the base alone does: its node is a
// bare FGNode, its frame is its position moved by the annotation's position,
// and it counts its builds.
#ifndef KLV_TESTS_CHART_ANNOTATIONS_TEST_ANNOT_H
#define KLV_TESTS_CHART_ANNOTATIONS_TEST_ANNOT_H

#include "chart/annotations/annot.h"
#include "chart/annotations/annots_list.h"
#include "scene/node.h"

#include <cstddef>
#include <vector>

#include "base/zbx.h"
#include "support/hook_guard.h"

class TestAnnot : public FCAnnot {
public:
    explicit TestAnnot(FCAnnotsList* owner = nullptr, int32_t id = 0, int32_t type = kFCABox)
        : FCAnnot(owner, type, id)
    {
    }
    ~TestAnnot() override {}

    FGPoint localToWorld(FGPoint p) const override { return FGPoint(p.x + position.x, p.y + position.y); }
    FGPoint worldToLocal(FGPoint p) const override { return FGPoint(p.x - position.x, p.y - position.y); }
    bool getLocalToWorldMatrix(FGMatrix&) const override { return false; }
    bool getWorldToLocalMatrix(FGMatrix&) const override { return false; }
    FCElementSelRep* buildSelRep(FCChartArea*) override { return nullptr; }
    bool createNode(FCChartArea*, FGScene*) override
    {
        delete node;
        node = makeNode ? new FGNode() : nullptr;
        ++builds;
        if (log)
            log->push_back(id);
        return node != nullptr;
    }

    bool makeNode = true;               // createNode makes a node
    int builds = 0;                     // calls of createNode
    std::vector<int32_t>* log = nullptr; // receives the id at each createNode
};

// Appends a test annotation with the id to the list's annotations and its id
// to the end of the drawing order, as the list's create does.
inline TestAnnot* addTestAnnot(FCAnnotsList& list, int32_t id)
{
    TestAnnot* annot = new TestAnnot(&list, id);
    list.annots.append(annot);
    list.order.append(id);
    return annot;
}

// While it lives, records the largest block asked of the allocate and
// reallocate hooks, which keep working. A reader that checks a count before
// it allocates asks for nothing large.
class LargestAllocation {
public:
    LargestAllocation()
    {
        s_largest = 0;
        s_malloc = zbx_malloc_hook;
        s_realloc = zbx_realloc_hook;
        zbx_malloc_hook = countingMalloc;
        zbx_realloc_hook = countingRealloc;
    }
    LargestAllocation(LargestAllocation const&) = delete;
    LargestAllocation& operator=(LargestAllocation const&) = delete;

    static size_t largest() { return s_largest; }

private:
    static void* countingMalloc(size_t size)
    {
        s_largest = size > s_largest ? size : s_largest;
        return s_malloc(size);
    }
    static void* countingRealloc(void* block, size_t size)
    {
        s_largest = size > s_largest ? size : s_largest;
        return s_realloc(block, size);
    }

    HookGuard m_saved; // made before the constructor's body replaces the hooks
    static inline size_t s_largest = 0;
    static inline zbx_malloc_fn s_malloc = nullptr;
    static inline zbx_realloc_fn s_realloc = nullptr;
};

#endif
