// Animated attributes of scene nodes: a boolean (visibility), reals
// (rotation, alpha, morph ratio) and 2-vectors (pivot, scale, position).
// Each holds a current constant value and, once keyed, a curve per
// component. Keying works like a key-frame recorder: assign the value, then
// key it at a time; the first key creates the curve. Attributes and their
// curves live in memory from the allocation hooks; a failed allocation makes
// the new-expression yield null.
#ifndef KLV_SCENE_ATTRIBUTES_H
#define KLV_SCENE_ATTRIBUTES_H

#include "scene/curves.h"
#include "scene/geometry.h"

#include <cstddef>
#include <cstdint>

class FGAttribute {
public:
    virtual ~FGAttribute() {}

    // Deletes the curves; the constant value stays.
    virtual void setConstant() = 0;
    // True when the attribute has a curve.
    virtual bool isAnimated() const = 0;
    // True without a curve, else when every curve holds one value.
    virtual bool isConstant() const = 0;
    // Stores the curves' value at t (seconds) as the constant value; true
    // when the stored value changed, false when not or without a curve.
    virtual bool _setTime(float t) = 0;
    // Keys the current value at t; false when a key exists at t or memory
    // runs out (a curve made for the key is deleted again).
    virtual bool setKey(float t) = 0;
    // A new attribute of the same class with the value and clones of the
    // curves (caller owns it); null when it cannot be allocated.
    virtual FGAttribute* clone() const = 0;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

protected:
    FGAttribute() {}

private:
    FGAttribute(FGAttribute const&) = delete;
    FGAttribute& operator=(FGAttribute const&) = delete;
};

class FGABool : public FGAttribute {
public:
    bool value;             // the constant (current) value
    FGFCurveInteger* curve; // owned; keys hold 0 or 1; null while constant

    explicit FGABool(bool value_ = false) : value(value_), curve(nullptr) {}
    ~FGABool() override;

    void setConstant() override;
    bool isAnimated() const override;
    bool isConstant() const override;
    bool _setTime(float t) override;
    bool setKey(float t) override;
    FGABool* clone() const override;

    // As setKey, returning the new key (owned by the curve) or null. A
    // positive room first makes the curve room for that many more keys,
    // this one included: a caller about to set several keys at once gets
    // a key list of their size and one key block.
    FGFCKey* setKeyAt(float t, int room = 0);
    // Without a curve: true. With a curve whose keys hold one value: that
    // value (at time 0) becomes the constant, the curve goes, true.
    // Otherwise false and nothing changes.
    bool simplify();
    // Drops the curve; with t1 >= t2 the attribute becomes the constant
    // !on; otherwise keys !on at t0 (only when t0 < t1), on at t1 and !on
    // at t2. False as soon as a key cannot be set.
    bool setPulse(bool on, float t0, float t1, float t2);
};

// A real attribute may hold its curve together with other real attributes
// (shareCurveOf): the curve counts its holders beyond the first in shares,
// and the last holder deletes it. Every function here that changes the
// curve gives the attribute a curve of its own first (ownCurve), so the
// other holders keep theirs as it was. Code outside that changes the keys
// or settings of an attribute's curve calls ownCurve first; the key that
// setKeyAt returns belongs to a curve the attribute owns alone. Reading
// (evaluation, which may update the curve's cached spans) needs no copy.
class FGAReal : public FGAttribute {
public:
    float value;         // the constant (current) value
    bool step;           // the first key makes a step curve instead of a spline
    FGFCurveReal* curve; // owned, or shared as above: spline curve, or step curve when step was set at the first key; null while constant

    explicit FGAReal(float value_ = 0.0f) : value(value_), step(false), curve(nullptr) {}
    ~FGAReal() override;

    // Copies the value and replaces the curve by a clone of other's (none
    // when other has none or the clone fails); step is not copied.
    FGAReal& operator=(FGAReal const& other);
    // target = *this.
    void copyTo(FGAReal& target) const;

    void setConstant() override;
    bool isAnimated() const override;
    bool isConstant() const override;
    bool _setTime(float t) override;
    bool setKey(float t) override;
    FGAReal* clone() const override;

    // As setKey, returning the new key (owned by the curve) or null; the
    // node animation gives the returned spline key its tension. room as
    // for FGABool::setKeyAt.
    FGFCKey* setKeyAt(float t, int room = 0);
    // As FGABool::simplify, the value at time 0 taken by getValueAt.
    bool simplify();
    // Drops the curve; with t1 >= t2 the attribute becomes the constant
    // outside; otherwise keys outside at t0 (only when t0 < t1), inside at
    // t1 and outside at t2. False as soon as a key cannot be set.
    bool setPulse(float outside, float inside, float t0, float t1, float t2);
    // Drops the curve; a constant source gives the constant whenTrue or
    // whenFalse; otherwise every source key becomes a key at its time
    // holding the value for its truth. False when a key cannot be set (the
    // curve made so far is deleted).
    bool setFromBool(float whenFalse, float whenTrue, FGABool const& source);

    // When other holds a curve that equals this attribute's in every
    // respect (FGFCurveReal::isSameCurve, and the same step flag), this
    // attribute lets its own curve go and holds other's. True when the two
    // hold one curve afterwards.
    bool shareCurveOf(FGAReal& other);
    // True when another attribute holds the curve too.
    bool sharesCurve() const { return curve && curve->shares != 0; }
    // Makes the curve this attribute's alone: a shared curve is replaced by
    // a clone of it. True without a curve or when the curve is its own;
    // false when the clone finds no memory (the attribute keeps holding the
    // shared curve, which must then not be changed).
    bool ownCurve();

private:
    // Lets the curve go (deleting it when no other attribute holds it) and
    // sets it to null.
    void releaseCurve();
};

// Attribute of an N-component float vector V (V[i] is component i), one curve
// per component.
template <class V, int N>
class FGATVectorN : public FGAttribute {
public:
    static_assert(N <= 8, "lastKeyMade holds a bit per component");

    // (The fields are ordered so that they leave no padding: a node has
    // three vector attributes. The keys the latest setKey made are found
    // by their time rather than kept.)
    V value;                  // the constant (current) value
    FGFCurveReal* curves[N];  // owned, one per component, null until that component is keyed
    float lastKeyTime;        // seconds: the time the latest setKey keyed
    int8_t curveCount;        // number of non-null curves
    uint8_t lastKeyMade;      // bit i: the latest setKey made component i's key, at lastKeyTime
    bool step;                // the first key of a component makes a step curve

    FGATVectorN() : value(), lastKeyTime(0.0f), curveCount(0), lastKeyMade(0), step(false)
    {
        for (int i = 0; i < N; ++i)
            curves[i] = nullptr;
    }
    ~FGATVectorN() override { deleteCurves(); }

    void setConstant() override { deleteCurves(); }
    bool isAnimated() const override { return curveCount != 0; }
    bool isConstant() const override
    {
        for (int i = 0; i < N; ++i) {
            if (curves[i] && !curves[i]->isConstant())
                return false;
        }
        return true;
    }
    bool _setTime(float t) override
    {
        if (curveCount == 0)
            return false;
        float when = chord_length_to_time(t);
        V next = value;
        for (int i = 0; i < N; ++i) {
            if (curves[i])
                next[i] = curves[i]->getValueAt(when);
        }
        bool changed = false;
        for (int i = 0; i < N; ++i) {
            if (!(next[i] == value[i]))
                changed = true;
        }
        if (changed)
            value = next;
        return changed;
    }
    // Keys every component at t; true only when all of them got their key.
    // When a component fails, the keys this call gave the components before
    // it are removed again, and a curve left without keys is deleted.
    bool setKey(float t) override { return setKey(t, 0); }
    // setKey, after making each component's curve room for room more keys
    // (this one included) when positive, as FGABool::setKeyAt does.
    bool setKey(float t, int room)
    {
        lastKeyTime = t;
        lastKeyMade = 0;
        for (int i = 0; i < N; ++i) {
            if (!curves[i]) {
                curves[i] = step ? static_cast<FGFCurveReal*>(new FGFCurveStep())
                                 : static_cast<FGFCurveReal*>(new FGFCurveKB());
                if (!curves[i]) {
                    undoKeys(i);
                    return false;
                }
                ++curveCount;
            }
            curves[i]->reserveKeys(room);
            if (!curves[i]->setKeyAt(t, value[i])) {
                dropIfEmpty(i);
                undoKeys(i);
                return false;
            }
            lastKeyMade = uint8_t(lastKeyMade | 1u << i);
        }
        return true;
    }
    FGATVectorN* clone() const override = 0;

    // The key the latest setKey made for component i, owned by its curve;
    // null when it made none or the key has gone since.
    FGFCKey* lastKey(int i) const
    {
        if (!(lastKeyMade >> i & 1u) || !curves[i] || curves[i]->keys.count == 0)
            return nullptr;
        return curves[i]->findKeyNear(lastKeyTime, 0.0f);
    }
    // Forgets the key the latest setKey made for component i.
    void forgetLastKey(int i) { lastKeyMade = uint8_t(lastKeyMade & ~(1u << i)); }

    // Maps a time before evaluation; the identity here.
    virtual float chord_length_to_time(float t) const { return t; }

protected:
    // Gives copy this attribute's value and clones of its curves; curveCount
    // counts the curves that could be cloned.
    void cloneInto(FGATVectorN* copy) const
    {
        copy->value = value;
        copy->curveCount = 0;
        for (int i = 0; i < N; ++i) {
            copy->curves[i] = curves[i] ? curves[i]->clone() : nullptr;
            if (copy->curves[i])
                ++copy->curveCount;
        }
    }

private:
    void deleteCurves()
    {
        for (int i = 0; i < N; ++i) {
            delete curves[i];
            curves[i] = nullptr;
        }
        curveCount = 0;
        lastKeyMade = 0;
    }
    void dropIfEmpty(int i)
    {
        if (curves[i] && curves[i]->keys.count == 0) {
            delete curves[i];
            curves[i] = nullptr;
            --curveCount;
        }
    }
    // Removes the keys this setKey gave components 0 .. failed - 1.
    void undoKeys(int failed)
    {
        for (int i = 0; i < failed; ++i) {
            FGFCKey* key = lastKey(i);
            if (key) {
                curves[i]->removeKey(key);
                forgetLastKey(i);
                dropIfEmpty(i);
            }
        }
    }
};

class FGAVector2 : public FGATVectorN<ZBVector2T<float>, 2> {
public:
    FGAVector2() {}
    FGAVector2(float x, float y) { value = ZBVector2T<float>(x, y); }
    ~FGAVector2() override {}

    FGAVector2* clone() const override;
};

#endif
