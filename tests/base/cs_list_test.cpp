/*
 * Checks the array handle CSArray and the list CSList by what callers can observe: element
 * letters, block pointers, reference counts and the number of live items. The elements are
 * one-letter shared objects, so a lost, repeated or leaked element shows up in the text or in
 * g_alive. fill and addAll build a state, and names turns it back into text. The failure tests
 * swap the global allocation hooks partway, so it matters which containers are filled before a
 * swap. The last tests repeat the sharing checks with strings, counting references to their
 * buffers instead.
 */
#include "base/cs_list.h"

#include <gtest/gtest.h>

#include "support/hook_guard.h"
#include "support/string_probe.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Items constructed and not yet destroyed. The constructor and destructor of Item are its only
// writers, and it carries over between tests, so a leak in one test would also upset the counts of
// the next.
int g_alive = 0;

// A shared element that tells how many holders it has.
struct Item : ZBMTRefClass {
    explicit Item(char name) : name(name) { ++g_alive; }
    ~Item() override { --g_alive; }
    char name;
};
using ItemRef = ZBRef<Item>;

struct SharedArrayTest : testing::Test {
    // Runs after the test body has returned, when its local arrays and lists are already
    // destroyed. A count above 0 here means that some reference was never released.
    void TearDown() override { EXPECT_EQ(g_alive, 0); }
};

// Fills a handle with one new item per letter.
void fill(CSArray<ItemRef>* handle, const std::string& names)
{
    // The length must be set before the loop writes by index. Each slot then becomes the only
    // holder of its new item, which the later checks for 2 or 3 holders build on.
    CSArray<ItemRef>::Resize(handle, static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        (*handle)[static_cast<int>(i)] = new Item(names[i]);
}

// The letters of an array's items, '-' for a null slot.
std::string names(const CSArray<ItemRef>& handle)
{
    std::string out;
    for (int i = 0; i < handle.Length(); ++i)
        out += handle[i] ? handle[i]->name : '-';
    return out;
}

std::string names(const CSList<ItemRef>& list)
{
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += list[i] ? list[i]->name : '-';
    return out;
}

void addAll(CSList<ItemRef>* list, const std::string& letters)
{
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on with a shorter list.
    for (char c : letters)
        ASSERT_TRUE(list->Add(ItemRef(new Item(c))));
}

} // namespace

TEST_F(SharedArrayTest, ResizingASharedArrayCopiesIt)
{
    CSArray<ItemRef> a;
    fill(&a, "xyz");
    CSArray<ItemRef> b(a);
    // This raw pointer holds no reference of its own, so it stays usable only while a keeps the
    // block. The count of 2 stands for a and b.
    _CSArray<ItemRef>* original = a.Array();
    EXPECT_EQ(original->RefCount(), 2);

    // Since a also holds the block, b must move to a new one and drop its old reference, taking
    // the count from 2 to 1. The two added slots are null.
    CSArray<ItemRef>::Resize(&b, 5);
    EXPECT_EQ(a.Array(), original);
    EXPECT_EQ(names(a), "xyz");
    EXPECT_EQ(original->RefCount(), 1);
    EXPECT_NE(b.Array(), original);
    EXPECT_EQ(names(b), "xyz--");
    // The kept elements are shared by both arrays.
    EXPECT_EQ(a[0].get(), b[0].get());
    EXPECT_EQ(a[0]->refCount(), 2);

    CSArray<ItemRef> c(a);
    // Shrinking a shared array copies too. Item x ends with three holders: the first slots of a, b
    // and c.
    CSArray<ItemRef>::Resize(&c, 1);
    EXPECT_EQ(names(a), "xyz");
    EXPECT_EQ(names(c), "x");
    EXPECT_EQ(a[0]->refCount(), 3);
}

TEST_F(SharedArrayTest, ShrinkingASoleArrayReleasesTheTail)
{
    CSArray<ItemRef> a;
    fill(&a, "xyz");
    EXPECT_EQ(g_alive, 3);
    // With no other holder, the cut elements are released at once: y and z die and g_alive falls
    // from 3 to 1.
    CSArray<ItemRef>::Resize(&a, 1);
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(names(a), "x");
    // Growing again must give null slots, not the stale pointers to y and z.
    CSArray<ItemRef>::Resize(&a, 3);
    EXPECT_EQ(names(a), "x--");
}

TEST_F(SharedArrayTest, LengthRules)
{
    CSArray<ItemRef> a;
    CSArray<ItemRef>::Resize(&a, 0); // an empty handle gets an array of length 0
    ASSERT_NE(a.Array(), nullptr);
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.Array()->RefCount(), 1);

    fill(&a, "xy");
    _CSArray<ItemRef>* same = a.Array();
    CSArray<ItemRef>::Resize(&a, 2); // current length: nothing changes
    EXPECT_EQ(a.Array(), same);
    EXPECT_EQ(names(a), "xy");

    // A negative length ends as length 0, which also releases x and y.
    CSArray<ItemRef>::Resize(&a, -5);
    EXPECT_EQ(a.Length(), 0);
    CSArray<ItemRef>::Resize(nullptr, 4); // a null handle pointer is ignored
}

TEST_F(SharedArrayTest, ResizeFailuresLeaveTheHandleNull)
{
    HookGuard guard;
    // The saved hooks let the test return to working allocation between the failing steps.
    const zbx_malloc_fn realMalloc = zbx_malloc_hook;
    const zbx_realloc_fn realRealloc = zbx_realloc_hook;
    CSArray<ItemRef> first;
    zbx_malloc_hook = zbFailingMalloc;
    CSArray<ItemRef>::Resize(&first, 3);
    EXPECT_EQ(first.Array(), nullptr);
    zbx_malloc_hook = realMalloc;

    // A sole array that cannot grow goes, items and all.
    CSArray<ItemRef> sole;
    fill(&sole, "ab");
    // Growing a sole array goes through the realloc hook, so the hook is replaced only after fill
    // has built the array.
    zbx_realloc_hook = zbFailingRealloc;
    CSArray<ItemRef>::Resize(&sole, 100);
    EXPECT_EQ(sole.Array(), nullptr);
    EXPECT_EQ(g_alive, 0);

    // A shrinking reallocation that fails keeps the block, shorter.
    fill(&sole, "ab"); // made through malloc, resized not at all
    zbx_realloc_hook = realRealloc;
    CSArray<ItemRef>::Resize(&sole, 3);
    sole[2] = new Item('c');
    // Shrinking from 3 to 1 still releases b and c although the reallocation fails, so only a
    // stays alive.
    zbx_realloc_hook = zbFailingRealloc;
    CSArray<ItemRef>::Resize(&sole, 1);
    EXPECT_EQ(names(sole), "a");
    EXPECT_EQ(g_alive, 1);

    // A shared array that cannot be copied stays with its other holder.
    CSArray<ItemRef> other(sole);
    // The block now has two holders, so Resize needs a new one from malloc. When that fails, sole
    // still gives up its reference, leaving other as the single holder.
    zbx_malloc_hook = zbFailingMalloc;
    CSArray<ItemRef>::Resize(&sole, 4);
    EXPECT_EQ(sole.Array(), nullptr);
    EXPECT_EQ(names(other), "a");
    EXPECT_EQ(other.Array()->RefCount(), 1);
}

TEST_F(SharedArrayTest, CopyWithinOneArrayIsOverlapSafe)
{
    // Each case copies count letters inside "abcdef". For {0, 1, 4}, abcd lands on slots 1 to 4
    // and f stays, giving "aabcdf"; a plain forward loop would smear the first letter into
    // "aaaaaf". A range that does not fit is refused whole, not cut short: 3 + 4 is 7, beyond the
    // length of 6.
    struct Case {
        int srcIndex, dstIndex, count;
        const char* expected;
    } cases[] = {
        {0, 1, 4, "aabcdf"},   // upwards: each element copied once
        {1, 0, 4, "bcdeef"},   // downwards
        {2, 2, 3, "abcdef"},   // onto itself
        {0, 3, 4, "abcdef"},   // destination range runs past the end
        {3, 0, 4, "abcdef"},   // source range runs past the end
        {-1, 0, 2, "abcdef"},  // negative index
        {0, 1, -2, "abcdef"},  // negative count
        {0, 1, 0, "abcdef"},   // nothing to copy
    };
    for (const Case& c : cases) {
        CSArray<char> a;
        CSArray<char>::Resize(&a, 6);
        for (int i = 0; i < 6; ++i)
            a[i] = static_cast<char>('a' + i);
        _CSArray<char>::Copy(a.Array(), c.srcIndex, a.Array(), c.dstIndex, c.count);
        // The array has no terminator, so the length is given.
        EXPECT_EQ(std::string(a.Array()->Data(), 6), c.expected)
            << c.srcIndex << " " << c.dstIndex << " " << c.count;
    }
    _CSArray<char>::Copy(nullptr, 0, nullptr, 0, 1);
}

TEST_F(SharedArrayTest, CopyBetweenArraysSharesTheObjects)
{
    CSArray<ItemRef> a, b;
    fill(&a, "xyz");
    fill(&b, "pqrs");
    // y and z overwrite slots 2 and 3 of b. Seven items were made and r and s die, which leaves
    // five.
    _CSArray<ItemRef>::Copy(a.Array(), 1, b.Array(), 2, 2);
    EXPECT_EQ(names(b), "pqyz");
    EXPECT_EQ(g_alive, 5); // r and s were dropped
    EXPECT_EQ(a[1]->refCount(), 2);
}

TEST_F(SharedArrayTest, ListCapacitiesAndClear)
{
    CSList<ItemRef> list;
    EXPECT_EQ(list.Capacity(), 0);
    // Capacity grows in steps: 0, then 4, then 8 once the fifth element arrives.
    addAll(&list, "abcd");
    EXPECT_EQ(list.Capacity(), 4);
    addAll(&list, "e");
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_EQ(names(list), "abcde");

    // Clear releases the items right away but keeps all 8 slots for reuse.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_EQ(g_alive, 0);
    addAll(&list, "f");
    EXPECT_EQ(names(list), "f");
    EXPECT_EQ(list.Capacity(), 8);
}

TEST_F(SharedArrayTest, ListSetCapacity)
{
    CSList<ItemRef> list;
    addAll(&list, "abc");
    list.SetCapacity(2); // below the count: nothing
    EXPECT_EQ(list.Capacity(), 4);
    // The count itself is the lowest capacity accepted; 2 would have cut off c.
    list.SetCapacity(3);
    EXPECT_EQ(list.Capacity(), 3);
    list.SetCapacity(10);
    EXPECT_EQ(list.Capacity(), 10);
    EXPECT_EQ(names(list), "abc");
}

TEST_F(SharedArrayTest, InsertRange)
{
    // Inserting a list into itself must use the elements as they were before the gap opened: at
    // index 1, a + abc + bc gives "aabcbc". An index equal to the count appends.
    struct Case {
        const char* list;
        int index;
        const char* source; // null: the list itself
        const char* expected;
    } cases[] = {
        {"abc", 1, nullptr, "aabcbc"},
        {"abc", 0, nullptr, "abcabc"},
        {"abc", 3, nullptr, "abcabc"},
        {"abc", 2, "xy", "abxyc"},
        {"abc", 0, "xy", "xyabc"},
        {"abc", 3, "xy", "abcxy"},
        {"", 0, "xy", "xy"},
        {"abc", 1, "", "abc"},
    };
    for (const Case& c : cases) {
        CSList<ItemRef> list, source;
        addAll(&list, c.list);
        if (c.source) {
            addAll(&source, c.source);
            EXPECT_TRUE(list.InsertRange(c.index, source));
        } else {
            EXPECT_TRUE(list.InsertRange(c.index, list));
        }
        EXPECT_EQ(names(list), c.expected) << c.list << " at " << c.index;
        EXPECT_GE(list.Capacity(), list.Count());
    }
}

TEST_F(SharedArrayTest, InsertRangeRejectsAnIndexOutsideTheList)
{
    CSList<ItemRef> list, source;
    addAll(&list, "ab");
    addAll(&source, "x");
    // With two elements, index 2 would still append; 3 and -1 lie outside and must leave the list
    // as it was.
    EXPECT_FALSE(list.InsertRange(3, source));
    EXPECT_FALSE(list.InsertRange(-1, source));
    EXPECT_EQ(names(list), "ab");
}

TEST_F(SharedArrayTest, ListThatCannotGrowLosesNothing)
{
    HookGuard guard;
    const zbx_realloc_fn realRealloc = zbx_realloc_hook;
    CSList<ItemRef> list;
    addAll(&list, "abcd");
    zbx_realloc_hook = zbFailingRealloc;
    // Four elements fill the capacity of 4, so this Add has to grow. The refused item dies with
    // its temporary reference, and g_alive stays at 4.
    EXPECT_FALSE(list.Add(ItemRef(new Item('e'))));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(names(list), "abcd");
    EXPECT_EQ(g_alive, 4);

    CSList<ItemRef> source;
    // source is built with the working hook, so that only InsertRange meets the failing one.
    zbx_realloc_hook = realRealloc;
    addAll(&source, "xy");
    zbx_realloc_hook = zbFailingRealloc;
    EXPECT_FALSE(list.InsertRange(1, source));
    EXPECT_EQ(names(list), "abcd");

    CSList<ItemRef> fresh;
    zbx_malloc_hook = zbFailingMalloc;
    EXPECT_FALSE(fresh.Add(ItemRef(new Item('z'))));
    EXPECT_EQ(fresh.Count(), 0);
    EXPECT_EQ(fresh.Capacity(), 0);
}

TEST_F(SharedArrayTest, AddingAnItemOfTheListWhileItGrows)
{
    CSList<ItemRef> list;
    addAll(&list, "abcd");
    // The argument comes from the list's own full storage, which this very call must replace. The
    // new slot still has to end up with the same object as slot 2.
    EXPECT_TRUE(list.Add(list[2]));
    EXPECT_EQ(names(list), "abcdc");
    EXPECT_EQ(list[2].get(), list[4].get());
}

TEST_F(SharedArrayTest, HeapListLivesInHookStorage)
{
    CSList<char>* list = new CSList<char>;
    ASSERT_NE(list, nullptr);
    for (char c : std::string("hello"))
        list->Add(c);
    EXPECT_EQ(std::string(&(*list)[0], 5), "hello");
    delete list;

    HookGuard guard;
    zbx_malloc_hook = zbFailingMalloc;
    // A failing hook makes new return null instead of throwing, so callers have to test the
    // pointer.
    EXPECT_EQ(new CSList<char>, nullptr);
}

TEST(StringList, ArraysOfStringsShareAndReleaseBuffers)
{
    ZBStringW a(L"alpha"), b(L"beta"), c(L"gamma");
    CSArray<ZBStringW> one;
    CSArray<ZBStringW>::Resize(&one, 3);
    EXPECT_TRUE(zbIsSharedEmpty(one[2]));
    one[0] = a;
    one[1] = b;
    one[2] = c;
    {
        CSArray<ZBStringW> two(one);
        CSArray<ZBStringW>::Resize(&two, 4);
        EXPECT_EQ(zbRefsOf(a), 3); // a, the old array and the copy
        EXPECT_EQ(two[0].getChars(), a.getChars());
        EXPECT_TRUE(two[3].isEmpty());
    }
    EXPECT_EQ(zbRefsOf(a), 2);
    // The cut slots let go of beta and gamma, leaving b and c as sole holders, while slot 0 still
    // shares alpha with a.
    CSArray<ZBStringW>::Resize(&one, 1);
    EXPECT_EQ(zbRefsOf(a), 2);
    EXPECT_EQ(zbRefsOf(b), 1);
    EXPECT_EQ(zbRefsOf(c), 1);
    EXPECT_EQ(zbText(one[0]), L"alpha");
}

TEST(StringList, ListOfStrings)
{
    CSList<ZBStringW> list;
    for (const wchar_t* text : {L"a", L"b", L"c"})
        ASSERT_TRUE(list.Add(ZBStringW(text)));
    ASSERT_TRUE(list.InsertRange(1, list));
    std::wstring joined;
    for (int i = 0; i < list.Count(); ++i)
        joined += zbText(list[i]);
    EXPECT_EQ(joined, L"aabcbc");
    EXPECT_EQ(list.Capacity(), 8);

    // The letter c sits in slots 3 and 5, and kept shares its buffer. Clear must drop both slots
    // to bring the count to 1.
    ZBStringW kept = list[5];
    list.Clear();
    EXPECT_EQ(zbRefsOf(kept), 1);
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_TRUE(zbIsSharedEmpty(list[0]));

    CSList<ZBStringA> narrowList;
    ZBStringA text('n', 3);
    narrowList.Add(text);
    EXPECT_EQ(zbRefsOf(text), 2);
}
