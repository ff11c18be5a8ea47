#include "base/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/hex_text.h"
#include "support/python_run.h"

namespace {

// The digest of the message fed in pieces of the given sizes, the last
// piece taking whatever is left.
std::string digestInPieces(std::string const& message, std::vector<size_t> const& pieces)
{
    ZBMD5Context context;
    zbMD5Init(&context);
    size_t at = 0;
    for (size_t piece : pieces) {
        size_t n = std::min(piece, message.size() - at);
        zbMD5Update(&context, message.data() + at, static_cast<uint32_t>(n));
        at += n;
    }
    zbMD5Update(&context, message.data() + at, static_cast<uint32_t>(message.size() - at));
    zbMD5Final(&context);
    unsigned char digest[16];
    zbMD5GetDigest(&context, digest);
    return zbHexOf(digest, 16);
}

std::string digestOf(std::string const& message)
{
    return digestInPieces(message, {});
}

std::string messageOf(size_t length)
{
    std::string m;
    for (size_t i = 0; i < length; ++i)
        m.push_back(static_cast<char>(i * 131 + length * 7 + 3));
    return m;
}

} // namespace

TEST(MD5, TheReferenceSuite)
{
    struct Case {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(digestOf(c.message), c.digest) << c.message;
}

// Every length up to 300 bytes (one and two closing blocks: 55, 56, 63, 64,
// 119, 120 ...) against Python's hashlib, each fed in one piece, byte by
// byte, and in pieces that leave a whole block waiting in the buffer.
TEST(MD5, AgreesWithPythonForEveryLengthAndEverySplit)
{
    static const char kProgram[] = R"(
import hashlib, sys
for line in sys.stdin.read().split("\n"):
    if line:
        print(hashlib.md5(bytes.fromhex(line[1:])).hexdigest())
)";
    std::vector<std::string> messages;
    std::string input;
    for (size_t length = 0; length <= 300; ++length) {
        messages.push_back(messageOf(length));
        input += "x" + zbHexOf(reinterpret_cast<unsigned char const*>(messages.back().data()), length) + "\n";
    }
    std::string output;
    ASSERT_TRUE(zbRunPython(kProgram, input, &output));
    std::istringstream lines(output);
    std::vector<std::vector<size_t>> splits = {
        {},
        std::vector<size_t>(300, 1),
        {10, 54},         // exactly 64 waiting, then the rest
        {10, 54, 64, 1},  // a waiting block meets a whole block
        {64, 64},         // whole blocks straight from the input
        {63, 2, 127},
        {1, 127, 0, 200}, // the buffer filled to its end
        {0, 0, 5},
    };
    for (std::string const& m : messages) {
        std::string expected;
        ASSERT_TRUE(lines >> expected);
        for (std::vector<size_t> const& split : splits)
            EXPECT_EQ(digestInPieces(m, split), expected) << "length " << m.size() << " pieces " << split.size();
    }
}

TEST(MD5, AnEmptyUpdateChangesNothing)
{
    std::string m = messageOf(100);
    for (size_t before : {0, 10, 64, 100}) {
        ZBMD5Context context;
        zbMD5Init(&context);
        zbMD5Update(&context, m.data(), 10);
        if (before == 64)
            zbMD5Update(&context, m.data() + 10, 54);
        else if (before == 100)
            zbMD5Update(&context, m.data() + 10, 90);
        else if (before == 0)
            zbMD5Init(&context);
        ZBMD5Context copy;
        memcpy(&copy, &context, sizeof copy);
        zbMD5Update(&context, m.data(), 0);
        EXPECT_EQ(memcmp(&copy, &context, sizeof copy), 0) << before;
    }
}

TEST(MD5, TheBitCountCarriesIntoTheHighWord)
{
    ZBMD5Context context;
    zbMD5Init(&context);
    context.countLow = 0xFFFFFFF0u;
    zbMD5Update(&context, messageOf(64).data(), 64);
    EXPECT_EQ(context.countLow, 0x30u);
    EXPECT_EQ(context.countHigh, 1u);

    // 2^32 bytes are 2^35 bits: the closing block's length field shows the
    // carry out of the waiting bytes.
    zbMD5Init(&context);
    context.countLow = 0xFFFFFFFCu;
    zbMD5Update(&context, "abcd", 4);
    zbMD5Final(&context);
    const unsigned char bits[8] = {0, 0, 0, 0, 8, 0, 0, 0};
    EXPECT_EQ(memcmp(context.buffer + 56, bits, 8), 0);
}
