// The SWF reader's action lists.
#include "player/reader/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_fixture.h"
#include "support/alloc_failure.h"

namespace {

using namespace zfread;

Bytes str(std::string const& s)
{
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (Bytes const& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The list read from the bytes as a block of their length, and the bytes
// the reading used.
struct ListRead {
    std::string actions;
    size_t used;
};

ListRead readList(Bytes const& bytes)
{
    FieldReader r(bytes);
    ZFAction* list = r->readActionList(int64_t(bytes.size()));
    ListRead result{describeActions(list), r.used()};
    EXPECT_FALSE(r->overrun);
    zfReleaseActionList(list);
    return result;
}

TEST(ZFReaderActions, Lists)
{
    Bytes pool128 = {0x88, 0, 0, 128, 0};
    for (int i = 0; i < 128; ++i)
        pool128.insert(pool128.end(), {'s', 0});
    uint16_t poolLength = uint16_t(pool128.size() - 3);
    pool128[1] = uint8_t(poolLength & 0xFF);
    pool128[2] = uint8_t(poolLength >> 8);

    struct Case {
        char const* what;
        Bytes bytes;
        std::string actions;
        size_t used; // bytes read, the end mark included
    } const cases[] = {
        {"only the end mark", {0x00, 0x07}, "", 1},
        {"actions without payload", {0x04, 0x07, 0x12, 0x00}, "04 07 12", 4},
        {"GotoFrame", {0x81, 2, 0, 0x34, 0x12, 0x00}, "81(4660)", 6},
        {"GetURL", cat({{0x83, 10, 0}, str("a.html"), str("_x"), {0}}), "83(a.html,_x)", 14},
        {"ConstantPool", cat({{0x88, 7, 0, 2, 0}, str("a"), str("bc"), {0x07, 0}}), "88(a,bc) 07", 12},
        {"ConstantPool of 128 strings stays empty", cat({pool128, {0x07, 0}}), "88() 07", pool128.size() + 2},
        {"WaitForFrame", {0x8A, 3, 0, 9, 0, 2, 0x00}, "8A(9,2)", 7},
        {"SetTarget", cat({{0x8B, 4, 0}, str("/a/"), {0}}), "8B(/a/)", 8},
        {"GotoLabel", cat({{0x8C, 3, 0}, str("L1"), {0}}), "8C(L1)", 7},
        {"Push of a string", cat({{0x96, 4, 0, 0}, str("hi"), {0x07, 0}}), "96(0,'hi') 07", 9},
        // An integer: only its type; the next action follows the payload.
        {"Push of an integer", {0x96, 5, 0, 7, 1, 2, 3, 4, 0x07, 0x00}, "96(7) 07", 10},
        // Values beyond the first are skipped by the length.
        {"Push of two strings", cat({{0x96, 6, 0, 0}, str("a"), {0}, str("b"), {0x07, 0}}), "96(0,'a') 07", 11},
        {"Jump and If", {0x99, 2, 0, 0xFE, 0xFF, 0x9D, 2, 0, 5, 0, 0x00}, "99(-2) 9D(5)", 11},
        {"GotoFrame2 playing", {0x9F, 1, 0, 1, 0x00}, "9F(1)", 5},
        // A scene bias is not read: its two bytes are skipped by the length.
        {"GotoFrame2 with a bias", {0x9F, 3, 0, 2, 0x07, 0x07, 0x07, 0x00}, "9F(1) 07", 8},
        {"GotoFrame2 stopped", {0x9F, 1, 0, 0, 0x00}, "9F(0)", 5},
        {"DefineFunction and the rest are skipped", {0x9B, 3, 0, 0, 0, 0, 0x8E, 1, 0, 9, 0x00}, "9B 8E", 11},
        // A declared length past the block stops one byte before its end,
        // where the end mark is.
        {"payload past the block", {0x07, 0x9B, 100, 0, 1, 2, 3, 0x00}, "07 9B", 8},
    };
    for (Case const& c : cases) {
        ListRead got = readList(c.bytes);
        EXPECT_EQ(got.actions, c.actions) << c.what;
        EXPECT_EQ(got.used, c.used) << c.what;
    }
}

TEST(ZFReaderActions, EachRecordHoldsOneReferenceFromItsList)
{
    FieldReader r({0x07, 0x81, 2, 0, 1, 0, 0x06, 0x00});
    ZFAction* list = r->readActionList(8);
    ASSERT_NE(list, nullptr);
    int n = 0;
    for (ZFAction* a = list; a; a = a->next, ++n)
        EXPECT_EQ(a->refCount(), 1);
    EXPECT_EQ(n, 3);
    zfReleaseActionList(list);
}

TEST(ZFReaderActions, ABlockTooShortForAHeaderTakesNoPayload)
{
    // Three bytes left and a length of 5: the effective length is 0, so
    // the next action starts right after the header.
    FieldReader r({0x9B, 5, 0, 0x07, 0x00});
    ZFAction* list = r->readActionList(3);
    EXPECT_EQ(describeActions(list), "9B 07");
    zfReleaseActionList(list);
}

TEST(ZFReaderActions, ACutActionEndsTheListAndTheTagStands)
{
    // Each DoAction is cut inside its last action; the records before it
    // stay, and the tags after it are read.
    struct Case {
        Bytes body;
        std::string actions;
    } const cases[] = {
        {{0x07, 0x81, 2, 0, 1}, "07"},         // GotoFrame cut in its frame
        {{0x06, 0x8C, 3, 0, 'a', 'b'}, "06"},  // a label without its terminator
        {{0x06, 0x96, 8, 0}, "06"},            // Push without its type
        {{0x06, 0x9B, 2}, "06"},               // a length cut in half
        {{0x04, 0x05}, "04 05"},               // no end mark
    };
    for (Case const& c : cases) {
        SwfFileBuilder file;
        file.tag(12, c.body);
        SwfWriter remove;
        file.tag(28, remove.u16(3)).showFrame().end();
        Loaded l(file.build());
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(describeFrame(l.movie(), 0), "12 [" + c.actions + "]; 28 depth 3");
    }
}

TEST(ZFReaderActions, RunningOutOfMemoryEndsTheListQuietly)
{
    Bytes bytes = cat({{0x07}, {0x88, 7, 0, 2, 0}, str("a"), str("bc"), {0x83, 4, 0}, str("u"), str("w"), {0x06, 0}});
    for (int allowed = 0;; ++allowed) {
        FieldReader r(bytes);
        ZFAction* list;
        int failures;
        {
            ZBAllocFailure failing(allowed);
            list = r->readActionList(int64_t(bytes.size()));
            failures = ZBAllocFailure::failures();
        }
        std::string got = describeActions(list);
        zfReleaseActionList(list);
        std::string const whole = "07 88(a,bc) 83(u,w) 06";
        EXPECT_EQ(whole.compare(0, got.size(), got), 0) << allowed << ": " << got;
        if (failures == 0) {
            EXPECT_EQ(got, whole);
            break;
        }
    }
}

} // namespace
