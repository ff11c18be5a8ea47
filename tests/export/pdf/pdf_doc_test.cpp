#include "export/pdf/pdf_doc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include "base/time_zone.h"
#include "export/pdf/pdf_filters.h"
#include "pdf_test_files.h"
#include "support/alloc_failure.h"
#include "support/fresh_process.h"
#include "support/python_run.h"

namespace {

// The text of object n as the file holds it, from "n 0 obj\n" to "endobj\n".
std::string objectText(const std::string& file, int n)
{
    std::string start = std::to_string(n) + " 0 obj\n";
    size_t at = file.find(start);
    if (at == std::string::npos || (at > 0 && file[at - 1] != '\n'))
        return "";
    size_t end = file.find("\nendobj\n", at);
    return file.substr(at + start.size(), end - at - start.size());
}

// A document with one page whose content stream draws a rectangle.
void fillOnePage(ZPDFDoc* doc, bool flate)
{
    ZPDFPage* page = doc->getPages()->addPage();
    ZPDFContents* contents = page->addContents();
    if (flate)
        contents->addFilter(kZPDFFilterFlate);
    const char* drawing = "0 0 1 rg 100 100 200 150 re f\n";
    contents->getStream()->write(drawing, static_cast<int>(strlen(drawing)));
    contents->finish();
}

std::string finishDocument(ZPDFDoc* doc, ZBOutMemStream* out)
{
    doc->writeDocument();
    doc->writeXref();
    doc->writeTrailer();
    return pdfBytes(*out);
}

} // namespace

TEST(PdfDoc, HeaderBytes)
{
    ZBOutMemStream out;
    ZPDFDoc doc;
    doc.setStream(&out);
    doc.writeHeader(1, 4);
    EXPECT_EQ(pdfBytes(out), std::string("%PDF-1.4\n%\xE1\xE9\xEB\xD3\n"));
    EXPECT_EQ(out.size, 15);
}

TEST(PdfDoc, NumbersAndObjectsOfAOnePageDocument)
{
    ZBOutMemStream out;
    ZPDFDoc doc;
    doc.setStream(&out);
    EXPECT_EQ(doc.catalog.number, 1u);
    EXPECT_EQ(doc.getPages()->number, 2u);
    doc.writeHeader(1, 4);
    ZPDFPage* page = doc.getPages()->addPage();
    EXPECT_EQ(page->number, 3u);
    EXPECT_EQ(page->resources.number, 4u);
    page->resources.setRaw("ProcSet", "[/PDF]");
    ZPDFContents* contents = page->addContents();
    EXPECT_EQ(contents->number, 5u);
    contents->getStream()->write("0 g", 3);
    contents->finish();
    doc.info.setProducer("klvchart");
    std::string file = finishDocument(&doc, &out);

    EXPECT_EQ(objectText(file, 1), "<</Type /Catalog\n/Pages 2 0 R\n>>");
    EXPECT_EQ(objectText(file, 6), "<</Producer (klvchart)\n>>");
    EXPECT_EQ(objectText(file, 2), "<</Type /Pages\n/Count 1\n/Kids [3 0 R]\n>>");
    EXPECT_EQ(objectText(file, 4), "<</ProcSet [/PDF]\n>>");
    EXPECT_EQ(objectText(file, 5), "<</Length 3\n>>\nstream\n0 gendstream");
    EXPECT_EQ(objectText(file, 3),
              "<</Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 612 792]\n/Resources 4 0 R\n/Contents 5 0 R\n>>");
    // File order: catalog, information, root node, resources, contents, page.
    size_t previous = 0;
    for (int n : {1, 6, 2, 4, 5, 3}) {
        size_t at = file.find("\n" + std::to_string(n) + " 0 obj\n");
        ASSERT_NE(at, std::string::npos) << n;
        EXPECT_GT(at, previous) << n;
        previous = at;
    }
    EXPECT_EQ(pdfStructure(file), "version 1.4\nsubsections 0 7\nobjects 1 2 3 4 5 6\nsize 7\ninfo 6\nok\n");
}

TEST(PdfDoc, CrossReferenceRuns)
{
    struct Case {
        const char* name;
        bool resources;  // the page's resources get a key
        bool info;       // the information dictionary gets a key
        int extraUnwritten;  // numbers handed out and never written
        std::string summary;
    } cases[] = {
        {"all written", true, true, 0, "subsections 0 7\nobjects 1 2 3 4 5 6\nsize 7\ninfo 6"},
        {"empty resources leave 4 out", false, true, 0, "subsections 0 4, 5 2\nobjects 1 2 3 5 6\nsize 7\ninfo 6"},
        {"no information", true, false, 0, "subsections 0 6\nobjects 1 2 3 4 5\nsize 6\ninfo none"},
        {"a gap before the last", false, false, 2, "subsections 0 4, 5 1\nobjects 1 2 3 5\nsize 8\ninfo none"},
    };
    for (const Case& c : cases) {
        ZBOutMemStream out;
        ZPDFDoc doc;
        doc.setStream(&out);
        doc.writeHeader(1, 4);
        fillOnePage(&doc, true);
        if (c.resources)
            static_cast<ZPDFPage*>(doc.getPages()->kids.data[0])->resources.setRaw("ProcSet", "[/PDF]");
        for (int i = 0; i < c.extraUnwritten; ++i)
            doc.newNumber();
        if (c.info)
            doc.info.setCreator("tests");
        std::string file = finishDocument(&doc, &out);
        EXPECT_EQ(pdfStructure(file), "version 1.4\n" + c.summary + "\nok\n") << c.name;
        if (!c.resources) {
            EXPECT_EQ(objectText(file, 3).find("/Resources"), std::string::npos) << c.name;
        }
    }
}

TEST(PdfDoc, TableStartingAfterObjectOne)
{
    ZBOutMemStream out;
    ZPDFDoc doc;
    doc.setStream(&out);
    ZPDFODict lone;
    lone.number = 4;
    doc.writeObject(&lone);
    doc.writeXref();
    std::string file = pdfBytes(out);
    EXPECT_EQ(file.substr(file.find("xref\n")),
              "xref\n0 1\n0000000000 65535 f \n4 1\n0000000000 00000 n \n");

    // Nothing written at all: the table still holds the free entry.
    ZBOutMemStream out2;
    ZPDFDoc empty;
    empty.setStream(&out2);
    empty.writeXref();
    EXPECT_EQ(pdfBytes(out2), "xref\n0 1\n0000000000 65535 f \n");
}

TEST(PdfDoc, Trailer)
{
    ZBOutMemStream out;
    ZPDFDoc doc;
    doc.setStream(&out);
    doc.writeHeader(1, 4);
    fillOnePage(&doc, false);
    doc.writeDocument();
    // Without the table its offset prints as -1 read unsigned.
    doc.writeTrailer();
    std::string file = pdfBytes(out);
    std::string trailer = file.substr(file.find("trailer\n"));
    const std::string head = "trailer\n<</Size 6\n/Root 1 0 R\n/ID [(";
    const std::string end = ")]\n>>\nstartxref\n4294967295\n%%EOF";
    ASSERT_EQ(trailer.substr(0, head.size()), head) << trailer;
    ASSERT_GT(trailer.size(), head.size() + end.size());
    ASSERT_EQ(trailer.substr(trailer.size() - end.size()), end) << trailer;
    std::string ids = trailer.substr(head.size(), trailer.size() - head.size() - end.size());
    size_t middle = ids.find(") (");
    ASSERT_NE(middle, std::string::npos) << ids;
    std::string first = ids.substr(0, middle);
    EXPECT_EQ(ids.substr(middle + 3), first);
    EXPECT_GE(first.size(), 16u);
    EXPECT_LE(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF"), std::string::npos) << first;

    // Identifiers differ from file to file.
    ZBOutMemStream other;
    ZPDFDoc second;
    second.setStream(&other);
    second.writeTrailer();
    EXPECT_EQ(pdfBytes(other).find(first), std::string::npos);
}

TEST(PdfDoc, PageTreeShapes)
{
    ZBOutMemStream out;
    ZPDFDoc doc;
    doc.setStream(&out);
    doc.writeHeader(1, 4);
    ZPDFPages* root = doc.getPages();
    ZPDFPages* branch = root->addPages();  // 3
    ZPDFPages* bare = root->addPages();    // 4, never gets a kid
    ZPDFPage* pages[3];
    for (ZPDFPage*& p : pages)
        p = branch->addPage();             // 5/6, 7/8, 9/10
    ZPDFContents* first = pages[0]->addContents();   // 11
    ZPDFContents* second = pages[0]->addContents();  // 12
    for (ZPDFContents* c : {first, second}) {
        c->getStream()->write("0 g", 3);
        c->finish();
    }
    std::string file = finishDocument(&doc, &out);

    EXPECT_EQ(bare->number, 4u);
    EXPECT_EQ(objectText(file, 4), "");
    EXPECT_EQ(objectText(file, 2), "<</Type /Pages\n/Count 3\n/Kids [3 0 R 4 0 R]\n>>");
    EXPECT_EQ(objectText(file, 3), "<</Type /Pages\n/Parent 2 0 R\n/Count 3\n/Kids [5 0 R 7 0 R 9 0 R]\n>>");
    EXPECT_EQ(objectText(file, 5),
              "<</Type /Page\n/Parent 3 0 R\n/MediaBox [0 0 612 792]\n/Contents [11 0 R 12 0 R]\n>>");
    EXPECT_EQ(objectText(file, 7), "<</Type /Page\n/Parent 3 0 R\n/MediaBox [0 0 612 792]\n>>");
    EXPECT_EQ(pdfStructure(file),
              "version 1.4\nsubsections 0 4, 5 1, 7 1, 9 1, 11 2\nobjects 1 2 3 5 7 9 11 12\nsize 13\ninfo none\n"
              "ok\n");
}

TEST(PdfDoc, CreationDatesAgainstPython)
{
    // Instants and offsets; Python's datetime gives each instant's ticks and
    // the text expected for it.
    const char* program = R"PY(
from datetime import datetime, timedelta
cases = [
    ((2024, 1, 2, 3, 4, 5), 330), ((2024, 1, 2, 3, 4, 5), -300), ((2024, 1, 2, 3, 4, 5), 0),
    ((2024, 2, 29, 23, 59, 59), 60), ((1999, 12, 31, 22, 30, 0), 120), ((2023, 3, 1, 0, 15, 0), -45),
    ((2000, 6, 15, 12, 0, 0), 840), ((2000, 6, 15, 12, 0, 0), -720), ((1, 1, 1, 0, 0, 0), 0),
    ((9999, 12, 31, 23, 59, 59), 0), ((1970, 1, 1, 0, 0, 1), 1439),
]
origin = datetime(1, 1, 1)
for parts, offset in cases:
    when = datetime(*parts)
    ticks = (when - origin) // timedelta(microseconds=1) * 10
    local = when + timedelta(minutes=offset)
    sign = "-" if offset < 0 else "+"
    m = abs(offset)
    text = "D:%04d%02d%02d%02d%02d%02d%s%02d'%02d'" % (
        local.year, local.month, local.day, local.hour, local.minute, local.second, sign, m // 60 % 24, m % 60)
    print(ticks, offset, text)
)PY";
    std::string output;
    ASSERT_TRUE(zbRunPython(program, "", &output)) << output;
    std::istringstream lines(output);
    long long ticks;
    int offset;
    std::string text;
    int seen = 0;
    while (lines >> ticks >> offset >> text) {
        ZPDFInfo info;
        info.setCreationDate(ticks, static_cast<int16_t>(offset));
        ZBOutMemStream out;
        info.write(&out);
        EXPECT_EQ(pdfBytes(out), "<</CreationDate (" + text + ")\n>>") << ticks << " " << offset;
        ++seen;
    }
    EXPECT_EQ(seen, 11);
    // The two given in the issue, spelled out.
    EXPECT_NE(output.find("D:20240102083405+05'30'"), std::string::npos);
    EXPECT_NE(output.find("D:20240101220405-05'00'"), std::string::npos);
}

namespace {

std::string creationDateOf(const ZPDFInfo& info)
{
    ZBOutMemStream out;
    info.write(&out);
    return pdfBytes(out);
}

bool report(bool ok, const std::string& what)
{
    if (!ok)
        fprintf(stderr, "failed: %s\n", what.c_str());
    return ok;
}

int64_t ticksOf(int y, int mo, int d, int h, int mi, int s)
{
    return zbDayNumberFromYMD(y, mo, d) * kCSTicksPerDay + h * kCSTicksPerHour + mi * kCSTicksPerMinute
        + s * kCSTicksPerSecond;
}

// In a zone, dates given as local or UTC values and the current date carry
// the zone's offset at that time.
bool datesInZone(const char* zone, const std::string& winterSuffix, const std::string& summerSuffix)
{
    setenv("TZ", zone, 1);
    tzset();
    bool ok = true;
    struct Case {
        CSDateTime when;
        std::string expected;
    } cases[] = {
        {CSDateTime(ticksOf(2024, 1, 2, 8, 34, 5), CSDateTimeKind::Local), "D:20240102083405" + winterSuffix},
        {CSDateTime(ticksOf(2024, 7, 2, 8, 34, 5), CSDateTimeKind::Unspecified), "D:20240702083405" + summerSuffix},
        {CSDateTime(ticksOf(2024, 1, 2, 3, 4, 5), CSDateTimeKind::Utc), "D:20240102030405+00'00'"},
    };
    for (const Case& c : cases) {
        ZPDFInfo info;
        info.setCreationDate(c.when);
        std::string got = creationDateOf(info);
        ok &= report(got == "<</CreationDate (" + c.expected + ")\n>>", got);
    }
    // Now: the local wall clock with the zone's current offset.
    time_t before = time(nullptr);
    ZPDFInfo info;
    info.setCreationDate();
    // time() may trail the clock the writer reads by a fraction of a second.
    time_t after = time(nullptr) + 1;
    std::string got = creationDateOf(info);
    bool matched = false;
    for (time_t t = before; t <= after && !matched; ++t) {
        struct tm parts;
        localtime_r(&t, &parts);
        char text[32];
        strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &parts);
        std::string suffix = parts.tm_isdst > 0 ? summerSuffix : winterSuffix;
        matched = got == "<</CreationDate (" + std::string(text) + suffix + ")\n>>";
    }
    return ok & report(matched, got);
}

} // namespace

TEST(PdfDoc, CreationDateInTheLocalZone)
{
    KLV_EXPECT_IN_FRESH_PROCESS(datesInZone("Asia/Kolkata", "+05'30'", "+05'30'"));
    KLV_EXPECT_IN_FRESH_PROCESS(datesInZone("America/New_York", "-05'00'", "-04'00'"));
    KLV_EXPECT_IN_FRESH_PROCESS(datesInZone("UTC", "+00'00'", "+00'00'"));
}

TEST(PdfDoc, InformationEntries)
{
    ZPDFInfo info;
    info.setProducer("first");
    info.setCreator("klvchart (tests)");
    info.setTitle("Sales \xE2\x82\xAC");
    info.setSubject(nullptr);
    info.setKeywords("a, b");
    info.setProducer("second");
    EXPECT_EQ(creationDateOf(info),
              "<</Producer (second)\n/Creator (klvchart \\(tests\\))\n/Title <FEFF00530061006C00650073002020AC>\n"
              "/Subject ()\n/Keywords (a, b)\n>>");
}

TEST(PdfDoc, WholeFileThroughOutsideReaders)
{
    ZBOutMemStream out;
    ZPDFDoc doc;
    doc.setStream(&out);
    doc.info.setProducer("klvchart PDF writer");
    doc.info.setCreator("klvchart tests");
    doc.info.setCreationDate(ticksOf(2024, 1, 2, 3, 4, 5), 330);
    doc.writeHeader(1, 4);
    fillOnePage(&doc, true);
    std::string file = finishDocument(&doc, &out);
    ASSERT_TRUE(out.isOK());

    PdfFile pdf(file);
    ZBCommandResult check = pdf.run("qpdf --check FILE");
    EXPECT_TRUE(check.ran && check.status == 0) << check.out << check.err;
    EXPECT_EQ(check.err, "");
    ZBCommandResult info = pdf.run("pdfinfo FILE");
    ASSERT_TRUE(info.ran && info.status == 0) << info.err;
    EXPECT_EQ(pdfInfoField(info.out, "PDF version"), "1.4") << info.out;
    EXPECT_EQ(pdfInfoField(info.out, "Pages"), "1") << info.out;
    EXPECT_EQ(pdfInfoField(info.out, "Producer"), "klvchart PDF writer") << info.out;
    EXPECT_EQ(pdfInfoField(info.out, "Creator"), "klvchart tests") << info.out;
    EXPECT_EQ(pdfInfoField(info.out, "CreationDate"), "Tue Jan  2 03:04:05 2024 UTC") << info.out;
    EXPECT_EQ(info.err, "");
}

TEST(PdfDoc, FailuresReachTheStream)
{
    // A page that cannot be held, and an offset that cannot be recorded.
    ZBOutMemStream out;
    ZPDFDoc doc;
    {
        ZBAllocFailure failure(0);
        EXPECT_EQ(doc.getPages()->addPage(), nullptr);
    }
    doc.setStream(&out); // the failure was met before there was a stream
    EXPECT_EQ(out.getError(), kZBOSNoMemory);

    ZBOutMemStream out2;
    ZPDFDoc doc2;
    doc2.setStream(&out2);
    ZPDFPage* page = doc2.getPages()->addPage();
    {
        ZBAllocFailure failure(0);
        EXPECT_EQ(page->addContents(), nullptr);
    }
    EXPECT_EQ(out2.getError(), kZBOSNoMemory);

    // A stream object whose data could not grow makes the document fail.
    ZBOutMemStream out3;
    ZPDFDoc doc3;
    doc3.setStream(&out3);
    doc3.writeHeader(1, 4);
    fillOnePage(&doc3, true);
    static_cast<ZPDFPage*>(doc3.getPages()->kids.data[0])->contents.data[0]->data.mem.setError(kZBOSNoMemory);
    finishDocument(&doc3, &out3);
    EXPECT_EQ(out3.getError(), kZBOSNoMemory);
}
