// The command-line driver.
#include "app/cli/gen_run.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <unistd.h>

#include "app/api/batch_commands.h"
#include "app/api/gen.h"
#include "app/api/gen_budget.h"
#include "app/api/gen_request.h"
#include "app/cache/cache_settings.h"
#include "app/cli/cache_binding.h"
#include "app/cli/chart_budget.h"
#include "app/cli/chart_output.h"
#include "app/cli/cmd_line.h"
#include "app/cli/install_path.h"
#include "app/cli/program_entry.h"
#include "app/cli/run_warnings.h"
#include "base/byte_order_mark.h"
#include "base/run_budget.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/reading_judge.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/document/style_file.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/axis_style.h"
#include "chart/styles/chart_types.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/plot_style_kinds.h"
#include "io/cs_path.h"
#include "io/path_functions.h"
#include "io/file_streams.h"
#include "media/font_dirs.h"
#include "media/font_system.h"

namespace {

// The data string's escapes: the two characters backslash and n, t or r
// stand for a line feed, a tab and a carriage return.
void replaceEscapes(ZBStringW& text)
{
    text.replace(L"\\n", L"\n");
    text.replace(L"\\t", L"\t");
    text.replace(L"\\r", L"\r");
}

// Loads a wide text into the sheet as the data string is loaded; what was
// seen of the text goes to shape.
bool loadWideText(FCRawSheet& sheet, ZBStringW const& text, FCGenCmdLine const& record, FCTextShape& shape)
{
    return sheet.loadText(text.getChars(), static_cast<size_t>(text.getLength()) * sizeof(wchar_t),
                          record.delimiters, record.ignoreMultDelimiters, true, false, false, &shape, true);
}

// Gives the cell a title text: kind text, value 0, whatever the text says.
// Nothing for a null cell (one the sheet found no memory for, which the
// run's count of refused requests tells).
void setTitleCell(FCRawSheet::Cell* cell, ZBStringW const& text)
{
    if (!cell)
        return;
    cell->setText(text);
    cell->kind = kFCCellText;
    cell->value = 0;
}

// Calls store(k, piece) for the pieces of text cut at every character of
// delimiters, k counting from 1; consecutive delimiters give empty pieces,
// and the text after the last delimiter is the last piece. A byte-order
// mark at the start is passed over, as every reader of data text passes it.
template <class Store>
void forEachPiece(ZBStringW const& text, ZBStringW const& delimiters, Store store)
{
    wchar_t const* start = text.getChars() + zbByteOrderMarkLength(text.getChars(), size_t(text.getLength()));
    wchar_t const* set = delimiters.getChars();
    for (int k = 1;; ++k) {
        wchar_t const* end = wcspbrk(start, set);
        ZBStringW piece;
        piece.append(start, static_cast<int>(end ? end - start : wcslen(start)));
        store(k, piece);
        if (!end)
            return;
        start = end + 1;
    }
}

// The count of pieces forEachPiece gives of text.
int64_t countPieces(ZBStringW const& text, ZBStringW const& delimiters)
{
    wchar_t const* at = text.getChars() + zbByteOrderMarkLength(text.getChars(), size_t(text.getLength()));
    int64_t pieces = 1;
    for (wchar_t const* set = delimiters.getChars(); (at = wcspbrk(at, set)) != nullptr; ++at)
        ++pieces;
    return pieces;
}

// Grows the sheet at once to hold line index last along its rows (rows) or
// its columns, rather than a line at a time for each piece stored: a line
// added walks every line across. False when the sheet has no line to grow
// along; a sheet that found no memory for all of them keeps what it was.
bool growToHold(FCRawSheet& sheet, bool rows, int64_t last)
{
    if ((rows ? sheet.columnCount : sheet.rowCount) == 0)
        return false;
    int64_t have = rows ? sheet.rowCount : sheet.columnCount;
    if (last >= have && last < INT32_MAX) {
        int more = static_cast<int>(last + 1 - have);
        if (rows)
            sheet.addRows(more);
        else
            sheet.addColumns(more);
    }
    return true;
}

// Category k's title cell: row 0 and column k with series in rows, row k and
// column 0 with series in columns; the sheet grows to hold the last
// category's cell first. A sheet without a line to grow along takes no
// title.
void storeCategories(FCGenCmdLine const& record, FCRawSheet& sheet)
{
    bool rows = !sheet.seriesInRows;
    if (!growToHold(sheet, rows, countPieces(record.categories, record.delimiters)))
        return;
    forEachPiece(record.categories, record.delimiters, [&](int k, ZBStringW const& piece) {
        if (k < (rows ? sheet.rowCount : sheet.columnCount))
            setTitleCell(rows ? sheet.getCell(k, 0) : sheet.getCell(0, k), piece);
    });
}

// Series title k's cell: in row index and column 0 with series in rows, in
// row 0 and column index with series in columns, where index is 2k - 1 for
// an XY chart (two lines per series) and k otherwise.
void storeSeriesTitles(FCGenCmdLine const& record, FCRawSheet& sheet, int linesPerSeries)
{
    auto lineOf = [linesPerSeries](int64_t k) {
        // A series of several lines takes the title of its first line.
        return int64_t(linesPerSeries) * (k - 1) + 1;
    };
    bool rows = sheet.seriesInRows;
    if (!growToHold(sheet, rows, lineOf(countPieces(record.seriesTitles, record.delimiters))))
        return;
    forEachPiece(record.seriesTitles, record.delimiters, [&](int k, ZBStringW const& piece) {
        int64_t line = lineOf(k);
        if (line < (rows ? sheet.rowCount : sheet.columnCount))
            setTitleCell(rows ? sheet.getCell(static_cast<int>(line), 0) : sheet.getCell(0, static_cast<int>(line)),
                         piece);
    });
}

// The record's value of a tri-state title flag on the sheet.
void applyTitleFlag(int given, bool& flag)
{
    if (given != -1)
        flag = given != 0;
}

// Ends a run whose chart objects could not be made: for want of memory,
// or, where the chart's budget ran out, as the output that could not be
// made, with the budget's words.
[[noreturn]] void outOfMemory(FCGenCmdLine const& record)
{
    fcGenEndForPassedBudget(record, record.outputFile);
    zbBudgetEnd();
    ZBStringA cause(fcGenMemoryCause());
    zbx_eputs("klvchart: ");
    zbx_eputs(cause.isEmpty() ? "out of memory" : cause.getChars());
    zbx_eputs("\n");
    exit(1);
}

// The fatal exit of a style file's load result; tried lists the files
// tried, for a file that could not be opened; last is the file whose load
// gave the result.
[[noreturn]] void styleFailure(FCGenCmdLine const& record, int result, ZBStringW const& tried,
                               ZBStringW const& last)
{
    // A load stopped by the chart's budget is no fault of the file's.
    zbBudgetEnd();
    ZBStringW budget = fcGenBudgetCause();
    // The name the load was given where the one it tried last could not be
    // had.
    if (!budget.isEmpty())
        fcGenFatal(&record, kFCGenErrStyleBudget, (last.isEmpty() ? record.styleFile : last).getChars(),
                   budget.getChars());
    switch (result) {
    case kFCStyleCannotOpen:
        fcGenFatal(&record, kFCGenErrStyleOpen, record.styleFile.getChars(), tried.getChars());
    case kFCStyleNotStyle:
        fcGenFatal(&record, kFCGenErrStyleNotStyle, last.getChars());
    case kFCStyleBadFormat:
        fcGenFatal(&record, kFCGenErrStyleFormat, last.getChars());
    case kFCStyleBadVersion:
        fcGenFatal(&record, kFCGenErrStyleVersion);
    default:
        fcGenFatal(&record, kFCGenErrUnknown);
    }
}

// The fatal exit of data that could not be read or charted: the data
// file's name (or standard input) and the cause.
[[noreturn]] void dataFailure(FCGenCmdLine const& record, wchar_t const* cause)
{
    zbBudgetEnd();
    ZBStringW name = record.dataFile.isEmpty() ? ZBStringW(L"(standard input)") : record.dataFile;
    fcGenFatal(&record, kFCGenErrDataFile, name.getChars(), cause);
}

// The same with the cause of a kFCText status; where the chart's budget ran
// out, its words.
[[noreturn]] void dataFailure(FCGenCmdLine const& record, int status)
{
    zbBudgetEnd();
    ZBStringW budget = fcGenBudgetCause();
    dataFailure(record, budget.isEmpty() ? fcTextStatusCause(status) : budget.getChars());
}

// A table read with each line a series whose lines are many and hold a
// value or two: read with -sc its columns would be a few series of many
// values. What a failure for the budget then says besides; rows and
// columns are the table's, or those read before memory ran out.
void adviseSeriesInColumns(FCGenCmdLine const& record, int32_t rows, int32_t columns)
{
    fcGenSetBudgetAdvice(record.seriesInRows, rows, columns, L"-sc");
}

// The font directories in search order, for a message: their paths
// separated by ", ".
ZBStringW fontDirectoryList(ZBFontDirs const& dirs)
{
    ZBStringW list;
    for (int i = 0; i < dirs.directories.count; ++i) {
        if (i > 0)
            list.append(L", ", 2);
        list = list + dirs.directories.data[i]->path;
    }
    return list;
}

// Ends the run with error 115 when a text of the chart would be drawn
// without glyphs. With the fallback family at hand every text has a face;
// without it, the chart is built once to learn whether each of its texts
// finds its own face, among the fonts embedded in its style or in the
// font directories.
void checkFonts(FCGenCmdLine const& record, FCChartArea& chart, FCData& data)
{
    ZBFontSystem* fonts = ZBFontSystem::instance();
    if (!fonts || !fonts->dirs)
        fcGenFatal(&record, kFCGenErrFonts);
    if (fonts->findFace(ZBStringW(L"ReplFontSans"), false, false))
        return;
    int32_t missed = fonts->missedFaces;
    chart.buildScene(&data, true, false);
    if (fonts->missedFaces != missed)
        fcGenFatal(&record, kFCGenErrFontsMissing, fontDirectoryList(*fonts->dirs).getChars());
}

// The configuration file's keys that were passed over, each with its
// warning.
void warnOfConfig(FCGenConfig const& config)
{
    for (int i = 0; i < config.warnings.count; ++i)
        fcGenWarn(config.warnings.data[i]);
}

// The batch road: one batch over standard input and output with the
// installation directory, the text mode and the document root of the
// options; the process then exits with 0 whatever the batch returned.
[[noreturn]] void runBatch(FCGenCmdLine const& record)
{
    {
        ZBInFileStream input(stdin);
        ZBOutFileStream output(stdout);
        ZBBudget options;
        options.memoryBytes = record.memoryBudgetBytes;
        options.cpuMicros = record.timeBudgetMicros;
        FCGCommands commands(ZBStringW(KCGenInstallPathBuffer::_Get()), &input, &output, options);
        if (commands.generator)
            warnOfConfig(commands.generator->cacheSettings.config);
        commands.utf8 = record.utf8Arguments;
        if (!record.documentRoot.isEmpty())
            commands.setDocumentRoot(record.documentRoot.getChars());
        commands.setBudget(record.memoryBudgetBytes, record.timeBudgetMicros);
        commands.run();
        output.flush();
    }
    fflush(stdout);
    exit(0);
}

} // namespace

int fcGenLoadStyle(ZBStringW const& styleFile, ZBStringW const& installDir, FCChartArea** area, ZBStringW* tried,
                   ZBStringW* last, FCGenStyleIdentity* identity)
{
    *area = nullptr;
    ZBStringW ignored, ignoredLast;
    if (!tried)
        tried = &ignored;
    if (!last)
        last = &ignoredLast;
    *tried = ZBStringW();
    ZBStringW name = styleFile;
    ZBStringW drive, directory, title, extension;
    bool split = zbSplitPath(styleFile, drive, directory, title, extension);
    int result = kFCStyleCannotOpen;
    bool loaded = false;
    if (split) {
        if (extension.isEmpty())
            name = drive + directory + title + L".kcs";
        bool relative = directory.isEmpty() || !zbIsPathSeparator(directory.getChars()[0]);
        if (relative && !installDir.isEmpty()) {
            ZBStringW candidate = CSPath::Combine(CSPath::Combine(installDir, ZBStringW(L"styles")), name);
            *tried = candidate;
            if (zbx_access(candidate, R_OK) == 0) {
                *last = candidate;
                result = fcGenLoadStyleFile(candidate, area, nullptr, nullptr, identity);
                loaded = result == kFCStyleRead;
            }
        }
    }
    if (!loaded) {
        *tried = tried->isEmpty() ? name : *tried + L", " + name;
        *last = name;
        result = fcGenLoadStyleFile(name, area, nullptr, nullptr, identity);
    }
    if (result == kFCStyleRead && *area && (*area)->style)
        (*area)->style->clearTexts();
    return result;
}

void fcGenRequestOfCmdLine(FCGenCmdLine const& record, FCGenRequest& request)
{
    request.road = kFCGenRoadCommandLine;
    request.outputFormat = record.format;
    request.jpgQuality = record.jpgQuality;
    request.pngCompLevel = record.pngCompLevel;
    // A size or frame rate of 0 or less keeps the style's.
    request.width = record.width > 0 ? record.width : -1;
    request.height = record.height > 0 ? record.height : -1;
    request.frameRate = record.frameRate > 0 ? record.frameRate : -1;
    request.animate = record.animate;
    request.protect = record.protect;
    request.compress = record.compress;
    request.looping = record.looping;
    request.titleSet = record.titleGiven;
    request.title = record.title;
    request.subtitleSet = record.subtitleGiven;
    request.subtitle = record.subtitle;
    request.axisTitleSet[kFCGenSlotHAxis1] = record.axisTitlesGiven[kFCGenHAxisTitle];
    request.axisTitle[kFCGenSlotHAxis1] = record.axisTitles[kFCGenHAxisTitle];
    request.axisTitleSet[kFCGenSlotVAxis1] = record.axisTitlesGiven[kFCGenVAxisTitle];
    request.axisTitle[kFCGenSlotVAxis1] = record.axisTitles[kFCGenVAxisTitle];
    for (int slot = 0; slot < 4; ++slot) {
        request.axisMinSet[slot] = record.fixedMinimum[slot];
        request.axisMin[slot] = record.minimum[slot];
        request.axisMaxSet[slot] = record.fixedMaximum[slot];
        request.axisMax[slot] = record.maximum[slot];
        request.axisCrossSet[slot] = record.fixedCrossing[slot];
        request.axisCross[slot] = record.crossing[slot];
    }
    request.style.setDefault();
}

bool fcGenReadDataInput(FILE* input, ZBTArray<char>& bytes, int* status)
{
    int read = FCRawSheet::readStream(input, false, bytes);
    if (status)
        *status = read;
    // No input at all is an empty table, not a failure.
    return read == kFCTextRead || read == kFCTextEmpty;
}

bool fcGenImportData(FCGenCmdLine const& record, FCRawSheet& sheet, FCPlotAreaStyle const* plots, FILE* input,
                     int* status, FCJudgement* judgement, FCPassedOver* passedOver)
{
    sheet.parser.setSeparators(record.decimalSeparator, record.thousandsSeparator);
    sheet.seriesInRows = record.seriesInRows;
    int ignored;
    if (!status)
        status = &ignored;
    *status = kFCTextRead;
    FCTextShape shape;
    // The whole text, kept until the judge has read it once more to check
    // its advice.
    ZBTArray<char> bytes;
    ZBStringW text;
    FCDataText whole;

    if (!record.dataFile.isEmpty() || !record.dataStringGiven) {
        // A data file, or standard input read whole: the same bytes, read
        // alike (their bytes of another encoding counted as the loader
        // decodes them).
        if (!record.dataFile.isEmpty()) {
            // "-" is a file of that name, like any other.
            *status = FCRawSheet::readTextFile(record.dataFile, false, bytes);
            if (*status != kFCTextRead) {
                adviseSeriesInColumns(record, 0, 0);
                return false;
            }
        } else if (!fcGenReadDataInput(input, bytes, status)) {
            return false;
        }
        *status = kFCTextRead;
        if (bytes.count > 0 && !sheet.loadText(bytes.data, size_t(bytes.count), record.delimiters,
                                               record.ignoreMultDelimiters, false, false, false, &shape, true)) {
            // A table read in part for want of memory tells its shape so far.
            adviseSeriesInColumns(record, shape.rowsBeforeFailure, shape.columnsBeforeFailure);
            *status = kFCTextNoMemory;
            return false;
        }
        whole.data = bytes.data;
        whole.size = size_t(bytes.count);
    } else {
        // The text of -n.
        text = record.dataString;
        replaceEscapes(text);
        *status = kFCTextRead;
        if (!loadWideText(sheet, text, record, shape)) {
            // As a file's table read in part.
            adviseSeriesInColumns(record, shape.rowsBeforeFailure, shape.columnsBeforeFailure);
            *status = kFCTextNoMemory;
            return false;
        }
        whole.data = text.getChars();
        whole.size = size_t(text.getLength()) * sizeof(wchar_t);
        whole.wide = true;
    }
    // The table's shape is known: what a failure for the budget says of it
    // from here on.
    adviseSeriesInColumns(record, sheet.rowCount, sheet.columnCount);
    // The advice counts the columns the text has, not a title column made
    // for it below.
    int32_t textColumns = sheet.columnCount;

    bool detect = record.titlesInFirstRow == -1 && record.titlesInFirstColumn == -1;
    sheet.detectTitles(false);
    if (!detect) {
        applyTitleFlag(record.titlesInFirstRow, sheet.titlesInFirstRow);
        applyTitleFlag(record.titlesInFirstColumn, sheet.titlesInFirstColumn);
    }
    // The judge looks at the title flags before the title lines are made,
    // so that it sees a first line read as values; it weighs the facts the
    // loader counted over the whole text against the readings of its head,
    // and reads the whole text once more only to check an advice.
    if (judgement)
        *judgement = fcJudgeReading(sheet, shape, whole, fcGenReadingOfCmdLine(record), fcGenChartTakes(plots));
    if (passedOver)
        sheet.findPassedOver(shape, *passedOver);
    if (detect)
        sheet.detectTitles(true);
    else
        sheet.ensureTitles(false);
    // The series, now that the title line is known.
    adviseSeriesInColumns(record, sheet.rowCount - (sheet.titlesInFirstRow ? 1 : 0), textColumns);

    if (record.categoriesGiven)
        storeCategories(record, sheet);
    if (record.seriesTitlesGiven) {
        storeSeriesTitles(record, sheet, fcLinesPerSeries(fcGenChartTakes(plots).plotType));
    }
    return true;
}

FCChartTakes fcGenChartTakes(FCPlotAreaStyle const* plots)
{
    // No plot exists before the chart is built: the plot-area style's
    // first plot style tells what the chart will be (0: no plot).
    FCPlotStyle const* firstPlot = plots && plots->plotStyles.count > 0 ? plots->plotStyles.data[0] : nullptr;
    FCChartTakes takes;
    takes.plotType = firstPlot ? firstPlot->plotType : 0;
    takes.areaOption = takes.plotType == kFCPlotArea && static_cast<FCPlotZoneStyle const*>(firstPlot)->areaOption;
    takes.stock = fcIsStockPlot(firstPlot);
    return takes;
}

FCReading fcGenReadingOfCmdLine(FCGenCmdLine const& record)
{
    FCReading reading;
    reading.delimiters = record.delimiters;
    reading.merge = record.ignoreMultDelimiters;
    reading.decimalSeparator = record.decimalSeparator;
    reading.thousandsSeparator = record.thousandsSeparator;
    reading.formatGiven = record.separatorsGiven;
    reading.seriesInRows = record.seriesInRows;
    reading.titlesInFirstRow = record.titlesInFirstRow;
    reading.titlesInFirstColumn = record.titlesInFirstColumn;
    return reading;
}

FCChartArea* fcGenMakeChart(FCGenCmdLine const& record, ZBStringW const& installDir, FILE* input, FCData& data,
                            FCGenRequest* request)
{
    FCGenRequest ownRequest;
    if (!request)
        request = &ownRequest;
    fcGenRequestOfCmdLine(record, *request);
    FCChartArea* area = nullptr;
    if (!record.styleFile.isEmpty()) {
        ZBStringW tried, last;
        int result = fcGenLoadStyle(record.styleFile, installDir, &area, &tried, &last, &request->style);
        if (result != kFCStyleRead)
            styleFailure(record, result, tried, last);
    } else {
        // A fresh chart, whose series take the built-in style's colours
        // one each rather than all the same.
        area = new FCChartArea();
        if (area && !fcTakeDefaultSeriesStyles(area))
            outOfMemory(record);
    }
    if (!area || !area->style || !area->style->isComplete())
        outOfMemory(record);
    FCChartAreaStyle* style = area->style;
    // The chart's style takes the request's size below; the drawn size
    // and the record start from the style's own.
    request->styleSize = FGPoint(style->width, style->height);
    // The texts, bounds, size and flags before the data: the warnings read
    // the bounds, and the size scales the style's contents before the build
    // makes the series styles the data needs.
    fcGenApplyRequest(*request, *style, nullptr, nullptr);

    // Data that found no memory somewhere on its way (a line the sheet
    // could not take, a value a series could not hold) is not the input's
    // data: the run fails rather than make a chart of part of it.
    uint64_t refused = zbx_alloc_failures();
    FCRawSheet sheet;
    FCJudgement judgement;
    FCPassedOver passedOver;
    FCChartTakes takes = fcGenChartTakes(style->plotAreaStyle);
    if (!record.clearCache) {
        int status = kFCTextRead;
        if (!fcGenImportData(record, sheet, style->plotAreaStyle, input, &status, &judgement, &passedOver))
            dataFailure(record, status);
    }
    FCRSDataSource source;
    source.buildRefs(&sheet, style);
    data.setFromDataSource(&source, &sheet, false);
    if (zbx_alloc_failures() != refused)
        dataFailure(record, kFCTextNoMemory);

    // The chart is made as it is; the warnings only say why it will not
    // show what its data was meant to.
    if (!record.clearCache) {
        fcGenWarn(fcGenDataWarning(record, judgement, takes, *style));
        fcGenWarn(fcGenPassedOverWarning(record, passedOver));
        if (style->plotAreaStyle)
            fcGenWarn(fcGenAxisWarning(record, *style->plotAreaStyle));
    }
    return area;
}

void fcGenRun(int argc, wchar_t** argv)
{
    // The run's objects live until the process ends; nothing here returns.
    FCGenCmdLine record;
    if (!record.setArguments(argc, argv)) {
        // Without its arguments the run would pass for one that asked for
        // nothing.
        zbx_eputs("klvchart: out of memory\n");
        exit(1);
    }
    record.parse();

    if (record.batchMode)
        runBatch(record);

    // The whole run is the chart's: the configuration file read, the
    // style loaded, the data read, the chart built and written. The file
    // is read under the options' budget or the default one, then sizes it.
    uint64_t refused = zbx_alloc_failures();
    fcGenBeginChartBudget(record);
    FCGenCacheSettings settings;
    ZBStringW installDir(KCGenInstallPathBuffer::_Get());
    settings.config.setInstallDir(installDir);
    settings.loadConfig();
    warnOfConfig(settings.config);
    fcGenSizeChartBudget(record, settings.config);

    // Font directories: the option's list, else the configuration's, and
    // always the installation's own font directory last. A list that
    // passes the budget, or finds no memory, ends the run here with its
    // words, before a step that needs the fonts fails for it; so does a
    // configuration file whose reading did (its long list, a line passed
    // over as it could not be read whole).
    ZBStringW fonts = record.fontDirectories;
    if (fonts.isEmpty())
        fonts = settings.config.ttFontsDir;
    fonts = fonts + L":" + CSPath::Combine(installDir, ZBStringW(L"ttf"));
    ZBFontSystem* fontSystem = ZBFontSystem::instance();
    bool listed = !fontSystem || !fontSystem->dirs || fontSystem->dirs->addDirectories(fonts);
    if (!listed || zbx_alloc_failures() != refused)
        fcGenFailure(record, kFCGenErrFonts, kFCGenErrFontsNoMemory, refused);

    // Clearing the cache makes no chart. Only the print road, whose caller
    // reads the text, still prints the location or tag, of nothing.
    if (record.clearCache && !record.htmlTag && !record.outputLocation)
        fcGenClearRoad(record, settings);

    // The chart lives until the process ends; held here, so that it stays
    // reachable for the leak checks at exit.
    static FCChartArea* area = nullptr;
    FCData data;
    FCGenRequest request;
    // An output name whose extension names no format still gets the movie,
    // but the user who wrote .jpeg or .svgz learns what makes the file meant.
    fcGenWarn(record.formatWarning);
    area = fcGenMakeChart(record, installDir, stdin, data, &request);

    if (!record.useCacheGiven)
        record.useCache = settings.config.forceCache;

    // Nothing is drawn after a clearing, so no text needs a font.
    if (!record.clearCache)
        checkFonts(record, *area, data);

    if (record.htmlTag || record.outputLocation)
        fcGenPrintRoad(record, request, *area, data, settings);
    if (record.useCache)
        fcGenCopyRoad(record, request, *area, data, settings);
    fcGenOutputChart(record, *area, data, record.outputFile);
    exit(0);
}
