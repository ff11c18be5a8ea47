// ABC serialisation: the encodings, the bytes of small files, every file
// read back by the independent reader of tests/tools, and the DoABC tags
// read back by the SWF walker.
#include "scene/abc_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "abc_read_back.h"
#include "movie_fixtures.h"
#include "scene/sprite.h"
#include "support/alloc_failure.h"
#include "support/stream_fixtures.h"

namespace {

// An empty buffer gives an empty vector, because the range from data to data + 0 holds nothing.
ABCBytes bytesOf(FGByteBuffer const& b)
{
    return ABCBytes(b.data, b.data + b.size);
}

// The first part is taken by value and grown, so calls can be nested while the shared constants
// below stay unchanged. Joining kHeader, kEmptyPools and kNoCode gives the 4 + 7 + 5 = 16 bytes of
// a file with nothing in it.
ABCBytes join(ABCBytes a, ABCBytes const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Seven bits go into each byte, lowest first, and the top bit says that another byte follows. 300
// is 2 * 128 + 44, so it becomes 44 | 0x80 = 0xAC and then 0x02. The cases sit around the values
// where the length grows.
TEST(ABCEncoding, VariableLengthIntegers)
{
    struct Case {
        uint32_t value;
        ABCBytes bytes;
    } const cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {(1u << 14) - 1, {0xFF, 0x7F}},
        {1u << 14, {0x80, 0x80, 0x01}},
        {1u << 21, {0x80, 0x80, 0x80, 0x01}},
        {(1u << 28) - 1, {0xFF, 0xFF, 0xFF, 0x7F}},
        {1u << 28, {0x80, 0x80, 0x80, 0x80, 0x01}},
        {uint32_t(-1), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    // The largest value checks that all 32 bits survive: four bytes carry 28 of them and the fifth
    // the 4 left, 0x0F.
    for (Case const& c : cases) {
        FGByteBuffer b;
        b.appendU30(c.value);
        EXPECT_EQ(bytesOf(b), c.bytes) << c.value;
    }
}

// Doubles are compared as bytes because -0.0 equals 0.0 as a number; the sign bit in the last byte
// tells them apart. The low byte goes first, so 1.0, which is 0x3FF0000000000000, ends in F0 3F.
TEST(ABCEncoding, DoublesAndStrings)
{
    struct DoubleCase {
        double value;
        ABCBytes bytes;
    } const doubles[] = {
        {1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {-0.0, {0, 0, 0, 0, 0, 0, 0, 0x80}},
        {-2.5, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
    };
    for (DoubleCase const& c : doubles) {
        FGByteBuffer b;
        b.appendD64(c.value);
        EXPECT_EQ(bytesOf(b), c.bytes) << c.value;
    }

    // The length in front counts UTF-8 bytes, not characters: the letter a and the three bytes of
    // U+65E5 make 4. U+1F600 must come out as one four-byte sequence even where wchar_t has 16
    // bits and the text holds a surrogate pair.
    struct StringCase {
        ZBStringW text;
        ABCBytes bytes;
    } const strings[] = {
        {ZBStringW(), {0x00}},
        {ZBStringW(L"\u00e9"), {0x02, 0xC3, 0xA9}},
        {ZBStringW(L"abc"), {0x03, 'a', 'b', 'c'}},
        {ZBStringW(L"\U0001F600"), {0x04, 0xF0, 0x9F, 0x98, 0x80}},
        {ZBStringW(L"a\u65e5"), {0x04, 'a', 0xE6, 0x97, 0xA5}},
    };
    for (StringCase const& c : strings) {
        FGByteBuffer b;
        b.appendABCString(c.text);
        EXPECT_EQ(bytesOf(b), c.bytes);
    }
    // 200 bytes take a two-byte length.
    FGByteBuffer b;
    // 200 is 128 + 72, so the length is 72 | 0x80 = 0xC8 and then 0x01, and the text fills bytes 2
    // to 201. The size is asserted before those bytes are indexed.
    b.appendABCString(ZBStringW(L'z', 200));
    ASSERT_EQ(b.size, 202);
    EXPECT_EQ(b.data[0], 0xC8);
    EXPECT_EQ(b.data[1], 0x01);
    EXPECT_EQ(b.data[201], 'z');
}

// The methods, metadata, classes, scripts and bodies counts of a file with
// none of them.
ABCBytes const kNoCode = {0, 0, 0, 0, 0};
// Two 16-bit version numbers, low byte first: 16 and 46.
ABCBytes const kHeader = {0x10, 0x00, 0x2E, 0x00};
// One zero count for each of the seven pools, in file order. A pool with n entries writes n + 1
// instead, since index 0 is counted but not stored.
ABCBytes const kEmptyPools = {0, 0, 0, 0, 0, 0, 0};

// A file built by a test, with the bytes it must write or (empty) the
// listing of the reader alone.
struct FileCase {
    char const* what;
    std::function<void(FGABCFile&)> build;
    ABCBytes bytes;       // empty: not compared
    std::string listing;  // what tests/tools/abc_reader.py lists
};

// The listing of a file whose pools and code are all empty but for the lines
// given (keyed by their first word).
std::string listingWith(std::vector<std::string> const& lines)
{
    // Each pool appears as its bare name unless a given line replaces it: with "ints 5 7" the
    // result has that line after the version and six bare names after it.
    std::vector<std::string> out = {"version 16 46"};
    for (char const* pool : {"ints", "uints", "doubles", "strings", "namespaces", "nssets", "multinames"}) {
        std::string line = pool;
        // Once line has been replaced, later lines are compared with the longer text, so the first
        // line given for a pool is the one kept. The blank in the comparison makes the whole first
        // word count.
        for (std::string const& l : lines) {
            if (l.compare(0, line.size() + 1, line + " ") == 0)
                line = l;
        }
        out.push_back(line);
    }
    // Lines that belong to no pool follow in the order given, so callers must pass methods,
    // classes, scripts and bodies in file order.
    for (std::string const& l : lines) {
        bool pool = false;
        for (char const* name : {"ints ", "uints ", "doubles ", "strings ", "namespaces ", "nssets ", "multinames "})
            pool = pool || l.compare(0, strlen(name), name) == 0;
        if (!pool)
            out.push_back(l);
    }
    return abcLines(out);
}

// A slot or constant trait: name, kind, slot id, type, value index and,
// with a value, its kind.
void slotTrait(FGTraitList& traits, int name, int kind, int slot, int type, int value, int valueKind)
{
    traits.bytes.appendU30(uint32_t(name));
    traits.bytes.appendByte(unsigned(kind));
    traits.bytes.appendU30(uint32_t(slot));
    traits.bytes.appendU30(uint32_t(type));
    traits.bytes.appendU30(uint32_t(value));
    // A value index of 0 means that there is no value. The kind byte must then be left out, or a
    // reader would take it for the start of the next trait.
    if (value)
        traits.bytes.appendByte(unsigned(valueKind));
    // The bytes hold no count of their own, so a trait appended by hand has to be counted here as
    // well.
    ++traits.count;
}

// A trait naming one index after its id: class (kind 4), function (5), or
// method, getter, setter (1 to 3); the kind byte may carry attributes.
void indexTrait(FGTraitList& traits, int name, int kindByte, int id, int target)
{
    traits.bytes.appendU30(uint32_t(name));
    // The low four bits are the kind and the high four the attributes: 0x11 is kind 1, a method,
    // with attribute 1, which the reader lists as {1}.
    traits.bytes.appendByte(unsigned(kindByte));
    traits.bytes.appendU30(uint32_t(id));
    traits.bytes.appendU30(uint32_t(target));
    ++traits.count;
}

// A small program: a class Main with an instance slot and method, a class
// constant, a script that defines the class, and three bodies.
void buildProgram(FGABCFile& f)
{
    // Pool indices start at 1 and follow the order of the add calls: the strings become Main 1,
    // empty 2, x 3 and Object 4, the multinames Main 1, x 2 and Object 3. Moving or adding a call
    // here changes the numbers in the expected listing.
    FGConstantPool& p = *f.pool;
    int main = p.strings.add(ZBStringW(L"Main"));
    int ns = p.namespaces.add(ZBStringW(L""), 0x16);
    int mnMain = p.multinames.add(0x07, ns, main);
    int mnX = p.multinames.add(0x07, ns, p.strings.add(ZBStringW(L"x")));
    int mnObject = p.multinames.add(0x07, ns, p.strings.add(ZBStringW(L"Object")));
    int answer = p.ints.add(42);

    // Method indices follow the order of creation too, but from 0: the script initialiser is 0,
    // the instance initialiser 1, the class initialiser 2, and take, which gets no body, is 3.
    FGMethodBody* scriptInit = f.newMethodWithBody(0);
    scriptInit->maxStack = 2;
    scriptInit->localCount = 1;
    scriptInit->maxScopeDepth = 3;
    unsigned char const code[] = {0xD0, 0x30, 0x47}; // getlocal0, pushscope, returnvoid
    scriptInit->code.appendBytes(code, 3);
    // The protected range, the handler's position, then the exception's type and variable name;
    // listed as (0,2,2,3,2).
    scriptInit->exceptions.append(FGMethodBody::ExceptionEntry{0, 2, 2, mnObject, mnX});
    FGMethodBody* iinit = f.newMethodWithBody(0);
    FGMethodBody* cinit = f.newMethodWithBody(0);
    iinit->code.appendByte(0x47);
    cinit->code.appendByte(0x47);
    FGMethodProfile* take = f.newMethod(2);
    // The second parameter keeps type 0, so the listing shows params=[3 0].
    take->paramTypes.data[0] = mnObject;
    take->returnType = mnObject;
    take->name = p.strings.add(ZBStringW(L"x"));
    // This becomes flag 4 of the method in the file.
    take->needRest = 1;

    // The flags 0x09 come back as 1: bit 0x08 announces a protected namespace, and none is given
    // here.
    int c = f.newClass(mnMain, mnObject, 0x09, iinit->method, cinit->method);
    FGClass* cls = f.classes.data[c];
    cls->interfaces.append(mnX);
    slotTrait(*cls->instanceTraits, mnX, 0, 1, mnObject, 0, 0);
    indexTrait(*cls->instanceTraits, mnX, 0x11, 0, take->index); // a final method
    slotTrait(*cls->classTraits, mnX, 6, 0, 0, answer, 0x03);   // const x = ints[1]
    FGScript* script = f.newScript(scriptInit->method);
    indexTrait(*script->traits, mnMain, 4, 1, c);
}

// Each case pairs a builder with the reader's listing and, for most small files, the exact bytes.
// The builders run later, in the test, each on a file of its own.
std::vector<FileCase> fileCases()
{
    return {
        {"empty", [](FGABCFile&) {}, join(join(kHeader, kEmptyPools), kNoCode), listingWith({})},
        {"integers 5 and 7",
         [](FGABCFile& f) {
             f.pool->ints.add(5);
             f.pool->ints.add(7);
         },
         join(join(kHeader, {3, 5, 7, 0, 0, 0, 0, 0, 0}), kNoCode), listingWith({"ints 5 7"})},
        {"unsigned 0 and a double 1.0",
         [](FGABCFile& f) {
             // Unsigned 0 gets an entry of its own, unlike integer 0 in the "every pool" case: the
             // count 2 is followed by the value 0.
             f.pool->uints.add(0);
             f.pool->doubles.add(1.0);
         },
         join(join(kHeader, {0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0}), kNoCode),
         listingWith({"uints 0", "doubles 1.0"})},
        {"a string and its namespace",
         [](FGABCFile& f) { f.pool->namespaces.add(ZBStringW(L"\u00e9"), 0x08); },
         join(join(kHeader, {0, 0, 0, 2, 2, 0xC3, 0xA9, 2, 0x08, 1, 0, 0}), kNoCode),
         listingWith({"strings \"\\u00e9\"", "namespaces 8:1"})},
        {"a class made with flags 0x09",
         [](FGABCFile& f) {
             // The class names method 0 as both of its initialisers, so that method is made first.
             f.newMethodWithBody(0);
             f.newClass(0, 0, 0x09, 0, 0);
         },
         join(join(kHeader, kEmptyPools),
              {1, 0, 0, 0, 0,          // method: no parameters, return, name, flags
               0,                      // metadata
               1, 0, 0, 0x01, 0, 0, 0, // instance: name, super, flags, interfaces, iinit, traits
               0, 0,                   // class: cinit, traits
               0,                      // scripts
               1, 0, 0, 0, 1, 2, 0, 0, 0}), // body
         listingWith({"method params=[] return=0 name=0 flags=0",
                      "class name=0 super=0 flags=1 interfaces=[] iinit=0 itraits=[] cinit=0 ctraits=[]",
                      "body method=0 stack=0 locals=0 scope=1..2 code= exceptions=[] traits=[]"})},
        {"a protected-namespace flag set on the field",
         [](FGABCFile& f) {
             f.newMethodWithBody(0);
             f.newClass(0, 0, 0, 0, 0);
             // Set after newClass, bit 0x08 reaches the writer itself, which has to drop it as
             // well: 0x0A is listed as 2. Left in, it would make a reader take the next byte for a
             // namespace index.
             f.classes.data[0]->flags = 0x0A;
         },
         {},
         listingWith({"method params=[] return=0 name=0 flags=0",
                      "class name=0 super=0 flags=2 interfaces=[] iinit=0 itraits=[] cinit=0 ctraits=[]",
                      "body method=0 stack=0 locals=0 scope=1..2 code= exceptions=[] traits=[]"})},
        {"every pool",
         [](FGABCFile& f) {
             FGConstantPool& p = *f.pool;
             // A repeated value gets no second entry and integer 0 gets none at all, so six calls
             // leave four entries.
             for (int32_t v : {5, -1, 1 << 28, 0, 5, INT32_MIN})
                 p.ints.add(v);
             for (uint32_t v : {0u, 4294967295u, 300u, 0u})
                 p.uints.add(v);
             // 0.0 adds no entry while -0.0 does, so the pool has to tell the two apart by more
             // than ==.
             for (double v : {1.0, -0.0, std::numeric_limits<double>::quiet_NaN(), 1e300, 5e-324, 0.0})
                 p.doubles.add(v);
             for (wchar_t const* s : {L"", L"\u00e9", L"\u65e5\u672c", L"\U0001F600", L""})
                 p.strings.add(ZBStringW(s));
             // 130 bytes need a two-byte length. This is string 5, so "pkg", added through the
             // next namespace, becomes string 6.
             p.strings.add(ZBStringW(L'a', 130));
             int pkg = p.namespaces.add(ZBStringW(L"pkg"), 0x16);
             // The empty name is already string 1, so this namespace refers to it and is listed as
             // 8:1.
             int any = p.namespaces.add(ZBStringW(L""), 0x08);
             ZBTArray<int> both;
             both.append(pkg);
             both.append(any);
             ZBTArray<int> none;
             int set = p.nsSets.add(both);
             int empty = p.nsSets.add(none);
             // The kind decides which of the two numbers are written. 0x0F keeps just the name, so
             // 99 is dropped and the reader lists 15(3); 0x11 keeps neither; 0x09 has the name
             // before the set, 9(2,1).
             p.multinames.add(0x07, pkg, 6);
             p.multinames.add(0x09, 2, set);
             p.multinames.add(0x0F, 3, 99);
             p.multinames.add(0x11, 5, 5);
             p.multinames.add(0x1B, set, 0);
             p.multinames.add(0x0E, 5, empty);
             p.multinames.add(0x10, 1, 0);
             p.multinames.add(0x12, 0, 0);
             p.multinames.add(0x0D, any, 1);
             p.multinames.add(0x1C, empty, 0);
         },
         {},
         listingWith({"ints 5 -1 268435456 -2147483648", "uints 0 4294967295 300",
                      "doubles 1.0 -0.0 nan 1e+300 5e-324",
                      "strings \"\" \"\\u00e9\" \"\\u65e5\\u672c\" \"\\ud83d\\ude00\" \"" + std::string(130, 'a')
                          + "\" \"pkg\"",
                      "namespaces 22:6 8:1", "nssets [1 2] []",
                      "multinames 7(1,6) 9(2,1) 15(3) 17() 27(1) 14(5,2) 16(1) 18() 13(2,1) 28(2)"})},
        {"a program", buildProgram, {},
         listingWith({
             "ints 42",
             "strings \"Main\" \"\" \"x\" \"Object\"",
             "namespaces 22:2",
             "multinames 7(1,1) 7(1,3) 7(1,4)",
             "method params=[] return=0 name=0 flags=0",
             "method params=[] return=0 name=0 flags=0",
             "method params=[] return=0 name=0 flags=0",
             "method params=[3 0] return=3 name=3 flags=4",
             "class name=1 super=3 flags=1 interfaces=[2] iinit=1 itraits=[slot 2#1:3=0/0, method 2#0:3{1}] "
             "cinit=2 ctraits=[const 2#0:0=1/3]",
             "script init=0 traits=[class 1#1:0]",
             "body method=0 stack=2 locals=1 scope=1..3 code=d03047 exceptions=[(0,2,2,3,2)] traits=[]",
             "body method=1 stack=0 locals=0 scope=1..2 code=47 exceptions=[] traits=[]",
             "body method=2 stack=0 locals=0 scope=1..2 code=47 exceptions=[] traits=[]",
         })},
    };
}

TEST(ABCWrite, FilesHaveTheirBytesAndReadBackToWhatWasPutIn)
{
    std::vector<FileCase> cases = fileCases();
    std::vector<ABCBytes> files;
    for (FileCase const& c : cases) {
        FGABCFile file;
        c.build(file);
        files.push_back(abcBytes(file));
        if (!c.bytes.empty()) {
            EXPECT_EQ(files.back(), c.bytes) << c.what;
        }
    }
    // One run of the reader covers all files, so Python starts once and not once for each case.
    std::vector<std::string> listings = abcListings(files);
    // Fewer listings than cases would make the loop below read past the end.
    ASSERT_EQ(listings.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(listings[i], cases[i].listing) << cases[i].what;
}

TEST(ABCWrite, CountsAndIndicesBeyondOneByte)
{
    // 200 strings, 150 methods with bodies, 130 scripts: counts and indices
    // of two bytes.
    FGABCFile file;
    std::vector<std::string> lines;
    std::string strings = "strings";
    for (int i = 0; i < 200; ++i) {
        std::wstring text = L"s" + std::to_wstring(i);
        file.pool->strings.add(ZBStringW(text.c_str()));
        strings += " \"s" + std::to_string(i) + "\"";
    }
    lines.push_back(strings);
    for (int i = 0; i < 150; ++i) {
        FGMethodBody* body = file.newMethodWithBody(0);
        // The method just made is the last one, number i. Names run from 199 down to 50, so their
        // indices cover both two-byte and one-byte encodings.
        file.methods.data[i]->name = 199 - i;
        body->maxStack = i;
        lines.push_back("method params=[] return=0 name=" + std::to_string(199 - i) + " flags=0");
    }
    for (int i = 0; i < 130; ++i) {
        // The initialisers run from 149 down to 20, so a script's own number can't pass for its
        // method's index.
        file.newScript(149 - i);
        lines.push_back("script init=" + std::to_string(149 - i) + " traits=[]");
    }
    // Bodies come last in the file, so their lines follow those of the scripts although each body
    // was made together with its method.
    for (int i = 0; i < 150; ++i)
        lines.push_back("body method=" + std::to_string(i) + " stack=" + std::to_string(i)
                        + " locals=0 scope=1..2 code= exceptions=[] traits=[]");
    std::vector<std::string> listings = abcListings({abcBytes(file)});
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0], listingWith(lines));
}

TEST(ABCWrite, AlignsPendingBitsAndAppends)
{
    FGSWFBuffer out;
    // Three bits holding 5 are 101, padded to 1010 0000 = 0xA0 before the file starts. The second
    // write already begins on a byte boundary and adds no padding, which gives 1 + 16 + 16 bytes.
    out.writeBits(3, 5);
    FGABCFile file;
    file.write(out);
    file.write(out);
    ABCBytes one = join(join(kHeader, kEmptyPools), kNoCode);
    EXPECT_EQ(ABCBytes(out.data, out.data + out.size), join(join(ABCBytes{0xA0}, one), one));
}

TEST(ABCWrite, APartWhoseBytesWereLostFailsTheFile)
{
    struct Case {
        char const* what;
        std::function<void(FGABCFile&)> spoil;
    } const cases[] = {
        {"code",
         [](FGABCFile& f) {
             FGMethodBody* body = f.newMethodWithBody(0);
             body->code.appendByte(0x47);
             // The byte is still in the buffer and just the flag tells of a loss, so the writer
             // has to check the flags of the nested buffers and not their sizes.
             body->code.failed = true;
         }},
        {"script traits",
         [](FGABCFile& f) {
             f.newMethodWithBody(0);
             f.newScript(0)->traits->bytes.failed = true;
         }},
        {"class traits",
         [](FGABCFile& f) {
             f.newMethodWithBody(0);
             f.newClass(0, 0, 0, 0, 0);
             f.classes.data[0]->classTraits->bytes.failed = true;
         }},
    };
    for (Case const& c : cases) {
        FGABCFile file;
        c.spoil(file);
        FGSWFBuffer out;
        file.write(out);
        EXPECT_TRUE(out.failed) << c.what;
        FGSprite sprite;
        EXPECT_FALSE(sprite.doABC(file)) << c.what;
        // A size of 0 shows that not even a tag header was left behind by the refused file.
        EXPECT_EQ(sprite.getMemory()->size, 0) << c.what;
    }
}

TEST(ABCWrite, WithoutMemoryTheOutputFails)
{
    FGABCFile file;
    buildProgram(file);
    file.pool->strings.add(ZBStringW(L'w', 2000)); // past the inline bytes
    FGSWFBuffer out;
    {
        // The program and the output exist before memory is cut off, so the failure comes from the
        // write alone. The scope ends before the check, when allocation works again.
        ZBAllocFailure noMemory;
        file.write(out);
    }
    EXPECT_TRUE(out.failed);
}

// --- DoABC tags in a movie ----------------------------------------------------

TEST(DoABCTags, CarryTheFileWithFlagsAndName)
{
    FGABCFile program;
    buildProgram(program);
    FGABCFile empty;
    MovieSettings settings;
    // ActionScript 3 code needs SWF version 9 or later.
    settings.version = 9;
    SwfMovie movie = walkMovie(
        [&](FGMovie& m) {
            return m.doABC(program) && m.doABC2(program, 1, L"frame\u00e9") && m.doABC2(empty, 0, nullptr)
                   && m.doABC(empty);
        },
        settings);
    ASSERT_EQ(movie.abcFiles.size(), 4u);
    // Code 72 is DoABC, which stores neither flags nor name, and 82 is DoABC2, which stores both.
    // A null name is expected back as an empty one. The rows follow the order of the calls above.
    struct Expected {
        int code;
        uint32_t flags;
        std::string name;
        FGABCFile const* file;
    } const expected[] = {
        {72, 0, "", &program},
        {82, 1, "frame\xC3\xA9", &program},
        {82, 0, "", &empty},
        {72, 0, "", &empty},
    };
    std::vector<ABCBytes> files;
    for (size_t i = 0; i < 4; ++i) {
        SwfABC const& abc = movie.abcFiles[i];
        EXPECT_EQ(abc.code, expected[i].code) << i;
        EXPECT_EQ(abc.flags, expected[i].flags) << i;
        EXPECT_EQ(abc.name, expected[i].name) << i;
        EXPECT_EQ(abc.timeline, 0);
        // The tag must hold exactly the bytes that write makes on its own.
        EXPECT_EQ(abc.file, abcBytes(*expected[i].file)) << i;
        files.push_back(abc.file);
    }
    // The program's file passes 62 bytes: a long tag header; the empty one
    // has a short one.
    std::vector<bool> longHeaders;
    for (SwfTag const& tag : movie.tags) {
        if (tag.code == 72)
            longHeaders.push_back(tag.longHeader);
    }
    EXPECT_EQ(longHeaders, (std::vector<bool>{true, false}));
    std::vector<std::string> listings = abcListings(files);
    ASSERT_EQ(listings.size(), 4u);
    EXPECT_EQ(listings[0], listings[1]);
    EXPECT_EQ(listings[2], listingWith({}));
    EXPECT_EQ(listings[3], listingWith({}));
    EXPECT_NE(listings[0].find("class name=1 super=3"), std::string::npos) << listings[0];
}

TEST(DoABCTags, BodiesByteForByte)
{
    FGABCFile empty;
    ABCBytes file = join(join(kHeader, kEmptyPools), kNoCode); // 16 bytes
    // A short tag header is code * 64 + length in 16 bits, low byte first. For DoABC that is 72 *
    // 64 + 16 = 0x1210. For DoABC2 the flags, the name with its terminator and the file make 4 + 2
    // + 16 = 22 bytes, so it is 82 * 64 + 22 = 0x1496.
    struct Case {
        char const* what;
        std::function<bool(FGSprite&)> write;
        ABCBytes bytes;
    } const cases[] = {
        {"DoABC", [&](FGSprite& s) { return s.doABC(empty); }, join({0x10, 0x12}, file)},
        {"DoABC2", [&](FGSprite& s) { return s.doABC2(empty, 0x01020304, L"a"); },
         join({0x96, 0x14, 0x04, 0x03, 0x02, 0x01, 'a', 0x00}, file)},
    };
    for (Case const& c : cases) {
        FGSprite sprite;
        ASSERT_TRUE(c.write(sprite)) << c.what;
        ZBOutMemStream const* memory = sprite.getMemory();
        EXPECT_EQ(ABCBytes(memory->data, memory->data + memory->size), c.bytes) << c.what;
    }
    // The stream is declared before the sprite that points to it, so it is destroyed after the
    // sprite. Both calls have to report its failure by returning false.
    CollectingOutStream refusing(0);
    FGSprite failing(&refusing, false);
    EXPECT_FALSE(failing.doABC(empty));
    EXPECT_FALSE(failing.doABC2(empty, 0, L"x"));
}

} // namespace
