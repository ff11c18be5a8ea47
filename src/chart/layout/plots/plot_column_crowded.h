// Columns, bars and candles narrower than a pixel. The whole-twip layout of
// the column and bar plots and of the line plot's open-close boxes would
// give such a box a width of 0 or 1 twip; and a
// part thinner than a pixel is drawn by each renderer in its own way: those
// that sample a pixel at points show it as a stripe or not at all, those
// that blend each path's edge by its coverage let two parts that share a
// pixel show what lies under them, and some draw a partly covered pixel
// darker than its share. A crowded plot instead keeps every box's exact
// extent across (FCBoxRun, in 1/1024 twip) and draws what the boxes cover
// pixel by pixel (FCCrowdedBoxes): each pixel of the plot that boxes reach
// is filled whole, in the mix of their colours by the area each covers
// there, as opaque as the share of the pixel they cover. Every renderer
// then shows each pixel as exact geometry gives it.
//
// Candles are drawn across whole pixel columns instead: a day's body lies
// at its own price level, so in each pixel row only a few of the days of a
// pixel column cover the pixel, and by area a run of rising days among
// several to a column reads as the background. Each day falls into the
// one pixel column that holds its middle, and a row there shows the mix of
// the colours of the days that reach it, as opaque as the share of the
// row's height they reach.
#ifndef KLV_CHART_LAYOUT_PLOTS_PLOT_COLUMN_CROWDED_H
#define KLV_CHART_LAYOUT_PLOTS_PLOT_COLUMN_CROWDED_H

#include <cstdint>

#include "base/tarray.h"
#include "chart/layout/plots/plot.h"

class FCFrameStyle;
struct FCColor;
class FGScene;
class FGShape;

// Twips a pixel at the chart's own size.
constexpr int64_t kFCPixelTwips = 20;
// The units of FCBoxRun's exact extents: 1/1024 twip.
constexpr int64_t kFCRunUnit = 1024;

// The category run of a column or bar plot and where its boxes stand
// across it, by the layout's own rule (category bands, the cluster in a
// band, the boxes of the cluster) worked in 1/1024 twip instead of whole
// twips. The line plot's open-close boxes are a cluster of one box per
// category, its slots the bands.
struct FCBoxRun {
    int64_t origin = 0;       // twips: the run's start edge (the edge at which category 0 starts)
    int direction = 1;        // +1 when the categories run toward larger coordinates, else -1
    int64_t span = 1;         // twips: the run's length, at least 1
    int64_t divisions = 1;    // categories in the run (one less on ticks), at least 1
    bool onTicks = false;     // the categories are centred on the division lines
    int64_t series = 1;       // positions of a cluster, at least 1
    int64_t gap = 0;          // category gap, percent of a box, at least 0
    int64_t spacing = 0;      // series spacing, percent of a box, at least -100
    bool stacked = false;     // every series' box spans the whole cluster
    bool spacingNear = false; // the spacing lies at each box's near side (bars), else its far side (columns)

    // Sets origin, direction and span for a run over the plot rectangle's
    // extent low..high (twips, inclusive), from the low end or, with
    // fromHigh, from the high end.
    void runAlong(int64_t low, int64_t high, bool fromHigh);
    // The width (twips) of one box across.
    double boxWidth() const;
    // Whether the boxes are narrower than a pixel: the plot draws them
    // crowded.
    bool crowded() const { return boxWidth() < double(kFCPixelTwips); }
    // The extent across, low <= high in 1/1024 twip of the absolute
    // coordinate, of series position p's box in category d, held to the
    // run; low == high for a box of no width.
    void extent(int64_t d, int64_t p, int64_t* low, int64_t* high) const;
    // extent, and the same box in whole twips (rounded to the nearest):
    // start at the edge the run starts from, end at the other.
    void extentInTwips(int64_t d, int64_t p, int64_t* low, int64_t* high, int64_t* start, int64_t* end) const;
};

// The boxes of a crowded plot, gathered while the plot lays out its values
// and then drawn pixel by pixel: the pixels of one pixel column of the
// category axis become one node, its rows one box each (rows alike in
// colour joined), owned by the node array of the first value that reaches
// into it (by value index, then by series index), so that the plot's
// animations, which run value by value, take the pixel column with that
// value.
class FCCrowdedBoxes {
public:
    // How a pixel of the plot takes the boxes that reach into it.
    enum Cover {
        // In the mix of their colours by the area each covers in it, as
        // opaque as the share of the pixel they cover.
        kByArea,
        // Each box in the one pixel column that holds its middle across,
        // filling the column's width: the mix of the colours by the area
        // the boxes cover (their own widths by their heights in the row),
        // as opaque as the share of the row's height that any of them
        // reaches (and as their colours).
        kAcrossColumn,
    };
    // bar: the boxes lie along x (bars), the category axis is y.
    explicit FCCrowdedBoxes(bool bar, Cover cover = kByArea);
    ~FCCrowdedBoxes();
    FCCrowdedBoxes(FCCrowdedBoxes const&) = delete;
    FCCrowdedBoxes& operator=(FCCrowdedBoxes const&) = delete;

    // Takes a value's box: low and high across (1/1024 twip, FCBoxRun's),
    // base and end along the value axis (twips), the value's frame (whose
    // fill colour, or border colour without a fill, the box takes; a frame
    // that does not show draws nothing), the series' index in the data,
    // the value's index and the owning node array that takes the nodes of
    // the pixel columns the value comes first in (a column's or bar's
    // bodies, the line plot's nodes). False when memory ran out.
    bool add(int64_t low, int64_t high, int32_t base, int32_t end, FCFrameStyle const& frame, int seriesIndex,
             int valueIndex, FCNodesArray* owner);
    // The same for a box of one colour (nothing for a colour of alpha 0).
    bool add(int64_t low, int64_t high, int32_t base, int32_t end, FCColor const& colour, int seriesIndex,
             int valueIndex, FCNodesArray* owner);

    // The plot's rectangle (twips): across0 < across1 across, along0 <
    // along1 along the value axis; nothing reaches past it.
    struct Bounds {
        int32_t across0, across1, along0, along1;
    };
    // Draws what was taken into new body nodes of the owners: shapes, or
    // morphs growing as the grow kind says (kFCGrowFromBase from the value
    // axis' base line baseline, kFCGrowFromEnd from the far ends of the
    // pixel column's boxes on each side of it, kFCGrowAcross from the pixel
    // column's low edge across). drawn, when given, also takes each node
    // made, in the order of the pixel columns (the line plot's list of
    // boxes). False when memory ran out.
    bool draw(FGScene* scene, int grow, int32_t baseline, Bounds const& plot,
              ZBTArray<FGNode*>* drawn = nullptr);

private:
    // The sums a pixel column keeps along the value axis (Step).
    static constexpr int kChannels = 6;
    // A value's box.
    struct Box {
        int64_t low, high;      // across, 1/1024 twip, low < high; with kAcrossColumn moved to the start of
                                // the pixel column that takes it, its width kept
        int32_t from, to;       // along, twips, from < to
        uint8_t rgba[4];        // its colour
        int32_t series;         // series index
        int32_t value;          // value index
        FCNodesArray* owner;    // takes the nodes of the pixel columns the box comes first in
    };
    // Where a box of a pixel column starts or ends along the value axis,
    // and by how much the covered width there changes, premultiplied by the
    // colour: red, green and blue x alpha x width, alpha x width (width in
    // 1/1024 twip, colours 0..255); then the width alone and the count of
    // boxes (+1 or -1), which kAcrossColumn reads.
    struct Step {
        int32_t at;
        int64_t change[kChannels];
    };
    // A stretch along the value axis (twips, from < to) and the colour
    // that fills it across the pixel column.
    struct Band {
        int32_t from, to;
        uint8_t rgba[4];
    };

    bool const bar;
    Cover const cover;
    bool sorted; // the boxes came in order of their low edges
    ZBTArray<Box> boxes;
    // Working storage of one pixel column, kept between them.
    ZBTArray<Step> steps;
    ZBTArray<Band> bands;

    // Draws the boxes first..last - 1 (by index in boxes) that reach into
    // the pixel column from across0 to across1 (twips) of the plot.
    bool drawColumn(FGScene* scene, int grow, int32_t baseline, int first, int last, int32_t across0,
                    int32_t across1, Bounds const& plot, ZBTArray<FGNode*>* drawn);
    // The box across0..across1 by from..to into the shape, filled with
    // index fill, as a new path.
    void addBox(FGShape* shape, int fill, int64_t across0, int64_t across1, int64_t from, int64_t to) const;
};

#endif
