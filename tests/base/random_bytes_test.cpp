/*
 * Checks the random byte generator against a model that replays its steps in plain code. Most pool
 * tests take a snapshot, make the real call, take a second snapshot and compare both the output
 * and the final state with what the model derives from the first. The pool is one state shared by
 * the whole process, so these tests bring it to a known point or read where it stands. The two
 * first-use cases run through the fresh-process macro, because a pool filled by an earlier test
 * would hide what they look for.
 */
#include "base/random_bytes.h"

#include "base/mersenne.h"

#include "support/fresh_process.h"
#include "support/no_spare_descriptors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

ZBRandomPool poolState()
{
    ZBRandomPool p;
    memset(&p, 0, sizeof p);
    zbRandomPoolSnapshot(&p);
    return p;
}

bool samePool(const ZBRandomPool& a, const ZBRandomPool& b)
{
    // Compared field by field, so that padding in the structs cannot make equal states differ.
    return a.ready == b.ready && memcmp(a.pool, b.pool, sizeof a.pool) == 0 && a.stir == b.stir &&
           a.index == b.index && a.taus.s1 == b.taus.s1 && a.taus.s2 == b.taus.s2 &&
           a.taus.s3 == b.taus.s3 && a.deviceTried == b.deviceTried;
}

// Follows the pool from a snapshot. A refill cannot be foreseen: the model
// takes the refilled words from the state observed afterwards.
struct PoolModel {
    ZBRandomPool s;
    // Not owned, and must outlive the model. It holds only the last pool, so a modelled call may
    // cross at most one refill.
    const ZBRandomPool* refilled;
    int seedings = 0;
    int refills = 0;

    void reseed()
    {
        ++seedings;
        // With stir at 62, the next seeding uses pool[63]; the one after reaches 64, refills,
        // seeds from pool[0] and sets stir to 0. Each pool word thus seeds once between refills.
        if (++s.stir == 64) {
            ++refills;
            memcpy(s.pool, refilled->pool, sizeof s.pool);
            zbTaus88Seed(&s.taus, s.pool[0]);
            s.stir = 0;
        } else {
            zbTaus88Seed(&s.taus, s.pool[s.stir]);
        }
        s.index = 0;
    }
    uint32_t next()
    {
        // The index runs to 255 between seedings and the pool has 64 words, so each word is used
        // up to four times: index 64 takes pool[0] again, mixed with a later generator output.
        uint32_t w = zbTaus88Next(&s.taus) ^ s.pool[s.index % 64];
        ++s.index;
        return w;
    }
    ZBRandomWords128 random128()
    {
        // The call takes four words but wants room for sixteen. Index 240 still passes, as 240 +
        // 16 is 256; index 244 gives 260 and reseeds first.
        if (s.index + 16 > 256)
            reseed();
        ZBRandomWords128 out;
        for (uint32_t& w : out.words)
            w = next();
        return out;
    }
    std::vector<unsigned char> fill(uint32_t count)
    {
        std::vector<unsigned char> out(count);
        for (uint32_t i = 0; i < count; i += 4) {
            // Checked before each word, not once for the request, so all 256 words are used and a
            // long request can reseed halfway.
            if (s.index == 256)
                reseed();
            uint32_t w = next();
            // The highest byte goes out first. A count of 5 takes two words: four bytes of the
            // first and the top byte of the second, whose other three bytes are dropped.
            for (uint32_t b = 0; b < 4 && i + b < count; ++b)
                out[i + b] = static_cast<unsigned char>(w >> (24 - 8 * b));
        }
        return out;
    }
};

// The model cannot follow the very first fill, so tests that use it draw once beforehand where the
// pool is still unused.
void makeReady()
{
    if (!poolState().ready)
        zbRandom128();
}

// Calls zbRandom128 until a call reseeds, checking every output; returns the
// state right after that call.
ZBRandomPool runToReseed(int* calls)
{
    makeReady();
    *calls = 0;
    for (;;) {
        ZBRandomPool before = poolState();
        ZBRandomWords128 got = zbRandom128();
        ++*calls;
        ZBRandomPool after = poolState();
        PoolModel model{before, &after};
        ZBRandomWords128 expected = model.random128();
        EXPECT_EQ(memcmp(&got, &expected, sizeof got), 0);
        EXPECT_TRUE(samePool(model.s, after));
        // The states were compared just above, so a seeding in the model stands for one in the
        // real call.
        if (model.seedings)
            return after;
    }
}

} // namespace

TEST(Taus88, SeedRaisesEveryComponent)
{
    // Independent statement of the published recurrences.
    auto step = [](uint32_t s, int a, int b, uint32_t c, int d) { return ((s & c) << d) ^ (((s << a) ^ s) >> b); };
    struct Case {
        uint32_t word, s1, s2, s3;  // component seeds before the six discarded steps
    } cases[] = {
        {0, 2, 138138, 69069u * 138138u},        // s1 raised from 0
        {1, 69069, 69069u * 69069u, 69069u * 69069u * 69069u},
    };
    // The word whose product is 1: s1 = 1 is raised to 3.
    uint32_t inverse = 1;
    // Each step doubles the number of correct low bits. For an odd factor, 1 is right in at least
    // the lowest bit, so five steps give 2, 4, 8, 16 and then all 32 bits.
    for (int i = 0; i < 5; ++i)
        inverse *= 2 - 69069u * inverse;
    ASSERT_EQ(69069u * inverse, 1u);
    for (Case& c : cases) {
        SCOPED_TRACE(c.word);
        ZBTaus88 t;
        zbTaus88Seed(&t, c.word);
        uint32_t s1 = c.s1, s2 = c.s2, s3 = c.s3, out = 0;
        // Rounds 0 to 5 are the six that seeding discards, so the state is compared after round 5;
        // round 6 gives the first word a caller sees.
        for (int i = 0; i < 7; ++i) {
            s1 = step(s1, 13, 19, 0xFFFFFFFEu, 12);
            s2 = step(s2, 2, 25, 0xFFFFFFF8u, 4);
            s3 = step(s3, 3, 11, 0xFFFFFFF0u, 17);
            out = s1 ^ s2 ^ s3;
            if (i == 5) {
                EXPECT_EQ(t.s1, s1);
                EXPECT_EQ(t.s2, s2);
                EXPECT_EQ(t.s3, s3);
            }
        }
        EXPECT_EQ(zbTaus88Next(&t), out);
        // The recurrence maps 0 to 0, so a component that reached it would stay there and add
        // nothing to the output.
        EXPECT_NE(t.s1, 0u);
        EXPECT_NE(t.s2, 0u);
        EXPECT_NE(t.s3, 0u);
    }
    ZBTaus88 raised, three;
    zbTaus88Seed(&raised, inverse);
    three.s1 = 3;
    // The later components follow from the raised value 3, not from the product 1.
    three.s2 = 69069u * 3u;
    three.s3 = 69069u * three.s2;
    for (int i = 0; i < 6; ++i)
        zbTaus88Next(&three);
    EXPECT_EQ(raised.s1, three.s1);
    EXPECT_EQ(raised.s2, three.s2);
    EXPECT_EQ(raised.s3, three.s3);
}

TEST(RandomPool, ZeroCountChangesNothing)
{
    // The pool is not made ready first, so if it is still unused, a fill caused by the empty
    // request would show as well.
    ZBRandomPool before = poolState();
    zbRandomBytes(nullptr, 0);
    EXPECT_TRUE(samePool(before, poolState()));
}

TEST(RandomPool, EveryCallStartsWithAFreshWord)
{
    makeReady();
    // Counts 1 to 4 take one word, 5 takes two and 9 takes three. The repeated 2 would expose a
    // second call served from the unused half of a word.
    for (uint32_t count : {1u, 2u, 2u, 3u, 4u, 5u, 9u}) {
        SCOPED_TRACE(count);
        ZBRandomPool before = poolState();
        std::vector<unsigned char> got(count);
        zbRandomBytes(got.data(), count);
        ZBRandomPool after = poolState();
        PoolModel model{before, &after};
        EXPECT_EQ(got, model.fill(count));
        EXPECT_TRUE(samePool(model.s, after));
        // A reseed sets the index back to 0, so the difference means something only without one.
        if (!model.seedings) {
            EXPECT_EQ(after.index - before.index, int32_t((count + 3) / 4));
        }
    }
}

TEST(RandomPool, Random128ReseedsEvery61Calls)
{
    int calls = 0;
    ZBRandomPool start = runToReseed(&calls);
    EXPECT_EQ(start.index, 4);
    ZBRandomPool next = runToReseed(&calls);
    // The reseeding call and 60 more take the index to 244; the next call
    // finds 244 and reseeds: one seeding every 61 calls.
    EXPECT_EQ(calls, 61);
    EXPECT_EQ(next.stir, (start.stir + 1) % 64);
}

TEST(RandomPool, LongRequestReseedsAtThe257thWord)
{
    int calls = 0;
    runToReseed(&calls);  // index 4
    zbRandom128();
    zbRandom128();        // index 12
    ZBRandomPool before = poolState();
    // The request is 500 words, and its split holds only from here: 256 - 12 leaves 244 before the
    // reseed.
    ASSERT_EQ(before.index, 12);
    std::vector<unsigned char> got(2000);
    zbRandomBytes(got.data(), uint32_t(got.size()));
    ZBRandomPool after = poolState();
    PoolModel model{before, &after};
    EXPECT_EQ(got, model.fill(2000));
    EXPECT_TRUE(samePool(model.s, after));
    EXPECT_EQ(model.seedings, 1);
    // 244 words reach index 256; the 245th of this call is the 257th since
    // the seeding and comes after the reseed.
    EXPECT_EQ(after.index, 500 - 244);
}

TEST(RandomPool, PoolIsReadAgainAfter64Seedings)
{
    makeReady();
    ZBRandomPool before = poolState();
    int deviceFd = zbRandomDeviceDescriptor();
    ASSERT_GE(deviceFd, 0);
    ZBRandomSourceState sourceBefore;
    zbRandomSourceSnapshot(&sourceBefore);
    int calls = 0;
    ZBRandomPool after = before;
    for (int seedings = 0; seedings < 64; ++seedings) {
        after = runToReseed(&calls);
        // If stir began at 60, seedings 0, 1 and 2 bring it to 61, 62 and 63 on the old pool, and
        // seeding 3 refills. The bound is then 63 - 60 = 3.
        if (seedings < 63 - before.stir) {
            EXPECT_EQ(memcmp(after.pool, before.pool, sizeof after.pool), 0) << seedings;
        }
    }
    // The seeding that brought stir back to 0 refilled the pool.
    EXPECT_EQ(after.stir, before.stir);
    EXPECT_NE(memcmp(after.pool, before.pool, sizeof after.pool), 0);
    EXPECT_EQ(zbRandomDeviceDescriptor(), deviceFd);  // opened once, kept
    // Read from the device: the process random source was not drawn on.
    ZBRandomSourceState sourceAfter;
    zbRandomSourceSnapshot(&sourceAfter);
    EXPECT_EQ(memcmp(sourceAfter.generator.mt, sourceBefore.generator.mt, sizeof sourceAfter.generator.mt), 0);
    EXPECT_EQ(sourceAfter.generator.left, sourceBefore.generator.left);
}

TEST(RandomPool, ConcurrentCallersGetDistinctValues)
{
    std::vector<std::vector<ZBRandomWords128>> results(4);
    std::vector<std::thread> threads;
    // Each thread appends to its own vector and the outer one keeps its size, so only the
    // generator is shared.
    for (auto& r : results)
        threads.emplace_back([&r] {
            for (int i = 0; i < 2000; ++i) {
                r.push_back(zbRandom128());
                unsigned char b[7];
                zbRandomBytes(b, sizeof b);
            }
        });
    for (std::thread& t : threads)
        t.join();
    std::set<std::vector<uint32_t>> seen;
    for (auto& r : results)
        for (ZBRandomWords128& w : r)
            seen.insert(std::vector<uint32_t>(w.words, w.words + 4));
    EXPECT_EQ(seen.size(), size_t(4 * 2000));
}

namespace {

// First use with the device unavailable: the pool comes from the process
// random source, and later refills do not try the device again.
bool poolWithoutDevice()
{
    unsigned char warm[8];
    zbRandomGenerate(warm, sizeof warm);  // seed the source so it can be followed
    ZBRandomSourceState source;
    zbRandomSourceSnapshot(&source);
    unsigned char expected[256];
    // Draws from the snapshot's copy, so the real source still stands before the bytes the pool
    // should take.
    zbMersenneFill(&source.generator, expected, sizeof expected);

    {
        NoSpareDescriptors limit;
        if (!limit.active())
            return false;
        zbRandom128();
    }

    ZBRandomPool p = poolState();
    bool ok = p.ready && p.deviceTried && zbRandomDeviceDescriptor() == -1;
    for (int i = 0; i < 64; ++i) {
        // Pool words are built with the first byte highest: bytes 1, 2, 3, 4 give 0x01020304.
        uint32_t w = uint32_t(expected[4 * i]) << 24 | uint32_t(expected[4 * i + 1]) << 16 |
                     uint32_t(expected[4 * i + 2]) << 8 | expected[4 * i + 3];
        ok = ok && p.pool[i] == w;
    }
    if (!ok)
        fprintf(stderr, "first fill did not come from the process random source\n");
    // 64 seedings later the pool is filled again, still without the device
    // although it could now be opened.
    int calls = 0;
    for (int i = 0; i < 64; ++i)
        runToReseed(&calls);
    ZBRandomPool later = poolState();
    ok = ok && memcmp(later.pool, p.pool, sizeof p.pool) != 0 && zbRandomDeviceDescriptor() == -1;
    // Failed expectations inside runToReseed do not change its return value, so they are picked up
    // here.
    return ok && !testing::Test::HasFailure();
}

bool firstUseFromDevice()
{
    ZBRandomPool before = poolState();
    if (before.ready || before.deviceTried)
        return false;
    unsigned char b[5];
    zbRandomBytes(b, sizeof b);
    ZBRandomPool after = poolState();
    // The pool words are known only after the fill, so the model takes them from there and redoes
    // the seeding and two draws.
    ZBRandomPool model = after;
    zbTaus88Seed(&model.taus, after.pool[0]);
    uint32_t w1 = zbTaus88Next(&model.taus) ^ after.pool[0];
    uint32_t w2 = zbTaus88Next(&model.taus) ^ after.pool[1];
    return after.ready && after.deviceTried && zbRandomDeviceDescriptor() >= 0 && after.stir == 0 &&
           after.index == 2 && model.taus.s1 == after.taus.s1 && model.taus.s3 == after.taus.s3 &&
           b[0] == (w1 >> 24) && b[3] == (w1 & 0xFF) && b[4] == (w2 >> 24);
}

} // namespace

TEST(RandomPool, FirstUseFillsFromTheDevice)
{
    KLV_EXPECT_IN_FRESH_PROCESS(firstUseFromDevice());
}

TEST(RandomPool, FallsBackWithoutTheDevice)
{
    KLV_EXPECT_IN_FRESH_PROCESS(poolWithoutDevice());
}
