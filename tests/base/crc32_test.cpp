/*
 * Checks the CRC-32 functions against known checksums and against themselves: a checksum passed as
 * the previous value must carry on as if both pieces were one text. Empty input must hand that
 * previous value back.
 */
#include "base/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

uint32_t crcOf(const std::string& text, uint32_t previous = 0)
{
    return zbCrc32(reinterpret_cast<const unsigned char*>(text.data()),
                   static_cast<int>(text.size()), previous);
}

} // namespace

TEST(Crc32, KnownChecksums)
{
    struct Case {
        const char* text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crcOf(c.text), c.crc) << c.text;
}

TEST(Crc32, ChainedEqualsJoined)
{
    // Every split point, on both sides of the eight-byte rounds.
    std::string data;
    // The values wrap past 255, so bytes with the high bit set take part: i = 3 gives 166, i = 5
    // gives 272, stored as 16.
    for (int i = 0; i < 37; ++i)
        data.push_back(static_cast<char>(i * 53 + 7));
    uint32_t whole = crcOf(data);
    // Both ends are included, so the first or the second part is empty once each.
    for (size_t split = 0; split <= data.size(); ++split) {
        uint32_t first = crcOf(data.substr(0, split));
        EXPECT_EQ(crcOf(data.substr(split), first), whole) << split;
    }
    EXPECT_EQ(crcOf("56789", crcOf("1234")), 0xCBF43926u);
}

TEST(Crc32, NoBytesKeepThePreviousValue)
{
    const unsigned char byte = 'x';
    EXPECT_EQ(zbCrc32(&byte, 0, 0x12345678u), 0x12345678u);
    EXPECT_EQ(zbCrc32(&byte, -4, 0x12345678u), 0x12345678u);
    // With a count of 0 a null pointer is accepted too.
    EXPECT_EQ(zbCrc32(nullptr, 0, 0xCBF43926u), 0xCBF43926u);
}

TEST(Crc32, ArrayCoversItsCountOnly)
{
    ZBTArray<unsigned char> bytes;
    for (char c : std::string("123456789xyz"))
        ASSERT_TRUE(bytes.append(static_cast<unsigned char>(c)));
    bytes.count = 9; // the slots behind count are not part of the data
    EXPECT_EQ(zbCrc32Array(bytes, 0), 0xCBF43926u);
    ZBTArray<unsigned char> empty;
    EXPECT_EQ(zbCrc32Array(empty, 0x1234u), 0x1234u);
}
