// FCSPInStream and FCSPOutStream: the streams through which the text form of
// a chart's settings reads and writes them as a flat sequence of values.
// Each stands in front of another stream and passes every stream operation
// on unchanged; on top of that it moves two records: a number format and a
// colour.
//
// Number format record (all integers 32-bit little-endian; texts are UTF-8
// string records: a 32-bit byte count, then the bytes):
//   kind                kinds 2 to 6 as they are, every other kind as 1
//   decimals
//   grouping            one byte, any non-zero value: set
//   prefix              the prefix while it is shown, else empty; reading
//                       shows a prefix exactly when it is not empty
//   suffix              the same for the suffix
//   date pattern
//   time pattern
//   LCID
//   decimal separator   the one character, empty for 0; reading takes the
//                       first character, 0 when empty
//   thousands separator the same; reading turns a no-break space (U+00A0)
//                       into a plain space
//
// Colour record: one 32-bit word 0xAARRGGBB stored little-endian, so the
// stream carries the bytes blue, green, red, alpha.
//
// No record operation stops early: every field is read or written even after
// a stream error, and the result reports the error.
#ifndef KLV_CHART_DOCUMENT_PROPERTY_STREAMS_H
#define KLV_CHART_DOCUMENT_PROPERTY_STREAMS_H

#include <cstddef>

#include "base/zbx.h"
#include "io/typed_streams.h"

class ZBNumberPrinter;
struct FCColor;

class FCSPInStream : public ZBInTypedStream {
public:
    // Reads from wrapped, which the caller keeps and must keep alive.
    explicit FCSPInStream(ZBInStreamBase* wrapped);
    ~FCSPInStream() override;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Reads a number format record. True when the stream is good after the
    // last field; then the printer holds the record. On false the printer
    // is left as it was.
    bool readNumberPrinter(ZBNumberPrinter& printer);
    // Reads a colour record. True when the stream is good after it; then
    // *color holds it, otherwise *color is left as it was.
    bool readColor(FCColor* color);
};

class FCSPOutStream : public ZBOutTypedStream {
public:
    // Writes into wrapped, which the caller keeps and must keep alive.
    explicit FCSPOutStream(ZBOutStreamBase* wrapped);
    ~FCSPOutStream() override;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Writes the printer's number format record. True when every field was
    // accepted and this stream's own status is 0.
    bool writeNumberPrinter(ZBNumberPrinter const& printer);
    // Writes a colour record; true when it was accepted.
    bool writeColor(FCColor const& color);
};

#endif
