/*
 * Puts curve keys in hook memory and gives each concrete key its copy and value comparison, the
 * two float kinds sharing one reader that checks the type code before casting.
 */
#include "scene/curve_keys.h"

#include "base/zbx.h"

void* FGFCKey::operator new(size_t size) noexcept
{
    return zbx_malloc_hook(size);
}

void FGFCKey::operator delete(void* block) noexcept
{
    zbx_free_hook(block);
}

bool fgKeyRealValue(FGFCKey const* key, float* value)
{
    // Type codes stand in for language type information: the code tells
    // which concrete key this is.
    if (key && key->type == FGFCKey::kReal) {
        *value = static_cast<FGFCKeyReal const*>(key)->value;
        return true;
    }
    if (key && key->type == FGFCKey::kKB) {
        *value = static_cast<FGFCKeyKB const*>(key)->value;
        return true;
    }
    *value = 0.0f;
    return false;
}

FGFCKey* FGFCKeyInteger::duplicate() const
{
    return new FGFCKeyInteger(*this);
}

bool FGFCKeyInteger::isEqualValue(FGFCKey const& other) const
{
    // The type test must come first: the cast is valid only for an integer key.
    return other.type == kInteger && static_cast<FGFCKeyInteger const&>(other).value == value;
}

FGFCKey* FGFCKeyReal::duplicate() const
{
    return new FGFCKeyReal(*this);
}

bool FGFCKeyReal::isEqualValue(FGFCKey const& other) const
{
    float v;
    // A step key of 2.0 equals a spline key of 2.0, but an integer key of 2 fails the read and so
    // differs.
    return fgKeyRealValue(&other, &v) && v == value;
}

FGFCKey* FGFCKeyKB::duplicate() const
{
    return new FGFCKeyKB(*this);
}

bool FGFCKeyKB::isEqualValue(FGFCKey const& other) const
{
    float v;
    return fgKeyRealValue(&other, &v) && v == value;
}
