// Names, text strings, arrays, dictionaries and stream objects.
#include "export/pdf/pdf_objects.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "base/wide_string.h"
#include "export/pdf/pdf_filters.h"

namespace {

// Writes PDF values as text: names, strings, references, arrays, dictionaries and streams. A
// dictionary keeps each value already encoded in a memory stream of its own, filled by the setters
// through valueStream and copied out by write. A stream object adds a chain of filters that ends
// in a memory block: data enters at the top, finish closes the chain and sets the length and
// filter entries, and only then is the object ready for write. Failures are held where they occur
// and put on the output during write, so a setter that returns nothing can still make the file
// fail.
const char kHexDigits[] = "0123456789ABCDEF";

// Literal strings break their lines once 70 bytes stand on one.
constexpr int kTextLineBreak = 70;
// Array elements are separated by spaces until they total more than this.
constexpr int kArraySpaceLimit = 69;

inline void put(ZBOutStreamBase* out, const char* text)
{
    out->write(text, static_cast<int>(strlen(text)));
}

// Copies a held error onto the output; the first error there sticks.
inline void passError(ZBOutStreamBase* out, ZBOSError error)
{
    if (error != kZBOSOk)
        out->setError(error);
}

// Bytes that end a name or have no plain form in one: white space, control
// and 8-bit bytes, and the delimiters (a "<" left plain would start a
// hexadecimal string inside the name).
inline bool escapedInName(unsigned char c)
{
    if (c < 0x21 || c > 0x7E)
        return true;
    switch (c) {
    // The number sign introduces an escape, so a plain one would be read as the start of a hex
    // code.
    case '#':
    case '(':
    case ')':
    case '/':
    case '%':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

// Only the low 16 bits of unit are written, high digit first: 0x20AC gives "20AC".
void writeHexUnit(ZBOutStreamBase* out, uint32_t unit)
{
    char digits[4] = {kHexDigits[(unit >> 12) & 15], kHexDigits[(unit >> 8) & 15], kHexDigits[(unit >> 4) & 15],
                      kHexDigits[unit & 15]};
    out->write(digits, 4);
}

// "<FEFF", the UTF-16BE units of the decoded text, ">".
void writeHexText(ZBOutStreamBase* out, const char* bytes, int length)
{
    ZBStringW text;
    text.setUTF8(bytes, length);
    // An empty result for bytes that do hold characters can only mean that the decoded text found
    // no memory.
    if (text.isEmpty() && zbx_utf8_count(bytes, length) > 0)
        out->setError(kZBOSNoMemory);
    put(out, "<FEFF");
    const wchar_t* chars = text.getChars();
    int n = text.getLength();
    for (int i = 0; i < n; ++i) {
        uint32_t c = static_cast<uint32_t>(chars[i]);
        if (c > 0x10FFFF) {
            c = 0xFFFD; // beyond Unicode: no UTF-16 form
        }
        // Splits the code point into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
        // D83D and DE00. Where wchar_t has 16 bits, the text already holds such units and they
        // take the other branch.
        if (c > 0xFFFF) {
            c -= 0x10000;
            writeHexUnit(out, 0xD800 + (c >> 10));
            writeHexUnit(out, 0xDC00 + (c & 0x3FF));
        } else {
            writeHexUnit(out, c);
        }
    }
    put(out, ">");
}

// Plain bytes are not copied one by one: run marks where the unwritten stretch starts, and it goes
// out in one write when an escape, a line break or the end is reached.
void writeLiteralText(ZBOutStreamBase* out, const char* bytes, int length)
{
    put(out, "(");
    int column = 0;
    int run = 0; // start of the bytes not yet written
    for (int i = 0; i < length; ++i) {
        // A backslash before a line feed is skipped by PDF readers, so the break does not change
        // the string. The test stands before a character, never inside an escape, so an escape
        // begun at column 69 makes a line of 71.
        if (column >= kTextLineBreak) {
            out->write(bytes + run, i - run);
            run = i;
            put(out, "\\\n");
            column = 0;
        }
        char c = bytes[i];
        if (c == '(' || c == ')' || c == '\\') {
            out->write(bytes + run, i - run);
            // The next run starts behind this character, because the escape below already writes
            // it.
            run = i + 1;
            char escape[2] = {'\\', c};
            out->write(escape, 2);
            column += 2;
        } else {
            ++column;
        }
    }
    out->write(bytes + run, length - run);
    put(out, ")");
}

// A narrow key from a C text; false when it could not be copied.
bool keyOf(const char* key, ZBStringA* out)
{
    // A null key is treated as the empty key.
    int length = key ? static_cast<int>(strlen(key)) : 0;
    if (length > 0)
        out->append(key, length);
    // The append is judged by the length reached: a shorter result means the copy failed, and a
    // truncated key must not be looked up.
    return out->getLength() == length;
}

// A new growable memory stream in hook memory, or null.
ZBOutMemStream* newMemStream()
{
    void* block = zbx_malloc_hook(sizeof(ZBOutMemStream));
    return block ? new (block) ZBOutMemStream() : nullptr;
}

void deleteMemStream(ZBOutMemStream* stream)
{
    // Counterpart of newMemStream: the destructor is called by hand because the block came from
    // the hook and not from plain new.
    if (stream) {
        stream->~ZBOutMemStream();
        zbx_free_hook(stream);
    }
}

} // namespace

// Writes the slash and the bytes, each special byte as a number sign and two hex digits: "A B"
// becomes "/A#20B". An empty name leaves the slash alone.
void zpdfWriteName(ZBOutStreamBase* out, const char* bytes, int length)
{
    put(out, "/");
    int run = 0;
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (!escapedInName(c))
            continue;
        out->write(bytes + run, i - run);
        char escape[3] = {'#', kHexDigits[c >> 4], kHexDigits[c & 15]};
        out->write(escape, 3);
        run = i + 1;
    }
    out->write(bytes + run, length - run);
}

void zpdfWriteText(ZBOutStreamBase* out, const char* bytes, int length)
{
    if (!bytes || length <= 0) {
        put(out, "()");
        return;
    }
    for (int i = 0; i < length; ++i) {
        // One byte from 0x7F up switches the whole string to UTF-16 hex form, since the two forms
        // can't be mixed within one string.
        if (static_cast<unsigned char>(bytes[i]) >= 0x7F) {
            writeHexText(out, bytes, length);
            return;
        }
    }
    writeLiteralText(out, bytes, length);
}

// ---------------------------------------------------------------------------
// Value objects
// ---------------------------------------------------------------------------

ZPDFObject::~ZPDFObject() {}

ZPDFOIndirect::~ZPDFOIndirect() {}

bool ZPDFOIndirect::write(ZBOutStreamBase* out) const
{
    char text[32];
    int n = zbx_snprintf(text, sizeof text, "%u %u R", objNum, genNum);
    out->write(text, n);
    return out->isOK();
}

ZPDFOName::~ZPDFOName() {}

bool ZPDFOName::write(ZBOutStreamBase* out) const
{
    zpdfWriteName(out, name.getChars(), name.getLength());
    return out->isOK();
}

ZPDFOString::~ZPDFOString() {}

bool ZPDFOString::write(ZBOutStreamBase* out) const
{
    zpdfWriteText(out, text.getChars(), text.getLength());
    return out->isOK();
}

// ---------------------------------------------------------------------------
// ZPDFOArray
// ---------------------------------------------------------------------------

ZPDFOArray::~ZPDFOArray()
{
    zbDestroyTArray(elements);
}

// Takes ownership of element even on failure, so the caller must not delete it after a false. A
// null element is refused without recording an error.
bool ZPDFOArray::add(ZPDFObject* element)
{
    if (!element)
        return false;
    if (!elements.append(element)) {
        delete element;
        // The error is kept in the array, and write puts it on the output, so a caller who ignores
        // the false still gets a failed file.
        if (error == kZBOSOk)
            error = kZBOSNoMemory;
        return false;
    }
    return true;
}

bool ZPDFOArray::write(ZBOutStreamBase* out) const
{
    put(out, "[");
    // The running total counts the elements' own bytes, never the
    // separators, and is never reset: once past the limit every later
    // separator is a line feed.
    long long total = 0;
    for (int i = 0; i < elements.count; ++i) {
        if (i > 0)
            put(out, total <= kArraySpaceLimit ? " " : "\n");
        // Elements report only success, so their size is read from how far the output's byte count
        // moves. With ten-byte elements the total is 60 before the seventh, which still gets a
        // space, and 70 before the eighth, which gets a line feed.
        int before = out->getSentBytes();
        elements.data[i]->write(out);
        total += static_cast<long long>(out->getSentBytes()) - before;
    }
    put(out, "]");
    passError(out, error);
    return out->isOK();
}

// ---------------------------------------------------------------------------
// ZPDFODict
// ---------------------------------------------------------------------------

ZPDFODict::ZPDFODict() : error(kZBOSOk) {}

ZPDFODict::~ZPDFODict()
{
    clear();
}

// Gives the empty stream that the key's new value is written into, making the entry if needed.
// Null means no memory, with the error held in the dictionary.
ZBOutMemStream* ZPDFODict::valueStream(const char* key)
{
    ZBStringA name;
    ZBOutMemStream** slot = nullptr;
    if (keyOf(key, &name))
        slot = entries.FindOrAdd(name);
    if (!slot) {
        if (error == kZBOSOk)
            error = kZBOSNoMemory;
        return nullptr;
    }
    // Setting a key again reuses its stream, so one key never has two values.
    if (*slot) {
        (*slot)->reset();
        return *slot;
    }
    *slot = newMemStream();
    if (!*slot) {
        // The entry was added with a null stream; it must go again because write reads every value
        // without a null test.
        entries.Remove(name);
        if (error == kZBOSOk)
            error = kZBOSNoMemory;
        return nullptr;
    }
    return *slot;
}

void ZPDFODict::setBytes(const char* key, const char* bytes, int length, bool asName)
{
    // valueStream empties the key's stream first: bytes taken from that
    // stream are copied before they go.
    char* copy = nullptr;
    ZBOutMemStream* old = find(key);
    // Tests the whole capacity, not just the size, so any pointer into the stream's block counts
    // as its own.
    if (old && old->data && length > 0 && bytes >= reinterpret_cast<const char*>(old->data)
        && bytes < reinterpret_cast<const char*>(old->data) + old->capacity) {
        copy = static_cast<char*>(zbx_malloc_hook(static_cast<size_t>(length)));
        if (!copy) {
            // The old value stays as it was, but its stream now holds an error that write will
            // pass on.
            old->setError(kZBOSNoMemory);
            return;
        }
        memcpy(copy, bytes, static_cast<size_t>(length));
        bytes = copy;
    }
    ZBOutMemStream* value = valueStream(key);
    if (value) {
        if (asName)
            zpdfWriteName(value, bytes, length);
        else
            value->write(bytes, length);
    }
    zbx_free_hook(copy);
}

void ZPDFODict::setName(const char* key, const char* name)
{
    // A null name is written as an empty one, a lone slash.
    setBytes(key, name ? name : "", name ? static_cast<int>(strlen(name)) : 0, true);
}

void ZPDFODict::setInt(const char* key, int value)
{
    // The longest text, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    int n = zbx_itoa(value, text);
    setBytes(key, text, n, false);
}

void ZPDFODict::setRef(const char* key, uint32_t objNum, uint32_t genNum)
{
    // Two ten-digit numbers, two spaces, the R and the terminator take 24 bytes.
    char text[32];
    int n = zbx_snprintf(text, sizeof text, "%u %u R", objNum, genNum);
    setBytes(key, text, n, false);
}

void ZPDFODict::setBool(const char* key, bool value)
{
    setBytes(key, value ? "true" : "false", value ? 4 : 5, false);
}

// The text must already be valid PDF syntax, as nothing is escaped. Null or empty text leaves an
// empty value, which write turns into "null".
void ZPDFODict::setRaw(const char* key, const char* text)
{
    setBytes(key, text ? text : "", text ? static_cast<int>(strlen(text)) : 0, false);
}

void ZPDFODict::setRawA(const char* key, const ZBStringA& text)
{
    setBytes(key, text.getChars(), text.getLength(), false);
}

void ZPDFODict::setRawW(const char* key, const wchar_t* text)
{
    // The stream is emptied before text is looked at, so null or empty text replaces an earlier
    // value with "null".
    ZBOutMemStream* value = valueStream(key);
    if (!value || !text)
        return;
    int count = static_cast<int>(wcslen(text));
    if (count == 0)
        return;
    zbx_utf8buf utf8;
    int length = zbx_wcs_to_utf8buf(text, count, &utf8);
    // count is above zero here, so a length of 0 means the conversion failed.
    if (length == 0)
        value->setError(kZBOSNoMemory);
    value->write(utf8.data, length);
}

// Null means that the key is absent or that its copy found no memory; neither case records an
// error. The stream found stays owned by the dictionary.
ZBOutMemStream* ZPDFODict::find(const char* key) const
{
    ZBStringA name;
    if (!keyOf(key, &name))
        return nullptr;
    return entries.Find(name);
}

bool ZPDFODict::remove(const char* key)
{
    ZBStringA name;
    if (!keyOf(key, &name))
        return false;
    // The stream is fetched first because Remove only drops the entry; once that is gone nothing
    // else would lead to the stream to free it.
    ZBOutMemStream* value = entries.Find(name);
    if (!entries.Remove(name))
        return false;
    deleteMemStream(value);
    return true;
}

void ZPDFODict::clear()
{
    // The table holds bare pointers, so it is given the function that destroys each stream.
    entries.Clear(deleteMemStream);
}

bool ZPDFODict::write(ZBOutStreamBase* out) const
{
    put(out, "<<");
    int written = 0;
    Entries::Enumerator e(entries);
    while (e.MoveNext()) {
        const ZBStringA& key = e.Current().Key;
        const ZBOutMemStream* value = e.Current().Value;
        zpdfWriteName(out, key.getChars(), key.getLength());
        put(out, " ");
        // An empty stream would leave a key without a value and shift the pairs that follow, so
        // "null" stands in for it.
        if (value->size > 0) {
            out->write(value->data, value->size);
            put(out, "\n");
        } else {
            put(out, "null\n");
        }
        // A value cut short by lack of memory has been written as far as it goes; its error marks
        // the output as failed.
        passError(out, value->getError());
        ++written;
    }
    // An enumerator without memory for its buffer stops early.
    if (written != entries.Count())
        out->setError(kZBOSNoMemory);
    put(out, ">>");
    passError(out, error);
    return out->isOK();
}

// ---------------------------------------------------------------------------
// ZPDFStreamData
// ---------------------------------------------------------------------------

ZPDFStreamData::ZPDFStreamData() : top(&mem) {}

ZPDFStreamData::~ZPDFStreamData()
{
    // Runs from the last filter added to the first, so each one is gone before the target it
    // points to.
    for (int i = filters.count; i-- > 0;) {
        ZPDFFilter* filter = filters.data[i];
        filters.data[i] = nullptr;
        delete filter;
    }
    filters.clear();
}

// Puts a new filter on top of the chain, so it must be called before data is written. An unknown
// kind gives false and no error; a lack of memory gives false and an error in mem.
bool ZPDFStreamData::addFilter(int kind)
{
    ZPDFFilter* filter;
    switch (kind) {
    case kZPDFFilterHex:
        filter = new ZPDFFilterHex(top);
        break;
    case kZPDFFilterBase85:
        filter = new ZPDFFilterBase85(top);
        break;
    case kZPDFFilterDCT:
        filter = new ZPDFFilterDCT(top);
        break;
    case kZPDFFilterFlate:
        filter = new ZPDFFilterFlate(top);
        // The filter object can exist without its deflate stream. It is dropped here, and the null
        // then takes the same path as a failed new.
        if (filter && !static_cast<ZPDFFilterFlate*>(filter)->hasDeflater()) {
            delete filter;
            filter = nullptr;
        }
        break;
    default:
        return false;
    }
    // A filter that is not listed would become the top of the chain
    // unreadable and never freed: it is refused instead.
    if (!filter || !filters.append(filter)) {
        // top still points to the previous filter or to mem, so the chain works on as it was
        // before the call.
        delete filter;
        mem.setError(kZBOSNoMemory);
        return false;
    }
    // The last filter added is the first to get the data: after hex and then Flate, bytes are
    // deflated, turned into digits and stored in mem.
    top = filter;
    return true;
}

bool ZPDFStreamData::close()
{
    // One call closes the whole chain, since every filter closes its target after writing its own
    // tail.
    bool closed = top->close();
    // The line feed comes after the close so that it stands behind the last encoded byte.
    // Unfiltered data gets none.
    if (filters.count > 0)
        mem.writeUByte('\n');
    return closed;
}

// ---------------------------------------------------------------------------
// ZPDFOStream
// ---------------------------------------------------------------------------

ZPDFOStream::ZPDFOStream() {}

ZPDFOStream::~ZPDFOStream() {}

bool ZPDFOStream::addFilter(int kind)
{
    return data.addFilter(kind);
}

ZBOutStreamBase* ZPDFOStream::getStream()
{
    return data.top;
}

// Must run after the last data is written and before write. Keys may still be added afterwards, as
// they don't touch the data.
void ZPDFOStream::finish()
{
    data.close();
    // Read only after the close, when the filters' tails and the added line feed are in mem and
    // count towards the length.
    setInt("Length", data.mem.size);
    const ZBTArray<ZPDFFilter*>& filters = data.filters;
    // A single filter is given as a plain name, several as an array; without filters no entry is
    // made.
    if (filters.count == 1) {
        setName("Filter", filters.data[0]->getName());
    } else if (filters.count > 1) {
        // The array of names, first added first: the order of decoding.
        ZBOutMemStream* value = valueStream("Filter");
        if (!value)
            return;
        put(value, "[");
        long long total = 0;
        for (int i = 0; i < filters.count; ++i) {
            if (i > 0)
                put(value, total <= kArraySpaceLimit ? " " : "\n");
            const char* name = filters.data[i]->getName();
            int length = static_cast<int>(strlen(name));
            zpdfWriteName(value, name, length);
            // The extra one is the slash; separators are not counted, as in ZPDFOArray::write.
            total += length + 1;
        }
        put(value, "]");
    }
}

// Writes what finish left in the dictionary and in mem; it changes neither. The error of mem is
// passed on last and includes what the filters handed down when the chain was closed.
bool ZPDFOStream::write(ZBOutStreamBase* out) const
{
    ZPDFODict::write(out);
    put(out, "\nstream\n");
    out->write(data.mem.data, data.mem.size);
    put(out, "endstream");
    passError(out, data.mem.getError());
    return out->isOK();
}
