// FCData's data import: categories and series read from a data source
// over the raw sheet, and the padding that makes them as long as the plots
// index them.
#include "chart/document/chart_data.h"

#include <initializer_list>

#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"

namespace {

int lengthOf(FCSDSRef* ref, FCDataSource* source, FCRawSheet* sheet)
{
    if (!ref)
        return 0;
    int n = ref->length(source, sheet);
    return n > 0 ? n : 0;
}

// The values of ref: a cell that is absent or gives no value is missing
// (an empty cell, a missing value's mark, a number beyond the largest
// double, which no scale could hold), any other present with its number (a
// text's number is 0).
void importValues(FCDataValues& set, FCSDSRef* ref, FCDataSource* source, FCRawSheet* sheet)
{
    set.resize(lengthOf(ref, source, sheet));
    // The count the set reached: resize leaves it empty when memory ran out.
    for (int k = 0; k < set.values.count; ++k) {
        double number = 0;
        int status = ref->value(source, sheet, k, &number);
        if (status & (kFCRefValueMissing | kFCRefValueEmpty))
            set.values.data[k].setMissing();
        else
            set.values.data[k].setPresent(number, (status & kFCRefValueDate) != 0);
    }
}

// What a series' plot asks of its values.
struct SeriesNeeds {
    bool hasCategories; // the plot draws one value per category
    bool usesX;
    bool usesSize;
};

// Pads a wanted set to n values; an X or size set without a present value
// becomes the sequence 1 .. n.
void fitSet(FCDataValues& set, bool sequence, int n)
{
    if (sequence && set.count == 0)
        set.setSequence(n);
    else
        set.appendMissing(n - set.values.count);
}

} // namespace

void FCData::setFromDataSource(FCDataSource* source, FCRawSheet* sheet, bool defaultCaptions)
{
    clear();
    if (!source || !source->categories || source->series.count == 0)
        return;
    int longest = 0;
    for (int i = 0; i < source->series.count; ++i) {
        FCDataSource::Series const& s = source->series.data[i];
        for (FCSDSRef* ref : {s.y, s.x, s.size}) {
            int n = lengthOf(ref, source, sheet);
            longest = n > longest ? n : longest;
        }
    }
    if (longest == 0)
        return;

    int n = lengthOf(source->categories, source, sheet);
    categories.SetCapacity(n);
    FCRawSheet::Cell::ShortChars buffer;
    for (int k = 0; k < n; ++k) {
        wchar_t const* text = source->categories->text(source, sheet, k, buffer);
        if (!categories.Add(text ? ZBStringW(text) : ZBStringW()))
            break;
    }

    for (int i = 0; i < source->series.count; ++i) {
        FCDataSource::Series const& s = source->series.data[i];
        FCDataSeries* series = newSeries();
        if (!series)
            return;
        if (this->series.count != i + 1 || this->series.data[i] != series) {
            // The array could not take it: the series is ours to drop.
            delete series;
            return;
        }
        wchar_t const* title = s.title ? s.title->text(source, sheet, 0, buffer) : nullptr;
        if (title && title[0] != 0)
            series->caption = ZBStringW(title);
        else if (defaultCaptions)
            series->caption = zbFormatW(L"Series %d", i + 1);
        importValues(series->y, s.y, source, sheet);
        if (s.hasX)
            importValues(series->x, s.x, source, sheet);
        if (s.hasSize)
            importValues(series->z, s.size, source, sheet);
    }
}

void FCData::prepareForPlots(FCPlotAreaStyle const* style)
{
    // The needs of every series by its index, taken from the first plot
    // style that lists it, in one walk over the styles. A series that no
    // style lists is drawn against categories.
    ZBTArray<SeriesNeeds> needs;
    if (series.count > 0) {
        needs.setSize(series.count);
        if (needs.count != series.count)
            return; // out of memory: the data stays as it is
        ZBTArray<bool> found;
        found.setSize(series.count);
        if (found.count != series.count)
            return;
        for (int i = 0; i < series.count; ++i) {
            needs.data[i] = SeriesNeeds{true, false, false};
            found.data[i] = false;
        }
        for (int p = 0; style && p < style->plotStyles.count; ++p) {
            FCPlotStyle const* plot = style->plotStyles.data[p];
            if (!plot)
                continue;
            for (int k = 0; k < plot->seriesIndices.count; ++k) {
                int index = plot->seriesIndices.data[k];
                if (index < 0 || index >= series.count || found.data[index])
                    continue;
                found.data[index] = true;
                needs.data[index] =
                    SeriesNeeds{fcPlotTypeHasCategories(plot->plotType) != 0, plot->usesXValues, plot->usesSizeValues};
            }
        }
    }

    int longest = 0;
    for (int i = 0; i < series.count; ++i) {
        FCDataSeries const* s = series.data[i];
        if (s && needs.data[i].hasCategories && s->y.values.count > longest)
            longest = s->y.values.count;
    }
    int d = longest > categories.Count() ? longest : categories.Count();

    if (d > 0) {
        bool allEmpty = true;
        for (int k = 0; k < categories.Count() && allEmpty; ++k)
            allEmpty = categories[k].getLength() == 0;
        if (allEmpty) {
            categories.Clear();
            categories.SetCapacity(d);
            for (int k = 1; k <= d; ++k) {
                if (!categories.Add(zbFormatW(L"%d", k)))
                    break;
            }
        } else {
            while (categories.Count() < d) {
                if (!categories.Add(ZBStringW()))
                    break;
            }
        }
    }

    for (int i = 0; i < series.count; ++i) {
        FCDataSeries* s = series.data[i];
        if (!s)
            continue;
        SeriesNeeds const& need = needs.data[i];
        int n = need.hasCategories ? d : s->y.values.count;
        s->y.updateStatistics();
        fitSet(s->y, false, n);
        s->x.updateStatistics();
        if (need.usesX)
            fitSet(s->x, true, n);
        s->z.updateStatistics();
        if (need.usesSize)
            fitSet(s->z, true, n);
    }
}
