// MD5: the compression function of RFC 1321 over 64-byte blocks, fed from
// the context's buffer or straight from the caller's bytes.
#include "base/md5.h"

#include <cstring>

namespace {

// The per-step shifts of the four rounds.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(|sin(i + 1)| x 2^32) for the 64 steps.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n has to stay within 1 to 31, since a shift by 32 would be undefined; the entries of kShift run
// from 4 to 23.
inline uint32_t rotateLeft(uint32_t v, int n)
{
    return (v << n) | (v >> (32 - n));
}

// Mixes one 64-byte block into the four state words. It reads exactly 64 bytes from block, which
// needs no alignment because the words are assembled byte by byte.
void compress(uint32_t state[4], const unsigned char* block)
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        const unsigned char* p = block + 4 * i;
        // Least significant byte first on any host: the bytes 01 02 03 04 give 0x04030201.
        x[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        uint32_t f;
        int word;
        switch (round) {
        case 0:
            // Bitwise choice: where b has a 1 the bit comes from c, elsewhere from d.
            f = (b & c) | (~b & d);
            word = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // The word order changes with the round: steps 16 to 19 read words 1, 6, 11 and 0.
            word = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            word = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            word = (7 * i) % 16;
            break;
        }
        uint32_t next = b + rotateLeft(a + f + kSine[i] + x[word], kShift[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The state from before the block is added back, so each block's result depends on all blocks
    // before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// Runs the compression over bytes (a multiple of 64) and adds them to the
// 64-bit count.
void blockStep(ZBMD5Context* context, const unsigned char* data, uint32_t bytes)
{
    for (uint32_t at = 0; at < bytes; at += 64)
        compress(context->state, data + at);
    // The sum wraps modulo 2^32, and a result below the old value reveals the carry: 0xffffffc0 +
    // 64 gives 0 and raises countHigh.
    uint32_t low = context->countLow + bytes;
    if (low < context->countLow)
        ++context->countHigh;
    context->countLow = low;
}

} // namespace

void zbMD5Init(ZBMD5Context* context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->countLow = 0;
    context->countHigh = 0;
    context->waiting = 0;
    memset(context->buffer, 0, sizeof context->buffer);
}

// Accepts a message in pieces of any length. Between calls waiting stays within 0 to 64, and those
// bytes are not in the count yet, as only blockStep adds to it.
void zbMD5Update(ZBMD5Context* context, const void* bytes, uint32_t length)
{
    if (length == 0 || !bytes)
        return;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    uint32_t& w = context->waiting;
    if (w > 0) {
        // The buffer takes up to 128 bytes, two blocks. With 40 waiting and 30 new bytes, w
        // becomes 70: one block is compressed and 6 bytes move to the front. With 100 new bytes,
        // 88 are taken, both blocks run and 12 bytes remain for the code below.
        uint32_t take = length < 128 - w ? length : 128 - w;
        memcpy(context->buffer + w, in, take);
        w += take;
        in += take;
        length -= take;
        // A buffer of exactly 64 bytes waits: the next call or the closing
        // step processes it.
        if (w > 64) {
            uint32_t whole = w - w % 64;
            blockStep(context, context->buffer, whole);
            memmove(context->buffer, context->buffer + whole, w % 64);
            w %= 64;
        }
    }
    // Input is left here only if the buffer is empty, so compressing straight from the caller's
    // bytes keeps the message order.
    uint32_t whole = length - length % 64;
    if (whole > 0) {
        blockStep(context, in, whole);
        in += whole;
        length -= whole;
    }
    if (length > 0) {
        memcpy(context->buffer + w, in, length);
        w += length;
        if (w >= 64) {
            blockStep(context, context->buffer, 64);
            memmove(context->buffer, context->buffer + 64, w - 64);
            w -= 64;
        }
    }
}

// Closes the message and leaves the result in state, for zbMD5GetDigest to read. The padding
// enters the count and waiting is not reset, so the context needs zbMD5Init before another
// message.
void zbMD5Final(ZBMD5Context* context)
{
    uint32_t w = context->waiting;
    uint32_t low = context->countLow + w;
    if (low < context->countLow)
        ++context->countHigh;
    context->countLow = low;

    // The pad and the length fill one block, or two when fewer than 8
    // bytes are left behind the 0x80.
    uint32_t end = w < 56 ? 56 : 120;
    context->buffer[w] = 0x80;
    memset(context->buffer + w + 1, 0, end - w - 1);
    // The length in bits is taken before blockStep below adds the padding to the count. The top
    // three bits of countLow carry over: 0x20000000 bytes give bitsLow 0 and bitsHigh 1.
    uint32_t bitsLow = context->countLow << 3;
    uint32_t bitsHigh = context->countHigh << 3 | context->countLow >> 29;
    for (int i = 0; i < 4; ++i) {
        context->buffer[end + i] = static_cast<unsigned char>(bitsLow >> (8 * i));
        context->buffer[end + 4 + i] = static_cast<unsigned char>(bitsHigh >> (8 * i));
    }
    blockStep(context, context->buffer, end + 8);
}

// Writes each state word low byte first, so 0x67452301 comes out as 01 23 45 67. Before zbMD5Final
// the state lacks the waiting bytes and the padding.
void zbMD5GetDigest(const ZBMD5Context* context, unsigned char digest[16])
{
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k)
            digest[4 * i + k] = static_cast<unsigned char>(context->state[i] >> (8 * k));
    }
}
