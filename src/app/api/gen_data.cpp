// The data commands: categories, series captions and the X, Y and Z values
// of each series, given as delimited texts, as arrays of texts or as a
// delimited text file.
//
// A list command builds its new list aside (the pieces, the copies, the
// values) and, once all of it found memory, puts it in place of the old one
// by exchanging the blocks: a list is never kept in part, and the old one
// stays when the new one cannot be had.
#include "app/api/gen.h"

#include <cwchar>

#include "app/api/gen_budget.h"
#include "app/api/gen_failures.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_data.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/raw_sheet_parser.h"

namespace {

// The advice on a table of rows lines of at most columns columns read with
// each line a series, where they are many and short: the batch reads
// columns as series with SetDataFromTxtFile's second argument.
void adviseSeriesInColumns(bool seriesInRows, int32_t rows, int32_t columns)
{
    fcGenSetBudgetAdvice(seriesInRows, rows, columns, L"SetDataFromTxtFile with its second argument 1");
}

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

typedef ZBTArray<FCDataValues::Value> ValueArray;

// Puts the list built aside in place of list: list's values and statistics
// go, values then holds nothing.
void replaceValues(FCDataValues& list, ValueArray& values)
{
    list.clear();
    zbSwapArrays(list.values, values);
}

// The values of the pieces of text, in order, appended to first, or taken
// alternately into first and second when second is given. False when
// memory ran out for any of them (a value read from a piece that found no
// memory could be a wrong one).
bool valuesFromText(FCRawSheetParser const& parser, wchar_t const* text, wchar_t const* separators, bool ignore,
                    ValueArray& first, ValueArray* second)
{
    uint64_t refused = zbx_alloc_failures();
    PieceBuffer buffer;
    bool whole = true;
    bool toFirst = true;
    forEachPiece(text, textLength(text), separators, ignore, [&](int start, int end) {
        if (!whole)
            return;
        ValueArray& list = toFirst || !second ? first : *second;
        whole = list.append(valueFromText(parser, buffer.set(text, start, end)));
        toFirst = !toFirst;
    });
    return whole && zbx_alloc_failures() == refused;
}

// Copies of count texts into strings (a null text an empty string). False
// when memory ran out for any of them.
bool copyTexts(wchar_t const* const* texts, int count, ZBTOArray<ZBStringW>& strings)
{
    if (count < 1)
        return true;
    if (!strings.alloc(count))
        return false;
    for (int i = 0; i < count; ++i)
        if (!fcGenCopyText(texts[i], strings.data[i]))
            return false;
    return true;
}

} // namespace

bool FCGen1::splitText(wchar_t const* text, ZBStringW const& separators, bool ignore, ZBTOArray<ZBStringW>& pieces)
{
    bool whole = true;
    forEachPiece(text, textLength(text), splitSeparators(separators), ignore, [&](int start, int end) {
        if (!whole)
            return;
        ZBStringW piece;
        piece.append(text + start, end - start);
        whole = piece.getLength() == end - start && pieces.append(piece);
    });
    return whole;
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
    ZBStringW copy;
    if (!fcGenCopyText(text, copy))
        return failures->setSettingOutOfMemory(L"separators");
    separators = copy;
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

bool FCGen1::setCategories(ZBTOArray<ZBStringW> const& strings)
{
    // The room first: a list that cannot grow keeps its items. Filling it
    // then takes no memory, the strings being shared.
    CSList<ZBStringW>& categories = data->categories;
    int n = strings.count;
    if (categories.Capacity() < n) {
        categories.SetCapacity(n);
        if (categories.Capacity() < n)
            return false;
    }
    categories.Clear();
    for (int i = 0; i < n; ++i)
        categories.Add(strings.data[i]);
    forgetImportedSheet();
    return true;
}

bool FCGen1::setCategoriesFromText(wchar_t const* text, ZBStringW const& seps, bool ignore)
{
    ZBTOArray<ZBStringW> pieces;
    return splitText(text, seps, ignore, pieces) && setCategories(pieces);
}

bool FCGen1::setCategoriesFromTexts(wchar_t const* const* texts, int count)
{
    ZBTOArray<ZBStringW> strings;
    return copyTexts(texts, texts ? count : 0, strings) && setCategories(strings);
}

int FCGen1::SetCategoriesFromString(wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    if (!setCategoriesFromText(text, separators, ignoreMultDelimiters))
        return failures->setSettingOutOfMemory(L"categories");
    return 0;
}

int FCGen1::SetCategoriesFromArray(wchar_t const* const* texts, int count)
{
    if (gateClosed())
        return gateStatus();
    if (!setCategoriesFromTexts(texts, count))
        return failures->setSettingOutOfMemory(L"categories");
    return 0;
}

int FCGen1::SetCategory(int index, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    int count = data->categories.Count();
    if (index < 0 || index >= count)
        return failures->setCategoryIndexError(index, count);
    ZBStringW copy;
    if (!fcGenCopyText(text, copy))
        return failures->setSettingOutOfMemory(L"category");
    data->categories[index] = copy;
    forgetImportedSheet();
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

bool seriesMissing(FCData const& data, int index)
{
    return index >= data.series.count || !data.series.data[index];
}

} // namespace

bool FCGen1::setSeriesCaptions(ZBTOArray<ZBStringW> const& strings)
{
    int n = strings.count;
    // The series that non-empty captions make are made first, and the room
    // for them in the series array: without memory for all of them nothing
    // changes.
    int made = 0;
    int slots = data->series.count;
    for (int i = 0; i < n; ++i)
        if (!strings.data[i].isEmpty() && seriesMissing(*data, i)) {
            ++made;
            slots = i + 1 > slots ? i + 1 : slots;
        }
    ZBTArray<FCDataSeries*> fresh;
    bool room = fresh.reserve(made) && data->series.reserve(slots);
    for (int k = 0; room && k < made; ++k) {
        FCDataSeries* s = new FCDataSeries();
        room = s && fresh.append(s);
    }
    if (!room) {
        zbDestroyTArray(fresh);
        return false;
    }
    int next = 0;
    for (int i = 0; i < n; ++i) {
        ZBStringW const& caption = strings.data[i];
        if (seriesMissing(*data, i)) {
            if (caption.isEmpty())
                continue;
            // The array holds the slot already: new slots before it are null.
            while (data->series.count <= i)
                data->series.data[data->series.count++] = nullptr;
            FCDataSeries* s = fresh.data[next++];
            s->index = i;
            data->series.data[i] = s;
        }
        data->series.data[i]->caption = caption;
    }
    for (int i = n; i < data->series.count; ++i) {
        FCDataSeries* s = data->series.data[i];
        if (s && !s->caption.isEmpty())
            s->caption = ZBStringW();
    }
    forgetImportedSheet();
    return true;
}

bool FCGen1::setSeriesCaptionsFromText(wchar_t const* text, ZBStringW const& seps, bool ignore)
{
    ZBTOArray<ZBStringW> pieces;
    return splitText(text, seps, ignore, pieces) && setSeriesCaptions(pieces);
}

bool FCGen1::setSeriesCaptionsFromTexts(wchar_t const* const* texts, int count)
{
    ZBTOArray<ZBStringW> strings;
    return copyTexts(texts, texts ? count : 0, strings) && setSeriesCaptions(strings);
}

int FCGen1::SetSeriesCaptionsFromString(wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    if (!setSeriesCaptionsFromText(text, separators, ignoreMultDelimiters))
        return failures->setSettingOutOfMemory(L"series captions");
    return 0;
}

int FCGen1::SetSeriesCaptionsFromArray(wchar_t const* const* texts, int count)
{
    if (gateClosed())
        return gateStatus();
    if (!setSeriesCaptionsFromTexts(texts, count))
        return failures->setSettingOutOfMemory(L"series captions");
    return 0;
}

int FCGen1::SetSeriesCaption(int index, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(index))
        return failures->setErrorNumber(3, index);
    if (seriesMissing(*data, index) && (!text || !text[0]))
        return 0;
    ZBStringW caption;
    FCDataSeries* s = fcGenCopyText(text, caption) ? seriesAt(*data, index) : nullptr;
    if (!s)
        return failures->setSettingOutOfMemory(L"series caption");
    s->caption = caption;
    forgetImportedSheet();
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

namespace {

// What the value setters of an axis code set, as their failure names it.
wchar_t const* valuesName(int axis)
{
    switch (axis) {
    case FCGen1::kValuesY:
        return L"Y values";
    case FCGen1::kValuesZ:
        return L"Z values";
    default:
        return L"X values";
    }
}

} // namespace

bool FCGen1::setSeriesValuesFromText(int series, wchar_t const* text, ZBStringW const& seps, bool ignore, int axis)
{
    ValueArray values;
    if (!parser || !valuesFromText(*parser, text, splitSeparators(seps), ignore, values, nullptr))
        return false;
    FCDataSeries* s = seriesAt(*data, series);
    if (!s)
        return false;
    replaceValues(axisValues(*s, axis), values);
    forgetImportedSheet();
    return true;
}

bool FCGen1::setSeriesXYValuesFromText(int series, wchar_t const* text, ZBStringW const& seps, bool ignore)
{
    ValueArray x, y;
    if (!parser || !valuesFromText(*parser, text, splitSeparators(seps), ignore, x, &y))
        return false;
    FCDataSeries* s = seriesAt(*data, series);
    if (!s)
        return false;
    replaceValues(s->x, x);
    replaceValues(s->y, y);
    forgetImportedSheet();
    return true;
}

bool FCGen1::setSeriesValuesFromTexts(int series, wchar_t const* const* texts, int count, int axis)
{
    if (seriesIndexRefused(series))
        return true;
    if (!texts || count < 0)
        count = 0;
    uint64_t refused = zbx_alloc_failures();
    ValueArray values;
    if (!parser || !values.reserve(count))
        return false;
    for (int i = 0; i < count; ++i)
        values.append(valueFromText(*parser, texts[i]));
    if (zbx_alloc_failures() != refused)
        return false;
    FCDataSeries* s = seriesAt(*data, series);
    if (!s)
        return false;
    replaceValues(axisValues(*s, axis), values);
    forgetImportedSheet();
    return true;
}

int FCGen1::setValuesFromString(int series, wchar_t const* text, int axis)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    if (!setSeriesValuesFromText(series, text, separators, ignoreMultDelimiters, axis))
        return failures->setSettingOutOfMemory(valuesName(axis));
    return 0;
}

int FCGen1::SetSeriesXValuesFromString(int series, wchar_t const* text)
{
    return setValuesFromString(series, text, kValuesX);
}

int FCGen1::SetSeriesYValuesFromString(int series, wchar_t const* text)
{
    return setValuesFromString(series, text, kValuesY);
}

int FCGen1::SetSeriesZValuesFromString(int series, wchar_t const* text)
{
    return setValuesFromString(series, text, kValuesZ);
}

int FCGen1::SetSeriesXYValuesFromString(int series, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    if (!setSeriesXYValuesFromText(series, text, separators, ignoreMultDelimiters))
        return failures->setSettingOutOfMemory(L"X and Y values");
    return 0;
}

int FCGen1::setValuesFromArray(int series, wchar_t const* const* texts, int count, int axis)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    if (!setSeriesValuesFromTexts(series, texts, count, axis))
        return failures->setSettingOutOfMemory(valuesName(axis));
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

namespace {

// Appends v to the Y values of a series, made when missing. False, nothing
// changed, when memory ran out: a missing series is made only once its
// value has its place.
bool appendYValue(FCData& data, int series, FCDataValues::Value const& v)
{
    if (!seriesMissing(data, series))
        return data.series.data[series]->y.values.append(v);
    ValueArray values;
    if (!values.append(v))
        return false;
    FCDataSeries* s = seriesAt(data, series);
    if (!s)
        return false;
    zbSwapArrays(s->y.values, values);
    return true;
}

} // namespace

int FCGen1::addSeriesYValue(int series, double value)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    FCDataValues::Value v;
    v.setMissing();
    v.isMin = v.isMax = false;
    v.setPresent(value, false);
    if (!appendYValue(*data, series, v))
        return failures->setSettingOutOfMemory(valuesName(kValuesY));
    forgetImportedSheet();
    return 0;
}

int FCGen1::addSeriesYValueFromText(int series, wchar_t const* text)
{
    if (gateClosed())
        return gateStatus();
    if (seriesIndexRefused(series))
        return failures->setErrorNumber(3, series);
    // The parser is missing only when memory ran out for it.
    bool kept = false;
    if (parser) {
        uint64_t refused = zbx_alloc_failures();
        FCDataValues::Value v = valueFromText(*parser, text);
        kept = zbx_alloc_failures() == refused && appendYValue(*data, series, v);
    }
    if (!kept)
        return failures->setSettingOutOfMemory(valuesName(kValuesY));
    forgetImportedSheet();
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
    FCTextShape shape;
    bool loaded = sheet->loadTextFile(file, separators, ignoreMultDelimiters, unicode, false, &status, &shape);
    // The table's shape is known (in part where memory ran out): what a
    // failure for the budget says of it from here on.
    if (loaded)
        adviseSeriesInColumns(sheet->seriesInRows, sheet->rowCount - (titlesInFirstRow && sheet->rowCount > 0 ? 1 : 0),
                              sheet->columnCount);
    else
        adviseSeriesInColumns(sheet->seriesInRows, shape.rowsBeforeFailure, shape.columnsBeforeFailure);
    if (!loaded) {
        delete sheet;
        return importFailure(file, status);
    }
    int32_t textColumns = sheet->columnCount;
    sheet->titlesInFirstRow = titlesInFirstRow;
    sheet->titlesInFirstColumn = titlesInFirstColumn;
    ZBStringW corner;
    if (titlesInFirstRow && titlesInFirstColumn && sheet->rowCount > 0 && sheet->columnCount > 0)
        corner = sheet->cellAt(0, 0)->text();
    sheet->ensureTitles(false);
    sheet->titlesInFirstRow = true;
    sheet->titlesInFirstColumn = true;
    // The sheet stays while the data are as it gave them: a style loaded
    // after it reads it again for its own chart kind.
    delete importedSheet;
    importedSheet = sheet;
    importedColumns = textColumns;
    readImportedSheet();
    if (zbx_alloc_failures() != refused) {
        if (data)
            data->clear();
        forgetImportedSheet();
        return importFailure(file, kFCTextNoMemory);
    }
    // The corner's title comes with the data, not from an import that
    // failed.
    if (!corner.isEmpty()) {
        request.titleSet = true;
        request.title = corner;
    }
    return 0;
}

int FCGen1::importFailure(ZBStringW const& file, int status)
{
    // The command's budget, when it ran out, is the cause; the message is
    // made in memory the budget would refuse.
    zbBudgetEnd();
    ZBStringW budget = fcGenBudgetCause();
    return failures->setImportError(file, budget.isEmpty() ? ZBStringW(fcTextStatusCause(status)) : budget);
}

void FCGen1::readImportedSheet()
{
    if (!importedSheet)
        return;
    FCRSDataSource source;
    // The series' kinds of values come from the style as loaded, not from
    // what the last chart's data made of its plots.
    source.buildRefs(importedSheet, reportedStyle());
    fcGenSetDataFromSource(data, &source, importedSheet);
}

void FCGen1::adviseOnImport() const
{
    if (importedSheet)
        adviseSeriesInColumns(importedSheet->seriesInRows,
                              importedSheet->rowCount - (importedSheet->titlesInFirstRow ? 1 : 0), importedColumns);
    else
        fcGenClearBudgetAdvice();
}

void FCGen1::forgetImportedSheet()
{
    delete importedSheet;
    importedSheet = nullptr;
}

int FCGen1::ClearAll()
{
    forgetImportedSheet();
    data->clear();
    request.seriesValueColors.clear();
    failures->clear();
    return 0;
}

int FCGen1::AddSeries()
{
    return 0;
}
