#include "chart/document/property_streams.h"

#include "base/number_printer.h"
#include "chart/styles/style_fields.h"
#include "io/string_records.h"

namespace {

// The kind as the record stores it: the printing kinds 2 to 6 themselves,
// everything else (none, general, unknown) as general.
int32_t storedKind(int32_t kind)
{
    return kind >= kZbPrintFixed && kind <= kZbPrintScientific ? kind : kZbPrintGeneral;
}

// A separator as its text: the character itself, or nothing for 0. The
// wide engine keeps the whole character, so a separator outside ASCII (a
// no-break space) travels as its UTF-8 sequence.
ZBStringW separatorText(wchar_t separator)
{
    return separator == 0 ? ZBStringW() : zbFormatW(L"%c", separator);
}

wchar_t firstChar(ZBStringW const& text)
{
    return text.isEmpty() ? 0 : text.getChars()[0];
}

} // namespace

// ---------------------------------------------------------------------------
// FCSPInStream
// ---------------------------------------------------------------------------

FCSPInStream::FCSPInStream(ZBInStreamBase* stream) : ZBInTypedStream(stream) {}

FCSPInStream::~FCSPInStream() {}

bool FCSPInStream::readNumberPrinter(ZBNumberPrinter& printer)
{
    // Every field is read in turn, without stopping at a failure; the
    // printer takes the fields only when they all arrived.
    int32_t kind = 0, decimals = 0, lcid = 0;
    unsigned char grouping = 0;
    zbReadLE32(*this, &kind);
    zbReadLE32(*this, &decimals);
    readUByte(&grouping);
    ZBStringW prefix = zbReadStringUTF8(*this);
    ZBStringW suffix = zbReadStringUTF8(*this);
    ZBStringW datePattern = zbReadStringUTF8(*this);
    ZBStringW timePattern = zbReadStringUTF8(*this);
    zbReadLE32(*this, &lcid);
    wchar_t decimal = firstChar(zbReadStringUTF8(*this));
    wchar_t thousands = firstChar(zbReadStringUTF8(*this));
    if (!isOK())
        return false;

    printer.kind = storedKind(kind);
    printer.decimals = decimals;
    printer.useGrouping = grouping != 0;
    printer.showPrefix = !prefix.isEmpty();
    printer.prefix = prefix;
    printer.showSuffix = !suffix.isEmpty();
    printer.suffix = suffix;
    printer.datePattern = datePattern;
    printer.timePattern = timePattern;
    printer.lcid = lcid;
    printer.decimalSeparator = decimal;
    // A no-break space groups digits like a space, and a space is what the
    // printer should put there.
    printer.thousandsSeparator = thousands == 0x00A0 ? L' ' : thousands;
    return true;
}

bool FCSPInStream::readColor(FCColor* color)
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (read4Bytes(bytes) && isOK()) {
        uint32_t argb = zbGetLE32(bytes);
        color->alpha = static_cast<uint8_t>(argb >> 24);
        color->red = static_cast<uint8_t>(argb >> 16);
        color->green = static_cast<uint8_t>(argb >> 8);
        color->blue = static_cast<uint8_t>(argb);
    }
    return isOK();
}

// ---------------------------------------------------------------------------
// FCSPOutStream
// ---------------------------------------------------------------------------

FCSPOutStream::FCSPOutStream(ZBOutStreamBase* stream) : ZBOutTypedStream(stream) {}

FCSPOutStream::~FCSPOutStream() {}

bool FCSPOutStream::writeNumberPrinter(ZBNumberPrinter const& printer)
{
    // The failures of the stream behind show in the results of the writes,
    // not in this stream's own status, so both are consulted.
    bool ok = zbWriteLE32(*this, static_cast<uint32_t>(storedKind(printer.kind)));
    ok = zbWriteLE32(*this, static_cast<uint32_t>(printer.decimals)) && ok;
    ok = writeUByte(printer.useGrouping ? 1 : 0) && ok;
    ok = zbWriteStringUTF8(*this, printer.showPrefix ? printer.prefix : ZBStringW()) && ok;
    ok = zbWriteStringUTF8(*this, printer.showSuffix ? printer.suffix : ZBStringW()) && ok;
    ok = zbWriteStringUTF8(*this, printer.datePattern) && ok;
    ok = zbWriteStringUTF8(*this, printer.timePattern) && ok;
    ok = zbWriteLE32(*this, static_cast<uint32_t>(printer.lcid)) && ok;
    ok = zbWriteStringUTF8(*this, separatorText(printer.decimalSeparator)) && ok;
    ok = zbWriteStringUTF8(*this, separatorText(printer.thousandsSeparator)) && ok;
    return ok && _getError(&status) == kZBOSOk;
}

bool FCSPOutStream::writeColor(FCColor const& color)
{
    uint32_t argb = uint32_t(color.alpha) << 24 | uint32_t(color.red) << 16 | uint32_t(color.green) << 8 |
                    uint32_t(color.blue);
    return zbWriteLE32(*this, argb);
}
