// The four stream filters.
#include "export/pdf/pdf_filters.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "io/zlib_streams.h"

namespace {

// Encodes PDF stream data on its way to a target stream: as hex digits, base-85 characters,
// deflated bytes, or unchanged. Callers write into a filter, which hands its output to target;
// target may itself be a filter, so filters chain. The hex filter keeps an unfinished line between
// writes, and the base-85 filter also keeps an unfinished group; only close puts these out with
// the end marker. A close therefore writes whatever tail it has before it calls closeTarget, which
// hands on a held error and closes the next stream.
const char kHexDigits[] = "0123456789ABCDEF";

// Even, so that a line never ends between the two digits of a byte: 33 bytes fill one line.
constexpr int kHexLine = 66;    // digits on a full ASCIIHex line
constexpr int kBase85Line = 65; // characters on a full ASCII85 line

} // namespace

// ---------------------------------------------------------------------------
// ZPDFFilter
// ---------------------------------------------------------------------------

ZPDFFilter::ZPDFFilter(ZBOutStreamBase* out, int filterKind) : kind(filterKind), target(out), sentBytes(0) {}

ZPDFFilter::~ZPDFFilter() {}

bool ZPDFFilter::reset()
{
    return true;
}

// Digits or characters waiting in the hex and base-85 line buffers stay there; they move on when
// their line is written out or at close.
bool ZPDFFilter::flush()
{
    return target->flush();
}

bool ZPDFFilter::close()
{
    return closeTarget();
}

int ZPDFFilter::getSentBytes() const
{
    return sentBytes;
}

void ZPDFFilter::count(int length)
{
    // A stream past 2 GB wraps the counter instead of overflowing it.
    sentBytes = static_cast<int>(static_cast<uint32_t>(sentBytes) + static_cast<uint32_t>(length));
}

bool ZPDFFilter::closeTarget()
{
    // The error has to be set before the close: if the target is itself a filter, its own
    // closeTarget reads the error there and carries it one stream further.
    ZBOSError held = getError();
    if (held != kZBOSOk)
        target->setError(held);
    return target->close();
}

// ---------------------------------------------------------------------------
// ASCIIHex
// ---------------------------------------------------------------------------

ZPDFFilterHex::ZPDFFilterHex(ZBOutStreamBase* out) : ZPDFFilter(out, kZPDFFilterHex), lineLength(0) {}

ZPDFFilterHex::~ZPDFFilterHex() {}

bool ZPDFFilterHex::write(const void* data, int length)
{
    // Leaving before count keeps a negative length from lowering sentBytes.
    if (length <= 0)
        return true;
    count(length);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < length; ++i) {
        line[lineLength++] = static_cast<unsigned char>(kHexDigits[bytes[i] >> 4]);
        line[lineLength++] = static_cast<unsigned char>(kHexDigits[bytes[i] & 15]);
        // lineLength grows by two and 66 is even, so this equality can't be stepped over, and
        // line[66] stays free for the line feed.
        if (lineLength == kHexLine) {
            line[kHexLine] = '\n';
            target->write(line, kHexLine + 1);
            lineLength = 0;
        }
    }
    return true;
}

bool ZPDFFilterHex::close()
{
    // Digits come in pairs and a full line leaves at once, so the marker
    // always has room behind at most 64 digits.
    line[lineLength++] = '>';
    target->write(line, lineLength);
    lineLength = 0;
    return closeTarget();
}

const char* ZPDFFilterHex::getName() const
{
    return "ASCIIHexDecode";
}

// ---------------------------------------------------------------------------
// ASCII85
// ---------------------------------------------------------------------------

ZPDFFilterBase85::ZPDFFilterBase85(ZBOutStreamBase* out)
    : ZPDFFilter(out, kZPDFFilterBase85), lineLength(0), groupLength(0)
{
}

ZPDFFilterBase85::~ZPDFFilterBase85() {}

void ZPDFFilterBase85::encodeGroup(unsigned char out[5], int* produced, bool allowZ) const
{
    // The first byte is the most significant. The bytes 4D 61 6E 20 make 1298230816, whose base-85
    // digits 24, 73, 80, 78, 61 come out as "9jqo^".
    uint32_t v = (uint32_t(group[0]) << 24) | (uint32_t(group[1]) << 16) | (uint32_t(group[2]) << 8) | group[3];
    if (v == 0 && allowZ) {
        out[0] = 'z';
        *produced = 1;
        return;
    }
    // Division yields the lowest digit first, so the array is filled from the back. Five digits
    // are enough, since 85 to the fifth power exceeds 2^32.
    for (int i = 4; i >= 0; --i) {
        out[i] = static_cast<unsigned char>('!' + v % 85);
        v /= 85;
    }
    *produced = 5;
}

void ZPDFFilterBase85::put(const unsigned char* chars, int n)
{
    // A line may fill to exactly 65 here and stay in the buffer. With 63 characters held and five
    // arriving, the loop below adds two, writes the line and starts the next with the other three.
    if (lineLength + n <= kBase85Line) {
        memcpy(line + lineLength, chars, static_cast<size_t>(n));
        lineLength += n;
        return;
    }
    // The line feed is written only when a further character needs the line.
    for (int i = 0; i < n; ++i) {
        if (lineLength == kBase85Line) {
            line[kBase85Line] = '\n';
            target->write(line, kBase85Line + 1);
            lineLength = 0;
        }
        line[lineLength++] = chars[i];
    }
}

bool ZPDFFilterBase85::write(const void* data, int length)
{
    if (length <= 0)
        return true;
    count(length);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < length; ++i) {
        // The group outlives the call, so input split over several writes encodes the same as one
        // write.
        group[groupLength++] = bytes[i];
        if (groupLength == 4) {
            unsigned char chars[5];
            int n;
            encodeGroup(chars, &n, true);
            put(chars, n);
            groupLength = 0;
        }
    }
    return true;
}

bool ZPDFFilterBase85::close()
{
    if (groupLength > 0) {
        int pending = groupLength;
        // Zeros fill the missing low bytes, and only pending + 1 characters are kept: the single
        // byte 01 becomes "!<".
        for (int i = pending; i < 4; ++i)
            group[i] = 0;
        unsigned char chars[5];
        int n;
        // "z" stands for four whole zero bytes, so a lone zero byte must come out as "!!" instead.
        encodeGroup(chars, &n, false);
        put(chars, pending + 1);
        groupLength = 0;
    }
    if (lineLength > 0)
        target->write(line, lineLength);
    lineLength = 0;
    target->write("~>", 2);
    return closeTarget();
}

const char* ZPDFFilterBase85::getName() const
{
    return "ASCII85Decode";
}

// ---------------------------------------------------------------------------
// DCT
// ---------------------------------------------------------------------------

ZPDFFilterDCT::ZPDFFilterDCT(ZBOutStreamBase* out) : ZPDFFilter(out, kZPDFFilterDCT) {}

ZPDFFilterDCT::~ZPDFFilterDCT() {}

bool ZPDFFilterDCT::write(const void* data, int length)
{
    if (length <= 0)
        return true;
    count(length);
    return target->write(data, length);
}

bool ZPDFFilterDCT::close()
{
    return closeTarget();
}

const char* ZPDFFilterDCT::getName() const
{
    return "DCTDecode";
}

// ---------------------------------------------------------------------------
// Flate
// ---------------------------------------------------------------------------

ZPDFFilterFlate::ZPDFFilterFlate(ZBOutStreamBase* out) : ZPDFFilter(out, kZPDFFilterFlate), zstream(nullptr)
{
    void* block = zbx_malloc_hook(sizeof(ZBOutZStream));
    // A constructor can't return failure; the null zstream is what hasDeflater reports and what
    // write and close test.
    if (!block)
        return;
    zstream = new (block) ZBOutZStream(out, kZBOutputZLevel);
}

ZPDFFilterFlate::~ZPDFFilterFlate()
{
    if (zstream) {
        // The object was built by placement new in a hook block, so it is destroyed and its block
        // freed in two steps.
        zstream->~ZBOutZStream();
        zbx_free_hook(zstream);
    }
}

bool ZPDFFilterFlate::hasDeflater() const
{
    return zstream && zstream->isOK();
}

bool ZPDFFilterFlate::write(const void* data, int length)
{
    if (!zstream)
        return false;
    if (length > 0)
        count(length);
    return zstream->write(data, length);
}

bool ZPDFFilterFlate::flush()
{
    // The deflate stream goes first, so that what it passes on is already in the target when that
    // is flushed.
    if (zstream)
        zstream->flush();
    return target->flush();
}

bool ZPDFFilterFlate::close()
{
    bool finished = false;
    if (zstream) {
        // Finishing writes the last deflated bytes into the target, so it must come before
        // closeTarget.
        finished = zstream->close();
        ZBOSError error = zstream->getError();
        // A failed finish that left no error code is given one, or closeTarget would have nothing
        // to pass on.
        if (error == kZBOSOk && !finished)
            error = kZBOSStreamFailed;
        if (error != kZBOSOk)
            setError(error);
    } else {
        setError(kZBOSNoMemory);
    }
    // Without this the zlib stream could end truncated while the document
    // still counts as made.
    bool closed = closeTarget();
    return finished && closed;
}

const char* ZPDFFilterFlate::getName() const
{
    return "FlateDecode";
}
