// Notes on imported data that loads without failing but gives an empty or
// a wrong chart: text in a form the loader does not read (UTF-16, lines
// ended by a carriage return alone, another delimiter), a table of titles
// without values or of nothing at all, and cells whose number is not what
// their text says (a number cut at a comma that is no separator, a date
// written with dots read as a number). The loader records what it sees of
// the text (FCTextShape, raw_sheet.h); fcFindDataNote looks at the loaded
// sheet. Nothing here prints: the command line reports the note, the
// generator API does not ask for one.
#ifndef KLV_CHART_DOCUMENT_DATA_NOTES_H
#define KLV_CHART_DOCUMENT_DATA_NOTES_H

#include <cstdint>

#include "base/wide_string.h"

class FCRawSheet;
struct FCTextShape;

// What a note says, in the order in which fcFindDataNote tests them.
enum FCDataNoteKind : int32_t {
    kFCDataNoteNone = 0,
    kFCDataNoteZeroBytes = 1,    // a zero character ended the text early
    kFCDataNoteNoData = 2,       // no line holds a field
    kFCDataNoteCrLines = 3,      // lines end with a carriage return alone: the text is one line
    kFCDataNoteOneField = 4,     // every line is one field that holds character (another delimiter)
    kFCDataNoteTitlesOnly = 5,   // titles, and no cell for a value
    kFCDataNoteDottedDate = 6,   // a date written with dots is read as a number
    kFCDataNoteDecimalComma = 7, // a number is read up to a comma that is no separator
};

// Where the cell of a dotted date lies.
enum FCDataNotePlace : int32_t {
    kFCDataNoteInValues = 0,      // among the values
    kFCDataNoteInFirstColumn = 1, // in column 0, which is not a title column
    kFCDataNoteInFirstRow = 2,    // in row 0, which is not a title row
};

// A character that delimits the fields of common data files: a note of kind
// kFCDataNoteOneField names the one every line holds.
struct FCOtherDelimiter {
    wchar_t character;
    wchar_t const* name;   // its plural name, as a warning says it ("commas")
    wchar_t const* option; // the delimiter option's value that splits at it, quoted where a shell needs it
};

// The other delimiters, in the order fcFindDataNote tests them.
extern FCOtherDelimiter const kFCOtherDelimiters[4];

struct FCDataNote {
    int32_t kind = kFCDataNoteNone; // FCDataNoteKind
    // kFCDataNoteOneField: the delimiter every line holds, an entry of
    // kFCOtherDelimiters; null otherwise.
    FCOtherDelimiter const* delimiter = nullptr;
    ZBStringW sample;               // dotted date, decimal comma: the first such cell text
    double value = 0;               // the number the sample is read as
    int32_t place = kFCDataNoteInValues; // dotted date: FCDataNotePlace of the sample
};

// The note on sheet, just filled by the text loader, which saw shape; its
// title flags decided and its titles not yet made (so that a first line
// read as values shows as such). The first kind that applies; kind
// kFCDataNoteNone when the data is in order. Reads every cell at most once,
// and the texts of the values only when shape saw numbers of other forms.
FCDataNote fcFindDataNote(FCRawSheet const& sheet, FCTextShape const& shape);

#endif
