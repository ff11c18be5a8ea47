// Test helper of the crowded plots (columns, bars and candles narrower than
// a pixel): what their pixel-column nodes paint on a plot of whole pixels,
// and the picture exact geometry gives columns and bars, or candles filling
// whole pixel columns, for comparison pixel by pixel.
#ifndef KLV_TESTS_CHART_LAYOUT_PLOTS_PAINTED_PIXELS_H
#define KLV_TESTS_CHART_LAYOUT_PLOTS_PAINTED_PIXELS_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/styles/style_fields.h"
#include "scene/morph.h"
#include "scene/node.h"
#include "scene/shape.h"

// What a crowded plot paints: per pixel of a plot of whole pixels, the
// colour of the box that covers it and how many boxes do.
struct PaintedPixels {
    int width = 0, height = 0;
    std::vector<std::array<int, 4>> rgba;
    std::vector<int> boxes;
    std::string fault; // the first box that is not whole pixels; empty when none

    PaintedPixels(int width_, int height_)
        : width(width_), height(height_), rgba(size_t(width_) * size_t(height_), {0, 0, 0, 0}),
          boxes(size_t(width_) * size_t(height_), 0)
    {
    }

    // The paths of the shape as boxes of their fill.
    void paintShape(FGShape const* shape)
    {
        for (int i = 0; shape && i + 3 < shape->edges.count; i += 4) {
            FGShapeEdge const* e = shape->edges.data + i;
            int32_t x0 = std::min({e[0].from.x, e[1].from.x, e[2].from.x, e[3].from.x});
            int32_t x1 = std::max({e[0].from.x, e[1].from.x, e[2].from.x, e[3].from.x});
            int32_t y0 = std::min({e[0].from.y, e[1].from.y, e[2].from.y, e[3].from.y});
            int32_t y1 = std::max({e[0].from.y, e[1].from.y, e[2].from.y, e[3].from.y});
            if (!e[0].newPath || x0 % 20 || x1 % 20 || y0 % 20 || y1 % 20 || x1 <= x0 || y1 <= y0) {
                if (fault.empty())
                    fault = "box x " + std::to_string(x0) + ".." + std::to_string(x1) + " y " + std::to_string(y0)
                            + ".." + std::to_string(y1);
                continue;
            }
            FGFillStyle const& f = shape->fillStyles.data[e[0].fill0 - 1];
            for (int y = y0 / 20; y < y1 / 20 && y < height; ++y) {
                for (int x = x0 / 20; x < x1 / 20 && x < width; ++x) {
                    size_t p = size_t(y) * size_t(width) + size_t(x);
                    rgba[p] = {f.red, f.green, f.blue, f.alpha};
                    ++boxes[p];
                }
            }
        }
    }

    // The node's shape, or its morph's end (end set) or start.
    void paintNode(FGNode const* node, bool end)
    {
        FGChar* content = node ? node->content : nullptr;
        if (content && content->kind == FGChar::kShape)
            paintShape(static_cast<FGShape const*>(content));
        else if (content && content->kind == FGChar::kMorph)
            paintShape(end ? static_cast<FGMorph const*>(content)->end : static_cast<FGMorph const*>(content)->start);
    }

    // The pixels painted otherwise than want(x, y) gives them (by more than
    // a level in a channel, or by more or fewer than one box where want is
    // not empty); first describes the first of them.
    template <class Want>
    int wrongPixels(Want const& want, std::string* first) const
    {
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                size_t p = size_t(y) * size_t(width) + size_t(x);
                std::array<int, 4> const w = want(x, y);
                bool unpainted = w[3] == 0 && boxes[p] == 0;
                bool close = boxes[p] == 1;
                for (int i = 0; i < 4 && close; ++i)
                    close = std::abs(rgba[p][size_t(i)] - w[size_t(i)]) <= 1;
                if (unpainted || close || wrong++ > 0)
                    continue;
                auto text = [](std::array<int, 4> const& v) {
                    return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + ","
                           + std::to_string(v[3]);
                };
                *first = "pixel " + std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(boxes[p])
                         + " boxes of " + text(rgba[p]) + ", the mix " + text(w);
            }
        }
        return wrong;
    }
};

// The picture exact geometry gives boxes of a few colours on a plot of
// whole pixels (20 twips each): per pixel, the share of it each colour's
// boxes cover.
struct ExactCover {
    int width, height;
    std::vector<FCColor> colours;
    std::vector<double> cover; // per pixel, per colour

    ExactCover(int width_, int height_, std::vector<FCColor> const& colours_)
        : width(width_), height(height_), colours(colours_),
          cover(size_t(width_) * size_t(height_) * colours_.size(), 0.0)
    {
    }

    // A box of colour k from x0 to x1 and y0 to y1, twips (fractions too).
    void addBox(double x0, double x1, double y0, double y1, size_t k)
    {
        for (int y = std::max(0, int(y0 / 20)); y < height && y * 20 < y1; ++y) {
            for (int x = std::max(0, int(x0 / 20)); x < width && x * 20 < x1; ++x) {
                double w = std::min(x1, x * 20.0 + 20) - std::max(x0, x * 20.0);
                double h = std::min(y1, y * 20.0 + 20) - std::max(y0, y * 20.0);
                if (w > 0 && h > 0)
                    cover[(size_t(y) * size_t(width) + size_t(x)) * colours.size() + k] += w * h / 400;
            }
        }
    }

    // The pixel a crowded plot paints there: the colours mixed by the area
    // they cover, as opaque as their share of the pixel.
    std::array<int, 4> mix(size_t p) const
    {
        size_t const n = colours.size();
        double total = 0;
        for (size_t k = 0; k < n; ++k)
            total += cover[p * n + k];
        std::array<int, 4> want = {0, 0, 0, int(std::floor(std::min(total, 1.0) * 255 + 0.5))};
        for (int i = 0; i < 3 && total > 0; ++i) {
            double sum = 0;
            for (size_t k = 0; k < n; ++k) {
                FCColor const& c = colours[k];
                sum += cover[p * n + k] * (i == 0 ? c.red : i == 1 ? c.green : c.blue);
            }
            want[size_t(i)] = int(std::floor(sum / total + 0.5));
        }
        return want;
    }

    // The pixels painted otherwise than the mix.
    int wrongPixels(PaintedPixels const& painted, std::string* first) const
    {
        return painted.wrongPixels([this](int x, int y) { return mix(size_t(y) * size_t(width) + size_t(x)); }, first);
    }
};

// The picture crowded candles give, from the days alone: each day's part
// (a body or a high-low line) in the one pixel column that holds its
// middle, filling the column across; each pixel the mix of the colours of
// the parts that reach its row, by the height each covers there (parts of
// a kind are all but equally wide), as opaque as the share of the row's
// height that any of them covers.
struct ColumnCover {
    int width, height;
    struct Part {
        int32_t from, to; // along, twips
        FCColor colour;
    };
    std::vector<std::vector<Part>> columns;
    std::string fault; // a part whose column the middle leaves in doubt

    ColumnCover(int width_, int height_) : width(width_), height(height_), columns(size_t(width_)) {}

    // A part whose middle across lies at middle twips, from..to along.
    void add(double middle, int32_t from, int32_t to, FCColor const& colour)
    {
        double const column = middle / 20;
        if (std::abs(column - std::floor(column + 0.5)) < 0.001 && fault.empty())
            fault = "a middle at " + std::to_string(middle) + " lies on a pixel column's edge";
        int x = int(std::floor(column));
        if (x >= 0 && x < width)
            columns[size_t(x)].push_back({std::min(from, to), std::max(from, to), colour});
    }

    std::array<int, 4> mix(int x, int y) const
    {
        int32_t const top = 20 * y, bottom = top + 20;
        double sum[3] = {0, 0, 0}, weight = 0;
        bool covered[20] = {};
        for (Part const& p : columns[size_t(x)]) {
            int32_t from = std::max(p.from, top), to = std::min(p.to, bottom);
            if (to <= from)
                continue;
            for (int32_t t = from; t < to; ++t)
                covered[t - top] = true;
            sum[0] += (to - from) * double(p.colour.red);
            sum[1] += (to - from) * double(p.colour.green);
            sum[2] += (to - from) * double(p.colour.blue);
            weight += to - from;
        }
        int share = int(std::count(covered, covered + 20, true));
        std::array<int, 4> want = {0, 0, 0, int(std::floor(255.0 * share / 20 + 0.5))};
        for (int i = 0; i < 3 && weight > 0; ++i)
            want[size_t(i)] = int(std::floor(sum[i] / weight + 0.5));
        return want;
    }

    // The pixels painted otherwise than the mix.
    int wrongPixels(PaintedPixels const& painted, std::string* first) const
    {
        return painted.wrongPixels([this](int x, int y) { return mix(x, y); }, first);
    }
};

#endif
