// The keys of the animation curves: a time in seconds and a value of the
// curve's kind. A key belongs to exactly one curve, which deletes it. Keys
// live in memory from the allocation hooks; a failed allocation makes the
// new-expression yield null.
#ifndef KLV_SCENE_CURVE_KEYS_H
#define KLV_SCENE_CURVE_KEYS_H

#include <cstddef>
#include <cstdint>

class FGFCKey {
public:
    // The type codes of the concrete keys.
    enum Type {
        kReal = 1,    // FGFCKeyReal: float step key
        kKB = 3,      // FGFCKeyKB: spline key
        kInteger = 4, // FGFCKeyInteger
    };

    float time;   // seconds
    int32_t type; // one of Type

    virtual ~FGFCKey() {}

    // A new key equal to this one (caller owns it); null when memory runs out.
    virtual FGFCKey* duplicate() const = 0;
    // Compares the values only, never times or spline parameters. Integer
    // keys equal integer keys of the same value; float-valued keys (step and
    // spline) compare their floats (0.0 equals -0.0, NaN equals nothing).
    virtual bool isEqualValue(FGFCKey const& other) const = 0;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

protected:
    FGFCKey(float time_, int32_t type_) : time(time_), type(type_) {}
    FGFCKey(FGFCKey const&) = default;
    FGFCKey& operator=(FGFCKey const&) = default;
};

// Key of an integer step curve (visibility).
class FGFCKeyInteger : public FGFCKey {
public:
    int32_t value;

    explicit FGFCKeyInteger(float time_ = 0.0f, int32_t value_ = 0) : FGFCKey(time_, kInteger), value(value_) {}
    FGFCKeyInteger(FGFCKeyInteger const&) = default;
    // Copies time and value; the type stays.
    FGFCKeyInteger& operator=(FGFCKeyInteger const& other)
    {
        time = other.time;
        value = other.value;
        return *this;
    }

    FGFCKey* duplicate() const override;
    bool isEqualValue(FGFCKey const& other) const override;
};

// Key of a float step curve.
class FGFCKeyReal : public FGFCKey {
public:
    float value;

    explicit FGFCKeyReal(float time_ = 0.0f, float value_ = 0.0f) : FGFCKey(time_, kReal), value(value_) {}
    FGFCKeyReal(FGFCKeyReal const&) = default;
    // Copies time and value; the type stays.
    FGFCKeyReal& operator=(FGFCKeyReal const& other)
    {
        time = other.time;
        value = other.value;
        return *this;
    }

    FGFCKey* duplicate() const override;
    bool isEqualValue(FGFCKey const& other) const override;
};

// Key of a Kochanek-Bartels spline curve.
class FGFCKeyKB : public FGFCKey {
public:
    float value;
    float tension;    // 1 flattens the tangents at the key
    float continuity;
    float bias;

    explicit FGFCKeyKB(float time_ = 0.0f, float value_ = 0.0f)
        : FGFCKey(time_, kKB), value(value_), tension(0.0f), continuity(0.0f), bias(0.0f)
    {
    }
    FGFCKeyKB(FGFCKeyKB const&) = default;

    FGFCKey* duplicate() const override;
    bool isEqualValue(FGFCKey const& other) const override;
};

// The float value of a step or spline key; false (and 0) for any other key.
bool fgKeyRealValue(FGFCKey const* key, float* value);

#endif
