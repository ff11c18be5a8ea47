#include "io/string_records.h"

#include "base/tarray.h"
#include "base/zbx.h"
#include "io/memory_streams.h"
#include "support/hook_guard.h"
#include "support/stream_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> bytesOf(const ZBOutMemStream& out)
{
    return std::vector<unsigned char>(out.data, out.data + out.size);
}

std::wstring charsOf(const ZBTArray<wchar_t>& chars)
{
    return std::wstring(chars.data ? chars.data : L"", static_cast<size_t>(chars.count));
}

} // namespace

TEST(CharsRecord, RoundTrip)
{
    const wchar_t text[] = {L'a', 0xE9, 0x20AC, 0x1F600, 0};
    ZBOutMemStream out;
    ASSERT_TRUE(zbWriteCharsUTF8(out, text, 4));
    Bytes expected;
    expected.le32(10).text("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(bytesOf(out), expected.data);

    ZBInMemStream in(out.data, out.size);
    ZBTArray<wchar_t> chars;
    ASSERT_TRUE(zbReadCharsUTF8(in, chars));
    EXPECT_EQ(charsOf(chars), std::wstring(text, 4)); // no terminating zero
    EXPECT_TRUE(in.isOK());
}

TEST(CharsRecord, NullAndEmptyBuffers)
{
    ZBOutMemStream out;
    EXPECT_TRUE(zbWriteCharsUTF8(out, nullptr, 5));
    EXPECT_TRUE(zbWriteCharsUTF8(out, L"x", -2));
    EXPECT_TRUE(zbWriteCharsUTF8(out, L"x", 0));
    Bytes expected;
    expected.le32(0xFFFFFFFF).le32(0xFFFFFFFF).le32(0);
    EXPECT_EQ(bytesOf(out), expected.data);

    ZBInMemStream in(out.data, out.size);
    ZBTArray<wchar_t> chars;
    chars.append(L'z');
    EXPECT_FALSE(zbReadCharsUTF8(in, chars)); // the null buffer
    EXPECT_EQ(chars.count, 0);
    EXPECT_EQ(chars.data, nullptr);
    EXPECT_FALSE(zbReadCharsUTF8(in, chars));
    EXPECT_TRUE(zbReadCharsUTF8(in, chars)); // the empty one
    EXPECT_EQ(chars.count, 0);
    EXPECT_TRUE(in.isOK());
    EXPECT_FALSE(zbReadCharsUTF8(in, chars)); // nothing left: no empty record
    EXPECT_EQ(in.getError(), kZBOSNoData);
}

TEST(CharsRecord, RejectedPayloads)
{
    struct Case {
        Bytes record;
        ZBOSError status;
    } cases[] = {
        {Bytes().le32(30).text("only twenty bytes...."), kZBOSMalformed}, // beyond the bytes left
        {Bytes().le32(3).u8(0xE2).u8(0x82), kZBOSMalformed},
        {Bytes().le32(2).u8(0xE2).u8(0x82), kZBOSOk}, // a cut sequence decodes to nothing
    };
    for (Case& c : cases) {
        ZBInMemStream in(c.record.ptr(), c.record.size());
        ZBTArray<wchar_t> chars;
        EXPECT_FALSE(zbReadCharsUTF8(in, chars));
        EXPECT_EQ(chars.count, 0);
        EXPECT_EQ(in.getError(), c.status);
    }
    // A stream that cannot tell runs dry instead.
    TrickleInStream trickle(Bytes().le32(3000).text("short").data);
    ZBTArray<wchar_t> chars;
    EXPECT_FALSE(zbReadCharsUTF8(trickle, chars));
    EXPECT_EQ(trickle.getError(), kZBOSNoData);
    TrickleInStream small(Bytes().le32(30).text("short").data);
    EXPECT_FALSE(zbReadCharsUTF8(small, chars));
    EXPECT_EQ(small.getError(), kZBOSNoData);
}

TEST(CharsRecord, InvalidBytesBecomeQuestionMarks)
{
    Bytes record;
    record.le32(4).text("a\xFF" "b\xC3");
    ZBInMemStream in(record.ptr(), record.size());
    ZBTArray<wchar_t> chars;
    ASSERT_TRUE(zbReadCharsUTF8(in, chars));
    EXPECT_EQ(charsOf(chars), L"a?b"); // the cut last sequence is dropped
}

TEST(CharsRecord, LongTexts)
{
    std::wstring text(3000, 0x20AC);
    ZBOutMemStream out;
    ASSERT_TRUE(zbWriteCharsUTF8(out, text.data(), 3000));
    EXPECT_EQ(out.size, 4 + 9000);
    TrickleInStream in(bytesOf(out));
    ZBTArray<wchar_t> chars;
    ASSERT_TRUE(zbReadCharsUTF8(in, chars));
    EXPECT_EQ(charsOf(chars), text);

    HookGuard guard;
    zbx_malloc_hook = [](size_t) -> void* { return nullptr; };
    ZBOutMemStream target(100000);
    EXPECT_FALSE(zbWriteCharsUTF8(target, text.data(), 3000));
    EXPECT_EQ(target.getError(), kZBOSNoMemory);
    EXPECT_EQ(target.size, 0);
}
