// The encoding filters of PDF stream data: output streams that encode what
// is written into them and pass the result on to their target, the next
// stream of a stream object's chain (pdf_objects.h builds the chains).
//
//   kind  class              name             output
//   1     ZPDFFilterHex      ASCIIHexDecode   two upper-case hex digits a byte,
//                                             66 digits a line, ">" at the end
//   2     ZPDFFilterBase85   ASCII85Decode    base-85 groups, 65 characters a
//                                             line, "~>" at the end
//   6     ZPDFFilterDCT      DCTDecode        the bytes unchanged (JPEG data)
//   7     ZPDFFilterFlate    FlateDecode      one zlib stream at level 6
//
// A filter sets no error of its own; a target's error stays in the target.
// On close each filter passes any error it holds on to its target (the
// Flate filter first takes its deflate stream's), so that a failure inside
// the chain reaches the stream's memory and, through it, the file.
#ifndef KLV_EXPORT_PDF_PDF_FILTERS_H
#define KLV_EXPORT_PDF_PDF_FILTERS_H

#include <cstddef>

#include "base/zbx.h"
#include "io/stream.h"

class ZBOutZStream;

// Filter kind codes; every other code names no filter.
constexpr int kZPDFFilterHex = 1;
constexpr int kZPDFFilterBase85 = 2;
constexpr int kZPDFFilterDCT = 6;
constexpr int kZPDFFilterFlate = 7;

class ZPDFFilter : public ZBOutStreamBase {
public:
    // target receives the encoded bytes; it is not owned.
    ZPDFFilter(ZBOutStreamBase* target, int kind);
    ~ZPDFFilter() override;

    // Filters live in hook memory; a null block makes new yield null.
    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Nothing to start over; true.
    bool reset() override;
    // The target's flush.
    bool flush() override;
    // Passes the held error on and closes the target; its result.
    bool close() override;
    // Bytes written into this filter before encoding.
    int getSentBytes() const override;
    // The PDF name of the filter, without the slash (static text).
    virtual const char* getName() const = 0;

    int kind;                // the kind code of the class
    ZBOutStreamBase* target; // the next stream of the chain; not owned
    int sentBytes;           // bytes written into the filter (wraps past 2^31)

protected:
    // Counts length written bytes.
    void count(int length);
    // Passes this filter's held error to the target (first error sticks
    // there too), then closes the target: the target's result.
    bool closeTarget();
};

class ZPDFFilterHex : public ZPDFFilter {
public:
    explicit ZPDFFilterHex(ZBOutStreamBase* target);
    ~ZPDFFilterHex() override;

    // Appends two digits per byte; every full line of 66 digits goes to the
    // target with its line feed in one write. Always true.
    bool write(const void* data, int length) override;
    // Writes the pending digits with ">" after them, then closes the target.
    bool close() override;
    const char* getName() const override;

    unsigned char line[67]; // 66 digits and a line feed
    int lineLength;         // digits in line
};

class ZPDFFilterBase85 : public ZPDFFilter {
public:
    explicit ZPDFFilterBase85(ZBOutStreamBase* target);
    ~ZPDFFilterBase85() override;

    // Encodes every complete group of four bytes ("z" for four zeros, else
    // five characters from "!" to "u"); a line is written, with its line
    // feed, only when a 66th character arrives for it. Always true.
    bool write(const void* data, int length) override;
    // Encodes a partial group (k bytes give k + 1 characters, never "z"),
    // writes the last line without a line feed, then "~>", then closes the
    // target.
    bool close() override;
    const char* getName() const override;

    unsigned char line[66];  // 65 characters and a line feed
    int lineLength;          // characters in line
    unsigned char group[4];  // pending input bytes
    int groupLength;         // 0 to 3 between writes

private:
    void put(const unsigned char* chars, int count);
    void encodeGroup(unsigned char out[5], int* count, bool allowZ) const;
};

class ZPDFFilterDCT : public ZPDFFilter {
public:
    explicit ZPDFFilterDCT(ZBOutStreamBase* target);
    ~ZPDFFilterDCT() override;

    // Passes the bytes on unchanged: the target's result (true for length
    // 0 or less, which writes nothing).
    bool write(const void* data, int length) override;
    bool close() override;
    const char* getName() const override;
};

class ZPDFFilterFlate : public ZPDFFilter {
public:
    // Creates the deflate stream (zlib format, kZBOutputZLevel) over
    // target; see hasDeflater.
    explicit ZPDFFilterFlate(ZBOutStreamBase* target);
    // Deletes the deflate stream.
    ~ZPDFFilterFlate() override;

    // False when the deflate stream could not be made for lack of memory:
    // such a filter cannot encode, and a stream object refuses it.
    bool hasDeflater() const;
    // Deflates the bytes into the target in blocks; the deflate stream's
    // result.
    bool write(const void* data, int length) override;
    // The deflate stream's flush, then the target's.
    bool flush() override;
    // Finishes the zlib stream into the target, takes the deflate stream's
    // error as this filter's, passes it on and closes the target: true when
    // both the finish and the target's close succeed.
    bool close() override;
    const char* getName() const override;

    ZBOutZStream* zstream; // the deflate stream over target; owned; null without memory
};

#endif
