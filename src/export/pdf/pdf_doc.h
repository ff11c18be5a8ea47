// The PDF document writer: one file written object by object to an output
// stream, with a classic cross-reference table and a trailer; the document
// information dictionary, the catalog and the page tree it owns; object
// numbering.
//
// Order of use: construct, setStream, information entries (any time before
// writeDocument), writeHeader, pages with their contents and resources, and
// images written with writeObject as they are finished, then writeDocument,
// writeXref and writeTrailer, each once. Only the write operations put bytes
// into the stream; the page tree, resources and contents stay in memory
// until writeDocument. Writing never stops on a stream error: the caller
// checks the stream's status after writeTrailer.
//
// Numbers of a one-page document: catalog 1 and root page-tree node 2 (made
// with the document), page 3 and its resources 4 (addPage), content stream 5
// (addContents), then what the caller numbers, and last the information
// dictionary, numbered when writeDocument writes it. Every object has
// generation 0.
#ifndef KLV_EXPORT_PDF_PDF_DOC_H
#define KLV_EXPORT_PDF_PDF_DOC_H

#include <cstdint>

#include "base/date_time.h"
#include "base/tarray.h"
#include "export/pdf/pdf_objects.h"
#include "io/stream.h"

class ZPDFDoc;

// The document information dictionary. Texts are UTF-8; null counts as
// empty.
class ZPDFInfo : public ZPDFODict {
public:
    ZPDFInfo();
    ~ZPDFInfo() override;

    // "CreationDate" = now, in local time with the local zone's offset.
    void setCreationDate();
    // "CreationDate" for a date-time: a UTC value with offset +00'00', any
    // other taken as local time with the local zone's offset at that time.
    void setCreationDate(const CSDateTime& when);
    // "CreationDate" = "D:YYYYMMDDHHmmSS+HH'mm'" for the instant utcTicks
    // (100 ns since 0001-01-01, UTC) seen at offsetMinutes east of UTC.
    void setCreationDate(int64_t utcTicks, int16_t offsetMinutes);
    void setCreator(const char* text);
    void setProducer(const char* text);
    void setTitle(const char* text);
    void setSubject(const char* text);
    void setKeywords(const char* text);

private:
    void setText(const char* key, const char* text);
};

// A node of the page tree: a page or a page-tree node.
class ZPDFPageBase : public ZPDFODict {
public:
    // Takes the document's next number.
    ZPDFPageBase(ZPDFDoc* doc, ZPDFPageBase* parent);
    ~ZPDFPageBase() override;

    // True for a page-tree node, false for a page.
    virtual bool isPages() const = 0;

    ZPDFDoc* doc;         // the document; not owned
    ZPDFPageBase* parent; // the node above, null for the root
};

// A page's resource dictionary, filled by the caller ("ColorSpace",
// "ExtGState", "XObject", ...).
class ZPDFResources : public ZPDFODict {
public:
    // Takes the document's next number.
    explicit ZPDFResources(ZPDFDoc* doc);
    ~ZPDFResources() override;

    ZPDFDoc* doc; // not owned
};

// A content stream of a page.
class ZPDFContents : public ZPDFOStream {
public:
    ZPDFContents();
    ~ZPDFContents() override;
};

class ZPDFPage : public ZPDFPageBase {
public:
    // "Type" /Page, "Parent" (a reference to parent), "MediaBox"
    // [0 0 612 792]; the page takes its number, then its resources theirs.
    ZPDFPage(ZPDFDoc* doc, ZPDFPageBase* parent);
    // Deletes the content streams in order, then the resources.
    ~ZPDFPage() override;

    bool isPages() const override;
    // A new empty content stream, appended and then numbered; owned by the
    // page. The caller adds filters, writes through getStream() and calls
    // finish() before writeDocument. Null without memory (the document's
    // stream then records kZBOSNoMemory).
    ZPDFContents* addContents();

    ZBTArray<ZPDFContents*> contents; // owned, in creation order
    ZPDFResources resources;          // written only when it holds a key
};

class ZPDFPages : public ZPDFPageBase {
public:
    // "Type" /Pages, then "Parent" when there is a parent.
    ZPDFPages(ZPDFDoc* doc, ZPDFPageBase* parent);
    // Deletes the kids in order.
    ~ZPDFPages() override;

    bool isPages() const override;
    // A new page below this node, owned by it; null without memory (the
    // document's stream then records kZBOSNoMemory).
    ZPDFPage* addPage();
    // A new page-tree node below this node, owned by it; null without
    // memory, as addPage.
    ZPDFPages* addPages();

    ZBTArray<ZPDFPageBase*> kids; // owned, in creation order
};

class ZPDFCatalog : public ZPDFODict {
public:
    // Takes number 1, then the root node number 2; "Type" /Catalog, then
    // "Pages" = a reference to the root.
    explicit ZPDFCatalog(ZPDFDoc* doc);
    ~ZPDFCatalog() override;

    ZPDFDoc* doc;        // not owned
    ZPDFPages rootPages; // the root of the page tree

private:
    // Numbers the catalog before the root node takes its number.
    ZPDFDoc* numbered(ZPDFDoc* document);
};

class ZPDFDoc {
public:
    // The empty information dictionary, the catalog (1) and the root node (2).
    ZPDFDoc();
    // Deletes the page tree and the dictionaries; the stream stays open.
    virtual ~ZPDFDoc();

    ZPDFDoc(const ZPDFDoc&) = delete;
    ZPDFDoc& operator=(const ZPDFDoc&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // The stream that receives the file, fresh: offsets are its
    // getSentBytes. Not owned.
    void setStream(ZBOutStreamBase* stream);
    // The root of the page tree.
    ZPDFPages* getPages();
    // The next number, attached to nothing.
    uint32_t newNumber();
    // The next number, stored in obj->number; returned.
    uint32_t assignNumber(ZPDFObject* obj);
    // Numbers obj when it has no number yet, records its offset and writes
    // "n 0 obj\n", the object and "\nendobj\n"; its number (0 for null).
    // An offset that cannot be recorded for lack of memory sets
    // kZBOSNoMemory on the stream; the object is written all the same.
    uint32_t writeObject(ZPDFObject* obj);
    // "%PDF-major.minor\n%" and the bytes E1 E9 EB D3 and a line feed.
    void writeHeader(int major, int minor);
    // The catalog, the information dictionary when it holds a key, then the
    // page tree: each node before its kids, each page after its resources
    // and contents.
    void writeDocument();
    // The cross-reference table of every written number, in runs of
    // consecutive numbers, 20 bytes an entry.
    void writeXref();
    // "trailer\n", the trailer dictionary (Size, Root, Info when written,
    // ID), "\nstartxref\n", the table's offset, "\n%%EOF".
    void writeTrailer();
    // Records an error on the stream, or keeps it for setStream when there
    // is no stream yet (first error sticks).
    void noteError(ZBOSError code);

    int lastNumber;          // the highest number handed out; 0 at first
    ZBOutStreamBase* out;    // the file; not owned; null until setStream
    ZBTArray<int> offsets;   // by number: offset in the file, -1 while unwritten
    int xrefOffset;          // offset of the cross-reference table; -1 before
    ZBOSError pendingError;  // an error met before there was a stream
    ZPDFInfo info;           // the information dictionary; numbered when written
    ZPDFCatalog catalog;     // the catalog and the page tree

private:
    void writePageTree(ZPDFPages* node);
    void write(const char* text);
};

#endif
