// The data commands: categories, series captions and the X, Y and Z values
// of each series, given as delimited texts, as arrays of texts or as a
// delimited text file.
#include "app/api/gen.h"

#include <cwchar>

#include "app/api/gen_failures.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/raw_sheet_parser.h"

namespace {

// Calls piece(start, end) for every piece of text[0 .. length) by the
// splitting rule: pieces end at any character of separators; with ignore,
// separators that directly follow another one (not at the very start) are
// skipped; an empty text has no pieces, a text ending with a separator a
// last empty one.
template <typename Piece>
void forEachPiece(wchar_t const* text, int length, wchar_t const* separators, bool ignore, Piece piece)
{
    auto findSeparator = [&](int from) {
        while (from < length && !wcschr(separators, text[from]))
            ++from;
        return from;
    };
    int pos = 0;
    while (pos <= length) {
        if (pos == length) {
            if (length > 0)
                piece(pos, pos);
            return;
        }
        int next = findSeparator(pos);
        if (ignore)
            while (next == pos && pos > 0 && next < length)
                next = findSeparator(++pos);
        piece(pos, next > pos ? next : pos);
        pos = next + 1;
    }
}

int textLength(wchar_t const* text)
{
    return text ? static_cast<int>(wcslen(text)) : 0;
}

// The separator characters to split at: ";" when none are given.
wchar_t const* splitSeparators(ZBStringW const& separators)
{
    return separators.isEmpty() ? L";" : separators.getChars();
}

// A value record made as missing and set from text.
FCDataValues::Value valueFromText(FCRawSheetParser const& parser, wchar_t const* text)
{
    FCDataValues::Value value;
    value.setMissing();
    value.isMin = value.isMax = false;
    value.setFromText(parser, text ? text : L"");
    return value;
}

// The value list of an axis code.
FCDataValues& axisValues(FCDataSeries& series, int axis)
{
    switch (axis) {
    case FCGen1::kValuesY:
        return series.y;
    case FCGen1::kValuesZ:
        return series.z;
    default:
        return series.x;
    }
}

// Holds one piece at a time as a terminated text, in one reused buffer.
class PieceBuffer {
public:
    wchar_t const* set(wchar_t const* text, int start, int end)
    {
        int n = end - start;
        if (chars.count < n + 1)
            chars.setSize(n + 1);
        if (chars.count < n + 1)
            return L"";
        for (int i = 0; i < n; ++i)
            chars.data[i] = text[start + i];
        chars.data[n] = 0;
        return chars.data;
    }

private:
    ZBTArray<wchar_t> chars;
};

} // namespace

void FCGen1::splitText(wchar_t const* text, ZBStringW const& separators, bool ignore, ZBTOArray<ZBStringW>& pieces)
{
    forEachPiece(text, textLength(text), splitSeparators(separators), ignore, [&](int start, int end) {
        ZBStringW piece;
        piece.append(text + start, end - start);
        pieces.append(piece);
    });
}

bool FCGen1::seriesIndexRefused(int series) const
{
    return series < 0 || (series > kFCGenMaxSeriesIndex && series >= data->series.count);
}

int FCGen1::valuesCount() const
{
    return fcGenValuesCount(*data);
}

// --- Settings ---------------------------------------------------------------

int FCGen1::SetSeparators(wchar_t const* text, bool ignore)
{
    separators = ZBStringW(text);
    ignoreMultDelimiters = ignore;
    return 0;
}

int FCGen1::GetSeparators(ZBStringW& text)
{
    text = separators;
    return 0;
}

int FCGen1::SetLocaleInfo(int type, wchar_t const* text)
{
    if ((type != 1 && type != 2) || !text || !text[0] || !parser)
        return failures->setErrorNumber(25, type);
    if (type == 1) {
        // A decimal separator equal to the thousands separator would be
        // dropped as a thousands separator before the number is read, so
        // 1,5 would read 15: the thousands separator then goes.
        wchar_t thousands = parser->thousandsSeparator == text[0] ? 0 : parser->thousandsSeparator;
        parser->setSeparators(text[0], thousands);
    } else {
        parser->setSeparators(parser->decimalSeparator, text[0]);
    }
    return 0;
}

int FCGen1::SetUnicode(bool wide)
{
    unicode = wide;
    return 0;
}

// --- Categories and captions --------------------------------------------------

void FCGen1::setCategories(ZBTOArray<ZBStringW> const& strings)
{
    data->clearCategories();
    for (int i = 0; i < strings.count; ++i)
        data->categories.Add(strings.data[i]);
}

void FCGen1::setCategoriesFromText(wchar_t const* text, ZBStringW const& seps, bool ignore)
{
    ZBTOArray<ZBStringW> pieces;
    splitText(text, seps, ignore, pieces);
    setCategories(pieces);
}

int FCGen1::SetCategoriesFromString(wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    setCategoriesFromText(text, separators, ignoreMultDelimiters);
    return 0;
}

int FCGen1::SetCategoriesFromArray(wchar_t const* const* texts, int count)
{
    if (gateClosed())
        return gateStatus();
    data->setCategories(texts, texts && count > 0 ? count : 0);
    return 0;
}

int FCGen1::SetCategory(int index, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    int count = data->categories.Count();
    if (index < 0 || index >= count)
        return failures->setCategoryIndexError(index, count);
    data->categories[index] = ZBStringW(text);
    return 0;
}

int FCGen1::GetCategory(int index, ZBStringW& text)
{
    if (gateClosed())
        return gateStatus();
    int count = data->categories.Count();
    if (index < 0 || index >= count)
        return failures->setCategoryIndexError(index, count);
    text = data->categories[index];
    return 0;
}

void FCGen1::setSeriesCaptions(ZBTOArray<ZBStringW> const& strings)
{
    int n = strings.count;
    for (int i = 0; i < n; ++i) {
        ZBStringW const& caption = strings.data[i];
        FCDataSeries* s = i < data->series.count ? data->series.data[i] : nullptr;
        if (s) {
            s->caption = caption;
        } else if (!caption.isEmpty()) {
            s = data->getOrCreateSeries(i);
            if (s && (i >= data->series.count || data->series.data[i] != s)) {
                delete s; // the array could not grow
                continue;
            }
            if (s)
                s->caption = caption;
        }
    }
    for (int i = n; i < data->series.count; ++i) {
        FCDataSeries* s = data->series.data[i];
        if (s && !s->caption.isEmpty())
            s->caption = ZBStringW();
    }
}

void FCGen1::setSeriesCaptionsFromText(wchar_t const* text, ZBStringW const& seps, bool ignore)
{
    ZBTOArray<ZBStringW> pieces;
    splitText(text, seps, ignore, pieces);
    setSeriesCaptions(pieces);
}

int FCGen1::SetSeriesCaptionsFromString(wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    setSeriesCaptionsFromText(text, separators, ignoreMultDelimiters);
    return 0;
}

int FCGen1::SetSeriesCaptionsFromArray(wchar_t const* const* texts, int count)
{
    if (gateClosed())
        return gateStatus();
    ZBTOArray<ZBStringW> strings;
    for (int i = 0; texts && i < count; ++i)
        strings.append(ZBStringW(texts[i]));
    setSeriesCaptions(strings);
    return 0;
}

namespace {

// The series of index, made when missing; null when the array cannot grow
// (the unattached series is then deleted).
FCDataSeries* seriesAt(FCData& data, int index)
{
    FCDataSeries* s = data.getOrCreateSeries(index);
    if (s && (index >= data.series.count || data.series.data[index] != s)) {
        delete s;
        return nullptr;
    }
    return s;
}

} // namespace

int FCGen1::SetSeriesCaption(int index, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(index))
        return failures->setErrorNumber(3, index);
    FCDataSeries* s = index < data->series.count ? data->series.data[index] : nullptr;
    if (!s) {
        if (!text || !text[0])
            return 0;
        s = seriesAt(*data, index);
        if (!s)
            return 0;
    }
    s->caption = ZBStringW(text);
    return 0;
}

int FCGen1::GetSeriesCaption(int index, ZBStringW& text)
{
    if (gateClosed())
        return gateStatus();
    if (index < 0 || index >= data->series.count || !data->series.data[index])
        return failures->setErrorNumber(3, index);
    text = data->series.data[index]->caption;
    return 0;
}

// --- Counts -------------------------------------------------------------------

int FCGen1::GetSeriesCount(int& count)
{
    if (gateClosed())
        return gateStatus();
    int n = 0;
    for (int i = 0; i < data->series.count; ++i)
        if (data->series.data[i])
            ++n;
    count = n;
    return 0;
}

int FCGen1::GetValuesCount(int& count)
{
    if (gateClosed())
        return gateStatus();
    count = valuesCount();
    return 0;
}

// --- Values -------------------------------------------------------------------

void FCGen1::setSeriesValuesFromText(int series, wchar_t const* text, ZBStringW const& seps, bool ignore, int axis)
{
    FCDataSeries* s = seriesAt(*data, series);
    if (!s || !parser)
        return;
    FCDataValues& list = axisValues(*s, axis);
    list.clear();
    PieceBuffer buffer;
    forEachPiece(text, textLength(text), splitSeparators(seps), ignore, [&](int start, int end) {
        list.values.append(valueFromText(*parser, buffer.set(text, start, end)));
    });
}

void FCGen1::setSeriesXYValuesFromText(int series, wchar_t const* text, ZBStringW const& seps, bool ignore)
{
    FCDataSeries* s = seriesAt(*data, series);
    if (!s || !parser)
        return;
    s->clearXValues();
    s->clearYValues();
    PieceBuffer buffer;
    bool toX = true;
    forEachPiece(text, textLength(text), splitSeparators(seps), ignore, [&](int start, int end) {
        (toX ? s->x : s->y).values.append(valueFromText(*parser, buffer.set(text, start, end)));
        toX = !toX;
    });
}

void FCGen1::setSeriesValuesFromTexts(int series, wchar_t const* const* texts, int count, int axis)
{
    if (seriesIndexRefused(series) || !parser)
        return;
    FCDataSeries* s = seriesAt(*data, series);
    if (!s)
        return;
    FCDataValues& list = axisValues(*s, axis);
    list.clear();
    for (int i = 0; texts && i < count; ++i)
        list.values.append(valueFromText(*parser, texts[i]));
}

int FCGen1::SetSeriesXValuesFromString(int series, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    setSeriesValuesFromText(series, text, separators, ignoreMultDelimiters, kValuesX);
    return 0;
}

int FCGen1::SetSeriesYValuesFromString(int series, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    setSeriesValuesFromText(series, text, separators, ignoreMultDelimiters, kValuesY);
    return 0;
}

int FCGen1::SetSeriesZValuesFromString(int series, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    setSeriesValuesFromText(series, text, separators, ignoreMultDelimiters, kValuesZ);
    return 0;
}

int FCGen1::SetSeriesXYValuesFromString(int series, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    setSeriesXYValuesFromText(series, text, separators, ignoreMultDelimiters);
    return 0;
}

int FCGen1::setValuesFromArray(int series, wchar_t const* const* texts, int count, int axis)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    setSeriesValuesFromTexts(series, texts, count, axis);
    return 0;
}

int FCGen1::SetSeriesXValuesFromArray(int series, wchar_t const* const* texts, int count)
{
    return setValuesFromArray(series, texts, count, kValuesX);
}

int FCGen1::SetSeriesYValuesFromArray(int series, wchar_t const* const* texts, int count)
{
    return setValuesFromArray(series, texts, count, kValuesY);
}

int FCGen1::SetSeriesZValuesFromArray(int series, wchar_t const* const* texts, int count)
{
    return setValuesFromArray(series, texts, count, kValuesZ);
}

int FCGen1::getValue(int series, int value, int axis, double& result)
{
    if (gateClosed())
        return gateStatus();
    if (series < 0)
        return failures->setErrorNumber(3, series);
    FCDataSeries* s = series < data->series.count ? data->series.data[series] : nullptr;
    if (!s) {
        result = 0.0;
        return 0;
    }
    FCDataValues const& list = axisValues(*s, axis);
    if (value < 0 || value >= list.values.count)
        return failures->setValueIndexError(series, value, list.values.count);
    FCDataValues::Value const& v = list.values.data[value];
    result = v.missing ? 0.0 : v.value;
    return 0;
}

int FCGen1::GetSeriesXValue(int series, int value, double& result)
{
    return getValue(series, value, kValuesX, result);
}

int FCGen1::GetSeriesYValue(int series, int value, double& result)
{
    return getValue(series, value, kValuesY, result);
}

int FCGen1::GetSeriesZValue(int series, int value, double& result)
{
    return getValue(series, value, kValuesZ, result);
}

int FCGen1::addSeriesYValue(int series, double value)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    FCDataSeries* s = seriesAt(*data, series);
    if (s) {
        FCDataValues::Value v;
        v.setMissing();
        v.isMin = v.isMax = false;
        v.setPresent(value, false);
        s->y.values.append(v);
    }
    return 0;
}

int FCGen1::addSeriesYValueFromText(int series, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    FCDataSeries* s = seriesAt(*data, series);
    if (s && parser)
        s->y.values.append(valueFromText(*parser, text));
    return 0;
}

// --- Import and clearing --------------------------------------------------------

int FCGen1::SetDataFromTxtFile(wchar_t const* path, bool seriesInColumns, bool titlesInFirstRow,
                               bool titlesInFirstColumn)
{
    if (gateClosed())
        return gateStatus();
    if (!path || !path[0])
        return failures->setErrorText(10, ZBStringW());
    ZBStringW file(path);
    // A name that could not be copied would be looked for as another file.
    if (file.getLength() != static_cast<int>(wcslen(path)))
        return importFailure(file, kFCTextNoMemory);
    // Data that found no memory somewhere on its way (a line the sheet
    // could not take, a value the series could not hold) is not the file's
    // data: the import fails rather than give a chart of part of it.
    uint64_t refused = zbx_alloc_failures();
    FCRawSheet* sheet = new FCRawSheet();
    if (!sheet || !parser)
        return importFailure(file, kFCTextNoMemory);
    sheet->parser = *parser;
    sheet->seriesInRows = !seriesInColumns;
    int status = kFCTextRead;
    if (!sheet->loadTextFile(file, separators, ignoreMultDelimiters, unicode, false, &status)) {
        delete sheet;
        return importFailure(file, status);
    }
    sheet->titlesInFirstRow = titlesInFirstRow;
    sheet->titlesInFirstColumn = titlesInFirstColumn;
    ZBStringW corner;
    if (titlesInFirstRow && titlesInFirstColumn && sheet->rowCount > 0 && sheet->columnCount > 0)
        corner = sheet->getCell(0, 0)->text();
    sheet->ensureTitles(false);
    sheet->titlesInFirstRow = true;
    sheet->titlesInFirstColumn = true;
    {
        FCRSDataSource source;
        // The series' kinds of values come from the style as loaded, not
        // from what the last chart's data made of its plots.
        source.buildRefs(sheet, reportedStyle());
        fcGenSetDataFromSource(data, &source, sheet);
    }
    if (!corner.isEmpty()) {
        request.titleSet = true;
        request.title = corner;
    }
    delete sheet;
    if (zbx_alloc_failures() != refused) {
        if (data)
            data->clear();
        return importFailure(file, kFCTextNoMemory);
    }
    return 0;
}

int FCGen1::importFailure(ZBStringW const& file, int status)
{
    return failures->setErrorText(18, file + L": " + fcTextStatusCause(status));
}

int FCGen1::ClearAll()
{
    data->clear();
    deleteColorRecords();
    failures->clear();
    return 0;
}

int FCGen1::AddSeries()
{
    return 0;
}
