// Fuzz target of text data loading into the raw sheet. The first byte picks
// the form (narrow or wide), merging, the invariant parse, title detection
// and the delimiter set; the rest is the text, handed over as it is (wide
// text unaligned every other time). The loaded sheet must keep its shape
// through the title rules, a transpose and the text output, its cells must
// hold what the parser's whole rule reads in their texts, and narrow text
// must load as the same text decoded whole and loaded wide, and as the same
// text behind a byte-order mark. The judgement on the reading is made on
// every loaded sheet, for every plot type, and on the same lines made too
// wide for the judge to read them whole.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/narrow_string.h"
#include "chart/document/reading_judge.h"
#include "chart/document/raw_sheet.h"
#include "chart/styles/plot_style.h"
#include "support/raw_sheet_shape.h"

namespace {

// Delimiter sets: ASCII, several at once, and characters outside ASCII
// whose UTF-8 sequences share bytes with other characters.
wchar_t const* const kDelimiters[4] = {L";", L",\t ", L"\u00A7", L";\u20AC|"};

// A failed check names its line before the abort: the crash's input and
// the line tell which property broke.
void checkAt(bool condition, int line)
{
    if (!condition) {
        fprintf(stderr, "raw_sheet_text_fuzz.cpp:%d: check failed\n", line);
        abort();
    }
}
#define check(condition) checkAt((condition), __LINE__)

void checkShape(FCRawSheet const& sheet)
{
    check(rawSheetShapeOK(sheet));
}

// The judgement on a loaded sheet, its title flags decided as the command
// line decides them (size, the input's, picks the reading's flags and the
// chart kind): a fault it knows, an advice of the delimiters, separators and
// flags it tried, evidence where the fault has some; the sheet unchanged.
void judgeAndCheck(FCRawSheet& sheet, FCTextShape const& shape, FCDataText const& source, ZBStringW const& delimiters,
                   bool merge, bool detect, size_t size)
{
    int32_t rows = sheet.rowCount;
    int32_t columns = sheet.columnCount;
    if (!detect)
        sheet.detectTitles(false);
    // What the reader decided besides the text: from the text's
    // length, so that every input meets one reading.
    FCReading reading;
    reading.delimiters = delimiters;
    reading.merge = merge;
    reading.seriesInRows = sheet.seriesInRows;
    reading.titlesInFirstRow = (size & 1) != 0 ? sheet.titlesInFirstRow : -1;
    reading.titlesInFirstColumn = (size & 2) != 0 ? sheet.titlesInFirstColumn : -1;
    FCChartTakes takes;
    takes.plotType = static_cast<int32_t>((size >> 2) % 8); // no plot, or each plot type
    takes.areaOption = (size & 32) != 0;
    takes.stock = takes.plotType == kFCPlotLine && (size & 64) != 0;
    FCJudgement judgement = fcJudgeReading(sheet, shape, source, reading, takes);
    check(judgement.found.fault >= kFCFaultNone && judgement.found.fault < kFCFaultCount);
    check(judgement.stays.fault >= kFCFaultNone && judgement.stays.fault < kFCFaultCount);
    check(judgement.best.editCount >= 0 && judgement.best.editCount <= kFCMaxEdits);
    for (int e = 0; e < judgement.best.editCount; ++e) {
        FCTextEdit const& edit = judgement.best.edits[e];
        check(edit.kind > kFCEditNone && edit.kind <= kFCEditDropRepeats);
        check(edit.kind != kFCEditDropLines || (edit.line >= 1 && (edit.count >= 1 || edit.count == -1)));
        check(edit.kind != kFCEditDropColumn || edit.column >= 1);
    }
    // An advice is a fault's: a reading without fault is told nothing but
    // that its first line reads both ways.
    check(judgement.found.fault != kFCFaultNone || !judgement.best.changes() || judgement.rivalLine != 0);
    check(judgement.rivalLine >= 0 && judgement.rivalLine <= 3);
    // Every reading named, followed (the head edited as its edits say,
    // read with its options), is judged silent, or keeps the fault no
    // option mends. Where the head is the whole table: it reads as the
    // sheet's rows (a text of malformed bytes may decode into other lines).
    FCRawSheet whole;
    bool headIsTable = !shape.headCut
                       && whole.loadText(shape.head.getChars(), size_t(shape.head.getLength()) * sizeof(wchar_t),
                                         delimiters, merge, true, false, false)
                       && whole.rowCount == sheet.rowCount;
    auto followed = [&](FCAdvisedReading const& named) {
        FCReading next = named.options;
        // A format the words name is the user's, followed.
        next.formatGiven = reading.formatGiven || named.decimalChanged || named.thousandsChanged;
        next.titlesInFirstRow = next.titlesInFirstRow >= 0 ? next.titlesInFirstRow : reading.titlesInFirstRow;
        next.titlesInFirstColumn =
            next.titlesInFirstColumn >= 0 ? next.titlesInFirstColumn : reading.titlesInFirstColumn;
        ZBStringW text = fcEditedText(shape.head, named.edits, named.editCount, next.delimiters, next.merge);
        FCRawSheet advised;
        advised.parser = sheet.parser;
        advised.parser.setSeparators(next.decimalSeparator, next.thousandsSeparator);
        advised.seriesInRows = next.seriesInRows;
        FCTextShape advisedShape;
        if (!advised.loadText(text.getChars(), size_t(text.getLength()) * sizeof(wchar_t), next.delimiters,
                              next.merge, true, false, false, &advisedShape, true))
            return;
        advised.detectTitles(false);
        if (next.titlesInFirstRow >= 0)
            advised.titlesInFirstRow = next.titlesInFirstRow != 0;
        if (next.titlesInFirstColumn >= 0)
            advised.titlesInFirstColumn = next.titlesInFirstColumn != 0;
        FCDataText edited;
        edited.data = text.getChars();
        edited.size = size_t(text.getLength()) * sizeof(wchar_t);
        edited.wide = true;
        FCJudgement again = fcJudgeReading(advised, advisedShape, edited, next, takes);
        check(!again.advises() || advised.rowCount == 0);
        // The head is decoded: bytes of another encoding, which no option
        // mends, are no longer in it.
        check(again.found.fault == judgement.stays.fault || advised.rowCount == 0
              || judgement.stays.fault == kFCFaultBadBytes || judgement.stays.fault == kFCFaultQuotedBreaks);
    };
    if (headIsTable && (judgement.best.changes() || judgement.rivalLine != 0)) {
        followed(judgement.best);
        if (judgement.rivalLine != 0)
            followed(judgement.rival);
    }
    check(judgement.found.fault != kFCFaultSplitQuotes || !judgement.found.sampleEnd.isEmpty());
    check(judgement.found.fault != kFCFaultNegativeSlices
          || (takes.plotType == kFCPlotPie && judgement.found.value < 0));
    check(judgement.found.fault != kFCFaultNoData || rows == 0 || columns == 0);
    check(judgement.stays.fault != kFCFaultEmptyLines
          || (judgement.stays.line >= 1 && judgement.stays.count >= 1 && judgement.stays.line <= rows));
    check(judgement.best.options.delimiters.getLength() >= 1 || delimiters.isEmpty());
    check(sheet.rowCount == rows && sheet.columnCount == columns);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // The checks below read every line times the widest line, which grows
    // with the square of the text's length: 2 KB keeps the worst case near
    // a million cells.
    if (size < 1 || size > 2048)
        return 0;
    uint8_t flags = data[0];
    bool wide = (flags & 0x01) != 0;
    bool merge = (flags & 0x02) != 0;
    bool invariant = (flags & 0x04) != 0;
    bool detect = (flags & 0x08) != 0;
    ZBStringW delimiters(kDelimiters[(flags >> 4) & 3]);

    // Wide text is read from an odd address when bit 6 is set.
    size_t offset = wide && (flags & 0x40) ? 1 : 0;
    std::vector<uint8_t> text(size - 1 + offset);
    if (size > 1)
        memcpy(text.data() + offset, data + 1, size - 1);

    FCRawSheet sheet;
    sheet.seriesInRows = (flags & 0x80) != 0;
    FCTextShape shape;
    if (!sheet.loadText(text.data() + offset, size - 1, delimiters, merge, wide, invariant, detect, &shape, true))
        return 0;
    checkShape(sheet);
    FCDataText whole;
    whole.data = text.data() + offset;
    whole.size = size - 1;
    whole.wide = wide;
    judgeAndCheck(sheet, shape, whole, delimiters, merge, detect, size);

    // The first lines made wide (each its own text many times over, joined
    // by the first delimiter), so that the head cannot hold them whole and
    // the judge reads the table's corner; for the inputs whose length has
    // bit 7 set, as the judge of a corner costs more.
    if (!wide && (size & 128) != 0) {
        size_t const wideLines = 12;      // more than the head takes whole when long
        size_t const wideChars = kFCHeadChars / 7; // a line the head cannot take 8 of
        ZBStringA joiner(ZBStringW(delimiters.getChars()[0], 1));
        std::string widened;
        size_t line = 0;
        for (size_t start = 1; start < size; ++line) {
            uint8_t const* feed = static_cast<uint8_t const*>(memchr(data + start, '\n', size - start));
            size_t end = feed ? size_t(feed - data) : size;
            std::string text(reinterpret_cast<char const*>(data + start), end - start);
            widened += text;
            for (size_t length = text.size(); line < wideLines && length < wideChars; length += text.size() + 1) {
                widened.append(joiner.getChars(), size_t(joiner.getLength()));
                widened += text;
            }
            widened += '\n';
            start = end + 1;
        }
        FCRawSheet wideSheet;
        wideSheet.seriesInRows = sheet.seriesInRows;
        FCTextShape wideShape;
        FCDataText widenedText;
        widenedText.data = widened.data();
        widenedText.size = widened.size();
        if (wideSheet.loadText(widened.data(), widened.size(), delimiters, merge, false, invariant, detect,
                               &wideShape))
            judgeAndCheck(wideSheet, wideShape, widenedText, delimiters, merge, detect, size);
    }
    if (!invariant) {
        // Cells read in place as plain numbers included; a bounded number of
        // them, as the grid can be large. The cells whose reading passed
        // something over are those the loader counted, and those where
        // values stand are the ones found for the warning, the first first.
        int checked = 0;
        int64_t passedOver = 0;
        int64_t valuesPassedOver = 0;
        // The facts of the numbers' forms, counted again from the cells.
        int64_t forms[kFCFactKinds] = {};
        int firstRow = -1, firstColumn = -1;
        for (int r = 0; r < sheet.rowCount && checked < 4096; ++r) {
            for (int c = 0; c < sheet.columnCount && checked < 4096; ++c, ++checked) {
                FCRawSheet::Cell const* cell = sheet.cellAt(r, c);
                if (cell->textIsEmpty())
                    continue;
                double value = -1;
                int32_t kind = -1;
                int32_t passed = -1;
                FCRawSheet::Cell::ShortChars buffer;
                wchar_t const* text = cell->textChars(buffer);
                FCNumberForm form;
                sheet.parser.parseText(text, &value, &kind, &passed, &form);
                check(kind == cell->kind && memcmp(&value, &cell->value, sizeof value) == 0);
                check(kind == kFCCellNumber || (!form.cut && !form.looseMark && !form.looseSpace
                                                && form.marks == kFCMarksNone));
                if (kind == kFCCellNumber) {
                    forms[kFCFactCut] += form.cut && !form.dottedDate;
                    forms[kFCFactDottedDate] += form.dottedDate;
                    forms[kFCFactLooseMark] += form.looseMark;
                    forms[kFCFactLooseSpace] += form.looseSpace;
                    forms[kFCFactThree] += form.marks == kFCMarksThree;
                    forms[kFCFactDecimals] += form.marks == kFCMarksOther;
                    forms[kFCFactNumber] += 1;
                    forms[kFCFactNegative] += value < 0;
                }
                check(passed >= kFCPassedNothing && passed <= kFCPassedBrackets);
                check(passed == kFCPassedNothing || kind == kFCCellNumber || kind == kFCCellText);
                passedOver += passed != kFCPassedNothing;
                if (passed != kFCPassedNothing && r >= (sheet.titlesInFirstRow ? 1 : 0)
                    && c >= (sheet.titlesInFirstColumn ? 1 : 0) && valuesPassedOver++ == 0) {
                    firstRow = r;
                    firstColumn = c;
                }
                // A gap is an empty cell, a missing value's mark (a text)
                // or a number beyond the largest double.
                bool gap = FCRawSheetParser::isGap(kind, value, text);
                check(!gap || kind == kFCCellEmpty || kind == kFCCellText || !std::isfinite(value));
                check(kind != kFCCellEmpty || gap);
            }
        }
        if (!detect && checked < 4096) {
            check(passedOver == shape.facts.cells[kFCFactPassed].cells(false, false));
            // The loader counts with the same rule, whichever road a cell
            // took (read in place as a plain number or parsed whole).
            for (int fact : {kFCFactCut, kFCFactDottedDate, kFCFactLooseMark, kFCFactLooseSpace, kFCFactThree,
                             kFCFactDecimals, kFCFactNumber, kFCFactNegative})
                check(forms[fact] == shape.facts.cells[fact].cells(false, false));
            FCPassedOver found;
            sheet.findPassedOver(shape, found);
            check(found.cells == valuesPassedOver);
            check(found.cells == 0
                  || (found.row == firstRow && found.column == firstColumn && found.what != kFCPassedNothing
                      && found.text == sheet.cellAt(firstRow, firstColumn)->text()));
        }
    }

    // Narrow text split by bytes reads as the same text decoded whole and
    // split by characters: no malformed byte swallows a delimiter, and a
    // sequence cut by a field's end is one '?' as it is in the whole text.
    // What the loader sees of the lines is the same in both forms where the
    // text ends in a whole character (bytes of a sequence cut at the very
    // end are no character once decoded, and the line before them may end
    // differently; whether characters follow a zero may differ likewise).
    if (!wide && size > 1) {
        char const* bytes = reinterpret_cast<char const*>(data + 1);
        int length = static_cast<int>(size - 1);
        std::vector<wchar_t> decoded(size_t(zbx_utf8_count(bytes, length)) + 1);
        int count = zbx_utf8_to_wcs(bytes, length, decoded.data(), static_cast<int>(decoded.size()));
        FCRawSheet whole;
        whole.seriesInRows = sheet.seriesInRows;
        FCTextShape wholeShape;
        if (whole.loadText(decoded.data(), size_t(count) * sizeof(wchar_t), delimiters, merge, true, invariant,
                           detect, &wholeShape)) {
            if (static_cast<unsigned char>(bytes[length - 1]) < 0x80)
                check(wholeShape.crLines == shape.crLines);
            // A text of nothing but a cut sequence is one empty line in
            // bytes and no line at all decoded: both leave no row, and then
            // their column counts do not matter.
            check(whole.rowCount == sheet.rowCount);
            check(sheet.rowCount == 0 || whole.columnCount == sheet.columnCount);
            for (int r = 0; r < sheet.rowCount; ++r) {
                for (int c = 0; c < sheet.columnCount; ++c)
                    check(whole.cellAt(r, c)->text() == sheet.cellAt(r, c)->text());
            }
        }
    }

    // The bytes that are no part of a UTF-8 character are every byte the
    // decoder reads as a malformed sequence's '?' in the whole text (past
    // the marks before it, up to a zero), a sequence cut by the text's end
    // among them where a zero follows; the first one's line and byte are
    // where the first stands, its line's marks aside.
    if (!wide && size > 1) {
        char const* bytes = reinterpret_cast<char const*>(data + 1);
        size_t length = size - 1;
        size_t at = 0;
        while (length - at >= 3 && memcmp(bytes + at, "\xEF\xBB\xBF", 3) == 0)
            at += 3;
        size_t stop = at;
        while (stop < length && bytes[stop] != 0)
            ++stop;
        int64_t bad = 0;
        int32_t line = 0, badLine = -1, badByte = -1;
        size_t lineStart = at;
        bool lineMarks = true; // still among the marks at the line's start
        while (at < stop) {
            if (lineMarks && stop - at >= 3 && memcmp(bytes + at, "\xEF\xBB\xBF", 3) == 0) {
                at += 3;
                lineStart = at;
                continue;
            }
            lineMarks = false;
            bool malformed = false;
            int n = zbx_utf8_next(bytes + at, static_cast<int>(stop - at), &malformed);
            if (n == 0) {
                malformed = stop < length;
                n = static_cast<int>(stop - at);
                if (!malformed)
                    break;
            }
            if (malformed) {
                if (bad == 0) {
                    badLine = line;
                    badByte = static_cast<int32_t>(at - lineStart);
                }
                bad += n;
            } else if (bytes[at] == '\n') {
                ++line;
                lineStart = at + 1;
                lineMarks = true;
            }
            at += size_t(n);
        }
        check(shape.badBytes == bad);
        check(shape.badLine == badLine && shape.badByte == badByte);
        check(shape.badCuts <= shape.facts.cells[kFCFactNumber].cells(false, false));
    }

    // Byte-order marks before the text change nothing: the same cells and
    // the same shape. The text without the marks it starts with, and
    // behind one or two (a tool that saves the text again adds its own).
    if (!wide) {
        uint8_t const* plain = data + 1;
        size_t plainSize = size - 1;
        while (plainSize >= 3 && plain[0] == 0xEF && plain[1] == 0xBB && plain[2] == 0xBF) {
            plain += 3;
            plainSize -= 3;
        }
        std::vector<uint8_t> marked = {0xEF, 0xBB, 0xBF};
        if (size & 4)
            marked.insert(marked.end(), {0xEF, 0xBB, 0xBF});
        marked.insert(marked.end(), plain, plain + plainSize);
        FCRawSheet behind;
        behind.seriesInRows = sheet.seriesInRows;
        FCTextShape behindShape;
        FCRawSheet again;
        again.seriesInRows = sheet.seriesInRows;
        FCTextShape againShape;
        bool loaded = behind.loadText(marked.data(), marked.size(), delimiters, merge, false, invariant, detect,
                                      &behindShape);
        bool reloaded = again.loadText(plain, plainSize, delimiters, merge, false, invariant, detect, &againShape);
        check(loaded == reloaded);
        check(behind.rowCount == again.rowCount && behind.columnCount == again.columnCount);
        check(behindShape.zeroCut == againShape.zeroCut && behindShape.crLines == againShape.crLines
              && behindShape.valuelessForm == againShape.valuelessForm
              && behindShape.valuelessText == againShape.valuelessText && behindShape.head == againShape.head
              && behindShape.headCut == againShape.headCut);
        for (int r = 0; r < again.rowCount; ++r) {
            for (int c = 0; c < again.columnCount; ++c) {
                check(behind.cellAt(r, c)->text() == again.cellAt(r, c)->text());
                check(behind.cellAt(r, c)->kind == again.cellAt(r, c)->kind);
            }
        }
    }

    // A NUL-terminated copy for the delimiter guess.
    std::vector<uint8_t> terminated(data + 1, data + size);
    terminated.resize((terminated.size() + 3) / 4 * 4 + 4, 0);
    if (wide) {
        std::vector<wchar_t> chars(terminated.size() / 4);
        memcpy(chars.data(), terminated.data(), terminated.size());
        FCRawSheet::isLikelyDelimiter(chars.data(), true, delimiters.getChars()[0]);
    } else {
        FCRawSheet::isLikelyDelimiter(terminated.data(), false, delimiters.getChars()[0]);
    }

    ZBTArray<char> out;
    int n = sheet.toText(wide, delimiters.getChars()[0], merge, out);
    check(n < 0 || n + (wide ? 4 : 1) == out.count);

    FCRawSheet* copy = sheet.clone();
    if (copy) {
        copy->transpose();
        checkShape(*copy);
        copy->ensureRoleTitles(flags % 11, 25 + flags % 13);
        checkShape(*copy);
        copy->trimEmptyColumns();
        copy->trimEmptyRows();
        checkShape(*copy);
        delete copy;
    }
    sheet.ensureTitles(true);
    checkShape(sheet);
    return 0;
}
