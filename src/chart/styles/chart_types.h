// Chart types and sub-types: the vocabulary in which a chart is chosen as a
// whole (ten chart types with numbered variants), its translation into plot
// types, and the series roles: how many data columns make one series group
// and what they are called.
//
// Chart types: 0 column, 1 bar, 2 line, 3 pie, 4 XY, 5 area, 6 doughnut,
// 7 bubble, 8 stock, 9 combination. Sub-types 0-36 share one number space:
// 0-2 column, 3-5 bar, 6-8 line, 9-11 line with markers, 12-13 pie, 14-18
// XY, 19-21 area, 22-24 area with markers, 25-26 doughnut, 27 bubble, 28-31
// stock, 32-36 combination; within a triple the variants are plain, stacked
// and 100 % stacked.
#ifndef KLV_CHART_STYLES_CHART_TYPES_H
#define KLV_CHART_STYLES_CHART_TYPES_H

#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"

constexpr int32_t kFCChartColumn = 0;
constexpr int32_t kFCChartBar = 1;
constexpr int32_t kFCChartLine = 2;
constexpr int32_t kFCChartPie = 3;
constexpr int32_t kFCChartXY = 4;
constexpr int32_t kFCChartArea = 5;
constexpr int32_t kFCChartDoughnut = 6;
constexpr int32_t kFCChartBubble = 7;
constexpr int32_t kFCChartStock = 8;
constexpr int32_t kFCChartCombination = 9;

// The plot type of a chart type; other values give 1 (column).
int32_t fcChartTypeToPlotType(int32_t chartType);
// The same with other values giving 2 (line).
int32_t fcChartTypeToPlotTypeOrLine(int32_t chartType);
// True for stock and combination charts, which are made of several plots.
bool fcIsCompositeChartType(int32_t chartType);
// 1 for the stacked and 100 % stacked sub-types (and 36), else 0.
int fcIsStackedSubType(int32_t subType);
// The sub-type a chart type starts with; -1 for doughnut and others.
int32_t fcGetDefaultSubType(int32_t chartType);

// Data columns (roles) of one series group; 0 for chart types outside 0-9.
int32_t fcGetSeriesRoleCount(int32_t chartType, int32_t subType);
// Series one group makes; 0 for chart types outside 0-9.
int32_t fcGetSeriesPerGroup(int32_t chartType, int32_t subType);
// The role count for pie, stock and combination charts, 0 for others.
int32_t fcGetGroupedRoleCount(int32_t chartType, int32_t subType);
// The name of a role: the bare word when number <= 0, else its template
// ("High %s") with %s replaced by the number, or unchanged when
// templateOnly is set. Empty for a role, sub-type or chart type without a
// name.
ZBStringW fcGetSeriesRoleName(int32_t chartType, int32_t subType, int32_t number, int32_t role, bool templateOnly);

// Whether the series of a chart type take X values and size values.
void fcGetChartValueKinds(int32_t chartType, bool* hasX, bool* hasSize);
// The same by plot type (XY and bubble; bubble).
void fcGetPlotValueKinds(int32_t plotType, bool* hasX, bool* hasSize);
// The lines of data one series of a plot type takes: its values, and its X
// values and sizes where it has them (1, 2 for XY, 3 for bubble).
int fcLinesPerSeries(int32_t plotType);
// 1 unless the plot type is XY or bubble.
int fcPlotTypeHasCategories(int32_t plotType);
// 1 for column, pie, bar and bubble plots, else 0.
int fcIsColumnPieBarOrBubble(int32_t plotType);

// Empties types, then appends the plot types of the chart.
void fcGetChartPlotTypes(int32_t chartType, int32_t subType, ZBTArray<int>* types);
// Empties both arrays, then gives one (chart type, sub-type) pair per role.
void fcSplitChartType(int32_t chartType, int32_t subType, ZBTArray<int>* types, ZBTArray<int>* subTypes);
// *out = the sub-type of the target chart type closest to subType; -1 when
// either is -1 or out of range.
void fcConvertSubType(int32_t subType, int32_t targetChartType, int32_t* out);

#endif
