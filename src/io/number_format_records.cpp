// The stored records of the date printer, the date parser, the number-printer
// parameters and the number printer. The classes live in the base runtime;
// their records need the streams, so the members that write and read them
// are defined here, in klv_io.
//
// Integers are little-endian; texts are wide string records. Once a read has
// failed, the stream's status stays set and every later field of the record
// reads as 0 and every later text as empty, so a cut record never leaves
// stray bytes in a field.
#include "base/date_parser.h"
#include "base/date_printer.h"
#include "base/number_printer.h"
#include "base/number_printer_params.h"
#include "io/stream.h"
#include "io/string_records.h"

namespace {

// Current format versions.
constexpr int32_t kDatePrinterVersion = 1;
constexpr int32_t kDateParserVersion = 3;
constexpr int32_t kParamsVersion = 1;
constexpr int32_t kNumberPrinterVersion = 4;

// The smallest date-printer record: version, LCID and 43 empty texts of 4
// bytes each. A stored count of printers is bounded by it.
constexpr long long kMinDatePrinterRecord = 4 + 4 + 43 * 4;

int32_t readInt(ZBInStreamBase& in)
{
    int32_t value = 0;
    if (in.isOK())
        zbReadLE32(in, &value);
    return value;
}

uint16_t readUnit(ZBInStreamBase& in)
{
    uint16_t value = 0;
    if (in.isOK())
        zbReadLE16(in, &value);
    return value;
}

uint8_t readByte(ZBInStreamBase& in)
{
    unsigned char value = 0;
    if (in.isOK())
        in.readUByte(&value);
    return value;
}

// Reads the version word; a version outside first..last marks the record
// malformed (unless the stream already holds an error) and gives 0.
int32_t readVersion(ZBInStreamBase& in, int32_t first, int32_t last)
{
    int32_t version = readInt(in);
    if (version < first || version > last) {
        in.setError(kZBOSMalformed);
        return 0;
    }
    return version;
}

// count pairs: abbreviation, then full name.
void writeNamePairs(ZBOutStreamBase& out, ZBStringW const* abbrevs, ZBStringW const* names, int count)
{
    for (int i = 0; i < count; ++i) {
        zbWriteStringW(out, abbrevs[i]);
        zbWriteStringW(out, names[i]);
    }
}

void readNamePairs(ZBInStreamBase& in, ZBStringW* abbrevs, ZBStringW* names, int count)
{
    for (int i = 0; i < count; ++i) {
        abbrevs[i] = zbReadStringW(in);
        names[i] = zbReadStringW(in);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Date printer: version, LCID, month pairs, day pairs, designators, patterns.
// ---------------------------------------------------------------------------

void ZBDatePrinter::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kDatePrinterVersion);
    zbWriteLE32(out, static_cast<uint32_t>(lcid));
    writeNamePairs(out, monthAbbrevs, monthNames, 12);
    writeNamePairs(out, dayAbbrevs, dayNames, 7);
    zbWriteStringW(out, amDesignator);
    zbWriteStringW(out, pmDesignator);
    zbWriteStringW(out, shortDatePattern);
    zbWriteStringW(out, longDatePattern);
    zbWriteStringW(out, timePattern);
}

void ZBDatePrinter::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    if (readVersion(in, kDatePrinterVersion, kDatePrinterVersion) == 0)
        return;
    // The stored LCID and texts are taken as they are, not refilled from a
    // table.
    lcid = readInt(in);
    readNamePairs(in, monthAbbrevs, monthNames, 12);
    readNamePairs(in, dayAbbrevs, dayNames, 7);
    amDesignator = zbReadStringW(in);
    pmDesignator = zbReadStringW(in);
    shortDatePattern = zbReadStringW(in);
    longDatePattern = zbReadStringW(in);
    timePattern = zbReadStringW(in);
}

// ---------------------------------------------------------------------------
// Date parser. Version 1: order, name set, two spare bytes, four separators,
// year window. Version 2 adds the name pairs and two unused texts; version 3
// drops the spare bytes and the unused texts and adds the designators and the
// time separators.
// ---------------------------------------------------------------------------

void ZBDateParser::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kDateParserVersion);
    zbWriteLE32(out, static_cast<uint32_t>(dateOrder));
    zbWriteLE32(out, static_cast<uint32_t>(nameSet));
    for (int i = 0; i < 4; ++i)
        zbWriteLE16(out, static_cast<uint16_t>(dateSeparators[i]));
    zbWriteLE32(out, static_cast<uint32_t>(twoDigitYearMax));
    writeNamePairs(out, monthAbbrevs, monthNames, 12);
    writeNamePairs(out, dayAbbrevs, dayNames, 7);
    zbWriteStringW(out, amDesignator);
    zbWriteStringW(out, pmDesignator);
    zbWriteStringW(out, timeSeparators);
}

void ZBDateParser::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    int32_t version = readVersion(in, 1, kDateParserVersion);
    if (version == 0)
        return;
    dateOrder = readInt(in);
    nameSet = readInt(in);
    if (version < 3) {
        readByte(in);
        readByte(in);
    }
    // The fourth slot is stored but always kept empty.
    for (int i = 0; i < 3; ++i)
        dateSeparators[i] = readUnit(in);
    readUnit(in);
    dateSeparators[3] = 0;
    dateSeparators[4] = 0;
    twoDigitYearMax = readInt(in);
    if (version == 1)
        return;
    readNamePairs(in, monthAbbrevs, monthNames, 12);
    readNamePairs(in, dayAbbrevs, dayNames, 7);
    if (version == 2) {
        zbReadStringW(in);
        zbReadStringW(in);
        return;
    }
    amDesignator = zbReadStringW(in);
    pmDesignator = zbReadStringW(in);
    timeSeparators = zbReadStringW(in);
}

// ---------------------------------------------------------------------------
// Number-printer parameters: version, separators, count, date printers. The
// parameters' own LCID is not stored.
// ---------------------------------------------------------------------------

void ZBNumberPrinterParams::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kParamsVersion);
    zbWriteLE16(out, static_cast<uint16_t>(decimalSeparator));
    zbWriteLE16(out, static_cast<uint16_t>(thousandsSeparator));
    zbWriteLE32(out, static_cast<uint32_t>(datePrinters.count));
    for (int i = 0; i < datePrinters.count; ++i)
        datePrinters.data[i]->write(out);
}

void ZBNumberPrinterParams::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    if (readVersion(in, kParamsVersion, kParamsVersion) == 0)
        return;
    lcid = kZbLcidInvariant;
    decimalSeparator = readUnit(in);
    wchar_t thousands = readUnit(in);
    // A no-break space (either form) groups as a plain space.
    if (thousands == 0x00A0 || thousands == 0xFFA0)
        thousands = 0x0020;
    thousandsSeparator = thousands;

    dropUnkept();
    for (int i = 0; i < datePrinters.count; ++i) {
        delete datePrinters.data[i];
        datePrinters.data[i] = nullptr;
    }
    datePrinters.count = 0;

    int32_t count = readInt(in);
    // The count comes from a style file: storage is sized by it only when
    // the rest of the stream can hold that many records and it is within a
    // chart's needs.
    if (count <= 0
        || !zbCheckRecordLength(in, count * kMinDatePrinterRecord,
                                kZbMaxRecordDatePrinters * kMinDatePrinterRecord)) {
        datePrinters.clear();
        return;
    }
    datePrinters.setSize(count);
    if (datePrinters.count != count) {
        // The records stay unread: the stream must not look as if it had
        // been read up to its next field.
        in.setError(kZBOSNoMemory);
        return;
    }
    int filled = 0;
    while (filled < count && in.isOK()) {
        ZBDatePrinter* printer = new ZBDatePrinter;
        if (!printer) {
            in.setError(kZBOSNoMemory);
            break;
        }
        printer->read(in);
        datePrinters.data[filled++] = printer;
    }
    // Only printers that were made are kept: the array never holds a null.
    datePrinters.count = filled;
}

// ---------------------------------------------------------------------------
// Number printer. Version 4: kind, decimals, grouping, show prefix, prefix,
// show suffix, suffix, date pattern, time pattern, LCID. Versions 1 to 3 held
// a fixed-notation printer with one unit text.
// ---------------------------------------------------------------------------

void ZBNumberPrinter::write(ZBOutStreamBase& out) const
{
    zbWriteLE32(out, kNumberPrinterVersion);
    zbWriteLE32(out, static_cast<uint32_t>(kind));
    zbWriteLE32(out, static_cast<uint32_t>(decimals));
    out.writeUByte(useGrouping ? 1 : 0);
    out.writeUByte(showPrefix ? 1 : 0);
    zbWriteStringW(out, prefix);
    out.writeUByte(showSuffix ? 1 : 0);
    zbWriteStringW(out, suffix);
    zbWriteStringW(out, datePattern);
    zbWriteStringW(out, timePattern);
    zbWriteLE32(out, static_cast<uint32_t>(lcid));
}

void ZBNumberPrinter::read(ZBInStreamBase& in)
{
    if (!in.isOK())
        return;
    int32_t version = readVersion(in, 1, kNumberPrinterVersion);
    if (version == 0)
        return;
    if (version == 4) {
        kind = readInt(in);
        decimals = readInt(in);
        useGrouping = readByte(in) != 0;
        showPrefix = readByte(in) != 0;
        prefix = zbReadStringW(in);
        showSuffix = readByte(in) != 0;
        suffix = zbReadStringW(in);
        datePattern = zbReadStringW(in);
        timePattern = zbReadStringW(in);
        lcid = readInt(in);
        return;
    }
    // Older records: fixed notation; the patterns and the LCID stay.
    kind = kZbPrintFixed;
    if (version == 1) {
        readInt(in);
        decimals = readInt(in);
        useGrouping = true;
        showPrefix = false;
        showSuffix = false;
        prefix = ZBStringW();
        suffix = ZBStringW();
        return;
    }
    decimals = readInt(in);
    useGrouping = readByte(in) != 0;
    ZBStringW unit = zbReadStringW(in);
    uint8_t placement = readByte(in);
    bool shown = version == 3 ? readByte(in) != 0 : !unit.isEmpty();
    if (placement != 0) {
        prefix = unit;
        showPrefix = shown;
        showSuffix = false;
        suffix = ZBStringW();
    } else {
        suffix = unit;
        showSuffix = shown;
        showPrefix = false;
        prefix = ZBStringW();
    }
}
