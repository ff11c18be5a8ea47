/*
 * Checks what a player holds before and after init. A new player has no dictionary and no
 * interpreter; init makes the dictionary first and the interpreter after it. Allocation failures
 * placed at successive steps show what each partial init leaves behind.
 */
#include "player/model/player.h"
#include "player/runtime/action_vm.h"

#include <gtest/gtest.h>

#include "support/alloc_failure.h"

namespace {

TEST(ZFPlayer, NewPlayer)
{
    ZFPlayer* p = new ZFPlayer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->dictionary, nullptr);
    EXPECT_EQ(p->actionVM, nullptr);
    EXPECT_EQ(p->root, nullptr);
    EXPECT_EQ(p->activeButton, nullptr);
    EXPECT_EQ(p->currentFrame(), 0);
    EXPECT_EQ(p->frameCount(), 0);
    EXPECT_EQ(p->loopRoot, 0);
    EXPECT_EQ(p->frameXMin, 0);
    EXPECT_EQ(p->frameXMax, 0);
    EXPECT_EQ(p->frameYMin, 0);
    EXPECT_EQ(p->frameYMax, 0);
    EXPECT_EQ(p->frameRate, 0.0f);
    EXPECT_EQ(p->highQuality, 1);
    EXPECT_EQ(p->mouseDown, 0);
    delete p;
}

TEST(ZFPlayer, BackgroundComesFromTheDictionary)
{
    ZFPlayer p;
    EXPECT_EQ(p.backgroundColor(), zfColor(0, 0, 0, 255)); // no dictionary: opaque black
    ASSERT_TRUE(p.init());
    ASSERT_NE(p.dictionary, nullptr);
    EXPECT_EQ(p.dictionary->chars.count, 256);
    EXPECT_EQ(p.backgroundColor(), zfColor(255, 255, 255, 255));
    p.dictionary->setBackground(zfColor(0x33, 0x22, 0x11, 0xFF));
    EXPECT_EQ(p.backgroundColor(), zfColor(0x33, 0x22, 0x11, 0xFF));
}

TEST(ZFPlayer, InitWithoutMemoryLeavesNoDictionary)
{
    // The dictionary object, its texture list, its slots.
    for (int allowed = 0; allowed < 3; ++allowed) {
        ZFPlayer p;
        {
            // The first allowed allocations succeed and the next one fails, so the loop stops init
            // at each of the dictionary's three steps. The inner scope ends the failure before the
            // checks below.
            ZBAllocFailure fail(allowed);
            EXPECT_FALSE(p.init()) << allowed;
        }
        EXPECT_EQ(p.dictionary, nullptr) << allowed;
        EXPECT_EQ(p.backgroundColor(), zfColor(0, 0, 0, 255));
    }
    // Then the interpreter: the dictionary stays.
    ZFPlayer p;
    {
        // Three allocations are enough for the dictionary, so the fourth, for the interpreter, is
        // the one that fails.
        ZBAllocFailure fail(3);
        EXPECT_FALSE(p.init());
    }
    EXPECT_NE(p.dictionary, nullptr);
    EXPECT_EQ(p.actionVM, nullptr);
    // The same player can be initialised again after a failure, and now gets its interpreter.
    ASSERT_TRUE(p.init());
    EXPECT_NE(p.actionVM, nullptr);
    EXPECT_EQ(p.actionVM->player, &p);
}

} // namespace
