// The SMIL texts of the animated SVG export: times, numbers, and the set,
// animate and animateTransform elements made of the scene's curves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "export/svg/svg_check.h"
#include "export/svg/svg_export_fixtures.h"
#include "scene/attributes.h"
#include "support/alloc_failure.h"
#include "support/refuse_one_alloc.h"

namespace {

// Keys are made by setting the current value and storing it at a time, so afterwards the value is
// that of the last key. A failed ASSERT leaves only this helper, not the calling test.
void keys(FGAReal& a, std::vector<std::pair<float, float> > const& timesAndValues, bool step = false)
{
    a.step = step;
    for (auto const& k : timesAndValues) {
        a.value = k.second;
        ASSERT_TRUE(a.setKey(k.first));
    }
}

void keys(FGABool& a, std::vector<std::pair<float, bool> > const& timesAndValues)
{
    for (auto const& k : timesAndValues) {
        a.value = k.second;
        ASSERT_TRUE(a.setKey(k.first));
    }
}

// The values="..." list of an element text, split at ';'.
std::vector<std::string> valuesOf(std::string const& text)
{
    // Stays empty when there is no values attribute. An empty list, by contrast, gives one empty
    // string, since n semicolons always make n + 1 entries.
    std::vector<std::string> values;
    size_t at = text.find("values=\"");
    if (at == std::string::npos)
        return values;
    // The length of values=" up to and including the quote.
    at += 8;
    size_t end = text.find('"', at);
    std::string list = text.substr(at, end - at);
    size_t from = 0;
    for (;;) {
        size_t semi = list.find(';', from);
        values.push_back(list.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
        if (semi == std::string::npos)
            return values;
        from = semi + 1;
    }
}

std::string attributeOf(std::string const& text, std::string const& name)
{
    // The leading space keeps a name from matching the end of a longer one. The 3 added below
    // covers that space, the equals sign and the quote.
    size_t at = text.find(" " + name + "=\"");
    if (at == std::string::npos)
        return "<none>";
    at += name.size() + 3;
    return text.substr(at, text.find('"', at) - at);
}

// A fade that eases in and out: a spline curve of three keys.
void easedFade(FGAReal& a)
{
    keys(a, {{0.0f, 0.0f}, {0.5f, 0.3f}, {1.25f, 1.0f}});
}

// Covers times before the first key and after the last, all three keys of the eased fade, and
// points between them.
float const kReadTimes[] = {-1.0f, 0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 1.0f, 1.25f, 2.0f};

TEST(SvgCurveReader, ReadsTheCurvesOwnValuesAndLeavesItAsItWas)
{
    FGAReal fade;
    easedFade(fade);
    FGFCurveReal* curve = fade.curve;
    // A curve just given its keys is dirty and has no spans. That is the state in which the reader
    // works on a copy, so the test means nothing without it.
    ASSERT_TRUE(curve && curve->dirty && curve->spanCount == 0);
    std::vector<float> read;
    {
        FCSVGCurveReader reader(curve);
        EXPECT_TRUE(reader.readsCopy());
        for (float t : kReadTimes)
            read.push_back(reader.valueAt(t));
    }
    // Nothing was made on the scene's curve.
    EXPECT_TRUE(curve->dirty);
    // These checks must come before getValueAt below, which makes the spans on the curve itself
    // and clears dirty.
    EXPECT_EQ(0, curve->spanCount);
    EXPECT_EQ(nullptr, curve->spans);
    // Compared for exact equality, so the copy has to go through the same arithmetic as the curve.
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(curve->getValueAt(kReadTimes[i]), read[i]) << kReadTimes[i];
    // A curve with its spans made is read itself.
    ASSERT_FALSE(curve->dirty);
    FCSVGCurveReader again(curve);
    EXPECT_FALSE(again.readsCopy());
    EXPECT_EQ(read[5], again.valueAt(kReadTimes[5]));
    // One key, a step curve and no curve need no copy.
    FGAReal one;
    keys(one, {{1.0f, 0.5f}});
    FGAReal steps;
    keys(steps, {{0.0f, 0.0f}, {1.0f, 1.0f}}, true);
    // The null entry stands for a property that is not animated; the reader gives 0 for it.
    for (FGFCurveReal* c : {one.curve, steps.curve, static_cast<FGFCurveReal*>(nullptr)}) {
        FCSVGCurveReader reader(c);
        EXPECT_FALSE(reader.readsCopy());
        EXPECT_EQ(c ? c->getValueAt(0.5f) : 0.0f, reader.valueAt(0.5f));
    }
}

TEST(SvgCurveReader, WithoutMemoryTheCurveItselfIsRead)
{
    FGAReal reference;
    easedFade(reference);
    // Read from a separate curve while memory is available, so the expected values owe nothing to
    // the refusals.
    std::vector<float> expected;
    for (float t : kReadTimes)
        expected.push_back(reference.curve->getValueAt(t));
    ZBRefuseOneAlloc refusing;
    // Runs the same reads with a different allocation refused each time and returns how many were
    // counted. One refusal may cost the copy, but the curve itself can still be read, so values
    // and completeness must not change.
    zbRefuseEachAllocation(1000, [&](long refused) {
        FGAReal fade;
        easedFade(fade);
        // Restarted only after the curve has its keys, so that the refusal falls into the reader's
        // work and not into the setup.
        ZBRefuseOneAlloc::restart(refused);
        std::vector<float> read;
        bool complete;
        {
            FCSVGCurveReader reader(fade.curve);
            for (float t : kReadTimes)
                read.push_back(reader.valueAt(t));
            complete = reader.isComplete();
        }
        // The count is taken and refusing switched off before the expectations, whose own
        // allocations must neither be counted nor refused.
        long calls = ZBRefuseOneAlloc::calls();
        ZBRefuseOneAlloc::restart(0);
        EXPECT_EQ(expected, read) << "refused " << refused;
        EXPECT_TRUE(complete) << "refused " << refused;
        return calls;
    });
}

TEST(SvgCurveReader, AValueLostForWantOfMemoryIsReported)
{
    FGAReal fade;
    easedFade(fade);
    // Unlike the single refusal above, memory stays unavailable, so reading the curve itself does
    // not help either.
    ZBAllocFailure fail;
    FCSVGCurveReader reader(fade.curve);
    // Making the reader loses nothing yet. Only a value that could not be computed turns
    // isComplete() false.
    EXPECT_TRUE(reader.isComplete());
    reader.valueAt(0.5f);
    EXPECT_FALSE(reader.isComplete());
}

TEST(SvgAnimationText, TimeText)
{
    // Whole seconds are written with "s", other times in milliseconds, and a time that comes to no
    // milliseconds as a bare 0, as does NAN. 2500000.25 s is 2500000250 ms, but floats of that
    // size are 256 apart, so the nearest one, 2500000256, is printed.
    struct Case {
        float seconds;
        char const* text;
    } const cases[] = {
        {1.0f, "1s"},        {0.001f, "1ms"},    {0.0004f, "0"},         {0.25f, "250ms"},      {2.0f, "2s"},
        {1.5f, "1500ms"},    {0.0f, "0"},        {5e6f, "5000000s"},     {2.5e6f, "2500000s"},
        {NAN, "0"},
        // Milliseconds beyond 32 bits, as single precision holds them.
        {2500000.25f, "2500000256ms"},
    };
    for (Case const& c : cases) {
        char text[FCSVGExport::kTimeTextSize];
        int n = FCSVGExport::formatTime(c.seconds, text);
        EXPECT_STREQ(c.text, text) << c.seconds;
        // The returned length leaves out the terminator.
        EXPECT_EQ(static_cast<int>(strlen(c.text)), n);
    }
}

TEST(SvgAnimationText, NumberText)
{
    // Numbers are rounded to the given decimals and lose trailing zeros, the zero before the
    // point, and the minus of a result that rounds to zero: -0.04 at one decimal is "0", -12.26 is
    // "-12.3". For -3e38 no text is listed, because only its length matters: a sign and 39 digits
    // must fit the buffer.
    struct Case {
        float v;
        int decimals;
        char const* text;
    } const cases[] = {
        {0.0f, 1, "0"},     {90.0f, 1, "90"},      {12.5f, 2, "12.5"}, {0.5f, 1, ".5"},   {-0.5f, 1, "-.5"},
        {0.04f, 1, "0"},    {-0.04f, 1, "0"},      {-12.26f, 1, "-12.3"}, {100.0f, 3, "100"}, {-3e38f, 1, nullptr},
    };
    for (Case const& c : cases) {
        char text[FCSVGExport::kNumberTextSize];
        int n = FCSVGExport::formatAnimationNumber(c.v, c.decimals, text);
        if (c.text) {
            EXPECT_STREQ(c.text, text) << c.v;
        }
        EXPECT_EQ(static_cast<int>(strlen(text)), n);
        // Strictly less, because the terminator needs a place as well.
        EXPECT_LT(n, FCSVGExport::kNumberTextSize);
    }
}

TEST(SvgAnimationText, VisibilitySets)
{
    // Each key yields one set element lasting until the next key; the last gets one second and is
    // frozen. Time before 0 is cut off: keys at -1 and 1.5 give a first element from 0 lasting
    // 1500ms, not 2500ms. A single key changes nothing and gives no element.
    struct Case {
        std::vector<std::pair<float, bool> > keys;
        std::vector<std::string> lines;
    } const cases[] = {
        {{{1.0f, true}}, {}},
        {{{0.0f, false}, {2.0f, true}},
         {"<set attributeName=\"visibility\" to=\"hidden\" begin=\"0\" dur=\"2s\"/>",
          "<set attributeName=\"visibility\" to=\"visible\" begin=\"2s\" dur=\"1s\" fill=\"freeze\"/>"}},
        {{{-1.0f, false}, {1.5f, true}},
         {"<set attributeName=\"visibility\" to=\"hidden\" begin=\"0\" dur=\"1500ms\"/>",
          "<set attributeName=\"visibility\" to=\"visible\" begin=\"1500ms\" dur=\"1s\" fill=\"freeze\"/>"}},
        // A key whose successor lies at or before time 0 gives no element.
        {{{-2.0f, false}, {-1.0f, true}, {1.0f, false}},
         {"<set attributeName=\"visibility\" to=\"visible\" begin=\"0\" dur=\"1s\"/>",
          "<set attributeName=\"visibility\" to=\"hidden\" begin=\"1s\" dur=\"1s\" fill=\"freeze\"/>"}},
    };
    FCSVGExport exporter;
    for (Case const& c : cases) {
        FGABool visible;
        keys(visible, c.keys);
        // A new group for each case, since the exporter appends its elements to the group's lines.
        ZSVGGroup group;
        exporter.visibilityAnimation(&group, visible);
        std::vector<std::string> lines;
        for (int i = 0; i < group.lines.Count(); ++i)
            lines.push_back(group.lines[i].getChars());
        EXPECT_EQ(c.lines, lines);
    }
}

TEST(SvgAnimationText, OpacityTexts)
{
    FCSVGExport exporter;

    FGAReal ramp;
    std::vector<std::pair<float, float> > eleven;
    // Eleven keys from 0.5 s to 1.5 s, yet the text has five values: the curve is sampled evenly
    // over its span and the keys are not copied. Values are rounded to 255ths, so 0.25 becomes
    // 64/255 = .251, 0.5 becomes 128/255 = .502 and 0.75 becomes 191/255 = .749.
    for (int i = 0; i <= 10; ++i)
        eleven.push_back({0.5f + 0.1f * static_cast<float>(i), 0.1f * static_cast<float>(i)});
    keys(ramp, eleven);
    std::string text = exporter.realAnimation(ramp, "opacity").getChars();
    EXPECT_EQ("<animate attributeName=\"opacity\" begin=\"500ms\" dur=\"1s\" fill=\"freeze\" values=\"0;.251;.502;.749;1\"/>",
              text);

    // Values beyond 0 and 1 are held to them.
    FGAReal over;
    keys(over, {{0.0f, -0.5f}, {0.2f, 0.5f}, {0.4f, 1.5f}}, true);
    EXPECT_EQ((std::vector<std::string>{"0", "1"}), valuesOf(exporter.realAnimation(over, "opacity").getChars()));

    // A short span still has its two ends.
    FGAReal brief;
    // At the rate of the ramp above, 0.05 s would not even fill one sample. Two is the least, or
    // the animation would have no end value.
    keys(brief, {{1.0f, 0.0f}, {1.02f, 0.5f}, {1.05f, 1.0f}});
    std::string shortText = exporter.realAnimation(brief, "opacity").getChars();
    EXPECT_EQ((std::vector<std::string>{"0", "1"}), valuesOf(shortText));
    EXPECT_EQ("50ms", attributeOf(shortText, "dur"));

    // opacityAnimation puts fill after values, where realAnimation has it before. The whole text
    // is compared, so a change of attribute order fails here.
    FGAReal two;
    keys(two, {{0.25f, 0.0f}, {1.25f, 0.5f}});
    EXPECT_STREQ("<animate attributeName=\"opacity\" begin=\"250ms\" dur=\"1s\" values=\"0;.502\" fill=\"freeze\"/>",
                 exporter.opacityAnimation(two).getChars());

    // Neither a single key nor a constant has a span to animate. The result is an empty string,
    // which callers must expect.
    FGAReal single;
    keys(single, {{1.0f, 0.5f}});
    EXPECT_TRUE(exporter.realAnimation(single, "opacity").isEmpty());
    FGAReal none(0.5f);
    EXPECT_TRUE(exporter.realAnimation(none, "opacity").isEmpty());
    EXPECT_TRUE(exporter.opacityAnimation(none).isEmpty());
}

TEST(SvgAnimationText, RotationInDegrees)
{
    FCSVGExport exporter;
    FGAReal rotation;
    // The key is half pi as a float, in radians, and must come out as 90 degrees. One second gives
    // ten samples here, twice as many as for opacity.
    keys(rotation, {{0.0f, 0.0f}, {1.0f, 1.5707963705062866f}});
    std::string text = exporter.rotateAnimation(rotation).getChars();
    EXPECT_EQ(0u, text.find("<animateTransform attributeName=\"transform\" type=\"rotate\" begin=\"0\" dur=\"1s\""
                            " fill=\"freeze\" values=\""));
    std::vector<std::string> values = valuesOf(text);
    ASSERT_EQ(10u, values.size());
    EXPECT_EQ("0", values.front());
    EXPECT_EQ("90", values.back());
    for (std::string const& v : values) {
        size_t point = v.find('.');
        // Either no point or exactly one digit after it.
        EXPECT_TRUE(point == std::string::npos || point + 2 == v.size()) << v;
        // Also rules out exponents, which printing a tiny sample could bring in.
        EXPECT_EQ(std::string::npos, v.find_first_not_of("-.0123456789")) << v;
    }

    // A sample that prints as -0.0 is written 0.
    FGAReal tiny;
    // Dividing by the degrees in a radian makes these -0.04 and 0.04 degrees. Both round to zero
    // at one decimal, the first with a minus sign that has to go.
    keys(tiny, {{0.0f, -0.04f / 57.2957763671875f}, {0.1f, 0.04f / 57.2957763671875f}}, true);
    EXPECT_EQ((std::vector<std::string>{"0", "0"}), valuesOf(exporter.rotateAnimation(tiny).getChars()));
}

TEST(SvgAnimationText, VectorTexts)
{
    FCSVGExport exporter;
    FGAVector2 position;
    // The fractions show how whole numbers are made: -5.9 must give -5, cut toward zero, where
    // rounding would give -6. Negating then swaps the signs without changing the digits.
    position.value = ZBVector2T<float>(100.7f, 5.0f);
    ASSERT_TRUE(position.setKey(0.0f));
    position.value = ZBVector2T<float>(-100.7f, -5.9f);
    ASSERT_TRUE(position.setKey(1.0f));
    struct Case {
        bool negate;
        char const* first;
        char const* last;
    } const cases[] = {
        {false, "100,5", "-100,-5"},
        {true, "-100,-5", "100,5"},
    };
    for (Case const& c : cases) {
        std::string text = exporter.vectorAnimation(position, "translate", true, c.negate).getChars();
        EXPECT_EQ(0u, text.find("<animateTransform attributeName=\"transform\" type=\"translate\" begin=\"0\""
                                " dur=\"1s\" fill=\"freeze\" values=\""));
        std::vector<std::string> values = valuesOf(text);
        // Five samples for one second, the same rate as for opacity.
        ASSERT_EQ(5u, values.size());
        EXPECT_EQ(c.first, values.front());
        EXPECT_EQ(c.last, values.back());
    }

    FGAVector2 scale;
    scale.value = ZBVector2T<float>(0.5f, 0.25f);
    ASSERT_TRUE(scale.setKey(1.0f));
    scale.value = ZBVector2T<float>(2.0f, 1.0f / 3.0f);
    ASSERT_TRUE(scale.setKey(1.4f));
    std::vector<std::string> values = valuesOf(exporter.vectorAnimation(scale, "scale", false, false).getChars());
    // With whole numbers off, up to four decimals are kept and 1/3 becomes 0.3333. The zero before
    // the point stays here, unlike in the opacity texts. A span of 0.4 s gives two samples.
    EXPECT_EQ((std::vector<std::string>{"0.5,0.25", "2,0.3333"}), values);

    // Without an x curve the y curve gives the span; the constant x stays.
    FGAVector2 upward;
    upward.value = ZBVector2T<float>(30.0f, 0.0f);
    // The curve is put in place by hand because setKey on the vector would give x a curve too.
    // Slot 1 belongs to y, and curveCount has to be set to match.
    upward.curves[1] = new FGFCurveKB();
    ASSERT_TRUE(upward.curves[1]);
    upward.curveCount = 1;
    ASSERT_TRUE(upward.curves[1]->setKeyAt(2.0f, 0.0f));
    ASSERT_TRUE(upward.curves[1]->setKeyAt(2.5f, 400.0f));
    std::string text = exporter.vectorAnimation(upward, "translate", true, false).getChars();
    EXPECT_EQ("2s", attributeOf(text, "begin"));
    EXPECT_EQ("500ms", attributeOf(text, "dur"));
    values = valuesOf(text);
    // Half a second gives three samples, each repeating the constant x of 30.
    ASSERT_EQ(3u, values.size());
    EXPECT_EQ("30,0", values.front());
    EXPECT_EQ("30,400", values.back());

    FGAVector2 still;
    EXPECT_TRUE(exporter.vectorAnimation(still, "translate", true, false).isEmpty());
}

TEST(SvgAnimationText, MorphTiming)
{
    FCSVGExport exporter;
    // The ratio goes from 0 at 0.5 s to 1 at 2.5 s for the first node, hence a begin of 500ms and
    // a duration of 2s. The power curve adds a key spline. The flat node has a span but equal
    // ends, so there is nothing to animate and the text is empty, as for a node never animated.
    FGNode two, eleven, flat;
    two.animateRatio(0.5f, 0.0f, 2.5f, 1.0f);
    eleven.animateRatioPow(0.0f, 0.0f, 1.0f, 1.0f, 2.0f);
    flat.animateRatio(0.0f, 0.5f, 1.0f, 0.5f);
    EXPECT_STREQ("begin=\"500ms\" dur=\"2s\" fill=\"freeze\"", exporter.morphTiming(two.ratio).getChars());
    EXPECT_STREQ("begin=\"0\" dur=\"1s\" fill=\"freeze\" keySplines=\".4 0 .68 .06\" keyTimes=\"0;1\""
                 " calcMode=\"spline\"",
                 exporter.morphTiming(eleven.ratio).getChars());
    EXPECT_TRUE(exporter.morphTiming(flat.ratio).isEmpty());
    FGNode still;
    EXPECT_TRUE(exporter.morphTiming(still.ratio).isEmpty());
}

TEST(SvgAnimationText, LongSpansAreSampledAtMostAThousandTimes)
{
    // Times and counts come from style values that nothing bounds.
    FCSVGExport exporter;
    FGAReal alpha;
    // Two million seconds at five samples a second would make ten million values. The limit lowers
    // the count but leaves begin and dur as they are.
    keys(alpha, {{3e6f, 0.0f}, {3e6f + 1e6f, 0.5f}, {3e6f + 2e6f, 1.0f}}, true);
    std::string text = exporter.realAnimation(alpha, "opacity").getChars();
    EXPECT_EQ("3000000s", attributeOf(text, "begin"));
    EXPECT_EQ("2000000s", attributeOf(text, "dur"));
    EXPECT_EQ(1000u, valuesOf(text).size());
    FGAReal rotation;
    // At ten samples a second this span asks for 1e10 values, more than a 32-bit int can hold, so
    // the limit has to apply before the count becomes an int.
    keys(rotation, {{0.0f, 0.0f}, {1e9f, 1.0f}}, true);
    EXPECT_EQ(1000u, valuesOf(exporter.rotateAnimation(rotation).getChars()).size());
}

// The texts above, placed in a document as the animated export places them,
// make a document that parses and renders.
TEST(SvgAnimationText, TextsInADocument)
{
    FCSVGExport exporter;
    ZBOutMemStream out;
    // The document is reached through the exporter only after open, and close comes before the
    // bytes are checked.
    exporter.open(&out);
    exporter.doc->setSize(50, 50);
    // Handed to the root by addElement, as the inner group is to this one; the test deletes
    // neither.
    ZSVGGroup* g = new ZSVGGroup();
    ASSERT_TRUE(exporter.doc->getRoot()->addElement(g));
    FGABool visible;
    keys(visible, {{-1.0f, false}, {1.5f, true}});
    exporter.visibilityAnimation(g, visible);
    FGAReal alpha;
    keys(alpha, {{0.0f, 0.0f}, {0.5f, 0.3f}, {1.0f, 1.0f}});
    g->lines.Add(exporter.realAnimation(alpha, "opacity"));
    FGAReal rotation;
    keys(rotation, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    g->markup.assign(exporter.rotateAnimation(rotation));
    FGAVector2 scale;
    // Starting at scale 0 puts a transform that cannot be inverted into the document, which still
    // has to pass the check.
    scale.value = ZBVector2T<float>(0.0f, 0.0f);
    ASSERT_TRUE(scale.setKey(0.0f));
    scale.value = ZBVector2T<float>(1.0f, 1.0f);
    ASSERT_TRUE(scale.setKey(1.0f));
    ZSVGGroup* inner = new ZSVGGroup();
    ASSERT_TRUE(g->addElement(inner));
    inner->markup.assign(exporter.vectorAnimation(scale, "scale", false, false));
    ASSERT_TRUE(exporter.close());
    SvgChecked checked = svgCheck(bytesOf(out));
    EXPECT_EQ("ok", checked.problems);
    // Two set elements for visibility, one animate for opacity, and one animateTransform each for
    // rotation and scale.
    EXPECT_EQ(5, checked.smil);
}

} // namespace
