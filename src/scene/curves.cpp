#include "scene/curves.h"

#include "base/checked_size.h"
#include "base/zbx.h"
#include "scene/float_to_int.h"

#include <cmath>
#include <cstring>

// --- FGFCurve ---------------------------------------------------------------

void* FGFCurve::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGFCurve::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

FGFCurve::FGFCurve() : dirty(false), loop(false), shares(0), loopStart(0.0f), keyBlocks(nullptr) {}

FGFCurve::~FGFCurve()
{
    deleteKeys();
}

void FGFCurve::removeAllKeys()
{
    deleteKeys();
    dirty = false;
}

// --- Key blocks --------------------------------------------------------------

// A block of keys made by the curve: this header, then size() bytes of
// which the first used hold keys, laid one after another as they were made.
// Most curves make one block: only a block made while the curve had one
// already is chained, and holds the older block's address in the 8 bytes
// after its room for keys. (The allocator hands out blocks in steps of 16
// bytes, its own 8-byte header included: an 8-byte header keeps a curve's
// two keys in a 64-byte block, eleven in a 368-byte one.)
struct FGFCurve::KeyBlock {
    static constexpr uint32_t kChained = 0x80000000u; // bit of sizeAndChained: the block is chained
    static constexpr uint32_t kMaxSize = kChained - 1; // the most bytes for keys a block holds

    uint32_t sizeAndChained; // bytes for keys after the header, or'ed with kChained
    uint32_t used;           // bytes given to keys so far

    uint32_t size() const { return sizeAndChained & kMaxSize; }
    char* room() { return reinterpret_cast<char*>(this + 1); }
    // The block made before this one, or null.
    KeyBlock* next()
    {
        KeyBlock* older = nullptr;
        if (sizeAndChained & kChained)
            std::memcpy(&older, room() + size(), sizeof older);
        return older;
    }
};

namespace {

// The bytes a key made by a curve takes in its key block: only the three
// kinds of key are made there, each told by its type code.
size_t madeKeySize(FGFCKey const* key)
{
    switch (key->type) {
    case FGFCKey::kKB:
        return sizeof(FGFCKeyKB);
    case FGFCKey::kReal:
        return sizeof(FGFCKeyReal);
    default:
        return sizeof(FGFCKeyInteger);
    }
}

} // namespace

static_assert(sizeof(FGFCKeyKB) % alignof(FGFCKeyKB) == 0 && sizeof(FGFCKeyReal) % alignof(FGFCKeyKB) == 0
                  && sizeof(FGFCKeyInteger) % alignof(FGFCKeyKB) == 0,
              "keys laid one after another stay aligned");
static_assert(alignof(FGFCKeyKB) <= 8, "the 8-byte block headers keep the keys after them aligned");

bool FGFCurve::addKeyBlock(size_t bytes)
{
    static_assert(sizeof(KeyBlock) == 8, "a header of one 8-byte word");
    size_t total;
    size_t link = keyBlocks ? sizeof(KeyBlock*) : 0;
    if (bytes > KeyBlock::kMaxSize || !zbBlockSize(int64_t(bytes), 1, sizeof(KeyBlock) + link, &total))
        return false;
    KeyBlock* block = static_cast<KeyBlock*>(zbx_malloc_hook(total));
    if (!block)
        return false;
    block->sizeAndChained = uint32_t(bytes);
    block->used = 0;
    if (keyBlocks) {
        block->sizeAndChained |= KeyBlock::kChained;
        std::memcpy(block->room() + bytes, &keyBlocks, sizeof keyBlocks);
    }
    keyBlocks = block;
    return true;
}

void* FGFCurve::keyRoom(size_t size)
{
    KeyBlock* block = keyBlocks;
    if (!block || block->size() - block->used < size) {
        // Room for the keys the list already has slots for, at least half
        // as many as it holds (blocks grow with the curve) and at least two
        // (most curves hold two keys).
        int64_t spare = int64_t(keys.capacity) - keys.count;
        if (spare < keys.count / 2)
            spare = keys.count / 2;
        if (spare < 2)
            spare = 2;
        size_t bytes;
        if (!zbBlockSize(spare, size, 0, &bytes) || !addKeyBlock(bytes))
            return nullptr;
        block = keyBlocks;
    }
    void* at = block->room() + block->used;
    block->used += uint32_t(size);
    return at;
}

bool FGFCurve::reserveKeys(int more)
{
    if (more <= 0)
        return true;
    int64_t count = int64_t(keys.count) + more;
    if (count > INT32_MAX || !keys.reserve(int(count)))
        return false;
    size_t size = keySize();
    if (keyBlocks && (keyBlocks->size() - keyBlocks->used) / size >= uint64_t(more))
        return true;
    size_t bytes;
    return zbBlockSize(more, size, 0, &bytes) && addKeyBlock(bytes);
}

FGFCurve::KeyBlock* FGFCurve::blockOf(FGFCKey const* key) const
{
    uintptr_t at = reinterpret_cast<uintptr_t>(key);
    for (KeyBlock* block = keyBlocks; block; block = block->next()) {
        uintptr_t start = reinterpret_cast<uintptr_t>(block->room());
        if (at >= start && at < start + block->used)
            return block;
    }
    return nullptr;
}

void FGFCurve::dropKey(FGFCKey* key)
{
    if (!key)
        return;
    KeyBlock* block = blockOf(key);
    if (!block) {
        delete key;
        return;
    }
    // The room of the key made last goes back to the block (a key refused
    // at a taken time); any other stays unused until the keys go.
    size_t size = madeKeySize(key);
    bool last = reinterpret_cast<char*>(key) + size == block->room() + block->used;
    key->~FGFCKey();
    if (last)
        block->used -= uint32_t(size);
}

void FGFCurve::deleteKeys()
{
    for (int i = 0; i < keys.count; ++i) {
        FGFCKey* key = keys.data[i];
        if (!key)
            continue;
        if (blockOf(key))
            key->~FGFCKey();
        else
            delete key;
    }
    keys.clear();
    while (keyBlocks) {
        KeyBlock* next = keyBlocks->next();
        zbx_free_hook(keyBlocks);
        keyBlocks = next;
    }
}

FGFCKey* FGFCurve::copyKey(FGFCKey const* key)
{
    switch (key->type) {
    case FGFCKey::kKB:
        return makeKey(*static_cast<FGFCKeyKB const*>(key));
    case FGFCKey::kReal:
        return makeKey(*static_cast<FGFCKeyReal const*>(key));
    case FGFCKey::kInteger:
        return makeKey(*static_cast<FGFCKeyInteger const*>(key));
    default:
        return key->duplicate();
    }
}

void FGFCurve::update()
{
    dirty = false;
}

bool FGFCurve::appendKey(FGFCKey* key)
{
    // A non-finite time would break the strictly increasing order that every
    // search relies on (NaN compares false both ways).
    if (!key || !std::isfinite(key->time))
        return false;
    if (keys.count > 0 && !(key->time > keys.data[keys.count - 1]->time))
        return false;
    if (!keys.append(key))
        return false;
    dirty = true;
    return true;
}

bool FGFCurve::insertKey(FGFCKey* key)
{
    if (!key || !std::isfinite(key->time))
        return false;
    int n = keys.count;
    float t = key->time;
    int pos;
    if (n == 0) {
        pos = 0;
    } else if (t > keys.data[n - 1]->time) {
        pos = n;
    } else if (t < keys.data[0]->time) {
        pos = 0;
    } else if (n == 1) {
        return false; // the time is the only key's time
    } else {
        int i = findSpan(t);
        if (i < 0 || keys.data[i]->time == t)
            return false;
        pos = i + 1;
    }
    if (!keys.append(key))
        return false;
    if (pos < n) {
        memmove(keys.data + pos + 1, keys.data + pos, size_t(n - pos) * sizeof(FGFCKey*));
        keys.data[pos] = key;
    }
    dirty = true;
    return true;
}

bool FGFCurve::removeKeyAt(int index)
{
    if (index < 0 || index >= keys.count)
        return false;
    FGFCKey* key = keys.data[index];
    --keys.count;
    memmove(keys.data + index, keys.data + index + 1, size_t(keys.count - index) * sizeof(FGFCKey*));
    dropKey(key);
    dirty = true;
    return true;
}

bool FGFCurve::removeKey(FGFCKey* key)
{
    int found = -1;
    for (int i = 0; i < keys.count; ++i) {
        if (keys.data[i] == key) {
            found = i;
            break;
        }
    }
    return removeKeyAt(found);
}

bool FGFCurve::isConstant() const
{
    for (int i = 1; i < keys.count; ++i) {
        if (!keys.data[i]->isEqualValue(*keys.data[i - 1]))
            return false;
    }
    return true;
}

int FGFCurve::findSpan(float t) const
{
    int n = keys.count;
    if (n == 0)
        return -1;
    float first = keys.data[0]->time;
    if (n == 2) {
        float second = keys.data[1]->time;
        if (t > second)
            return -1;
        if (t == second)
            return 1;
        return t >= first ? 0 : -1;
    }
    float last = keys.data[n - 1]->time;
    // Written so that NaN lands outside.
    if (!(t >= first && t <= last))
        return -1;
    if (t == first)
        return 0;
    if (t == last)
        return n - 1;
    int lo = 0;     // time(lo) <= t
    int hi = n - 1; // t < time(hi)
    while (hi - lo > 1) {
        int mid = lo + (hi - lo) / 2;
        if (keys.data[mid]->time <= t)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

FGFCKey* FGFCurve::findKeyNear(float t, float tolerance) const
{
    int i = findSpan(t);
    if (i < 0)
        return nullptr;
    FGFCKey* key = keys.data[i];
    return std::fabs(key->time - t) <= tolerance ? key : nullptr;
}

bool FGFCurve::wrapTime(float* t, float endTime) const
{
    if (!(*t >= endTime))
        return true;
    if (!wrapsAfterEnd())
        return false;
    float last = keys.data[keys.count - 1]->time;
    *t = loopStart + fmodf(*t - last, last - loopStart);
    return true;
}

bool FGFCurve::wrapsAfterEnd() const
{
    if (!loop || keys.count == 0)
        return false;
    float length = keys.data[keys.count - 1]->time - loopStart;
    return length > 0.0f;
}

float FGFCurve::settledFrom()
{
    int n = keys.count;
    if (n <= 1)
        return -INFINITY;
    return wrapsAfterEnd() ? INFINITY : keys.data[n - 1]->time;
}

float FGFCurve::changesFrom()
{
    // Before the second key no time reaches the end, so none wraps: the
    // first key's value holds.
    return keys.count <= 1 ? INFINITY : keys.data[1]->time;
}

int FGFCurve::findSpanLooped(float t) const
{
    int n = keys.count;
    if (n <= 1)
        return 0;
    float last = keys.data[n - 1]->time;
    if (loop && t >= last) {
        float length = last - loopStart;
        if (!(length > 0.0f))
            return n - 2;
        t = loopStart + fmodf(t - last, length);
    }
    if (t <= keys.data[0]->time)
        return 0;
    if (t >= last)
        return n - 2;
    int i = findSpan(t);
    return i < 0 ? 0 : i;
}

int FGFCurve::stepKeyIndex(float t) const
{
    int n = keys.count;
    if (!wrapTime(&t, keys.data[n - 1]->time))
        return n - 1;
    if (t <= keys.data[0]->time)
        return 0;
    int i = findSpan(t);
    return i < 0 ? 0 : i; // NaN (a wrapped infinity) takes the first value
}

bool FGFCurve::copyTo(FGFCurve* dest) const
{
    if (!dest)
        return false;
    if (dest == this) {
        dest->dirty = true;
        return true;
    }
    dest->removeAllKeys();
    if (!dest->reserveKeys(keys.count)) {
        dest->removeAllKeys();
        return false;
    }
    for (int i = 0; i < keys.count; ++i) {
        FGFCKey* copy = dest->copyKey(keys.data[i]);
        if (!copy || !dest->keys.append(copy)) {
            dest->dropKey(copy);
            dest->removeAllKeys();
            return false;
        }
    }
    dest->loop = loop;
    dest->loopStart = loopStart;
    dest->dirty = true;
    return true;
}

void FGFCurve::setLoop(bool on, float start)
{
    loop = on;
    if (!on)
        return;
    float first = keys.count > 0 ? keys.data[0]->time : 0.0f;
    loopStart = start < first ? first : start;
}

// --- FGFCurveInteger ---------------------------------------------------------

FGFCurveInteger* FGFCurveInteger::clone() const
{
    FGFCurveInteger* copy = new FGFCurveInteger();
    if (copy && !copyTo(copy)) {
        delete copy;
        copy = nullptr;
    }
    return copy;
}

FGFCKey* FGFCurveInteger::setKeyAt(float t, int32_t v)
{
    return takeNewKey(FGFCKeyInteger(t, v));
}

// --- FGFCurveReal ------------------------------------------------------------

FGFCurveReal::FGFCurveReal(bool tessellated_)
    : spans(nullptr), spanCount(0), maxSamples(20), sampleInterval(1.0f / 30.0f), firstPoint(), lastPoint(),
      tessellated(tessellated_), spansFailed(false)
{
}

FGFCurveReal::~FGFCurveReal()
{
    releaseSpans();
}

void FGFCurveReal::releaseSpans()
{
    if (spans)
        zbx_free_hook(spans);
    spans = nullptr;
    spanCount = 0;
}

void FGFCurveReal::removeAllKeys()
{
    releaseSpans();
    FGFCurve::removeAllKeys();
}

void FGFCurveReal::update()
{
    refresh();
    if (tessellated && spanCount == 0)
        tessellate();
}

void FGFCurveReal::refresh()
{
    if (!dirty)
        return;
    dirty = false;
    releaseSpans();
    spansFailed = false;
    if (tessellated)
        findEnds();
}

bool FGFCurveReal::copyTo(FGFCurveReal* dest) const
{
    if (!FGFCurve::copyTo(dest))
        return false;
    dest->maxSamples = maxSamples;
    dest->sampleInterval = sampleInterval;
    return true;
}

namespace {

// Floats compared bit for bit: 0 and -0 differ, a NaN equals its own bits.
bool sameBits(float a, float b)
{
    uint32_t x;
    uint32_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// Keys equal in time, type and every field of their type; a key of a type
// without a known layout equals nothing.
bool sameKey(FGFCKey const* a, FGFCKey const* b)
{
    if (!a || !b || !sameBits(a->time, b->time) || a->type != b->type)
        return false;
    switch (a->type) {
    case FGFCKey::kKB: {
        FGFCKeyKB const* p = static_cast<FGFCKeyKB const*>(a);
        FGFCKeyKB const* q = static_cast<FGFCKeyKB const*>(b);
        return sameBits(p->value, q->value) && sameBits(p->tension, q->tension) &&
               sameBits(p->continuity, q->continuity) && sameBits(p->bias, q->bias);
    }
    case FGFCKey::kReal:
        return sameBits(static_cast<FGFCKeyReal const*>(a)->value, static_cast<FGFCKeyReal const*>(b)->value);
    case FGFCKey::kInteger:
        return static_cast<FGFCKeyInteger const*>(a)->value == static_cast<FGFCKeyInteger const*>(b)->value;
    default:
        return false;
    }
}

} // namespace

bool FGFCurveReal::isSameCurve(FGFCurveReal const& other) const
{
    if (this == &other)
        return true;
    if (classCode() != other.classCode() || tessellated != other.tessellated || loop != other.loop ||
        !sameBits(loopStart, other.loopStart) || maxSamples != other.maxSamples ||
        !sameBits(sampleInterval, other.sampleInterval) || keys.count != other.keys.count)
        return false;
    for (int i = 0; i < keys.count; ++i) {
        if (!sameKey(keys.data[i], other.keys.data[i]))
            return false;
    }
    return true;
}

namespace {

// Samples taken from a span of the given length: the truncated number of
// sample intervals in it (in single precision, which is what makes a 0.5 s
// span take 14), at least 1 and at most the cap.
int spanSamples(float length, float interval, int cap)
{
    int n = fgFloatToInt(length / interval);
    if (cap < 1)
        cap = 1;
    if (n < 1)
        return 1;
    return n > cap ? cap : n;
}

} // namespace

namespace {

thread_local uint64_t t_lostReadings = 0;

} // namespace

uint64_t FGFCurveReal::lostReadings()
{
    return t_lostReadings;
}

int FGFCurveReal::spanSampleCount(int i) const
{
    return spanSamples(keys.data[i + 1]->time - keys.data[i]->time, sampleInterval, maxSamples);
}

int FGFCurveReal::spanPoints(int i, int samples, Point* points, Point* last) const
{
    // A sample that repeats the value of the sample before it adds
    // nothing: a flat stretch keeps one point.
    int m = 0;
    Point kept = {0.0f, 0.0f};
    float previous = 0.0f;
    for (int k = 0; k < samples; ++k) {
        float s = float(k) / float(samples);
        float time, value;
        evalSpan(i, s, &time, &value);
        if (k == 0 || std::fabs(value - previous) >= 1e-10) {
            kept.time = time;
            kept.value = value;
            if (points)
                points[m] = kept;
            ++m;
        }
        previous = value;
    }
    float end;
    fgKeyRealValue(keys.data[i + 1], &end);
    if (std::fabs(end - kept.value) > 1e-10) {
        kept.time = keys.data[i + 1]->time;
        kept.value = end;
        if (points)
            points[m] = kept;
        ++m;
    }
    *last = kept;
    return m - 1;
}

void FGFCurveReal::findEnds()
{
    int n = keys.count;
    if (n < 2)
        return;
    // The first sample of span 0 is always kept; the last span's points
    // are walked as tessellate keeps them, without storing them.
    evalSpan(0, float(0) / float(spanSampleCount(0)), &firstPoint.time, &firstPoint.value);
    spanPoints(n - 2, spanSampleCount(n - 2), nullptr, &lastPoint);
}

void FGFCurveReal::tessellate()
{
    releaseSpans();
    int n = keys.count;
    if (n < 2)
        return;
    int count = n - 1;

    // One block: every span record, then the points of each span in turn.
    int64_t total = int64_t(count) * int64_t(sizeof(TesselatedSpan));
    for (int i = 0; i < count; ++i)
        total += int64_t(spanSampleCount(i) + 1) * int64_t(sizeof(Point));
    spansFailed = true;
    size_t bytes;
    if (!zbBlockSize(total, 1, 0, &bytes))
        return;
    TesselatedSpan* block = static_cast<TesselatedSpan*>(zbx_malloc_hook(bytes));
    if (!block)
        return;
    spans = block;
    spanCount = count;
    spansFailed = false;

    Point* at = reinterpret_cast<Point*>(block + count);
    for (int i = 0; i < count; ++i) {
        int samples = spanSampleCount(i);
        TesselatedSpan* span = block + i;
        span->points = at;
        at += samples + 1;
        Point last;
        span->count = spanPoints(i, samples, span->points, &last);
    }
}

float FGFCurveReal::settledFrom()
{
    // getValueAt returns the end point's value from its time on, unless
    // wrapTime wraps the time into the loop.
    if (keys.count <= 1)
        return -INFINITY;
    refresh();
    if (!tessellated)
        return -INFINITY;
    if (wrapsAfterEnd())
        return INFINITY;
    return lastPoint.time;
}

float FGFCurveReal::changesFrom()
{
    // getValueAt returns the first point's value up to its time.
    if (keys.count <= 1)
        return INFINITY;
    refresh();
    if (!tessellated)
        return INFINITY;
    return firstPoint.time;
}

float FGFCurveReal::getValueAt(float t)
{
    int n = keys.count;
    float value;
    if (n == 0)
        return 0.0f;
    if (n == 1) {
        fgKeyRealValue(keys.data[0], &value);
        return value;
    }
    refresh();
    if (!tessellated)
        return 0.0f;

    // The ends need no spans. A read at or after the end of a curve that
    // does not wrap leaves the spans behind: later reads are mostly as
    // late, and one that is not makes them again.
    if (!wrapTime(&t, lastPoint.time)) {
        if (spans)
            releaseSpans();
        return lastPoint.value;
    }
    if (firstPoint.time >= t)
        return firstPoint.value;
    int i = findSpan(t);
    if (i < 0)
        return firstPoint.value; // NaN
    if (i >= n - 1)
        return lastPoint.value;
    if (spanCount == 0) {
        tessellate();
        if (spanCount == 0) {
            ++t_lostReadings;
            return 0.0f;
        }
    }

    TesselatedSpan const* span = spans + i;
    if (span->count == 0)
        return span->points[0].value;
    if (t >= span->points[span->count].time)
        return span->points[span->count].value;
    int lo = 0;
    int hi = span->count;
    while (hi - lo > 1) {
        int mid = lo + (hi - lo) / 2;
        if (span->points[mid].time <= t)
            lo = mid;
        else
            hi = mid;
    }
    Point const& p = span->points[lo];
    Point const& q = span->points[hi];
    if (!(q.time > p.time))
        return p.value;
    float u = (t - p.time) / (q.time - p.time);
    return (1.0f - u) * p.value + u * q.value;
}

bool FGFCurveReal::getValueRange(float* minValue, float* maxValue)
{
    update();
    *minValue = 0.0f;
    *maxValue = 0.0f;
    if (spanCount == 0)
        return false;
    bool first = true;
    for (int i = 0; i < spanCount; ++i) {
        TesselatedSpan const* span = spans + i;
        for (int k = 0; k <= span->count; ++k) {
            float v = span->points[k].value;
            if (first || v < *minValue)
                *minValue = v;
            if (first || v > *maxValue)
                *maxValue = v;
            first = false;
        }
    }
    return true;
}

// --- FGFCurveKB ----------------------------------------------------------------

FGFCurveKB* FGFCurveKB::clone() const
{
    FGFCurveKB* copy = new FGFCurveKB();
    if (copy && !copyTo(copy)) {
        delete copy;
        copy = nullptr;
    }
    return copy;
}

bool FGFCurveKB::setValue(float v)
{
    removeAllKeys();
    return takeNewKey(FGFCKeyKB(0.0f, v), true) != nullptr;
}

FGFCKey* FGFCurveKB::setKeyAt(float t, float v)
{
    FGFCKey* key = takeNewKey(FGFCKeyKB(t, v));
    if (key)
        releaseSpans();
    return key;
}

namespace {

// Tension, continuity and bias of a key; 0 for a key that is not a spline key.
void keyTCB(FGFCKey const* key, float* t, float* c, float* b)
{
    if (key->type == FGFCKey::kKB) {
        FGFCKeyKB const* kb = static_cast<FGFCKeyKB const*>(key);
        *t = kb->tension;
        *c = kb->continuity;
        *b = kb->bias;
    } else {
        *t = *c = *b = 0.0f;
    }
}

float realValue(FGFCKey const* key)
{
    float v;
    fgKeyRealValue(key, &v);
    return v;
}

} // namespace

void FGFCurveKB::evalSpan(int i, float s, float* time, float* value) const
{
    int n = keys.count;
    if (i < 0 || i + 1 >= n) {
        *time = 0.0f;
        *value = 0.0f;
        return;
    }
    FGFCKey const* k1 = keys.data[i];
    FGFCKey const* k2 = keys.data[i + 1];
    if (n == 2) {
        // Both coordinates share the smoothstep weight, so the value is
        // linear in time.
        float w = (3.0f - 2.0f * s) * s * s;
        *time = (1.0f - w) * k1->time + w * k2->time;
        *value = (1.0f - w) * realValue(k1) + w * realValue(k2);
        return;
    }
    FGFCKey const* k0 = i == 0 ? k1 : keys.data[i - 1];
    FGFCKey const* k3 = i + 2 == n ? k2 : keys.data[i + 2];

    float s2 = s * s;
    float s3 = s2 * s;
    float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h2 = -2.0f * s3 + 3.0f * s2;
    float h3 = s3 - 2.0f * s2 + s;
    float h4 = s3 - s2;

    float t1, c1, b1, t2, c2, b2;
    keyTCB(k1, &t1, &c1, &b1);
    keyTCB(k2, &t2, &c2, &b2);
    float alpha = (1.0f - t1) * (1.0f + c1) * (1.0f + b1) / 2.0f;
    float beta = (1.0f - t1) * (1.0f - c1) * (1.0f - b1) / 2.0f;
    float gamma = (1.0f - t2) * (1.0f - c2) * (1.0f + b2) / 2.0f;
    float delta = (1.0f - t2) * (1.0f + c2) * (1.0f - b2) / 2.0f;

    // Uneven key spacing scales the tangents; at the first and the last key
    // the outer spacing is 0, so the curve starts and ends flat.
    float d0 = k1->time - k0->time;
    float d1 = k2->time - k1->time;
    float d2 = k3->time - k2->time;
    float fo = 2.0f * d0 / (d1 + d0);
    float fi = 2.0f * d2 / (d1 + d2);

    float x[2][4] = {
        {k0->time, k1->time, k2->time, k3->time},
        {realValue(k0), realValue(k1), realValue(k2), realValue(k3)},
    };
    float out[2];
    for (int c = 0; c < 2; ++c) {
        float const* p = x[c];
        float to = (alpha * (p[1] - p[0]) + beta * (p[2] - p[1])) * fo;
        float ti = (delta * (p[3] - p[2]) + gamma * (p[2] - p[1])) * fi;
        out[c] = h1 * p[1] + h2 * p[2] + h3 * to + h4 * ti;
    }
    *time = out[0];
    *value = out[1];
}

bool FGFCurveKB::isValidKey(FGFCKey const* key) const
{
    return key && key->type == FGFCKey::kKB;
}

// --- FGFCurveStep ----------------------------------------------------------------

FGFCurveStep* FGFCurveStep::clone() const
{
    FGFCurveStep* copy = new FGFCurveStep();
    if (copy && !copyTo(copy)) {
        delete copy;
        copy = nullptr;
    }
    return copy;
}

float FGFCurveStep::getValueAt(float t)
{
    int n = keys.count;
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return realValue(keys.data[0]);
    return realValue(keys.data[stepKeyIndex(t)]);
}

bool FGFCurveStep::setValue(float v)
{
    removeAllKeys();
    return takeNewKey(FGFCKeyReal(0.0f, v), true) != nullptr;
}

FGFCKey* FGFCurveStep::setKeyAt(float t, float v)
{
    return takeNewKey(FGFCKeyReal(t, v));
}

void FGFCurveStep::evalSpan(int i, float s, float* time, float* value) const
{
    if (i < 0 || i + 1 >= keys.count) {
        *time = 0.0f;
        *value = 0.0f;
        return;
    }
    float t0 = keys.data[i]->time;
    *time = t0 + (keys.data[i + 1]->time - t0) * s;
    *value = realValue(keys.data[i]);
}

bool FGFCurveStep::isValidKey(FGFCKey const* key) const
{
    return key && key->type == FGFCKey::kReal;
}
