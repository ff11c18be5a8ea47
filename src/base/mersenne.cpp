// MT19937 (the published mt19937ar algorithm with its constants) and the
// process random source.
#include "base/mersenne.h"

#include "base/clock.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int N = kZbMersenneWords;
constexpr int M = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

// The counters only feed the "624 words since seeding" test; they stop at
// the ends of their range instead of overflowing on endless use.
int32_t saturatingAdd(int32_t a, int32_t b)
{
    int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > INT32_MAX)
        return INT32_MAX;
    if (sum < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(sum);
}

uint32_t twist(uint32_t a, uint32_t b, uint32_t far)
{
    uint32_t y = (a & kUpperMask) | (b & kLowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

uint32_t nextWord(ZBMersenneTwister* g)
{
    // A count outside 1-624 (a record seeded but never regenerated) would
    // index outside the state: regenerate instead.
    if (g->left <= 0 || g->left > N)
        zbMersenneRegenerate(g);
    uint32_t y = g->mt[N - g->left];
    --g->left;
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

// init_by_array over key words given by keyWord(j), j < length; the key is
// read in order and cyclically, so a key made from bytes needs no block.
template <class KeyWord>
void initByKey(ZBMersenneTwister* g, int32_t length, KeyWord keyWord)
{
    zbMersenneInit(g, 19650218u);
    uint32_t* mt = g->mt;
    int i = 1;
    int32_t j = 0;
    for (int64_t k = N > length ? N : length; k > 0; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + keyWord(j) + static_cast<uint32_t>(j);
        ++i;
        ++j;
        if (i >= N) {
            mt[0] = mt[N - 1];
            i = 1;
        }
        if (j >= length)
            j = 0;
    }
    for (int k = N - 1; k > 0; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        ++i;
        if (i >= N) {
            mt[0] = mt[N - 1];
            i = 1;
        }
    }
    mt[0] = 0x80000000u;
    zbMersenneRegenerate(g);
}

// Two key words from a 64-bit value: its bytes least significant first, four
// at a time, the first byte of each group most significant.
void keyFromValue(uint64_t value, uint32_t key[2])
{
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    for (int w = 0; w < 2; ++w) {
        const unsigned char* b = bytes + 4 * w;
        key[w] = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                 static_cast<uint32_t>(b[2]) << 8 | b[3];
    }
}

template <bool Xor>
void produce(ZBMersenneTwister* g, unsigned char* buffer, uint32_t count)
{
    uint32_t whole = count / 4;
    for (uint32_t w = 0; w < whole; ++w, buffer += 4) {
        uint32_t y = nextWord(g);
        for (int b = 0; b < 4; ++b) {
            unsigned char byte = static_cast<unsigned char>(y >> (8 * b));
            buffer[b] = Xor ? static_cast<unsigned char>(buffer[b] ^ byte) : byte;
        }
    }
    uint32_t rest = count % 4;
    if (rest) {
        uint32_t y = nextWord(g);
        for (uint32_t b = 0; b < rest; ++b) {
            unsigned char byte = static_cast<unsigned char>(y >> (8 * b));
            buffer[b] = Xor ? static_cast<unsigned char>(buffer[b] ^ byte) : byte;
        }
    }
}

// The process random source. Plain data, zero at load: nothing to destroy.
struct RandomSource {
    ZBMersenneTwister generator;
    uint64_t mix;
    unsigned char seeded;
};
RandomSource g_source;
pthread_mutex_t g_sourceMutex;
pthread_once_t g_sourceOnce = PTHREAD_ONCE_INIT;

void destroySourceMutex()
{
    pthread_mutex_destroy(&g_sourceMutex);
}

void createSourceMutex()
{
    pthread_mutex_init(&g_sourceMutex, nullptr);
    atexit(destroySourceMutex);
}

void lockSource()
{
    pthread_once(&g_sourceOnce, createSourceMutex);
    pthread_mutex_lock(&g_sourceMutex);
}

std::atomic<int> g_device{-1};

} // namespace

void zbMersenneInit(ZBMersenneTwister* g, uint32_t seed)
{
    uint32_t* mt = g->mt;
    mt[0] = seed;
    for (int i = 1; i < N; ++i)
        mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
    g->generation = -1;
    g->offset = N;
}

void zbMersenneRegenerate(ZBMersenneTwister* g)
{
    uint32_t* mt = g->mt;
    int k = 0;
    for (; k < N - M; ++k)
        mt[k] = twist(mt[k], mt[k + 1], mt[k + M]);
    for (; k < N - 1; ++k)
        mt[k] = twist(mt[k], mt[k + 1], mt[k + M - N]);
    mt[N - 1] = twist(mt[N - 1], mt[0], mt[M - 1]);
    g->left = N;
    g->generation = saturatingAdd(g->generation, 1);
    g->offset = saturatingAdd(g->offset, -N);
}

void zbMersenneInitByArray(ZBMersenneTwister* g, const uint32_t* key, int32_t length)
{
    if (length < 1) {
        zbMersenneInit(g, 0);
        zbMersenneRegenerate(g);
        return;
    }
    initByKey(g, length, [key](int32_t j) { return key[j]; });
}

void zbMersenneSeedFromClock(ZBMersenneTwister* g)
{
    uint32_t key[2];
    keyFromValue(static_cast<uint64_t>(zbHighResTime()), key);
    zbMersenneInitByArray(g, key, 2);
}

void zbMersenneSeedFromBytes(ZBMersenneTwister* g, const unsigned char* bytes, int32_t length)
{
    if (length < 1) {
        zbMersenneInit(g, 0);
        zbMersenneRegenerate(g);
        return;
    }
    // Key words are built as init_by_array reads them, a last short group
    // padded with zero bytes; no temporary block is needed.
    int32_t groups = static_cast<int32_t>((static_cast<int64_t>(length) + 3) / 4);
    initByKey(g, groups, [bytes, length](int32_t j) {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            int64_t at = static_cast<int64_t>(j) * 4 + b;
            uint32_t byte = at < length ? bytes[at] : 0u;
            word |= byte << (24 - 8 * b);
        }
        return word;
    });
}

void zbMersenneFill(ZBMersenneTwister* g, unsigned char* buffer, uint32_t count)
{
    produce<false>(g, buffer, count);
}

void zbMersenneXor(ZBMersenneTwister* g, unsigned char* buffer, uint32_t count)
{
    produce<true>(g, buffer, count);
}

void zbRandomGenerate(unsigned char* buffer, uint32_t count)
{
    lockSource();
    ZBMersenneTwister* g = &g_source.generator;
    if (!g_source.seeded || static_cast<int64_t>(g->left) + g->offset <= 0) {
        g_source.seeded = 1;
        g_source.mix = (g_source.mix + 13) * static_cast<uint64_t>(zbHighResTime());
        uint32_t key[2];
        keyFromValue(g_source.mix, key);
        zbMersenneInitByArray(g, key, 2);
    }
    zbMersenneFill(g, buffer, count);
    // The output flows back into the mixing value, so that the next seeding
    // depends on more than the clock.
    if (count > 7) {
        uint64_t out = 0;
        for (int i = 0; i < 8; ++i)
            out = out << 8 | buffer[i];
        g_source.mix ^= out;
    } else {
        if (g->left < 2)
            zbMersenneRegenerate(g);
        uint64_t w1 = nextWord(g);
        uint64_t w2 = nextWord(g);
        g_source.mix ^= w1 | w2 << 32;
    }
    pthread_mutex_unlock(&g_sourceMutex);
}

bool zbRandomOpenDevice()
{
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int expected = -1;
    if (!g_device.compare_exchange_strong(expected, fd))
        close(fd);
    return true;
}

int zbRandomDeviceDescriptor()
{
    return g_device.load();
}

void zbRandomSourceSnapshot(ZBRandomSourceState* out)
{
    lockSource();
    out->generator = g_source.generator;
    out->mix = g_source.mix;
    out->seeded = g_source.seeded;
    pthread_mutex_unlock(&g_sourceMutex);
}
