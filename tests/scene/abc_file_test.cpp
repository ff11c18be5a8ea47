// The ABC model: what newMethod, newMethodWithBody, newClass and newScript
// append, and what they leave when memory runs out.
#include "scene/abc_file.h"

#include <gtest/gtest.h>

#include "scene/swf_buffer.h"
#include "support/alloc_failure.h"

namespace {

TEST(ABCFile, StartsEmptyWithAPool)
{
    FGABCFile file;
    ASSERT_NE(file.pool, nullptr);
    // None of the counts can be negative, so a sum of 0 proves that each list is empty.
    EXPECT_EQ(file.methods.count + file.bodies.count + file.classes.count + file.scripts.count, 0);
    for (int32_t slot : file.pool->indexSlots)
        EXPECT_EQ(slot, -1);
}

TEST(ABCFile, MethodsTakeTheirPositionAndParametersOfAnyType)
{
    FGABCFile file;
    struct Case {
        int paramCount;
        int stored;
    } const cases[] = {{2, 2}, {0, 0}, {-3, 0}, {5, 5}};
    // A negative parameter count is stored as 0, so paramCount and the length of paramTypes agree:
    // -3 gives 0 and 0, just as a count of 0 does.
    for (int i = 0; i < 4; ++i) {
        FGMethodProfile* m = file.newMethod(cases[i].paramCount);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->index, i);
        EXPECT_EQ(m->paramCount, cases[i].stored);
        ASSERT_EQ(m->paramTypes.count, cases[i].stored);
        // Type 0 is the ABC format's "any" type (*), so a method is valid before its types are
        // filled in.
        for (int k = 0; k < m->paramTypes.count; ++k)
            EXPECT_EQ(m->paramTypes.data[k], 0);
        EXPECT_EQ(m->returnType, 0);
        EXPECT_EQ(m->name, 0);
        EXPECT_EQ(m->needRest, 0);
        EXPECT_EQ(file.methods.data[i], m);
    }

    // The loop left methods 0 to 3, so this call appends method 4 together with a body that refers
    // to it by position, not by pointer.
    FGMethodBody* body = file.newMethodWithBody(1);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->method, 4);
    EXPECT_EQ(file.methods.data[4]->index, 4);
    EXPECT_EQ(file.methods.data[4]->paramCount, 1);
    EXPECT_EQ(body->maxStack, 0);
    EXPECT_EQ(body->localCount, 0);
    EXPECT_EQ(body->initScopeDepth, 1);
    EXPECT_EQ(body->maxScopeDepth, 2);
    EXPECT_EQ(body->code.size, 0);
    EXPECT_EQ(body->exceptions.count, 0);
    EXPECT_EQ(file.bodies.count, 1);
    EXPECT_EQ(file.newMethodWithBody(-1)->method, 5);
}

TEST(ABCFile, ClassesStoreTheirFlagsWithoutAProtectedNamespace)
{
    FGABCFile file;
    struct Case {
        int flags;
        int stored;
    } const cases[] = {{0x09, 0x01}, {0x08, 0x00}, {0x07, 0x07}, {0xFF, 0xF7}};
    // Bit 0x08 announces a protected namespace field in the ABC format, and newClass takes no such
    // namespace. It drops that bit and keeps the others: 0x09 becomes 0x01 and 0xFF becomes 0xF7.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(file.newClass(1 + i, 2, cases[i].flags, 3, 4), i);
        FGClass const* c = file.classes.data[i];
        EXPECT_EQ(c->flags, cases[i].stored) << cases[i].flags;
        EXPECT_EQ(c->name, 1 + i);
        EXPECT_EQ(c->superName, 2);
        EXPECT_EQ(c->iinit, 3);
        EXPECT_EQ(c->cinit, 4);
        EXPECT_EQ(c->interfaces.count, 0);
        ASSERT_NE(c->instanceTraits, nullptr);
        ASSERT_NE(c->classTraits, nullptr);
        EXPECT_EQ(c->instanceTraits->count + c->classTraits->count, 0);
    }

    // The initializer index is stored as given. This file has no methods at all, yet 7 is
    // accepted, so the caller must see to it that the method exists.
    FGScript* script = file.newScript(7);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->init, 7);
    ASSERT_NE(script->traits, nullptr);
    EXPECT_EQ(script->traits->count, 0);
    EXPECT_EQ(file.scripts.data[0], script);
}

TEST(ABCFile, AppendsWithoutMemoryLeaveTheFileAsItWas)
{
    // Every allowance from none up to enough: each add either succeeds whole
    // or changes nothing, and methods and bodies stay paired.
    for (int allowed = 0; allowed <= 14; ++allowed) {
        FGABCFile file;
        // Made before memory is limited, so that bodies is never empty when its last element is
        // read below.
        ASSERT_NE(file.newMethodWithBody(0), nullptr);
        bool body;
        bool method;
        int cls;
        bool script;
        {
            ZBAllocFailure limited(allowed);
            body = file.newMethodWithBody(3) != nullptr;
            method = file.newMethod(2) != nullptr;
            cls = file.newClass(1, 0, 0, 0, 0);
            script = file.newScript(0) != nullptr;
        }
        EXPECT_EQ(file.bodies.count, body ? 2 : 1) << allowed;
        // A method left behind by a failed newMethodWithBody would show here: if the body fails
        // and newMethod succeeds, the count must be 2, not 3.
        EXPECT_EQ(file.methods.count, 1 + (body ? 1 : 0) + (method ? 1 : 0)) << allowed;
        for (int i = 0; i < file.methods.count; ++i)
            EXPECT_EQ(file.methods.data[i]->index, i) << allowed;
        EXPECT_EQ(file.bodies.data[file.bodies.count - 1]->method, body ? 1 : 0);
        EXPECT_EQ(file.classes.count, cls == 0 ? 1 : 0) << allowed;
        // newClass returns the position of the class, so 0 is success here and -1 is the failure
        // value.
        EXPECT_TRUE(cls == 0 || cls == -1);
        EXPECT_EQ(file.scripts.count, script ? 1 : 0) << allowed;
    }
}

TEST(ABCFile, WithoutMemoryForItsPoolAFileFailsItsOutput)
{
    FGABCFile* file;
    {
        ZBAllocFailure limited(1); // the file itself, not its pool
        // A constructor has no result to report a failure with, so the null pool is the only sign
        // of it.
        file = new FGABCFile();
    }
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->pool, nullptr);
    FGSWFBuffer out;
    // Writing must cope with the null pool and report the loss through the buffer's failed flag.
    file->write(out);
    EXPECT_TRUE(out.failed);
    delete file;
}

} // namespace
