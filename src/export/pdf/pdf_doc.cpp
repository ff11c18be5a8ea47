// The document writer, its page tree and the information dictionary.
#include "export/pdf/pdf_doc.h"

#include <cstring>
#include <sys/time.h>

#include "base/random_bytes.h"
#include "base/time_zone.h"

namespace {

// Ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochTicks = 621355968000000000;

// Page leaves below a node.
int pageCount(const ZPDFPages* node)
{
    // Adds up leaves at every depth, not direct kids: a node holding two pages and a sub-node with
    // three pages gives 5, and an empty sub-node adds 0.
    int n = 0;
    for (int i = 0; i < node->kids.count; ++i) {
        const ZPDFPageBase* kid = node->kids.data[i];
        n += kid->isPages() ? pageCount(static_cast<const ZPDFPages*>(kid)) : 1;
    }
    return n;
}

// Writes an array of references into a key's value stream.
template <class T>
void setRefArray(ZPDFODict* dict, const char* key, const ZBTArray<T*>& objects)
{
    // Only the numbers are read here, so the objects may be written later in the file, but each
    // must already have its number.
    ZPDFOArray array;
    for (int i = 0; i < objects.count; ++i)
        array.add(new ZPDFOIndirect(objects.data[i]->number, 0));
    // An element that could not be made is missing: the array reports it.
    if (array.elements.count != objects.count && array.error == kZBOSOk)
        array.error = kZBOSNoMemory;
    ZBOutMemStream* value = dict->valueStream(key);
    if (value)
        array.write(value);
}

// The local zone's offset from UTC in ticks at a local (or unspecified)
// date-time; a value in the repeated hour keeps its kind, which decides
// whether the daylight delta applies.
int64_t localOffset(const CSDateTime& local)
{
    return CSTimeZone::CurrentTimeZone().GetUtcOffset(local);
}

} // namespace

// ---------------------------------------------------------------------------
// ZPDFInfo
// ---------------------------------------------------------------------------

ZPDFInfo::ZPDFInfo() {}

ZPDFInfo::~ZPDFInfo() {}

void ZPDFInfo::setText(const char* key, const char* text)
{
    ZBOutMemStream* value = valueStream(key);
    if (value)
        zpdfWriteText(value, text, text ? static_cast<int>(strlen(text)) : 0);
}

void ZPDFInfo::setCreator(const char* text)
{
    setText("Creator", text);
}

void ZPDFInfo::setProducer(const char* text)
{
    setText("Producer", text);
}

void ZPDFInfo::setTitle(const char* text)
{
    setText("Title", text);
}

void ZPDFInfo::setSubject(const char* text)
{
    setText("Subject", text);
}

void ZPDFInfo::setKeywords(const char* text)
{
    setText("Keywords", text);
}

void ZPDFInfo::setCreationDate()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    // A tick is 100 ns, so microseconds are multiplied by 10.
    int64_t utc = static_cast<int64_t>(now.tv_sec) * kCSTicksPerSecond + static_cast<int64_t>(now.tv_usec) * 10
        + kUnixEpochTicks;
    // The local value is made first because the offset is looked up from it and its kind;
    // subtracting that offset below gives the UTC instant back for the three-argument form.
    CSDateTime local = CSDateTime(utc, CSDateTimeKind::Utc).ToLocalTime();
    int64_t offset = localOffset(local);
    setCreationDate(local.Ticks() - offset, static_cast<int16_t>(offset / kCSTicksPerMinute));
}

void ZPDFInfo::setCreationDate(const CSDateTime& when)
{
    if (when.Kind() == CSDateTimeKind::Utc) {
        setCreationDate(when.Ticks(), 0);
        return;
    }
    // Local and unspecified kinds both end here. A local 14:00 in a zone two hours ahead becomes
    // 12:00 UTC with offset 120, and the overload below adds the 120 minutes again to print 14:00.
    int64_t offset = localOffset(when);
    setCreationDate(when.Ticks() - offset, static_cast<int16_t>(offset / kCSTicksPerMinute));
}

void ZPDFInfo::setCreationDate(int64_t utcTicks, int16_t offsetMinutes)
{
    int64_t local = utcTicks + static_cast<int64_t>(offsetMinutes) * kCSTicksPerMinute;
    // The calendar holds years 1 to 9999 only.
    if (local < 0)
        local = 0;
    if (local > kCSMaxTicks)
        local = kCSMaxTicks;
    int32_t year;
    int32_t month;
    int32_t day;
    CSDateTime(local, CSDateTimeKind::Unspecified).GetYearMonthDay(&year, &month, &day, nullptr);
    // Ticks count from a midnight, so dividing and taking the remainder gives the time of day
    // without the calendar.
    int hour = static_cast<int>(local / kCSTicksPerHour % 24);
    int minute = static_cast<int>(local / kCSTicksPerMinute % 60);
    int second = static_cast<int>(local / kCSTicksPerSecond % 60);
    // The sign is printed on its own, so hours and minutes come from the absolute value: -330
    // gives '-', 330 / 60 = 5 and 330 % 60 = 30, printed as -05'30'. Dividing the negative value
    // would put a second sign into the fields.
    int m = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    zbx_snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", year, month, day, hour, minute,
                 second, offsetMinutes < 0 ? '-' : '+', m / 60 % 24, m % 60);
    setText("CreationDate", text);
}

// ---------------------------------------------------------------------------
// Page tree
// ---------------------------------------------------------------------------

ZPDFPageBase::ZPDFPageBase(ZPDFDoc* document, ZPDFPageBase* above) : doc(document), parent(above)
{
    // Runs before the derived class's members are built, which is why a page's number comes ahead
    // of that of its resources.
    if (doc)
        doc->assignNumber(this);
}

ZPDFPageBase::~ZPDFPageBase() {}

ZPDFResources::ZPDFResources(ZPDFDoc* document) : doc(document)
{
    if (doc)
        doc->assignNumber(this);
}

ZPDFResources::~ZPDFResources() {}

ZPDFContents::ZPDFContents() {}

ZPDFContents::~ZPDFContents() {}

ZPDFPage::ZPDFPage(ZPDFDoc* document, ZPDFPageBase* above) : ZPDFPageBase(document, above), resources(document)
{
    setName("Type", "Page");
    if (parent)
        setRef("Parent", parent->number, 0);
    // US Letter in points, as a default; exportScene sets the box it computes under the same key.
    setRaw("MediaBox", "[0 0 612 792]");
}

ZPDFPage::~ZPDFPage()
{
    zbDestroyTArray(contents);
}

bool ZPDFPage::isPages() const
{
    return false;
}

ZPDFContents* ZPDFPage::addContents()
{
    ZPDFContents* stream = new ZPDFContents();
    // The number is taken only once the page owns the stream, so a failed append uses up no
    // number.
    if (!stream || !contents.append(stream)) {
        delete stream;
        if (doc)
            doc->noteError(kZBOSNoMemory);
        return nullptr;
    }
    if (doc)
        doc->assignNumber(stream);
    return stream;
}

ZPDFPages::ZPDFPages(ZPDFDoc* document, ZPDFPageBase* above) : ZPDFPageBase(document, above)
{
    setName("Type", "Pages");
    if (parent)
        setRef("Parent", parent->number, 0);
}

ZPDFPages::~ZPDFPages()
{
    zbDestroyTArray(kids);
}

bool ZPDFPages::isPages() const
{
    return true;
}

ZPDFPage* ZPDFPages::addPage()
{
    ZPDFPage* page = new ZPDFPage(doc, this);
    // Unlike a content stream, a page has taken its two numbers in its constructor. If the append
    // fails they stay used, and writeXref passes over them because no offset is ever recorded.
    if (!page || !kids.append(page)) {
        delete page;
        if (doc)
            doc->noteError(kZBOSNoMemory);
        return nullptr;
    }
    return page;
}

ZPDFPages* ZPDFPages::addPages()
{
    ZPDFPages* node = new ZPDFPages(doc, this);
    if (!node || !kids.append(node)) {
        delete node;
        if (doc)
            doc->noteError(kZBOSNoMemory);
        return nullptr;
    }
    return node;
}

// The initialisers depend on declaration order: doc comes before rootPages, so numbered() gives
// the catalog its number first. ZPDFDoc likewise declares lastNumber before catalog, so the
// counter is already 0 when this runs inside its constructor.
ZPDFCatalog::ZPDFCatalog(ZPDFDoc* document) : doc(numbered(document)), rootPages(document, nullptr)
{
    setName("Type", "Catalog");
    setRef("Pages", rootPages.number, 0);
}

ZPDFCatalog::~ZPDFCatalog() {}

ZPDFDoc* ZPDFCatalog::numbered(ZPDFDoc* document)
{
    if (document)
        document->assignNumber(this);
    return document;
}

// ---------------------------------------------------------------------------
// ZPDFDoc
// ---------------------------------------------------------------------------

ZPDFDoc::ZPDFDoc() : lastNumber(0), out(nullptr), xrefOffset(-1), pendingError(kZBOSOk), catalog(this) {}

ZPDFDoc::~ZPDFDoc() {}

void ZPDFDoc::setStream(ZBOutStreamBase* stream)
{
    out = stream;
    // Passes on a failure met before there was a stream, so that the caller's final status check
    // sees it.
    if (out && pendingError != kZBOSOk)
        out->setError(pendingError);
}

void ZPDFDoc::noteError(ZBOSError code)
{
    if (out)
        out->setError(code);
    else if (pendingError == kZBOSOk)
        pendingError = code;
}

ZPDFPages* ZPDFDoc::getPages()
{
    return &catalog.rootPages;
}

uint32_t ZPDFDoc::newNumber()
{
    // Counts up before returning, so the first number is 1. Number 0 is never handed out:
    // writeObject reads it as "not numbered yet", and the cross-reference table keeps it for the
    // free entry.
    return static_cast<uint32_t>(++lastNumber);
}

uint32_t ZPDFDoc::assignNumber(ZPDFObject* obj)
{
    obj->number = newNumber();
    return obj->number;
}

void ZPDFDoc::write(const char* text)
{
    // There is no null check on the stream here; writeObject, writeXref and writeTrailer return
    // early when it is missing.
    out->write(text, static_cast<int>(strlen(text)));
}

uint32_t ZPDFDoc::writeObject(ZPDFObject* obj)
{
    if (!obj)
        return 0;
    if (obj->number == 0)
        assignNumber(obj);
    if (!out)
        return obj->number;
    uint32_t number = obj->number;
    bool recorded = true;
    // Objects are not written in number order, so the table grows to the number at hand and fills
    // the gap with -1. If image 6 is the first object written, entries 0 to 6 are appended and
    // only entry 6 then gets an offset.
    while (recorded && static_cast<uint32_t>(offsets.count) <= number)
        recorded = offsets.append(-1);
    // The offset must be taken before the "n 0 obj" line goes out, since the table has to point at
    // that line. Writing the same object again moves its entry to the later copy.
    if (recorded)
        offsets.data[number] = out->getSentBytes();
    else
        out->setError(kZBOSNoMemory);
    char text[32];
    int n = zbx_snprintf(text, sizeof text, "%u 0 obj\n", number);
    out->write(text, n);
    obj->write(out);
    write("\nendobj\n");
    return number;
}

void ZPDFDoc::writeHeader(int major, int minor)
{
    if (!out)
        return;
    char text[48];
    // The four bytes above 127 in a comment line mark the file as binary for tools that would
    // otherwise treat it as text.
    int n = zbx_snprintf(text, sizeof text, "%%PDF-%d.%d\n%%\xE1\xE9\xEB\xD3\n", major, minor);
    out->write(text, n);
}

void ZPDFDoc::writeDocument()
{
    writeObject(&catalog);
    // The dictionary usually gets its number in this call, which is why writeTrailer can refer to
    // it only after writeDocument. In a one-page document without images it becomes object 6.
    if (info.count() > 0)
        writeObject(&info);
    writePageTree(&catalog.rootPages);
}

void ZPDFDoc::writePageTree(ZPDFPages* node)
{
    // The root is written even without kids, because the catalog refers to it.
    if (node->kids.count == 0 && node != &catalog.rootPages)
        return;
    // Both keys are set just before the node is written, since later changes to the dictionary
    // would not reach the file. The kids were numbered when they were made, so the references can
    // precede them.
    node->setInt("Count", pageCount(node));
    setRefArray(node, "Kids", node->kids);
    writeObject(node);
    for (int i = 0; i < node->kids.count; ++i) {
        ZPDFPageBase* kid = node->kids.data[i];
        if (kid->isPages()) {
            writePageTree(static_cast<ZPDFPages*>(kid));
            continue;
        }
        ZPDFPage* page = static_cast<ZPDFPage*>(kid);
        if (page->resources.count() > 0) {
            writeObject(&page->resources);
            // The reference has to be in the page's dictionary before the page itself is written
            // at the end of the loop.
            page->setRef("Resources", page->resources.number, 0);
        } else {
            page->remove("Resources");
        }
        // One stream is referred to directly and several through an array in creation order; a
        // page without streams gets no "Contents" key here.
        if (page->contents.count == 1) {
            writeObject(page->contents.data[0]);
            page->setRef("Contents", page->contents.data[0]->number, 0);
        } else if (page->contents.count > 1) {
            for (int j = 0; j < page->contents.count; ++j)
                writeObject(page->contents.data[j]);
            setRefArray(page, "Contents", page->contents);
        }
        writeObject(page);
    }
}

void ZPDFDoc::writeXref()
{
    if (!out)
        return;
    // Taken before the keyword is written, because the trailer must give the position of "xref"
    // itself.
    xrefOffset = out->getSentBytes();
    write("xref\n");
    char text[32];
    bool first = true;
    int number = 1;
    // Each pass skips unwritten numbers, then gathers one run. With objects 1, 2, 3 and 6 written,
    // the sections are "0 4" (the free entry and three objects) and "6 1".
    while (number < offsets.count) {
        if (offsets.data[number] == -1) {
            ++number;
            continue;
        }
        int start = number;
        while (number < offsets.count && offsets.data[number] != -1)
            ++number;
        int length = number - start;
        // A run that starts at 1 shares its section with object 0, hence the length plus one. If
        // the first run starts later, object 0 gets a section of its own ahead of it.
        if (first && start == 1) {
            zbx_snprintf(text, sizeof text, "0 %u\n", static_cast<uint32_t>(length + 1));
            write(text);
            write("0000000000 65535 f \n");
        } else {
            if (first) {
                write("0 1\n");
                write("0000000000 65535 f \n");
            }
            zbx_snprintf(text, sizeof text, "%u %u\n", static_cast<uint32_t>(start), static_cast<uint32_t>(length));
            write(text);
        }
        first = false;
        for (int i = start; i < number; ++i) {
            // Readers find entries by position, so the width is fixed: 10 digits, a space, 5
            // digits, a space, the letter, and a space with the line feed as the two-byte line
            // end.
            zbx_snprintf(text, sizeof text, "%010u %05d n \n", static_cast<uint32_t>(offsets.data[i]), 0);
            write(text);
        }
    }
    // A table always holds the free entry of object 0.
    if (first) {
        write("0 1\n");
        write("0000000000 65535 f \n");
    }
}

void ZPDFDoc::writeTrailer()
{
    if (!out)
        return;
    write("trailer\n");
    ZPDFODict trailer;
    // One more than the highest number handed out, as object 0 counts too: with 6 as the highest
    // the size is 7. Numbers that were never written are included.
    trailer.setInt("Size", lastNumber + 1);
    trailer.setRef("Root", catalog.number, 0);
    if (info.count() > 0)
        trailer.setRef("Info", info.number, 0);
    ZBRandomWords128 random = zbRandom128();
    char id[40];
    // The width of 4 is a minimum: a 32-bit word prints as 4 to 8 digits, so the text has 16 to 32
    // characters and fits the buffer with its terminator.
    zbx_snprintf(id, sizeof id, "%04X%04X%04X%04X", random.words[0], random.words[1], random.words[2],
                 random.words[3]);
    ZBOutMemStream* value = trailer.valueStream("ID");
    if (value) {
        // Both elements hold the same identifier: the file is new.
        value->write("[", 1);
        zpdfWriteText(value, id, static_cast<int>(strlen(id)));
        value->write(" ", 1);
        zpdfWriteText(value, id, static_cast<int>(strlen(id)));
        value->write("]", 1);
    }
    trailer.write(out);
    char text[48];
    // Needs writeXref to have run, since xrefOffset is -1 until then. The four percent signs print
    // as two.
    zbx_snprintf(text, sizeof text, "\nstartxref\n%u\n%%%%EOF", static_cast<uint32_t>(xrefOffset));
    write(text);
}
