/*
 * Checks an id-indexed table of reference-counted characters. A character's id is its slot number;
 * adding it takes one reference, and replacing, removing, clearing or destroying the dictionary
 * gives that reference up. init() comes first: it makes the 256 slots and the texture list,
 * without which a shape with a gradient is refused. Adding such a shape also attaches a texture,
 * shared between equal gradients and gone with its last user. After a failed add the character
 * still belongs to the caller, so the tests delete it themselves.
 */
#include "player/model/dictionary.h"

#include <gtest/gtest.h>

#include "player/model/shape.h"
#include "player/raster/gradient_texture.h"
#include "support/alloc_failure.h"

namespace {

// A character that counts its own destruction.
class Probe : public ZFChar {
public:
    // The text kind keeps probes clear of the gradient work that shapes go through, so they test
    // reference handling alone.
    Probe(uint16_t id_, int* deaths) : ZFChar(kText, id_), m_deaths(deaths) {}
    // The counter belongs to the test and must outlive the probe, which is why each test declares
    // it before its dictionary.
    ~Probe() override { ++*m_deaths; }

private:
    int* m_deaths;
};

// A shape with one fill table holding a linear gradient of two stops.
ZFShape* gradientShape(uint16_t id)
{
    ZFShape* s = new ZFShape(id);
    ZFFillStyleArray* table = ZFFillStyleArray::create(1);
    EXPECT_TRUE(s->fillStyles.append(table));
    ZFFillStyle& f = table->entries[0];
    f.type = ZFFillStyle::kLinearGradient;
    f.gradient.count = 2;
    f.gradient.colors[0] = zfColor(0, 0, 0, 255);
    f.gradient.colors[1] = zfColor(255, 255, 255, 255);
    f.gradient.ratios[1] = 255;
    return s;
}

// Valid only for shapes built by gradientShape, as it reads the first entry of the first table
// unchecked. The result is null until a dictionary has stored the shape.
ZFGradTex* textureOf(ZFShape* s)
{
    return s->fillStyles.data[0]->entries[0].gradient.texture;
}

TEST(ZFDictionary, InitMakes256EmptySlotsOnWhite)
{
    ZFDictionary d;
    EXPECT_EQ(d.background, zfColor(255, 255, 255, 255));
    EXPECT_EQ(d.textures, nullptr);
    ASSERT_TRUE(d.init());
    ASSERT_NE(d.textures, nullptr);
    EXPECT_EQ(d.textures->keepRefs, 0);
    EXPECT_EQ(d.chars.count, 256);
    EXPECT_EQ(d.chars.capacity, 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(d.chars.data[i], nullptr) << i;
    EXPECT_EQ(d.background, zfColor(255, 255, 255, 255));
}

TEST(ZFDictionary, InitWithoutMemoryFails)
{
    // Lets 0 and then 1 allocations through, so that init() fails at its first and at its second
    // request. Both times the table must be left with no count and no capacity.
    for (int allowed = 0; allowed < 2; ++allowed) {
        ZFDictionary d;
        ZBAllocFailure fail(allowed);
        EXPECT_FALSE(d.init()) << allowed;
        EXPECT_EQ(d.chars.count, 0) << allowed;
        EXPECT_EQ(d.chars.capacity, 0) << allowed;
    }
}

TEST(ZFDictionary, AddAtTheCountGrowsTheTable)
{
    int deaths = 0;
    ZFDictionary d;
    ASSERT_TRUE(d.init());
    // Id 256 equals the count, the first slot that does not exist. The count becomes 257, while
    // the capacity grows by half, from 256 to 384.
    Probe* p = new Probe(256, &deaths);
    ASSERT_TRUE(d.add(p));
    EXPECT_EQ(d.chars.count, 257);
    EXPECT_EQ(d.chars.capacity, 384);
    EXPECT_EQ(d.chars.data[256], p);
    EXPECT_EQ(p->refCount(), 1);
    // Further out: the slots between stay empty.
    Probe* far = new Probe(1000, &deaths);
    ASSERT_TRUE(d.add(far));
    // The count is always the highest stored id plus one here, 1000 + 1, however few slots are
    // filled.
    EXPECT_EQ(d.chars.count, 1001);
    for (int i = 257; i < 1000; ++i)
        EXPECT_EQ(d.chars.data[i], nullptr) << i;
}

TEST(ZFDictionary, AddingTheSameCharacterTwiceKeepsOneReference)
{
    int deaths = 0;
    ZFDictionary d;
    ASSERT_TRUE(d.init());
    Probe* p = new Probe(7, &deaths);
    ASSERT_TRUE(d.add(p));
    // The dictionary holds the only reference. Releasing the old occupant before taking the new
    // one would drop the count to 0 and destroy the very character being stored.
    ASSERT_TRUE(d.add(p));
    EXPECT_EQ(p->refCount(), 1);
}

TEST(ZFDictionary, AddingAnotherCharacterAtAnIdReleasesTheOld)
{
    int oldDeaths = 0;
    int newDeaths = 0;
    ZFDictionary d;
    ASSERT_TRUE(d.init());
    Probe* kept = new Probe(3, &oldDeaths);
    kept->addRef(); // held elsewhere too
    ASSERT_TRUE(d.add(kept));
    Probe* lone = new Probe(3, &oldDeaths);
    // The count of kept was 2, one from the test and one from the slot. Being replaced takes away
    // the slot's share, so it lives on with 1.
    ASSERT_TRUE(d.add(lone));
    EXPECT_EQ(kept->refCount(), 1);
    EXPECT_EQ(oldDeaths, 0);
    ASSERT_TRUE(d.add(new Probe(3, &newDeaths)));
    EXPECT_EQ(oldDeaths, 1); // lone had no other holder
    kept->unref();
    EXPECT_EQ(oldDeaths, 2);
    EXPECT_EQ(newDeaths, 0);
}

TEST(ZFDictionary, AddWithoutMemoryStoresNothing)
{
    int deaths = 0;
    ZFDictionary d;
    ASSERT_TRUE(d.init());
    // Id 300 lies past the 256 slots, so the add has to grow the table, and that is the allocation
    // made to fail.
    Probe* p = new Probe(300, &deaths);
    {
        ZBAllocFailure fail;
        EXPECT_FALSE(d.add(p));
    }
    EXPECT_EQ(p->refCount(), 0);
    EXPECT_EQ(d.chars.count, 256);
    EXPECT_FALSE(d.add(nullptr));
    delete p;
}

TEST(ZFDictionary, RemoveReleasesOnlyFilledSlots)
{
    int deaths = 0;
    ZFDictionary d;
    ASSERT_TRUE(d.init());
    ASSERT_TRUE(d.add(new Probe(5, &deaths)));
    // In turn: below the table, an empty slot inside it, the first id past the count, and a number
    // no 16-bit id can reach.
    int const refused[] = {-1, 4, 256, 70000};
    for (int id : refused)
        EXPECT_FALSE(d.remove(id)) << id;
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(d.remove(5));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(d.chars.data[5], nullptr);
    EXPECT_FALSE(d.remove(5));
}

TEST(ZFDictionary, ClearReleasesEveryCharacterAndKeepsTheTable)
{
    int deaths = 0;
    ZFDictionary d;
    ASSERT_TRUE(d.init());
    ASSERT_TRUE(d.add(new Probe(0, &deaths)));
    ASSERT_TRUE(d.add(new Probe(255, &deaths)));
    ASSERT_TRUE(d.add(new Probe(400, &deaths)));
    d.clear();
    EXPECT_EQ(deaths, 3);
    // Clearing empties the slots but does not shrink the table: adding id 400 made the count 401,
    // and it stays so.
    EXPECT_EQ(d.chars.count, 401);
    for (int i = 0; i < d.chars.count; ++i)
        ASSERT_EQ(d.chars.data[i], nullptr) << i;
}

TEST(ZFDictionary, DestructionReleasesCharacters)
{
    int deaths = 0;
    Probe* survivor = new Probe(2, &deaths);
    survivor->addRef();
    {
        ZFDictionary d;
        ASSERT_TRUE(d.init());
        ASSERT_TRUE(d.add(survivor));
        ASSERT_TRUE(d.add(new Probe(1, &deaths)));
    }
    // Only the probe with id 1 dies with the dictionary; the survivor loses the slot's reference
    // and keeps the one taken by the test.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(survivor->refCount(), 1);
    survivor->unref();
    EXPECT_EQ(deaths, 2);
}

TEST(ZFDictionary, StoredShapesShareTexturesThatLiveWhileUsed)
{
    ZFDictionary d;
    ASSERT_TRUE(d.init());
    ZFShape* a = gradientShape(1);
    ZFShape* b = gradientShape(2);
    ASSERT_TRUE(d.add(a));
    ASSERT_TRUE(d.add(b));
    ZFGradTex* t = textureOf(a);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(textureOf(b), t);
    EXPECT_EQ(t->refCount(), 2); // one per gradient; the list keeps none
    EXPECT_EQ(t->owner, d.textures);
    ASSERT_EQ(d.textures->textures.count, 1);
    // Storing a shape again must not leak the reference it held.
    ASSERT_TRUE(d.add(a));
    EXPECT_EQ(t->refCount(), 2);
    EXPECT_TRUE(d.remove(1));
    EXPECT_EQ(t->refCount(), 1);
    EXPECT_TRUE(d.remove(2));
    EXPECT_EQ(d.textures->textures.count, 0); // the texture went with its last user
}

TEST(ZFDictionary, ShapeWhoseTextureCannotBeMadeIsNotStored)
{
    ZFDictionary d;
    ASSERT_TRUE(d.init());
    // Slot 9 exists since init(), so the table need not grow and the failing allocation is one for
    // the texture.
    ZFShape* s = gradientShape(9);
    {
        ZBAllocFailure fail;
        EXPECT_FALSE(d.add(s));
    }
    EXPECT_EQ(d.chars.data[9], nullptr);
    EXPECT_EQ(s->refCount(), 0);
    delete s;
}

TEST(ZFDictionary, UninitialisedDictionaryRefusesGradientShapes)
{
    ZFDictionary d;
    ZFShape* s = gradientShape(0);
    // There is no texture list before init(), so the gradient has nowhere to get its texture. The
    // refusal leaves slot 0 unused, and the probe below can take it, growing the table from
    // nothing to one slot.
    EXPECT_FALSE(d.add(s));
    delete s;
    int deaths = 0;
    ASSERT_TRUE(d.add(new Probe(0, &deaths)));
    EXPECT_EQ(d.chars.count, 1);
}

TEST(ZFDictionary, BackgroundIsCopiedUnchanged)
{
    ZFDictionary d;
    // Needs no init(). The alpha of 0x80 shows that the colour is not forced opaque, unlike the
    // default background.
    d.setBackground(zfColor(0x33, 0x22, 0x11, 0x80));
    EXPECT_EQ(d.background, zfColor(0x33, 0x22, 0x11, 0x80));
}

} // namespace
