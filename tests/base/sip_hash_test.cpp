// The keyed hash against the published SipHash-2-4 vectors (key 00 01 .. 0f,
// message 00 01 .. of each length), and the process key: drawn once, the same
// for every call of a process, another in another process; a message in
// pieces.
#include "base/sip_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/fresh_process.h"

namespace {

ZBSipKey vectorKey()
{
    unsigned char bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return zbSipKeyFromBytes(bytes);
}

} // namespace

// Lengths 0 to 15 cover a message without a whole word, with one, and every
// length of the last part word; the 15-byte one is the authors' worked
// example.
TEST(SipHash, PublishedVectors)
{
    struct Case {
        size_t length;
        uint64_t hash;
    } const cases[] = {
        {0, 0x726fdb47dd0e0e31ULL},  {1, 0x74f839c593dc67fdULL},  {2, 0x0d6c8009d9a94f5aULL},
        {3, 0x85676696d7fb7e2dULL},  {4, 0xcf2794e0277187b7ULL},  {5, 0x18765564cd99a68dULL},
        {6, 0xcbc9466e58fee3ceULL},  {7, 0xab0200f58b01d137ULL},  {8, 0x93f5f5799a932462ULL},
        {15, 0xa129ca6149be45e5ULL},
    };
    unsigned char message[16];
    for (int i = 0; i < 16; ++i)
        message[i] = static_cast<unsigned char>(i);
    for (Case const& c : cases)
        EXPECT_EQ(zbSipHash24(vectorKey(), message, c.length), c.hash) << c.length;
}

// Every call of a process gives its one key; a fresh process draws another
// (two equal draws of 128 bits would take a broken pool). The fresh process
// runs this test again up to its check: the key of the first process
// reaches it through the environment, which it inherits and does not set.
TEST(SipHash, TheProcessKeyIsDrawnOncePerProcess)
{
    ZBSipKey const& first = zbProcessSipKey();
    EXPECT_EQ(&first, &zbProcessSipKey());
    EXPECT_FALSE(first.k0 == 0 && first.k1 == 0);
    std::string const mine = std::to_string(first.k0) + " " + std::to_string(first.k1);
    setenv("KLV_TEST_FIRST_SIP_KEY", mine.c_str(), 0);
    std::string const firsts = getenv("KLV_TEST_FIRST_SIP_KEY");
    KLV_EXPECT_IN_FRESH_PROCESS(firsts != mine);
    unsetenv("KLV_TEST_FIRST_SIP_KEY");
}

// A message given in pieces (bytes of any length, words of eight at any
// offset) hashes as the same bytes given whole.
TEST(SipHash, PiecesHashAsTheWholeMessage)
{
    std::mt19937 random(20261216);
    for (int round = 0; round < 500; ++round) {
        std::vector<unsigned char> message;
        ZBSipHasher hasher(vectorKey());
        int pieces = static_cast<int>(random() % 12);
        for (int p = 0; p < pieces; ++p) {
            if (random() % 2 == 0) {
                uint64_t word = (uint64_t(random()) << 32) | random();
                hasher.addWord64(word);
                for (int b = 0; b < 8; ++b)
                    message.push_back(static_cast<unsigned char>(word >> (8 * b)));
            } else {
                std::vector<unsigned char> bytes(random() % 19);
                for (unsigned char& b : bytes)
                    b = static_cast<unsigned char>(random());
                hasher.add(bytes.data(), bytes.size());
                message.insert(message.end(), bytes.begin(), bytes.end());
            }
        }
        EXPECT_EQ(hasher.finish(), zbSipHash24(vectorKey(), message.data(), message.size())) << round;
    }
}

// A word's process hash is the process hash of its eight bytes.
TEST(SipHash, AWordHashesAsItsBytes)
{
    for (uint64_t word : {uint64_t(0), uint64_t(1), uint64_t(0x0807060504030201ULL), ~uint64_t(0)}) {
        unsigned char bytes[8];
        for (int b = 0; b < 8; ++b)
            bytes[b] = static_cast<unsigned char>(word >> (8 * b));
        EXPECT_EQ(zbProcessHashWord(word), zbProcessHash32(bytes, 8)) << word;
    }
}
