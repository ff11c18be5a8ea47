// The writers of style files: always format version 101 with all five flag
// bytes, each section collected in a blob and written with its kind.
#include "chart/document/style_file.h"

#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/data_source.h"
#include "chart/document/raw_sheet.h"
#include "chart/styles/font_style.h"
#include "io/file_streams.h"
#include "io/memory_streams.h"
#include "io/stream.h"
#include "media/font.h"

namespace {

// readHeader compares these two words before anything else, so a change on this side alone makes
// each new file read back as kFCStyleNotStyle.
constexpr uint32_t kSignature1 = 0x5FC34407;
constexpr uint32_t kSignature2 = 0x3AEA5E96;
constexpr int32_t kSectionVersion = 1;

// The bytes must go out in the order readHeader takes them: two signature words, the version, then
// the five flags, 17 bytes in all. The flags are written before their sections are collected, so
// each one commits the caller to write that section or fail.
void writeHeader(ZBOutStreamBase& out, bool area, bool data, bool fonts, bool extra, bool pictures)
{
    zbWriteLE32(out, kSignature1);
    zbWriteLE32(out, kSignature2);
    zbWriteLE32(out, kFCStyleFileVersion);
    out.writeUByte(area ? 1 : 0);
    out.writeUByte(data ? 1 : 0);
    out.writeUByte(fonts ? 1 : 0);
    out.writeUByte(extra ? 1 : 0);
    out.writeUByte(pictures ? 1 : 0);
}

// Writes the collected section as a blob of the kind; a section that failed
// while it was collected passes its status on.
void closeSection(ZBOutBlob& section, ZBOutStreamBase& out, int kind)
{
    // Nothing of a failed section reaches the stream; the error moves to out, where fcWriteStyle
    // looks for it at the end.
    if (!section.isOK()) {
        out.setError(section.getError());
        return;
    }
    if (!section.writeTo(out, kind) && out.isOK())
        out.setError(section.isOK() ? kZBOSNoMemory : section.getError());
}

// The order is part of the format: readStyleStream takes the chart area, the pictures and the data
// by position and does not ask for their kinds.
void writeChartSections(ZBOutStreamBase& out, FCChartArea* area)
{
    ZBOutBlob styleSection;
    zbWriteLE32(styleSection, kSectionVersion);
    area->writeStyle(styleSection);
    closeSection(styleSection, out, kFCSectionChartArea);

    ZBOutBlob pictureSection;
    zbWriteLE32(pictureSection, kSectionVersion);
    area->writePictures(pictureSection);
    closeSection(pictureSection, out, kFCSectionPictures);
}

// Without an area or a style the list stays empty, and a section with a count of 0 is still
// written, because the header has already announced fonts.
void writeFonts(ZBOutStreamBase& out, FCChartArea* area, FCStyleReportFn report)
{
    FCFontList fonts;
    if (area && area->style)
        area->style->collectFonts(fonts, true);
    ZBOutBlob section;
    zbWriteLE32(section, kSectionVersion);
    zbWriteLE32(section, static_cast<uint32_t>(fonts.fonts.count));
    for (int i = 0; i < fonts.fonts.count; ++i) {
        ZBFont const& font = fonts.fonts.data[i]->font;
        ZBTArray<unsigned char> data;
        if (!zbGetFontFileData(font, data)) {
            if (report) {
                report(ZBStringW(L"Unable to retrieve font data for \n") + font.getFullName());
            }
            // The count above already includes this font, so the section cannot be completed. The
            // error is set on out rather than on the section, which makes the whole write return
            // false.
            out.setError(kZBOSNoTarget);
            break;
        }
        zbWriteLE32(section, static_cast<uint32_t>(data.count));
        section.write(data.data, data.count);
    }
    closeSection(section, out, kFCSectionFonts);
}

} // namespace

// The extra bytes come before the fonts because the reader looks for them in the one blob after
// the data, then skips forward to the font section.
bool fcWriteStyle(ZBOutStreamBase& out, FCChartArea* area, FCRawSheet const* sheet, FCRSDataSource const* source,
                  ZBTArray<unsigned char> const* extraBytes, bool embedFonts, FCStyleReportFn report)
{
    // Extra bytes are stored only beside a chart area; given without one they are left out and
    // their flag stays 0.
    bool withExtra = area && extraBytes;
    writeHeader(out, area != nullptr, sheet != nullptr, embedFonts, withExtra, area != nullptr);
    if (area)
        writeChartSections(out, area);
    if (sheet) {
        ZBOutBlob section;
        zbWriteLE32(section, kSectionVersion);
        sheet->write(section);
        // The reader expects a source after the sheet: without one an
        // empty source is stored.
        if (source) {
            source->write(section);
        } else {
            FCRSDataSource empty;
            empty.write(section);
        }
        closeSection(section, out, kFCSectionData);
    }
    if (withExtra) {
        ZBOutBlob section;
        zbWriteLE32(section, kSectionVersion);
        zbWriteLE32(section, static_cast<uint32_t>(extraBytes->count));
        section.write(extraBytes->data, extraBytes->count);
        closeSection(section, out, kFCSectionExtraBytes);
    }
    if (embedFonts)
        writeFonts(out, area, report);
    return out.isOK();
}

bool fcSaveStyleFile(ZBStringW const& path, FCChartArea* area, FCRawSheet const* sheet,
                     FCRSDataSource const* source, ZBTArray<unsigned char> const* extraBytes, bool embedFonts,
                     FCStyleReportFn report)
{
    ZBOutFileStream file;
    if (!file.open(path))
        return false;
    bool ok = fcWriteStyle(file, area, sheet, source, extraBytes, embedFonts, report);
    // The calls stand left of && so that flush and close run even after a failed write, while an
    // earlier failure still decides the result.
    ok = file.flush() && ok;
    ok = file.close() && ok;
    if (!ok)
        zbx_unlink(path);
    return ok;
}

// The data, font and extra flags are 0, so a reader that wants only the area stops after the
// pictures. compressStyle packs exactly this output.
bool fcWriteStyleBlobs(ZBOutStreamBase& out, FCChartArea* area)
{
    writeHeader(out, area != nullptr, false, false, false, area != nullptr);
    if (area)
        writeChartSections(out, area);
    return out.isOK();
}
