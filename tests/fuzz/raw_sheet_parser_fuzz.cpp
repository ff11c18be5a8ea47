// Fuzz target of the cell value parser. The first byte picks the user's
// separators and the date order; the rest is a cell text in UTF-8. The text
// is classified plainly and through both forms of the loader's parse, and
// the parser must come back with the user's settings. The loader's plain
// number shortcut, narrow and wide, must read only what the whole rule
// reads as the same number. A minus written as a dash and the spaces the
// number rule passes over read as '-' and ' ' read; a gap is an empty
// text, a missing value's mark or a number beyond the largest double.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/date_parser.h"
#include "chart/document/raw_sheet_parser.h"

namespace {

// Separators the front ends pass, and some that collide with dates.
const wchar_t kSeparators[8] = {L'.', L',', L'/', L'-', L' ', L'\'', 0, L'\u00A0'};

void check(bool condition)
{
    if (!condition)
        abort();
}

void checkResult(int32_t kind, double value)
{
    check(kind >= kFCCellEmpty && kind <= kFCCellDate);
    if (kind == kFCCellEmpty || kind == kFCCellText)
        check(value == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    uint8_t flags = data[0];
    ZBStringW text;
    text.setUTF8(reinterpret_cast<char const*>(data + 1), static_cast<int>(size - 1));

    FCRawSheetParser parser;
    wchar_t decimal = kSeparators[flags & 7];
    wchar_t thousands = kSeparators[(flags >> 3) & 7];
    parser.setSeparators(decimal, thousands);
    if (parser.dateParser)
        parser.dateParser->dateOrder = (flags >> 6) % 3;

    double value = -1;
    int32_t kind = -1;
    parser.parseValue(text.getChars(), &value, &kind);
    checkResult(kind, value);
    char const* bytes = reinterpret_cast<char const*>(data + 1);
    // The form of a plain number, narrow or wide, is the one the whole rule
    // finds.
    auto sameForm = [&](FCNumberForm const& plainForm) {
        FCNumberForm form;
        double again = 0;
        int32_t againKind = 0;
        parser.parseText(text.getChars(), &again, &againKind, nullptr, &form);
        check(form.cut == plainForm.cut && form.dottedDate == plainForm.dottedDate
              && form.looseMark == plainForm.looseMark && form.looseSpace == plainForm.looseSpace
              && form.apostrophe == plainForm.apostrophe && form.marks == plainForm.marks
              && form.mark == plainForm.mark && memcmp(&form.marked, &plainForm.marked, sizeof form.marked) == 0);
    };
    double plain = -1;
    FCNumberForm plainForm;
    if (parser.parsePlainNumber(bytes, bytes + (size - 1), &plain, &plainForm)) {
        check(kind == kFCCellNumber && memcmp(&plain, &value, sizeof plain) == 0);
        sameForm(plainForm);
    } else {
        check(plain == -1);
    }
    double plainWide = -1;
    FCNumberForm wideForm;
    if (parser.parsePlainNumber(text.getChars(), text.getChars() + text.getLength(), &plainWide, &wideForm)) {
        check(kind == kFCCellNumber && memcmp(&plainWide, &value, sizeof plainWide) == 0);
        sameForm(wideForm);
    }
    double number = -1;
    if (!parser.parseNumber(text.getChars(), &number))
        check(number == 0);

    // What a reading passes over that changes what the text says is one of
    // its kinds, and only a number's or a word's.
    int32_t passed = -1;
    parser.parseText(text.getChars(), &value, &kind, &passed);
    checkResult(kind, value);
    check(passed >= kFCPassedNothing && passed <= kFCPassedBrackets);
    check(passed == kFCPassedNothing || kind == kFCCellNumber || kind == kFCCellText);
    // A gap is an empty text, a missing value's mark (a word) or a number
    // beyond the largest double.
    bool gap = FCRawSheetParser::isGap(kind, value, text.getChars());
    check(kind != kFCCellEmpty || gap);
    check(!gap || kind == kFCCellEmpty || kind == kFCCellText || !std::isfinite(value));
    check(!FCRawSheetParser::isMissingMark(text.getChars()) || kind != kFCCellNumber || !std::isfinite(value)
          || text.getLength() == 0);
    // The minus sign and the en dash read as '-', and every character the
    // number rule passes over as a space reads as ' ', where neither
    // separator is one of them.
    auto own = [](wchar_t c) { return c == L'-' || c == L' ' || c == L'\u00A0'; };
    if (!own(decimal) && !own(thousands)) {
        std::wstring ascii(text.getChars());
        bool changed = false;
        for (wchar_t& c : ascii) {
            wchar_t plainChar = c == L'\u2212' || c == L'\u2013' ? L'-'
                                : c != L' ' && FCRawSheetParser::isNumberSpace(c) ? L' '
                                                                                  : c;
            changed |= plainChar != c;
            c = plainChar;
        }
        double written = -1;
        double asciiNumber = -1;
        if (changed) {
            bool read = parser.parseNumber(text.getChars(), &written);
            check(read == parser.parseNumber(ascii.c_str(), &asciiNumber));
            check(memcmp(&written, &asciiNumber, sizeof written) == 0);
        }
    }

    ZBStringW cell = text;
    parser.parseCell(cell, &value, &kind, false);
    checkResult(kind, value);
    parser.parseCell(cell, &value, &kind, true);
    checkResult(kind, value);
    check(parser.decimalSeparator == decimal && parser.thousandsSeparator == thousands);
    check(parser.dateParser != parser.invariantDateParser);
    if (parser.dateParser)
        check(parser.dateParser->allowMonthYear);
    return 0;
}
