// Chart style files (.kcs) and the style texts.
//
// A style file (all numbers little-endian):
//   signature 07 44 C3 5F 96 5E EA 3A, format version 4 (1 to 101; writers
//   write 101), then flag bytes: chart area, data, fonts (versions 5 and
//   later), extra bytes and pictures (versions 100 and 101).
// Then sections, each a blob record whose bytes start with the section
// version 1, in this order:
//   kind 1  chart area   the chart-area style record
//   kind 5  pictures     the chart area's pictures record (versions 100+)
//   kind 2  data         the data sheet record, then (versions 100+) the
//                        data-source record
//   kind 3  extra bytes  a byte count, then the bytes
//   kind 4  fonts        a font count, then per font its size and the bytes
//                        of its TrueType file
// Version 4 files always carry font sections; versions 1 to 3 never do.
//
// Style texts: the chart-area and pictures sections of a style file
// compressed with zlib at level 9 and encoded in base-85 with the built-in
// codec (plain text); the digest text puts "a" and the base-85 of 20 bytes
// (the MD5 digest of the plain text, then the format version 101) before it.
#ifndef KLV_CHART_DOCUMENT_STYLE_FILE_H
#define KLV_CHART_DOCUMENT_STYLE_FILE_H

#include "base/tarray.h"
#include "base/wide_string.h"

class FCChartArea;
class FCRawSheet;
class FCRSDataSource;
class ZBInStreamBase;
class ZBOutStreamBase;

// Result codes of the readers.
constexpr int kFCStyleRead = 0;         // read
constexpr int kFCStyleCannotOpen = 1;   // the file cannot be opened
constexpr int kFCStyleNotStyle = 2;     // a signature word differs
constexpr int kFCStyleBadFormat = 3;    // neither a chart area nor data could be read
constexpr int kFCStyleBadVersion = 4;   // format version outside 1 to 101

// The format version writers write, the highest readers accept.
constexpr int kFCStyleFileVersion = 101;

// What one style load may decode, in bytes: every section as read, the
// pixel blocks of its pictures and the cells of its data. A load that
// would pass it fails with kFCStyleBadFormat.
constexpr uint64_t kFCStyleLoadBudget = uint64_t(512) << 20;
// The most pixels of a picture in a style: no chart is larger than
// 8000 x 8000 pixels, so no fill needs a larger picture.
constexpr int64_t kFCStylePictureMaxPixels = int64_t(8000) * 8000;

// Section kinds.
constexpr int kFCSectionChartArea = 1;
constexpr int kFCSectionData = 2;
constexpr int kFCSectionExtraBytes = 3;
constexpr int kFCSectionFonts = 4;
constexpr int kFCSectionPictures = 5;

// Receives a message for each font whose data cannot be obtained.
typedef void (*FCStyleReportFn)(ZBStringW const& message);

// --- Readers. Every out-pointer may be null; those given are set to null
// (flags to false) first. The chart area, sheet and data source made belong
// to the caller. ---

// Reads a style file. The data section is read only with sheet, the extra
// bytes only with extraBytes (emptied first).
int fcLoadStyleFile(ZBStringW const& path, FCChartArea** area, FCRawSheet** sheet, FCRSDataSource** source,
                    bool* areaFlag, bool* dataFlag, ZBTArray<unsigned char>* extraBytes);
// The same from a stream (no code 1).
int fcReadStyle(ZBInStreamBase& in, FCChartArea** area, FCRawSheet** sheet, FCRSDataSource** source,
                bool* areaFlag, bool* dataFlag, ZBTArray<unsigned char>* extraBytes);
// Only the chart-area and data flags of a style file's header.
int fcGetStyleFileFlags(ZBStringW const& path, bool* areaFlag, bool* dataFlag);
// Only the extra byte section (bytes emptied first).
int fcLoadStyleFileBytes(ZBStringW const& path, ZBTArray<unsigned char>& bytes);

// --- Writers. ---

// A style file of format version 101 with the sections of the inputs given:
// chart area and its pictures, the sheet with the data source, the extra
// bytes (with a chart area only), the chart's fonts when embedFonts is
// set. A font whose file bytes cannot be had is reported to report (when
// given) as "Unable to retrieve font data for \n" and its full name, sets
// -1000 in out and ends the font section. True when out's status is 0 at
// the end.
bool fcWriteStyle(ZBOutStreamBase& out, FCChartArea* area, FCRawSheet const* sheet, FCRSDataSource const* source,
                  ZBTArray<unsigned char> const* extraBytes, bool embedFonts, FCStyleReportFn report);
// fcWriteStyle into a new or truncated file, which is removed again when
// anything failed.
bool fcSaveStyleFile(ZBStringW const& path, FCChartArea* area, FCRawSheet const* sheet,
                     FCRSDataSource const* source, ZBTArray<unsigned char> const* extraBytes, bool embedFonts,
                     FCStyleReportFn report);
// The header (chart-area and pictures flags set when area is given) and the
// chart-area and pictures sections, into a compressing stream. True when
// its status is 0.
bool fcWriteStyleBlobs(ZBOutStreamBase& out, FCChartArea* area);

// --- Style texts. ---

// The plain text of the chart's style into text (emptied first). True when
// it was made.
bool fcStyleToText(FCChartArea* area, ZBTArray<char>& text);
// The digest text; on failure text ends empty.
bool fcStyleToDigestText(FCChartArea* area, ZBTArray<char>& text);
// Reads a plain text given as a wide string: 3 for empty or undecodable
// text, otherwise fcReadStyle's result on the inflated bytes.
int fcLoadStyleFromText(ZBStringW const& text, FCChartArea** area);
// Reads a plain text (3 for empty or undecodable text).
int fcLoadStyleFromPlainText(char const* text, int length, FCChartArea** area);
// Checks a digest text's header without reading the style: 3 when it is
// shorter than 27 characters, does not start with "a", its 25 header
// characters do not decode to 20 bytes or its digest does not match the
// characters after them; 4 for a version outside 1 to 101; else 0.
int fcCheckStyleDigestText(char const* text, int length);
// Reads a digest text: fcCheckStyleDigestText's 3 or 4, otherwise the body
// as a plain text.
int fcLoadStyleFromDigestText(char const* text, int length, FCChartArea** area);
// Reads the built-in default style.
int fcLoadDefaultStyle(FCChartArea** area);
// Gives a chart made without a style file the series looks of the
// built-in default style, one colour per series: the area's series styles
// become copies of the default style's, and new series cycle through them
// (baseSeriesCount). False, the series styles untouched, when the built-in
// style cannot be read or memory runs out.
bool fcTakeDefaultSeriesStyles(FCChartArea* area);

#endif
