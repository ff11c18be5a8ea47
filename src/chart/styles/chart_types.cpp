/*
 * Answers questions about chart types and their numbered sub-types: which plots draw them, which
 * roles their series play, whether they stack, and what a sub-type becomes under another chart
 * type. The functions keep no state and work from constant tables and number ranges. Role counts,
 * role names and the splitting of stock charts rest on rolesOf, while stacking and conversion rest
 * on stackingOf. Chart types and plot types are separate numberings, and kPlotTypeOfChart leads
 * from the first to the second.
 */
#include "chart/styles/chart_types.h"

#include "chart/styles/plot_style.h"

namespace {

// Plot types of chart types 0-9 (stock and combination: their main plot).
constexpr int32_t kPlotTypeOfChart[10] = {
    kFCPlotColumn, kFCPlotBar, kFCPlotLine, kFCPlotPie, kFCPlotXY,
    kFCPlotArea, kFCPlotPie, kFCPlotBubble, kFCPlotLine, kFCPlotLine,
};

constexpr int32_t kLastSubType = 36;

// Guards the index into kPlotTypeOfChart, so the range tested here and the table's ten entries
// must stay in step.
bool isChartType(int32_t chartType)
{
    return chartType >= kFCChartColumn && chartType <= kFCChartCombination;
}

bool inRange(int32_t v, int32_t first, int32_t last)
{
    return v >= first && v <= last;
}

// ---------------------------------------------------------------------------
// Series roles
// ---------------------------------------------------------------------------

// A role's bare word and its numbered template; "%s" stands for the group
// number.
struct Role {
    wchar_t const* word;
    wchar_t const* numbered;
};

constexpr Role kSeries = {L"Series", L"Series %s"};
constexpr Role kX = {L"X", L"X (%s)"};
constexpr Role kY = {L"Y", L"Y (%s)"};
constexpr Role kSize = {L"Size", L"Size (%s)"};
constexpr Role kHigh = {L"High", L"High %s"};
constexpr Role kLow = {L"Low", L"Low %s"};
constexpr Role kClose = {L"Close", L"Close %s"};
constexpr Role kOpen = {L"Open", L"Open %s"};
constexpr Role kVolume = {L"Volume", L"Volume%s"};
constexpr Role kColumn = {L"Column", L"Column %s"};
constexpr Role kLine = {L"Line", L"Line %s"};
constexpr Role kArea = {L"Area", L"Area %s"};
constexpr Role kBlank = {L"Blank", L"Blank %s"};
constexpr Role kBar = {L"Bar", L"Bar %s"};

Role const* const kSeriesRoles[] = {&kSeries};
Role const* const kXYRoles[] = {&kX, &kY};
Role const* const kBubbleRoles[] = {&kX, &kY, &kSize};
// The order within each role table is the order of the series in a group; role numbers passed to
// fcGetSeriesRoleName index it directly.
Role const* const kHighLowClose[] = {&kHigh, &kLow, &kClose};
Role const* const kOpenHighLowClose[] = {&kOpen, &kHigh, &kLow, &kClose};
Role const* const kVolumeHighLowClose[] = {&kVolume, &kHigh, &kLow, &kClose};
Role const* const kVolumeOpenHighLowClose[] = {&kVolume, &kOpen, &kHigh, &kLow, &kClose};
Role const* const kColumnLine[] = {&kColumn, &kLine};
Role const* const kColumnArea[] = {&kColumn, &kArea};
Role const* const kBlankBar[] = {&kBlank, &kBar};

// The roles of a chart: count and names (null for stock and combination
// sub-types without roles, which count one nameless role).
struct Roles {
    // Must equal the length of the names table, since callers check a role index against this
    // count alone.
    int32_t count;
    Role const* const* names;
};

Roles rolesOf(int32_t chartType, int32_t subType)
{
    switch (chartType) {
    case kFCChartXY:
        return {2, kXYRoles};
    case kFCChartBubble:
        return {3, kBubbleRoles};
    case kFCChartStock:
        switch (subType) {
        case 28:
            return {3, kHighLowClose};
        case 29:
            return {4, kOpenHighLowClose};
        case 30:
            return {4, kVolumeHighLowClose};
        case 31:
            return {5, kVolumeOpenHighLowClose};
        default:
            // An unknown stock sub-type still counts one series per group, but its null names must
            // be tested before use.
            return {1, nullptr};
        }
    case kFCChartCombination:
        switch (subType) {
        case 32:
        case 33:
            return {2, kColumnLine};
        case 34:
        case 35:
            return {2, kColumnArea};
        case 36:
            return {2, kBlankBar};
        default:
            return {1, nullptr};
        }
    default:
        // The remaining chart types have one role, "Series", whatever the sub-type; a number that
        // is no chart type has none.
        if (isChartType(chartType))
            return {1, kSeriesRoles};
        return {0, nullptr};
    }
}

// ---------------------------------------------------------------------------
// Sub-type families
// ---------------------------------------------------------------------------

// The stacking of a column, bar, line or area sub-type: 0 plain, 1 stacked,
// 2 100 % stacked; -1 for the other sub-types.
int32_t stackingOf(int32_t subType)
{
    // First sub-types of the triples, each running plain, stacked, 100 % stacked. Sub-type 23
    // falls in the triple starting at 22 and gives 1; sub-type 15 lies in none and gives -1.
    static constexpr int32_t kFirsts[] = {0, 3, 6, 9, 19, 22};
    for (int32_t first : kFirsts) {
        if (inRange(subType, first, first + 2))
            return subType - first;
    }
    return -1;
}

bool isColumnOrBar(int32_t subType)
{
    return inRange(subType, 0, 5);
}
bool isPlainLine(int32_t subType)
{
    return inRange(subType, 6, 8);
}
bool isMarkedLine(int32_t subType)
{
    return inRange(subType, 9, 11);
}
bool isPlainArea(int32_t subType)
{
    return inRange(subType, 19, 21);
}
bool isMarkedArea(int32_t subType)
{
    return inRange(subType, 22, 24);
}
// The XY sub-types drawn as lines without markers.
bool isBareXYLine(int32_t subType)
{
    return subType == 16 || subType == 18;
}

int32_t convert(int32_t subType, int32_t target)
{
    int32_t s = stackingOf(subType);
    switch (target) {
    case kFCChartColumn:
        return s >= 0 ? s : 0;
    case kFCChartBar:
        return s >= 0 ? 3 + s : 3;
    case kFCChartLine:
        if (isPlainLine(subType))
            return subType;
        if (isPlainArea(subType))
            return 6 + s;
        if (isColumnOrBar(subType) || isMarkedLine(subType) || isMarkedArea(subType))
            return 9 + s;
        // What is left has no stacking to keep, so it becomes a plain-stacked line: 6 without
        // markers for the bare XY lines, otherwise 9 with them.
        return isBareXYLine(subType) ? 6 : 9;
    case kFCChartArea:
        if (isPlainArea(subType) || isMarkedArea(subType))
            return subType;
        if (isPlainLine(subType))
            return 19 + s;
        if (isColumnOrBar(subType) || isMarkedLine(subType))
            return 22 + s;
        return isBareXYLine(subType) ? 19 : 22;
    // XY has no stacking, so whole triples collapse: 6, 7 and 8 all become 18. XY sub-types stay
    // as they are, and columns, pies and the rest become 15.
    case kFCChartXY:
        if (isPlainLine(subType))
            return 18;
        if (isMarkedLine(subType))
            return 17;
        if (isPlainArea(subType))
            return 16;
        return inRange(subType, 14, 18) ? subType : 15;
    case kFCChartPie:
        // 13 and 26 are the exploded pie and doughnut, so explosion survives a change between the
        // two.
        return subType == 13 || subType == 26 ? 13 : 12;
    case kFCChartDoughnut:
        return subType == 13 || subType == 26 ? 26 : 25;
    case kFCChartBubble:
        return 27;
    case kFCChartStock:
        // Sub-type 28 needs no range of its own, as the fallback gives the same number.
        return inRange(subType, 29, 31) ? subType : 28;
    default:
        // Combination: every sub-type outside its own becomes column and
        // line, the clustered bar (3) included.
        return inRange(subType, 32, 36) ? subType : 32;
    }
}

// Either list may be null. When both are given they grow together, so equal indexes describe the
// same series.
void appendPair(ZBTArray<int>* types, ZBTArray<int>* subTypes, int32_t type, int32_t subType)
{
    if (types)
        types->append(type);
    if (subTypes)
        subTypes->append(subType);
}

} // namespace

// Differs from fcChartTypeToPlotTypeOrLine just in the answer for an unknown chart type: column
// here, line there.
int32_t fcChartTypeToPlotType(int32_t chartType)
{
    return isChartType(chartType) ? kPlotTypeOfChart[chartType] : kFCPlotColumn;
}

int32_t fcChartTypeToPlotTypeOrLine(int32_t chartType)
{
    return isChartType(chartType) ? kPlotTypeOfChart[chartType] : kFCPlotLine;
}

bool fcIsCompositeChartType(int32_t chartType)
{
    return chartType == kFCChartStock || chartType == kFCChartCombination;
}

int fcIsStackedSubType(int32_t subType)
{
    // Sub-type 36 lies outside the stacking triples, yet fcSplitChartType draws both its series as
    // stacked bars (4), so it is answered separately.
    if (subType == 36)
        return 1;
    return stackingOf(subType) > 0 ? 1 : 0;
}

int32_t fcGetDefaultSubType(int32_t chartType)
{
    switch (chartType) {
    case kFCChartColumn:
        return 0;
    case kFCChartBar:
        return 3;
    case kFCChartLine:
        return 9;
    case kFCChartPie:
        return 12;
    case kFCChartXY:
        return 15;
    // The area default is the stacked one with markers, whereas converting a plain column (0) to
    // an area gives the unstacked 22.
    case kFCChartArea:
        return 23;
    case kFCChartBubble:
        return 27;
    case kFCChartStock:
        return 28;
    case kFCChartCombination:
        return 32;
    default:
        return -1;
    }
}

int32_t fcGetSeriesRoleCount(int32_t chartType, int32_t subType)
{
    return rolesOf(chartType, subType).count;
}

int32_t fcGetSeriesPerGroup(int32_t chartType, int32_t subType)
{
    // The roles of XY and bubble charts are values of one series, not series of their own: a
    // bubble chart has three roles but one series per group. A stock chart of sub-type 29 has four
    // series per group.
    if (chartType == kFCChartXY || chartType == kFCChartBubble)
        return 1;
    return rolesOf(chartType, subType).count;
}

int32_t fcGetGroupedRoleCount(int32_t chartType, int32_t subType)
{
    if (chartType == kFCChartPie || chartType == kFCChartStock || chartType == kFCChartCombination)
        return rolesOf(chartType, subType).count;
    return 0;
}

// For stock sub-type 29 and role 1, number 2 gives "High 2", or "High %s" when only the template
// is wanted; number 0 gives "High". A role out of range or a chart without role names gives an
// empty string.
ZBStringW fcGetSeriesRoleName(int32_t chartType, int32_t subType, int32_t number, int32_t role, bool templateOnly)
{
    Roles roles = rolesOf(chartType, subType);
    if (!roles.names || role < 0 || role >= roles.count)
        return ZBStringW();
    Role const& r = *roles.names[role];
    if (number <= 0)
        return ZBStringW(r.word);
    ZBStringW name(r.numbered);
    if (!templateOnly) {
        // Room for the ten digits of the largest positive number and the terminator; zero and
        // negative numbers have returned already.
        wchar_t digits[12];
        zbx_itow(number, digits);
        name.replace(L"%s", digits);
    }
    return name;
}

void fcGetChartValueKinds(int32_t chartType, bool* hasX, bool* hasSize)
{
    bool x = chartType == kFCChartXY || chartType == kFCChartBubble;
    if (hasX)
        *hasX = x;
    if (hasSize)
        *hasSize = chartType == kFCChartBubble;
}

void fcGetPlotValueKinds(int32_t plotType, bool* hasX, bool* hasSize)
{
    if (hasX)
        *hasX = plotType == kFCPlotXY || plotType == kFCPlotBubble;
    if (hasSize)
        *hasSize = plotType == kFCPlotBubble;
}

// One line for the values, one more for X and one more for sizes: 1 for a column plot, 2 for XY, 3
// for bubble.
int fcLinesPerSeries(int32_t plotType)
{
    bool hasX = false, hasSize = false;
    fcGetPlotValueKinds(plotType, &hasX, &hasSize);
    return 1 + (hasX ? 1 : 0) + (hasSize ? 1 : 0);
}

int fcPlotTypeHasCategories(int32_t plotType)
{
    return plotType == kFCPlotXY || plotType == kFCPlotBubble ? 0 : 1;
}

int fcIsColumnPieBarOrBubble(int32_t plotType)
{
    return plotType == kFCPlotColumn || plotType == kFCPlotPie || plotType == kFCPlotBar
                   || plotType == kFCPlotBubble
               ? 1
               : 0;
}

void fcGetChartPlotTypes(int32_t chartType, int32_t subType, ZBTArray<int>* types)
{
    if (!types)
        return;
    // Cleared before the type is checked, so an unknown chart type leaves an empty list rather
    // than old entries.
    types->count = 0;
    if (!isChartType(chartType))
        return;
    // Handled ahead of the table, whose single entry cannot name two plots. An unknown combination
    // sub-type leaves the list empty.
    if (chartType == kFCChartCombination) {
        if (subType == 32 || subType == 33) {
            types->append(kFCPlotColumn);
            types->append(kFCPlotLine);
        } else if (subType == 34 || subType == 35) {
            types->append(kFCPlotColumn);
            types->append(kFCPlotArea);
        } else if (subType == 36) {
            // One bar plot holds both series of this sub-type, so there is one entry here where
            // fcSplitChartType gives two.
            types->append(kFCPlotBar);
        }
        return;
    }
    types->append(kPlotTypeOfChart[chartType]);
    // The volume of stock charts is drawn as columns.
    if (chartType == kFCChartStock && (subType == 30 || subType == 31))
        types->append(kFCPlotColumn);
}

void fcSplitChartType(int32_t chartType, int32_t subType, ZBTArray<int>* types, ZBTArray<int>* subTypes)
{
    if (types)
        types->count = 0;
    if (subTypes)
        subTypes->count = 0;
    if (inRange(chartType, kFCChartColumn, kFCChartBubble)) {
        // The sub-type is passed on unchecked, even when it does not belong to the chart type.
        appendPair(types, subTypes, chartType, subType);
        return;
    }
    if (chartType == kFCChartStock) {
        // Outside this range rolesOf returns null names with a count of one, and the loop below
        // would read through the null pointer.
        if (!inRange(subType, 28, 31))
            return;
        // Volume as clustered columns, every price role as a plain line.
        Roles roles = rolesOf(chartType, subType);
        for (int32_t i = 0; i < roles.count; ++i) {
            // Roles are told apart by address, so the role tables must point at the one kVolume
            // object, not at a copy.
            if (roles.names[i] == &kVolume)
                appendPair(types, subTypes, kFCChartColumn, 0);
            else
                appendPair(types, subTypes, kFCChartLine, 6);
        }
        return;
    }
    if (chartType == kFCChartCombination) {
        if (subType == 32 || subType == 33) {
            appendPair(types, subTypes, kFCChartColumn, 0);
            appendPair(types, subTypes, kFCChartLine, 6);
        } else if (subType == 34 || subType == 35) {
            appendPair(types, subTypes, kFCChartColumn, 0);
            appendPair(types, subTypes, kFCChartArea, 19);
        } else if (subType == 36) {
            // One pair for each of the two roles of sub-type 36, both as stacked bars.
            appendPair(types, subTypes, kFCChartBar, 4);
            appendPair(types, subTypes, kFCChartBar, 4);
        }
    }
}

void fcConvertSubType(int32_t subType, int32_t targetChartType, int32_t* out)
{
    if (!out)
        return;
    // Without the target check, an unknown chart type would reach the last case of convert and be
    // taken for a combination.
    if (!inRange(subType, 0, kLastSubType) || !isChartType(targetChartType)) {
        *out = -1;
        return;
    }
    *out = convert(subType, targetChartType);
}
