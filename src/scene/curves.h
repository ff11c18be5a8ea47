// Animation curves: keys sorted by strictly increasing time, evaluated at any
// time. Three families:
//   FGFCurveInteger  integer step curve (visibility);
//   FGFCurveKB       Kochanek-Bartels spline of floats, tessellated into a
//                    short polyline per span and evaluated by linear
//                    interpolation on it;
//   FGFCurveStep     float step curve.
// Every evaluator honours looping from the loop start. Curves own their keys
// and live in memory from the allocation hooks; a failed allocation makes
// the new-expression yield null.
//
// The keys a curve makes itself (setKeyAt, setValue, the copies of copyTo)
// are kept together in key blocks the curve owns, several to a block, rather
// than one allocation each: a chart keys every value. A key handed in by a
// caller (appendKey, insertKey) stays its own allocation. Either kind is
// owned by the curve and stays where it is until removed, so a key pointer
// holds as long as the key is in the curve.
#ifndef KLV_SCENE_CURVES_H
#define KLV_SCENE_CURVES_H

#include "base/tarray.h"
#include "scene/curve_keys.h"

#include <cstddef>
#include <cstdint>
#include <new>

class FGFCurve {
public:
    ZBTArray<FGFCKey*> keys; // owned, strictly increasing times
    bool dirty;              // the key list changed since the last update
    bool loop;               // evaluation wraps from loopStart after the last key
    // Holders of the curve besides the first: real attributes whose curves
    // were equal may hold one (FGAReal::shareCurveOf), and the last holder
    // deletes it. 0 for a curve one holder owns; a clone or copy starts at
    // 0. Nothing else shares curves. (It takes the padding after loop.)
    uint16_t shares;
    float loopStart;         // seconds; not before the first key once set by setLoop

    FGFCurve();
    // Deletes every key and releases the array.
    virtual ~FGFCurve();

    // Deletes every key, releases the array and clears dirty.
    virtual void removeAllKeys();
    // Brings cached evaluation data up to date; clears dirty.
    virtual void update();
    // Takes key when it is later than the last key; false for a null key, a
    // non-finite time, a time not after the last one or no memory (the key
    // then stays the caller's).
    virtual bool appendKey(FGFCKey* key);
    // Takes key at its place by time; false for a null key, a non-finite
    // time, a time that already holds a key or no memory (the key then stays
    // the caller's).
    virtual bool insertKey(FGFCKey* key);
    // Removes and deletes the key at index; false when out of range.
    virtual bool removeKeyAt(int index);
    // Removes and deletes this very key; false when it is not in the curve.
    virtual bool removeKey(FGFCKey* key);
    // Room for more keys beyond those the curve holds: the key list and a
    // key block for that many keys of the curve's own type. False when
    // memory runs out (or the count overflows); the keys then find their
    // room as they come.
    bool reserveKeys(int more);
    // A new curve of the same class with copies of the keys and settings
    // (caller owns it); null when copying fails.
    virtual FGFCurve* clone() const = 0;

    // True when every key's value equals the value of the key before it;
    // true for zero or one key.
    bool isConstant() const;
    // Index i of the key with time(i) <= t < time(i + 1), n - 1 for t at the
    // last key; -1 outside the key range, for NaN and without keys.
    int findSpan(float t) const;
    // The key at findSpan(t) when its time is within tolerance of t, else
    // null (also outside the key range).
    FGFCKey* findKeyNear(float t, float tolerance) const;
    // The span that evaluation at t uses, with looping: 0 for at most one
    // key, else 0 .. count - 2.
    int findSpanLooped(float t) const;
    // Gives dest (made empty first) a duplicate of every key and the same
    // loop settings, and sets its dirty flag. On failure dest is left without
    // keys and the result is false.
    bool copyTo(FGFCurve* dest) const;
    // Turns looping on from start (raised to the first key's time, or 0
    // without keys) or off.
    void setLoop(bool on, float start);
    // The earliest time from which evaluation gives the same value at every
    // later time: -infinity for a curve whose value never changes (at most
    // one key), +infinity for one that loops with a positive loop length.
    // This is the step evaluation's rule (the last key's time); the other
    // evaluators override it with their own.
    virtual float settledFrom();
    // The earliest time at which the value may differ from the one value
    // evaluation gives at every earlier time: +infinity for a curve whose
    // value never changes. The step rule: the second key's time.
    virtual float changesFrom();

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

protected:
    // A key of type K copied from proto, in a key block of the curve; null
    // when memory runs out. It is not in the key list yet: the caller
    // inserts it, or gives it back with dropKey.
    template <class K>
    K* makeKey(K const& proto)
    {
        void* room = keyRoom(sizeof(K));
        return room ? ::new (room) K(proto) : nullptr;
    }
    // A key copied from proto made by the curve and inserted by time
    // (appended when append is set); the key, or null when it cannot be
    // made or taken (it is then given back).
    template <class K>
    K* takeNewKey(K const& proto, bool append = false)
    {
        K* key = makeKey(proto);
        if (key && !(append ? appendKey(key) : insertKey(key))) {
            dropKey(key);
            key = nullptr;
        }
        return key;
    }
    // Deletes a key that the curve made or took and no longer lists.
    void dropKey(FGFCKey* key);
    // The size of the keys the curve makes.
    virtual size_t keySize() const = 0;

    // When t is at or after the last key and the curve loops with a positive
    // loop length, t wraps into the loop. False when the end value must be
    // used instead (no looping, or a loop length of 0 or less); true when t
    // may be evaluated (wrapped or not past the end).
    bool wrapTime(float* t, float endTime) const;
    // True when wrapTime wraps times at or after the end: looping with a
    // positive loop length.
    bool wrapsAfterEnd() const;
    // For step evaluation with at least two keys: the index of the key whose
    // value holds at t (the last key at or before t; the first key before
    // the first; the last key after the last unless looping).
    int stepKeyIndex(float t) const;

private:
    // A block of keys made by the curve (curves.cpp).
    struct KeyBlock;

    KeyBlock* keyBlocks; // owned, the newest first; null while the curve has made no key

    // Memory for a key of size bytes in the newest key block, or in a new
    // one; null when memory runs out.
    void* keyRoom(size_t size);
    // A new newest key block of bytes bytes; false when memory runs out.
    bool addKeyBlock(size_t bytes);
    // The key block holding key, or null for a key of its own allocation.
    KeyBlock* blockOf(FGFCKey const* key) const;
    // Deletes every listed key, empties the list and frees the key blocks.
    void deleteKeys();
    // A copy of key made by this curve (or duplicated, for a key of another
    // kind); null when memory runs out.
    FGFCKey* copyKey(FGFCKey const* key);

    FGFCurve(FGFCurve const&) = delete;
    FGFCurve& operator=(FGFCurve const&) = delete;
};

// Step curve over keys of type K (type code Kind) holding values of type V.
template <class V, class K, int Kind>
class FGFCurveTObject : public FGFCurve {
public:
    // The value at t: 0 without keys, the only key's value for one key;
    // with two keys the second key's value from its time on (two keys never
    // loop); otherwise the step evaluation with looping.
    V get(float t) const
    {
        int n = keys.count;
        if (n == 0)
            return V();
        if (n == 1)
            return valueOf(0);
        if (n == 2)
            return t >= keys.data[1]->time ? valueOf(1) : valueOf(0);
        return valueOf(stepKeyIndex(t));
    }
    // Two keys switch to the second key's value at its time, looping or
    // not; more keys follow the step rule.
    float settledFrom() override
    {
        return keys.count == 2 ? keys.data[1]->time : FGFCurve::settledFrom();
    }

protected:
    // The value of key i; a key of another type counts as V().
    V valueOf(int i) const
    {
        FGFCKey const* key = keys.data[i];
        return key->type == Kind ? static_cast<K const*>(key)->value : V();
    }
};

class FGFCurveInteger : public FGFCurveTObject<int32_t, FGFCKeyInteger, FGFCKey::kInteger> {
public:
    FGFCurveInteger() {}
    ~FGFCurveInteger() override {}
    FGFCurveInteger* clone() const override;
    // A new key at t holding v, inserted by time; the key (owned by the
    // curve), or null when it cannot be made or a key exists at t.
    FGFCKey* setKeyAt(float t, int32_t v);

protected:
    size_t keySize() const override { return sizeof(FGFCKeyInteger); }
};

// Curves of float values.
class FGFCurveReal : public FGFCurve {
public:
    // One tessellated point.
    struct Point {
        float time;  // seconds
        float value;
    };
    // The polyline of one span (between key i and key i + 1).
    struct TesselatedSpan {
        int32_t count; // index of the last point: the span has count + 1 points
        Point* points; // in increasing time, inside the spans block
    };

    // The spans of a tessellated curve are made when a reading needs them:
    // a time between the polyline's first and last point (which the curve
    // keeps on their own). A reading at or after the last point of a curve
    // that does not wrap releases them again, so a settled curve holds none.
    // (The fields are ordered so that they leave little padding: a chart
    // keeps a curve or two per value.)
    TesselatedSpan* spans;              // owned block: spanCount span records, then their points; null while released
    int32_t spanCount;                  // one span per pair of consecutive keys; 0 while released
    int32_t maxSamples;                 // most samples taken from one span (20)
    float sampleInterval;               // seconds between samples: the float nearest 1/30

    explicit FGFCurveReal(bool tessellated_);
    ~FGFCurveReal() override;

    // Also releases the spans.
    void removeAllKeys() override;
    // When dirty, clears it and drops the spans of the old keys; then, when
    // tessellated and without spans, tessellates (without memory the curve
    // is left without spans and spansLost tells so).
    void update() override;
    FGFCurveReal* clone() const override = 0;

    // The curve's value at t (spline curves: on the tessellated polyline,
    // making its spans when t falls between its first and last point). 0
    // without keys, and 0 for such a t when the spans find no memory (see
    // spansLost); never fails.
    virtual float getValueAt(float t);
    // True when the latest tessellation found no memory: a reading that
    // needed the spans gave 0 instead of the curve's value. A curve that
    // released its spans, or has not needed them, has lost nothing.
    bool spansLost() const { return spansFailed; }
    // Readings on this thread that gave 0 because the spans found no
    // memory, since the thread started: a caller compares two counts to
    // tell whether a value it read was lost in between.
    static uint64_t lostReadings();
    // Replaces every key by one key at time 0 holding v; false when that key
    // cannot be made or taken.
    virtual bool setValue(float v) = 0;
    // A new key of the curve's type at t holding v (spline parameters 0),
    // inserted by time; the key (owned by the curve), or null when it cannot
    // be made or a key exists at t.
    virtual FGFCKey* setKeyAt(float t, float v) = 0;
    // The point of span i (between key i and key i + 1) at parameter s in
    // [0, 1); time and value 0 for a span that does not exist.
    virtual void evalSpan(int i, float s, float* time, float* value) const = 0;

    // copyTo of the base, plus maxSamples and sampleInterval.
    bool copyTo(FGFCurveReal* dest) const;
    // The time of the tessellated polyline's last point: the value holds
    // from there on unless the curve loops; -infinity without keys, with
    // one key or when not tessellated. Makes no spans.
    float settledFrom() override;
    // The time of the tessellated polyline's first point; +infinity without
    // keys, with one key or when not tessellated. Makes no spans.
    float changesFrom() override;
    // The least and greatest value over the tessellated points, after
    // updating them; false (and both 0) when the curve has no spans.
    bool getValueRange(float* minValue, float* maxValue);
    // True when other is of the same class and equal in everything that
    // evaluation reads: the loop settings, the sampling settings and every
    // key's time, type, value and spline parameters, floats bit for bit.
    // The cached spans and the dirty flag are not compared: they follow
    // from the rest. Two such curves give the same value at every time.
    bool isSameCurve(FGFCurveReal const& other) const;
    // A code for the curve's class, for isSameCurve: every class that can
    // be made has its own.
    virtual int classCode() const = 0;

protected:
    // Releases the spans block.
    void releaseSpans();

private:
    Point firstPoint;  // the polyline's first point, while not dirty
    Point lastPoint;   // the polyline's last point, while not dirty

public:
    bool tessellated;  // the curve is evaluated on its tessellated spans

private:
    bool spansFailed;  // the latest tessellation found no memory

    // When dirty: clears it, drops the spans and finds the ends anew.
    void refresh();
    // firstPoint and lastPoint of the keys as they are (two keys at least).
    void findEnds();
    // Samples taken from span i.
    int spanSampleCount(int i) const;
    // Span i's points as the tessellation keeps them, stored at points
    // (room for samples + 1) unless null; the index of the last one, which
    // goes to last.
    int spanPoints(int i, int samples, Point* points, Point* last) const;
    void tessellate();
};

// (final: isSameCurve tells the class by classCode.)
class FGFCurveKB final : public FGFCurveReal {
public:
    FGFCurveKB() : FGFCurveReal(true) {}
    ~FGFCurveKB() override {}

    FGFCurveKB* clone() const override;
    bool setValue(float v) override;
    // Also releases the spans at once after a successful insertion.
    FGFCKey* setKeyAt(float t, float v) override;
    // Cubic Hermite in both time and value with Kochanek-Bartels tangents.
    void evalSpan(int i, float s, float* time, float* value) const override;
    // True for a non-null spline key.
    virtual bool isValidKey(FGFCKey const* key) const;
    int classCode() const override { return 1; }

protected:
    size_t keySize() const override { return sizeof(FGFCKeyKB); }
};

class FGFCurveStep final : public FGFCurveReal {
public:
    FGFCurveStep() : FGFCurveReal(false) {}
    ~FGFCurveStep() override {}

    FGFCurveStep* clone() const override;
    // The value of the last key at or before t, with looping.
    float getValueAt(float t) override;
    // The step rule of FGFCurve.
    float settledFrom() override { return FGFCurve::settledFrom(); }
    float changesFrom() override { return FGFCurve::changesFrom(); }
    bool setValue(float v) override;
    FGFCKey* setKeyAt(float t, float v) override;
    // Time linear in s, value of key i.
    void evalSpan(int i, float s, float* time, float* value) const override;
    // True for a non-null float step key.
    virtual bool isValidKey(FGFCKey const* key) const;
    int classCode() const override { return 2; }

protected:
    size_t keySize() const override { return sizeof(FGFCKeyReal); }
};

#endif
