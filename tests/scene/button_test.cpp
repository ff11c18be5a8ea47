/*
 * Checks a button's two lists: records, which refer to characters, and action buffers, which are
 * tied to conditions. A record holds a reference on its character, given back by removeRecord,
 * clear or the button's end, so a character nobody else holds is deleted then. Tests that go on
 * using a character take their own reference first. Probe makes those deletions countable.
 */
#include "scene/button.h"

#include "scene/shape.h"
#include "support/alloc_failure.h"

#include <gtest/gtest.h>

namespace {

// A character that reports its deletion.
class Probe : public FGChar {
public:
    Probe(bool empty, int* deleted) : FGChar(kShape), m_empty(empty), m_deleted(deleted) {}
    // Counts into an int owned by the test, which therefore has to outlive the probe.
    ~Probe() override { ++*m_deleted; }
    bool empty() const override { return m_empty; }

private:
    bool m_empty;
    int* m_deleted;
};

TEST(FGButton, NewButton)
{
    FGButton b;
    EXPECT_EQ(b.kind, FGChar::kButton);
    EXPECT_FALSE(b.trackAsMenu);
    EXPECT_EQ(b.records.count, 0);
    EXPECT_EQ(b.condActions.count, 0);
    EXPECT_TRUE(b.used);
    EXPECT_TRUE(b.empty());
}

TEST(FGButton, RecordDefaults)
{
    FGButton b;
    FGShape* shape = new FGShape();
    // The test's own reference keeps the shape alive past b.clear(), so that its count can be read
    // afterwards: 2 while the record exists, then 1.
    shape->addRef();
    FGButton::Record* r = b.addRecord(shape);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(shape->refCount(), 2);
    // A new record belongs to no button state until the caller sets these flags.
    EXPECT_FALSE(r->hitTest || r->down || r->over || r->up);
    EXPECT_EQ(r->depth, 0);
    EXPECT_TRUE(r->matrix == FGMatrix::getIdent());
    EXPECT_EQ(r->cxform.addRed + r->cxform.addGreen + r->cxform.addBlue + r->cxform.addAlpha, 0.0f);
    EXPECT_EQ(r->cxform.mulRed, 1.0f);
    EXPECT_EQ(r->cxform.mulAlpha, 1.0f);
    EXPECT_EQ(r->character, shape);
    b.clear();
    EXPECT_EQ(shape->refCount(), 1);
    shape->unref();
}

TEST(FGButton, EmptyWhenEveryCharacterIsEmpty)
{
    int deleted = 0;
    FGButton b;
    b.addRecord(new Probe(true, &deleted));
    b.addRecord(new Probe(true, &deleted));
    EXPECT_TRUE(b.empty());
    // A record without a character counts as empty and leaves the answer as it was.
    b.addRecord(nullptr);
    EXPECT_TRUE(b.empty());
    b.addRecord(new Probe(false, &deleted));
    EXPECT_FALSE(b.empty());
    b.clear();
    // Four records are cleared but three probes deleted, as one record had no character.
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(b.records.count, 0);
}

TEST(FGButton, DeletingReleasesItsReferences)
{
    int deleted = 0;
    Probe* shared = new Probe(false, &deleted);
    shared->addRef();
    FGButton* b = new FGButton();
    // Gives the button its one reference, so that the unref below deletes it together with its
    // records and actions.
    b->addRef();
    b->addRecord(new Probe(false, &deleted)); // held by the button alone
    b->addRecord(shared);
    b->addCondActions(FGButton::kPress)->pushInt(1);
    b->unref();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(shared->refCount(), 1);
    shared->unref();
    EXPECT_EQ(deleted, 2);
}

// A record taken out releases its character; the others keep their order;
// an index outside the list changes nothing.
TEST(FGButton, RemoveRecord)
{
    // Declared before the button and so destroyed after it: the probe still in the list at the end
    // counts into a live int.
    int deleted = 0;
    Probe* shared = new Probe(false, &deleted);
    shared->addRef();
    FGButton b;
    FGButton::Record* first = b.addRecord(new Probe(false, &deleted));
    b.addRecord(shared);
    FGButton::Record* last = b.addRecord(new Probe(false, &deleted));
    EXPECT_EQ(shared->refCount(), 2);
    b.removeRecord(1);
    EXPECT_EQ(shared->refCount(), 1);
    ASSERT_EQ(b.records.count, 2);
    // The list holds pointers, so closing the gap moves those and not the records: first and last
    // stay valid.
    EXPECT_EQ(b.records.data[0], first);
    EXPECT_EQ(b.records.data[1], last);
    b.removeRecord(0);
    EXPECT_EQ(deleted, 1);
    ASSERT_EQ(b.records.count, 1);
    EXPECT_EQ(b.records.data[0], last);
    b.removeRecord(-1);
    // One record is left, so index 1 is just past the end.
    b.removeRecord(1);
    EXPECT_EQ(b.records.count, 1);
    shared->unref();
    EXPECT_EQ(deleted, 2);
}

TEST(FGButton, MarkCharacters)
{
    FGShape* a = new FGShape();
    FGShape* c = new FGShape();
    // A new character starts as used, so the flag is cleared first for the marking to show.
    a->used = false;
    c->used = false;
    FGButton b;
    b.addRecord(a);
    b.addRecord(nullptr);
    b.markCharacters();
    EXPECT_TRUE(a->used);
    EXPECT_FALSE(c->used);
    // The shape c was in no record and has no reference, so it is deleted by hand; a goes with the
    // button.
    delete c;
}

TEST(FGButton, CondActions)
{
    FGButton b;
    const int conditions[] = {FGButton::kPress, FGButton::kRelease, FGButton::kReleaseOutside, FGButton::kRollOver,
                              FGButton::kRollOut, FGButton::kDragOver, FGButton::kDragOut};
    // The words stored for the conditions above, in the same order. The two drag conditions set
    // two bits each: 0xA0 is 0x80 + 0x20, and 0x110 is 0x100 + 0x10.
    const int words[] = {4, 8, 0x40, 1, 2, 0xA0, 0x110};
    for (int i = 0; i < 7; ++i) {
        FGSWFBuffer* actions = b.addCondActions(conditions[i]);
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->size, 0);
        // Adds one byte to the returned buffer. Finding size 1 in the list below shows that the
        // button stores this same buffer.
        actions->stop();
    }
    ASSERT_EQ(b.condActions.count, 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(b.condActions.data[i]->condition, words[i]);
        EXPECT_EQ(b.condActions.data[i]->actions->size, 1);
    }
}

TEST(FGButton, NoMemoryAddsNothing)
{
    int deleted = 0;
    Probe* c = new Probe(false, &deleted);
    c->addRef();
    FGButton b;
    // Adding a record fails with 0 or 1 allocations allowed; adding actions, below, fails with up
    // to 2. Wherever it stops, the list stays as it was and the character's count is back at 1.
    for (int allowed = 0; allowed < 2; ++allowed) {
        ZBAllocFailure limited(allowed);
        EXPECT_EQ(b.addRecord(c), nullptr) << allowed;
        EXPECT_EQ(b.records.count, 0);
        EXPECT_EQ(c->refCount(), 1);
    }
    for (int allowed = 0; allowed < 3; ++allowed) {
        ZBAllocFailure limited(allowed);
        EXPECT_EQ(b.addCondActions(1), nullptr) << allowed;
        EXPECT_EQ(b.condActions.count, 0);
    }
    c->unref();
    EXPECT_EQ(deleted, 1);
}

} // namespace
