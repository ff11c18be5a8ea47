#include "app/api/batch_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "support/alloc_failure.h"
#include "support/string_probe.h"

namespace {

std::wstring decoded(std::string const& bytes, bool utf8)
{
    ZBStringW text(L"<untouched>");
    unsigned char const* p = reinterpret_cast<unsigned char const*>(bytes.data());
    int n = static_cast<int>(bytes.size());
    bool ok = utf8 ? FCGCommands::decodeUTF8(p, n, text) : FCGCommands::decodePlain(p, n, text);
    return ok ? zbText(text) : L"<failed>";
}

std::string encoded(std::wstring const& text, bool utf8)
{
    ZBTArray<unsigned char> out;
    int n = static_cast<int>(text.size());
    bool ok = utf8 ? FCGCommands::encodeUTF8(text.data(), n, out) : FCGCommands::encodePlain(text.data(), n, out);
    if (!ok)
        return "<failed>";
    return out.count ? std::string(reinterpret_cast<char const*>(out.data), static_cast<size_t>(out.count)) : "";
}

} // namespace

TEST(BatchTextCodec, PlainDecoding)
{
    struct Case {
        std::string bytes;
        std::wstring text;
    } const cases[] = {
        {"", L""},
        {"plain text", L"plain text"},
        // Escapes give a character of their code; the raw UTF-8 of é is é.
        {"%C3%A9", L"\u00C3\u00A9"},
        {"\xC3\xA9", L"\u00E9"},
        {"%e9%E9", L"\u00E9\u00E9"},
        {"@263A@263a", L"\u263A\u263A"},
        {"@FFFF", L"\uFFFF"},
        {"%00x", std::wstring(L"\0x", 2)},
        {"Sales 100%25", L"Sales 100%"},
        {"%%@@", L"%@"},
        // A replaced character is not read again.
        {"%2541", L"%41"},
        {"@@0041", L"@0041"},
        {"%%41", L"%41"},
        // Too short or not hex: unchanged, also at the end.
        {"%4", L"%4"},
        {"%", L"%"},
        {"@12", L"@12"},
        {"@123", L"@123"},
        {"%zz%4g", L"%zz%4g"},
        {"@12G4", L"@12G4"},
        {"a%", L"a%"},
        // Escapes count characters after UTF-8 decoding; digits must be ASCII.
        {"%\xC3\xA9" "1", L"%\u00E91"},
        {"%\xEF\xBC\x91\xEF\xBC\x92", L"%\uFF11\uFF12"},
        // Malformed UTF-8 becomes "?"; a cut last sequence is dropped.
        {"a\xFF" "b", L"a?b"},
        {"\xC0\xAF", L"?"},
        {"\xED\xA0\x80", L"?"},
        {"ab\xE2\x98", L"ab"},
        {"+_20", L"+_20"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(decoded(c.bytes, false), c.text);
    }
}

TEST(BatchTextCodec, Utf8Decoding)
{
    struct Case {
        std::string bytes;
        std::wstring text;
    } const cases[] = {
        {"", L""},
        {"A+B", L"A B"},
        {"_C3_A9", L"\u00E9"},
        {"_c3_a9", L"\u00E9"},
        {"\xC3\xA9", L"\u00E9"},
        {"Sales_20100_25", L"Sales 100%"},
        {"_00", L" "},
        {"_2B", L"+"},
        {"_5F41", L"_41"},
        {"%41@0041", L"%41@0041"},
        // An "_" without two hex digits after it is dropped...
        {"a_zz", L"azz"},
        {"_4z", L"4z"},
        {"a__41", L"aA"},
        // ... and with fewer than two bytes after it, the rest goes too.
        {"a_4", L"a"},
        {"a_", L"a"},
        {"_", L""},
        // The bytes are UTF-8 once decoded.
        {"_E2_98_BA", L"\u263A"},
        {"_F0_9F_98_80", L"\U0001F600"},
        {"_FF", L"?"},
        {"_E2_98", L""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(decoded(c.bytes, true), c.text);
    }
}

TEST(BatchTextCodec, Encoding)
{
    struct Case {
        std::wstring text;
        std::string plain;
        std::string utf8;
    } const cases[] = {
        {L"", "", ""},
        {L"Sales 100%", "Sales 100%25", "Sales_20100_25"},
        {L"a@b", "a%40b", "a_40b"},
        {L"line\nfeed\r", "line%0Afeed%0D", "line_0Afeed_0D"},
        {L"\u00E9", "%E9", "_C3_A9"},
        {L"\U0001F600", "@F600", "_F0_9F_98_80"},
        {L"\u263A", "@263A", "_E2_98_BA"},
        {L"\u0100", "@0100", "_C4_80"},
        {L"~\u007F\u0080\u00FF", "~%7F%80%FF", "_7E_7F_C2_80_C3_BF"},
        {L" !\"#$&'()*+,/:;<=>?[\\]^_`{|}", " !\"#$&'()*+,/:;<=>?[\\]^_`{|}",
         "_20_21_22_23_24_26_27_28_29_2A_2B_2C_2F_3A_3B_3C_3D_3E_3F_5B_5C_5D_5E_5F_60_7B_7C_7D"},
        {L"AZaz09-.", "AZaz09-.", "AZaz09-."},
        {std::wstring(L"\0", 1), "%00", "_00"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.plain));
        EXPECT_EQ(encoded(c.text, false), c.plain);
        EXPECT_EQ(encoded(c.text, true), c.utf8);
    }
}

TEST(BatchTextCodec, EncodingAppends)
{
    ZBTArray<unsigned char> out;
    ASSERT_TRUE(FCGCommands::encodePlain(L"a%", 2, out));
    ASSERT_TRUE(FCGCommands::encodeUTF8(L"a%", 2, out));
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(out.data), static_cast<size_t>(out.count)), "a%25a_25");
}

TEST(BatchTextCodec, RepliesReadBackAsTheyWereSent)
{
    // What one side encodes, the other decodes to the same text: in the
    // plain mode for every character up to U+FFFF, in the UTF-8 mode for
    // every character that UTF-8 carries ("_00" reads back as a space, so
    // the zero character is left out).
    std::wstring const texts[] = {
        L"Sales 100%", L"a@b@@c%%d", L"tab\tand\nlines\r\n", L"\u00E9\u00FF\u0100\u263A\uFFFD", L"+_ %_@",
        L"%41@0041_41",
    };
    for (std::wstring const& text : texts) {
        SCOPED_TRACE(testing::PrintToString(encoded(text, false)));
        EXPECT_EQ(decoded(encoded(text, false), false), text);
        EXPECT_EQ(decoded(encoded(text, true), true), text);
        // A reply never holds a line feed.
        EXPECT_EQ(encoded(text, false).find('\n'), std::string::npos);
        EXPECT_EQ(encoded(text, true).find('\n'), std::string::npos);
    }
    // Above U+FFFF the plain mode keeps the low 16 bits; UTF-8 keeps all.
    EXPECT_EQ(decoded(encoded(L"\U0001F600", false), false), L"\uF600");
    EXPECT_EQ(decoded(encoded(L"\U0001F600", true), true), L"\U0001F600");
}

TEST(BatchTextCodec, WithoutMemoryTheCodecsFailCleanly)
{
    ZBStringW text(L"kept");
    ZBTArray<unsigned char> out;
    unsigned char const bytes[] = {'%', '4', '1', '_', '4', '1'};
    ZBAllocFailure refuse;
    EXPECT_FALSE(FCGCommands::decodePlain(bytes, 6, text));
    EXPECT_FALSE(FCGCommands::decodeUTF8(bytes, 6, text));
    EXPECT_EQ(zbText(text), L"kept");
    EXPECT_FALSE(FCGCommands::encodePlain(L"abc", 3, out));
    EXPECT_FALSE(FCGCommands::encodeUTF8(std::wstring(300, L'\u00E9').c_str(), 300, out));
    EXPECT_EQ(out.count, 0);
}
