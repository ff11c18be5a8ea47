// Formatted text output.
#include "io/text_out_stream.h"

#include "base/zbx.h"

namespace {

// Texts up to this many characters (terminator included) are formatted on
// the stack; longer ones are formatted again into a heap block.
constexpr int kLocalSize = 512;

} // namespace

ZBOutASCIIStream::ZBOutASCIIStream(ZBOutStreamBase* out) : target(out) {}

ZBOutASCIIStream::~ZBOutASCIIStream() {}

bool ZBOutASCIIStream::reset()
{
    return target && target->reset();
}

bool ZBOutASCIIStream::flush()
{
    return target && target->flush();
}

bool ZBOutASCIIStream::close()
{
    if (!target)
        return true;
    // The pointer is kept when the flush fails, so a later close makes another attempt; flush is
    // virtual, so a derived class's override runs here too.
    if (!flush())
        return false;
    target = nullptr;
    return true;
}

bool ZBOutASCIIStream::write(const void* data, int length)
{
    return target->write(data, length);
}

int ZBOutASCIIStream::getSentBytes() const
{
    return target->getSentBytes();
}

bool ZBOutASCIIStream::printf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    bool ok = vprintf(format, arguments);
    va_end(arguments);
    return ok;
}

bool ZBOutASCIIStream::vprintf(const char* format, va_list arguments)
{
    char local[kLocalSize];
    va_list again;
    // The first formatting pass uses up the argument list, and reading the same list a second time
    // would be undefined, so the copy has to be taken before that pass.
    va_copy(again, arguments);
    int length = zbx_vsnprintf(local, kLocalSize, format, arguments);
    // The result is taken as the full text length without the terminator: 511 characters fit
    // together with their zero, 512 go on to the heap pass. A negative result also lands here and
    // skips the write.
    if (length < kLocalSize) {
        va_end(again);
        // A malformed format counts as no text.
        return length < 1 || write(local, length);
    }
    char* text = nullptr;
    length = zbx_vasprintf(&text, format, again);
    va_end(again);
    if (!text) {
        // The text exists but cannot be held: reporting success would lose it.
        setError(kZBOSNoMemory);
        return false;
    }
    bool ok = length < 1 || write(text, length);
    zbx_free_hook(text);
    return ok;
}

bool ZBOutASCIIStream::printfW(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    bool ok = vprintfW(format, arguments);
    va_end(arguments);
    return ok;
}

bool ZBOutASCIIStream::vprintfW(const wchar_t* format, va_list arguments)
{
    wchar_t local[kLocalSize];
    va_list again;
    va_copy(again, arguments);
    int length = zbx_vsnwprintf(local, kLocalSize, format, arguments);
    const wchar_t* text = local;
    wchar_t* heap = nullptr;
    if (length >= kLocalSize) {
        length = zbx_vaswprintf(&heap, format, again);
        if (!heap) {
            va_end(again);
            setError(kZBOSNoMemory);
            return false;
        }
        text = heap;
    }
    va_end(again);
    bool ok = true;
    if (length >= 1) {
        zbx_utf8buf utf8; // 512 bytes inline, the heap beyond
        int bytes = zbx_wcs_to_utf8buf(text, length, &utf8);
        // One or more characters convert to at least one byte, so a smaller result is reported as
        // a lack of memory. The write below needs this byte count, not the character count: a lone
        // é has length 1 but bytes 2.
        if (bytes < 1) {
            setError(kZBOSNoMemory);
            ok = false;
        } else {
            ok = write(utf8.data, bytes);
        }
    }
    if (heap)
        zbx_free_hook(heap);
    return ok;
}
