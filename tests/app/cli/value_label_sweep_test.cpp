// Value labels beside their values, whole, in every output, over a sweep of
// the charts that crowd them: the bundled label styles and the column,
// bar, error-bar and combination styles with every value labelled; two to
// eight series within 1 to 5 % of each other, signed values, crowds at the
// axis's ends and equal values at an axis maximum; 4 to 60 categories;
// sizes from 240 x 180 to 2400 x 1500.
//
// Every chart of the sweep is checked in its scenes, as the pictures, the
// movie and the animated document build it: each label shown stands whole
// (no glyph under another label's backing or glyphs, no backing over
// another series' marker, drawn over every series), inside the plot, clear
// of the axes' texts, over its category, in the order of its category's
// values and no farther from its value than its category's labels take
// stacked; the movie and the document show at their end the labels the
// pictures show, where the pictures show them, and at no frame a label
// the pictures leave out or one label over another. A generated spread of
// the sweep is drawn by every output (our picture, pdftoppm's drawing of
// our PDF, rsvg-convert's of our SVG, still and animated, our player's
// frame of our movie): every glyph of every label shown shows, and the
// labels left out draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/api/gen.h"
#include "app/cli/document_output.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_data.h"
#include "chart/layout/axis.h"
#include "chart/layout/plot_area.h"
#include "chart/layout/plots/plot.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/plot_style.h"
#include "export/svg/svg_check.h"
#include "program_fixtures.h"
#include "player/model/player_setup.h"
#include "scene/button.h"
#include "scene/compiler.h"
#include "scene/node.h"
#include "scene/scene.h"
#include "scene_every_way.h"
#include "seen_labels.h"
#include "support/temp_dir.h"

namespace {

// The crowds the sweep makes.
enum class Crowd {
    close,      // every category's values within the spread of each other, away from zero
    signedOnes, // the same around zero, some categories below it
    axisEnds,   // the first and the last category crowd at the ends of the value axis
    atMaximum,  // one category's values all equal to the axis maximum, fixed by --axis-max
};

char const* crowdName(Crowd crowd)
{
    switch (crowd) {
    case Crowd::close:
        return "close";
    case Crowd::signedOnes:
        return "signed";
    case Crowd::axisEnds:
        return "at the axis's ends";
    default:
        return "equal at the axis maximum";
    }
}

struct SweepChart {
    std::string style; // a bundled label style, or a style of samples/ with every value labelled
    int width = 0;
    int height = 0;
    Crowd crowd = Crowd::close;
    std::vector<std::vector<double>> values; // per series, per category, in tenths exactly
    double maximum = 0;                      // the fixed axis maximum (atMaximum), else 0

    std::string describe() const
    {
        return style + " " + std::to_string(width) + " x " + std::to_string(height) + ", "
               + std::to_string(values.size()) + " series " + crowdName(crowd) + " over "
               + std::to_string(values[0].size()) + " categories";
    }
};

// Values of series series within spread (a share) of each other at every
// category, one decimal each, no two of a series printed alike (a label
// names its value by its series and text).
std::vector<std::vector<double>> sweepValues(std::mt19937& random, Crowd crowd, int series, int categories,
                                             double spread, double* maximum)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> bases;
    for (int d = 0; d < categories; ++d) {
        double u = unit(random);
        switch (crowd) {
        case Crowd::close:
            bases.push_back(20.0 + 80.0 * u);
            break;
        case Crowd::signedOnes:
            bases.push_back(-90.0 + 180.0 * u);
            break;
        case Crowd::axisEnds:
            // The last category crowds at the low end, the first at the
            // high end, as close to them as the axis goes.
            bases.push_back(d == categories - 1 ? -93.0 : d == 0 ? 93.0 : -60.0 + 120.0 * u);
            break;
        default:
            bases.push_back(40.0 + 50.0 * u);
            break;
        }
    }
    int const equal = categories / 2;
    *maximum = crowd == Crowd::atMaximum ? 100.0 : 0.0;
    std::vector<std::vector<double>> values(static_cast<size_t>(series));
    std::vector<std::set<long>> used(static_cast<size_t>(series));
    for (int s = 0; s < series; ++s) {
        for (int d = 0; d < categories; ++d) {
            double b = bases[size_t(d)];
            long tenths = std::lround((b + std::fabs(b) * spread * (unit(random) - 0.5)) * 10.0);
            if (crowd == Crowd::atMaximum && d == equal)
                tenths = 1000;
            // Another value of the series printed alike moves a tenth away
            // from the axis maximum's.
            while (used[size_t(s)].count(tenths) || (crowd == Crowd::atMaximum && d != equal && tenths >= 1000))
                tenths += tenths >= 1000 ? -1 : 1;
            used[size_t(s)].insert(tenths);
            values[size_t(s)].push_back(double(tenths) / 10.0);
        }
    }
    return values;
}

// The chart's data as the -n option takes it.
std::string tableOf(SweepChart const& chart)
{
    std::string table = "Region";
    for (size_t d = 0; d < chart.values[0].size(); ++d)
        table += ";K" + std::to_string(d + 1);
    for (size_t s = 0; s < chart.values.size(); ++s) {
        table += "\\nS" + std::to_string(s + 1);
        for (double v : chart.values[s]) {
            char text[32];
            snprintf(text, sizeof text, ";%.1f", v);
            table += text;
        }
    }
    return table;
}

// A label shown as its scene shows it, with the value it names.
struct Placed {
    SeenLabel const* label;
    FGRect box;       // its backing and glyphs, twips
    int category;     // the category of its value
    double value;
    bool across;      // its value axis runs across the page (bars)
};

// How a plot draws its values on the page.
struct PlotGeometry {
    bool bars = false;   // values along x, categories along y
    double minimum = 0;  // the value axis
    double maximum = 1;
    bool valuesReversed = false;
    bool categoriesReversed = false;
    bool onTicks = false;
    bool points = false; // values drawn as points at the middle of their category (lines, areas)
    bool stacked = false;    // each series drawn on those before it in the plot
    std::vector<int> series; // the plot's series, in its order
};

// The sweep's charts built and read: the scene of each road, the plot's
// geometry and where each label's value stands.
class SweptChart {
public:
    SweptChart(SweepChart const& chart_, std::string const& stylePath) : chart(chart_)
    {
        args = {"-s", stylePath, "--width", std::to_string(chart.width), "--height", std::to_string(chart.height),
                "-t", "Sales by region"};
        if (chart.maximum != 0) {
            bool bars = chart.style.find("bar") != std::string::npos;
            args.insert(args.end(), {"--axis-max", bars ? "0" : "1", std::to_string(int(chart.maximum))});
        }
        args.insert(args.end(), {"-n", tableOf(chart)});
    }
    ~SweptChart()
    {
        delete still;
        delete movie;
        delete document;
    }
    SweptChart(SweptChart const&) = delete;
    SweptChart& operator=(SweptChart const&) = delete;

    SweepChart const& chart;
    std::vector<std::string> args;
    FCData stillData, movieData, documentData;
    FCChartArea* still = nullptr;    // the pictures' and the PDF's scene
    FCChartArea* movie = nullptr;    // the movie's: animated, with chart-event buttons
    FCChartArea* document = nullptr; // the animated SVG document's

    // The pictures' scene alone.
    bool buildStill()
    {
        still = zbBuildCommandLineScene(std::string(), args, stillData, true, false);
        return still && still->plotArea;
    }

    bool build(bool withDocument)
    {
        still = zbBuildCommandLineScene(std::string(), args, stillData, true, false);
        movie = zbBuildCommandLineScene(std::string(), args, movieData, false, true);
        if (withDocument)
            document = zbBuildCommandLineScene(std::string(), args, documentData, false, false);
        return still && movie && (!withDocument || document) && still->plotArea;
    }

    // The geometry of the plot that draws series s; false without one.
    bool geometryOf(int s, PlotGeometry* g) const
    {
        FCPlotArea const* area = still->plotArea;
        for (int p = 0; p < area->plots.count; ++p) {
            FCPlot const* plot = area->plots.data[p];
            if (!plot || !plot->style || !plot->hAxis || !plot->vAxis || !plot->categoryAxis)
                continue;
            ZBTArray<int> const& series = plot->style->seriesIndices;
            if (std::find(series.data, series.data + series.count, s) == series.data + series.count)
                continue;
            g->bars = plot->categoryAxis == static_cast<FCAxis const*>(plot->vAxis);
            FCAxisStyle const* values = g->bars ? plot->hAxis->style : plot->vAxis->style;
            FCAxisStyle const* categories = plot->categoryAxis->style;
            if (!values || !categories)
                return false;
            g->minimum = values->minimum;
            g->maximum = values->maximum;
            g->valuesReversed = values->reversed;
            g->categoriesReversed = categories->reversed;
            g->onTicks = plot->categoryAxis->onTicks;
            g->points = plot->style->plotType == kFCPlotLine || plot->style->plotType == kFCPlotArea;
            bool percent = false;
            plot->style->getStacked(&g->stacked, &percent);
            g->series.assign(series.data, series.data + series.count);
            return true;
        }
        return false;
    }

    // Where the value of series s in category d stands along the value
    // axis, twips: on those of the series before it where its plot
    // stacks them.
    double drawnAt(PlotGeometry const& g, int s, int d) const
    {
        double v = chart.values[size_t(s)][size_t(d)];
        for (size_t k = 0; g.stacked && k < g.series.size() && g.series[k] != s; ++k)
            v += chart.values[size_t(g.series[k])][size_t(d)];
        return valueAt(g, v);
    }

    // Where value v stands along the value axis, twips.
    double valueAt(PlotGeometry const& g, double v) const
    {
        FGRect const& r = still->plotArea->inner;
        double from = g.bars ? (g.valuesReversed ? r.xmax : r.xmin) : (g.valuesReversed ? r.ymin : r.ymax);
        double to = g.bars ? (g.valuesReversed ? r.xmin : r.xmax) : (g.valuesReversed ? r.ymax : r.ymin);
        return from + (v - g.minimum) * (to - from) / (g.maximum - g.minimum);
    }

    // The span across the value axis of category d, twips.
    void bandOf(PlotGeometry const& g, int d, double* lo, double* hi) const
    {
        FGRect const& r = still->plotArea->inner;
        int const n = int(chart.values[0].size());
        double from = g.bars ? (g.categoriesReversed ? r.ymin : r.ymax) : (g.categoriesReversed ? r.xmax : r.xmin);
        double to = g.bars ? (g.categoriesReversed ? r.ymax : r.ymin) : (g.categoriesReversed ? r.xmin : r.xmax);
        double a, b;
        if (g.onTicks && n > 1) {
            double step = (to - from) / (n - 1);
            a = from + (d - 0.5) * step;
            b = from + (d + 0.5) * step;
        } else {
            a = from + d * (to - from) / n;
            b = from + (d + 1) * (to - from) / n;
        }
        *lo = std::min(a, b);
        *hi = std::max(a, b);
    }
};

FGRect wholeBox(SeenLabel const& label)
{
    FGRect box = label.backing;
    for (FGRect const& g : label.glyphs)
        box = box.unite(g);
    return box;
}

double alongMin(FGRect const& r, bool across)
{
    return across ? r.xmin : r.ymin;
}
double alongMax(FGRect const& r, bool across)
{
    return across ? r.xmax : r.ymax;
}
double crossMin(FGRect const& r, bool across)
{
    return across ? r.ymin : r.xmin;
}
double crossMax(FGRect const& r, bool across)
{
    return across ? r.ymax : r.xmax;
}

// The glyph boxes of the texts of the axes (tags 21 to 24) as the scene
// shows them.
void axisTexts(FGNode* node, FGMatrix const& parent, bool inAxis, std::vector<FGRect>& out)
{
    if (!node || !zbShownAt(node, 0.0f))
        return;
    inAxis = inAxis || (node->tag >= 21 && node->tag <= 24);
    FGMatrix m = parent;
    FGMatrix local;
    if (node->getMatrixAt(0.0f, local))
        m = FGMatrix::compose(parent, local);
    if (inAxis && node->content && node->content->kind == FGChar::kText) {
        std::string chars;
        zbGlyphBoxes(*static_cast<FGText const*>(node->content), m, out, chars);
    }
    for (int i = 0; i < node->children.count; ++i)
        axisTexts(node->children.data[i], m, inAxis, out);
}

// Whether every value label (tag 45) comes after every node that draws a
// series' body, line, marker or error bar (tags 40 to 44) in the scene's
// drawing order.
bool labelsDrawnLast(FGScene& scene)
{
    int lastSeries = -1;
    int firstLabel = -1;
    ZBTArray<FGNode*> nodes;
    scene.root->collectNodes(nodes);
    for (int i = 0; i < nodes.count; ++i) {
        int tag = nodes.data[i]->tag;
        if (tag >= 40 && tag <= 44 && nodes.data[i]->content)
            lastSeries = i;
        if (tag == 45 && firstLabel < 0)
            firstLabel = i;
    }
    return firstLabel < 0 || lastSeries < firstLabel;
}

// No glyph of a label shown under another's backing or glyphs: the labels
// sorted along x, only those whose boxes reach each other compared.
void expectNoLabelOnAnother(std::vector<SeenLabel> const& labels, std::string const& when)
{
    std::vector<std::pair<FGRect, SeenLabel const*>> shown;
    for (SeenLabel const& label : labels)
        if (label.shown)
            shown.push_back({wholeBox(label), &label});
    std::sort(shown.begin(), shown.end(), [](auto const& a, auto const& b) { return a.first.xmin < b.first.xmin; });
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size() && shown[j].first.xmin < shown[i].first.xmax; ++j) {
            if (!zbBoxesMeet(shown[i].first, shown[j].first))
                continue;
            SeenLabel const& a = *shown[i].second;
            SeenLabel const& b = *shown[j].second;
            bool covered = false;
            for (FGRect const& g : a.glyphs) {
                covered = covered || zbBoxesMeet(g, b.backing);
                for (FGRect const& h : b.glyphs)
                    covered = covered || zbBoxesMeet(g, h);
            }
            for (FGRect const& g : b.glyphs)
                covered = covered || zbBoxesMeet(g, a.backing);
            EXPECT_FALSE(covered) << zbDescribeLabel(a) << " and " << zbDescribeLabel(b) << " meet " << when;
        }
    }
}

// The transform at t of node's parents, and whether node and its parents
// show at t.
FGMatrix parentsAt(FGNode* node, float t, bool* shown)
{
    std::vector<FGNode*> chain;
    for (FGNode* p = node->parent; p; p = p->parent)
        chain.push_back(p);
    *shown = zbShownAt(node, t);
    FGMatrix m;
    for (size_t i = chain.size(); i-- > 0;) {
        *shown = *shown && zbShownAt(chain[i], t);
        FGMatrix local;
        if (chain[i]->getMatrixAt(t, local))
            m = FGMatrix::compose(m, local);
    }
    return m;
}

bool sameMatrix(FGMatrix const& a, FGMatrix const& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// The labels of a scene as it shows them at t, from the labels it shows at
// its end (time end): a label whose place did not change since keeps its
// boxes, the others are read again.
std::vector<SeenLabel> labelsAt(std::vector<SeenLabel> const& atEnd, float t, float end)
{
    std::vector<SeenLabel> now;
    for (SeenLabel const& label : atEnd) {
        bool shownThen = false;
        bool shownNow = false;
        FGMatrix then = parentsAt(label.node, end, &shownThen);
        FGMatrix parents = parentsAt(label.node, t, &shownNow);
        FGMatrix mine, mineThen;
        bool moves = label.node->getMatrixAt(t, mine) != label.node->getMatrixAt(end, mineThen)
                     || !sameMatrix(mine, mineThen) || !sameMatrix(parents, then);
        if (!moves) {
            now.push_back(label);
            now.back().shown = shownNow;
            continue;
        }
        std::vector<SeenLabel> read;
        std::vector<SeenMarker> markers;
        zbCollectSeen(label.node, parents, t, shownNow, 45, label.series, read, markers);
        now.insert(now.end(), read.begin(), read.end());
    }
    return now;
}

// Where the value of a label stands on the page (twips, across and along
// its value axis): at its category's middle for lines and areas, else at
// its column's or bar's middle, which its label, shown or not, stands
// over.
std::pair<double, double> pointOf(SweptChart const& swept, Placed const& q)
{
    PlotGeometry g;
    swept.geometryOf(q.label->series, &g);
    double cross = (crossMin(q.box, q.across) + crossMax(q.box, q.across)) / 2;
    if (g.points) {
        double lo, hi;
        swept.bandOf(g, q.category, &lo, &hi);
        cross = (lo + hi) / 2;
    }
    return {cross, swept.drawnAt(g, q.label->series, q.category)};
}

// The square of the distance from box to point (across, along).
double squaredDistance(FGRect const& box, bool across, std::pair<double, double> const& point)
{
    double dx = std::max({0.0, crossMin(box, across) - point.first, point.first - crossMax(box, across)});
    double dy = std::max({0.0, alongMin(box, across) - point.second, point.second - alongMax(box, across)});
    return dx * dx + dy * dy;
}

// The key a label is matched by across the scenes of one chart.
std::string keyOf(SeenLabel const& label)
{
    return std::to_string(label.series) + ":" + label.text;
}

// The checks of one chart's scenes: the pictures', and unless still the
// movie's and the animated document's where built. Returns the labels the
// pictures show (placed) and leave out (hidden), by key.
void checkScenes(SweptChart& swept, std::set<std::string>* shownKeys, std::set<std::string>* hiddenKeys,
                 bool still = false)
{
    SweepChart const& chart = swept.chart;
    FGScene& scene = *swept.still->scene;
    SeenChart seen = zbSeenAt(scene, 0.0f);
    FGRect const& inner = swept.still->plotArea->inner;
    size_t const expected = chart.values.size() * chart.values[0].size();
    // Every value gets a label: fifty or fewer a series.
    if (chart.values[0].size() <= 50) {
        EXPECT_EQ(seen.labels.size(), expected);
    }
    ASSERT_GT(seen.labels.size(), 0u);

    zbExpectLabelsApart(seen);
    EXPECT_TRUE(labelsDrawnLast(scene)) << "a series drawn over a label";
    std::vector<FGRect> axes;
    axisTexts(scene.root, FGMatrix(), false, axes);

    // Each label's category and value, by its series and its text.
    std::vector<Placed> placed;
    std::map<int, std::vector<Placed>> byCategory;
    double markers = 0;
    for (SeenMarker const& m : seen.markers)
        markers = std::max(markers, double(std::max(m.box.xmax - m.box.xmin, m.box.ymax - m.box.ymin)));
    for (SeenLabel const& label : seen.labels) {
        ASSERT_GE(label.series, 0);
        ASSERT_LT(size_t(label.series), chart.values.size());
        char* end = nullptr;
        double value = strtod(label.text.c_str(), &end);
        ASSERT_TRUE(end && *end == 0) << zbDescribeLabel(label);
        std::vector<double> const& series = chart.values[size_t(label.series)];
        int category = -1;
        for (size_t d = 0; d < series.size(); ++d)
            if (std::fabs(series[d] - value) < 0.05)
                category = int(d);
        ASSERT_GE(category, 0) << zbDescribeLabel(label);
        PlotGeometry g;
        ASSERT_TRUE(swept.geometryOf(label.series, &g));
        Placed p{&label, wholeBox(label), category, value, g.bars};
        byCategory[category].push_back(p);
        if (label.shown)
            placed.push_back(p);
        (label.shown ? shownKeys : hiddenKeys)->insert(keyOf(label));
    }
    for (Placed const& p : placed) {
        SeenLabel const& label = *p.label;
        FGRect const& box = p.box;
        // Inside the plot (its rectangle is inclusive) and clear of the
        // axes' texts.
        EXPECT_TRUE(box.xmin >= inner.xmin && box.xmax <= inner.xmax + 1 && box.ymin >= inner.ymin
                    && box.ymax <= inner.ymax + 1)
            << zbDescribeLabel(label) << " outside the plot";
        for (FGRect const& a : axes)
            EXPECT_FALSE(zbBoxesMeet(label.backing, a)) << zbDescribeLabel(label) << " over an axis's text";
        // Over its category, or where its style puts it beside its value's
        // marker, no farther from the category than the marker and a gap of
        // at most the label's height.
        PlotGeometry g;
        swept.geometryOf(label.series, &g);
        double lo, hi;
        swept.bandOf(g, p.category, &lo, &hi);
        double beside = std::max({0.0, lo - crossMax(box, p.across), crossMin(box, p.across) - hi});
        EXPECT_LE(beside, markers + alongMax(box, p.across) - alongMin(box, p.across))
            << zbDescribeLabel(label) << " away from its category " << p.category;
        // Along the value axis no farther from its value than its gap (at
        // most twice its size and a marker's, and two pixels: the styles
        // lift their labels by up to a label's height) plus the labels
        // shown between them: no more of the way free of labels than the
        // gap.
        double at = swept.drawnAt(g, label.series, p.category);
        double edge = alongMin(box, p.across) >= at ? alongMin(box, p.across) : alongMax(box, p.across);
        double distance = std::max({0.0, alongMin(box, p.across) - at, at - alongMax(box, p.across)});
        double from = std::min(at, edge);
        double to = std::max(at, edge);
        std::vector<std::pair<double, double>> between;
        for (Placed const& other : placed)
            if (other.label != p.label && other.across == p.across
                && crossMin(other.box, p.across) < crossMax(box, p.across)
                && crossMin(box, p.across) < crossMax(other.box, p.across)
                && alongMax(other.box, p.across) > from && alongMin(other.box, p.across) < to)
                between.push_back({std::max(from, alongMin(other.box, p.across)),
                                   std::min(to, alongMax(other.box, p.across))});
        std::sort(between.begin(), between.end());
        double covered = 0;
        double reached = from;
        for (auto const& span : between) {
            if (span.second <= reached)
                continue;
            covered += span.second - std::max(reached, span.first);
            reached = span.second;
        }
        double const gap = 2 * (alongMax(box, p.across) - alongMin(box, p.across)) + markers + 40;
        EXPECT_LE(distance - covered, gap) << zbDescribeLabel(label) << " " << distance << " twips from its value, "
                                           << covered << " of them under labels";
        // Nearer to a value of its category than to any of another's: the
        // categories read outward from its own while their bands may hold
        // a nearer one. Where the values stand across the axis is known
        // for lines and areas (the middle of their category); a column's
        // or bar's middle is not told by the data, so their labels keep to
        // their category's band (above).
        bool const columns = !g.points;
        double own = 1e300;
        double other = 1e300;
        int const categories = int(chart.values[0].size());
        for (int step = 0; step < categories; ++step) {
            bool any = false;
            for (int side = step == 0 ? 1 : 0; side < 2; ++side) {
                int const d = side == 0 ? p.category - step : p.category + step;
                if (d < 0 || d >= categories)
                    continue;
                double lo, hi;
                swept.bandOf(g, d, &lo, &hi);
                double apart = std::max({0.0, lo - crossMax(box, p.across), crossMin(box, p.across) - hi});
                if (apart * apart > std::min(own, other) && step > 0)
                    continue;
                any = true;
                for (Placed const& q : byCategory[d]) {
                    double const dd = squaredDistance(box, p.across, pointOf(swept, q));
                    double& nearest = d == p.category ? own : other;
                    nearest = std::min(nearest, dd);
                }
            }
            if (!any)
                break;
        }
        EXPECT_TRUE(columns || std::sqrt(own) <= std::sqrt(other) + 20)
            << zbDescribeLabel(label) << " stands " << std::sqrt(own) << " twips from its category's values, "
            << std::sqrt(other) << " from another's";
        // In the order of its category's values as they stand on the page
        // (a column's and a line's values may be read against different
        // axes), among the labels standing across from it; values within a
        // pixel of each other (a column stands on the axis line, lifted by
        // half its width) may take either order.
        for (Placed const& other : byCategory[p.category]) {
            if (!other.label->shown || other.across != p.across
                || !(crossMin(box, p.across) < crossMax(other.box, p.across)
                     && crossMin(other.box, p.across) < crossMax(box, p.across)))
                continue;
            PlotGeometry theirGeometry;
            swept.geometryOf(other.label->series, &theirGeometry);
            double theirAt = swept.drawnAt(theirGeometry, other.label->series, other.category);
            if (theirAt <= at + 20)
                continue;
            double mine = (alongMin(box, p.across) + alongMax(box, p.across)) / 2;
            double theirs = (alongMin(other.box, p.across) + alongMax(other.box, p.across)) / 2;
            EXPECT_LT(mine, theirs) << zbDescribeLabel(label) << " out of order with " << zbDescribeLabel(*other.label);
        }
    }

    if (still || ::testing::Test::HasFailure())
        return;
    // The movie, and the animated document where built, show at their end
    // the labels the pictures show, where they show them; at no frame a
    // label the pictures leave out, nor one label on another.
    std::vector<std::pair<char const*, FCChartArea*>> animated = {{"movie", swept.movie}};
    if (swept.document)
        animated.push_back({"animated document", swept.document});
    std::map<std::string, FGRect> where;
    for (Placed const& p : placed)
        where[keyOf(*p.label)] = p.box;
    for (auto const& road : animated) {
        FGScene& played = *road.second->scene;
        SeenChart end = zbSeenAt(played, played.duration);
        std::set<std::string> shownAtEnd;
        for (SeenLabel const& label : end.labels) {
            if (!label.shown)
                continue;
            shownAtEnd.insert(keyOf(label));
            auto found = where.find(keyOf(label));
            if (found == where.end())
                continue;
            FGRect const box = wholeBox(label);
            EXPECT_TRUE(std::abs(box.xmin - found->second.xmin) <= 1 && std::abs(box.ymin - found->second.ymin) <= 1)
                << road.first << ": " << zbDescribeLabel(label) << " stands elsewhere";
        }
        EXPECT_EQ(shownAtEnd, *shownKeys) << road.first << " at its end";
        float const step = 1.0f / (played.frameRate > 0 ? played.frameRate : 12.0f);
        for (float t = 0.0f; t < played.duration + step; t += step) {
            std::vector<SeenLabel> now = labelsAt(end.labels, std::min(t, played.duration), played.duration);
            for (SeenLabel const& label : now)
                EXPECT_FALSE(label.shown && hiddenKeys->count(keyOf(label)))
                    << road.first << " at " << t << " s shows " << zbDescribeLabel(label);
            expectNoLabelOnAnother(now, std::string(road.first) + " at " + std::to_string(t) + " s");
            if (::testing::Test::HasFailure())
                return;
        }
    }
    // No button of the movie shows a label left out while the pointer is
    // over its value.
    SeenChart played = zbSeenAt(*swept.movie->scene, swept.movie->scene->duration);
    std::set<FGChar const*> leftOut;
    for (SeenLabel const& label : played.labels)
        if (hiddenKeys->count(keyOf(label)))
            for (int i = 0; i < label.node->children.count; ++i)
                if (label.node->children.data[i])
                    leftOut.insert(label.node->children.data[i]->content);
    ZBTArray<FGNode*> nodes;
    swept.movie->scene->root->collectNodes(nodes);
    for (int i = 0; i < nodes.count; ++i) {
        FGChar const* content = nodes.data[i]->content;
        if (!content || content->kind != FGChar::kButton)
            continue;
        FGButton const* button = static_cast<FGButton const*>(content);
        for (int r = 0; r < button->records.count; ++r)
            EXPECT_FALSE(leftOut.count(button->records.data[r]->character)) << "a button shows a label left out";
    }
}

// The sweep's charts: each style in turn over the crowds, series counts,
// categories and sizes drawn from a fixed seed.
std::vector<SweepChart> sweepCharts(std::mt19937& random)
{
    char const* const styles[] = {"column-labels", "line-events", "bar", "column-error-bars", "combination"};
    struct Size {
        int width, height;
    } const sizes[] = {{240, 180}, {320, 240}, {480, 360}, {640, 480}, {800, 600}, {1024, 768}, {1600, 1000},
                       {2400, 1500}};
    int const categories[] = {4, 5, 8, 12, 17, 24, 30, 40, 60};
    std::vector<SweepChart> charts;
    for (int k = 0; k < 120; ++k) {
        SweepChart chart;
        chart.style = styles[k % 5];
        Size const& size = sizes[(k / 5 + k) % 8];
        chart.width = size.width;
        chart.height = size.height;
        chart.crowd = Crowd((k / 5) % 4);
        int series = 2 + int(random() % 7);
        int n = categories[random() % 9];
        double spread = 0.01 + 0.04 * std::uniform_real_distribution<double>(0.0, 1.0)(random);
        chart.values = sweepValues(random, chart.crowd, series, n, spread, &chart.maximum);
        charts.push_back(chart);
    }
    return charts;
}

} // namespace

// The bundled area style with the value labels of column-labels (its
// series' label look, offsets and which values get one), written in work.
std::string areaLabelStyle(ZBTempDir const& work)
{
    FCChartArea* area = nullptr;
    FCChartArea* labelled = nullptr;
    std::string const samples = KLV_SOURCE_DIR "/samples/";
    bool loaded = fcGenLoadStyle(ZBStringW((samples + "area.kcs").c_str()), ZBStringW(), &area) == 0 && area
                  && fcGenLoadStyle(ZBStringW((samples + "column-labels.kcs").c_str()), ZBStringW(), &labelled) == 0
                  && labelled;
    std::string style;
    if (loaded) {
        FCPlotAreaStyle* to = area->style->plotAreaStyle;
        FCPlotAreaStyle* from = labelled->style->plotAreaStyle;
        for (int i = 0; i < to->seriesStyles.count && from->seriesStyles.count > 0; ++i) {
            FCSeriesStyle* series = to->ownSeriesStyle(i);
            FCSeriesStyle const* look = from->ownSeriesStyle(i % from->seriesStyles.count);
            if (!series || !look)
                continue;
            series->defaultLabelStyle = look->defaultLabelStyle;
            series->defaultLabelOffset = look->defaultLabelOffset;
            series->labelMode = look->labelMode;
            series->fixedLabelInterval = look->fixedLabelInterval;
            series->labelInterval = look->labelInterval;
        }
        style = work.file("area-labels.kcs");
        if (!fcSaveStyleFile(ZBStringW(style.c_str()), area, nullptr, nullptr, nullptr, false, nullptr))
            style.clear();
    }
    delete area;
    delete labelled;
    return style;
}

class ValueLabelSweep : public ProgramFontsTest {
protected:
    // The style file a sweep chart names, made once per test.
    std::string stylePath(std::string const& name)
    {
        if (name == "column-labels" || name == "line-events")
            return KLV_SOURCE_DIR "/samples/" + name + ".kcs";
        auto found = styles.find(name);
        if (found != styles.end())
            return found->second;
        return styles[name] = name == "area-labels" ? areaLabelStyle(work) : zbLabelledStyle(work, name);
    }
    // The chart at width x height, its pictures' scene checked: the keys of
    // the labels it shows and leaves out.
    void checkStillAt(SweepChart& chart, int width, int height, std::set<std::string>* shown,
                      std::set<std::string>* left)
    {
        chart.width = width;
        chart.height = height;
        SCOPED_TRACE(chart.describe());
        SweptChart swept(chart, stylePath(chart.style));
        ASSERT_TRUE(swept.buildStill());
        checkScenes(swept, shown, left, true);
    }

    ZBTempDir work;
    std::map<std::string, std::string> styles;
};

// Every chart of the sweep, in its scenes.
TEST_F(ValueLabelSweep, EveryLabelBesideItsValueInEveryScene)
{
    zfInitialize();
    std::mt19937 random(128);
    int hidden = 0;
    int labels = 0;
    for (SweepChart const& chart : sweepCharts(random)) {
        SCOPED_TRACE(chart.describe());
        std::string style = stylePath(chart.style);
        ASSERT_FALSE(style.empty());
        SweptChart swept(chart, style);
        ASSERT_TRUE(swept.build(false));
        std::set<std::string> shown, left;
        checkScenes(swept, &shown, &left);
        hidden += int(left.size());
        labels += int(shown.size() + left.size());
        if (HasFailure())
            return;
    }
    // The crowds leave labels out, those with no place beside their
    // values, but most show.
    EXPECT_GT(labels, 0);
    EXPECT_LT(hidden * 2, labels);
}

// Crowds of series: each chart at sizes of one aspect ratio, its pictures'
// scene checked as the sweep's.
TEST_F(ValueLabelSweep, CrowdsShowEveryLabelBesideItsValue)
{
    zfInitialize();
    struct Crowded {
        char const* style;
        Crowd crowd;
        int series;
        int categories;
        double spread; // of the values of a category, a share
    } const crowds[] = {
        {"line-events", Crowd::close, 20, 30, 0.3},    {"line-events", Crowd::signedOnes, 40, 8, 1.0},
        {"line-events", Crowd::close, 6, 30, 0.02},    {"column-labels", Crowd::close, 8, 12, 0.02},
        {"column-labels", Crowd::close, 3, 30, 0.05},  {"area-labels", Crowd::close, 4, 60, 0.02},
        {"area-labels", Crowd::close, 20, 30, 0.2},    {"line-events", Crowd::close, 200, 60, 1.0},
        {"column-labels", Crowd::signedOnes, 40, 30, 0.5},
    };
    struct Size {
        int width, height;
    } const sizes[] = {{320, 240}, {480, 360}, {640, 480}, {1024, 768}};
    std::mt19937 random(139);
    for (Crowded const& crowded : crowds) {
        SweepChart chart;
        chart.style = crowded.style;
        chart.crowd = crowded.crowd;
        chart.values = sweepValues(random, crowded.crowd, crowded.series, crowded.categories, crowded.spread,
                                   &chart.maximum);
        for (Size const& size : sizes) {
            std::set<std::string> shown, left;
            checkStillAt(chart, size.width, size.height, &shown, &left);
        }
    }
}

// The area chart's labels at its last category, moved into the plot by
// half their width, show at every size.
TEST_F(ValueLabelSweep, AreaLabelsAtThePlotsEndShowAtEverySize)
{
    zfInitialize();
    SweepChart chart;
    chart.style = "area-labels";
    chart.values = {{30, 33, 21, 40}, {31, 34, 22, 41}};
    struct Size {
        int width, height;
    } const sizes[] = {{320, 240}, {480, 360}, {640, 480}, {800, 600}, {1600, 1000}, {2400, 1500}};
    for (Size const& size : sizes) {
        std::set<std::string> shown, left;
        checkStillAt(chart, size.width, size.height, &shown, &left);
        EXPECT_TRUE(left.empty()) << chart.describe() << ": " << left.size() << " labels left out";
    }
}

class ValueLabelSweepDrawn : public ValueLabelSweep {};

// A spread of the sweep drawn by every output: every glyph of every label
// the scene shows shows in each, and the labels left out draw nothing
// (the pictures are those drawn without them).
TEST_F(ValueLabelSweepDrawn, EveryOutputDrawsTheLabelsTheSceneShows)
{
    zfInitialize();
    std::mt19937 random(128);
    std::vector<SweepChart> charts = sweepCharts(random);
    for (size_t k = 3; k < charts.size(); k += 13) {
        SweepChart chart = charts[k];
        // Drawn at the sizes of the sweep up to 1024 x 768.
        if (chart.width > 1024) {
            chart.width /= 2;
            chart.height /= 2;
        }
        SCOPED_TRACE(chart.describe());
        SweptChart swept(chart, stylePath(chart.style));
        ASSERT_TRUE(swept.build(true));
        std::set<std::string> shown, left;
        checkScenes(swept, &shown, &left);
        SeenChart seen = zbSeenAt(*swept.still->scene, 0.0f);

        SceneDrawn drawn;
        drawSceneEveryWay(*swept.still->scene, chart.width, chart.height, {}, drawn);
        zbExpectGlyphsShowInEachDrawing(drawn, seen);
        if (!left.empty()) {
            // The labels left out taken from the scene: every output draws
            // the same pictures.
            for (SeenLabel const& label : seen.labels)
                if (!label.shown)
                    label.node->removeFromParent();
            SceneDrawn without;
            drawSceneEveryWay(*swept.still->scene, chart.width, chart.height, {}, without);
            EXPECT_EQ(zbComparePictures(drawn.png, without.png, 0).differing, 0u) << "our picture";
            EXPECT_EQ(zbComparePictures(drawn.pdf, without.pdf, 0).differing, 0u) << "pdftoppm's";
            EXPECT_EQ(zbComparePictures(drawn.svg, without.svg, 0).differing, 0u) << "rsvg-convert's";
        }

        {
            SCOPED_TRACE("our player's frame of our movie once it has come to rest");
            zbExpectGlyphsShow(zbMovieAtRest(swept.movie, work, chart.width, chart.height), seen);
        }
        {
            SCOPED_TRACE("rsvg-convert's drawing of our animated SVG at its end");
            zbExpectGlyphsShow(zbDocumentEndAtGlyphs(swept.document, seen, chart.width, chart.height), seen);
        }
        if (HasFailure())
            return;
    }
}
