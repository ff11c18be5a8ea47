// FGABCFile: an in-memory model of one ABC byte-code file (the script
// byte code of the version 2 virtual machine), built up by adding methods,
// method bodies, classes and scripts, with its constant pool
// (abc_pool.h). FGABCFile::write (abc_write.cpp) serialises it as an ABC
// file of version 46.16; FGSprite::doABC and FGSprite::doABC2 put that file
// into a movie. Nothing in the chart paths makes one.
//
// Ownership: the file owns its pool, profiles, bodies, classes and scripts,
// and each of these owns its arrays, buffers and trait lists.
//
// Running out of memory: a constructor that cannot get its pool or trait
// lists leaves the pointer null, an add returns null (or -1) and changes
// nothing, and write fails the output buffer instead of writing a file that
// lacks parts.
#ifndef KLV_SCENE_ABC_FILE_H
#define KLV_SCENE_ABC_FILE_H

#include "base/tarray.h"
#include "scene/abc_pool.h"
#include "scene/byte_buffer.h"

#include <cstddef>
#include <cstdint>

class FGSWFBuffer;

// Traits already encoded in the ABC trait format by whoever fills the list.
class FGTraitList {
public:
    int32_t count;      // traits held in bytes
    FGByteBuffer bytes; // their encoding

    FGTraitList() : count(0) {}
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

// A method signature.
class FGMethodProfile {
public:
    int32_t index;                // position in the file's methods
    int32_t paramCount;           // parameters
    ZBTArray<int32_t> paramTypes; // paramCount multiname indices, 0 (any type) at creation
    int32_t returnType;           // multiname index, 0
    int32_t name;                 // string index, 0
    uint8_t needRest;             // the method takes a rest array

    FGMethodProfile() : index(0), paramCount(0), returnType(0), name(0), needRest(0) {}
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

// The code of a method.
class FGMethodBody {
public:
    struct ExceptionEntry {
        int32_t from;    // byte offsets into code
        int32_t to;
        int32_t target;
        int32_t excType; // multiname index
        int32_t varName; // multiname index
    };

    int32_t method;         // index of its FGMethodProfile
    int32_t maxStack;       // 0
    int32_t localCount;     // 0
    int32_t initScopeDepth; // 1
    int32_t maxScopeDepth;  // 2
    FGByteBuffer code;      // the byte code, empty at creation
    ZBTArray<ExceptionEntry> exceptions;

    explicit FGMethodBody(int32_t method_)
        : method(method_), maxStack(0), localCount(0), initScopeDepth(1), maxScopeDepth(2)
    {
    }
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

// A class: its instance part and its class part.
class FGClass {
public:
    // The record has no protected namespace, so this flag is never stored.
    static constexpr uint8_t kProtectedNamespace = 0x08;

    int32_t name;                 // multiname index
    int32_t superName;            // multiname index
    uint8_t flags;                // class flags, without kProtectedNamespace
    ZBTArray<int32_t> interfaces; // multiname indices, empty at creation
    int32_t iinit;                // method index of the instance initialiser
    int32_t cinit;                // method index of the class initialiser
    FGTraitList* instanceTraits;  // owned; null when memory ran out
    FGTraitList* classTraits;     // owned; null when memory ran out

    FGClass();
    ~FGClass();
    FGClass(FGClass const&) = delete;
    FGClass& operator=(FGClass const&) = delete;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

// A script: its initialiser and the traits it defines.
class FGScript {
public:
    int32_t init;         // method index
    FGTraitList* traits;  // owned; null when memory ran out

    explicit FGScript(int32_t init_);
    ~FGScript();
    FGScript(FGScript const&) = delete;
    FGScript& operator=(FGScript const&) = delete;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

class FGABCFile {
public:
    FGConstantPool* pool;                // owned; null when memory ran out
    ZBTArray<FGMethodProfile*> methods;  // owned
    ZBTArray<FGMethodBody*> bodies;      // owned
    ZBTArray<FGClass*> classes;          // owned
    ZBTArray<FGScript*> scripts;         // owned

    FGABCFile();
    ~FGABCFile();
    FGABCFile(FGABCFile const&) = delete;
    FGABCFile& operator=(FGABCFile const&) = delete;
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Appends a profile of paramCount parameters (none for a negative
    // count), all of any type; its index is its position. Owned by the file;
    // null when memory runs out.
    FGMethodProfile* newMethod(int paramCount);
    // Appends a profile as newMethod does and a body for it. Owned by the
    // file; null (neither appended) when memory runs out.
    FGMethodBody* newMethodWithBody(int paramCount);
    // Appends a class with no interfaces and empty trait lists; flags are
    // stored without FGClass::kProtectedNamespace. Its position, or -1 when
    // memory runs out.
    int newClass(int name, int superName, int flags, int iinit, int cinit);
    // Appends a script with an empty trait list. Owned by the file; null
    // when memory runs out.
    FGScript* newScript(int init);

    // Aligns out and appends the ABC file (abc_write.cpp). Sets out.failed
    // when the pool is missing or a part's bytes were not all stored.
    void write(FGSWFBuffer& out) const;
};

#endif
