/*
 * Checks a Mersenne Twister generator, the process-wide random source built on it, and the opening
 * of the random device. Generator output is compared with fixed words, with std::mt19937, and with
 * a second generator seeded by another route. The source tests snapshot the process state, run a
 * model generator from it beside the real calls, and compare bytes and state; as that state
 * outlives a test, they first draw until enough words remain. The device tests need a process in
 * which the device has not been opened yet.
 */
#include "base/mersenne.h"

#include "support/fresh_process.h"
#include "support/no_spare_descriptors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Bytes 78 56 34 12 (hex) give 0x12345678 whatever the host's byte order. The casts come before
// the shifts so that a high top byte is not shifted into the sign bit of an int.
uint32_t littleEndianWord(const unsigned char* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Asks for exactly four bytes, which is one whole word; a shorter request would use up a word and
// lose its rest.
uint32_t takeWord(ZBMersenneTwister* g)
{
    unsigned char b[4];
    zbMersenneFill(g, b, 4);
    return littleEndianWord(b);
}

// The sum is 624 right after a seeding and drops by one for each word taken. Regenerating a
// used-up block puts 624 back into left and takes 624 off offset, so the sum runs on below zero
// instead of starting again.
int64_t sinceSeeding(const ZBMersenneTwister& g)
{
    return int64_t(g.left) + g.offset;
}

bool sameState(const ZBMersenneTwister& a, const ZBMersenneTwister& b)
{
    return memcmp(a.mt, b.mt, sizeof a.mt) == 0 && a.left == b.left && a.generation == b.generation &&
           a.offset == b.offset;
}

// The two key words the source makes of its mixing value.
void seedFromValue(ZBMersenneTwister* g, uint64_t value)
{
    uint32_t key[2];
    // The value's bytes are read lowest first and packed highest first: 0x0807060504030201 gives
    // the keys 0x01020304 and 0x05060708.
    for (int w = 0; w < 2; ++w) {
        key[w] = 0;
        for (int b = 0; b < 4; ++b)
            key[w] |= uint32_t((value >> (8 * (4 * w + b))) & 0xFF) << (24 - 8 * b);
    }
    zbMersenneInitByArray(g, key, 2);
}

ZBRandomSourceState sourceState()
{
    ZBRandomSourceState s;
    zbRandomSourceSnapshot(&s);
    return s;
}

// Draws from the process source until it is seeded and has at least `need`
// words left before its next seeding.
ZBRandomSourceState sourceWithRoom(int64_t need)
{
    ZBRandomSourceState s = sourceState();
    // Drawing goes on through the next seeding if too little is left. A seeding followed by this
    // 8-byte request leaves 622 words, so a larger need could keep the loop running for ever.
    while (!s.seeded || sinceSeeding(s.generator) < need) {
        unsigned char b[8];
        zbRandomGenerate(b, sizeof b);
        s = sourceState();
    }
    return s;
}

} // namespace

TEST(Mersenne, PublishedReferenceOutputs)
{
    const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
    ZBMersenneTwister g;
    zbMersenneInitByArray(&g, key, 4);
    unsigned char bytes[20];
    zbMersenneFill(&g, bytes, sizeof bytes);
    const uint32_t expected[] = {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(littleEndianWord(bytes + 4 * i), expected[i]) << i;
}

TEST(Mersenne, InitGenrandMatchesTheStandardEngine)
{
    // std::mt19937 seeded with one value is init_genrand; 2000 words cross
    // three regenerations.
    for (uint32_t seed : {5489u, 0u, 0xFFFFFFFFu}) {
        std::mt19937 reference(seed);
        ZBMersenneTwister g;
        zbMersenneInit(&g, seed);
        // Init does not set left, and g starts uninitialised here, so a block must be generated
        // before the first word is taken. InitByArray needs no such call.
        zbMersenneRegenerate(&g);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(takeWord(&g), reference()) << seed << " word " << i;
    }
}

TEST(Mersenne, CountersTrackWordsSinceSeeding)
{
    ZBMersenneTwister g;
    // Cleared so that the check of left below reads a known value and shows that Init does not
    // write it.
    memset(&g, 0, sizeof g);
    zbMersenneInit(&g, 1);
    EXPECT_EQ(g.generation, -1);
    EXPECT_EQ(g.offset, 624);
    EXPECT_EQ(g.left, 0);  // untouched
    zbMersenneRegenerate(&g);
    EXPECT_EQ(g.left, 624);
    EXPECT_EQ(g.generation, 0);
    EXPECT_EQ(sinceSeeding(g), 624);
    // 700 words use the first block of 624 and 76 words of the second, so one more regeneration is
    // counted and the sum ends at -76.
    std::vector<unsigned char> buf(700 * 4);
    zbMersenneFill(&g, buf.data(), uint32_t(buf.size()));
    EXPECT_EQ(g.generation, 1);
    EXPECT_EQ(sinceSeeding(g), 624 - 700);
}

TEST(Mersenne, PartWordLosesItsRest)
{
    const uint32_t key[] = {1, 2, 3};
    ZBMersenneTwister a, b;
    zbMersenneInitByArray(&a, key, 3);
    zbMersenneInitByArray(&b, key, 3);
    // The declarators are evaluated from left to right, so these are three consecutive words.
    uint32_t w1 = takeWord(&b), w2 = takeWord(&b), w3 = takeWord(&b);

    unsigned char five[5];
    zbMersenneFill(&a, five, 5);
    EXPECT_EQ(littleEndianWord(five), w1);
    EXPECT_EQ(five[4], w2 & 0xFF);
    EXPECT_EQ(takeWord(&a), w3);  // the next call starts with a new word

    // Fill regenerates whenever the block runs out, also in a part word.
    ZBMersenneTwister c, d;
    zbMersenneInitByArray(&c, key, 3);
    zbMersenneInitByArray(&d, key, 3);
    // 623 whole words and three bytes of the 624th use up the block, although one byte of it was
    // not delivered. The next word must therefore be the first of the following block, at index
    // 624 in ref.
    std::vector<unsigned char> one(623 * 4 + 3), ref(625 * 4);
    zbMersenneFill(&c, one.data(), uint32_t(one.size()));
    zbMersenneFill(&d, ref.data(), uint32_t(ref.size()));
    EXPECT_EQ(memcmp(one.data(), ref.data(), one.size()), 0);
    EXPECT_EQ(takeWord(&c), littleEndianWord(ref.data() + 624 * 4));
}

TEST(Mersenne, EmptyKeySeedsAsZero)
{
    ZBMersenneTwister byArray, byZero, byBytes;
    // The 0x55 fill shows that both seeding calls set the whole compared state themselves, even
    // when there is no key to read.
    memset(&byArray, 0x55, sizeof byArray);
    memset(&byBytes, 0x55, sizeof byBytes);
    memset(&byZero, 0, sizeof byZero);
    zbMersenneInitByArray(&byArray, nullptr, 0);
    zbMersenneInit(&byZero, 0);
    zbMersenneRegenerate(&byZero);
    EXPECT_TRUE(sameState(byArray, byZero));
    // A negative length counts as an empty key, so the null pointer is not read.
    zbMersenneSeedFromBytes(&byBytes, nullptr, -3);
    EXPECT_TRUE(sameState(byBytes, byZero));
}

TEST(Mersenne, SeedFromBytesGroupsBigEndian)
{
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    // A short last group is filled from the top and padded with zeros. The key bytes 01 and 01 00
    // therefore seed the same state.
    struct Case {
        int32_t length;
        std::vector<uint32_t> key;
    } const cases[] = {
        {4, {0x01020304u}},
        {8, {0x01020304u, 0x05060708u}},
        {5, {0x01020304u, 0x05000000u}},
        {9, {0x01020304u, 0x05060708u, 0x09000000u}},
        {1, {0x01000000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ZBMersenneTwister fromBytes, fromKey;
        zbMersenneSeedFromBytes(&fromBytes, bytes, c.length);
        zbMersenneInitByArray(&fromKey, c.key.data(), int32_t(c.key.size()));
        EXPECT_TRUE(sameState(fromBytes, fromKey));
    }
    // A key longer than the state is read whole.
    std::vector<unsigned char> longKey(4 * 700 + 2);
    for (size_t i = 0; i < longKey.size(); ++i)
        longKey[i] = static_cast<unsigned char>(i * 7);
    // 2802 bytes make 700 full words and a half-filled one, 701 in all, which is more than the 624
    // words of the state.
    std::vector<uint32_t> words(701, 0);
    for (size_t i = 0; i < longKey.size(); ++i)
        words[i / 4] |= uint32_t(longKey[i]) << (24 - 8 * (i % 4));
    ZBMersenneTwister fromBytes, fromKey;
    zbMersenneSeedFromBytes(&fromBytes, longKey.data(), int32_t(longKey.size()));
    zbMersenneInitByArray(&fromKey, words.data(), int32_t(words.size()));
    EXPECT_TRUE(sameState(fromBytes, fromKey));
}

TEST(Mersenne, XorUsesTheFillBytes)
{
    const uint32_t key[] = {42};
    // 2501 bytes need 626 words, so that count crosses a regeneration and ends in a part word.
    for (uint32_t count : {0u, 1u, 4u, 7u, 2501u}) {
        SCOPED_TRACE(count);
        ZBMersenneTwister a, b;
        zbMersenneInitByArray(&a, key, 1);
        zbMersenneInitByArray(&b, key, 1);
        std::vector<unsigned char> pattern(count + 1), mixed, filled(count + 1, 0);
        for (uint32_t i = 0; i <= count; ++i)
            pattern[i] = static_cast<unsigned char>(i * 31 + 5);
        mixed = pattern;
        zbMersenneXor(&a, mixed.data(), count);
        zbMersenneFill(&b, filled.data(), count);
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(mixed[i], pattern[i] ^ filled[i]) << i;
        EXPECT_EQ(mixed[count], pattern[count]);  // nothing past the count
        EXPECT_TRUE(sameState(a, b));
    }
}

TEST(Mersenne, SeedFromClockCompletesASeeding)
{
    ZBMersenneTwister a, b;
    zbMersenneSeedFromClock(&a);
    zbMersenneSeedFromClock(&b);
    EXPECT_EQ(a.left, 624);
    EXPECT_EQ(a.generation, 0);
    EXPECT_EQ(a.offset, 0);
    EXPECT_NE(memcmp(a.mt, b.mt, sizeof a.mt), 0);  // the clock moved on
}

TEST(RandomSource, SmallRequestsFeedTwoWordsBack)
{
    for (uint32_t count : {0u, 3u, 7u}) {
        SCOPED_TRACE(count);
        // Seven bytes take two words and the feedback takes two more, so four words of room keep a
        // reseeding out of this test.
        ZBRandomSourceState before = sourceWithRoom(4);
        ZBMersenneTwister model = before.generator;
        unsigned char out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        zbRandomGenerate(out, count);
        unsigned char expected[8];
        memset(expected, 0xEE, sizeof expected);
        zbMersenneFill(&model, expected, count);
        EXPECT_EQ(memcmp(out, expected, sizeof out), 0);  // count 0 writes nothing
        // The feedback wants both its words from one block. With a single word left it drops that
        // word and regenerates, where plain fills would have used it first.
        if (model.left < 2)
            zbMersenneRegenerate(&model);
        uint64_t w1 = takeWord(&model), w2 = takeWord(&model);
        ZBRandomSourceState after = sourceState();
        EXPECT_EQ(after.mix, before.mix ^ (w1 | w2 << 32));
        EXPECT_TRUE(sameState(after.generator, model));
    }
}

TEST(RandomSource, ReseedsAfterExactly624Words)
{
    // Two words make the request below at least 8 bytes long. A shorter one would draw two extra
    // words for the feedback and overshoot the zero that is checked.
    ZBRandomSourceState s = sourceWithRoom(2);
    std::vector<unsigned char> all(size_t(sinceSeeding(s.generator)) * 4);
    zbRandomGenerate(all.data(), uint32_t(all.size()));
    ZBRandomSourceState exhausted = sourceState();
    ASSERT_EQ(sinceSeeding(exhausted.generator), 0);

    unsigned char out[8];
    zbRandomGenerate(out, sizeof out);
    ZBRandomSourceState after = sourceState();
    // Reseeded: a fresh seeding has generation 0, where a regeneration of
    // the old state would have counted on.
    EXPECT_EQ(after.generator.generation, 0);
    EXPECT_EQ(after.generator.left, 622);
    // The seed is the mixing value before the output was fed back into it.
    uint64_t fed = 0;
    // The first output byte ends up highest: 01 02 up to 08 gives 0x0102030405060708.
    for (int i = 0; i < 8; ++i)
        fed = fed << 8 | out[i];
    ZBMersenneTwister model;
    // Feeding back is an XOR, so applying fed a second time recovers the mixing value that the
    // seeding used.
    seedFromValue(&model, after.mix ^ fed);
    unsigned char expected[8];
    zbMersenneFill(&model, expected, sizeof expected);
    EXPECT_EQ(memcmp(out, expected, sizeof out), 0);
    EXPECT_TRUE(sameState(after.generator, model));
    EXPECT_NE(after.mix ^ fed, exhausted.mix);  // the clock went into it
}

TEST(RandomSource, LargeRequestIsNotReseededMidway)
{
    // One word of room rules out a seeding at the start of the request. The 2500 words then run
    // through several blocks, and the sum may sink far below zero without a new seeding.
    ZBRandomSourceState before = sourceWithRoom(1);
    ZBMersenneTwister model = before.generator;
    std::vector<unsigned char> out(10000), expected(10000);
    zbRandomGenerate(out.data(), uint32_t(out.size()));
    zbMersenneFill(&model, expected.data(), uint32_t(expected.size()));
    EXPECT_EQ(out, expected);
    ZBRandomSourceState after = sourceState();
    EXPECT_TRUE(sameState(after.generator, model));
    EXPECT_EQ(sinceSeeding(after.generator), sinceSeeding(before.generator) - 2500);
}

namespace {

// The count includes the dot entries and the descriptor of the directory stream itself. They add
// the same amount to both counts, so the difference between two calls is what matters.
int openDescriptors()
{
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    while (readdir(dir))
        ++count;
    closedir(dir);
    return count;
}

// Concurrent first calls leave exactly one descriptor open.
bool deviceOpensOnce()
{
    if (zbRandomDeviceDescriptor() != -1)
        return false;
    int before = openDescriptors();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { zbRandomOpenDevice(); });
    for (std::thread& t : threads)
        t.join();
    int fd = zbRandomDeviceDescriptor();
    bool ok = fd >= 0 && openDescriptors() == before + 1;
    // A later call must succeed without opening anything and keep the same descriptor.
    ok = ok && zbRandomOpenDevice() && zbRandomDeviceDescriptor() == fd && openDescriptors() == before + 1;
    unsigned char b[16];
    ok = ok && read(fd, b, sizeof b) == ssize_t(sizeof b);
    return ok;
}

// With no descriptor to spare the device cannot be opened.
bool deviceUnavailable()
{
    bool failed;
    {
        // If the limit did not take hold the result is false, so the test fails instead of passing
        // without having tried the case.
        NoSpareDescriptors limit;
        if (!limit.active())
            return false;
        failed = !zbRandomOpenDevice();
    }
    return failed && zbRandomDeviceDescriptor() == -1;
}

} // namespace

TEST(RandomDevice, OpensOnce)
{
    KLV_EXPECT_IN_FRESH_PROCESS(deviceOpensOnce());
}

TEST(RandomDevice, UnavailableDevice)
{
    KLV_EXPECT_IN_FRESH_PROCESS(deviceUnavailable());
}
