/*
 * Checks a value style as a whole: how it is stored, copied and compared, and how calls that take
 * a plot type find the member that draws it. A value style holds one member for each way of
 * drawing a value, plus a marker, and keeps all of them up to date whatever the current type is.
 * Many expected numbers therefore come from the default style, with its dark red fills and line
 * (E0 00 00), yellow marker and black outlines. The tables run each row on a new style, or on a
 * pair when comparing, so rows do not affect each other.
 */
#include "chart/styles/value_style.h"

#include <gtest/gtest.h>

#include <vector>

#include "chart/styles/color_xform.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/style_records.h"

namespace {

const FCColor kRed(255, 0, 0, 255);

// A stand-in owner: the value style only keeps the pointer.
FCPlotAreaStyle* fakeOwner(int& slot)
{
    // The result serves only as an identity to compare. There is an int behind it, so following
    // the pointer as a plot area would be undefined behaviour.
    return reinterpret_cast<FCPlotAreaStyle*>(&slot);
}

} // namespace

TEST(FCValueStyle, DefaultsAndRecord)
{
    int slot = 0;
    FCValueStyle s(fakeOwner(slot));
    EXPECT_EQ(s.owner, fakeOwner(slot));
    // The record is a 32-bit 1 followed by the members in this fixed order. The owner is not part
    // of it, although this style has one.
    EXPECT_EQ(recordOf(s), cat({le32(1), recordOf(s.frame), recordOf(s.line), recordOf(s.area), recordOf(s.bubble),
                                recordOf(s.pie), recordOf(s.marker)}));

    // One field is changed in each of the six members, so a member skipped in writing or reading
    // would come back with its default and fail the comparison below.
    FCValueStyle changed;
    changed.frame.allSides = false;
    changed.line.dashKind = 5;
    changed.area.fill.type = kFCFillNone;
    changed.bubble.line.width = 3;
    changed.pie.explodePercent = 12;
    changed.marker.kind = kFCMarkerStar;
    FCValueStyle back;
    int used = 0;
    EXPECT_EQ(readRecord(back, recordOf(changed), &used), kZBOSOk);
    // The reader must report having used the whole record, since a caller reading several in a row
    // would go on from that count.
    EXPECT_EQ(used, int(recordOf(changed).size()));
    EXPECT_TRUE(back.isEqual(changed));
    // The read style must also differ from the default one; otherwise a comparison that finds
    // everything equal would pass.
    EXPECT_FALSE(back.isEqual(s));

    RecordBytes wrong = recordOf(changed);
    // A leading number other than 1 is refused as malformed, and the target must still equal a
    // default style afterwards. The style it is compared with has an owner and the target has
    // none, so this also shows that the owner does not count for equality.
    wrong[0] = 2;
    FCValueStyle target;
    EXPECT_EQ(readRecord(target, wrong), kZBOSMalformed);
    EXPECT_TRUE(target.isEqual(s));
}

TEST(FCValueStyle, CopiesKeepTheOwner)
{
    int a = 0, b = 0;
    FCValueStyle source(fakeOwner(a));
    source.pie.explodePercent = 30;
    source.line.dashKind = 2;
    FCValueStyle target(fakeOwner(b));
    // Assignment takes over the members but leaves the target with its own owner, whereas the copy
    // constructor below also takes the owner of its source.
    target = source;
    EXPECT_EQ(target.owner, fakeOwner(b));
    EXPECT_TRUE(target.isEqual(source));
    FCValueStyle copy(source);
    EXPECT_EQ(copy.owner, fakeOwner(a));
    EXPECT_TRUE(copy.isEqual(source));

    FCValueStyle look;
    // The second argument decides whether the pie's explode percentage is copied: with 0 the
    // target keeps its own 0, with 1 it takes the 30.
    look.copyStyle(source, 0);
    EXPECT_EQ(look.pie.explodePercent, 0);
    EXPECT_EQ(look.line.dashKind, 0); // the line's look copy keeps its dashes
    look.copyStyle(source, 1);
    EXPECT_EQ(look.pie.explodePercent, 30);
}

TEST(FCValueStyle, IsEqualLooksAtEveryMember)
{
    // Each row changes a single field in one member, so a result of 0 can only come from that
    // member being compared.
    struct Case {
        char const* name;
        void (*change)(FCValueStyle&);
    } const cases[] = {
        {"frame", [](FCValueStyle& s) { s.frame.fill.color.red = 1; }},
        {"line", [](FCValueStyle& s) { s.line.arrowHead = true; }},
        {"area", [](FCValueStyle& s) { s.area.line.width = 1; }},
        {"bubble", [](FCValueStyle& s) { s.bubble.fill.type = kFCFillNone; }},
        {"pie", [](FCValueStyle& s) { s.pie.outlineMode = 1; }},
        {"marker", [](FCValueStyle& s) { s.marker.size = 1; }},
    };
    for (Case const& c : cases) {
        FCValueStyle a, b;
        c.change(b);
        EXPECT_EQ(a.isEqual(b), 0) << c.name;
    }
    FCValueStyle a, b;
    // The restyle flag marks work still to be done and is no part of the look, so two styles that
    // differ only in it are equal.
    b.marker.restyle = true;
    EXPECT_EQ(a.isEqual(b), 1);
}

TEST(FCValueStyle, MembersByPlotType)
{
    // The table holds addresses inside this very style, so the getters must return the members
    // themselves, not copies. Columns and bars have no single line because the frame has separate
    // borders, and lines have no fill. A type outside 1 to 7 gives null for both.
    FCValueStyle s;
    struct Case {
        int type;
        FCFillStyle* fill;
        FCLineStyle* line;
    } const cases[] = {
        {0, nullptr, nullptr},
        {kFCPlotColumn, &s.frame.fill, nullptr},
        {kFCPlotLine, nullptr, &s.line.line},
        {kFCPlotPie, &s.pie.fill, &s.pie.line},
        {kFCPlotBar, &s.frame.fill, nullptr},
        {kFCPlotXY, nullptr, &s.line.line},
        {kFCPlotArea, &s.area.fill, &s.area.line},
        {kFCPlotBubble, &s.bubble.fill, &s.bubble.line},
        {8, nullptr, nullptr},
        {-1, nullptr, nullptr},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(s.getFill(c.type), c.fill) << c.type;
        EXPECT_EQ(s.getLine(c.type), c.line) << c.type;
    }
}

TEST(FCValueStyle, EffectOfTheMemberDrawn)
{
    // An effect counts as drawn only when it is set and its member also shows something, be it a
    // fill or a line.
    struct Case {
        char const* name;
        int type;
        void (*setup)(FCValueStyle&);
        bool drawn;
    };
    using V = FCValueStyle;
    Case const cases[] = {
        {"column with shadow", kFCPlotColumn, [](V& s) { s.frame.effect.setShadow(FCColor(), 1, 2, 3); }, true},
        {"bar without fill, border 2 of four", kFCPlotBar,
         [](V& s) {
             s.frame.effect.setGlow(FCColor(), 4);
             s.frame.fill.type = kFCFillNone;
             // With allSides off each border counts for itself, so a single visible one, here the
             // third, is enough to carry the glow.
             s.frame.allSides = false;
             for (FCLineStyle2& b : s.frame.borders)
                 b.fill.type = kFCFillNone;
             s.frame.borders[2].fill.type = kFCFillSolid;
         },
         true},
        {"column that shows nothing", kFCPlotColumn,
         [](V& s) {
             // The shadow stays set while fill and border are hidden, so a false result comes from
             // the hidden member and not from the effect.
             s.frame.effect.setShadow(FCColor(), 1, 2, 3);
             s.frame.fill.type = kFCFillNone;
             s.frame.borders[0].width = 0; // with all sides only border 0 counts
         },
         false},
        {"column without effect", kFCPlotColumn, [](V&) {}, false},
        {"line with glow", kFCPlotLine, [](V& s) { s.line.effect.setGlow(FCColor(), 4); }, true},
        {"hidden line with glow", kFCPlotXY,
         [](V& s) {
             s.line.effect.setGlow(FCColor(), 4);
             // The line's kind still says visible; a width of 0 alone is enough to hide it.
             s.line.line.width = 0;
         },
         false},
        {"pie outline only", kFCPlotPie,
         [](V& s) {
             s.pie.effect.setGlow(FCColor(), 4);
             // The outline is left at its default and is visible by itself, which is enough for
             // the effect.
             s.pie.fill.type = kFCFillNone;
         },
         true},
        {"area hidden", kFCPlotArea,
         [](V& s) {
             s.area.effect.setGlow(FCColor(), 4);
             s.area.setNone();
             // The glow is put back after setNone, so the row tests a hidden area with an effect,
             // whatever setNone does to the effect.
             s.area.effect.kind = kFCEffectGlow;
         },
         false},
        {"bubble fill only", kFCPlotBubble,
         [](V& s) {
             s.bubble.effect.setShadow2(FCColor(), 4, 5, 6);
             s.bubble.line.kind = 0;
         },
         true},
    };
    for (Case const& c : cases) {
        FCValueStyle s;
        c.setup(s);
        // The flag starts as the opposite of the expected result, so a call that forgot to write
        // it would fail.
        bool drawn = !c.drawn;
        int32_t* distance = nullptr;
        int32_t* size = nullptr;
        s.getEffect(c.type, &drawn, &distance, &size);
        EXPECT_EQ(drawn, c.drawn) << c.name;
        if (!c.drawn) {
            // When nothing is drawn there are no effect fields to hand out, and the pointer must
            // be null.
            EXPECT_EQ(distance, nullptr) << c.name;
            continue;
        }
        FCEffectStyle* effect = c.type == kFCPlotColumn || c.type == kFCPlotBar ? &s.frame.effect
                                : c.type == kFCPlotLine || c.type == kFCPlotXY  ? &s.line.effect
                                : c.type == kFCPlotPie                          ? &s.pie.effect
                                : c.type == kFCPlotArea                         ? &s.area.effect
                                                                                : &s.bubble.effect;
        // The pointers must lead to the effect's own fields, so that a caller writing through them
        // changes the style itself.
        EXPECT_EQ(distance, &effect->distance) << c.name;
        EXPECT_EQ(size, &effect->size) << c.name;
    }
    // Types outside 1-7 leave the flag as it was.
    for (int type : {0, 8}) {
        FCValueStyle s;
        // Both starting values are tried, since with one alone a call that wrote that same value
        // would go unnoticed.
        for (bool before : {false, true}) {
            bool drawn = before;
            s.getEffect(type, &drawn, nullptr, nullptr);
            EXPECT_EQ(drawn, before) << type;
        }
    }
}

TEST(FCValueStyle, AverageColourFallsBackOnTheMarker)
{
    struct Case {
        char const* name;
        int type;
        void (*setup)(FCValueStyle&);
        int result;
        FCColor expected;
    };
    using V = FCValueStyle;
    // These are the default colours of the marker and of the members, so the result tells which of
    // the two supplied the colour.
    const FCColor yellow(0xFF, 0xFF, 0, 0xFF);
    const FCColor dark(0xE0, 0, 0, 0xFF);
    Case const cases[] = {
        {"column", kFCPlotColumn, [](V&) {}, 1, dark},
        {"line", kFCPlotLine, [](V&) {}, 1, dark},
        {"hidden line: the marker", kFCPlotLine, [](V& s) { s.line.line.kind = 0; }, 1, yellow},
        {"hidden XY without marker", kFCPlotXY,
         [](V& s) {
             // With the line hidden and the marker off no colour is left: the call returns 0 and
             // the output keeps what it held.
             s.line.line.kind = 0;
             s.marker.kind = kFCMarkerNone;
         },
         0, {7, 7, 7, 7}},
        {"hidden pie: no fallback", kFCPlotPie, [](V& s) { s.pie.setNone(); }, 0, {7, 7, 7, 7}},
        {"area", kFCPlotArea, [](V&) {}, 1, dark},
        {"hidden area: the marker", kFCPlotArea, [](V& s) { s.area.setNone(); }, 1, yellow},
        {"hidden bubble: the marker", kFCPlotBubble, [](V& s) { s.bubble.setNone(); }, 1, yellow},
        {"type 0", 0, [](V&) {}, 0, {7, 7, 7, 7}},
        {"type 8", 8, [](V&) {}, 0, {7, 7, 7, 7}},
    };
    for (Case const& c : cases) {
        FCValueStyle s;
        c.setup(s);
        // The odd value 7 makes an untouched output recognisable in the rows that expect a result
        // of 0.
        FCColor out(7, 7, 7, 7);
        EXPECT_EQ(s.getAverageColor(c.type, out), c.result) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(FCValueStyle, SetColorMovesEveryMember)
{
    FCValueStyle s;
    s.setColor(kFCPlotLine, kRed);
    EXPECT_EQ(s.line.line.color, kRed);
    // Every other member moves by the same offsets: the dark reds become
    // red, the yellow marker fill (already at full value) stays, black
    // outlines keep their colour.
    EXPECT_EQ(s.frame.fill.color, kRed);
    EXPECT_EQ(s.area.fill.color, kRed);
    EXPECT_EQ(s.pie.fill.color, kRed);
    EXPECT_EQ(s.marker.outline.color, kRed);
    EXPECT_EQ(s.marker.fill.color, FCColor(0xFF, 0xFF, 0, 0xFF));
    EXPECT_EQ(s.pie.line.color, FCColor(0, 0, 0, 0xFF));
}

TEST(FCValueStyle, SetColorWithoutCurrentColourStartsFromGrey)
{
    // The pie shows nothing: its current colour is taken as C0 C0 C0 FF,
    // so that grey itself changes nothing...
    FCValueStyle same;
    // Only the pie is hidden; the other members keep their colours and would show any step that
    // setColor applied.
    same.pie.setNone();
    same.setColor(kFCPlotPie, FCColor(0xC0, 0xC0, 0xC0, 0xFF));
    FCValueStyle untouched;
    untouched.pie.setNone();
    EXPECT_TRUE(same.isEqual(untouched));

    // ... and a darker grey lowers every value by the difference: E0 00 00
    // (value 0.878) loses 0.376 and becomes 80 00 00.
    FCValueStyle darker;
    darker.pie.setNone();
    darker.setColor(kFCPlotPie, FCColor(0x60, 0x60, 0x60, 0xFF));
    // In bytes, C0 to 60 is a step of 96, and E0 less that is 224 - 96 = 128, or 80.
    EXPECT_EQ(darker.frame.fill.color, FCColor(0x80, 0, 0, 0xFF));
}

// Whatever colour the member has (a grey, white, black, a colour, or one
// an earlier setColor gave it), setColor gives it exactly the colour asked.
TEST(FCValueStyle, SetColorReachesTheColourAskedFromAnyColour)
{
    // Seven levels for each of three channels give 343 opaque targets, and the one added after the
    // loops has a lower alpha. With 8 starts, 7 types and 2 ways of reaching the start, that makes
    // 344 x 8 x 7 x 2 = 38528 conversions.
    std::vector<FCColor> targets;
    uint8_t const levels[] = {0x00, 0x01, 0x33, 0x80, 0xC0, 0xFE, 0xFF};
    for (uint8_t r : levels)
        for (uint8_t g : levels)
            for (uint8_t b : levels)
                targets.push_back(FCColor(r, g, b, 0xFF));
    targets.push_back(FCColor(0x00, 0x00, 0x80, 0x80));
    // The starts include greys, black and white, which have no hue, and colours one or two steps
    // away from a grey or black, where rounding weighs most. The last one is partly transparent.
    FCColor const starts[] = {
        FCColor(0xE0, 0x00, 0x00, 0xFF), FCColor(0x80, 0x80, 0x80, 0xFF), FCColor(0x00, 0x00, 0x00, 0xFF),
        FCColor(0xFF, 0xFF, 0xFF, 0xFF), FCColor(0xC0, 0xC0, 0xC0, 0xFF), FCColor(0x02, 0x01, 0x00, 0xFF),
        FCColor(0x80, 0x80, 0x81, 0xFF), FCColor(0x00, 0x00, 0x80, 0x40),
    };
    int32_t const types[] = {kFCPlotColumn, kFCPlotLine, kFCPlotPie, kFCPlotBar,
                             kFCPlotXY,     kFCPlotArea, kFCPlotBubble};
    int wrong = 0;
    for (int32_t type : types) {
        for (FCColor const& start : starts) {
            for (FCColor const& target : targets) {
                // From the start colour, and from a style that an earlier
                // setColor moved to the start colour.
                for (bool moved : {false, true}) {
                    FCValueStyle s;
                    if (moved) {
                        // Going through setColor moves the other members too, so the second step
                        // starts from a style that has already been shifted once.
                        s.setColor(type, start);
                    } else if (FCFillStyle* fill = s.getFill(type)) {
                        fill->color = start;
                    } else {
                        // getFill gives null only for the line and XY types in this list, and for
                        // those getLine gives the line.
                        s.getLine(type)->color = start;
                    }
                    s.setColor(type, target);
                    FCColor drawn;
                    ASSERT_EQ(1, s.getAverageColor(type, drawn));
                    // The counter goes up only on a mismatch, because the right side of the && is
                    // not evaluated otherwise. The first ten are described in full; the total is
                    // checked after the loops.
                    if (drawn != target && ++wrong <= 10)
                        ADD_FAILURE() << "type " << type << (moved ? " moved" : "") << " from " << int(start.red)
                                      << "," << int(start.green) << "," << int(start.blue) << " to "
                                      << int(target.red) << "," << int(target.green) << "," << int(target.blue)
                                      << ": " << int(drawn.red) << "," << int(drawn.green) << ","
                                      << int(drawn.blue) << "," << int(drawn.alpha);
                }
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

// The other colours of a member keep their distance from its colour: from a
// colour, greys stay greys (a black border stays black); from a grey, they
// move with it (a darker grey border becomes a darker shade of the colour).
TEST(FCValueStyle, SetColorKeepsTheRelativeShading)
{
    // Navy has the same value as the grey 80 80 80, so in the grey rows the value step is 0. The
    // border keeps its own value and takes on navy's hue and saturation: 40 40 40 becomes 00 00
    // 40.
    FCColor const navy(0x00, 0x00, 0x80, 0xFF);
    struct Case {
        char const* name;
        FCColor fill;
        FCColor border;
        FCColor borderAfter;
    } const cases[] = {
        {"red fill, black border", FCColor(0xE0, 0, 0, 0xFF), FCColor(0, 0, 0, 0xFF), FCColor(0, 0, 0, 0xFF)},
        // The value step only: 0.25 - 0.38 is held to 0.
        {"red fill, grey border", FCColor(0xE0, 0, 0, 0xFF), FCColor(0x40, 0x40, 0x40, 0xFF),
         FCColor(0, 0, 0, 0xFF)},
        {"grey fill, darker grey border", FCColor(0x80, 0x80, 0x80, 0xFF), FCColor(0x40, 0x40, 0x40, 0xFF),
         FCColor(0, 0, 0x40, 0xFF)},
        {"grey fill, white border", FCColor(0x80, 0x80, 0x80, 0xFF), FCColor(0xFF, 0xFF, 0xFF, 0xFF),
         FCColor(0, 0, 0xFF, 0xFF)},
    };
    for (Case const& c : cases) {
        FCValueStyle s;
        // The fill is the colour setColor measures from, and the first border is one of the
        // colours moved along with it.
        s.frame.fill.color = c.fill;
        s.frame.borders[0].fill.color = c.border;
        s.setColor(kFCPlotColumn, navy);
        EXPECT_EQ(s.frame.fill.color, navy) << c.name;
        FCColor border = s.frame.borders[0].fill.color;
        EXPECT_EQ(border, c.borderAfter) << c.name << ": " << int(border.red) << "," << int(border.green) << ","
                                         << int(border.blue);
    }
}

TEST(FCValueStyle, SetColorMovesAlpha)
{
    FCValueStyle s;
    // Red, green and blue equal the default, so only the alpha moves, from FF to 80. The line,
    // which is not the type being set, must take the same step.
    s.setColor(kFCPlotColumn, FCColor(0xE0, 0, 0, 0x80));
    EXPECT_EQ(s.frame.fill.color, FCColor(0xE0, 0, 0, 0x80));
    EXPECT_EQ(s.line.line.color, FCColor(0xE0, 0, 0, 0x80));
}

TEST(FCValueStyle, PrepareTheMarkerOnlyWhenShown)
{
    FCValueStyle shown;
    shown.line.effect.setShadow(FCColor(), 1, 0, 10);
    shown.prepare(nullptr);
    // prepare fills in the drawing fields from the style: the widths here are the default ones, 20
    // for the outlines and 60 for the line, and the fill bytes are those of the default colours.
    // It also works out the shadow's offset.
    EXPECT_EQ(shown.marker.outline.movieLine.width, 20);
    EXPECT_EQ(shown.marker.fill.movieFill.green, 0xFF);
    EXPECT_EQ(shown.line.line.movieLine.width, 60);
    EXPECT_EQ(shown.line.effect.offsetX, 10);
    EXPECT_EQ(shown.area.line.movieLine.width, 20);
    EXPECT_EQ(shown.pie.fill.movieFill.red, 0xE0);
    EXPECT_EQ(shown.bubble.line.movieLine.width, 20);

    FCValueStyle hidden;
    hidden.marker.kind = kFCMarkerNone;
    hidden.prepare(nullptr);
    // The drawing fields of a marker that is off are still 0, where the shown marker above has 20
    // and FF.
    EXPECT_EQ(hidden.marker.outline.movieLine.width, 0);
    EXPECT_EQ(hidden.marker.fill.movieFill.green, 0);
}

TEST(FCValueStyle, MemberOperationsInOrder)
{
    FCValueStyle s;
    int next = 5;
    // The fills get the ids 5 to 9 in the order in which the ids must be collected. The line is
    // not in the list because it has no fill.
    for (FCFillStyle* f : {&s.frame.fill, &s.area.fill, &s.bubble.fill, &s.pie.fill, &s.marker.fill}) {
        f->type = kFCFillBitmap;
        f->bitmapId = next++;
    }
    ZBTArray<int> ids;
    s.collectBitmaps(ids);
    // The count has to stop the test if it is wrong, since the loop below reads five entries.
    ASSERT_EQ(ids.count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ids.data[i], 5 + i);

    FCValueStyle scaled;
    // The factor reaches each member: the border goes from 15 to 30, the line from 60 to 120, the
    // three outlines from 20 to 40 and the marker size from 80 to 160.
    scaled.scale(2.0f);
    EXPECT_EQ(scaled.frame.borders[0].width, 30);
    EXPECT_EQ(scaled.line.line.width, 120);
    EXPECT_EQ(scaled.area.line.width, 40);
    EXPECT_EQ(scaled.bubble.line.width, 40);
    EXPECT_EQ(scaled.pie.line.width, 40);
    EXPECT_EQ(scaled.marker.size, 160);

    FCGammaColorXForm invert;
    for (int i = 0; i < 256; ++i)
        invert.table[i] = uint8_t(255 - i);
    FCValueStyle inverted;
    inverted.applyColorXForm(invert);
    // Inverting the default E0 00 00 gives 255 - 224 = 31, or 1F, for red and FF for the other
    // two; alpha stays FF. The yellow marker turns blue in the same way.
    FCColor cyan(0x1F, 0xFF, 0xFF, 0xFF);
    EXPECT_EQ(inverted.frame.fill.color, cyan);
    EXPECT_EQ(inverted.line.line.color, cyan);
    EXPECT_EQ(inverted.area.fill.color, cyan);
    EXPECT_EQ(inverted.bubble.fill.color, cyan);
    EXPECT_EQ(inverted.pie.fill.color, cyan);
    EXPECT_EQ(inverted.marker.fill.color, FCColor(0, 0, 0xFF, 0xFF));
}
