/*
 * Pins the exact bytes that PDF objects produce and shows how failures surface. The helpers write
 * one object into a memory stream and return its contents, so most tests compare whole texts. A
 * stream object is used in a fixed order: filters are added, content goes into getStream(),
 * finish() completes the data and its dictionary entries, and write() puts out the result.
 * Filtered content is checked by letting Python decode it. Other tests make allocations fail and
 * expect write() to return false, with the error left in the output stream.
 */
#include "export/pdf/pdf_objects.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "export/pdf/pdf_filters.h"
#include "support/alloc_failure.h"
#include "support/python_run.h"

namespace {

std::string textOf(const ZBOutMemStream& mem)
{
    // The size is passed explicitly because the bytes are not a C string: a NUL inside them must
    // not cut the text short.
    return std::string(reinterpret_cast<const char*>(mem.data), static_cast<size_t>(mem.size));
}

ZBStringA narrow(const std::string& text)
{
    ZBStringA s;
    // Appending by length keeps a NUL inside the text, which the three-byte name "a\0b" depends
    // on.
    s.append(text.data(), static_cast<int>(text.size()));
    return s;
}

std::string written(const ZPDFObject& object)
{
    ZBOutMemStream out;
    // Only for objects whose write must succeed. The tests of held errors call write() themselves,
    // since they expect false.
    EXPECT_TRUE(object.write(&out));
    return textOf(out);
}

std::string nameText(const std::string& bytes)
{
    ZBOutMemStream out;
    zpdfWriteName(&out, bytes.data(), static_cast<int>(bytes.size()));
    return textOf(out);
}

// The dictionary part of an object alone, also of a stream.
std::string dictText(const ZPDFODict& dict)
{
    ZBOutMemStream out;
    // The qualified call bypasses virtual dispatch. A plain dict.write() on a stream object would
    // also put out the data between "stream" and "endstream".
    dict.ZPDFODict::write(&out);
    return textOf(out);
}

std::string stringText(const std::string& bytes)
{
    return written(ZPDFOString(narrow(bytes)));
}

} // namespace

// A byte that is a delimiter, a '#', a blank, a control byte or above '~' becomes '#' and two
// uppercase hexadecimal digits, so a space (0x20) gives "#20". The free function and the name
// object must agree on every case.
TEST(PdfObjects, Names)
{
    struct Case {
        std::string bytes;
        std::string out;
    } cases[] = {
        {"", "/"},
        {"Type", "/Type"},
        {"A B/C", "/A#20B#2FC"},
        {"A<B", "/A#3CB"},
        {"#()/", "/#23#28#29#2F"},
        {"%<>[]{}", "/#25#3C#3E#5B#5D#7B#7D"},
        {std::string("a\0b", 3), "/a#00b"},
        {"\t\x7F\xC3\xA9", "/#09#7F#C3#A9"},
        {"!~;.-_", "/!~;.-_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nameText(c.bytes), c.out) << c.out;
        EXPECT_EQ(written(ZPDFOName(narrow(c.bytes))), c.out);
    }
}

// Two forms are possible. Text without bytes from 0x7F up stays literal in parentheses, with
// control bytes unchanged; one such byte turns the whole string into UTF-16 hexadecimal digits
// behind the mark FEFF. For U+1F600 the rest after subtracting 0x10000 is 0xF600, whose upper ten
// bits give D83D and lower ten DE00.
TEST(PdfObjects, TextStrings)
{
    // Literal text is broken by a backslash and a line feed, which a PDF reader drops, once 70
    // bytes are written and more follow. Escapes count as written: 69 letters and "\(" make 71
    // bytes before the break.
    std::string seventy(70, 'x');
    struct Case {
        const char* name;
        std::string text;
        std::string out;
    } cases[] = {
        {"empty", "", "()"},
        {"escapes", "a(b)c\\", "(a\\(b\\)c\\\\)"},
        {"control bytes and line feeds stay", "a\nb\r\x01", "(a\nb\r\x01)"},
        {"70 bytes, no break", seventy, "(" + seventy + ")"},
        {"71 bytes, one break after the 70th", seventy + "y", "(" + seventy + "\\\ny)"},
        {"140 bytes, one break", seventy + seventy, "(" + seventy + "\\\n" + seventy + ")"},
        {"141 bytes, two breaks", seventy + seventy + "y", "(" + seventy + "\\\n" + seventy + "\\\ny)"},
        {"an escape is never split", std::string(69, 'x') + "(zz",
         "(" + std::string(69, 'x') + "\\(\\\nzz)"},
        {"e acute", "\xC3\xA9", "<FEFF00E9>"},
        {"plain text with one 8-bit character", "caf\xC3\xA9", "<FEFF00630061006600E9>"},
        {"above U+FFFF as a surrogate pair", "\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},
        {"the delete byte chooses the hexadecimal form", "a\x7F", "<FEFF0061007F>"},
        {"long hexadecimal text has no break", std::string(40, 'a') + "\xC3\xA9",
         "<FEFF" + [] {
             // Forty letters give 160 digits, well past 70, so a break applied to the hexadecimal
             // form as well would show here.
             std::string s;
             for (int i = 0; i < 40; ++i)
                 s += "0061";
             return s;
         }() + "00E9>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stringText(c.text), c.out) << c.name;
}

TEST(PdfObjects, IndirectReferences)
{
    EXPECT_EQ(written(ZPDFOIndirect(3, 0)), "3 0 R");
    // The largest unsigned 32-bit number; formatting it as a signed int would print -1.
    EXPECT_EQ(written(ZPDFOIndirect(4294967295u, 65535)), "4294967295 65535 R");
}

TEST(PdfObjects, ArraySeparators)
{
    // Text elements of n bytes written as n + 2 (the parentheses).
    auto array = [](std::vector<int> sizes) {
        // The array takes over the elements made with new, so nothing here deletes them. Sizes
        // must be at least 2, or n - 2 would wrap to a huge length.
        ZPDFOArray a;
        for (int n : sizes)
            a.add(new ZPDFOString(narrow(std::string(static_cast<size_t>(n - 2), 'x'))));
        return written(a);
    };
    // The expected form of one element. The longest used, 70, holds 68 letters, so the string's
    // own line break never mixes with the separators.
    auto el = [](int n) { return "(" + std::string(static_cast<size_t>(n - 2), 'x') + ")"; };
    // The separator depends on the sum of the element sizes so far, separators not counted: 34 +
    // 35 = 69 still gives a space, 34 + 36 = 70 a line feed. The sum does not start again after a
    // line feed, so the separators that follow are line feeds too.
    struct Case {
        std::vector<int> sizes;
        std::string out;
    } cases[] = {
        {{}, "[]"},
        {{5}, "[" + el(5) + "]"},
        {{34, 34}, "[" + el(34) + " " + el(34) + "]"},
        {{34, 35, 4}, "[" + el(34) + " " + el(35) + " " + el(4) + "]"},  // 69 so far: a space
        {{34, 36, 4, 4}, "[" + el(34) + " " + el(36) + "\n" + el(4) + "\n" + el(4) + "]"},  // 70: line feeds
        {{70, 3, 3}, "[" + el(70) + "\n" + el(3) + "\n" + el(3) + "]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(array(c.sizes), c.out);

    ZPDFOArray refs;
    refs.add(new ZPDFOIndirect(3, 0));
    refs.add(new ZPDFOName(narrow("DeviceRGB")));
    // A null element is refused without leaving an error behind: written() on the next line still
    // expects the write to succeed.
    EXPECT_FALSE(refs.add(nullptr));
    EXPECT_EQ(written(refs), "[3 0 R /DeviceRGB]");
}

TEST(PdfObjects, DictionaryValues)
{
    ZPDFODict d;
    // Each entry ends with its own line feed, so an empty dictionary has none between its
    // brackets.
    EXPECT_EQ(written(d), "<<>>");
    d.setName("Type", "Page");
    d.setRef("Parent", 2, 0);
    d.setRaw("MediaBox", "[0 0 612 792]");
    EXPECT_EQ(written(d), "<</Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 612 792]\n>>");

    // The edge cases keep an entry well formed: a null key or name is treated like an empty one,
    // and a value left without bytes is written as null, so no key stands without a value. INT_MIN
    // is included because its negation does not fit an int. Wide text comes out as UTF-8.
    struct Case {
        const char* name;
        void (*set)(ZPDFODict*);
        std::string entry;
    } cases[] = {
        {"int", [](ZPDFODict* x) { x->setInt("N", -42); }, "/N -42\n"},
        {"int zero", [](ZPDFODict* x) { x->setInt("N", 0); }, "/N 0\n"},
        {"int min", [](ZPDFODict* x) { x->setInt("N", INT_MIN); }, "/N -2147483648\n"},
        {"bool", [](ZPDFODict* x) { x->setBool("B", true); }, "/B true\n"},
        {"bool false", [](ZPDFODict* x) { x->setBool("B", false); }, "/B false\n"},
        {"name escaped", [](ZPDFODict* x) { x->setName("N", "A B"); }, "/N /A#20B\n"},
        {"null name", [](ZPDFODict* x) { x->setName("N", nullptr); }, "/N /\n"},
        {"empty key", [](ZPDFODict* x) { x->setInt("", 1); }, "/ 1\n"},
        {"null key", [](ZPDFODict* x) { x->setInt(nullptr, 1); }, "/ 1\n"},
        {"key escaped", [](ZPDFODict* x) { x->setInt("A/B", 1); }, "/A#2FB 1\n"},
        {"raw narrow", [](ZPDFODict* x) { x->setRawA("R", narrow("<< /A 1 >>")); }, "/R << /A 1 >>\n"},
        {"raw wide", [](ZPDFODict* x) { x->setRawW("W", L"(caf\u00E9)"); }, "/W (caf\xC3\xA9)\n"},
        {"raw wide empty", [](ZPDFODict* x) { x->setRawW("W", L""); }, "/W null\n"},
        {"value stream left empty", [](ZPDFODict* x) { x->valueStream("V"); }, "/V null\n"},
    };
    for (const Case& c : cases) {
        // A fresh dictionary for each case, so that the output holds this one entry and no order
        // matters.
        ZPDFODict one;
        c.set(&one);
        EXPECT_EQ(written(one), "<<" + c.entry + ">>") << c.name;
    }
}

TEST(PdfObjects, DictionaryKeyOrder)
{
    ZPDFODict d;
    d.setName("Type", "Page");
    d.setRaw("MediaBox", "[0 0 1 1]");
    d.setInt("Rotate", 0);
    // Setting an existing key replaces its value but keeps its place, here between Type and
    // Rotate.
    d.setRaw("MediaBox", "[0 0 612 792]");
    EXPECT_EQ(written(d), "<</Type /Page\n/MediaBox [0 0 612 792]\n/Rotate 0\n>>");

    // A removed key's place goes to the next new key.
    EXPECT_TRUE(d.remove("MediaBox"));
    // The second removal finds nothing and says so, which shows that the first one really took the
    // key out.
    EXPECT_FALSE(d.remove("MediaBox"));
    EXPECT_EQ(d.find("MediaBox"), nullptr);
    d.setInt("Count", 1);
    EXPECT_EQ(written(d), "<</Type /Page\n/Count 1\n/Rotate 0\n>>");
    ASSERT_NE(d.find("Count"), nullptr);
    EXPECT_EQ(textOf(*d.find("Count")), "1");

    // With 33 keys the block of 32 comes out last-added first, after the key
    // of the block being filled.
    ZPDFODict big;
    // One key more than a block holds. Below that size, as in the dictionary above, keys come out
    // in the order added, so the reversal shows only with a full block.
    for (int i = 1; i <= 33; ++i)
        big.setInt(zbFormatA("K%d", i).getChars(), i);
    std::string expected = "<</K33 33\n";
    for (int i = 32; i >= 1; --i)
        expected += "/K" + std::to_string(i) + " " + std::to_string(i) + "\n";
    EXPECT_EQ(written(big), expected + ">>");

    // Clearing must also reset the block state, or the key added afterwards could come out in a
    // wrong place or with old entries.
    big.clear();
    EXPECT_EQ(big.count(), 0);
    EXPECT_EQ(written(big), "<<>>");
    big.setInt("A", 1);
    EXPECT_EQ(written(big), "<</A 1\n>>");
}

TEST(PdfObjects, ValueTakenFromTheKeysOwnStream)
{
    // The setters empty the key's stream first; a value read out of that
    // very stream must survive.
    ZPDFODict d;
    d.setRaw("V", "[1 2 3]");
    ZBOutMemStream* own = d.find("V");
    ASSERT_NE(own, nullptr);
    std::string before(reinterpret_cast<const char*>(own->data), static_cast<size_t>(own->size));
    // The stream holds no terminator of its own, but setRaw takes a C string. The extra byte ends
    // the source and must not appear in the new value, which is compared with the text saved
    // before it.
    own->writeUByte(0); // a terminator for setRaw
    d.setRaw("V", reinterpret_cast<const char*>(own->data));
    EXPECT_EQ(textOf(*d.find("V")), before);

    d.setRaw("N", "Name");
    ZBOutMemStream* name = d.find("N");
    name->writeUByte(0);
    // Harder than the raw case: the new value gets a '/' in front, so writing it over its own
    // source would destroy the "N" before it is read.
    d.setName("N", reinterpret_cast<const char*>(name->data));
    EXPECT_EQ(textOf(*d.find("N")), "/Name");
}

// Failures are kept in the object where they happen and come out at write(), which still puts out
// what it holds, then returns false and sets the error on the output. A caller can therefore fill
// an object without checking each setter.
TEST(PdfObjects, HeldErrorsReachTheOutput)
{
    // A value stream that failed to grow.
    ZPDFODict d;
    d.setInt("A", 1);
    // The value "1" is intact and only the error is set, so the output below is complete although
    // the write reports failure.
    d.find("A")->setError(kZBOSNoMemory);
    ZBOutMemStream out;
    EXPECT_FALSE(d.write(&out));
    EXPECT_EQ(out.getError(), kZBOSNoMemory);
    EXPECT_EQ(textOf(out), "<</A 1\n>>");

    // A key that could not be stored.
    ZPDFODict lost;
    {
        // With 0 no allocation succeeds. The inner scope ends the failure before the output stream
        // needs memory itself. setInt must cope with getting no value stream.
        ZBAllocFailure failure(0);
        EXPECT_EQ(lost.valueStream("Key"), nullptr);
        lost.setInt("Other", 1);
    }
    EXPECT_EQ(lost.count(), 0);
    ZBOutMemStream out2;
    EXPECT_FALSE(lost.write(&out2));
    EXPECT_EQ(out2.getError(), kZBOSNoMemory);

    // An array element that could not be held is deleted, and reported.
    ZPDFOArray array;
    for (uint32_t n = 1; n <= 8; ++n) // fills the first block of eight
        array.add(new ZPDFOIndirect(n, 0));
    {
        // Made before the failure starts, so that the allocation refused is the one add() needs
        // for the ninth place.
        ZPDFObject* element = new ZPDFOIndirect(9, 0);
        ZBAllocFailure failure(0);
        EXPECT_FALSE(array.add(element));
    }
    ZBOutMemStream out3;
    EXPECT_FALSE(array.write(&out3));
    EXPECT_EQ(textOf(out3), "[1 0 R 2 0 R 3 0 R 4 0 R 5 0 R 6 0 R 7 0 R 8 0 R]");
    EXPECT_EQ(out3.getError(), kZBOSNoMemory);

    // A stream whose memory could not grow.
    ZPDFOStream stream;
    stream.getStream()->write("abc", 3);
    stream.finish();
    stream.data.mem.setError(kZBOSNoMemory);
    ZBOutMemStream out4;
    EXPECT_FALSE(stream.write(&out4));
    EXPECT_EQ(out4.getError(), kZBOSNoMemory);
}

// Without filters the content goes straight into the stream's memory. Length counts just the 18
// content bytes, and "endstream" follows them with no line feed between.
TEST(PdfObjects, StreamWithoutFilter)
{
    ZPDFOStream s;
    s.setName("Type", "XObject");
    EXPECT_EQ(s.getStream(), &s.data.mem);
    s.getStream()->write("q 1 0 0 1 0 0 cm Q", 18);
    s.finish();
    EXPECT_EQ(written(s), "<</Type /XObject\n/Length 18\n>>\nstream\nq 1 0 0 1 0 0 cm Qendstream");
}

TEST(PdfObjects, RefusedFilterKinds)
{
    ZPDFOStream s;
    // None of these is among the kinds 1, 2 and 7 accepted below; -7 guards against a lookup that
    // ignores the sign.
    for (int kind : {0, 3, 4, 5, 8, 100, -1, -7}) {
        EXPECT_FALSE(s.addFilter(kind)) << kind;
        EXPECT_EQ(s.getStream(), &s.data.mem);
        EXPECT_EQ(s.data.filters.count, 0);
    }
    // An unknown kind is simply refused. Unlike a lack of memory, it leaves no error in the
    // stream.
    EXPECT_TRUE(s.data.mem.isOK());
}

TEST(PdfObjects, FilterChainsDecodeInTheListedOrder)
{
    // Each chain encodes the same content; the dictionary lists the filters
    // in the order added, which is the order in which Python undoes them.
    std::string content;
    for (int i = 0; i < 500; ++i)
        content += "0 0 m " + std::to_string(i) + " 10 l S\n";
    // A single filter is listed as a plain name, several as an array.
    struct Case {
        std::vector<int> kinds;
        std::string filterEntry;
    } cases[] = {
        {{7}, "/FlateDecode"},
        {{1}, "/ASCIIHexDecode"},
        {{2, 7}, "[/ASCII85Decode /FlateDecode]"},
        {{1, 2, 7}, "[/ASCIIHexDecode /ASCII85Decode /FlateDecode]"},
    };
    std::string input;
    for (const Case& c : cases) {
        ZPDFOStream s;
        for (int kind : c.kinds)
            ASSERT_TRUE(s.addFilter(kind));
        // Content enters at the filter added last. For {2, 7} it is deflated first, the result is
        // encoded as ASCII85, and that reaches the memory; a reader undoes ASCII85 first.
        EXPECT_EQ(s.getStream(), s.data.filters.data[s.data.filters.count - 1]);
        s.getStream()->write(content.data(), static_cast<int>(content.size()));
        // Must come before the checks: encoders may still hold data, and Length and Filter are
        // read from the dictionary afterwards.
        s.finish();
        const ZBOutMemStream& mem = s.data.mem;
        ASSERT_GT(mem.size, 0);
        EXPECT_EQ(mem.data[mem.size - 1], '\n'); // the line feed after filtered data
        std::string dict = dictText(s);
        // Length is the full memory size, so it includes the line feed after the filtered data.
        EXPECT_EQ(dict, "<</Length " + std::to_string(mem.size) + "\n/Filter " + c.filterEntry + "\n>>");
        std::string hex;
        for (int i = 0; i < mem.size; ++i) {
            char two[3];
            snprintf(two, sizeof two, "%02x", mem.data[i]);
            hex += two;
        }
        // One line for each chain, with the bytes as hexadecimal digits because encoded data may
        // contain line feeds.
        input += c.filterEntry + "|" + hex + "\n";
    }
    // Drops the final line feed, undoes the filters in the dictionary's order and prints a SHA-256
    // digest for each chain. Comparing digests keeps a failure message short.
    const char* program = R"PY(
import base64, binascii, hashlib, re, sys, zlib
for line in sys.stdin:
    entry, data = line.rstrip("\n").split("|")
    data = bytes.fromhex(data)
    assert data.endswith(b"\n")
    data = data[:-1]
    for name in re.findall(r"/(\w+)", entry):
        if name == "ASCIIHexDecode":
            data = binascii.unhexlify(data.rstrip(b">").replace(b"\n", b""))
        elif name == "ASCII85Decode":
            data = base64.a85decode(data, adobe=True)
        else:
            data = zlib.decompress(data)
    print(hashlib.sha256(data).hexdigest())
)PY";
    std::string output;
    ASSERT_TRUE(zbRunPython(program, input, &output)) << output;
    std::string digest;
    ASSERT_TRUE(zbRunPython("import hashlib,sys\nprint(hashlib.sha256(sys.stdin.buffer.read()).hexdigest())\n",
                            content, &digest));
    std::string expected;
    // The digest already ends with the line feed from print, so repeating it once for each chain
    // gives the whole expected output.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        expected += digest;
    EXPECT_EQ(output, expected);
}

TEST(PdfObjects, FilterThatCannotBeHeldIsRefused)
{
    // No memory for the filter, its deflate stream or the list: refused,
    // the chain keeps its top and the stream's memory records the failure.
    for (int allowed : {0, 1, 2}) {
        // The number is how many allocations succeed before one fails, so the three rounds stop at
        // the filter, its deflate stream and the list in turn.
        ZPDFOStream s;
        {
            ZBAllocFailure failure(allowed);
            EXPECT_FALSE(s.addFilter(kZPDFFilterFlate)) << allowed;
        }
        EXPECT_EQ(s.getStream(), &s.data.mem);
        EXPECT_EQ(s.data.filters.count, 0);
        EXPECT_EQ(s.data.mem.getError(), kZBOSNoMemory);
        // finish() must cope with the failed state and must not clear the error, which the write
        // below still has to report.
        s.finish();
        ZBOutMemStream out;
        EXPECT_FALSE(s.write(&out));
        EXPECT_EQ(out.getError(), kZBOSNoMemory);
    }
    // The Hex filter made but the list cannot grow.
    ZPDFOStream s;
    {
        // One success is enough here: the Hex filter has no deflate stream, so the second
        // allocation is already the list's.
        ZBAllocFailure failure(1);
        EXPECT_FALSE(s.addFilter(kZPDFFilterHex));
    }
    EXPECT_EQ(s.getStream(), &s.data.mem);
    EXPECT_EQ(s.data.mem.getError(), kZBOSNoMemory);
}

TEST(PdfObjects, UnfinishedChainsAreDestroyedSafely)
{
    // Data left in a Flate filter above another filter: destroying the
    // stream without finishing it must not write into a deleted filter.
    ZPDFOStream* s = new ZPDFOStream;
    ASSERT_TRUE(s->addFilter(kZPDFFilterHex));
    ASSERT_TRUE(s->addFilter(kZPDFFilterFlate));
    std::vector<unsigned char> bytes(10000, 'q');
    s->getStream()->write(bytes.data(), static_cast<int>(bytes.size()));
    delete s;
}
