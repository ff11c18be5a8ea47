// The readers of style files: the header, then the sections in file order.
#include "chart/document/style_file.h"

#include "base/decode_budget.h"
#include "base/zbx.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "io/file_streams.h"
#include "io/memory_streams.h"
#include "io/stream.h"
#include "media/font_system.h"

namespace {

constexpr uint32_t kSignature1 = 0x5FC34407;
constexpr uint32_t kSignature2 = 0x3AEA5E96;
constexpr int32_t kSectionVersion = 1;

struct Header {
    int32_t version = 0;
    bool area = false;
    bool data = false;
    bool fonts = false;    // font sections follow
    bool pictures = false;
};

// What a reader wants from the file.
struct Request {
    FCChartArea** area = nullptr;
    FCRawSheet** sheet = nullptr;
    FCRSDataSource** source = nullptr;
    bool* areaFlag = nullptr;
    bool* dataFlag = nullptr;
    ZBTArray<unsigned char>* extraBytes = nullptr;
    bool buildArea = true; // false: the chart area and fonts are read past
};

uint8_t readByte(ZBInStreamBase& in)
{
    unsigned char byte = 0;
    in.readUByte(&byte);
    return byte;
}

// 0, 2, 3 or 4. Signature words and flag bytes that do not arrive count
// as 0.
int readHeader(ZBInStreamBase& in, Header& header)
{
    int32_t word1 = 0, word2 = 0;
    zbReadLE32(in, &word1);
    zbReadLE32(in, &word2);
    if (uint32_t(word1) != kSignature1 || uint32_t(word2) != kSignature2)
        return kFCStyleNotStyle;
    // A file cut before its version word is damaged, not newer than the
    // reader.
    if (!zbReadLE32(in, &header.version))
        return kFCStyleBadFormat;
    if (header.version < 1 || header.version > kFCStyleFileVersion)
        return kFCStyleBadVersion;
    header.area = readByte(in) != 0;
    header.data = readByte(in) != 0;
    if (header.version >= 5)
        header.fonts = readByte(in) != 0;
    else
        header.fonts = header.version == 4;
    if (header.version >= 100) {
        readByte(in); // extra bytes: the reader finds the section itself
        header.pictures = readByte(in) != 0;
    }
    return kFCStyleRead;
}

// The section's version word: true when it is there and 1. A section of
// another version is skipped alone: its blob has been read whole, so the
// file stream stays good for the sections after it.
bool readSectionVersion(ZBInStreamBase& section)
{
    int32_t version = 0;
    if (zbBytesLeft(section) >= 4)
        zbReadLE32(section, &version);
    return version == kSectionVersion && section.isOK();
}

FCChartArea* readChartArea(ZBInStreamBase& file, ZBInBlob& section)
{
    if (!readSectionVersion(section))
        return nullptr;
    FCChartArea* area = new FCChartArea();
    if (!area) {
        file.setError(kZBOSNoMemory);
        return nullptr;
    }
    area->readStyle(section);
    if (!section.isOK()) {
        delete area;
        return nullptr;
    }
    return area;
}

// The sheet and its source, both null unless the section reads cleanly.
// The sheet's cells and texts come off the budget.
void readData(ZBInBlob& section, Header const& header, FCChartArea* area, FCRawSheet** sheetOut,
              FCRSDataSource** sourceOut, ZBDecodeBudget& budget)
{
    if (!readSectionVersion(section))
        return;
    FCRawSheet* sheet = FCRawSheet::create(section, &budget);
    FCRSDataSource* source = nullptr;
    if (header.version >= 100) {
        source = FCRSDataSource::create(section, sheet);
    } else if (area && sheet && area->style && area->style->plotAreaStyle) {
        // Older files stored no references: they are built as the chart
        // would build them, and a pie keeps only its one series.
        source = new FCRSDataSource();
        if (source) {
            source->buildRefs(sheet, area->style);
            if (area->style->plotAreaStyle->findPlotStyleByType(kFCPlotPie)) {
                while (source->series.count > 1)
                    source->removeSeries(source->series.count - 1);
            }
        }
    }
    if (!sheet || !section.isOK()) {
        delete sheet;
        delete source;
        return;
    }
    if (sheet->hasLegacyTexts && area && area->style) {
        FCChartAreaStyle* style = area->style;
        style->title = sheet->legacyTexts[0];
        style->subtitle = sheet->legacyTexts[1];
        style->setAxisTitle(2, sheet->legacyTexts[2]);
        style->setAxisTitle(0, sheet->legacyTexts[4]);
        style->setAxisTitle(3, sheet->legacyTexts[3]);
        style->setAxisTitle(1, sheet->legacyTexts[5]);
    }
    *sheetOut = sheet;
    if (sourceOut)
        *sourceOut = source;
    else
        delete source;
}

// The extra byte section: the count, then the bytes that are there (the
// array never grows beyond the section's bytes).
void readExtraBytes(ZBInBlob& section, ZBTArray<unsigned char>& bytes)
{
    if (!readSectionVersion(section))
        return;
    if (zbBytesLeft(section) < 4) {
        section.setError(kZBOSNoData);
        return;
    }
    int32_t count = 0;
    zbReadLE32(section, &count);
    if (count <= 0)
        return;
    long long left = zbBytesLeft(section);
    int take = left < count ? static_cast<int>(left) : count;
    zbReadBytesToArray(section, take, bytes);
}

// The font section into a new set of the chart area, registered with the
// font system. Fonts whose bytes are short or do not open are removed.
void readFonts(ZBInStreamBase& file, ZBInBlob& section, FCChartArea* area)
{
    if (!readSectionVersion(section))
        return;
    ZBEmbeddedFonts* set = new ZBEmbeddedFonts();
    if (!set) {
        file.setError(kZBOSNoMemory);
        return;
    }
    area->embeddedFonts = set;
    ZBFontSystem* system = ZBFontSystem::instance();
    if (system)
        system->addEmbeddedFonts(set);
    if (zbBytesLeft(section) < 4) {
        section.setError(kZBOSNoData);
        return;
    }
    int32_t count = 0;
    zbReadLE32(section, &count);
    for (int i = 0; i < count; ++i) {
        int32_t size = 0;
        if (!zbReadLE32(section, &size) || size <= 0)
            return;
        // A font longer than the section holds is not made at all.
        long long left = zbBytesLeft(section);
        if (size > left) {
            if (left <= 0)
                section.setError(kZBOSNoData);
            return;
        }
        void* buffer = nullptr;
        int index = set->addFont(size, buffer);
        if (index < 0)
            return;
        if (!zbReadFully(section, buffer, size)) {
            set->removeFont(index);
            return;
        }
        if (!set->loadFont(index))
            set->removeFont(index);
    }
}

// Whether a section read left a failure the load cannot go on from: its
// budget passed (or, with pictures, no memory for them).
bool spent(ZBInStreamBase const& section, bool noMemoryToo)
{
    ZBOSError error = section.getError();
    return error == kZBOSOverBudget || (noMemoryToo && error == kZBOSNoMemory);
}

// Gives back what a failed load made: nothing of it reaches the caller.
int failLoad(Request const& request, FCChartArea* area)
{
    delete area;
    if (request.sheet) {
        delete *request.sheet;
        *request.sheet = nullptr;
    }
    if (request.source) {
        delete *request.source;
        *request.source = nullptr;
    }
    if (request.extraBytes)
        request.extraBytes->clear();
    return kFCStyleBadFormat;
}

int readStyleStream(ZBInStreamBase& in, Request const& request)
{
    Header header;
    int code = readHeader(in, header);
    if (code != kFCStyleRead)
        return code;
    if (request.areaFlag)
        *request.areaFlag = header.area;
    if (request.dataFlag)
        *request.dataFlag = header.data;

    // Everything the load decodes comes off one budget; a load that passes
    // it, or that finds no memory anywhere (a picture, a font, an element a
    // record could not hold), fails whole rather than give a chart without
    // parts of its style.
    ZBDecodeBudget budget(kFCStyleLoadBudget);
    uint64_t refused = zbx_alloc_failures();
    FCChartArea* area = nullptr;
    bool sheetRead = false;
    if (header.area) {
        ZBInBlob section;
        section.readFrom(in, nullptr, &budget);
        if (spent(section, false))
            return failLoad(request, area);
        if (request.buildArea)
            area = readChartArea(in, section);
    }
    if (header.pictures) {
        ZBInBlob section;
        section.readFrom(in, nullptr, &budget);
        if (area && readSectionVersion(section))
            area->readPictures(section, &budget);
        if (spent(section, true))
            return failLoad(request, area);
    }
    if (header.data) {
        ZBInBlob section;
        section.readFrom(in, nullptr, &budget);
        if (request.sheet) {
            readData(section, header, area, request.sheet, request.source, budget);
            sheetRead = *request.sheet != nullptr;
        }
        if (spent(section, false))
            return failLoad(request, area);
    }
    // The blob after the data is the extra byte section when one was
    // written; a font section found there instead stays for the fonts.
    ZBInBlob next;
    int nextKind = 0;
    bool haveNext = false;
    if (request.extraBytes) {
        haveNext = next.readFrom(in, &nextKind, &budget);
        if (haveNext && nextKind == kFCSectionExtraBytes)
            readExtraBytes(next, *request.extraBytes);
    }
    if (area && header.fonts) {
        while (!(haveNext && nextKind == kFCSectionFonts)) {
            haveNext = next.readFrom(in, &nextKind, &budget);
            if (!haveNext)
                break;
        }
        if (haveNext)
            readFonts(in, next, area);
    }
    if (budget.wasPassed() || zbx_alloc_failures() != refused)
        return failLoad(request, area);

    if (request.area)
        *request.area = area;
    else
        delete area;
    return area || sheetRead ? kFCStyleRead : kFCStyleBadFormat;
}

void clearOutputs(Request const& request)
{
    if (request.area)
        *request.area = nullptr;
    if (request.sheet)
        *request.sheet = nullptr;
    if (request.source)
        *request.source = nullptr;
    if (request.areaFlag)
        *request.areaFlag = false;
    if (request.dataFlag)
        *request.dataFlag = false;
    if (request.extraBytes)
        request.extraBytes->clear();
}

int readStyleFile(ZBStringW const& path, Request const& request)
{
    clearOutputs(request);
    ZBInFileStream file;
    if (!file.open(path))
        return kFCStyleCannotOpen;
    int code = readStyleStream(file, request);
    file.close();
    return code;
}

} // namespace

int fcReadStyle(ZBInStreamBase& in, FCChartArea** area, FCRawSheet** sheet, FCRSDataSource** source,
                bool* areaFlag, bool* dataFlag, ZBTArray<unsigned char>* extraBytes)
{
    Request request;
    request.area = area;
    request.sheet = sheet;
    request.source = source;
    request.areaFlag = areaFlag;
    request.dataFlag = dataFlag;
    request.extraBytes = extraBytes;
    clearOutputs(request);
    return readStyleStream(in, request);
}

int fcLoadStyleFile(ZBStringW const& path, FCChartArea** area, FCRawSheet** sheet, FCRSDataSource** source,
                    bool* areaFlag, bool* dataFlag, ZBTArray<unsigned char>* extraBytes)
{
    Request request;
    request.area = area;
    request.sheet = sheet;
    request.source = source;
    request.areaFlag = areaFlag;
    request.dataFlag = dataFlag;
    request.extraBytes = extraBytes;
    return readStyleFile(path, request);
}

int fcGetStyleFileFlags(ZBStringW const& path, bool* areaFlag, bool* dataFlag)
{
    Request request;
    request.areaFlag = areaFlag;
    request.dataFlag = dataFlag;
    request.buildArea = false;
    int code = readStyleFile(path, request);
    return code == kFCStyleBadFormat ? kFCStyleRead : code;
}

int fcLoadStyleFileBytes(ZBStringW const& path, ZBTArray<unsigned char>& bytes)
{
    Request request;
    request.extraBytes = &bytes;
    request.buildArea = false;
    int code = readStyleFile(path, request);
    return code == kFCStyleBadFormat ? kFCStyleRead : code;
}
