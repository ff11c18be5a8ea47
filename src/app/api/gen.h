// The generator API object: the programmable form of the chart generator.
//
// FCGen holds the chart model (data and chart area), the cache settings and
// the request (gen_request.h): the output settings, the overrides that the
// commands collect (titles, axis ranges and titles, movie flags, colours)
// and the loaded style's identity, the same request the command line
// fills. FCGen1, the object the batch interface drives, adds the commands
// and the list separators, and applies the request to the chart area (the
// one applier of both roads) each time a chart is produced
// (prepareChart). Overrides stay in the object, so a style loaded later
// still receives them. The one record writer of both roads writes the
// request's record for the output cache.
//
// Every export starts from the style as it was loaded (loadedStyle): the
// overrides and the chart build change only the chart area's working copy
// of it, and the build reads a copy of the data, so nothing one chart
// writes reaches the next. A chart depends on the request (the style's
// identity included), the style and the data alone, which the chart
// parameter record holds.
//
// Every command returns a status: 0 for success, otherwise what the failure
// object returned when the failure was recorded (the code, or 0 under its
// quiet or debug flag). Out-parameters are written only on success. Most
// commands begin with the failure gate: while a failure is recorded they do
// nothing and return 0 under quiet or debug, else the recorded status; the
// comments say which ones have no gate.
//
// A setter keeps its whole argument or nothing of it: it builds the new
// value aside (a copy of a text, the pieces or values of a list) and puts
// it in place only when no allocation was refused meanwhile. Otherwise it
// records failure 11 naming what was being set (setSettingOutOfMemory) and
// the value it had stays.
//
// Axis slots: 0 first vertical, 1 second vertical, 2 first horizontal, 3
// second horizontal axis. The axis numbers of the commands map onto them as
// 0 -> 2, 1 -> 0, 2 -> 3, 3 -> 1.
#ifndef KLV_APP_API_GEN_H
#define KLV_APP_API_GEN_H

#include <cstddef>
#include <cstdint>

#include "app/api/gen_request.h"
#include "app/cache/cache_settings.h"
#include "base/run_budget.h"
#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"
#include "chart/document/data_values.h"
#include "chart/styles/style_fields.h"

class FCChartArea;
class FCChartAreaStyle;
class FCData;
class FCGenFailures;
class FCRawSheet;
class FCRawSheetParser;
class FCRSDataSource;
class ZBOutMemStream;
class ZBOutStreamBase;
class ZBPicture;

// The highest series index the colour commands take; also the highest index
// at which the data commands create a series beyond the existing ones.
constexpr int kFCGenMaxSeriesIndex = 10000;
// The highest value index SetSeriesValueColor takes: the last of the values
// a series can hold (kFCMaxListValues). -1 and -2 name the whole series and
// its trend line; no lower one is taken.
constexpr int kFCGenMaxValueIndex = kFCMaxListValues - 1;

class FCGen {
public:
    FCGenFailures* failures;          // where every command records its failure; not owned
    FCData* data;                     // the chart data; owned; null only when memory ran out
    FCChartArea* chartArea;           // the chart document; owned; replaced by a loaded style; its style
                                      //   is the working copy that every export makes afresh
    FCChartAreaStyle* loadedStyle;    // the chart area's style as loaded (texts included), before any
                                      //   override or build; owned; null only when memory ran out
    ZBStringW version;                // "4.1.0.0"
    ZBStringW installDir;             // installation directory, ends with '/'; empty
    FCGenCacheSettings cacheSettings; // the output cache's settings
    bool useCache;                    // exports go through the output cache; false
    ZBStringW appRootUrl;             // put in front of cache locations; empty
    ZBBudget budget;                  // the budget each batch command runs under (gen_budget.h); the
                                      //   defaults until loadConfig
    FCGenRequest request;             // the output settings, the overrides the commands collect and the
                                      //   loaded style's identity; the batch's road

    // Stores failures, makes the data and the default chart area, sets up
    // the movie player library.
    explicit FCGen(FCGenFailures* failures);
    // Deletes data and chart area; the failure object stays.
    virtual ~FCGen();
    FCGen(FCGen const&) = delete;
    FCGen& operator=(FCGen const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Makes the chart area's style the style as loaded again, applies the
    // overrides to it and builds the scene from a copy of the data: in its
    // end state with noAnimation; interactive for a movie, which gets
    // chart-event buttons and whose style's own size is first limited to
    // a movie's. 1 when the scene was built; 0 when the chart area, the
    // loaded style or the data is missing or memory ran out before the
    // build.
    virtual int prepareChart(bool noAnimation, bool interactive) = 0;
    // prepareChart, interactive exactly when animated.
    int prepareChart(bool noAnimation) { return prepareChart(noAnimation, !noAnimation); }
    // Writes the chart parameter record of the output cache.
    virtual void packChartParams(ZBOutStreamBase& out) = 0;

    // --- Exports (gen_exports.cpp) ---------------------------------------------
    // Blocks handed out come from zbx_malloc_hook; the caller frees them.

    // The chart as an SWF movie: prepared as a movie (the style's own size
    // limited to a movie's, the generator's size not), with animation and
    // chart events, and compiled. False, *data null and *size 0, when
    // either step fails.
    bool exportSWF(unsigned char** data, int* size);
    // The chart prepared without animation and rendered at its style's size
    // in whole pixels (the generator's width and height, held to the chart
    // limits, once set); a new picture the caller deletes, or null when
    // preparing or rendering fails.
    ZBPicture* renderPicture();

    // --- Error chart (gen_error_chart.cpp) ---------------------------------------

    // A chart-sized picture of message in a yellow box, in format (1 SWF,
    // 2 JPEG, 3 PNG, 4 SVG, 7 BMP, 5 PDF); the SVG document still and
    // compressed when the request's chart is. The size is the one the
    // request's chart is drawn at (fcGenDrawnSize of the style as loaded).
    // True with the bytes in *data and *size; false, both untouched, for
    // another format or when anything fails.
    bool exportErrorChart(ZBStringW const& message, unsigned char** data, int* size, int format);
    // exportErrorChart of "Error generating chart:\n" and the recorded
    // message as shown (every outside text it quotes bounded).
    bool exportFailureChart(unsigned char** data, int* size, int format);

    // installDir = directory, normalised; its "ttf" directory joins the end
    // of the process-wide font directory list when the font system has one.
    void setInstallDir(ZBStringW const& directory);

    // The chart area's style becomes the style as loaded again, texts
    // included; false, the style then in part, when the loaded style or
    // the chart area's is missing or memory ran out.
    bool restoreLoadedStyle();
    // The style the getters report: the style as loaded; the chart area's
    // when memory ran out for that copy. Null only without a chart area.
    FCChartAreaStyle* reportedStyle() const;
    // A new copy of style, texts included, that the caller owns; null when
    // memory ran out for any part of it.
    static FCChartAreaStyle* copyLoadedStyle(FCChartAreaStyle const& style);

protected:
    // True while a failure is recorded: the gated commands then return
    // gateStatus() without doing anything.
    bool gateClosed() const;
    // 0 under the quiet or debug flag, else the recorded status.
    int gateStatus() const;
};

class FCGen1 : public FCGen {
public:
    FCRawSheetParser* parser;      // parses every value given as text; owned; null only when memory ran out
    ZBStringW separators;          // characters at which list texts split; ";"
    bool ignoreMultDelimiters;     // a run of separators splits once; false
    bool unicode;                  // data text files hold 32-bit characters; false
    ZBTArray<unsigned char> styleData; // style text of the style last loaded from a text; emptied when
                                       //   LoadStyle succeeds, kept when a text fails to load (the
                                       //   request's style identity keeps its own copy)
    // The table SetDataFromTxtFile read, its title lines made, while the
    // data are as it gave them: a style loaded after it reads it again for
    // its own chart kind (an XY chart takes X and Y lines), as the export
    // draws with that style. Owned; null without one, and once a data
    // command changes the data.
    FCRawSheet* importedSheet = nullptr;
    // The columns of that table as its text has them, before a title
    // column was made: what the budget's advice counts.
    int32_t importedColumns = 0;

    explicit FCGen1(FCGenFailures* failures);
    ~FCGen1() override;

    using FCGen::prepareChart;
    int prepareChart(bool noAnimation, bool interactive) override;
    // Writes the request's record (fcGenWriteRequestRecord) with the style
    // as loaded and the data (gen_params.cpp). While a failure is recorded
    // the clock fills the two uniqueness words, so that the record matches
    // no stored one.
    void packChartParams(ZBOutStreamBase& out) override;

    // --- Exports (gen_exports.cpp) -----------------------------------------------

    // The chart in outputFormat into *data and *size (a block the caller
    // frees; null and 0 unless 0 is returned with bytes). While a failure
    // is recorded: quiet gives no bytes and 0, debug the error chart and 0
    // (without one, the recorded status, and the failure object's
    // undelivered set), otherwise the recorded status. With useCache and
    // not direct, the cached chart file's bytes; a failure the cache
    // answers is delivered as one recorded before. Failure 11 when the chart
    // cannot be made or the format has no writer (for want of memory with
    // a message that names what was made and the chart area's build given
    // back, or the copy of the cached one where that ran out of memory or
    // passed the budget); a cached file gone by the time it is read is made
    // again without the cache.
    int ExportAsBinary(unsigned char** data, int* size, bool direct);
    // The chart written to the file name ('\' read as '/'; null is empty)
    // as fcGenSaveResult writes: to a temporary file beside it, renamed
    // over it only when complete, so no partial file is left and an older
    // one stays. While a failure is recorded: quiet writes an empty file and
    // returns 0, debug writes the error chart (when it cannot be made or
    // written, no file, the recorded status and undelivered set, as
    // ExportAsBinary); otherwise the recorded status. Failure 10 with the
    // name when the file cannot be created, 23 when writing fails; the
    // failures of ExportAsBinary. Under quiet and debug a chart that cannot
    // be written is answered as a failure recorded before: with an empty
    // file, with the error chart; so is, with useCache, a failure the cache
    // answered (a chart that found no memory, a cache directory that
    // cannot be made). Whenever 0 is answered the name holds what the mode
    // delivers (quiet: an empty file, or no file where not even that can
    // be written), never an older file: where quiet can neither empty nor
    // remove it, the recorded status and undelivered set. A name that finds
    // no memory to be copied records the request's failure (11), then is
    // copied again for what the mode delivers there; where it cannot be,
    // the recorded status and undelivered set.
    int ExportAsFile(wchar_t const* name, bool direct);
    // Writes count bytes as the whole chart file at path ('\' read as '/')
    // as fcGenSaveResult writes: into a temporary file beside it, renamed
    // over the name only once complete, so that a reader meanwhile sees the
    // old file or the whole new one, and a failure leaves nothing new. True
    // when written, answer 0; otherwise records failure 10 with the path
    // (the file cannot be created, the empty name included) or 23 (writing
    // failed) and answer receives what the recording returned. The one
    // writer of ExportAsFile and of the cache client's new cache files.
    bool saveChartFile(ZBStringW const& path, void const* bytes, int count, int& answer);
    // Whether the chart in the output format is written into its file as
    // it is made (writeChartFile): a movie and an SVG document, whose
    // writers take a stream, to a named file; a file of any other format,
    // made in memory first, is written by saveChartFile.
    bool writtenAsMade(ZBStringW const& path) const;
    // Makes the chart afresh straight into the file at path ('/'
    // separated), as the command line writes its movie and SVG document:
    // into a temporary file beside it, renamed over the name once whole,
    // so that the file export costs no more memory than the command line's
    // (the document is never held whole, nor copied as it grows). True
    // when written, answer 0; otherwise the failure recorded as
    // exportChartBytes records one for a chart not made and saveChartFile
    // for a file not written, and answer receives what the recording
    // returned. Only where writtenAsMade(path).
    bool writeChartFile(ZBStringW const& path, int& answer);

    // --- Nested batches (gen_params.cpp) ----------------------------------

    // Runs count bytes (none for null or a count below 1) as a nested batch
    // of commands on this generator, replies dropped; no gate of its own.
    // 0, or the code of the first failure one of its commands answered:
    // the one that ended the batch, or one answered in the quiet or debug
    // mode (undelivered set; the failure object's blobCode and blobMessage
    // hold it).
    int BatchCommands(unsigned char const* bytes, int count);

    // --- Style (gen_style.cpp) ------------------------------------------------

    // Loads a style file: below installDir's "styles/" first for a relative
    // name, then by the name itself (".kcs" added to a name without
    // extension). Failures 6, 7, 8, 9 name the path tried directly.
    int LoadStyle(wchar_t const* name);
    // Loads the style text of the bytes before the first zero byte (null:
    // none) by loadStyleBytes; empty text is failure 24, and a text that
    // finds no memory to be copied failure 11.
    int SetStyleData(char const* text);
    // The same with wide characters, each keeping its low 8 bits.
    int setStyleDataW(wchar_t const* text);
    // Loads styleData again; failure 24 when it is empty.
    int reloadStyleData();
    // Loads styleData, each byte one character of the same code; the
    // request's style identity becomes that text when it loaded.
    int loadStyleData();
    // Loads the style text of bytes, each byte one character of the same
    // code, as the new style; on success bytes become styleData (taken, not
    // copied: bytes then hold the former text) and the request's style
    // identity names the text. On failure styleData, the identity and the
    // chart area stay as they were:
    // failure 24 when the text is no style, 11 when memory ran out for its
    // characters.
    int loadStyleBytes(ZBTArray<unsigned char>& bytes);
    // Empties the six texts of area's style, keeps a copy of that style as
    // the style as loaded, deletes chartArea and puts area (taken) in its
    // place, and the request's style identity becomes identity (taken).
    // False, the generator unchanged and area and identity still the
    // caller's, when memory ran out for the copy.
    bool takeChartArea(FCChartArea* area, FCGenStyleIdentity& identity);
    // After a style is taken: a table imported before it is read again for
    // it, as the export draws with it. 0; where memory (or the command's
    // budget) ran out, the data are emptied and the table forgotten, and
    // the style command's failure is answered.
    int readImportedSheetForStyle();

    // --- Data (gen_data.cpp) --------------------------------------------------

    // No gate: separators = text, ignoreMultDelimiters = ignore.
    int SetSeparators(wchar_t const* text, bool ignore);
    // No gate.
    int GetSeparators(ZBStringW& text);
    // No gate. Type 1 sets the decimal separator, type 2 the thousands
    // separator, to the first character of text; failure 25 otherwise.
    int SetLocaleInfo(int type, wchar_t const* text);
    // No gate.
    int SetUnicode(bool wide);
    int SetDataFromTxtFile(wchar_t const* path, bool seriesInColumns, bool titlesInFirstRow,
                           bool titlesInFirstColumn);
    int SetCategoriesFromString(wchar_t const* text);
    int SetCategoriesFromArray(wchar_t const* const* texts, int count);
    int SetCategory(int index, wchar_t const* text);
    int GetCategory(int index, ZBStringW& text);
    // No gate: empties the data and the colour overrides, clears the failure.
    int ClearAll();
    // Fills the data from importedSheet for the style as loaded; nothing
    // without one.
    void readImportedSheet();
    // Deletes importedSheet: the data are no longer the table's alone.
    void forgetImportedSheet();
    // Sets the advice a failure for the budget ends with
    // (fcGenSetBudgetAdvice): while the data are the imported table's, its
    // shape (a long table of few columns read with each line a series);
    // none otherwise.
    void adviseOnImport() const;
    // No gate; no effect.
    int AddSeries();
    int SetSeriesCaptionsFromString(wchar_t const* text);
    int SetSeriesCaptionsFromArray(wchar_t const* const* texts, int count);
    int SetSeriesCaption(int index, wchar_t const* text);
    int GetSeriesCaption(int index, ZBStringW& text);
    int GetSeriesCount(int& count);
    int GetValuesCount(int& count);
    int SetSeriesXValuesFromString(int series, wchar_t const* text);
    int SetSeriesYValuesFromString(int series, wchar_t const* text);
    int SetSeriesZValuesFromString(int series, wchar_t const* text);
    int SetSeriesXYValuesFromString(int series, wchar_t const* text);
    int SetSeriesXValuesFromArray(int series, wchar_t const* const* texts, int count);
    int SetSeriesYValuesFromArray(int series, wchar_t const* const* texts, int count);
    int SetSeriesZValuesFromArray(int series, wchar_t const* const* texts, int count);
    int GetSeriesXValue(int series, int value, double& result);
    int GetSeriesYValue(int series, int value, double& result);
    int GetSeriesZValue(int series, int value, double& result);

    // Appends one value to the Y values of a series (made when missing).
    int addSeriesYValue(int series, double value);
    int addSeriesYValueFromText(int series, wchar_t const* text);

    // Axis codes of the value lists.
    enum ValueAxis { kValuesX = 0, kValuesY = 1, kValuesZ = 2 };

    // The data helpers below change nothing when they return false: memory
    // ran out for part of the new value, which they dropped.
    //
    // The pieces of text split at any character of separators (";" when
    // empty), appended to pieces; with ignore, a run of separators after the
    // first character splits once. An empty text gives no pieces. False
    // when memory ran out (pieces may then hold some of them).
    static bool splitText(wchar_t const* text, ZBStringW const& separators, bool ignore,
                          ZBTOArray<ZBStringW>& pieces);
    // The categories become the strings, empty ones included.
    bool setCategories(ZBTOArray<ZBStringW> const& strings);
    bool setCategoriesFromText(wchar_t const* text, ZBStringW const& separators, bool ignore);
    // The categories become copies of the texts (none for null texts; a
    // null text gives an empty category).
    bool setCategoriesFromTexts(wchar_t const* const* texts, int count);
    // Caption i of each existing series i becomes string i; a missing
    // series is made for a non-empty string; later series lose their
    // captions.
    bool setSeriesCaptions(ZBTOArray<ZBStringW> const& strings);
    bool setSeriesCaptionsFromText(wchar_t const* text, ZBStringW const& separators, bool ignore);
    // The same with copies of the texts (none for null texts).
    bool setSeriesCaptionsFromTexts(wchar_t const* const* texts, int count);
    // The value list of axis replaced by the pieces of text.
    bool setSeriesValuesFromText(int series, wchar_t const* text, ZBStringW const& separators, bool ignore,
                                 int axis);
    // The X and Y values replaced by the pieces taken alternately, X first.
    bool setSeriesXYValuesFromText(int series, wchar_t const* text, ZBStringW const& separators, bool ignore);
    // The value list of axis replaced by the texts; no gate. An index the
    // value setters refuse changes nothing (true).
    bool setSeriesValuesFromTexts(int series, wchar_t const* const* texts, int count, int axis);
    // The number GetValuesCount reports: the most of the category count and
    // every existing series' X, Y and Z value counts (fcGenValuesCount).
    int valuesCount() const;

    // --- Colours (gen_colors.cpp) ---------------------------------------------

    int SetSeriesColor(int series, wchar_t const* color);
    int SetSeriesValueColor(int series, int value, wchar_t const* color);
    int SetSeriesTrendlineColor(int series, wchar_t const* color);
    // Sets the record of the pair from a colour name only (opaque black for
    // an unknown name; the empty text removes the record); no gate. A pair
    // the colour commands refuse is refused with their failure. 0, or what
    // the failure's recording returned.
    int setColorRecord(int series, int value, wchar_t const* name);

    // --- Settings (gen_settings.cpp); none has the gate -----------------------

    int GetVersion(ZBStringW& text);
    int SetWidth(int pixels);
    int GetWidth(int& pixels);
    int SetHeight(int pixels);
    int GetHeight(int& pixels);
    int SetCompressed(bool on);
    int IsCompressed(bool& on);
    int AnimateChart(bool on);
    int IsAnimated(bool& on);
    int SetFrameRate(int rate);
    int GetFrameRate(int& rate);
    int SetLooping(bool on);
    int IsLooping(bool& on);
    int ProtectSWF(bool on);
    int IsSWFProtected(bool& on);
    int SetTitle(wchar_t const* text);
    int GetTitle(ZBStringW& text);
    int SetSubtitle(wchar_t const* text);
    int GetSubtitle(ZBStringW& text);
    int SetAxisMinValue(int axis, double value);
    int SetAxisMaxValue(int axis, double value);
    int SetAxisCrossValue(int axis, double value);
    int ResetAxisBounds(int axis);
    int SetAxisTitle(int axis, wchar_t const* text);
    int GetAxisTitle(int axis, ZBStringW& text);
    // "swf", "flash", "jpg", "jpeg", "png", "svg", "pdf", "bmp" after
    // lowering; failure 26 with the name as given otherwise.
    int SetOutputFormat(wchar_t const* name);
    void setOutputFormatCode(int32_t code) { request.outputFormat = code; }
    int SetJPGQuality(int quality);
    int SetPNGCompLevel(int level);
    // 0 quiet, 2 debug, anything else neither.
    int SetDebugMode(int mode);

    // The axis slot of an axis number, or -1 for a number other than 0..3.
    static int axisSlot(int axis);

    // --- Output cache (gen_cache.cpp); none has the gate ----------------------

    // Loads "klvchart.ini" into cacheSettings, takes its use-cache default
    // and its budget (options' sizes, each where not 0, win over it: the
    // command line's), and adds its TrueType directory list to the font
    // directories under that budget: a list that passes it, or finds no
    // memory, adds nothing and records failure 11 for the font directories.
    // The file is read under the options' budget or the default one, whose
    // start the file's own then keeps.
    void loadConfig(ZBBudget const& options = ZBBudget());
    // The setters store through cacheSettings' normalising setters; 0, or
    // failure 11 with the setting unchanged when memory ran out for it. A
    // null text counts as empty.
    int SetDocumentRoot(wchar_t const* directory);
    // appRootUrl = url with '\' turned into '/' and one trailing '/' removed.
    int SetAppRootUrl(wchar_t const* url);
    int SetCacheName(wchar_t const* name);
    int SetPrivateCacheDir(wchar_t const* directory);
    // maxCacheBytes = kilobytes × 1024 in 64 bits; a negative count gives 0.
    int SetMaxCacheSize(int kilobytes);
    int UseCache(bool on);
    // Puts a list of directories separated by ':' or ';' at the front of
    // the font directory list, in the list's order, as klvchart.ini's
    // TTFontsDir is read (ZBFontDirs::addDirectories); failure 11, the
    // list unchanged, when memory ran out for it.
    int SetTTFontsDir(wchar_t const* directories);
    // Deletes every chart, parameter and index file of the cache; 22 (with
    // the directory, index or file named) when this process may not, as
    // FCGenCacheSettings::clearCache with a client says.
    int ClearCache();
    // The current chart's cache location in a new block of the allocation
    // hooks that the caller frees: "" when the request failed without a
    // status to return (quiet), null when it returns one. Under debug the
    // location of the cached error chart; where none could be cached either,
    // null, the recorded status and the failure object's undelivered set.
    int GetOutputLocation(wchar_t*& location);
    // The HTML tag embedding the current chart's cached file; empty on
    // failure, with the status as GetOutputLocation answers it.
    int GetHTMLTag(ZBStringW& tag);
    // The content type of outputFormat, a static text ("" for an unknown
    // code); 0.
    int GetHTTPContentType(wchar_t const*& type);
    // Runs the cache for the current chart: location = [appRootUrl] cache
    // name / file name, 0; empty and the request's status when it failed.
    int getCacheLocation(ZBStringW& location);
    // The cached file's path in the cache directory (cacheSettings'
    // getCacheDirs plus the file name), 0; empty and the status on failure.
    int getCachedFilePath(ZBStringW& path);

private:
    // Records failure 18 for the data file: its name, ": " and the cause of
    // status (a kFCText code); returns what the recording returns.
    int importFailure(ZBStringW const& file, int status);
    // The colour commands' common body.
    int setColorCommand(int series, int value, wchar_t const* text);
    // True for a pair that no colour may be set for, its failure recorded
    // and status what the recording returned: 3 for a series index outside
    // 0..kFCGenMaxSeriesIndex, 4 for a value index above
    // kFCGenMaxValueIndex, which no series can hold, or below -2.
    bool colorPairRefused(int series, int value, int& status);
    // True for a series index that may not make a series: a negative one,
    // or one above kFCGenMaxSeriesIndex beyond the series array (which would
    // grow the array, and a series style per slot, to that index).
    bool seriesIndexRefused(int series) const;
    // The value setters' common bodies from a text and from an array.
    int setValuesFromString(int series, wchar_t const* text, int axis);
    int setValuesFromArray(int series, wchar_t const* const* texts, int count, int axis);
    // The value getters' common body.
    int getValue(int series, int value, int axis, double& result);
    // The path of the cached chart for the current settings, through the
    // output cache; 0, or the failure's status.
    int cachedChartPath(ZBStringW& path);
    // Reads the cached chart at path into file (emptied first) for its
    // copy to a file or an answer, the failure object's copying set: 1
    // when read; 0, copying cleared, when it is gone (evicted or cleared by
    // another process, or no regular file), to be made again without the
    // cache; -1 where memory or the chart's budget ran out on the way:
    // failure 11 recorded as the copy's, the cached chart left as it is,
    // and answer receives what the recording returned (0 otherwise).
    int readCachedChart(ZBStringW const& path, ZBTArray<unsigned char>& file, int& answer);
    // The chart's bytes in outputFormat, made afresh; 0 or the failure's
    // status (11).
    int exportChartBytes(unsigned char** data, int* size);
    // Prepares the chart as an SVG document is drawn: animated, without
    // chart-event buttons, on a transparent background; false when it
    // could not be prepared.
    bool prepareSvg();
    // The failure of a chart that could not be made: out of memory (or the
    // budget's) for what was being made where an allocation was refused
    // since refused was read from zbx_alloc_failures, else 11; what the
    // recording returned.
    int chartNotMade(uint64_t refused);
    // writeChartFile's producer: the chart of the FCGen1 at context, a
    // movie or an SVG document, prepared and written into out as it is
    // made.
    static bool produceChart(ZBOutStreamBase& out, void* context);
    // The debug mode's delivery of a recorded failure: the error chart in
    // outputFormat into *data and *size, and 0; without one (no memory for
    // it, a format that has none), null, 0 bytes, the failure object's
    // undelivered set and the recorded status.
    int deliverFailureChart(unsigned char** data, int* size);
    // What ExportAsFile writes to path ('/' separated) while a failure is
    // recorded: quiet an empty file (the name removed where none can be
    // written) and 0, or, where the name can be neither emptied nor
    // removed, the failure object's undelivered set and the recorded
    // status; debug the error chart and 0, or,
    // when it cannot be made or written, no file, the failure object's
    // undelivered set and the recorded status; otherwise nothing and the
    // recorded status.
    int saveFailureFile(ZBStringW const& path);
};

// --- Colour texts (gen_colors.cpp) -------------------------------------------

// One named colour.
struct FCNamedColor {
    wchar_t const* name; // lower case
    uint32_t rgb;        // 0xRRGGBB
};
// The 138 colour names the colour commands know, in lookup order.
constexpr int kFCNamedColorCount = 138;
extern FCNamedColor const fcNamedColors[kFCNamedColorCount];

// Reads "#" (optional) and 3, 4, 6 or 8 lower-case hexadecimal digits into
// color, which starts as opaque black; false for any other text (color may
// then hold some bytes already).
bool fcParseHexColor(wchar_t const* text, FCColor& color);
// The named colour of text (exact, lower case) with alpha 255; false, color
// untouched, when there is none.
bool fcFindNamedColor(wchar_t const* text, FCColor& color);

// The error chart's font size for a message textWidth twips wide at
// fontSize, in a chart of w x h twips: the size at which its one line
// fills half the chart's area, computed in single precision, at most 400
// twips; 400 when textWidth or fontSize is 0.
int32_t fcGenErrorTextSize(int32_t w, int32_t h, int32_t textWidth, int32_t fontSize);

// --- Arguments (gen.cpp) -------------------------------------------------------

// copy = a copy of text (null: empty). False when memory ran out for it:
// copy is then empty or in part.
bool fcGenCopyText(wchar_t const* text, ZBStringW& copy);

// --- Output helpers (gen_exports.cpp) -----------------------------------------

// Hands a growable memory stream's bytes (hook memory) over to the caller:
// *data and *size receive them and the stream forgets them.
void fcGenTakeBytes(ZBOutMemStream& stream, unsigned char** data, int* size);

// What an export in format makes, as the message of a chart that found no
// memory, or passed its budget, names it: "movie", "picture", "SVG
// document", "PDF document". Static text.
wchar_t const* fcGenMadeName(int format);

// --- The chart build (gen_chart_build.cpp) -----------------------------------
//
// The chart document's operations that the generator calls.

// Gives every series of data a plot style of the chart area.
void fcGenAssignSeriesToPlots(FCChartArea* area, int seriesCount, FCData* data);
// Builds the chart area's scene from data: in its end state with
// noAnimation, with chart-event buttons when interactive.
void fcGenBuildScene(FCChartArea* area, FCData* data, bool noAnimation, bool interactive);
// Fills data's categories and series from source over sheet.
void fcGenSetDataFromSource(FCData* data, FCRSDataSource* source, FCRawSheet* sheet);

#endif
