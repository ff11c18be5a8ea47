/*
 * Checks the annotation list of a chart: its binary record, its creation and numbering of
 * annotations, its drawing order, and pasting between lists. A list holds the annotations in
 * storage order, plus an order array that mixes negative layer marks with annotation ids; an id
 * belongs to the layer whose mark precedes it. Building and adding to the scene both follow that
 * order, and pasting rewrites it with fresh ids from nextId. The helpers turn the list's raw
 * arrays into vectors so that whole states can be compared. Later tests fill one list with every
 * kind of annotation and run it through writing, copying, pasting, building and failing
 * allocations.
 */
#include "chart/annotations/annots_list.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <vector>

#include "chart/annotations/annot_box.h"
#include "chart/annotations/annot_shape_gen.h"
#include "chart/annotations/annot_text.h"
#include "chart/annotations/selection/selection.h"
#include "chart/annotations/test_annot.h"
#include "io/memory_streams.h"
#include "scene/scene.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"

namespace {

typedef std::vector<int> Ints;

// The order of a new list: ten layer marks, drawn from first to last. They are not sorted by
// value, since -22 stands before -23, and the layer tests depend on that.
Ints const kMarks = {-30, -29, -28, -27, -26, -25, -24, -22, -23, -21};

// Gives the entire order, marks and ids alike, so a comparison also catches a mark that moved or
// vanished.
Ints orderOf(FCAnnotsList const& list)
{
    return Ints(list.order.data, list.order.data + list.order.count);
}

// Replaces the order only. Nothing ties the entries to existing annotations, which lets tests set
// up ids that name nothing, ids listed twice and annotations that are in no layer.
void setOrder(FCAnnotsList& list, Ints const& order)
{
    list.order.clear();
    for (int entry : order)
        list.order.append(entry);
}

// Ids in storage order, which is independent of the drawing order that orderOf returns.
Ints idsOf(FCAnnotsList const& list)
{
    Ints ids;
    for (int i = 0; i < list.annots.count; ++i)
        ids.push_back(list.annots.data[i]->id);
    return ids;
}

// The words of a list record without annotations.
Bytes listRecord(uint32_t version, int32_t count, Ints const& order, int32_t nextId)
{
    Bytes b;
    // The layout is version, annotation count, order count, the order entries, then the next id.
    // Annotation records would come between the annotation count and the order count, so this
    // helper gives a well-formed record only for a count of 0 or one that is read as empty.
    b.le32(version).le32(uint32_t(count)).le32(uint32_t(order.size()));
    for (int entry : order)
        b.le32(uint32_t(entry));
    return b.le32(uint32_t(nextId));
}

// The ids of the annotation nodes under the root, in drawing order, and
// the sub-tags they carry.
Ints nodeIds(FGScene const& scene, FCAnnotsList const& list, Ints* subTags = nullptr)
{
    Ints ids;
    // The root's children are in drawing order, so the outer loop sets the order of the result. An
    // annotation is recognised by its node pointer, and children that belong to no annotation in
    // the list are passed over.
    for (int i = 0; i < scene.root->children.count; ++i) {
        FGNode const* node = scene.root->children.data[i];
        for (int k = 0; k < list.annots.count; ++k) {
            if (list.annots.data[k]->node == node) {
                ids.push_back(list.annots.data[k]->id);
                if (subTags)
                    subTags->push_back(node->subTag);
            }
        }
    }
    return ids;
}

} // namespace

TEST(AnnotsList, NewListRecordIsFiftySixBytes)
{
    FCAnnotsList list;
    EXPECT_EQ(list.annots.count, 0);
    EXPECT_EQ(list.nextId, 1);
    EXPECT_EQ(orderOf(list), kMarks);
    CollectingOutStream out;
    list.write(out);
    // Fourteen words of 4 bytes: version, annotation count, order count, ten marks and the next
    // id.
    EXPECT_EQ(out.bytes.size(), 56u);
    EXPECT_EQ(out.bytes, listRecord(1, 0, kMarks, 1).data);
}

TEST(AnnotsList, ClearResetsOrderAndIds)
{
    FCAnnotsList list;
    addTestAnnot(list, 3);
    // A value that differs from the initial 1, so the check below shows that clear resets the
    // counter.
    list.nextId = 9;
    list.clear();
    EXPECT_EQ(list.annots.count, 0);
    EXPECT_EQ(list.nextId, 1);
    EXPECT_EQ(orderOf(list), kMarks);
}

TEST(AnnotsList, ReadReplacesOrderAndNextId)
{
    // The order is taken as it stands: 7, 12 and 99 name no annotation and most layer marks are
    // absent, yet reading neither drops nor adds entries.
    Ints order = {-30, 7, -29, -21, 12, 99};
    Bytes b = listRecord(1, 0, order, 13);
    ZBInMemStream in(b.ptr(), b.size());
    FCAnnotsList list;
    // Reading replaces the content, so this annotation must be gone afterwards, although the
    // record itself holds none.
    addTestAnnot(list, 1);
    list.read(in);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(in.tell(), b.size());
    EXPECT_EQ(list.annots.count, 0);
    EXPECT_EQ(orderOf(list), order);
    EXPECT_EQ(list.nextId, 13);

    // A written list reads back to the same record.
    CollectingOutStream out;
    list.write(out);
    EXPECT_EQ(out.bytes, b.data);
}

TEST(AnnotsList, NegativeAnnotationCountReadsAsAnEmptyList)
{
    for (int32_t count : {-1, INT32_MIN}) {
        SCOPED_TRACE(count);
        Bytes b = listRecord(1, count, {5, 6}, 40);
        ZBInMemStream in(b.ptr(), b.size());
        FCAnnotsList list;
        addTestAnnot(list, 1);
        list.read(in);
        EXPECT_TRUE(in.isOK());
        // Only the version and the count, two words, are consumed. The order {5, 6} and the next
        // id 40 stay unread, which is why the list ends with its default marks and a next id of 1
        // while the stream remains without error.
        EXPECT_EQ(in.tell(), 8);
        EXPECT_EQ(list.annots.count, 0);
        EXPECT_EQ(orderOf(list), kMarks);
        EXPECT_EQ(list.nextId, 1);
    }
}

TEST(AnnotsList, OrderCountOfZeroOrLessEmptiesTheOrder)
{
    for (int32_t count : {0, -3}) {
        SCOPED_TRACE(count);
        Bytes b;
        // No entries follow the order count, so the 8 must be taken as the next id even when the
        // count is -3. The order ends up empty and does not fall back to the default marks.
        b.le32(1).le32(0).le32(uint32_t(count)).le32(8);
        ZBInMemStream in(b.ptr(), b.size());
        FCAnnotsList list;
        list.read(in);
        EXPECT_TRUE(in.isOK());
        EXPECT_EQ(list.order.count, 0);
        EXPECT_EQ(list.nextId, 8);
    }
}

TEST(AnnotsList, HostileRecordsFailCleanly)
{
    struct Case {
        char const* name;
        Bytes bytes;
        ZBOSError error;
    };
    // One annotation is announced with type code 36, for which create makes nothing either.
    Bytes oneEntry;
    oneEntry.le32(1).le32(1).le32(36).le32(1);
    // The type is valid here, so the failure comes from inside the box's own record, which ends
    // after two words. That gives "no data" where the other cases give "malformed".
    Bytes cutBox;
    cutBox.le32(1).le32(1).le32(kFCABox).le32(1).le32(1);
    // The order claims 0x7FFFFFFF entries with a single word left. The count has to be checked
    // against the remaining bytes before memory is reserved for it.
    Bytes hugeOrder;
    hugeOrder.le32(1).le32(0).le32(0x7FFFFFFF).le32(-30);
    // The boundary of the same check: four entries are claimed and three words are left, the last
    // of them meant as the next id.
    Bytes longOrder;
    longOrder.le32(1).le32(0).le32(4).le32(-30).le32(-21).le32(1);
    Case const cases[] = {
        {"version 0", listRecord(0, 0, kMarks, 1), kZBOSMalformed},
        {"version 2", listRecord(2, 0, kMarks, 1), kZBOSMalformed},
        {"a type code that names no class", oneEntry, kZBOSMalformed},
        {"a box whose record is cut short", cutBox, kZBOSNoData},
        {"order count beyond the bytes left", hugeOrder, kZBOSMalformed},
        {"order count one beyond", longOrder, kZBOSMalformed},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ZBInMemStream in(c.bytes.ptr(), c.bytes.size());
        FCAnnotsList list;
        {
            // The probe covers the read alone. Its figure is taken inside the block, so
            // allocations made by the checks that follow do not count.
            LargestAllocation probe;
            list.read(in);
            // Nothing larger than one annotation object.
            EXPECT_LT(LargestAllocation::largest(), 4096u);
        }
        EXPECT_EQ(in.getError(), c.error);
        // A failed read leaves no partial content behind: the list has no annotations and its
        // counter is back at 1.
        EXPECT_EQ(list.annots.count, 0);
        EXPECT_EQ(list.nextId, 1);
    }
}

// When the stream cannot say how many bytes are left, a count of 1000000 cannot be refused up
// front. The entries are read until the data ends after 20 of them; the error is then "no data",
// and the entries already read are dropped.
TEST(AnnotsList, OrderFromAStreamThatCannotTellGrowsAsItArrives)
{
    Bytes b;
    b.le32(1).le32(0).le32(1000000);
    for (int i = 0; i < 20; ++i)
        b.le32(uint32_t(i));
    TrickleInStream in(b.data);
    FCAnnotsList list;
    list.read(in);
    EXPECT_EQ(in.getError(), kZBOSNoData);
    EXPECT_EQ(list.order.count, 0);
}

TEST(AnnotsList, EveryTruncationFailsCleanly)
{
    Bytes b = listRecord(1, 0, {-30, 4, -21}, 5);
    // The record has seven words, so the cuts run from 0 to 27 bytes and also fall inside words.
    // The complete record is not among them, since it would succeed.
    for (int cut = 0; cut < b.size(); ++cut) {
        SCOPED_TRACE(cut);
        TrickleInStream in(std::vector<unsigned char>(b.data.begin(), b.data.begin() + cut));
        FCAnnotsList list;
        list.read(in);
        EXPECT_FALSE(in.isOK());
    }
}

TEST(AnnotsList, NothingIsReadFromAStreamInError)
{
    Bytes b = listRecord(1, 0, {1}, 5);
    ZBInMemStream in(b.ptr(), b.size());
    // The error is set before the read. The old annotation still goes away and the order returns
    // to the default marks, but the stream position stays at 0.
    in.setError(kZBOSNoMemory);
    FCAnnotsList list;
    addTestAnnot(list, 2);
    list.read(in);
    EXPECT_EQ(in.tell(), 0);
    EXPECT_EQ(list.annots.count, 0);
    EXPECT_EQ(orderOf(list), kMarks);
}

TEST(AnnotsList, CreateGivesTheNextIdAndPutsTheAnnotationOnTop)
{
    FCAnnotsList list;
    int32_t const types[] = {kFCABox, kFCALine, kFCATextBoxArrow, kFCABoxArrow};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(types[i]);
        FCAnnot* annot = list.create(types[i]);
        ASSERT_NE(annot, nullptr);
        EXPECT_EQ(annot->type, types[i]);
        EXPECT_EQ(annot->id, i + 1);
        EXPECT_EQ(annot->owner, &list);
        // New annotations are appended to the storage, so index i holds the one just created.
        EXPECT_EQ(list.annots.data[i], annot);
        // In front of everything: the last entry, in layer -21.
        EXPECT_EQ(list.order.data[list.order.count - 1], i + 1);
    }
    EXPECT_EQ(list.nextId, 5);
    EXPECT_EQ(orderOf(list), Ints({-30, -29, -28, -27, -26, -25, -24, -22, -23, -21, 1, 2, 3, 4}));

    // Codes whose class is not built, or that name none, make nothing.
    for (int32_t type : {0, 36, -1}) {
        EXPECT_EQ(list.create(type), nullptr) << type;
    }
    EXPECT_EQ(list.annots.count, 4);
    // A refused type uses up no id. The next successful create further down therefore still gets
    // 5.
    EXPECT_EQ(list.nextId, 5);

    // Without a list: id 0 and no owner, for the caller to own.
    FCAnnot* alone = FCAnnotsList::create(nullptr, kFCABox);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->id, 0);
    EXPECT_EQ(alone->owner, nullptr);
    // An annotation made without a list has no owner to delete it, so the test does. The one made
    // with a list belongs to that list.
    delete alone;
    FCAnnot* listed = FCAnnotsList::create(&list, kFCALine);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->id, 5);
}

TEST(AnnotsList, FindAndRemove)
{
    FCAnnotsList list;
    TestAnnot* a = addTestAnnot(list, 4);
    TestAnnot* b = addTestAnnot(list, 6);
    addTestAnnot(list, 8);
    // The id 6 is listed twice on purpose, to show what remove does with a second entry.
    setOrder(list, {-30, 6, -29, 4, -21, 8, 6});
    EXPECT_EQ(list.find(4), a);
    EXPECT_EQ(list.find(6), b);
    EXPECT_EQ(list.find(5), nullptr);

    EXPECT_TRUE(list.remove(6));
    EXPECT_EQ(idsOf(list), Ints({4, 8}));
    // Only the first entry of 6, at index 1, is taken out; the one at the end stays.
    EXPECT_EQ(orderOf(list), Ints({-30, -29, 4, -21, 8, 6}));
    // Success depends on finding an annotation, not an order entry. The 6 left in the order is not
    // enough, and a layer mark such as -30 cannot be removed this way.
    EXPECT_FALSE(list.remove(6));
    EXPECT_FALSE(list.remove(-30));
    EXPECT_EQ(orderOf(list), Ints({-30, -29, 4, -21, 8, 6}));
}

TEST(AnnotsList, AssignmentCopiesOrderAndNextIdAndSelfAssignmentKeepsAll)
{
    FCAnnotsList source;
    setOrder(source, {-30, 3, -21});
    source.nextId = 77;
    FCAnnotsList target;
    addTestAnnot(target, 1);
    target = source;
    EXPECT_EQ(target.nextId, 77);
    EXPECT_EQ(orderOf(target), Ints({-30, 3, -21}));
    // Assignment replaces the target's annotations as well, so the one added before is gone
    // because the source has none.
    EXPECT_EQ(target.annots.count, 0);

    FCAnnotsList& same = target;
    addTestAnnot(target, 3);
    // Assigning through a reference makes source and target the same object. Clearing the target
    // before copying would lose annotation 3 and the order here.
    target = same;
    EXPECT_EQ(idsOf(target), Ints({3}));
    // The trailing 3 comes from addTestAnnot, which puts its annotation at the end of the order
    // too.
    EXPECT_EQ(orderOf(target), Ints({-30, 3, -21, 3}));
    EXPECT_EQ(target.nextId, 77);
}

TEST(AnnotsList, BuildWalksTheOrderFromFrontToBack)
{
    FGScene scene;
    FCAnnotsList list;
    std::vector<int32_t> log;
    for (int id : {1, 2, 3, 4}) {
        TestAnnot* annot = addTestAnnot(list, id);
        annot->log = &log;
    }
    // 4 is in no layer; 9 names no annotation.
    setOrder(list, {-30, 2, -29, 9, -28, 1, -27, -26, -25, -24, -22, -23, -21, 3});
    EXPECT_TRUE(list.build(nullptr, &scene, false));
    // The order is walked from its end: 3 comes first, then 1, then 2, with the 9 between them
    // skipped. Annotation 4 is stored but not listed, so it is not built at all.
    EXPECT_EQ(log, std::vector<int32_t>({3, 1, 2}));
    EXPECT_EQ(static_cast<TestAnnot*>(list.find(4))->builds, 0);
}

TEST(AnnotsList, LayersWithTheDefaultOrder)
{
    // One annotation on top of every layer, in the order of the chart build;
    // -22 takes the ids after -23, and -23 then adds nothing.
    FGScene scene;
    FCAnnotsList list;
    Ints order;
    for (int i = 0; i < kFCLayerCount; ++i) {
        order.push_back(kMarks[size_t(i)]);
        order.push_back(i + 1);
        addTestAnnot(list, i + 1);
    }
    // Marks and ids alternate: the mark with index i in kMarks is at 2i and its annotation, with
    // id i + 1, at 2i + 1. This replaces the order that adding the annotations produced.
    setOrder(list, order);
    list.build(nullptr, &scene, false);

    struct Step {
        int layer;
        Ints added;
        int position;
    };
    // Position is the index in the order where the next call goes on. For -22 the walk starts at
    // 14, passes the -23 mark at 16, takes ids 8 and 9, and stops at the -21 mark at 18. The call
    // for -23 then begins at 18 and adds nothing.
    Step const steps[] = {
        {-30, {1}, 2},   {-29, {2}, 4},  {-28, {3}, 6},    {-27, {4}, 8}, {-26, {5}, 10},
        {-25, {6}, 12},  {-24, {7}, 14}, {-22, {8, 9}, 18}, {-23, {}, 18}, {-21, {10}, 20},
    };
    int position = 0;
    size_t shown = 0;
    for (Step const& s : steps) {
        SCOPED_TRACE(s.layer);
        list.addToScene(&scene, s.layer, &position);
        EXPECT_EQ(position, s.position);
        Ints subTags;
        Ints all = nodeIds(scene, list, &subTags);
        // Nodes accumulate under the root from call to call, so only those beyond the number
        // already shown are the work of this step.
        EXPECT_EQ(Ints(all.begin() + long(shown), all.end()), s.added);
        shown = all.size();
        // Each node's sub-tag is its index in the drawing order.
        for (size_t k = 0; k < all.size(); ++k)
            EXPECT_EQ(order[size_t(subTags[k])], all[k]);
    }
}

TEST(AnnotsList, WithoutSeriesTheLastLayerTakesTheRest)
{
    FGScene scene;
    FCAnnotsList list;
    for (int id : {1, 2, 3, 4})
        addTestAnnot(list, id);
    setOrder(list, {-30, 1, -29, 2, -25, 3, -22, -23, 4, -21});
    list.build(nullptr, &scene, false);
    int position = 0;
    list.addToScene(&scene, -30, &position);
    EXPECT_EQ(nodeIds(scene, list), Ints({1}));
    // The layers between -30 and -21 are not asked for. The call for -21 takes their annotations
    // along in order, and position ends at 10, the length of the order.
    list.addToScene(&scene, -21, &position);
    EXPECT_EQ(nodeIds(scene, list), Ints({1, 2, 3, 4}));
    EXPECT_EQ(position, 10);
}

TEST(AnnotsList, AddToSceneSkipsMissingAnnotationsAndNodes)
{
    FGScene scene;
    FCAnnotsList list;
    // Annotation 1 is in the order but makes no node, while id 5 names no annotation at all. Both
    // must be passed over without ending the walk before 2.
    addTestAnnot(list, 1)->makeNode = false;
    addTestAnnot(list, 2);
    setOrder(list, {-30, 1, 5, 2, -21});
    list.build(nullptr, &scene, false);
    int position = 0;
    list.addToScene(&scene, -21, &position);
    EXPECT_EQ(nodeIds(scene, list), Ints({2}));
    EXPECT_EQ(scene.root->children.count, 1);
}

TEST(AnnotsList, AnimTimesTakeTheWidestInterval)
{
    FCAnnotsList list;
    TestAnnot* none = addTestAnnot(list, 1);
    // An annotation with this animKind contributes no times. Its interval from -5 to 50 is wider
    // than the others, so it would show in the result if it were counted.
    none->animKind = 1;
    none->animStart = -5.0f;
    none->animEnd = 50.0f;
    TestAnnot* fade = addTestAnnot(list, 2);
    fade->animStart = 0.5f;
    fade->animEnd = 1.5f;
    TestAnnot* unknown = addTestAnnot(list, 3);
    unknown->animKind = 0;
    unknown->animStart = 2.0f;
    unknown->animEnd = 3.0f;

    // Start and end are both input and output: the interval grows outwards from the caller's
    // values. These extremes let the first annotation set both, and the union of 0.5 to 1.5 and 2
    // to 3 is 0.5 to 3.
    float start = FLT_MAX, end = -FLT_MAX;
    EXPECT_TRUE(list.getAnimTimes(&start, &end));
    EXPECT_EQ(start, 0.5f);
    EXPECT_EQ(end, 3.0f);

    // The caller's values stay where no annotation goes beyond them.
    start = 0.0f;
    end = 10.0f;
    // The return value tells that some annotation has times, not that start or end changed.
    EXPECT_TRUE(list.getAnimTimes(&start, &end));
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(end, 10.0f);

    FCAnnotsList still;
    addTestAnnot(still, 1)->animKind = 1;
    start = FLT_MAX;
    end = -FLT_MAX;
    EXPECT_FALSE(still.getAnimTimes(&start, &end));
    EXPECT_EQ(start, FLT_MAX);
    EXPECT_EQ(end, -FLT_MAX);
}

TEST(AnnotsList, ScaleReachesEveryAnnotation)
{
    FCAnnotsList list;
    addTestAnnot(list, 1)->position = FGPoint(10, 20);
    addTestAnnot(list, 2)->position = FGPoint(-10, 0);
    list.scale(2.0f);
    EXPECT_EQ(list.annots.data[0]->position, FGPoint(20, 40));
    // The -19 fits adding a half and cutting towards zero: -10 times 2 is -20, then -19.5, then
    // -19. Positive values come out as expected, 20.5 giving 20.
    EXPECT_EQ(list.annots.data[1]->position, FGPoint(-19, 0));
}

TEST(AnnotsList, ZOrder)
{
    enum Op { kFront, kBack, kForward, kBackward };
    struct Case {
        char const* name;
        Op op;
        int id;
        bool changed;
        Ints after;
    };
    Ints const start = {-30, 1, -29, 2, -21, 3};
    // Front moves an entry to the end, and back moves it to index 1, behind the first mark.
    // Forward and backward swap it with its neighbour, which may be a mark: moving 1 forward past
    // -29 puts it into that layer, below 2. False means that the order did not change.
    Case const cases[] = {
        {"front", kFront, 1, true, {-30, -29, 2, -21, 3, 1}},
        {"front of the last", kFront, 3, false, start},
        {"back", kBack, 3, true, {-30, 3, 1, -29, 2, -21}},
        {"back of the second", kBack, 1, false, start},
        {"back of the first", kBack, -30, true, {1, -30, -29, 2, -21, 3}},
        {"forward into the next layer", kForward, 1, true, {-30, -29, 1, 2, -21, 3}},
        {"forward of the last", kForward, 3, false, start},
        {"backward into the previous layer", kBackward, 2, true, {-30, 1, 2, -29, -21, 3}},
        {"backward of the second", kBackward, 1, false, start},
        {"backward of the first", kBackward, -30, false, start},
        {"front of an absent id", kFront, 7, false, start},
        {"back of an absent id", kBack, 7, false, start},
        {"forward of an absent id", kForward, 7, false, start},
        {"backward of an absent id", kBackward, 7, false, start},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FCAnnotsList list;
        // No annotations are added, so these moves work on the order entries alone. That is why
        // even the mark -30 can be moved.
        setOrder(list, start);
        bool changed = c.op == kFront     ? list.bringToFront(c.id)
                       : c.op == kBack    ? list.sendToBack(c.id)
                       : c.op == kForward ? list.bringForward(c.id)
                                          : list.sendBackward(c.id);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(orderOf(list), c.after);
    }
}

TEST(AnnotsList, SendToBackOfAShortOrder)
{
    FCAnnotsList list;
    setOrder(list, {5});
    // From index 0 the result is true even where a lone entry has nowhere to go, unlike an entry
    // already at index 1, for which it is false. With two entries, 5 moves from index 0 to 1.
    EXPECT_TRUE(list.sendToBack(5));
    EXPECT_EQ(orderOf(list), Ints({5}));
    setOrder(list, {5, -30});
    EXPECT_TRUE(list.sendToBack(5));
    EXPECT_EQ(orderOf(list), Ints({-30, 5}));
}

TEST(AnnotsList, PasteOffsetsBySizeOfTheChart)
{
    struct Case {
        FGPoint size;
        int offset;
    };
    // The smaller side decides. The rows fit 20 twips for each whole 800 of it, with 20 as the
    // least: 6000 gives 7 steps or 140, 1600 gives 40, and 1599, zero or a negative side gives 20.
    Case const cases[] = {
        {FGPoint(12000, 6000), 140}, {FGPoint(6000, 12000), 140}, {FGPoint(1599, 8000), 20},
        {FGPoint(1600, 1600), 40},   {FGPoint(0, 0), 20},         {FGPoint(-4000, 9000), 20},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.offset);
        FCAnnotsList list;
        FCAnnotsList pasted;
        addTestAnnot(pasted, 1)->position = FGPoint(100, -50);
        FCSelection selection;
        EXPECT_TRUE(list.pasteList(pasted, c.size, selection));
        ASSERT_EQ(list.annots.count, 1);
        EXPECT_EQ(list.annots.data[0]->position, FGPoint(100 + c.offset, -50 + c.offset));
    }
}

TEST(AnnotsList, PasteOffsetSaturates)
{
    FCAnnotsList list;
    FCAnnotsList pasted;
    addTestAnnot(pasted, 1)->position = FGPoint(INT32_MAX - 5, INT32_MIN);
    FCSelection selection;
    EXPECT_TRUE(list.pasteList(pasted, FGPoint(12000, 6000), selection));
    // The offset is 140 on both axes. In x only 5 is left up to the limit, so the sum stops at
    // INT32_MAX; y has room and moves normally.
    EXPECT_EQ(list.annots.data[0]->position, FGPoint(INT32_MAX, INT32_MIN + 140));
}

TEST(AnnotsList, PasteRenumbersInTheSequenceOfThePastedOrder)
{
    // Read order: annotation A (id 1), then B (id 5); drawing order: A below
    // B. The new ids come from nextId 5 in drawing order: A gets 5 and B 6.
    // Matching the ids as they were read keeps B from taking A's new id 5
    // for its own old one.
    FCAnnotsList list;
    list.nextId = 5;
    addTestAnnot(list, 4);
    setOrder(list, {-30, -29, -28, -27, -26, -25, -24, -22, -23, -21, 4});
    FCAnnotsList pasted;
    TestAnnot* a = addTestAnnot(pasted, 1);
    TestAnnot* b = addTestAnnot(pasted, 5);
    a->position = FGPoint(1, 1);
    b->position = FGPoint(2, 2);
    setOrder(pasted, {-30, -29, -28, -27, -26, -25, -24, -22, -23, -21, 1, 5});

    FCSelection selection;
    selection.selectElement(3);
    ASSERT_TRUE(list.pasteList(pasted, FGPoint(12000, 6000), selection));
    // The annotations move from one list to the other instead of being copied. The pointers a and
    // b therefore stay valid, and the pasted list must no longer own them.
    EXPECT_EQ(pasted.annots.count, 0);
    EXPECT_EQ(idsOf(list), Ints({4, 5, 6}));
    EXPECT_EQ(a->id, 5);
    EXPECT_EQ(b->id, 6);
    EXPECT_EQ(a->owner, &list);
    EXPECT_EQ(list.nextId, 7);
    EXPECT_EQ(orderOf(list), Ints({-30, -29, -28, -27, -26, -25, -24, -22, -23, -21, 4, 5, 6}));
    // The earlier selection of element 3 is replaced by the pasted annotations, and its index is
    // reset to -1.
    EXPECT_EQ(selection.type, kFCSelAnnotations);
    EXPECT_EQ(selection.index3, -1);
    EXPECT_EQ(Ints(selection.ids.data, selection.ids.data + selection.ids.count), Ints({5, 6}));
}

TEST(AnnotsList, PastedAnnotationsGoOnTopOfTheirOwnLayers)
{
    FCAnnotsList list;
    list.nextId = 20;
    for (int id : {11, 12})
        addTestAnnot(list, id);
    setOrder(list, {-30, 11, -29, -28, -27, -26, -25, -24, -22, 12, -23, -21});
    FCAnnotsList pasted;
    for (int id : {1, 2, 3, 4, 5})
        addTestAnnot(pasted, id);
    // 5 is missing from the pasted order: it gets id 0.
    setOrder(pasted, {-30, 1, -29, -28, -27, -26, -25, -24, -22, 2, -23, 3, -21, 4});
    FCSelection selection;
    ASSERT_TRUE(list.pasteList(pasted, FGPoint(100, 100), selection));
    // Each new id goes to the end of its layer, just before the next mark: 20 follows 11 ahead of
    // -29, and 21 follows 12 ahead of -23. Ids 22 and 23 enter layers that were empty.
    EXPECT_EQ(orderOf(list), Ints({-30, 11, 20, -29, -28, -27, -26, -25, -24, -22, 12, 21, -23, 22, -21, 23}));
    // The annotation missing from the pasted order is still moved and selected, behind the
    // numbered ones, but it gets no entry in the order.
    EXPECT_EQ(idsOf(list), Ints({11, 12, 20, 21, 22, 23, 0}));
    EXPECT_EQ(Ints(selection.ids.data, selection.ids.data + selection.ids.count), Ints({20, 21, 22, 23, 0}));
}

TEST(AnnotsList, PasteIntoAnOrderWithoutTheLayerMarkAppends)
{
    FCAnnotsList list;
    setOrder(list, {-30, -21});
    FCAnnotsList pasted;
    addTestAnnot(pasted, 1);
    addTestAnnot(pasted, 2);
    setOrder(pasted, {-30, -29, 1, -28, -21, 2});
    FCSelection selection;
    ASSERT_TRUE(list.pasteList(pasted, FGPoint(100, 100), selection));
    // Annotation 1 comes from layer -29, which the target lacks, so it goes to the end of the
    // order and thereby into layer -21. Annotation 2 then goes on top of it.
    EXPECT_EQ(orderOf(list), Ints({-30, -21, 1, 2}));
}

TEST(AnnotsList, PasteOfNothingChangesNothing)
{
    FCAnnotsList list;
    list.nextId = 3;
    FCSelection selection;
    selection.selectElement(4);

    FCAnnotsList empty;
    EXPECT_FALSE(list.pasteList(empty, FGPoint(100, 100), selection));

    // A record without annotations, and one that cannot be read.
    Bytes record = listRecord(1, 0, kMarks, 9);
    ZBInMemStream in(record.ptr(), record.size());
    EXPECT_FALSE(list.pasteFrom(in, FGPoint(100, 100), selection));
    Bytes bad = listRecord(3, 0, kMarks, 9);
    ZBInMemStream badIn(bad.ptr(), bad.size());
    EXPECT_FALSE(list.pasteFrom(badIn, FGPoint(100, 100), selection));

    EXPECT_EQ(list.nextId, 3);
    EXPECT_EQ(orderOf(list), kMarks);
    // A paste that brings nothing must leave the user's selection as it was, along with the order
    // and the counter.
    EXPECT_EQ(selection.type, kFCSelElement);
    EXPECT_EQ(selection.index3, 4);
}

namespace {

// A list holding one annotation of every kind, each changed from its
// defaults, in a drawing order that spreads them over the layers: the box
// (id 1), line (2), label (3) and callout (4), then the outline shapes in
// type order (ids 5 to 35), the odd ids behind the title, the even ones in
// front of everything.
void fillWithEveryKind(FCAnnotsList& list)
{
    // The four calls come first so that these annotations get ids 1 to 4. Later tests rely on
    // those numbers, so the list passed in must be new.
    FCAnnot* box = list.create(kFCABox);
    FCAnnot* line = list.create(kFCALine);
    FCAnnot* label = list.create(kFCATextBoxArrow);
    FCAnnot* callout = list.create(kFCABoxArrow);
    box->position = FGPoint(10, 20);
    static_cast<FCABox*>(box)->getOrCreateText()->setText(ZBStringW(L"boxed"));
    line->position = FGPoint(-30, 40);
    label->setPosition(FGPoint(500, 600));
    callout->setAnchor(0, -100, 50);
    Ints behindTitle, inFront;
    for (int32_t type = kFCAOval; type <= kFCAnnotLastType; ++type) {
        // This type lies within the range of the loop but was created above. Skipping it leaves 31
        // shapes, with ids 5 to 35.
        if (type == kFCABoxArrow)
            continue;
        FCAShapeGen* shape = static_cast<FCAShapeGen*>(list.create(type));
        shape->position = FGPoint(100 * type, 50 * type);
        shape->size = FGPoint(1000 + 10 * type, 600);
        shape->angle = type;
        if (shape->anchors.count > 0)
            shape->anchors.data[0].x += 20;
        // Shadows on every other kind, beside a translucent fill on every
        // third.
        shape->shadow = type % 2 == 0;
        shape->fill.color.alpha = type % 3 == 0 ? 120 : 255;
        if (type == kFCADonut)
            shape->getOrCreateText()->setText(ZBStringW(L"ring"));
        (shape->id % 2 ? behindTitle : inFront).push_back(shape->id);
    }
    Ints order = {-30, 2, -29, -28, -27};
    order.insert(order.end(), behindTitle.begin(), behindTitle.end());
    for (int entry : {-26, -25, -24, 1, -22, -23, -21, 4, 3})
        order.push_back(entry);
    order.insert(order.end(), inFront.begin(), inFront.end());
    setOrder(list, order);
}

// The ids from first to last in steps of 2.
Ints idsFrom(int first, int last)
{
    Ints ids;
    for (int id = first; id <= last; id += 2)
        ids.push_back(id);
    return ids;
}

std::vector<unsigned char> listBytes(FCAnnotsList const& list)
{
    CollectingOutStream out;
    list.write(out);
    return out.bytes;
}

} // namespace

TEST(AnnotsList, EveryKindRoundTripsByteForByte)
{
    FCAnnotsList list;
    fillWithEveryKind(list);
    std::vector<unsigned char> record = listBytes(list);

    FCAnnotsList back;
    ZBInMemStream in(record.data(), int(record.size()));
    back.read(in);
    EXPECT_TRUE(in.isOK());
    EXPECT_EQ(in.tell(), int(record.size()));
    ASSERT_EQ(back.annots.count, 35);
    Ints types = {kFCABox, kFCALine, kFCATextBoxArrow, kFCABoxArrow};
    for (int32_t type = kFCAOval; type <= kFCAnnotLastType; ++type) {
        if (type != kFCABoxArrow)
            types.push_back(type);
    }
    // The record keeps the storage order, which is the order of creation, so the types are
    // compared without regard to the drawing order.
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(back.annots.data[i]->type, types[i]);
        EXPECT_EQ(back.annots.data[i]->owner, &back);
    }
    EXPECT_EQ(listBytes(back), record);

    // A copy of the list writes the same record (the animations are at
    // their defaults, which copies keep).
    FCAnnotsList copy;
    copy = list;
    EXPECT_EQ(listBytes(copy), record);
}

TEST(AnnotsList, EveryPrefixOfAListOfEveryKindFailsCleanly)
{
    FCAnnotsList list;
    fillWithEveryKind(list);
    std::vector<unsigned char> record = listBytes(list);
    // The full length is left out, since it reads without error. Every shorter length must end in
    // a stream error, wherever it cuts an annotation's record.
    for (size_t n = 0; n < record.size(); ++n) {
        ZBInMemStream in(record.data(), int(n));
        FCAnnotsList back;
        back.read(in);
        EXPECT_FALSE(in.isOK()) << n;
    }
}

TEST(AnnotsList, CopyAndPasteOfEveryKind)
{
    FCAnnotsList list;
    fillWithEveryKind(list);
    FCSelection selection;
    // The callout is selected before the box, yet the pasted ids follow the drawing order and not
    // the sequence of the selection.
    selection.selectAnnotation(4);
    selection.ids.append(1);
    CollectingOutStream out;
    list.writeSelected(out, selection);

    FCAnnotsList target;
    target.nextId = 10;
    FCSelection pasted;
    ZBInMemStream in(out.bytes.data(), int(out.bytes.size()));
    ASSERT_TRUE(target.pasteFrom(in, FGPoint(12000, 6000), pasted));
    // The box (drawn in layer -24) and the callout (layer -21) keep their
    // layers and take new ids in drawing order.
    ASSERT_EQ(target.annots.count, 2);
    EXPECT_EQ(target.annots.data[0]->type, kFCABox);
    EXPECT_EQ(target.annots.data[0]->id, 10);
    // The box stood at (10, 20), and the smaller chart side of 6000 gives an offset of 140 on each
    // axis.
    EXPECT_EQ(target.annots.data[0]->position, FGPoint(150, 160));
    EXPECT_EQ(target.annots.data[1]->type, kFCABoxArrow);
    EXPECT_EQ(target.annots.data[1]->id, 11);
    EXPECT_EQ(orderOf(target), Ints({-30, -29, -28, -27, -26, -25, -24, 10, -22, -23, -21, 11}));
    EXPECT_EQ(Ints(pasted.ids.data, pasted.ids.data + pasted.ids.count), Ints({10, 11}));
}

TEST(AnnotsList, BuildsEveryKindIntoItsLayer)
{
    FGScene scene; // outlives the annotations, whose nodes it holds
    FCAnnotsList list;
    fillWithEveryKind(list);
    for (int i = 0; i < list.annots.count; ++i)
        list.annots.data[i]->realize(scene.lib);
    ASSERT_TRUE(list.build(nullptr, &scene, true));
    for (int i = 0; i < list.annots.count; ++i)
        EXPECT_NE(list.annots.data[i]->node, nullptr) << i;
    int position = 0;
    list.addToScene(&scene, kFCLayerTitle, &position);
    Ints subTags;
    Ints title = {2};
    Ints odd = idsFrom(5, 35);
    title.insert(title.end(), odd.begin(), odd.end());
    title.push_back(1);
    EXPECT_EQ(nodeIds(scene, list, &subTags), title);
    Ints titleTags = {1};
    for (int tag = 5; tag <= 20; ++tag)
        titleTags.push_back(tag);
    titleTags.push_back(24);
    EXPECT_EQ(subTags, titleTags);
    // Position carries over from the title call, so this adds only what follows: callout 4, label
    // 3 and the even shapes.
    list.addToScene(&scene, kFCLayerLegend, &position);
    Ints all = title;
    Ints even = idsFrom(6, 34);
    all.push_back(4);
    all.push_back(3);
    all.insert(all.end(), even.begin(), even.end());
    EXPECT_EQ(nodeIds(scene, list), all);
}

TEST(AnnotsList, EveryKindSurvivesMemoryRunningOut)
{
    // Each allocation in turn fails while the list's annotations are built,
    // and while their record is read; nothing may crash or leak.
    FCAnnotsList source;
    fillWithEveryKind(source);
    std::vector<unsigned char> record = listBytes(source);
    for (int allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        FGScene scene;
        FCAnnotsList list;
        // Filling and realizing happen before allocations begin to fail, so the failures hit only
        // the build and the read. Everything is made anew in each round, as a failed round may
        // leave it half built.
        fillWithEveryKind(list);
        for (int i = 0; i < list.annots.count; ++i)
            list.annots.data[i]->realize(scene.lib);
        FCAnnotsList read;
        ZBInMemStream in(record.data(), int(record.size()));
        int failures = 0;
        {
            ZBAllocFailure failing(allowed);
            list.build(nullptr, &scene, true);
            read.read(in);
            // The count has to be taken while the failing object is alive. Zero means that the
            // allowance covered every allocation, which ends the loop after the read has been
            // checked against the full record.
            failures = ZBAllocFailure::failures();
        }
        if (failures == 0) {
            EXPECT_TRUE(in.isOK());
            EXPECT_EQ(listBytes(read), record);
            break;
        }
    }
}
