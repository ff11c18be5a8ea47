// FCTrendStyle: one trend line: the data series it is computed from, the
// kind of fit, the fit's parameter, the caption of the series it generates
// and the series style that series is drawn with. At each chart build the
// trend list asks it for a new data series sampling the fitted curve,
// which the plots then draw as an ordinary line or XY series.
//
// The record (little-endian), version 1:
//   version 4, seriesIndex 4, autoName 1, name (wide string record),
//   kind 4, order 4, period 4, the series style record.
#ifndef KLV_CHART_STYLES_TREND_STYLE_H
#define KLV_CHART_STYLES_TREND_STYLE_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/styles/series_style.h"

class FCColorXForm;
class FCData;
class FCDataSeries;
class FCDataValues;
class FCFontList;
class FCPlotAreaStyle;
class ZBInStreamBase;
class ZBOutStreamBase;

// The kinds of fit.
constexpr int32_t kFCTrendMean = 1;
constexpr int32_t kFCTrendLinear = 2;
constexpr int32_t kFCTrendLogarithmic = 3;
constexpr int32_t kFCTrendPolynomial = 4;
constexpr int32_t kFCTrendPower = 5;
constexpr int32_t kFCTrendExponential = 6;
constexpr int32_t kFCTrendMovingAverage = 7;

// The number of points a sampled curve has, from xmin to xmax.
constexpr int kFCTrendSamples = 30;

class FCTrendStyle {
public:
    FCPlotAreaStyle* owner;     // handed to the series style; not owned, not copied, not stored
    bool autoName;              // the generated series is captioned with getLegendText, else with
                                //   name; true
    ZBStringW name;             // caption used while autoName is clear; empty
    int32_t seriesIndex;        // the source series (index into FCData::series); -1
    int32_t kind;               // one of the kinds of fit; other values make no curve; kFCTrendLinear
    int32_t order;              // degree of the polynomial fit; 2
    int32_t period;             // values averaged by the moving average; 2
    FCSeriesStyle seriesStyle;  // look of the generated series, made with the owner. A chart build
                                //   lends it to the owner's series styles, which then must not
                                //   delete it

    // The defaults above.
    explicit FCTrendStyle(FCPlotAreaStyle* owner = nullptr);
    virtual ~FCTrendStyle();

    FCTrendStyle(FCTrendStyle const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Copies autoName, name, seriesIndex, kind, order, period and the series
    // style; the owner stays.
    FCTrendStyle& operator=(FCTrendStyle const& other);

    ZBStringW const& getName() const { return name; }
    // "<kind word> (<caption of series seriesIndex>)": the kind word is
    // "Mean", "Linear", "Log.", "Poly.", "Power", "Expon." or "Mov.Avg/<period>",
    // empty for other kinds; the caption is empty when data holds no such
    // series.
    ZBStringW getLegendText(FCData* data) const;

    // The series style takes the series pack (FCSeriesStyle::applyPack);
    // then markers go to the first and the last value.
    void applyPack(FCSeriesPack const* seriesPack, FCPlotPack const* plotPack);
    // Forwarded to the series style.
    void applyColorXForm(FCColorXForm& xform);
    void scale(float factor);
    void collectFonts(FCFontList& fonts) const;
    void collectBitmaps(ZBTArray<int>& bitmaps) const;

    void write(ZBOutStreamBase& out) const;
    // Version 1 only; another version sets kZBOSMalformed (unless a status is
    // there) and reads nothing more. Reading stops where the stream fails.
    // Once the series style is reached its labelMode becomes 1 and its
    // default label contents 0: trend series show no value labels.
    void read(ZBInStreamBase& in);

    // A new series (the caller's) sampling the fitted curve of series
    // seriesIndex of data, captioned; *usesX tells whether the plot style
    // holding the source takes X values (then the series has X values).
    // Null when the index names no series or no plot style of the owner
    // holds it, the source has no present values, or the fit fails.
    FCDataSeries* buildSeries(FCData* data, bool* usesX);

    // The fitted curve into outX and outY. The n prepared points are x[i],
    // y[i] with valid[i] (0 .. n - 1), xmin and xmax span the valid ones,
    // srcX and srcY are the source series' values. Without X values the
    // curve is given per category (outY only, n values) or, for the curved
    // kinds with X values, sampled at kFCTrendSamples points. The series
    // style's markerMode becomes 4 (first and last value) and its lineKind
    // follows the kind. 1 when a curve was made, else 0.
    int computeCurve(double const* x, double const* y, int32_t const* valid, int n, double xmin, double xmax,
                     FCDataValues const& srcX, FCDataValues const& srcY, FCDataValues& outX, FCDataValues& outY,
                     bool usesX);
};

#endif
