// Formatted text output in front of another output stream: narrow formats
// produce their bytes as they are, wide formats produce UTF-8. Every other
// operation passes through to the stream behind, which belongs to its creator
// and stays open when this stream is closed.
#ifndef KLV_IO_TEXT_OUT_STREAM_H
#define KLV_IO_TEXT_OUT_STREAM_H

#include <cstdarg>

#include "io/stream.h"

class ZBOutASCIIStream : public ZBOutStreamBase {
public:
    explicit ZBOutASCIIStream(ZBOutStreamBase* target);
    ~ZBOutASCIIStream() override;

    // Passed on; false without a target.
    bool reset() override;
    bool flush() override;
    // Without a target: true. Otherwise flushes; on success detaches and
    // returns true, else stays attached and returns false.
    bool close() override;
    // Passed on; a target is required.
    bool write(const void* data, int length) override;
    int getSentBytes() const override;

    // Formats with the system's narrow printf engine and writes the text with
    // one write, exactly as formatted. A format that yields nothing (or is
    // malformed) writes nothing and gives true; a write failure gives false
    // (the target's status holds the code); a text that cannot be held for
    // lack of memory gives false with kZBOSNoMemory in this stream's status.
    bool printf(const char* format, ...);
    bool vprintf(const char* format, va_list arguments);
    // The same with the wide printf engine; the text is written as UTF-8.
    bool printfW(const wchar_t* format, ...);
    bool vprintfW(const wchar_t* format, va_list arguments);

protected:
    ZBOutStreamBase* target; // receives the text; not owned; null once closed
};

#endif
