// ZBParamTextFile: a small configuration file of "key = value" lines, held
// in memory and looked up by key without regard to case (zbx_wcsicmp).
//
// The file is read line by line as UTF-8:
// - a physical line is read whole, whatever its length, up to its line feed
//   (a zero byte ends its text);
// - spaces and tabs at its start are skipped; a line whose first other byte
//   is '#' is a comment;
// - one trailing line feed is removed, then trailing spaces and tabs; a line
//   that is empty then is skipped;
// - a line ending in a backslash continues: the backslash goes and the next
//   line that is neither blank nor a comment (its leading blanks skipped) is
//   joined on directly, repeatedly; at the end of the file the text so far
//   is the line. A carriage return before the line feed stays, so in a file
//   with CR LF line ends a backslash does not continue a line;
// - a logical line that memory does not suffice for, to be read or decoded
//   whole, is skipped, never taken shortened; a physical line cut so ends
//   its logical line;
// - a logical line with an '=' is an entry: the key is the text before the
//   first '=', the value the text after it, both trimmed of white space
//   (iswspace, carriage returns included); lines without '=' and entries
//   with an empty key are ignored.
#ifndef KLV_IO_PARAM_FILE_H
#define KLV_IO_PARAM_FILE_H

#include <cstddef>
#include <cstdio>

#include "base/tarray.h"
#include "base/wide_string.h"

class ZBParamTextFile {
public:
    // One key and its value; keys are unique without regard to case.
    struct Entry {
        ZBStringW key;   // in the case form it was first stored with
        ZBStringW value;

        static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
        static void operator delete(void* block) noexcept { zbx_free_hook(block); }
    };

    // No entries.
    ZBParamTextFile() {}
    // Deletes every entry.
    virtual ~ZBParamTextFile();
    ZBParamTextFile(ZBParamTextFile const&) = delete;
    ZBParamTextFile& operator=(ZBParamTextFile const&) = delete;

    // Adds the entries of the file (backslashes in the path read as '/'):
    // later values replace earlier ones of the same key. False only when the
    // file cannot be opened; the entries held stay then.
    bool load(ZBStringW const& path);
    // Copies the value of key into value and answers true; false, with value
    // unchanged, when there is no such key.
    bool getValue(ZBStringW const& key, ZBStringW& value) const;
    // The entry of key, owned by this object; null when there is none.
    Entry* findEntry(ZBStringW const& key) const;
    // putEntry, except that an empty key is ignored.
    void setValue(ZBStringW const& key, ZBStringW const& value);
    // Replaces the value of an existing key (its stored case stays), or
    // appends a new entry. When memory runs out nothing changes.
    void putEntry(ZBStringW const& key, ZBStringW const& value);
    // The entries in the order their keys were first stored; owned here.
    ZBTArray<Entry*> const& entries() const { return m_entries; }

    // Reads the next logical line of the format above into line (the bytes
    // of its physical lines joined, then decoded). False at the end of the
    // file (line unchanged) or for a null file.
    static bool readLogicalLine(FILE* file, ZBStringW& line);

private:
    ZBTArray<Entry*> m_entries; // owned
};

#endif
