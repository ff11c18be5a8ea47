/*
 * Checks the initial state of text characters and what fonts own. A font owns its glyph shapes and
 * its info record, and it destroys them when a new table or record replaces them or when the font
 * itself goes. Much of this shows only as a leak or a double free, so the tests fill the slots and
 * leave the freeing to the objects.
 */
#include "player/model/font.h"
#include "player/model/text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/alloc_failure.h"

namespace {

TEST(ZFText, NewText)
{
    ZFText* t = new ZFText(9);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, ZFChar::kText);
    EXPECT_EQ(t->id, 9);
    EXPECT_EQ(t->empty, 0);
    EXPECT_EQ(t->matrix.sx, 1.0f);
    EXPECT_EQ(t->matrix.sy, 1.0f);
    EXPECT_EQ(t->matrix.tx, 0.0f);
    EXPECT_EQ(t->styles.count, 0);
    EXPECT_EQ(t->runs.count, 0);
    EXPECT_EQ(t->glyphEntries.count, 0);
    ASSERT_TRUE(t->glyphEntries.append(ZFTextGlyphEntry{3, -40}));
    t->addRef();
    t->unref(); // the arrays' blocks go with it
}

TEST(ZFFont, GlyphCount)
{
    struct Case {
        // A negative count is treated as 0 and still succeeds; it is not reported as an error.
        int n;
        int slots;
    } const cases[] = {{-3, 0}, {0, 0}, {5, 5}};
    for (Case const& c : cases) {
        ZFFont f(1);
        EXPECT_TRUE(f.setGlyphCount(c.n)) << c.n;
        EXPECT_EQ(f.glyphShapes.count, c.slots) << c.n;
        for (int i = 0; i < f.glyphShapes.count; ++i)
            EXPECT_EQ(f.glyphShapes.data[i], nullptr);
    }
}

TEST(ZFFont, GlyphsGoWithTheFont)
{
    ZFFont* f = new ZFFont(2);
    EXPECT_EQ(f->kind, ZFChar::kFont);
    ASSERT_TRUE(f->setGlyphCount(3));
    f->glyphShapes.data[0] = new ZFShape(0);
    f->glyphShapes.data[2] = new ZFShape(0);
    // A new table replaces the glyphs; the old ones are deleted, not lost
    // (the leak checker watches).
    ASSERT_TRUE(f->setGlyphCount(2));
    EXPECT_EQ(f->glyphShapes.data[0], nullptr);
    f->glyphShapes.data[1] = new ZFShape(0);
    {
        ZBAllocFailure fail;
        // The old glyphs are deleted even though the new table cannot be made. A failed call
        // therefore leaves an empty font, not the former one, and the font can be given a new
        // table afterwards.
        EXPECT_FALSE(f->setGlyphCount(4));
    }
    EXPECT_EQ(f->glyphShapes.count, 0);
    EXPECT_EQ(f->glyphShapes.data, nullptr);
    ASSERT_TRUE(f->setGlyphCount(1));
    f->glyphShapes.data[0] = new ZFShape(0);
    delete f;
}

TEST(ZFFont, SetInfoReplacesTheRecord)
{
    ZFFont f(3);
    EXPECT_EQ(f.info, nullptr);
    ZFFontInfo* first = new ZFFontInfo();
    // Four bytes hold the three letters and the terminating zero, which nameLength leaves out. The
    // block comes from the allocation hook because the record takes it over and frees it.
    first->name = static_cast<char*>(zbx_malloc_hook(4));
    memcpy(first->name, "Abc", 4);
    first->nameLength = 3;
    ASSERT_TRUE(first->codes.append(65));
    f.setInfo(first);
    EXPECT_EQ(f.info, first);
    // Destroying the old record without comparing first would leave the font pointing at freed
    // memory; the code read below would then come from it.
    f.setInfo(first); // the same record stays
    EXPECT_EQ(f.info, first);
    EXPECT_EQ(f.info->codes.data[0], 65);
    ZFFontInfo* second = new ZFFontInfo();
    f.setInfo(second); // the first is destroyed with its name and codes
    EXPECT_EQ(f.info, second);
    EXPECT_EQ(second->name, nullptr);
    EXPECT_EQ(second->bold, 0);
}

} // namespace
