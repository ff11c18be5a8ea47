// The object model of the PDF writer: every object writes its own PDF
// syntax to an output stream.
//
//   ZPDFObject     base: the object number (0 while not an indirect object)
//   ZPDFOIndirect  a reference "n g R"
//   ZPDFOName      a name, "/" and its escaped bytes
//   ZPDFOString    a text string: literal "(...)" for plain ASCII, else
//                  UTF-16BE hexadecimal "<FEFF...>"
//   ZPDFOArray     "[...]" of owned elements
//   ZPDFODict      "<<...>>": each key owns a memory stream holding its value
//                  already serialised, so nested values are frozen when set
//   ZPDFOStream    a dictionary with stream data behind a chain of filters
//
// Objects are plain objects owned explicitly; made with new they live in
// hook memory. Writers never stop on an output error: they write on, copy
// any error that a value stream, a stream's memory or a container holds onto
// the output (first error sticks), and report whether the output holds no
// error at the end.
#ifndef KLV_EXPORT_PDF_PDF_OBJECTS_H
#define KLV_EXPORT_PDF_PDF_OBJECTS_H

#include <cstddef>
#include <cstdint>

#include "base/cs_dictionary.h"
#include "base/narrow_string.h"
#include "base/tarray.h"
#include "base/zbx.h"
#include "io/memory_streams.h"
#include "io/stream.h"

class ZPDFFilter;

// Writes "/" and the name form of length bytes: bytes below 0x21 or above
// 0x7E and the delimiters # ( ) / % < > [ ] { } become "#" and two
// upper-case hex digits; runs of other bytes go out in one write each.
void zpdfWriteName(ZBOutStreamBase* out, const char* bytes, int length);
// Writes a text string of length UTF-8 bytes: "()" when empty; the
// hexadecimal form "<FEFF" + four digits per UTF-16 unit + ">" when any byte
// is 0x7F or above (characters above U+FFFF as surrogate pairs); otherwise
// the literal form with ( ) \ escaped and a backslash-newline before any byte
// that would follow 70 or more bytes on a line.
void zpdfWriteText(ZBOutStreamBase* out, const char* bytes, int length);

class ZPDFObject {
public:
    ZPDFObject() : number(0) {}
    virtual ~ZPDFObject();

    ZPDFObject(const ZPDFObject&) = delete;
    ZPDFObject& operator=(const ZPDFObject&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // Writes the object's PDF text to out; true when out holds no error
    // afterwards.
    virtual bool write(ZBOutStreamBase* out) const = 0;

    uint32_t number; // object number in the file; 0 while not indirect
};

class ZPDFOIndirect : public ZPDFObject {
public:
    ZPDFOIndirect(uint32_t objNum, uint32_t genNum) : objNum(objNum), genNum(genNum) {}
    ~ZPDFOIndirect() override;
    // "%u %u R".
    bool write(ZBOutStreamBase* out) const override;

    uint32_t objNum; // number of the object referred to
    uint32_t genNum; // its generation
};

class ZPDFOName : public ZPDFObject {
public:
    explicit ZPDFOName(const ZBStringA& name) : name(name) {}
    ~ZPDFOName() override;
    // The name form (zpdfWriteName).
    bool write(ZBOutStreamBase* out) const override;

    ZBStringA name; // the bytes, without the slash
};

class ZPDFOString : public ZPDFObject {
public:
    explicit ZPDFOString(const ZBStringA& text) : text(text) {}
    ~ZPDFOString() override;
    // The text string (zpdfWriteText).
    bool write(ZBOutStreamBase* out) const override;

    ZBStringA text; // UTF-8
};

class ZPDFOArray : public ZPDFObject {
public:
    ZPDFOArray() : error(kZBOSOk) {}
    // Deletes the elements in array order.
    ~ZPDFOArray() override;

    // Appends element, which the array then owns. A null element is refused
    // (false); an element that cannot be held for lack of memory is deleted
    // and the array records kZBOSNoMemory, which it reports when written.
    bool add(ZPDFObject* element);
    // "[", the elements separated by a space while the elements written so
    // far total 69 bytes or less, else by a line feed, then "]".
    bool write(ZBOutStreamBase* out) const override;

    ZBTArray<ZPDFObject*> elements; // owned
    ZBOSError error;                // kZBOSNoMemory once an element was lost
};

class ZPDFODict : public ZPDFObject {
public:
    typedef CSDictionary<ZBStringA, ZBOutMemStream*> Entries;

    ZPDFODict();
    // Deletes every value stream.
    ~ZPDFODict() override;

    // The value stream of key (null or empty: the empty key), emptied when
    // the key is present, added empty at the end of the key order when it
    // is absent; the caller writes the value's PDF text into it. Null when
    // the key cannot be stored for lack of memory: the dictionary then
    // records kZBOSNoMemory and reports it when written.
    ZBOutMemStream* valueStream(const char* key);
    // The value of key in name form; a null or empty name gives a lone "/".
    void setName(const char* key, const char* name);
    // The decimal text of value.
    void setInt(const char* key, int value);
    // "%u %u R".
    void setRef(const char* key, uint32_t objNum, uint32_t genNum);
    // "true" or "false".
    void setBool(const char* key, bool value);
    // The bytes of text up to its zero, unchanged (pre-formatted values such
    // as "[0 0 612 792]"); text may be the key's current value.
    void setRaw(const char* key, const char* text);
    void setRawA(const char* key, const ZBStringA& text);
    // The UTF-8 encoding of the wide text; an empty text leaves the value
    // empty.
    void setRawW(const char* key, const wchar_t* text);
    // The value stream of key, or null; nothing changes.
    ZBOutMemStream* find(const char* key) const;
    // Removes key and deletes its value stream; true when it was present.
    bool remove(const char* key);
    // Removes every key and deletes every value stream.
    void clear();
    // Number of keys.
    int count() const { return entries.Count(); }
    // "<<", then per key in the dictionary's order the key's name form, a
    // space and the value (or "null" for an empty one) with a line feed,
    // then ">>".
    bool write(ZBOutStreamBase* out) const override;

    Entries entries;  // key (without the slash) to its value stream, owned
    ZBOSError error;  // kZBOSNoMemory once a key could not be stored

private:
    // Sets key's value to length bytes, copied first when they lie inside
    // the key's own value stream, which valueStream empties.
    void setBytes(const char* key, const char* bytes, int length, bool asName);
};

// The data of a stream object: the encoded bytes and the chain of filters
// that encodes them.
class ZPDFStreamData {
public:
    ZPDFStreamData();
    // Deletes the filters, the last added first (a filter may still write
    // into the one below it as it goes), then the memory.
    virtual ~ZPDFStreamData();

    ZPDFStreamData(const ZPDFStreamData&) = delete;
    ZPDFStreamData& operator=(const ZPDFStreamData&) = delete;

    // Adds a filter of kind (1 ASCIIHex, 2 ASCII85, 6 DCT, 7 Flate) over the
    // current top, which it then becomes; true when it was added. Another
    // kind is refused and nothing changes. A filter that cannot be made or
    // held (no memory for it, its deflate stream or the list) is refused and
    // deleted, and mem records kZBOSNoMemory.
    bool addFilter(int kind);
    // Closes top, which finishes the chain down to mem, then appends one
    // line feed to mem when there is at least one filter.
    bool close();

    ZBOutMemStream mem;           // the encoded bytes
    ZBTArray<ZPDFFilter*> filters; // in the order added; owned
    ZBOutStreamBase* top;         // where data is written: &mem or the last filter
};

class ZPDFOStream : public ZPDFODict {
public:
    ZPDFOStream();
    ~ZPDFOStream() override;

    // ZPDFStreamData::addFilter; filters go on before any data.
    bool addFilter(int kind);
    // The stream the caller writes the content into (the top of the chain).
    ZBOutStreamBase* getStream();
    // Ends the data: closes the chain, sets "Length" to the encoded size and,
    // with filters, "Filter" to the name of the one filter or an array of
    // the names in the order added. Called once, after the last data.
    void finish();
    // The dictionary, "\nstream\n", the encoded bytes, "endstream".
    bool write(ZBOutStreamBase* out) const override;

    ZPDFStreamData data; // the encoded bytes and the filter chain
};

#endif
