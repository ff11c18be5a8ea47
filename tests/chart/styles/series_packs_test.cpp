// The whole-style conversions of the series style: series packs applied,
// colour cycles built and dropped, plot-type changes and pie settings
// spread over every value style.
#include "chart/styles/series_style.h"

#include <gtest/gtest.h>

#include "chart/layout/chart_packs.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/style_records.h"

namespace {

const FCColor kWhite(255, 255, 255, 255);
const FCColor kBlack(0, 0, 0, 255);

// Gives each small k its own colour: shade(0) is (0x10, 0x80, 0x30) and shade(3) is (0x70, 0x50,
// 0x33). Red and green stay within a byte up to k = 7; at 8 red would wrap round to 0x10 again.
FCColor shade(int k)
{
    return FCColor(uint8_t(0x10 + 0x20 * k), uint8_t(0x80 - 0x10 * k), uint8_t(0x30 + k), 255);
}

// A plot pack of n series packs, pack k with a default value style of
// shade(k) in every member and an explode value of 10 x (k + 1).
void fillPack(FCPlotPack& pack, int n)
{
    // The look lives for one pass of the loop, so the pack has to keep its own copy. A failed
    // ASSERT_NE returns from this helper only, and the calling test goes on with fewer packs.
    for (int k = 0; k < n; ++k) {
        FCSeriesStyle look;
        FCValueStyle& v = look.defaultValueStyle;
        v.frame.fill.color = shade(k);
        v.pie.fill.color = shade(k);
        v.area.fill.color = shade(k);
        v.bubble.fill.color = shade(k);
        v.line.line.color = shade(k);
        v.pie.explodePercent = 10 * (k + 1);
        ASSERT_NE(pack.addSeriesPack(&look), nullptr);
    }
}

// A series style whose own lists all hold something.
void fillLists(FCSeriesStyle& s)
{
    // Each list gets an entry at some index with a value that differs from the default, so that
    // dropping or changing any of them shows in a comparison.
    s.getOwnValueStyle(1)->marker.size = 33;
    s.getOwnLabelStyle(2)->contents = 0x40;
    *s.getOwnLabelOffset(0) = FGPoint(7, 8);
    s.getOwnNumberPrinter(3)->decimals = 4;
    s.defaultLabelOffset = FGPoint(-5, 6);
}

// The colour the member of a plot type shows.
FCColor colorOf(FCValueStyle const& v, int32_t type)
{
    // Starts from a colour that no caller expects, so a call that leaves it unwritten cannot pass
    // as a match.
    FCColor c(1, 2, 3, 4);
    EXPECT_EQ(v.getAverageColor(type, c), 1) << "type " << type;
    return c;
}

// Gives the member of a plot type one colour.
void paint(FCValueStyle& v, int32_t type, FCColor const& c)
{
    // Columns and bars share the frame, lines and XY plots share the line, and the other types
    // have a member each. Fills are made solid so that their average colour is exactly c. A type
    // not listed paints nothing.
    switch (type) {
    case kFCPlotColumn:
    case kFCPlotBar:
        v.frame.fill.type = kFCFillSolid;
        v.frame.fill.color = c;
        break;
    case kFCPlotLine:
    case kFCPlotXY:
        v.line.line.color = c;
        break;
    case kFCPlotPie:
        v.pie.fill.type = kFCFillSolid;
        v.pie.fill.color = c;
        break;
    case kFCPlotArea:
        v.area.fill.type = kFCFillSolid;
        v.area.fill.color = c;
        v.area.line.kind = 0;
        break;
    case kFCPlotBubble:
        v.bubble.fill.type = kFCFillSolid;
        v.bubble.fill.color = c;
        break;
    }
}

// A linear gradient from white to black in the direction.
void gradient(FCFillStyle& fill, int32_t direction)
{
    fill.type = kFCFillLinear;
    fill.direction = direction;
    fill.stopCount = 2;
    fill.stopColors[0] = kWhite;
    fill.stopRatios[0] = 0;
    fill.stopColors[1] = kBlack;
    // The ratio is 200 and not 255 so that the stops lie unevenly; with 0 and 255, turning them
    // would leave the ratios the same and only the colours would tell.
    fill.stopRatios[1] = 200;
}

// Turning the stops swaps their order and replaces each ratio by 255 minus itself: black at 200
// becomes black at 55 in front, and white at 0 becomes white at 255 behind. The ratios therefore
// still rise.
bool reversed(FCFillStyle const& fill)
{
    return fill.stopColors[0] == kBlack && fill.stopRatios[0] == 55 && fill.stopColors[1] == kWhite
           && fill.stopRatios[1] == 255;
}

bool unreversed(FCFillStyle const& fill)
{
    return fill.stopColors[0] == kWhite && fill.stopRatios[0] == 0 && fill.stopColors[1] == kBlack
           && fill.stopRatios[1] == 200;
}

} // namespace

TEST(FCSeriesStylePacks, ConvertPlotTypeKeepsTheColoursBetweenEveryPair)
{
    const FCColor own(0x12, 0x9A, 0x56, 255);
    const FCColor def(0xC8, 0x40, 0x21, 255);
    for (int32_t from = kFCPlotColumn; from <= kFCPlotBubble; ++from) {
        for (int32_t to = kFCPlotColumn; to <= kFCPlotBubble; ++to) {
            if (from == to)
                continue;
            FCSeriesStyle s;
            paint(s.defaultValueStyle, from, def);
            // The own style sits at index 2, which leaves null entries before it. The conversion
            // has to step over those and must not fill them in, as the last check of the loop
            // shows.
            paint(*s.getOwnValueStyle(2), from, own);
            // Without a pack no colour cycle is built, so the colours checked below can only come
            // from the old type's member.
            s.convertPlotType(from, to, nullptr);
            EXPECT_EQ(colorOf(s.defaultValueStyle, to), def) << from << " to " << to;
            EXPECT_EQ(colorOf(*s.valueStyles.data[2], to), own) << from << " to " << to;
            EXPECT_EQ(s.valueStyles.data[0], nullptr);
        }
    }
}

TEST(FCSeriesStylePacks, ConvertPlotTypeTurnsGradientsWithTheOrientation)
{
    // Old direction, new direction lying down (and whether the stops turn),
    // new direction standing up again.
    struct Turn {
        int32_t old;
        int32_t lying;
        // Standing up undoes lying down, so the two are not the same mapping. Lying down,
        // direction 1 becomes 0 and its stops turn; standing up, 1 becomes 0 and the stops stay,
        // because that 1 came from an unturned 0. The directions 4 to 7 form a ring, 4 to 5 to 7
        // to 6 and back to 4, and never turn their stops.
        bool reversedLying;
    } const cases[] = {
        {0, 1, false}, {1, 0, true}, {2, 3, false}, {3, 2, false},
        {4, 5, false}, {5, 7, false}, {6, 4, false}, {7, 6, false},
    };
    for (Turn const& c : cases) {
        FCSeriesStyle s;
        FCValueStyle& v = s.defaultValueStyle;
        gradient(v.frame.fill, c.old);
        // All four borders get the same gradient, so an exchange of borders during the conversion
        // could not disturb the checks.
        for (FCLineStyle2& border : v.frame.borders)
            gradient(border.fill, c.old);
        gradient(v.area.fill, c.old);
        gradient(v.bubble.fill, c.old);
        gradient(v.pie.fill, c.old);
        // These pointers lead into members of s itself and are used across both conversions, which
        // change the fills in place.
        FCFillStyle* fills[] = {&v.frame.fill,           &v.frame.borders[0].fill, &v.frame.borders[1].fill,
                                &v.frame.borders[2].fill, &v.frame.borders[3].fill, &v.area.fill,
                                &v.bubble.fill,           &v.pie.fill};
        s.convertPlotType(kFCPlotColumn, kFCPlotBar, nullptr);
        for (FCFillStyle* f : fills) {
            EXPECT_EQ(f->direction, c.lying) << "direction " << c.old;
            EXPECT_TRUE(c.reversedLying ? reversed(*f) : unreversed(*f)) << "direction " << c.old;
        }
        // The way back must restore direction and stops exactly, or switching between column and
        // bar repeatedly would alter the style each time.
        s.convertPlotType(kFCPlotBar, kFCPlotColumn, nullptr);
        for (FCFillStyle* f : fills) {
            EXPECT_EQ(f->direction, c.old) << "back from " << c.lying;
            EXPECT_TRUE(unreversed(*f)) << "back from " << c.lying;
        }
    }
}

TEST(FCSeriesStylePacks, ConvertPlotTypeLeavesGradientsOfTheSameOrientation)
{
    // Pairs of upright types, and a radial gradient, which has no direction.
    int32_t const pairs[][2] = {{kFCPlotLine, kFCPlotXY}, {kFCPlotColumn, kFCPlotPie}, {kFCPlotArea, kFCPlotBubble}};
    for (auto const& p : pairs) {
        FCSeriesStyle s;
        gradient(s.defaultValueStyle.area.fill, 1);
        // A frame with its own sides and one odd border width would reveal an exchange of borders,
        // which must not happen when the orientation stays the same.
        s.defaultValueStyle.frame.allSides = false;
        s.defaultValueStyle.frame.borders[0].width = 11;
        s.convertPlotType(p[0], p[1], nullptr);
        EXPECT_EQ(s.defaultValueStyle.area.fill.direction, 1);
        EXPECT_TRUE(unreversed(s.defaultValueStyle.area.fill));
        EXPECT_EQ(s.defaultValueStyle.frame.borders[0].width, 11);
    }
    FCSeriesStyle radial;
    gradient(radial.defaultValueStyle.pie.fill, 1);
    // Only the fill type differs from the linear case: a linear fill of direction 1 would have
    // become 0 with its stops turned.
    radial.defaultValueStyle.pie.fill.type = kFCFillRadial;
    radial.convertPlotType(kFCPlotColumn, kFCPlotBar, nullptr);
    EXPECT_EQ(radial.defaultValueStyle.pie.fill.direction, 1);
    EXPECT_TRUE(unreversed(radial.defaultValueStyle.pie.fill));
}

TEST(FCSeriesStylePacks, ConvertPlotTypeExchangesTheFirstBordersOfFramesWithOwnSides)
{
    // When the sides differ, the first two borders trade places with the orientation, so widths
    // 11, 22, 33 become 22, 11, 33. With allSides set the widths stay where they are.
    for (bool allSides : {false, true}) {
        FCSeriesStyle s;
        FCFrameStyle& frame = s.getOwnValueStyle(0)->frame;
        frame.allSides = allSides;
        frame.borders[0].width = 11;
        frame.borders[1].width = 22;
        frame.borders[2].width = 33;
        s.convertPlotType(kFCPlotColumn, kFCPlotBar, nullptr);
        EXPECT_EQ(frame.borders[0].width, allSides ? 11 : 22);
        EXPECT_EQ(frame.borders[1].width, allSides ? 22 : 11);
        EXPECT_EQ(frame.borders[2].width, 33);
    }
}

TEST(FCSeriesStylePacks, ConvertPlotTypeKeepsTheLabelContentsTheNewTypeShows)
{
    // Each new type keeps only the content bits it can show: of 0x7E a line keeps 0x64 and a pie
    // 0x74, while a type that means no plot keeps none. Leaving a pie, bit 0x10 first becomes
    // 0x04. So 0x50 turned into XY gives 0x04, with 0x40 dropped because XY does not show it. From
    // a line to an area the same 0x10 is simply lost.
    struct Case {
        int32_t from, to, before, after;
    } const cases[] = {
        {kFCPlotColumn, kFCPlotLine, 0x7E, 0x64}, {kFCPlotColumn, kFCPlotXY, 0x7E, 0x26},
        {kFCPlotColumn, kFCPlotBubble, 0x7E, 0x2E}, {kFCPlotColumn, kFCPlotPie, 0x7E, 0x74},
        {kFCPlotColumn, 0, 0x7E, 0},              {kFCPlotPie, kFCPlotColumn, 0x10, 0x04},
        {kFCPlotPie, kFCPlotXY, 0x50, 0x04},       {kFCPlotLine, kFCPlotArea, 0x10, 0},
        {kFCPlotLine, kFCPlotPie, 0x10, 0x10},     {kFCPlotBar, 9, 0x04, 0},
    };
    for (Case const& c : cases) {
        FCSeriesStyle s;
        s.defaultLabelStyle.contents = c.before;
        // The own label style gets the same bits as the default, as the conversion has to filter
        // both.
        s.getOwnLabelStyle(3)->contents = c.before;
        s.convertPlotType(c.from, c.to, nullptr);
        EXPECT_EQ(s.defaultLabelStyle.contents, c.after) << c.from << " to " << c.to;
        EXPECT_EQ(s.labelStyles.data[3]->contents, c.after) << c.from << " to " << c.to;
    }
}

TEST(FCSeriesStylePacks, ConvertPlotTypeBetweenEqualTypesChangesNothing)
{
    FCSeriesStyle s;
    s.defaultLabelStyle.contents = 0x7E;
    s.varyColors = true;
    // A varying series with a cycle is the telling case: converted between different types without
    // a pack, it would lose the cycle. Equal types must therefore be noticed before anything is
    // dropped.
    s.colorCycle.append(new FCValueStyle());
    gradient(s.defaultValueStyle.frame.fill, 1);
    // Comparing whole records covers every setting that is written out, without naming them one by
    // one.
    RecordBytes before = recordOf(s);
    s.convertPlotType(kFCPlotBar, kFCPlotBar, nullptr);
    // Types outside 1-7 all mean no plot.
    s.convertPlotType(0, 12, nullptr);
    EXPECT_EQ(recordOf(s), before);
}

TEST(FCSeriesStylePacks, ConvertToPieWithAPackBuildsTheCycle)
{
    FCPlotPack pack(nullptr, kFCPlotPie);
    fillPack(pack, 3);
    FCSeriesStyle s;
    // Passing a pack while converting to a pie is what makes the series vary, although it did not
    // before.
    s.convertPlotType(kFCPlotColumn, kFCPlotPie, &pack);
    EXPECT_TRUE(s.varyColors);
    ASSERT_EQ(s.colorCycle.count, 3);
    for (int k = 0; k < 3; ++k) {
        // The cycle holds the packs' looks unconverted, explode included.
        EXPECT_EQ(s.colorCycle.data[k]->pie.fill.color, shade(k));
        EXPECT_EQ(s.colorCycle.data[k]->frame.fill.color, shade(k));
        EXPECT_EQ(s.colorCycle.data[k]->pie.explodePercent, 10 * (k + 1));
    }
    // The default took entry 0 and then its pie took the column's look.
    EXPECT_EQ(s.defaultValueStyle.pie.fill.color, shade(0));
    // Carrying the old look into the pie moves its colour but leaves the explode value that came
    // with entry 0.
    EXPECT_EQ(s.defaultValueStyle.pie.explodePercent, 10);
}

TEST(FCSeriesStylePacks, ConvertFromAVaryingSeriesKeepsEntryZeroAsItsLook)
{
    FCPlotPack pack(nullptr, kFCPlotPie);
    fillPack(pack, 2);
    // To a column the cycle goes; without a pack a pie loses it as well.
    for (int32_t to : {kFCPlotColumn, kFCPlotPie}) {
        FCSeriesStyle s;
        s.buildColorCycle(&pack);
        // After the build the default holds a copy of entry 0 with explode value 10. Changing the
        // entry to 40 separates the two, so finding 40 in the default later proves that the
        // conversion copied the entry again before dropping the cycle.
        s.colorCycle.data[0]->pie.explodePercent = 40;
        // The old type is a line, so it is the line colour of entry 0 that has to reach the frame
        // or the pie.
        s.convertPlotType(kFCPlotLine, to, nullptr);
        EXPECT_FALSE(s.varyColors);
        EXPECT_EQ(s.colorCycle.count, 0);
        EXPECT_EQ(s.defaultValueStyle.pie.explodePercent, 40) << "to " << to;
        EXPECT_EQ(colorOf(s.defaultValueStyle, to), shade(0)) << "to " << to;
    }
}

TEST(FCSeriesStylePacks, BuildColorCycleTakesOneEntryPerSeriesPack)
{
    FCPlotPack pack(nullptr, kFCPlotColumn);
    fillPack(pack, 4);
    FCSeriesStyle s;
    s.varyColors = true;
    // An old cycle entry and an odd marker size are put in place to show that the build replaces
    // both and does not add to them.
    s.colorCycle.append(new FCValueStyle());
    s.defaultValueStyle.marker.size = 99;
    s.buildColorCycle(&pack);
    EXPECT_TRUE(s.varyColors);
    ASSERT_EQ(s.colorCycle.count, 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(s.colorCycle.data[k]->frame.fill.color, shade(k));
    // The default becomes a full copy of entry 0, the marker size included, so the 99 set above is
    // gone.
    EXPECT_TRUE(s.defaultValueStyle.isEqual(*s.colorCycle.data[0]));
    // Values beyond the cycle start over: with four entries, value 5 takes entry 5 % 4 = 1.
    EXPECT_EQ(s.getValueStyle(5)->frame.fill.color, shade(1));

    // A pack without series packs leaves an empty cycle and the default.
    FCPlotPack empty(nullptr, kFCPlotColumn);
    FCValueStyle before(s.defaultValueStyle);
    // An empty pack differs from no pack at all: here the series still counts as varying, only
    // with nothing in its cycle, whereas null turns varying off.
    s.buildColorCycle(&empty);
    EXPECT_TRUE(s.varyColors);
    EXPECT_EQ(s.colorCycle.count, 0);
    EXPECT_TRUE(s.defaultValueStyle.isEqual(before));

    // Without a pack the colours stop varying.
    s.buildColorCycle(&pack);
    s.buildColorCycle(nullptr);
    EXPECT_FALSE(s.varyColors);
    EXPECT_EQ(s.colorCycle.count, 0);
    // Turning varying off keeps the look of entry 0 in the default, so the series does not fall
    // back to a plain style.
    EXPECT_EQ(s.defaultValueStyle.frame.fill.color, shade(0));
}

TEST(FCSeriesStylePacks, ClearVaryColorsOnlyActsOnAVaryingSeries)
{
    FCSeriesStyle s;
    FCValueStyle* entry = new FCValueStyle();
    entry->marker.size = 71;
    entry->pie.explodePercent = 25;
    s.colorCycle.append(entry);
    // Not varying: the cycle stays, the default too.
    s.clearVaryColors();
    EXPECT_EQ(s.colorCycle.count, 1);
    EXPECT_EQ(s.defaultValueStyle.marker.size, 80);

    s.varyColors = true;
    // Entry 0 has to be copied into the default before the cycle is emptied. The copy takes the
    // whole value style, so the explode value comes along, unlike when a pack is applied.
    s.clearVaryColors();
    EXPECT_FALSE(s.varyColors);
    EXPECT_EQ(s.colorCycle.count, 0);
    EXPECT_EQ(s.defaultValueStyle.marker.size, 71);
    EXPECT_EQ(s.defaultValueStyle.pie.explodePercent, 25);
}

TEST(FCSeriesStylePacks, ApplyPackTakesTheSeriesLookAndDropsOwnEntries)
{
    FCPlotPack plot(nullptr, kFCPlotColumn);
    FCSeriesStyle look;
    look.defaultValueStyle.frame.fill.color = shade(2);
    look.defaultValueStyle.pie.explodePercent = 30;
    look.defaultLabelStyle.font.size = 333;
    look.defaultLabelStyle.contents = 0x40;
    look.labelsInside = true;
    look.showZoneLine = false;
    look.lineStyle.width = 55;
    look.xErrorBars.line.line.width = 66;
    look.valueErrorBars.endStyle = 0;
    look.valueErrorBars.display = kFCErrBarPlus;
    look.labelMode = kFCShowLast;
    // The pack is the first in its plot pack, which gives it the name "Style 1"; the name counts
    // from one.
    FCSeriesPack* pack = plot.addSeriesPack(&look);
    ASSERT_NE(pack, nullptr);

    FCSeriesStyle s;
    fillLists(s);
    // Contents and mode are set to differ from the pack's, so that keeping them can be told from
    // taking them.
    s.defaultLabelStyle.contents = 0x04;
    s.labelMode = kFCShowMaximum;
    s.applyPack(pack, &plot);
    EXPECT_TRUE(s.id == pack->id);
    EXPECT_EQ(s.name, ZBStringW(L"Style 1"));
    EXPECT_TRUE(s.labelsInside);
    EXPECT_EQ(s.defaultValueStyle.frame.fill.color, shade(2));
    // The look only: no explode value, no label contents, no modes.
    EXPECT_EQ(s.defaultValueStyle.pie.explodePercent, 0);
    EXPECT_EQ(s.defaultLabelStyle.font.size, 333);
    EXPECT_EQ(s.defaultLabelStyle.contents, 0x04);
    EXPECT_EQ(s.labelMode, kFCShowMaximum);
    EXPECT_FALSE(s.showZoneLine);
    EXPECT_EQ(s.lineStyle.width, 55);
    EXPECT_EQ(s.xErrorBars.line.line.width, 66);
    EXPECT_EQ(s.valueErrorBars.endStyle, 0);
    // The error bars bring their display setting with them, even though the label mode above stays
    // the series' own.
    EXPECT_EQ(s.valueErrorBars.display, kFCErrBarPlus);
    // Own entries take precedence over the defaults, so any left behind would hide the look just
    // applied.
    EXPECT_EQ(s.valueStyles.count, 0);
    EXPECT_EQ(s.labelStyles.count, 0);
    EXPECT_EQ(s.labelOffsets.count, 0);
    EXPECT_EQ(s.numberPrinters.count, 0);
    EXPECT_EQ(s.defaultLabelOffset, FGPoint(0, 0));
    EXPECT_FALSE(s.varyColors);
    EXPECT_EQ(s.colorCycle.count, 0);
}

TEST(FCSeriesStylePacks, ApplyPackVaryColorsBuildsTheCycleFromThePlotPack)
{
    FCPlotPack plot(nullptr, kFCPlotPie);
    fillPack(plot, 3);
    FCSeriesStyle s;
    // Two sources are at work: the name comes from the series pack passed in, here the third,
    // while the cycle is built from the whole plot pack.
    s.applyPackVaryColors(plot.seriesPacks.data[2], &plot);
    EXPECT_TRUE(s.varyColors);
    EXPECT_EQ(s.name, ZBStringW(L"Style 3"));
    ASSERT_EQ(s.colorCycle.count, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(s.colorCycle.data[k]->pie.fill.color, shade(k));
        // Cycle entries keep their explode values, which applyPack leaves out.
        EXPECT_EQ(s.colorCycle.data[k]->pie.explodePercent, 10 * (k + 1));
    }
    // The default is entry 0, whichever pack was applied.
    EXPECT_TRUE(s.defaultValueStyle.isEqual(*s.colorCycle.data[0]));

    // A plot pack without series packs: no cycle, the default unchanged.
    FCPlotPack empty(nullptr, kFCPlotPie);
    // The marker size shows that the default is not touched at all: neither an entry 0, which does
    // not exist here, nor the applied pack's own look may overwrite the 17.
    s.defaultValueStyle.marker.size = 17;
    s.applyPackVaryColors(plot.seriesPacks.data[0], &empty);
    EXPECT_EQ(s.colorCycle.count, 0);
    EXPECT_EQ(s.defaultValueStyle.marker.size, 17);
}

TEST(FCSeriesStylePacks, ApplyPackWithoutASeriesLookChangesNothing)
{
    FCPlotPack plot(nullptr, kFCPlotColumn);
    // Built directly and not through addSeriesPack, so it was never given a look to apply.
    FCSeriesPack bare(&plot);
    FCSeriesStyle s;
    // With filled lists, a pack that cleared the own entries before finding it had no look would
    // change the record.
    fillLists(s);
    RecordBytes before = recordOf(s);
    s.applyPack(nullptr, &plot);
    s.applyPack(&bare, &plot);
    EXPECT_EQ(recordOf(s), before);
}

TEST(FCSeriesStylePacks, SetPieValueStyleCopiesTheMaskedSettingsEverywhere)
{
    // Every setting that a mask can select is given a value the default style lacks, so a copied
    // setting can always be told from an untouched one.
    FCPieValueStyle source;
    source.line.kind = 0;
    source.line.width = 77;
    source.line.color = FCColor(1, 2, 3, 4);
    source.fill.color = FCColor(9, 8, 7, 6);
    source.explodePercent = 45;
    source.outlineMode = 2;
    source.effect.setShadow(kWhite, 10, 20, 30);
    // Pairs a mask with a test for its one setting. The lambdas capture nothing, which is what
    // lets them convert to plain function pointers.
    struct Case {
        int32_t mask;
        bool (*changed)(FCPieValueStyle const&);
    } const cases[] = {
        {kFCPieLineKind, [](FCPieValueStyle const& p) { return p.line.kind == 0; }},
        {kFCPieLineWidth, [](FCPieValueStyle const& p) { return p.line.width == 77; }},
        {kFCPieLineColor, [](FCPieValueStyle const& p) { return p.line.color == FCColor(1, 2, 3, 4); }},
        {kFCPieFill, [](FCPieValueStyle const& p) { return p.fill.color == FCColor(9, 8, 7, 6); }},
        {kFCPieExplode, [](FCPieValueStyle const& p) { return p.explodePercent == 45; }},
        {kFCPieOutlineMode, [](FCPieValueStyle const& p) { return p.outlineMode == 2; }},
        {kFCPieEffect, [](FCPieValueStyle const& p) { return p.effect.kind == kFCEffectShadow; }},
    };
    for (Case const& c : cases) {
        FCSeriesStyle s;
        // Creating entry 1 leaves entry 0 null, and setting the pies must pass over that gap.
        s.getOwnValueStyle(1);
        s.colorCycle.append(new FCValueStyle());
        s.setPieValueStyle(source, c.mask);
        FCPieValueStyle const* pies[] = {&s.defaultValueStyle.pie, &s.valueStyles.data[1]->pie,
                                         &s.colorCycle.data[0]->pie};
        for (FCPieValueStyle const* p : pies) {
            // Tries every setting against the single mask in use: the selected one must have
            // changed and the others must not, in the default, the own entry and the cycle alike.
            for (Case const& other : cases)
                EXPECT_EQ(other.changed(*p), other.mask == c.mask) << "mask " << c.mask << ", " << other.mask;
        }
    }
}

TEST(FCSeriesStylePacks, SetPieValueStyleFromItsOwnDefault)
{
    FCSeriesStyle s;
    s.getOwnValueStyle(0)->pie.explodePercent = 5;
    s.defaultValueStyle.pie.explodePercent = 35;
    // The source is a reference to one of the very styles being written, so the call must still
    // read the right values after it has reached the default. The own entry goes from 5 to 35 and
    // the default stays at 35.
    s.setPieValueStyle(s.defaultValueStyle.pie, kFCPieExplode | kFCPieFill);
    EXPECT_EQ(s.valueStyles.data[0]->pie.explodePercent, 35);
    EXPECT_EQ(s.defaultValueStyle.pie.explodePercent, 35);
}
