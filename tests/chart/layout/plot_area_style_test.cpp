#include "chart/layout/plot_area_style.h"

#include <gtest/gtest.h>

#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/trend_style_list.h"

TEST(FCPlotAreaStyle, Defaults)
{
    FCPlotAreaStyle s;
    EXPECT_EQ(s.chartStyle, nullptr);
    EXPECT_EQ(s.border.kind, 1);
    EXPECT_EQ(s.border.color, FCColor(0, 0, 0, 255));
    EXPECT_EQ(s.border.width, 20);
    EXPECT_EQ(s.fill.type, kFCFillNone);
    EXPECT_TRUE(s.gridLines[0].majorLines);
    EXPECT_FALSE(s.gridLines[1].majorLines);
    EXPECT_FALSE(s.gridLines[1].minorLines);
    EXPECT_EQ(s.animKind, 1);
    EXPECT_EQ(s.animStart, 0.0f);
    EXPECT_EQ(s.animEnd, 0.25f);
    EXPECT_EQ(s.baseSeriesCount, 0);
    EXPECT_EQ(s.seriesStyles.count, 0);
    EXPECT_EQ(s.plotStyles.count, 0);
    ASSERT_NE(s.trends, nullptr);
    EXPECT_EQ(s.trends->trends.count, 0);
    EXPECT_EQ(s.getNumberFormat(), nullptr);
}

TEST(FCPlotAreaStyle, OwnsItsPlotAndSeriesStyles)
{
    // The leak checker of the sanitized build sees a style left behind.
    FCPlotAreaStyle* s = new FCPlotAreaStyle();
    ASSERT_NE(s, nullptr);
    s->seriesStyles.append(new FCSeriesStyle(s));
    s->seriesStyles.append(nullptr);
    s->plotStyles.append(fcCreatePlotStyle(s, kFCPlotLine));
    s->plotStyles.append(fcCreatePlotStyle(s, kFCPlotArea));
    EXPECT_EQ(s->plotStyles.data[1]->owner, s);
    delete s;
}
