/*
 * Checks how a font description is written to and read from its binary record, how its face name
 * is bounded, how two fonts compare, and how fonts are made for a face name. The record tests
 * build bytes by hand or take them from write, pass them to read through a memory stream and
 * compare the fields as one list of numbers. Because expected records are spelled out byte by
 * byte, a changed layout fails here even when write and read still agree with each other. The
 * order of values in fieldsOf must follow the order in the record, since the short-record test
 * counts on it.
 */
#include "media/font.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "io/memory_streams.h"
#include "support/stream_fixtures.h"
#include "support/string_probe.h"

namespace {

// Every field of a font, the 32 face-name slots included, for comparisons
// that show what differs.
std::vector<long long> fieldsOf(ZBFont const& f)
{
    // The 13 scalars stand in record order, so an index below 13 is also the field's place in the
    // record. The name slots follow at 13 to 44.
    std::vector<long long> v = {f.height,    f.width,        f.escapement,    f.orientation, f.weight,
                                f.italic,    f.underline,    f.strikeOut,     f.charSet,     f.outPrecision,
                                f.clipPrecision, f.quality, f.pitchAndFamily};
    for (wchar_t c : f.faceName)
        v.push_back(c);
    return v;
}

void setName(ZBFont& font, const wchar_t* name)
{
    // Clearing all 32 slots first matters: the copy below stops after 31 characters and never
    // touches the last slot, so this zero is what ends a long name.
    wmemset(font.faceName, 0, ZBFont::kFaceNameSize);
    wcsncpy(font.faceName, name, ZBFont::kFaceNameSize - 1);
}

std::vector<unsigned char> recordOf(ZBFont const& font)
{
    // The bytes are copied into a vector before the stream goes out of scope, so the result does
    // not depend on the stream's buffer.
    ZBOutMemStream out;
    font.write(out);
    EXPECT_TRUE(out.isOK());
    return std::vector<unsigned char>(out.data, out.data + out.size);
}

// The fixed part of a record: version 1, then the fields given.
Bytes fixedPart(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                std::vector<int> flags)
{
    Bytes b;
    // Six 32-bit little-endian values take 24 bytes, and the eight one-byte flags the tests pass
    // bring the fixed part to 32.
    b.le32(1).le32(height).le32(width).le32(escapement).le32(orientation).le32(weight);
    for (int flag : flags)
        b.u8(flag);
    return b;
}

// A wide string record of text as 16-bit units.
Bytes& nameRecord(Bytes& b, const std::wstring& text)
{
    b.le32(static_cast<uint32_t>(text.size()));
    // The byte 1 marks 16-bit units, where 0 would mark UTF-8. Empty text has no marker at all:
    // L"" gives four zero bytes, while L"Ab" gives 02 00 00 00, 01, then 41 00 62 00.
    if (!text.empty()) {
        b.u8(1);
        for (wchar_t c : text)
            b.le16(static_cast<uint32_t>(c));
    }
    return b;
}

} // namespace

TEST(Font, DefaultsAndTheirRecord)
{
    ZBFont font;
    EXPECT_EQ(zbText(font.getFaceName()), L"Arial");
    // Starts at 5, the length of "Arial", so the terminator and the whole unused tail must be
    // zero.
    for (int i = 5; i < ZBFont::kFaceNameSize; ++i)
        EXPECT_EQ(font.faceName[i], 0) << i;

    // The non-zero defaults are height -10, weight 400, outPrecision 7, quality 2 and
    // pitchAndFamily 0x22.
    Bytes expected = fixedPart(-10, 0, 0, 0, 400, {0, 0, 0, 0, 7, 0, 2, 0x22});
    nameRecord(expected, L"Arial");
    EXPECT_EQ(recordOf(font), expected.data);
}

TEST(Font, RecordsReadBackEveryField)
{
    ZBFont plain;
    ZBFont varied;
    // The smallest 32-bit value, written as a subtraction because 2147483648 itself does not fit
    // an int.
    varied.height = -2147483647 - 1;
    varied.width = 7;
    varied.escapement = -900;
    varied.orientation = 3600;
    varied.weight = 401;
    varied.italic = 255;
    varied.underline = 1;
    varied.strikeOut = 2;
    varied.charSet = 0x80;
    varied.outPrecision = 3;
    varied.clipPrecision = 0x40;
    varied.quality = 5;
    varied.pitchAndFamily = 0x31;
    setName(varied, L"\x00C9tude \x4E2D"); // characters beyond ASCII, below 0x10000
    ZBFont unnamed;
    setName(unnamed, L"");
    ZBFont longest;
    setName(longest, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"); // 31 characters

    for (ZBFont const* font : {&plain, &varied, &unnamed, &longest}) {
        std::vector<unsigned char> record = recordOf(*font);
        ZBInMemStream in(record.data(), static_cast<int>(record.size()));
        ZBFont back;
        // The target starts with another name and weight. Otherwise a read that skipped them would
        // still pass for the plain font, whose values are the defaults.
        setName(back, L"Something else");
        back.weight = 100;
        ASSERT_TRUE(back.read(in));
        EXPECT_TRUE(in.isOK());
        // The read must stop exactly at the end of its record, so that whatever follows in a
        // stream can be read next.
        EXPECT_EQ(in.tell(), static_cast<int>(record.size()));
        EXPECT_EQ(fieldsOf(back), fieldsOf(*font));
        EXPECT_TRUE(back.isEqual(*font, false));
    }
}

TEST(Font, EmptyFaceNameHasNoMarkerByte)
{
    ZBFont font;
    setName(font, L"");
    Bytes expected = fixedPart(-10, 0, 0, 0, 400, {0, 0, 0, 0, 7, 0, 2, 0x22});
    // The zero length ends the record at 32 + 4 = 36 bytes.
    expected.le32(0);
    EXPECT_EQ(recordOf(font), expected.data);
}

TEST(Font, OnlyVersionOneIsRead)
{
    // The last value has the bytes 00 00 00 01, which a reader with the wrong byte order would
    // take for version 1.
    for (uint32_t version : {0u, 2u, 0xFFFFFFFFu, 0x01000000u}) {
        // Every flag, the height and the weight differ from the defaults, so a field taken before
        // the refusal would show in the comparison. The version is then overwritten byte by byte,
        // as fixedPart writes 1.
        Bytes record = fixedPart(12, 0, 0, 0, 700, {1, 1, 1, 1, 1, 1, 1, 1});
        record.data[0] = static_cast<unsigned char>(version);
        record.data[1] = static_cast<unsigned char>(version >> 8);
        record.data[2] = static_cast<unsigned char>(version >> 16);
        record.data[3] = static_cast<unsigned char>(version >> 24);
        nameRecord(record, L"Other");
        ZBInMemStream in(record.ptr(), record.size());
        ZBFont font;
        ZBFont before;
        EXPECT_FALSE(font.read(in)) << version;
        EXPECT_EQ(fieldsOf(font), fieldsOf(before));
        EXPECT_TRUE(in.isOK()); // the refusal is the result, not a stream error
        // Only the four version bytes are consumed.
        EXPECT_EQ(in.tell(), 4);
    }
}

TEST(Font, NameIsCutToThirtyOneCharactersAndTheLastSlotKept)
{
    struct Case {
        std::wstring stored;
        std::wstring expected;
    } cases[] = {
        {std::wstring(40, L'x'), std::wstring(31, L'x')},
        {L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef", L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"},
        {L"Ab", L"Ab"},
        {L"", L""},
    };
    for (Case const& c : cases) {
        Bytes record = fixedPart(-10, 0, 0, 0, 400, {0, 0, 0, 0, 7, 0, 2, 0x22});
        nameRecord(record, c.stored);
        ZBInMemStream in(record.ptr(), record.size());
        ZBFont font;
        // The read rewrites slots 0 to 30 and leaves slot 31 as it finds it, so a mark placed here
        // must survive.
        font.faceName[31] = L'Z'; // a full array without a terminator
        ASSERT_TRUE(font.read(in));
        EXPECT_EQ(font.faceName[31], L'Z');
        // Built with an explicit length, because a 31-character name has no terminator in front of
        // the marked slot.
        EXPECT_EQ(std::wstring(font.faceName, c.expected.size()), c.expected);
        for (size_t i = c.expected.size(); i < 31; ++i)
            EXPECT_EQ(font.faceName[i], 0) << i; // "Arial" left no trace
        // The name never runs past the array, whatever the last slot holds.
        std::wstring full = c.expected + std::wstring(31 - c.expected.size(), L'\0') + L"Z";
        // With 31 characters stored, the text runs on into slot 31 and comes back with the Z, 32
        // characters long. For "Ab" the zero in slot 2 ends it.
        EXPECT_EQ(zbText(font.getFaceName()), c.expected.size() == 31 ? full : c.expected);
    }
}

TEST(Font, NameInTheUtf8FormOfTheStringRecord)
{
    Bytes record = fixedPart(-10, 0, 0, 0, 400, {0, 0, 0, 0, 7, 0, 2, 0x22});
    // The length counts bytes, not characters: the accented letter takes two, so five characters
    // are stored as 6.
    record.le32(6).u8(0).text("Caf\xC3\xA9!");
    ZBInMemStream in(record.ptr(), record.size());
    ZBFont font;
    ASSERT_TRUE(font.read(in));
    EXPECT_EQ(zbText(font.getFaceName()), L"Caf\x00E9!");
}

TEST(Font, CharactersBeyondSixteenBitsKeepTheirLowBitsWhenWritten)
{
    // The UTF-8 form may carry any character; the written record keeps the
    // low 16 bits of each, so a character whose low bits are 0 ends the name
    // when the record is read back.
    Bytes record = fixedPart(-10, 0, 0, 0, 400, {0, 0, 0, 0, 7, 0, 2, 0x22});
    // F6 80 80 80 decodes to 6 << 18 = 0x180000, so the three characters take 6 bytes. The literal
    // is split before B because B is a hex digit and would otherwise join the escape.
    record.le32(6).u8(0).text("A\xF6\x80\x80\x80" "B");
    ZBInMemStream in(record.ptr(), record.size());
    ZBFont font;
    ASSERT_TRUE(font.read(in));
    EXPECT_EQ(zbText(font.getFaceName()), (std::wstring{L'A', wchar_t(0x180000), L'B'}));

    Bytes expected = fixedPart(-10, 0, 0, 0, 400, {0, 0, 0, 0, 7, 0, 2, 0x22});
    // Of 0x180000 the low 16 bits are 0, so the middle unit is 0 while the length still counts
    // three characters.
    expected.le32(3).u8(1).le16('A').le16(0).le16('B');
    std::vector<unsigned char> written = recordOf(font);
    EXPECT_EQ(written, expected.data);
    ZBInMemStream back(written.data(), static_cast<int>(written.size()));
    ZBFont copy;
    ASSERT_TRUE(copy.read(back));
    EXPECT_EQ(zbText(copy.getFaceName()), L"A");
}

TEST(Font, ShortRecordKeepsWhatDidNotArrive)
{
    ZBFont source;
    source.height = 20;
    source.width = 3;
    source.escapement = 4;
    source.orientation = 5;
    source.weight = 700;
    source.italic = 1;
    source.quality = 9;
    source.pitchAndFamily = 0x11;
    setName(source, L"Source");
    std::vector<unsigned char> whole = recordOf(source);

    ZBFont defaults;
    // The version takes 4 bytes, the next five fields 4 each and the flags 1 each. Thus 7 bytes
    // hold no whole height, 26 bytes give five fields and two flags, and 35 bytes stop inside the
    // name's length. The whole record has 32 + 4 + 1 + 12 = 49 bytes, so the last case lacks half
    // a character.
    struct Case {
        int length;       // bytes of the record offered
        bool result;
        int fieldsTaken;  // leading fields (of fieldsOf's 13) that come from the record
    } cases[] = {
        {0, false, 0},  {3, false, 0}, {4, true, 0},   {7, true, 0},  {8, true, 1},
        {24, true, 5},  {26, true, 7}, {32, true, 13}, {35, true, 13},
        {static_cast<int>(whole.size()) - 1, true, 13},
    };
    for (Case const& c : cases) {
        ZBInMemStream in(whole.data(), c.length);
        ZBFont font;
        EXPECT_EQ(font.read(in), c.result) << c.length;
        std::vector<long long> expected = fieldsOf(defaults);
        std::vector<long long> sourceFields = fieldsOf(source);
        for (int i = 0; i < c.fieldsTaken; ++i)
            expected[i] = sourceFields[i];
        EXPECT_EQ(fieldsOf(font), expected) << c.length; // the name stays "Arial" until it arrives whole
        // From 4 bytes on the read returns true, so a cut record shows in the stream's state and
        // not in the result.
        EXPECT_EQ(in.isOK(), false) << c.length;
    }
}

TEST(Font, FullNames)
{
    // Bold starts above 400 and any non-zero italic counts. The suffixes bring their own leading
    // space, which stays even when the name is empty.
    struct Case {
        int weight;
        int italic;
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {400, 0, L"Arial", L"Arial"},
        {400, 1, L"Arial", L"Arial Italic"},
        {401, 0, L"Arial", L"Arial Bold"},
        {700, 1, L"Arial", L"Arial Bold Italic"},
        {900, 7, L"", L" Bold Italic"},
        {0, 0, L"Times New Roman", L"Times New Roman"},
    };
    for (Case const& c : cases) {
        ZBFont font;
        font.weight = c.weight;
        font.italic = static_cast<uint8_t>(c.italic);
        setName(font, c.name);
        EXPECT_EQ(zbText(font.getFullName()), c.expected);
    }
}

TEST(Font, Equality)
{
    // Ignoring size leaves out more than height and width: the two precisions and the quality are
    // skipped as well. Letter case in the name never counts.
    struct Case {
        const char* what;
        void (*change)(ZBFont&);
        bool equalIgnoringSize;
        bool equalWithSize;
    } cases[] = {
        {"nothing", [](ZBFont&) {}, true, true},
        {"name case", [](ZBFont& f) { setName(f, L"ARIAL"); }, true, true},
        {"height", [](ZBFont& f) { f.height = -20; }, true, false},
        {"width", [](ZBFont& f) { f.width = 5; }, true, false},
        {"outPrecision", [](ZBFont& f) { f.outPrecision = 1; }, true, false},
        {"clipPrecision", [](ZBFont& f) { f.clipPrecision = 1; }, true, false},
        {"quality", [](ZBFont& f) { f.quality = 1; }, true, false},
        {"height and name case", [](ZBFont& f) { f.height = 30; setName(f, L"aRiAl"); }, true, false},
        {"name", [](ZBFont& f) { setName(f, L"Arial Black"); }, false, false},
        {"escapement", [](ZBFont& f) { f.escapement = 1; }, false, false},
        {"orientation", [](ZBFont& f) { f.orientation = 1; }, false, false},
        {"weight", [](ZBFont& f) { f.weight = 401; }, false, false},
        {"italic", [](ZBFont& f) { f.italic = 1; }, false, false},
        {"underline", [](ZBFont& f) { f.underline = 1; }, false, false},
        {"strikeOut", [](ZBFont& f) { f.strikeOut = 1; }, false, false},
        {"charSet", [](ZBFont& f) { f.charSet = 2; }, false, false},
        {"pitchAndFamily", [](ZBFont& f) { f.pitchAndFamily = 0x12; }, false, false},
    };
    for (Case const& c : cases) {
        ZBFont a;
        setName(a, L"arial");
        // A copy of a, so the two differ only by what the case changes.
        ZBFont b = a;
        c.change(b);
        EXPECT_EQ(a.isEqual(b, true), c.equalIgnoringSize) << c.what;
        // The comparison must give the same answer from either side.
        EXPECT_EQ(b.isEqual(a, true), c.equalIgnoringSize) << c.what;
        EXPECT_EQ(a.isEqual(b, false), c.equalWithSize) << c.what;
    }
    ZBFont self;
    EXPECT_TRUE(self.isEqual(self, false));
}

TEST(Font, EqualityStopsAtTheArray)
{
    // Two full arrays without terminators: compared over the 32 slots only.
    ZBFont a;
    ZBFont b;
    wmemset(a.faceName, L'q', ZBFont::kFaceNameSize);
    wmemset(b.faceName, L'Q', ZBFont::kFaceNameSize);
    // The arrays differ in letter case alone. Changing slot 31 afterwards shows that the last slot
    // takes part too.
    EXPECT_TRUE(a.isEqual(b, false));
    b.faceName[31] = L'R';
    EXPECT_FALSE(a.isEqual(b, false));
}

TEST(Font, NoFileDataForEmbedding)
{
    ZBTArray<unsigned char> data;
    // Two bytes are put in first, so the checks below show that the storage is given up and not
    // just the count reset.
    ASSERT_TRUE(data.append(1));
    ASSERT_TRUE(data.append(2));
    EXPECT_FALSE(zbGetFontFileData(ZBFont(), data));
    EXPECT_EQ(data.count, 0);
    EXPECT_EQ(data.capacity, 0);
    EXPECT_EQ(data.data, nullptr);
}

TEST(Font, FontsForAFace)
{
    // The long name has 36 characters and is cut to 31: 26 letters and the digits 0 to 4. An empty
    // name falls back to Arial.
    struct Case {
        const wchar_t* name;
        std::wstring expected;
    } cases[] = {
        {L"", L"Arial"},
        {L"Verdana", L"Verdana"},
        {L"abcdefghijklmnopqrstuvwxyz0123456789", L"abcdefghijklmnopqrstuvwxyz01234"},
    };
    for (Case const& c : cases) {
        ZBTArray<ZBFont*> fonts;
        // What the array held is deleted (the sanitizer sees a leak otherwise).
        ASSERT_TRUE(fonts.append(new ZBFont));
        ASSERT_TRUE(fonts.append(new ZBFont));
        zbGetFontsForFace(ZBStringW(c.name), fonts);
        // The result replaces the two fonts put in before; it is not appended to them.
        ASSERT_EQ(fonts.count, 1);
        ZBFont expected;
        setName(expected, c.expected.c_str());
        EXPECT_EQ(fieldsOf(*fonts.data[0]), fieldsOf(expected));
        zbDestroyTArray(fonts);

        ZBFont filled;
        // Both values differ from the defaults and must be gone afterwards, since the call resets
        // the whole font and not just its name.
        filled.weight = 900;
        filled.underline = 1;
        zbGetFontForFace(ZBStringW(c.name), filled);
        EXPECT_EQ(fieldsOf(filled), fieldsOf(expected));
    }
}
