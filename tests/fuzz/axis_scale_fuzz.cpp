// Fuzz target of the axis scales and the axes' label layout: the numbers of
// data texts and the settings of style files (bounds, steps, crossings,
// label angles, gaps, tick lengths, margins, intervals) as they reach a
// value or category axis. The input is read as
//   8 setting bytes, 4 doubles (minimum, maximum, step, crossing value),
//   8 ints (label angle, label gap, major and minor tick length, label
//   interval, font size, frame width and height margins), 4 ints (the inner
//   rectangle: left, right, top, bottom),
// then values of 9 bytes each (a flag byte: bit 0 missing, bit 1 a date;
// the double). The plot prepares its data, the axis its scale against a
// crossing axis; every value scale must end with a finite minimum below
// its maximum, a step above 0 and at most 500 positions. Then the labels
// are fitted, the margins computed and the axes and labels placed, in both
// directions. The automatic step is also asked directly for the first two
// doubles.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chart/document/chart_data.h"
#include "chart/layout/axis.h"
#include "chart/layout/h_axis.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plot_area_style.h"
#include "chart/layout/plots/test_plot.h"
#include "chart/layout/v_axis.h"
#include "chart/styles/axis_style.h"

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p(data), left(size) {}

    uint8_t byte()
    {
        uint8_t b = 0;
        take(&b, 1);
        return b;
    }
    double real()
    {
        double v = 0;
        take(&v, sizeof v);
        return v;
    }
    int32_t integer()
    {
        int32_t v = 0;
        take(&v, sizeof v);
        return v;
    }
    size_t remaining() const { return left; }

private:
    void take(void* out, size_t n)
    {
        size_t k = n < left ? n : left;
        memcpy(out, p, k);
        p += k;
        left -= k;
    }

    const uint8_t* p;
    size_t left;
};

void check(bool condition)
{
    if (!condition)
        abort();
}

// Fits, measures and places the labels of one axis against its crossing
// axis.
void layOut(FCPlotArea& area, FCAxis& axis, FCAxis& crossing)
{
    if (axis.horizontal) {
        FCHAxis& h = static_cast<FCHAxis&>(axis);
        FCVAxis& v = static_cast<FCVAxis&>(crossing);
        h.fitLabels();
        h.computeMargins(area.inner, &v);
        h.placeAxis(&v);
        (void)h.getCrossPosition(&v);
    } else {
        FCVAxis& v = static_cast<FCVAxis&>(axis);
        FCHAxis& h = static_cast<FCHAxis&>(crossing);
        v.fitLabels();
        v.computeMargins(area.inner, &h);
        v.placeAxis(&h);
        (void)v.getCrossPosition(&h);
    }
    axis.placeLabels(&crossing);
    (void)axis.getAxisLength();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    uint8_t flags[8];
    for (uint8_t& f : flags)
        f = in.byte();
    double reals[4];
    for (double& r : reals)
        r = in.real();
    int32_t ints[8];
    for (int32_t& i : ints)
        i = in.integer();
    int32_t rect[4];
    for (int32_t& r : rect)
        r = in.integer();

    (void)fcNiceAxisStep(reals[0], reals[1], flags[0] & 1, flags[0] & 2, reals[3]);

    int32_t type = 1 + flags[1] % 7;
    PlotChart chart(type);
    int series = chart.addSeries({});
    FCDataSeries& s = chart.series(series);
    std::vector<std::pair<uint8_t, double>> values;
    while (in.remaining() >= 9 && values.size() < 64) {
        uint8_t f = in.byte();
        values.push_back({f, in.real()});
    }
    FCDataValues* lists[3] = {&s.y, &s.x, &s.z};
    for (int l = 0; l < 3; ++l) {
        FCDataValues& list = *lists[l];
        list.resize(int(values.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            // Each list takes the values from another starting point.
            auto const& v = values[(i + size_t(l)) % values.size()];
            if (!(v.first & 1))
                list.values.data[i].setPresent(v.second, (v.first & 2) != 0);
        }
        list.updateStatistics();
    }
    int categories = flags[2];
    std::vector<std::wstring> names;
    for (int i = 0; i < categories; ++i)
        names.push_back(std::to_wstring(i));
    std::vector<wchar_t const*> texts;
    for (std::wstring const& n : names)
        texts.push_back(n.c_str());
    chart.data.setCategories(texts.data(), int(texts.size()));
    chart.setStacked(flags[0] & 4, flags[0] & 8);
    FCSeriesStyle& seriesStyle = chart.seriesStyle(series);
    seriesStyle.valueErrorBars.display = flags[3] % 5;
    seriesStyle.valueErrorBars.kind = (flags[3] >> 3) % 5;
    seriesStyle.valueErrorBars.fixedAmount = reals[3];
    seriesStyle.xErrorBars.display = flags[4] % 5;
    seriesStyle.negativeAsMagnitude = flags[4] & 0x20;
    seriesStyle.sizeIsArea = flags[4] & 0x40;

    // The plot area: its inner rectangle and its axes.
    FCPlotArea area;
    area.setChartArea(nullptr);
    area.style = &chart.area;
    area.hAxis1.style = &chart.area.hAxis1Style;
    area.hAxis2.style = &chart.area.hAxis2Style;
    area.vAxis1.style = &chart.area.vAxis1Style;
    area.vAxis2.style = &chart.area.vAxis2Style;
    area.inner = FGRect(rect[0], rect[1], rect[2], rect[3]);

    bool horizontal = flags[5] & 1;
    bool primary = flags[5] & 2;
    FCAxis* axis = horizontal ? (primary ? static_cast<FCAxis*>(&area.hAxis1) : &area.hAxis2)
                              : (primary ? static_cast<FCAxis*>(&area.vAxis1) : &area.vAxis2);
    FCAxis* crossing = horizontal ? static_cast<FCAxis*>(&area.vAxis1) : &area.hAxis1;
    FCAxisStyle& st = *axis->style;
    st.logarithmic = flags[0] & 0x10;
    st.fixedMinimum = flags[0] & 0x20;
    st.fixedMaximum = flags[0] & 0x40;
    st.fixedMajorStep = flags[0] & 0x80;
    st.minimum = reals[0];
    st.maximum = reals[1];
    st.majorStep = reals[2];
    st.crossingValue = reals[3];
    st.fixedCrossing = flags[5] & 4;
    st.crossAtMaximum = flags[5] & 8;
    st.reversed = flags[5] & 0x10;
    st.alignEndLabels = flags[5] & 0x20;
    st.automaticAngle = flags[5] & 0x40;
    st.staggerLabels = flags[5] & 0x80;
    st.categoryPlacement = flags[6] % 4;
    st.labelPosition = flags[6] >> 2 & 7;
    st.majorTickKind = flags[7] & 3;
    st.minorTickKind = flags[7] >> 2 & 3;
    st.fixedLabelInterval = flags[7] & 0x10;
    st.fixedTickInterval = flags[7] & 0x20;
    st.labelAngle = ints[0];
    st.labelGap = ints[1];
    st.majorTickLength = ints[2];
    st.minorTickLength = ints[3];
    st.labelInterval = ints[4];
    st.tickInterval = ints[4];
    st.labelFont.size = ints[5];
    if (flags[6] & 0x20) {
        st.labelFrame.fill.type = 1;
        st.labelFrame.horizontalMargin = ints[6];
        st.labelFrame.verticalMargin = ints[7];
    }
    // The crossing axis keeps a scale of its own.
    FCAxisStyle& cs = *crossing->style;
    cs.minimum = reals[3];
    cs.maximum = reals[0];
    cs.majorStep = reals[1];
    cs.primaryCrossing = reals[2];
    cs.secondaryCrossing = reals[3];
    cs.reversed = flags[6] & 0x40;
    axis->farSide = flags[6] & 0x80;

    bool category = (flags[1] >> 3) % 3 == 0;
    axis->setCategoryAxis(category);
    axis->setXValuesAxis(!category && (flags[1] & 0x80));
    chart.plot.valueAxis = axis;
    if (horizontal)
        chart.plot.hAxis = static_cast<FCHAxis*>(axis);
    else
        chart.plot.vAxis = static_cast<FCVAxis*>(axis);
    axis->plots.append(&chart.plot);
    chart.plot.prepareData(&chart.data);
    axis->prepareScale(&chart.data, &axis->plots, crossing, flags[2] & 1);

    if (!axis->categoryAxis) {
        check(std::isfinite(st.minimum) && std::isfinite(st.maximum) && st.minimum < st.maximum);
        check(st.majorStep > 0 && std::isfinite(st.majorStep));
        check(st.tickCount >= 0 && st.tickCount <= kFCMaxAxisTicks);
        check(axis->labels.count <= st.tickCount);
    }
    layOut(area, *axis, *crossing);
    axis->measureTitle();
    layOut(area, *crossing, *axis);
    return 0;
}
