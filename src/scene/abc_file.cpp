// The ABC model: profiles, bodies, classes and scripts appended to a file.
#include "scene/abc_file.h"

#include "base/zbx.h"

// Builds the parts of an ABC file in memory. Each add creates a part on the heap, appends its
// pointer to the matching array and deletes it again if the append fails, so a half-made part does
// not enter the file. Parts refer to each other by position: a body names its method by index, not
// by pointer. Storage comes from the zbx hooks through noexcept operators, so a failed new yields
// null and skips the constructor.
#define FG_HOOK_ALLOCATED(Class)                                                                                       \
    void* Class::operator new(size_t size) noexcept { return zbx_malloc_hook(size); }                                 \
    void Class::operator delete(void* block) noexcept { zbx_free_hook(block); }

FG_HOOK_ALLOCATED(FGTraitList)
FG_HOOK_ALLOCATED(FGMethodProfile)
FG_HOOK_ALLOCATED(FGMethodBody)
FG_HOOK_ALLOCATED(FGClass)
FG_HOOK_ALLOCATED(FGScript)
FG_HOOK_ALLOCATED(FGABCFile)

#undef FG_HOOK_ALLOCATED

FGClass::FGClass()
    : name(0), superName(0), flags(0), iinit(0), cinit(0), instanceTraits(new FGTraitList()),
      classTraits(new FGTraitList())
{
}

FGClass::~FGClass()
{
    delete instanceTraits;
    delete classTraits;
}

FGScript::FGScript(int32_t init_) : init(init_), traits(new FGTraitList()) {}

FGScript::~FGScript()
{
    delete traits;
}

FGABCFile::FGABCFile() : pool(new FGConstantPool()) {}

FGABCFile::~FGABCFile()
{
    // The arrays hold owning pointers, so whatever newMethod, newMethodWithBody or newScript
    // returned dangles from here on.
    delete pool;
    zbDestroyTArray(methods);
    zbDestroyTArray(bodies);
    zbDestroyTArray(classes);
    zbDestroyTArray(scripts);
}

namespace {

// A profile of paramCount parameters of any type, not yet in the file.
FGMethodProfile* makeProfile(int paramCount)
{
    FGMethodProfile* profile = new FGMethodProfile();
    if (!profile)
        return nullptr;
    int n = paramCount > 0 ? paramCount : 0;
    if (n > 0) {
        profile->paramTypes.setSize(n);
        // The resulting count is what tells whether setSize got its memory.
        if (profile->paramTypes.count != n) {
            delete profile;
            return nullptr;
        }
        for (int i = 0; i < n; ++i)
            profile->paramTypes.data[i] = 0;
    }
    profile->paramCount = n;
    return profile;
}

} // namespace

FGMethodProfile* FGABCFile::newMethod(int paramCount)
{
    FGMethodProfile* profile = makeProfile(paramCount);
    if (!profile)
        return nullptr;
    profile->index = methods.count;
    if (!methods.append(profile)) {
        delete profile;
        return nullptr;
    }
    return profile;
}

FGMethodBody* FGABCFile::newMethodWithBody(int paramCount)
{
    FGMethodProfile* profile = makeProfile(paramCount);
    // The body takes the index the profile is about to get: with three methods in the file, both
    // receive 3. Nothing may be appended to methods in between.
    FGMethodBody* body = profile ? new FGMethodBody(methods.count) : nullptr;
    if (!body) {
        delete profile;
        return nullptr;
    }
    profile->index = methods.count;
    if (!methods.append(profile)) {
        delete profile;
        delete body;
        return nullptr;
    }
    if (!bodies.append(body)) {
        // The profile is the last element, so lowering the count takes it out before it is
        // deleted.
        --methods.count;
        delete profile;
        delete body;
        return nullptr;
    }
    return body;
}

int FGABCFile::newClass(int name, int superName, int flags, int iinit, int cinit)
{
    FGClass* c = new FGClass();
    if (!c)
        return -1;
    // The constructor cannot report a missing trait list, so it is checked here, before the class
    // becomes visible in the file.
    if (!c->instanceTraits || !c->classTraits) {
        delete c;
        return -1;
    }
    c->name = name;
    c->superName = superName;
    // A set protected-namespace flag would announce a field the record does
    // not have, and every reader would take the next field for it.
    c->flags = uint8_t(flags & ~FGClass::kProtectedNamespace);
    c->iinit = iinit;
    c->cinit = cinit;
    if (!classes.append(c)) {
        delete c;
        return -1;
    }
    return classes.count - 1;
}

FGScript* FGABCFile::newScript(int init)
{
    FGScript* script = new FGScript(init);
    if (!script)
        return nullptr;
    if (!script->traits || !scripts.append(script)) {
        delete script;
        return nullptr;
    }
    return script;
}
