/*
 * Records values into curves and plays them back. Keying stores the attribute's current value at a
 * time, and _setTime goes the other way, writing the curve's value at a time over the current one.
 * The pulse and conversion methods are built on keying: they assign the value, key it and repeat,
 * so they leave the value changed. A boolean owns its curve outright, whereas reals may hold one
 * together, so there keying goes through ownCurve and letting go through releaseCurve.
 */
#include "scene/attributes.h"

#include "base/zbx.h"

// Because this is noexcept, a null result makes the new-expression skip the constructor and yield
// null, which the clone methods test for.
void* FGAttribute::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGAttribute::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

// --- FGABool ---------------------------------------------------------------

FGABool::~FGABool()
{
    delete curve;
}

void FGABool::setConstant()
{
    delete curve;
    curve = nullptr;
}

bool FGABool::isAnimated() const
{
    return curve != nullptr;
}

// A curve whose keys all agree counts as constant here although isAnimated is true; simplify
// removes such a curve.
bool FGABool::isConstant() const
{
    return !curve || curve->isConstant();
}

bool FGABool::_setTime(float t)
{
    if (!curve)
        return false;
    // A curve without keys reads as false.
    bool next = curve->keys.count > 0 && curve->get(t) != 0;
    if (next == value)
        return false;
    value = next;
    return true;
}

FGFCKey* FGABool::setKeyAt(float t, int room)
{
    // Remembers whether this call made the curve. If the key then fails, only such a curve is
    // dropped; left empty it would make isAnimated true.
    bool created = false;
    if (!curve) {
        curve = new FGFCurveInteger();
        if (!curve)
            return nullptr;
        created = true;
    }
    // Without the room the keys find theirs one by one.
    curve->reserveKeys(room);
    FGFCKey* key = curve->setKeyAt(t, value ? 1 : 0);
    if (!key && created)
        setConstant();
    return key;
}

bool FGABool::setKey(float t)
{
    return setKeyAt(t) != nullptr;
}

FGABool* FGABool::clone() const
{
    // When only the curve cannot be cloned, the result is still non-null: a constant attribute
    // with the current value.
    FGABool* copy = new FGABool(value);
    if (copy && curve)
        copy->curve = curve->clone();
    return copy;
}

bool FGABool::simplify()
{
    if (!curve)
        return true;
    if (!curve->isConstant())
        return false;
    // The value has to be read before setConstant deletes the curve.
    value = curve->get(0.0f) != 0;
    setConstant();
    return true;
}

// setPulse(true, 1, 2, 3) keys false at 1, true at 2 and false at 3. With t0 equal to t1 the first
// key is left out, since a second key at the same time would be refused. After a failure the keys
// already set remain.
bool FGABool::setPulse(bool on, float t0, float t1, float t2)
{
    setConstant();
    value = !on;
    if (t1 >= t2)
        return true;
    if (t0 < t1 && !setKey(t0))
        return false;
    value = on;
    if (!setKey(t1))
        return false;
    value = !on;
    return setKey(t2);
}

// --- FGAReal -----------------------------------------------------------------

FGAReal::~FGAReal()
{
    releaseCurve();
}

// With two holders shares is 1: the first release lowers it to 0 and the second deletes the curve.
// Without a curve nothing happens.
void FGAReal::releaseCurve()
{
    if (curve && curve->shares != 0)
        --curve->shares;
    else
        delete curve;
    curve = nullptr;
}

bool FGAReal::ownCurve()
{
    if (!curve || curve->shares == 0)
        return true;
    // The clone is made before the shared curve is let go, so a failure leaves the attribute as it
    // was.
    FGFCurveReal* copy = curve->clone();
    if (!copy)
        return false;
    releaseCurve();
    curve = copy;
    return true;
}

bool FGAReal::shareCurveOf(FGAReal& other)
{
    if (!curve || !other.curve)
        return false;
    if (curve == other.curve)
        return true;
    // A full counter refuses another holder, because wrapping to 0 would let one holder delete a
    // curve still in use. The key comparison comes last, after the cheap tests.
    if (step != other.step || other.curve->shares == UINT16_MAX || !curve->isSameCurve(*other.curve))
        return false;
    releaseCurve();
    curve = other.curve;
    ++curve->shares;
    return true;
}

FGAReal& FGAReal::operator=(FGAReal const& other)
{
    if (this == &other)
        return *this;
    value = other.value;
    // The old curve goes only after cloning. If the clone fails, the attribute ends up constant
    // with the new value.
    FGFCurveReal* copy = other.curve ? other.curve->clone() : nullptr;
    releaseCurve();
    curve = copy;
    return *this;
}

void FGAReal::copyTo(FGAReal& target) const
{
    target = *this;
}

void FGAReal::setConstant()
{
    releaseCurve();
}

bool FGAReal::isAnimated() const
{
    return curve != nullptr;
}

bool FGAReal::isConstant() const
{
    return !curve || curve->isConstant();
}

bool FGAReal::_setTime(float t)
{
    if (!curve)
        return false;
    float next = curve->getValueAt(t);
    // A NaN is unequal to itself, so it would count as a change on every call.
    if (next == value)
        return false;
    value = next;
    return true;
}

FGFCKey* FGAReal::setKeyAt(float t, int room)
{
    bool created = false;
    // A shared curve stays as the other holders have it: the key goes
    // into a copy of this attribute's own.
    if (!ownCurve())
        return nullptr;
    if (!curve) {
        // step matters only at this point; changing it later does not convert an existing curve.
        curve = step ? static_cast<FGFCurveReal*>(new FGFCurveStep()) : static_cast<FGFCurveReal*>(new FGFCurveKB());
        if (!curve)
            return nullptr;
        created = true;
    }
    // Without the room the keys find theirs one by one.
    curve->reserveKeys(room);
    FGFCKey* key = curve->setKeyAt(t, value);
    if (!key && created)
        setConstant();
    return key;
}

bool FGAReal::setKey(float t)
{
    return setKeyAt(t) != nullptr;
}

FGAReal* FGAReal::clone() const
{
    FGAReal* copy = new FGAReal(value);
    if (copy && curve)
        copy->curve = curve->clone();
    return copy;
}

bool FGAReal::simplify()
{
    if (!curve)
        return true;
    if (!curve->isConstant())
        return false;
    value = curve->getValueAt(0.0f);
    // A shared curve needs no copy first: this only gives up one hold, and the other attributes
    // keep the curve.
    setConstant();
    return true;
}

bool FGAReal::setPulse(float outside, float inside, float t0, float t1, float t2)
{
    setConstant();
    value = outside;
    if (t1 >= t2)
        return true;
    if (t0 < t1 && !setKey(t0))
        return false;
    value = inside;
    if (!setKey(t1))
        return false;
    value = outside;
    return setKey(t2);
}

bool FGAReal::setFromBool(float whenFalse, float whenTrue, FGABool const& source)
{
    setConstant();
    if (!source.curve) {
        value = source.value ? whenTrue : whenFalse;
        return true;
    }
    FGFCurveInteger const* keys = source.curve;
    for (int i = 0; i < keys->keys.count; ++i) {
        FGFCKey const* key = keys->keys.data[i];
        // A key of another type counts as false. With whenFalse 0 and whenTrue 100, source keys 1
        // at time 0 and 0 at time 2 become 100 at 0 and 0 at 2.
        bool truth = key->type == FGFCKey::kInteger && static_cast<FGFCKeyInteger const*>(key)->value != 0;
        value = truth ? whenTrue : whenFalse;
        if (!setKey(key->time)) {
            setConstant();
            return false;
        }
    }
    return true;
}

// --- FGAVector2 ----------------------------------------------------------------

FGAVector2* FGAVector2::clone() const
{
    // The base template cannot create the concrete class, so that happens here and cloneInto fills
    // in the value and curves.
    FGAVector2* copy = new FGAVector2();
    if (copy)
        cloneInto(copy);
    return copy;
}
