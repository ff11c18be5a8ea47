// Data sources: where in the raw sheet the chart data finds its category
// titles, series titles and the values of every series.
//
// FCSDSRef is a counted reference to a run of cells; FCRS_SDSRef is the one
// kind, a run in an FCRawSheet along a row or down a column. FCDataSource
// holds the references of the categories and of every series;
// FCRSDataSource, the one kind, builds them over a sheet by the plot styles
// of a chart and stores them as the data-source record (little-endian, all
// integers 32-bit):
//
//   version 1, the categories reference, series count N, then per series
//   the references title, y, x, size and the bytes hasX, hasSize.
//   A reference is one byte, 0 for none; 1 continues with row, column,
//   count and alongRow (one byte).
//
// The references of a source are shared with the arrays collectRefs fills
// (which take no counts); a reference is deleted with its last count.
#ifndef KLV_CHART_DOCUMENT_DATA_SOURCE_H
#define KLV_CHART_DOCUMENT_DATA_SOURCE_H

#include <cstddef>
#include <cstdint>

#include "base/ref_class.h"
#include "base/tarray.h"
#include "base/zbx.h"
#include "chart/document/raw_sheet.h"

class FCChartAreaStyle;
class FCDataSource;
class ZBInStreamBase;
class ZBOutStreamBase;

// A run of cells in the data a source reads (for FCRSDataSource the
// FCRawSheet passed as data).
class FCSDSRef : public ZBRefClass {
public:
    FCSDSRef() {}
    ~FCSDSRef() override {}

    // The number of cells.
    virtual int length(FCDataSource* source, void* data) const = 0;
    // The text of cell index, or null; valid while the cell keeps its text
    // and buffer lives (a short text is widened into it).
    virtual wchar_t const* text(FCDataSource* source, void* data, int index, FCRawSheet::Cell::ShortChars buffer) = 0;
    // The number of cell index: 1 outside the run or the data, 2 for a
    // cell that gives no value (FCRawSheetParser::isGap: empty, a missing
    // value's mark, a number beyond the largest double; out untouched), 4
    // for a date, 0 for a number or a text (a text gives 0).
    virtual int value(FCDataSource* source, void* data, int index, double* out) = 0;
};

// The statuses of FCSDSRef::value.
constexpr int kFCRefValueOk = 0;
constexpr int kFCRefValueMissing = 1;
constexpr int kFCRefValueEmpty = 2;
constexpr int kFCRefValueDate = 4;

class FCRS_SDSRef : public FCSDSRef {
public:
    int32_t row;    // row of the first cell
    int32_t column; // column of the first cell
    int32_t count;  // number of cells
    bool alongRow;  // cell n is [row][column + n]; else [row + n][column]

    FCRS_SDSRef(int32_t row_, int32_t column_, int32_t count_, bool alongRow_)
        : row(row_), column(column_), count(count_), alongRow(alongRow_)
    {
    }
    ~FCRS_SDSRef() override {}

    // count.
    int length(FCDataSource* source, void* data) const override;
    // data is the FCRawSheet; the cell's characters (NUL-terminated).
    wchar_t const* text(FCDataSource* source, void* data, int index, FCRawSheet::Cell::ShortChars buffer) override;
    int value(FCDataSource* source, void* data, int index, double* out) override;
    // Cell index of the sheet, or null outside the run or the sheet; owned
    // by the sheet.
    FCRawSheet::Cell const* cell(FCRawSheet const* sheet, int index) const;
};

class FCDataSource {
public:
    // One series: its references, each holding one count for the source.
    struct Series {
        FCSDSRef* title; // the series title, one cell
        FCSDSRef* y;     // the Y values
        FCSDSRef* x;     // the X values, or null
        FCSDSRef* size;  // the size values, or null
        bool hasX;       // the series' plot takes X values
        bool hasSize;    // the series' plot takes size values

        Series() : title(nullptr), y(nullptr), x(nullptr), size(nullptr), hasX(false), hasSize(false) {}
    };

    FCSDSRef* categories;    // category titles, or null; holds one count
    ZBTArray<Series> series; // in series order

    // No categories, no series.
    FCDataSource();
    // clear.
    virtual ~FCDataSource();

    FCDataSource(FCDataSource const&) = delete;
    FCDataSource& operator=(FCDataSource const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The record of the kind.
    virtual void write(ZBOutStreamBase& out) const = 0;
    // Reads the record of the kind; data is what the references will read
    // (for FCRSDataSource the sheet read just before), which bounds them.
    virtual void read(ZBInStreamBase& in, void const* data) = 0;

    // Releases every reference; the series array is emptied and freed.
    void clear();
    // Takes ref (a count is added when not null) in place of the
    // categories, whose count is released.
    void setCategories(FCSDSRef* ref);
    // Appends a copy of record; its references gain a count each. The new
    // index, or -1 when the array cannot grow (no count taken).
    int addSeries(Series const& record);
    // Releases the references of series index and removes it; later series
    // move down. index must name a series.
    void removeSeries(int index);
    // Releases the X (size) reference of series index; it becomes null.
    void releaseX(int index);
    void releaseSize(int index);
    // Appends the categories, then per series title, y, x, size where
    // present; no counts are taken.
    void collectRefs(ZBTArray<FCSDSRef*>& refs) const;
    // removeSeries, then the chart's styles follow: the plot style that
    // lists the series loses it (and is deleted when left empty), the
    // series style at index is deleted, later series indices move down by
    // one in every plot style, and the trend lines of the series are
    // deleted while later ones move down.
    void removeSeriesWithStyles(int index, FCChartAreaStyle* chartStyle);
};

class FCRSDataSource : public FCDataSource {
public:
    FCRSDataSource() {}
    ~FCRSDataSource() override {}

    // The references over sheet for the plot styles of chartStyle: the
    // categories, then for each line after the first (a row with
    // seriesInRows, else a column) a series titled by the line's first
    // cell, taking a line for X values before its Y line when its plot
    // wants X values and a further line for size values when it wants
    // them. Nothing for a sheet below 2 x 2.
    void buildRefs(FCRawSheet const* sheet, FCChartAreaStyle const* chartStyle);
    // The data-source record.
    void write(ZBOutStreamBase& out) const override;
    // Clears, then reads a data-source record; data is the FCRawSheet the
    // references will read (null: none). Nothing is read from a stream in
    // error. A version other than 1, a series count that the bytes left
    // cannot hold, or a reference with a negative row, column or count or
    // a count beyond the sheet's length along it set kZBOSMalformed
    // (unless a status is there) and leave the source empty.
    void read(ZBInStreamBase& in, void const* data) override;
    // A new source read from in (empty when the record was bad); null only
    // when memory runs out. The caller owns it.
    static FCRSDataSource* create(ZBInStreamBase& in, FCRawSheet const* sheet);

    // True when a reference of a series other than excluded (-1: none)
    // starts on that row (column).
    bool isRowUsed(int row, int excluded) const;
    bool isColumnUsed(int column, int excluded) const;
    // count of the categories and of every y, x and size reference becomes
    // n; titles keep theirs.
    void setValueCount(int n);
};

#endif
