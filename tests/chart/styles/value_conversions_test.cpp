// The conversions of a value style between plot types, one table per
// target member: each case sets the old type's member up, converts, and
// checks the target member and the marker.
#include "chart/styles/value_style.h"

#include <gtest/gtest.h>

#include "chart/styles/plot_style.h"

namespace {

using V = FCValueStyle;

const FCColor kBlack(0, 0, 0, 255);
const FCColor kWhite(255, 255, 255, 255);
const FCColor kGreen(0, 0x80, 0, 255);
const FCColor kBlue(0, 0, 0xFF, 255);
const FCColor kTeal(0x22, 0x33, 0x44, 255);

// A vertical linear gradient from white to the colour.
void verticalGradient(FCFillStyle& fill, FCColor const& last)
{
    // Only the type, direction, stop count and the first two stop colours are written; anything
    // else in the fill keeps its value. Direction 1 matters to the area conversion: a case there
    // sets it back to 0 and expects the last stop to be ignored.
    fill.type = kFCFillLinear;
    fill.direction = 1;
    fill.stopCount = 2;
    fill.stopColors[0] = kWhite;
    fill.stopColors[1] = last;
}

// A column whose fill is none and whose borders are blue.
void blueBorderedColumn(V& s)
{
    // The type is written again after setColors, so the fill ends as none whatever setColors does
    // to it.
    s.frame.fill.type = kFCFillNone;
    s.frame.setColors(kBlue, kBlue);
    s.frame.fill.type = kFCFillNone;
}

// Only the distance is a parameter because the conversions that add a shadow differ in nothing
// else checked here: 30 on a line, 60 on an area. Colour, size 80 and angle 45 are the same for
// both.
void expectShadow(FCEffectStyle const& e, int distance, char const* name)
{
    EXPECT_EQ(e.kind, kFCEffectShadow) << name;
    EXPECT_EQ(e.color, kBlack) << name;
    EXPECT_EQ(e.size, 80) << name;
    EXPECT_EQ(e.angle, 45) << name;
    EXPECT_EQ(e.distance, distance) << name;
}

// The colour is compared only for a visible line, so the colour passed along with kind 0 has no
// effect on the result. The width is compared even when the line is hidden, because a conversion
// may hide a line and still give it a width.
void expectLine(FCLineStyle const& l, int kind, FCColor const& color, int width, char const* name)
{
    EXPECT_EQ(l.kind, kind) << name;
    if (kind) {
        EXPECT_EQ(l.color, color) << name;
    }
    EXPECT_EQ(l.width, width) << name;
}

// One row of a conversion table. setup and check are plain function pointers, so the lambdas in
// the tables cannot capture anything; all they need comes in through the style and the name. check
// sees the whole style, which lets it compare the target member with the source and look at the
// marker too.
struct Case {
    char const* name;
    int from;
    void (*setup)(V&);
    void (*check)(V const&, char const*);
};

} // namespace

TEST(FCValueConversions, ToTheLineMember)
{
    // The old type decides where the line's colour comes from: a visible fill first, then a border
    // or outline. The area is the exception, where an outline other than the black default goes
    // before the fill. Unless an outline supplies its own width, the new line is 80 wide.
    Case const cases[] = {
        {"column of solid green", kFCPlotColumn, [](V& s) { s.frame.fill.color = kGreen; },
         [](V const& s, char const* n) {
             // The fill colour becomes the line colour, and the line also gets a shadow that the
             // column did not have.
             expectLine(s.line.line, 1, kGreen, 80, n);
             expectShadow(s.line.effect, 30, n);
             // The marker was on: it is restyled in the line colour.
             EXPECT_EQ(s.marker.fill.type, kFCFillSolid) << n;
             EXPECT_EQ(s.marker.fill.color, kGreen) << n;
             // The marker outline follows the new line: 3 x 80 / 8 = 30. This happens without
             // setup asking for a restyle; coming from a column, a marker that is shown is enough.
             expectLine(s.marker.outline, 1, kWhite, 30, n);
             EXPECT_EQ(s.marker.size, 80) << n;
             EXPECT_FALSE(s.marker.restyle) << n;
         }},
        {"bar without fill: the border colour", kFCPlotBar, blueBorderedColumn,
         [](V const& s, char const* n) { expectLine(s.line.line, 1, kBlue, 80, n); }},
        {"column of nothing: hidden", kFCPlotColumn, [](V& s) { s.frame.setNone(); },
         [](V const& s, char const* n) {
             // With neither fill nor border there is no colour to take, so the line is hidden, yet
             // it still gets the width 80. The black passed here is not compared.
             expectLine(s.line.line, 0, kBlack, 80, n);
             EXPECT_EQ(s.line.dashKind, 0) << n;
         }},
        {"column, marker off", kFCPlotColumn, [](V& s) { s.marker.kind = kFCMarkerNone; },
         [](V const& s, char const* n) {
             // A marker that is off is left as it was: the yellow fill is its default, not the
             // colour of the new line.
             EXPECT_EQ(s.marker.size, 80) << n;
             EXPECT_EQ(s.marker.fill.color, FCColor(0xFF, 0xFF, 0, 0xFF)) << n;
             EXPECT_FALSE(s.marker.restyle) << n;
         }},
        {"XY: unchanged", kFCPlotXY,
         [](V& s) {
             // A line plot and an XY plot draw from the same member, so there is nothing to
             // convert. The unusual dash, glow and width would show a reset, and a marker size of
             // 7 would show a restyle from the line's width.
             s.line.dashKind = 3;
             s.line.effect.setGlow(kBlue, 5);
             s.line.line.width = 7;
         },
         [](V const& s, char const* n) {
             EXPECT_EQ(s.line.dashKind, 3) << n;
             EXPECT_EQ(s.line.effect.kind, kFCEffectGlow) << n;
             EXPECT_EQ(s.line.line.width, 7) << n;
             EXPECT_EQ(s.marker.size, 80) << n;
         }},
        {"pie without fill: its line", kFCPlotPie,
         [](V& s) {
             // The line member starts with a dash and a glow of its own, so the checks can tell a
             // reset from a default. The pie's outline supplies both colour and width (7, not 80),
             // and the marker takes the same colour.
             s.pie.fill.type = kFCFillNone;
             s.pie.line.color = kTeal;
             s.pie.line.width = 7;
             s.line.dashKind = 3;
             s.line.effect.setGlow(kBlue, 5);
         },
         [](V const& s, char const* n) {
             expectLine(s.line.line, 1, kTeal, 7, n);
             EXPECT_EQ(s.line.dashKind, 0) << n;
             EXPECT_EQ(s.line.effect.kind, kFCEffectNone) << n;
             EXPECT_EQ(s.marker.fill.color, kTeal) << n;
         }},
        {"pie with fill", kFCPlotPie, [](V& s) { s.pie.fill.color = kGreen; },
         [](V const& s, char const* n) {
             // With a visible fill the pie's own outline is not used: the line takes the fill
             // colour at width 80. Unlike a column, a pie gives no shadow.
             expectLine(s.line.line, 1, kGreen, 80, n);
             EXPECT_EQ(s.line.effect.kind, kFCEffectNone) << n;
         }},
        {"area with a chosen outline", kFCPlotArea,
         [](V& s) {
             // Blue is not the default outline colour, so the outline counts as chosen: it is
             // taken with its width 33, and the area's glow comes with it. The area's fill plays
             // no part.
             s.area.line.color = kBlue;
             s.area.line.width = 33;
             s.area.effect.setGlow(kGreen, 9);
         },
         [](V const& s, char const* n) {
             expectLine(s.line.line, 1, kBlue, 33, n);
             EXPECT_EQ(s.line.effect.kind, kFCEffectGlow) << n;
             EXPECT_EQ(s.line.effect.color, kGreen) << n;
             // The area conversion does not restyle the marker.
             EXPECT_EQ(s.marker.fill.color, FCColor(0xFF, 0xFF, 0, 0xFF)) << n;
         }},
        {"area with an effect of unknown kind", kFCPlotArea,
         [](V& s) {
             // Kind 9 is none of the known effects. The line starts with a hard shadow of another
             // size, to show which parts of the effect are carried over.
             s.area.line.color = kBlue;
             s.area.effect.kind = 9;
             s.area.effect.size = 9;
             s.line.effect.setShadow2(kBlack, 1, 1, 1);
         },
         [](V const& s, char const* n) {
             // The unknown kind is not taken, so the line keeps its hard shadow, but the size 9 is
             // still copied into it.
             EXPECT_EQ(s.line.effect.kind, kFCEffectHardShadow) << n;
             EXPECT_EQ(s.line.effect.size, 9) << n;
         }},
        {"area with the black default outline: its fill", kFCPlotArea, [](V& s) { s.area.fill.color = kGreen; },
         [](V const& s, char const* n) {
             // A black outline counts as not chosen. The line then takes the fill colour at width
             // 80 and gets the standard shadow, as it does from a column.
             expectLine(s.line.line, 1, kGreen, 80, n);
             expectShadow(s.line.effect, 30, n);
         }},
        {"area, restyle pending", kFCPlotArea,
         [](V& s) {
             s.area.fill.color = kGreen;
             // The pending flag is what makes the area conversion touch the marker. The marker
             // then takes the new line's green and an outline of 3 x 80 / 8 = 30, and the flag is
             // cleared so that the restyle runs once.
             s.marker.restyle = true;
         },
         [](V const& s, char const* n) {
             EXPECT_EQ(s.marker.fill.color, kGreen) << n;
             EXPECT_EQ(s.marker.outline.width, 30) << n;
             EXPECT_FALSE(s.marker.restyle) << n;
         }},
        {"bubble with fill", kFCPlotBubble, [](V& s) { s.bubble.fill.color = kTeal; },
         [](V const& s, char const* n) {
             // A bubble with a fill acts like a pie with one: the fill colour, width 80 and no
             // effect.
             expectLine(s.line.line, 1, kTeal, 80, n);
             EXPECT_EQ(s.line.effect.kind, kFCEffectNone) << n;
         }},
        {"bubble without fill", kFCPlotBubble,
         [](V& s) {
             // Without a fill the outline is taken as it stands, hidden state and width 4
             // included, so a hidden outline gives a hidden line.
             s.bubble.fill.type = kFCFillNone;
             s.bubble.line.kind = 0;
             s.bubble.line.width = 4;
         },
         [](V const& s, char const* n) { expectLine(s.line.line, 0, kBlack, 4, n); }},
        {"unknown type", 0,
         [](V& s) {
             // A type outside the known ones clears the effect but leaves the rest of the line
             // alone: the dash from setup and the default dark red at width 60 survive.
             s.line.effect.setGlow(kBlue, 5);
             s.line.dashKind = 2;
         },
         [](V const& s, char const* n) {
             EXPECT_EQ(s.line.effect.kind, kFCEffectNone) << n;
             EXPECT_EQ(s.line.dashKind, 2) << n;
             expectLine(s.line.line, 1, FCColor(0xE0, 0, 0, 0xFF), 60, n);
         }},
    };
    for (Case const& c : cases) {
        // A new style for each row keeps one conversion from affecting the next. Source and target
        // members belong to this one object, so setup can prepare both, and the conversion must
        // read its source from the same style it writes to.
        FCValueStyle s;
        c.setup(s);
        s.line.setFromValueStyle(c.from, kFCPlotLine, s);
        c.check(s, c.name);
    }
}

TEST(FCValueConversions, ToThePieMember)
{
    Case const cases[] = {
        {"column", kFCPlotColumn,
         [](V& s) {
             // The setup gives the frame a shadow and the pie a glow, so that the checks can tell
             // whether either survives.
             verticalGradient(s.frame.fill, kTeal);
             s.frame.borders[0].fill.color = kBlue;
             s.frame.effect.setShadow(kBlack, 1, 1, 1);
             s.pie.effect.setGlow(kBlue, 3);
         },
         [](V const& s, char const* n) {
             // The fill is copied whole, gradient stops included. The outline comes from the first
             // border, with its default width 15. Neither the frame's shadow nor the pie's earlier
             // glow remains.
             EXPECT_TRUE(s.pie.fill.isEqual(s.frame.fill)) << n;
             expectLine(s.pie.line, 1, kBlue, 15, n);
             EXPECT_EQ(s.pie.effect.kind, kFCEffectNone) << n;
         }},
        {"column with a negative border", kFCPlotColumn, [](V& s) { s.frame.borders[0].width = -3; },
         [](V const& s, char const* n) { expectLine(s.pie.line, 0, kBlack, 0, n); }},
        {"bar without border", kFCPlotBar,
         [](V& s) {
             // A border without fill hides the outline but leaves the pie's own width 9 untouched.
             // This differs from the row above, where a border width of -3 also hides the outline
             // but sets its width to 0.
             s.frame.borders[0].fill.type = kFCFillNone;
             s.pie.line.width = 9;
         },
         [](V const& s, char const* n) { expectLine(s.pie.line, 0, kBlack, 9, n); }},
        {"line", kFCPlotLine, [](V& s) { s.line.line.color = kGreen; },
         [](V const& s, char const* n) {
             // A line has only a colour to give, so it becomes a solid fill, and the outline keeps
             // the pie's default black at width 20.
             EXPECT_EQ(s.pie.fill.type, kFCFillSolid) << n;
             EXPECT_EQ(s.pie.fill.color, kGreen) << n;
             expectLine(s.pie.line, 1, kBlack, 20, n);
             // The pie conversion leaves the marker alone.
             EXPECT_TRUE(s.marker.restyle) << n;
         }},
        {"pie: unchanged", kFCPlotPie, [](V& s) { s.pie.effect.setGlow(kBlue, 3); },
         [](V const& s, char const* n) { EXPECT_EQ(s.pie.effect.kind, kFCEffectGlow) << n; }},
        {"area", kFCPlotArea,
         [](V& s) {
             // From an area both parts are taken over: the fill and the outline with its width.
             s.area.fill.color = kTeal;
             s.area.line.width = 5;
         },
         [](V const& s, char const* n) {
             EXPECT_EQ(s.pie.fill.color, kTeal) << n;
             EXPECT_EQ(s.pie.line.width, 5) << n;
         }},
        {"bubble", kFCPlotBubble,
         [](V& s) {
             // The outline's hidden state is copied along with the fill, so a bubble without an
             // outline gives a pie without one.
             s.bubble.fill.type = kFCFillRadial;
             s.bubble.line.kind = 0;
         },
         [](V const& s, char const* n) {
             EXPECT_EQ(s.pie.fill.type, kFCFillRadial) << n;
             EXPECT_EQ(s.pie.line.kind, 0) << n;
         }},
        {"unknown type", 9, [](V& s) { s.pie.effect.setGlow(kBlue, 3); },
         [](V const& s, char const* n) {
             // As with the line member, an unknown type clears the effect and leaves the fill at
             // its default.
             EXPECT_EQ(s.pie.effect.kind, kFCEffectNone) << n;
             EXPECT_EQ(s.pie.fill.color, FCColor(0xE0, 0, 0, 0xFF)) << n;
         }},
    };
    for (Case const& c : cases) {
        FCValueStyle s;
        // The restyle is pending before setup runs, so a conversion that did touch the marker
        // would clear the flag and fail the check in the line row.
        s.marker.restyle = true;
        c.setup(s);
        s.pie.setFromValueStyle(c.from, kFCPlotPie, s);
        c.check(s, c.name);
    }
}

TEST(FCValueConversions, ToTheAreaMember)
{
    Case const cases[] = {
        {"column with a vertical gradient: its last stop", kFCPlotColumn,
         [](V& s) { verticalGradient(s.frame.fill, kTeal); },
         [](V const& s, char const* n) {
             // The gradient itself is kept as the area's fill, and its last stop also colours the
             // outline. A column gives an area a shadow at distance 60, twice that of a line.
             EXPECT_EQ(s.area.fill.type, kFCFillLinear) << n;
             expectLine(s.area.line, 1, kTeal, 80, n);
             expectShadow(s.area.effect, 60, n);
         }},
        {"transparent last stop: the border", kFCPlotColumn,
         [](V& s) {
             // An alpha of 0 rules the last stop out as an outline colour, so the first border's
             // blue is used instead.
             verticalGradient(s.frame.fill, FCColor(1, 2, 3, 0));
             s.frame.borders[0].fill.color = kBlue;
         },
         [](V const& s, char const* n) { expectLine(s.area.line, 1, kBlue, 80, n); }},
        {"horizontal gradient: the border", kFCPlotBar,
         [](V& s) {
             // The same opaque teal stop is ignored once the direction is 0: the outline takes the
             // black default of the first border.
             verticalGradient(s.frame.fill, kTeal);
             s.frame.fill.direction = 0;
         },
         [](V const& s, char const* n) { expectLine(s.area.line, 1, kBlack, 80, n); }},
        {"column without borders: hidden", kFCPlotColumn,
         [](V& s) {
             // All four borders are cleared, so the outcome does not depend on which one is read.
             // The outline is hidden but still gets the width 80.
             for (FCLineStyle2& b : s.frame.borders)
                 b.fill.type = kFCFillNone;
         },
         [](V const& s, char const* n) { expectLine(s.area.line, 0, kBlack, 80, n); }},
        {"line", kFCPlotXY,
         [](V& s) {
             // The line's colour goes to both the fill and the outline, but its width 9 is not
             // taken: the outline gets 80.
             s.line.line.color = kGreen;
             s.line.line.width = 9;
         },
         [](V const& s, char const* n) {
             EXPECT_EQ(s.area.fill.color, kGreen) << n;
             expectLine(s.area.line, 1, kGreen, 80, n);
             expectShadow(s.area.effect, 60, n);
             // Restyled from the area line: outline 3 x 80 / 8, size 80.
             EXPECT_EQ(s.marker.fill.color, kGreen) << n;
             expectLine(s.marker.outline, 1, kWhite, 30, n);
             EXPECT_EQ(s.marker.size, 80) << n;
             EXPECT_FALSE(s.marker.restyle) << n;
         }},
        {"pie with a thin outline", kFCPlotPie,
         [](V& s) {
             // A pie's outline is copied with its own width, and that thin line then drives the
             // marker's restyle down to where the division gives nothing.
             s.pie.line.width = 1;
             s.area.effect.setGlow(kBlue, 3);
         },
         [](V const& s, char const* n) {
             expectLine(s.area.line, 1, kBlack, 1, n);
             EXPECT_EQ(s.area.effect.kind, kFCEffectNone) << n;
             // 3 x 1 / 8 is 0: the marker outline is hidden.
             expectLine(s.marker.outline, 0, kWhite, 0, n);
             // The colour needs a check of its own, because expectLine skips it for a hidden line.
             EXPECT_EQ(s.marker.outline.color, kWhite) << n;
             EXPECT_EQ(s.marker.size, 1) << n;
         }},
        {"area: unchanged", kFCPlotArea, [](V& s) { s.area.effect.setGlow(kBlue, 3); },
         [](V const& s, char const* n) {
             // Converting an area to an area leaves the area alone, but the pending restyle is
             // still carried out.
             EXPECT_EQ(s.area.effect.kind, kFCEffectGlow) << n;
             EXPECT_EQ(s.marker.size, 20) << n; // restyled from the unchanged line: 3 x 20 / 8 = 7
             EXPECT_EQ(s.marker.outline.width, 7) << n;
         }},
        {"bubble", kFCPlotBubble, [](V& s) { s.bubble.fill.color = kTeal; },
         [](V const& s, char const* n) {
             EXPECT_EQ(s.area.fill.color, kTeal) << n;
             expectLine(s.area.line, 1, kBlack, 80, n);
             expectShadow(s.area.effect, 60, n);
         }},
        {"unknown type", 8, [](V& s) { s.area.effect.setGlow(kBlue, 3); },
         [](V const& s, char const* n) { EXPECT_EQ(s.area.effect.kind, kFCEffectNone) << n; }},
    };
    for (Case const& c : cases) {
        FCValueStyle s;
        // With the restyle pending from the start, the rows of this table can check the marker
        // without asking for it in their setup.
        s.marker.restyle = true;
        c.setup(s);
        s.area.setFromValueStyle(c.from, kFCPlotArea, s);
        c.check(s, c.name);
    }
}

TEST(FCValueConversions, ToTheBubbleMember)
{
    Case const cases[] = {
        {"column with a vertical gradient", kFCPlotColumn, [](V& s) { verticalGradient(s.frame.fill, kTeal); },
         [](V const& s, char const* n) {
             // Coming from a column, a bubble's outline is 60 wide instead of an area's 80, and no
             // shadow is added.
             expectLine(s.bubble.line, 1, kTeal, 60, n);
             EXPECT_EQ(s.bubble.effect.kind, kFCEffectNone) << n;
         }},
        {"bar of nothing", kFCPlotBar, [](V& s) { s.frame.setNone(); },
         [](V const& s, char const* n) {
             // With nothing visible to take a colour from, fill and outline are both off; the
             // outline's width 60 is written all the same.
             expectLine(s.bubble.line, 0, kBlack, 60, n);
             EXPECT_EQ(s.bubble.fill.type, kFCFillNone) << n;
         }},
        {"line", kFCPlotLine,
         [](V& s) {
             s.line.line.color = kGreen;
             s.marker.restyle = true;
         },
         [](V const& s, char const* n) {
             EXPECT_EQ(s.bubble.fill.color, kGreen) << n;
             EXPECT_EQ(s.bubble.line.kind, 0) << n;
             // Restyled: white outline 20, size 60, the bubble's colour.
             EXPECT_EQ(s.marker.fill.color, kGreen) << n;
             // The outline does not follow the 3/8 rule used for lines and areas, which would give
             // 3 x 60 / 8 = 22.
             expectLine(s.marker.outline, 1, kWhite, 20, n);
             EXPECT_EQ(s.marker.size, 60) << n;
             EXPECT_FALSE(s.marker.restyle) << n;
         }},
        {"line, no restyle pending", kFCPlotLine, [](V& s) { s.line.line.color = kGreen; },
         [](V const& s, char const* n) { EXPECT_EQ(s.marker.size, 80) << n; }},
        {"pie", kFCPlotPie, [](V& s) { s.pie.line.width = 3; },
         [](V const& s, char const* n) { EXPECT_EQ(s.bubble.line.width, 3) << n; }},
        {"area", kFCPlotArea,
         [](V& s) {
             // The area's fill is taken but its outline is not: the width 3 gives way to 60. A
             // pie, in the row above, does pass on its outline's width.
             s.area.line.width = 3;
             s.area.fill.color = kTeal;
             s.bubble.effect.setGlow(kBlue, 3);
         },
         [](V const& s, char const* n) {
             expectLine(s.bubble.line, 1, kBlack, 60, n);
             EXPECT_EQ(s.bubble.fill.color, kTeal) << n;
             EXPECT_EQ(s.bubble.effect.kind, kFCEffectNone) << n;
         }},
        {"bubble: unchanged", kFCPlotBubble, [](V& s) { s.bubble.effect.setGlow(kBlue, 3); },
         [](V const& s, char const* n) { EXPECT_EQ(s.bubble.effect.kind, kFCEffectGlow) << n; }},
    };
    for (Case const& c : cases) {
        FCValueStyle s;
        // The restyle flag is not set here for the whole table, since one row checks that the
        // marker keeps its size 80 when no restyle is pending.
        c.setup(s);
        s.bubble.setFromValueStyle(c.from, kFCPlotBubble, s);
        c.check(s, c.name);
    }
}

TEST(FCValueConversions, ToTheFrame)
{
    Case const cases[] = {
        {"column: unchanged", kFCPlotColumn, [](V& s) { s.frame.effect.setGlow(kBlue, 3); },
         [](V const& s, char const* n) { EXPECT_EQ(s.frame.effect.kind, kFCEffectGlow) << n; }},
        {"bar: unchanged", kFCPlotBar, [](V& s) { s.frame.effect.setGlow(kBlue, 3); },
         [](V const& s, char const* n) { EXPECT_EQ(s.frame.effect.kind, kFCEffectGlow) << n; }},
        {"line", kFCPlotLine,
         [](V& s) {
             // allSides is turned off and a glow added beforehand, so that the checks can see the
             // conversion reset both.
             s.line.line.color = kGreen;
             s.frame.allSides = false;
             s.frame.effect.setGlow(kBlue, 3);
         },
         [](V const& s, char const* n) {
             // The line's colour becomes a solid fill and the first border is turned off, since a
             // line has no outline to pass on.
             EXPECT_EQ(s.frame.fill.type, kFCFillSolid) << n;
             EXPECT_EQ(s.frame.fill.color, kGreen) << n;
             EXPECT_TRUE(s.frame.allSides) << n;
             EXPECT_EQ(s.frame.borders[0].fill.type, kFCFillNone) << n;
             EXPECT_EQ(s.frame.effect.kind, kFCEffectNone) << n;
         }},
        {"pie", kFCPlotPie,
         [](V& s) {
             verticalGradient(s.pie.fill, kTeal);
             s.pie.line.color = kBlue;
         },
         [](V const& s, char const* n) {
             // The fill is copied with its gradient, and the first border takes the colour and
             // width of the pie's outline; 20 is that outline's default.
             EXPECT_TRUE(s.frame.fill.isEqual(s.pie.fill)) << n;
             EXPECT_EQ(s.frame.borders[0].fill.type, kFCFillSolid) << n;
             EXPECT_EQ(s.frame.borders[0].fill.color, kBlue) << n;
             EXPECT_EQ(s.frame.borders[0].width, 20) << n;
         }},
        {"area", kFCPlotArea, [](V& s) { s.area.fill.color = kTeal; },
         [](V const& s, char const* n) {
             EXPECT_EQ(s.frame.fill.color, kTeal) << n;
             EXPECT_EQ(s.frame.borders[0].width, 20) << n;
         }},
        {"bubble with a hidden outline", kFCPlotBubble,
         [](V& s) {
             // The outline is hidden but has a colour, which shows that the border takes the
             // colour whether or not the outline is visible.
             s.bubble.line.kind = 0;
             s.bubble.line.color = kBlue;
             s.frame.effect.setGlow(kBlue, 3);
         },
         [](V const& s, char const* n) {
             EXPECT_EQ(s.frame.borders[0].fill.color, kBlue) << n;
             EXPECT_EQ(s.frame.effect.kind, kFCEffectNone) << n;
         }},
        {"unknown type", 0, [](V& s) { s.frame.effect.setGlow(kBlue, 3); },
         [](V const& s, char const* n) {
             EXPECT_EQ(s.frame.effect.kind, kFCEffectNone) << n;
             EXPECT_EQ(s.frame.fill.color, FCColor(0xE0, 0, 0, 0xFF)) << n;
         }},
    };
    for (Case const& c : cases) {
        FCValueStyle s;
        c.setup(s);
        // No new type is passed here: columns and bars both draw from the frame, so the conversion
        // is the same for the two.
        s.frame.setFromValueStyle(c.from, s);
        c.check(s, c.name);
    }
}
