// FCData, the data a chart draws: category texts and series, each series
// with a caption and three value sets (Y the main values, X the coordinates
// of XY and bubble plots, Z the bubble sizes). Plot styles refer to series
// by their index in FCData::series.
#ifndef KLV_CHART_DOCUMENT_CHART_DATA_H
#define KLV_CHART_DOCUMENT_CHART_DATA_H

#include <cstddef>
#include <cstdint>

#include "base/cs_list.h"
#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/document/data_values.h"

class FCDataSource;
class FCPlotAreaStyle;
class FCRawSheet;

class FCDataSeries {
public:
    int32_t index;     // position in FCData::series; -1 until placed
    ZBStringW caption; // legend and label text
    FCDataValues y;    // main values: one per category, or the Y coordinates
    FCDataValues x;    // X coordinates of XY and bubble plots
    FCDataValues z;    // bubble sizes

    // Index -1, empty caption, three empty value sets.
    FCDataSeries();
    virtual ~FCDataSeries();

    FCDataSeries(FCDataSeries const&) = delete;
    // Copies index, caption (shared) and the three sets with their
    // statistics.
    FCDataSeries& operator=(FCDataSeries const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    void clearYValues() { y.clear(); }
    void clearXValues() { x.clear(); }
    void clearZValues() { z.clear(); }
    void clearYXValues();
    // n missing values in one set (FCDataValues::resize).
    void resizeY(int n) { y.resize(n); }
    void resizeX(int n) { x.resize(n); }
    void resizeZ(int n) { z.resize(n); }
    // Y resized to n, X cleared.
    void resizeYClearX(int n);
    // Y and X resized to n.
    void resizeYX(int n);
    // FCDataValues::updateStatistics on Y, X and Z.
    void updateStatistics();
    // FCDataValues::restore on Y, X and Z.
    void restoreValues();
    // Without a present X value, X becomes 1 .. n for the n Y values (when
    // there are any).
    void ensureXValues();
    // Index and caption; the three sets reduced to at most n values as
    // FCDataValues::copyReduced reduces them. other may be this series.
    void copyReduced(FCDataSeries const& other, int n);
};

class FCData {
public:
    CSList<ZBStringW> categories;     // category i labels value i of every category plot
    ZBTArray<FCDataSeries*> series;   // owned; entry i has index i; entries may be null

    FCData();
    // Deletes every series.
    virtual ~FCData();

    FCData(FCData const&) = delete;
    // Deep copy of other's categories and series (null entries stay null).
    FCData& operator=(FCData const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Empties the categories and deletes every series; the series array is
    // freed. clearAll does the same.
    void clear();
    void clearAll() { clear(); }
    void clearCategories();
    // The categories become the n texts in order; a null text gives an
    // empty category.
    void setCategories(wchar_t const* const* texts, int n);
    // A new series with index = the count, appended and returned. When the
    // array cannot grow the series is returned unattached (the caller then
    // owns it).
    FCDataSeries* newSeries();
    // Gives the series index = the count and appends it (the data then owns
    // it). False when the array cannot grow: the caller keeps it.
    bool addSeries(FCDataSeries* s);
    // Entry i when it exists; otherwise the array is made i + 1 entries
    // long when shorter (new entries null) and a series with index i is put
    // in entry i. i must not be negative. When the array cannot grow the
    // series is returned unattached (the caller then owns it).
    FCDataSeries* getOrCreateSeries(int i);
    // Deletes the last n entries (all of them when n is the count or more);
    // nothing for n <= 0. The array is freed when none remain.
    void removeLastSeries(int n);
    // FCDataSeries::updateStatistics / restoreValues on every series.
    void updateStatistics();
    void restoreValues();
    // A deep copy of other in which the categories and every series are
    // cut down to n entries when longer: entry i is source entry
    // i * (m - 1) / (n - 1) (n = 1 takes entry 0). other may be this data.
    void copyReduced(FCData const& other, int n);

    // --- Data import (data_import.cpp) ---

    // Replaces categories and series by what source reads from sheet: the
    // category texts, then per source series a series (index = position)
    // captioned by its title cell, or "Series <index + 1>" when that is
    // missing or empty and defaultCaptions is set, with Y values always, X
    // values when hasX and size values when hasSize (a cell outside the
    // reference or empty is a missing value, a text a present 0). Empty
    // data when the source has no categories reference, no series or only
    // empty value references. Statistics are left to prepareForPlots.
    void setFromDataSource(FCDataSource* source, FCRawSheet* sheet, bool defaultCaptions);
    // Makes the categories and every series as long as the plots of style
    // index them: the categories cover the longest Y list of the category
    // plots (numbered "1", "2", ... when they are empty or all empty
    // texts, else padded with empty texts); every wanted set gets its
    // statistics and is padded with missing values to the categories (to
    // its own Y count in XY and bubble plots); X and size sets without a
    // present value become 1 .. n. A series that no plot style lists
    // counts as a category series.
    void prepareForPlots(FCPlotAreaStyle const* style);

private:
    // Deletes every series and frees the array.
    void deleteSeries();
};

#endif
