/*
 * Runs one set of ownership tests over two reference-counted bases, then checks where their rules
 * for the last drop differ. An object starts at a count of 0; a ZBRef adds one when it takes the
 * object and drops it when it lets go, and the last drop deletes the object. The destructors raise
 * a shared counter, since a deleted object can no longer be asked. Tests that read the counter
 * need it at 0 first: the typed fixture sets it, the others do so themselves.
 */
#include "base/ref_class.h"

#include "base/zbx.h"

#include <gtest/gtest.h>

#include "support/hook_guard.h"

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

int g_destroyed = 0;
int g_hookAllocations = 0;
int g_hookReleases = 0;

void* countingMalloc(size_t size)
{
    ++g_hookAllocations;
    return malloc(size);
}
void countingFree(void* block)
{
    // Freeing null releases no block, so it is left out of the count.
    if (block)
        ++g_hookReleases;
    free(block);
}

struct Plain : ZBRefClass {
    ~Plain() override { ++g_destroyed; }
};

struct Shared : ZBMTRefClass {
    ~Shared() override { ++g_destroyed; }
};

// Runs the same tests over both families.
template <class T>
struct RefFamilyTest : testing::Test {
    void SetUp() override { g_destroyed = 0; }
};
using Families = testing::Types<Plain, Shared>;
TYPED_TEST_SUITE(RefFamilyTest, Families);

} // namespace

TYPED_TEST(RefFamilyTest, LastOfTwoHoldersDeletesOnce)
{
    TypeParam* object = new TypeParam;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->refCount(), 0);
    {
        ZBRef<TypeParam> first(object);
        {
            ZBRef<TypeParam> second(first);
            EXPECT_EQ(object->refCount(), 2);
        }
        EXPECT_EQ(g_destroyed, 0);
        EXPECT_EQ(object->refCount(), 1);
    }
    EXPECT_EQ(g_destroyed, 1);
}

TYPED_TEST(RefFamilyTest, SelfAssignmentKeepsTheOnlyReference)
{
    ZBRef<TypeParam> ref(new TypeParam);
    TypeParam* object = ref.get();
    // The count is 1 here, so dropping the old reference before adding the new one would delete
    // the object in the middle of the assignment.
    ref = object;
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(object->refCount(), 1);
    ZBRef<TypeParam>& same = ref; // assigned through another name, as code meets it
    ref = same;
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(object->refCount(), 1);
    EXPECT_EQ(ref.get(), object);
}

TYPED_TEST(RefFamilyTest, AssignmentMovesTheReference)
{
    ZBRef<TypeParam> ref;
    TypeParam* a = new TypeParam;
    ref = a; // from null: only adds
    EXPECT_EQ(a->refCount(), 1);
    TypeParam* b = new TypeParam;
    ZBRef<TypeParam> keepB(b);
    ref = keepB; // drops a, which had one reference
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(b->refCount(), 2);
    ref = nullptr;
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(b->refCount(), 1);
    keepB.reset();
    EXPECT_EQ(keepB.get(), nullptr);
    EXPECT_EQ(g_destroyed, 2);
}

TYPED_TEST(RefFamilyTest, UnrefOnTwoLeavesOne)
{
    TypeParam* object = new TypeParam;
    object->addRef();
    object->addRef();
    object->unref();
    EXPECT_EQ(object->refCount(), 1);
    EXPECT_EQ(g_destroyed, 0);
    object->unref();
    EXPECT_EQ(g_destroyed, 1);
}

TYPED_TEST(RefFamilyTest, ObjectsLiveInHookStorage)
{
    HookGuard guard;
    g_hookAllocations = g_hookReleases = 0;
    zbx_malloc_hook = countingMalloc;
    zbx_free_hook = countingFree;
    {
        // The inner scope ends while the counting hooks are still set, so the release goes through
        // them.
        ZBRef<TypeParam> ref(new TypeParam);
        EXPECT_EQ(g_hookAllocations, 1);
    }
    EXPECT_EQ(g_hookReleases, 1);

    // Without memory the new-expression yields null and no constructor runs.
    zbx_malloc_hook = zbFailingMalloc;
    TypeParam* none = new TypeParam;
    EXPECT_EQ(none, nullptr);
    ZBRef<TypeParam> empty(none);
    EXPECT_EQ(empty.get(), nullptr);
}

TYPED_TEST(RefFamilyTest, CopyOfAnObjectStartsUncounted)
{
    ZBRef<TypeParam> ref(new TypeParam);
    // The copy lives on the stack and has no holders. Had it taken over the count of 1, a later
    // drop could try to delete it.
    TypeParam copy(*ref);
    EXPECT_EQ(copy.refCount(), 0);
    copy = *ref;
    EXPECT_EQ(copy.refCount(), 0);
    EXPECT_EQ(ref->refCount(), 1);
}

TEST(RefClass, PlainDropBelowZeroDeletes)
{
    // The plain rule deletes whenever the count ends at 0 or below.
    g_destroyed = 0;
    Plain* object = new Plain;
    object->unref();
    EXPECT_EQ(g_destroyed, 1);
}

TEST(MTRefClass, DropOfAnUntakenObjectKeepsIt)
{
    // Only the drop that replaced exactly 1 deletes.
    g_destroyed = 0;
    Shared* object = new Shared;
    object->unref();
    EXPECT_EQ(g_destroyed, 0);
    EXPECT_EQ(object->refCount(), -1);
    // The count went from 0 to -1 without deleting, so the test still owns the object and frees it
    // by hand.
    delete object;
}

TEST(MTRefClass, ReferencesFromManyThreadsDeleteOnce)
{
    g_destroyed = 0;
    // This reference is held throughout, so no thread can bring the count to 0, and the non-atomic
    // g_destroyed changes only at the reset after the joins.
    ZBRef<Shared> ref(new Shared);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&ref] {
            for (int i = 0; i < 10000; ++i) {
                ZBRef<Shared> copy(ref);
                ZBRef<Shared> other;
                other = copy;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(ref->refCount(), 1);
    EXPECT_EQ(g_destroyed, 0);
    ref.reset();
    EXPECT_EQ(g_destroyed, 1);
}

TEST(MTRefClass, AtomicRuleReportsTheLastDrop)
{
    std::atomic<int32_t> count(0);
    zbAtomicAddRef(count);
    zbAtomicAddRef(count);
    EXPECT_FALSE(zbAtomicDropRef(count));
    EXPECT_TRUE(zbAtomicDropRef(count));
    // The three drops replace 2, 1 and 0; only the one that replaced 1 reports true.
    EXPECT_FALSE(zbAtomicDropRef(count));
    EXPECT_EQ(count.load(), -1);
}
