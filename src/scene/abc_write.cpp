// The ABC file of a model: the encodings (variable-length integers,
// doubles, strings) and FGABCFile::write, which lays the file out as
// version 46.16: constant pool, methods, metadata, classes (every instance
// part, then every class part), scripts and method bodies.
#include "scene/abc_file.h"

#include "base/zbx.h"
#include "scene/swf_buffer.h"

#include <cstring>

// Emits seven bits per byte, lowest group first, with the top bit set on each byte except the
// last. 300 (0x12C) becomes 0xAC 0x02. The full 32 bits are kept, so a negative number cast to
// uint32_t takes all five bytes.
void FGByteBuffer::appendU30(uint32_t value)
{
    unsigned char bytes[5];
    int n = 0;
    // The body runs before the test, so that 0 still produces one byte.
    do {
        unsigned char group = value & 0x7F;
        value >>= 7;
        // value is already shifted here: nonzero means more groups follow, and the reader needs
        // the 0x80 bit to go on.
        bytes[n++] = static_cast<unsigned char>(value ? group | 0x80 : group);
    } while (value);
    appendBytes(bytes, n);
}

void FGByteBuffer::appendD64(double value)
{
    uint64_t bits;
    // Copying the bits keeps the sign of -0.0 and the payload of a NaN.
    memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    appendBytes(bytes, 8);
}

// The prefix counts UTF-8 bytes, not characters, and no terminator follows the text.
void FGByteBuffer::appendABCString(ZBStringW const& text)
{
    wchar_t const* chars = text.getChars();
    int count = text.getLength();
    int length = zbx_utf8_length(chars, count);
    // A saturated length means a text whose UTF-8 no buffer can hold.
    if (length == INT32_MAX) {
        failed = true;
        return;
    }
    appendU30(uint32_t(length));
    // Both branches below write straight through data, so the room must be there first; data is
    // read only afterwards because growing may move the block.
    if (!grow(length))
        return;
    // As many bytes as characters means one byte each, so the characters can be narrowed without
    // the encoder.
    if (length == count) {
        for (int i = 0; i < count; ++i)
            data[size + i] = static_cast<unsigned char>(chars[i]);
    } else {
        zbx_wcs_encode_utf8(chars, count, reinterpret_cast<char*>(data + size), length);
    }
    // The bytes went in without appendBytes, so size has to be advanced by hand.
    size += length;
}

namespace {

// Pool counts: 0 for an empty pool, else the entries plus the implicit
// entry 0, which is not written.
void appendPoolCount(FGByteBuffer& out, int entries)
{
    // Three entries are written as 4, while an empty pool is written as 0, not 1.
    out.appendU30(entries == 0 ? 0 : uint32_t(entries) + 1);
}

// The stored bytes of a part; a part whose bytes were not all stored fails
// the file rather than leave a hole in it.
void appendPart(FGByteBuffer& out, FGByteBuffer const& part)
{
    if (part.failed) {
        out.failed = true;
        return;
    }
    out.appendBytes(part.data, part.size);
}

// The list's bytes are already encoded, so only the count goes in front of them. A missing list
// fails the file, since a reader would take whatever comes next for the count.
void appendTraits(FGByteBuffer& out, FGTraitList const* traits)
{
    if (!traits) {
        out.failed = true;
        return;
    }
    out.appendU30(uint32_t(traits->count));
    appendPart(out, traits->bytes);
}

// The order of the seven pools is fixed by the format. Entries go out in insertion order, so the
// one at position i is read back as index i + 1, the index its add returned.
void appendPool(FGByteBuffer& out, FGConstantPool const& pool)
{
    appendPoolCount(out, pool.ints.count());
    for (int i = 0; i < pool.ints.count(); ++i)
        out.appendU30(uint32_t(pool.ints.entries.data[i]));

    appendPoolCount(out, pool.uints.count());
    for (int i = 0; i < pool.uints.count(); ++i)
        out.appendU30(pool.uints.entries.data[i]);

    appendPoolCount(out, pool.doubles.count());
    for (int i = 0; i < pool.doubles.count(); ++i)
        out.appendD64(pool.doubles.entries.data[i]);

    appendPoolCount(out, pool.strings.count());
    for (int i = 0; i < pool.strings.count(); ++i)
        out.appendABCString(pool.strings.entries.data[i]);

    appendPoolCount(out, pool.namespaces.count());
    for (int i = 0; i < pool.namespaces.count(); ++i) {
        out.appendByte(pool.namespaces.entries.data[i].kind);
        out.appendU30(uint32_t(pool.namespaces.entries.data[i].name));
    }

    appendPoolCount(out, pool.nsSets.count());
    for (int i = 0; i < pool.nsSets.count(); ++i) {
        FGCPNsSet::Entry const& set = pool.nsSets.entries.data[i];
        out.appendU30(uint32_t(set.length));
        // Members of all sets lie in one array; start selects this set's run.
        for (int k = 0; k < set.length; ++k)
            out.appendU30(uint32_t(pool.nsSets.members.data[set.start + k]));
    }

    appendPoolCount(out, pool.multinames.count());
    for (int i = 0; i < pool.multinames.count(); ++i) {
        FGCPMultiname::Entry const& name = pool.multinames.entries.data[i];
        // Only operands the kind has may be written: 0x07 gets two, 0x1B one, which is kept in
        // first. An extra 0 would be read as the kind of the next multiname.
        int operands = FGCPMultiname::operandCount(name.kind);
        out.appendByte(name.kind);
        if (operands >= 1)
            out.appendU30(uint32_t(name.first));
        if (operands >= 2)
            out.appendU30(uint32_t(name.second));
    }
}

} // namespace

// Failure is reported only through the buffer's failed flag, which the caller must check; the
// bytes appended before it stay in the buffer. Methods, classes, scripts and bodies are read
// without null checks, so the lists must hold no null pointers.
void FGABCFile::write(FGSWFBuffer& swf) const
{
    swf.align();
    // Byte level from here on: the base's writers, at size.
    FGByteBuffer& out = swf;
    if (!pool) {
        out.failed = true;
        return;
    }
    // The minor version comes before the major one.
    out.appendU16(16);
    out.appendU16(46);
    appendPool(out, *pool);

    // Methods have no number of their own in the file: iinit, cinit, a script's init and a body's
    // method refer to positions in this list, so its order must not change once they are set.
    out.appendU30(uint32_t(methods.count));
    for (int i = 0; i < methods.count; ++i) {
        FGMethodProfile const* m = methods.data[i];
        // A reader expects exactly this many parameter types after the return type, so paramCount
        // must equal paramTypes.count.
        out.appendU30(uint32_t(m->paramCount));
        out.appendU30(uint32_t(m->returnType));
        for (int k = 0; k < m->paramTypes.count; ++k)
            out.appendU30(uint32_t(m->paramTypes.data[k]));
        out.appendU30(uint32_t(m->name));
        // 0x04 announces a rest argument. No other flag is set, so neither default values nor
        // parameter names follow.
        out.appendByte(m->needRest ? 0x04 : 0x00);
    }

    out.appendU30(0); // metadata

    out.appendU30(uint32_t(classes.count));
    for (int i = 0; i < classes.count; ++i) {
        FGClass const* c = classes.data[i];
        out.appendU30(uint32_t(c->name));
        out.appendU30(uint32_t(c->superName));
        // The flag of a protected namespace stays off here too: the record
        // has no such field.
        out.appendByte(c->flags & ~FGClass::kProtectedNamespace & 0xFF);
        out.appendU30(uint32_t(c->interfaces.count));
        for (int k = 0; k < c->interfaces.count; ++k)
            out.appendU30(uint32_t(c->interfaces.data[k]));
        out.appendU30(uint32_t(c->iinit));
        appendTraits(out, c->instanceTraits);
    }
    // The class parts carry no count: a reader pairs them with the instance parts by position, so
    // both loops must go through classes in the same order.
    for (int i = 0; i < classes.count; ++i) {
        FGClass const* c = classes.data[i];
        out.appendU30(uint32_t(c->cinit));
        appendTraits(out, c->classTraits);
    }

    out.appendU30(uint32_t(scripts.count));
    for (int i = 0; i < scripts.count; ++i) {
        out.appendU30(uint32_t(scripts.data[i]->init));
        appendTraits(out, scripts.data[i]->traits);
    }

    out.appendU30(uint32_t(bodies.count));
    for (int i = 0; i < bodies.count; ++i) {
        FGMethodBody const* b = bodies.data[i];
        out.appendU30(uint32_t(b->method));
        out.appendU30(uint32_t(b->maxStack));
        out.appendU30(uint32_t(b->localCount));
        out.appendU30(uint32_t(b->initScopeDepth));
        out.appendU30(uint32_t(b->maxScopeDepth));
        // Code that failed gets length 0, and the appendPart that follows then marks the whole
        // file as failed.
        out.appendU30(uint32_t(b->code.failed ? 0 : b->code.size));
        appendPart(out, b->code);
        out.appendU30(uint32_t(b->exceptions.count));
        for (int k = 0; k < b->exceptions.count; ++k) {
            FGMethodBody::ExceptionEntry const& e = b->exceptions.data[k];
            out.appendU30(uint32_t(e.from));
            out.appendU30(uint32_t(e.to));
            out.appendU30(uint32_t(e.target));
            out.appendU30(uint32_t(e.excType));
            out.appendU30(uint32_t(e.varName));
        }
        // A body ends with its own trait count; it is constant here, so bodies carry no traits.
        out.appendU30(0); // traits
    }
}
