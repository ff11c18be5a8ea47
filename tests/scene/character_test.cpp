/*
 * Checks the reference count that decides how long a character lives. It starts at 0, so an owner
 * calls addRef first, and the unref that brings it back to 0 deletes the object. Probe counts that
 * deletion in an int outside itself, which can still be read afterwards.
 */
#include "scene/character.h"

#include <gtest/gtest.h>

namespace {

// A character that reports its deletion.
class Probe : public FGChar {
public:
    explicit Probe(int* deleted) : FGChar(kBitmap), m_deleted(deleted) {}
    ~Probe() override { ++*m_deleted; }
    bool empty() const override { return false; }

private:
    int* m_deleted;
};

TEST(FGChar, FreshCharacter)
{
    int deleted = 0;
    Probe* c = new Probe(&deleted);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, FGChar::kBitmap);
    EXPECT_EQ(c->id, 0);
    EXPECT_TRUE(c->used);
    EXPECT_TRUE(c->name.isEmpty());
    EXPECT_EQ(c->refCount(), 0);
    c->addRef();
    c->unref();
    EXPECT_EQ(deleted, 1);
}

TEST(FGChar, LastOfThreeReleasesDeletes)
{
    int deleted = 0;
    Probe* c = new Probe(&deleted);
    c->addRef(); // the library
    c->addRef(); // a node
    c->addRef(); // another node
    EXPECT_EQ(c->refCount(), 3);
    c->unref();
    c->unref();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(c->refCount(), 1);
    c->unref();
    EXPECT_EQ(deleted, 1);
}

} // namespace
