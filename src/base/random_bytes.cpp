// The entropy pool. Its device reads and its fallback on the process random
// source happen under the pool mutex; the source takes its own mutex inside,
// never the other way round.
#include "base/random_bytes.h"

#include "base/mersenne.h"

#include <atomic>
#include <pthread.h>
#include <unistd.h>

namespace {

// Constant-initialised, so the pool works even when called from another
// file's static initialiser; destroyed at static finalisation.
pthread_mutex_t g_poolMutex = PTHREAD_MUTEX_INITIALIZER;
struct PoolMutexOwner {
    ~PoolMutexOwner() { pthread_mutex_destroy(&g_poolMutex); }
} g_poolMutexOwner;

ZBRandomPool g_pool;

// The device is tried once per process; a failed or short read falls back on
// the process random source for that fill only.
void refill()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!g_pool.deviceTried) {
        zbRandomOpenDevice();
        g_pool.deviceTried = 1;
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    unsigned char bytes[4 * kZbRandomPoolWords];
    int fd = zbRandomDeviceDescriptor();
    if (fd == -1 || read(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes))
        zbRandomGenerate(bytes, sizeof bytes);
    for (int i = 0; i < kZbRandomPoolWords; ++i) {
        const unsigned char* b = bytes + 4 * i;
        g_pool.pool[i] = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                         static_cast<uint32_t>(b[2]) << 8 | b[3];
    }
}

void firstUse()
{
    g_pool.ready = 1;
    refill();
    zbTaus88Seed(&g_pool.taus, g_pool.pool[0]);
    g_pool.stir = 0;
    g_pool.index = 0;
}

void reseed()
{
    if (++g_pool.stir >= kZbRandomPoolWords) {
        refill();
        zbTaus88Seed(&g_pool.taus, g_pool.pool[0]);
        g_pool.stir = 0;
    } else {
        zbTaus88Seed(&g_pool.taus, g_pool.pool[g_pool.stir]);
    }
    g_pool.index = 0;
}

uint32_t nextWord()
{
    uint32_t word = zbTaus88Next(&g_pool.taus) ^ g_pool.pool[g_pool.index % kZbRandomPoolWords];
    ++g_pool.index;
    return word;
}

} // namespace

void zbTaus88Seed(ZBTaus88* t, uint32_t word)
{
    // Each component must stay above its minimum (2, 8, 16) or its
    // recurrence collapses to zero.
    t->s1 = 69069u * word;
    if (t->s1 < 2)
        t->s1 += 2;
    t->s2 = 69069u * t->s1;
    if (t->s2 < 8)
        t->s2 += 8;
    t->s3 = 69069u * t->s2;
    if (t->s3 < 16)
        t->s3 += 16;
    for (int i = 0; i < 6; ++i)
        zbTaus88Next(t);
}

uint32_t zbTaus88Next(ZBTaus88* t)
{
    uint32_t b = ((t->s1 << 13) ^ t->s1) >> 19;
    t->s1 = ((t->s1 & 0xFFFFFFFEu) << 12) ^ b;
    b = ((t->s2 << 2) ^ t->s2) >> 25;
    t->s2 = ((t->s2 & 0xFFFFFFF8u) << 4) ^ b;
    b = ((t->s3 << 3) ^ t->s3) >> 11;
    t->s3 = ((t->s3 & 0xFFFFFFF0u) << 17) ^ b;
    return t->s1 ^ t->s2 ^ t->s3;
}

ZBRandomWords128 zbRandom128()
{
    ZBRandomWords128 out;
    pthread_mutex_lock(&g_poolMutex);
    if (!g_pool.ready)
        firstUse();
    else if (g_pool.index + 16 > 4 * kZbRandomPoolWords)
        reseed();
    for (uint32_t& w : out.words)
        w = nextWord();
    pthread_mutex_unlock(&g_poolMutex);
    return out;
}

void zbRandomBytes(unsigned char* buffer, uint32_t count)
{
    if (count != 0)
        zbRandomPoolFill(buffer, count);
}

void zbRandomPoolFill(unsigned char* buffer, uint32_t count)
{
    pthread_mutex_lock(&g_poolMutex);
    if (!g_pool.ready)
        firstUse();
    uint32_t words = count / 4 + (count % 4 != 0 ? 1 : 0);
    for (uint32_t w = 0; w < words; ++w) {
        // The generator walks the pool four times between seedings.
        if (g_pool.index >= 4 * kZbRandomPoolWords)
            reseed();
        uint32_t word = nextWord();
        uint32_t bytes = w + 1 < words || count % 4 == 0 ? 4 : count % 4;
        for (uint32_t b = 0; b < bytes; ++b)
            buffer[4 * w + b] = static_cast<unsigned char>(word >> (24 - 8 * b));
    }
    pthread_mutex_unlock(&g_poolMutex);
}

void zbRandomPoolSnapshot(ZBRandomPool* out)
{
    pthread_mutex_lock(&g_poolMutex);
    *out = g_pool;
    pthread_mutex_unlock(&g_poolMutex);
}
