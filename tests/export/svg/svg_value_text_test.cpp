// Value texts of the SVG writer: colours, numbers, opacities, transforms,
// fills, fonts, ids and UTF-8 text.
#include <gtest/gtest.h>

#include <string>

#include "export/svg/svg_document.h"
#include "io/memory_streams.h"
#include "io/text_out_stream.h"
#include "support/alloc_failure.h"
#include "export/svg/svg_fixtures.h"

namespace {

// What a writer puts into a text stream over memory.
template <class Write>
std::string streamed(Write write)
{
    // The bytes are read while the text stream still exists, so whatever the writer printed must
    // have reached the memory stream by then.
    ZBOutMemStream out;
    ZBOutASCIIStream text(&out);
    write(&text);
    return bytesOf(out);
}

TEST(SvgValueText, ColorTakesTheShortFormOnlyWhenEveryChannelRepeatsItsDigit)
{
    // A channel repeats its digit when both hex digits match, as in 0x33. One that does not, such
    // as 0xFE, keeps all six digits for the whole colour, because the short form cannot mix.
    struct Case {
        unsigned char r, g, b, a;
        char const* text;
    } const cases[] = {
        {0x33, 0x66, 0xFF, 255, "#36F"},
        {0, 0, 0, 255, "#000"},
        {0x12, 0x34, 0x56, 255, "#123456"},
        {0xFF, 0xFF, 0xFE, 255, "#FFFFFE"},
        {0xAA, 0xBB, 0xCD, 0, "#AABBCD"}, // alpha never shows
        {0x10, 0x11, 0x22, 128, "#101122"},
    };
    for (Case const& c : cases) {
        // The buffer constant has to cover the longest form and its terminator; the returned
        // length leaves the terminator out.
        char buffer[ZSVGColor::kTextSize];
        int n = ZSVGColor(c.r, c.g, c.b, c.a).format(buffer);
        EXPECT_STREQ(c.text, buffer);
        EXPECT_EQ(static_cast<int>(strlen(c.text)), n);
    }
}

TEST(SvgValueText, NumberDropsTheZeroBeforeTheDecimalPoint)
{
    // Numbers carry six significant digits, so 1234567 turns into 1.23457e+06. The zero is dropped
    // behind a minus sign too, while a plain 0 keeps its digit.
    struct Case {
        float value;
        char const* text;
    } const cases[] = {
        {0.05f, ".05"}, {-0.5f, "-.5"}, {1234567.0f, "1.23457e+06"}, {2.0f, "2"},
        {1234.5f, "1234.5"}, {0.0f, "0"}, {-3.25f, "-3.25"}, {0.0000001f, "1e-07"},
    };
    for (Case const& c : cases) {
        char buffer[ZSVGDoc::kNumberSize];
        int n = ZSVGDoc::formatNumber(c.value, buffer);
        EXPECT_STREQ(c.text, buffer) << c.value;
        EXPECT_EQ(static_cast<int>(strlen(c.text)), n);
    }
}

TEST(SvgValueText, OpacityIsRoundedToThousandthsOfTheAlpha)
{
    // The alpha is divided by 255: 1 / 255 is .0039 and prints .004, 254 / 255 is .9961 and prints
    // .996. The nearly clear and the nearly opaque alpha thus stay apart from 0 and 1.
    struct Case {
        unsigned char alpha;
        char const* text;
    } const cases[] = {
        {255, "1"}, {128, ".502"}, {64, ".251"}, {1, ".004"}, {0, "0"}, {254, ".996"},
    };
    for (Case const& c : cases) {
        char buffer[ZSVGDoc::kNumberSize];
        ZSVGDoc::formatOpacity(c.alpha, buffer);
        EXPECT_STREQ(c.text, buffer) << int(c.alpha);
    }
}

TEST(SvgValueText, TransformPicksTheShortestForm)
{
    // Without rotation, a scale of 1 gives translate and a missing translation gives scale;
    // anything that needs both falls back to matrix. A second number is written only when it
    // matters: a y shift other than 0, or a y scale that differs from the x scale. The identity
    // still yields a valid text, translate(0), since leaving the attribute out is up to
    // writeTransform.
    struct Case {
        FGMatrix m;
        char const* text;
    } const cases[] = {
        {svgMatrix(1, 0, 0, 1, 0, 0), "translate(0)"},
        {svgMatrix(0.05f, 0, 0, 0.05f, 0, 0), "scale(.05)"},
        {svgMatrix(2, 0, 0, 3, 0, 0), "scale(2 3)"},
        {svgMatrix(1, 0, 0, 1, 10, 0), "translate(10)"},
        {svgMatrix(1, 0, 0, 1, 10, 20), "translate(10 20)"},
        {svgMatrix(1, 0, 0, 1, 0, 20), "translate(0 20)"},
        {svgMatrix(2, 0, 0, 2, 5, 0), "matrix(2 0 0 2 5 0)"},
        // A translation inside the tolerance counts as none.
        {svgMatrix(2, 0, 0, 2, 0.0004f, 0), "scale(2)"},
        // A rotation term of exactly the tolerance counts as rotation.
        {svgMatrix(1, 0.00001f, 0, 1, 0, 0), "matrix(1 1e-05 0 1 0 0)"},
        {svgMatrix(0, 1, -1, 0, 100, 200), "matrix(0 1 -1 0 100 200)"},
        // Scales close to 1 become 1 inside the text; the form follows the
        // unnormalised comparison of a and d.
        {svgMatrix(1.000001f, 0, 0, 2, 0, 0), "scale(1 2)"},
        {svgMatrix(1.000001f, 0, 0, 0.999999f, 7, 0), "translate(7)"},
    };
    for (Case const& c : cases) {
        char buffer[ZSVGDoc::kTransformSize];
        ZSVGDoc::formatTransform(c.m, buffer);
        EXPECT_STREQ(c.text, buffer);
    }
}

TEST(SvgValueText, TransformAttributeIsLeftOutWithinTheTolerances)
{
    // The second case sits just inside the limits, 0.00001 for the linear terms and 0.001 for the
    // translation. A shift of 0.001 itself is already written.
    struct Case {
        FGMatrix m;
        char const* text;
    } const cases[] = {
        {svgMatrix(1, 0, 0, 1, 0, 0), ""},
        {svgMatrix(1.000009f, 0.000009f, -0.000009f, 0.999991f, 0.0009f, -0.0009f), ""},
        {svgMatrix(1, 0, 0, 1, 0.001f, 0), " transform=\"translate(.001)\""},
        {svgMatrix(0.05f, 0, 0, 0.05f, 0, 0), " transform=\"scale(.05)\""},
    };
    // The expected texts begin with a space, so the attribute can be put directly behind an
    // element name or another attribute.
    for (Case const& c : cases)
        EXPECT_EQ(c.text, streamed([&](ZBOutASCIIStream* s) { ZSVGDoc::writeTransform(s, c.m); }));
}

TEST(SvgValueText, FillAttributesByKind)
{
    // The fill below only points to this gradient, so the gradient has to outlive it. Its id of 63
    // is the first to need two digits and appears as kc10.
    ZSVGGradient gradient;
    gradient.id = 63;
    ZSVGFill none(ZSVGFill::kNone);
    ZSVGFill opaque(ZSVGFill::kColor);
    opaque.color = ZSVGColor(255, 0, 0, 255);
    ZSVGFill clear(ZSVGFill::kColor);
    clear.color = ZSVGColor(255, 0, 0, 0);
    ZSVGFill half(ZSVGFill::kColor);
    half.color = ZSVGColor(0x12, 0x34, 0x56, 128);
    ZSVGFill graded(ZSVGFill::kGradient);
    graded.gradient = &gradient;
    ZSVGFill image(ZSVGFill::kImage);

    // A fill of kind none is written out, whereas a null fill writes nothing and so lets the
    // element inherit from its parent. A clear colour still names its colour next to the opacity
    // of 0.
    struct Case {
        ZSVGFill const* fill;
        char const* text;
    } const cases[] = {
        {&none, " fill=\"none\""},
        {&opaque, " fill=\"#F00\""},
        {&clear, " fill=\"#F00\" fill-opacity=\"0\""},
        {&half, " fill=\"#123456\" fill-opacity=\".502\""},
        {&graded, " fill=\"url(#kc10)\""},
        {&image, ""},
        {nullptr, ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.text, streamed([&](ZBOutASCIIStream* s) { ZSVGDoc::writeFill(s, c.fill); }));
}

TEST(SvgValueText, FontAttributesEscapeTheFaceName)
{
    // Any weight above 400 counts as bold, as 401 shows; normal weight and upright style write no
    // attribute.
    struct Case {
        wchar_t const* face;
        int weight;
        bool italic;
        char const* text;
    } const cases[] = {
        {L"Arial", 700, true, " font-family=\"Arial\" font-style=\"italic\" font-weight=\"bold\""},
        {L"Arial", 400, false, " font-family=\"Arial\""},
        {L"Arial", 401, false, " font-family=\"Arial\" font-weight=\"bold\""},
        // A face name from a style file may hold markup characters.
        {L"A\"&<B>", 400, false, " font-family=\"A&quot;&amp;&lt;B&gt;\""},
        // Characters XML does not allow become the replacement character;
        // tab and line feed stay references, other text becomes UTF-8.
        {L"X\x01Y\xFFFE\xD800", 400, false, " font-family=\"X&#65533;Y&#65533;&#65533;\""},
        {L"a\tb\nc", 400, false, " font-family=\"a&#9;b&#10;c\""},
        {L"Zo\xEB \x6587", 400, false, " font-family=\"Zo\xC3\xAB \xE6\x96\x87\""},
    };
    for (Case const& c : cases) {
        ZBFont font;
        // The copy is not bounded, so a face added to the cases must fit the array together with
        // its terminator.
        wcscpy(font.faceName, c.face);
        font.weight = c.weight;
        font.italic = c.italic;
        EXPECT_EQ(c.text, streamed([&](ZBOutASCIIStream* s) { ZSVGDoc::writeFont(s, font); }));
    }
}

TEST(SvgValueText, FaceNameFillingAllSlotsIsReadToTheEndOfTheArray)
{
    // No slot is left for a terminator, so the reader must stop at the array size. Using a
    // character that needs escaping also makes the text four times as long as the name.
    ZBFont font;
    for (int i = 0; i < ZBFont::kFaceNameSize; ++i)
        font.faceName[i] = L'<';
    std::string expected = " font-family=\"";
    for (int i = 0; i < ZBFont::kFaceNameSize; ++i)
        expected += "&lt;";
    expected += "\"";
    EXPECT_EQ(expected, streamed([&](ZBOutASCIIStream* s) { ZSVGDoc::writeFont(s, font); }));
}

TEST(SvgValueText, FontSizeKeepsItsSign)
{
    // The size is printed as given, with no unit and no clamping of negative values.
    EXPECT_EQ(" font-size=\"240\"", streamed([](ZBOutASCIIStream* s) { ZSVGDoc::writeFontSize(s, 240); }));
    EXPECT_EQ(" font-size=\"-10\"", streamed([](ZBOutASCIIStream* s) { ZSVGDoc::writeFontSize(s, -10); }));
}

TEST(SvgValueText, WideTextIsWrittenAsUtf8InFull)
{
    // The first case checks that empty text succeeds and writes nothing. The third needs a wchar_t
    // of 32 bits, as its second character lies beyond 0xFFFF and takes four bytes in UTF-8.
    struct Case {
        std::wstring text;
        std::string bytes;
    } const cases[] = {
        {L"", ""},
        {L"plain", "plain"},
        {L"\x20AC\x1F600", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
        // Past the 512 bytes that fit on the stack.
        {std::wstring(300, L'\xE9'), [] {
             // Each é takes two bytes, so 300 of them make 600.
             std::string s;
             for (int i = 0; i < 300; ++i)
                 s += "\xC3\xA9";
             return s;
         }()},
    };
    for (Case const& c : cases) {
        ZBOutMemStream out;
        EXPECT_TRUE(ZSVGDoc::writeText(&out, c.text.c_str(), static_cast<int>(c.text.size())));
        EXPECT_EQ(c.bytes, bytesOf(out));
    }
}

TEST(SvgValueText, WideTextWithoutMemoryReportsIt)
{
    // At 600 bytes the converted text is too long for the stack buffer, which forces the
    // allocation that is made to fail. A short text would succeed here.
    std::wstring text(300, L'\xE9');
    ZBOutMemStream out(2048);
    {
        ZBAllocFailure fail;
        EXPECT_FALSE(ZSVGDoc::writeText(&out, text.c_str(), static_cast<int>(text.size())));
    }
    EXPECT_EQ(kZBOSNoMemory, out.getError());
    // A failed conversion leaves no partial text behind.
    EXPECT_EQ(0, out.size);
}

TEST(SvgValueText, IdsCountInBase62FromKc0)
{
    // The number written is the id less one, with the digits 0 to 9, then a to z, then A to Z. So
    // 11 gives 10, which is a, and 3844 gives 3843 = 61 * 62 + 61, which is ZZ. The cases sit on
    // both sides of the points where a digit is added.
    struct Case {
        unsigned id;
        char const* text;
    } const cases[] = {
        {1, "kc0"},
        {10, "kc9"},
        {11, "kca"},
        {37, "kcA"},
        {62, "kcZ"},
        {63, "kc10"},
        {3844, "kcZZ"},
        {3845, "kc100"},
        {14776337, "kc10000"},   // 62^4 + 1
        {916132832, "kcZZZZZ"},  // 62^5
        {916132833, "kc100000"}, // past five digits the text grows instead of breaking
    };
    for (Case const& c : cases) {
        // The buffer must hold the prefix, six digits and the terminator for the largest case.
        char buffer[ZSVGDoc::kIdSize];
        ZSVGDoc::makeId(c.id, buffer);
        EXPECT_STREQ(c.text, buffer) << c.id;
    }
}

} // namespace
