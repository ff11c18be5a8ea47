/*
 * Checks how pictures and JPEG data become PDF image objects, from single dictionaries up to a
 * whole file. Small helpers build pictures with known bytes and write out the dictionary text
 * expected for them, and the first tests compare these with what the image holds in memory. The
 * later tests share one reference document, made by a function that also keeps going when memory
 * runs out. One test hands that document to outside PDF tools and probes the rendered pixels; the
 * last rebuilds it under refused allocations and compares the result with an undisturbed run.
 */
#include "export/pdf/pdf_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "export/pdf/pdf_doc.h"
#include "export/pdf/pdf_filters.h"
#include "media/picture.h"
#include "pdf_test_files.h"
#include "support/alloc_failure.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// A picture whose stored rows (row 0 the bottom) hold the given pixel bytes;
// the padding after each row is filled with 0xEE, which must never show.
ZBPicture* makePicture(int32_t format, int width, const std::vector<Bytes>& rows)
{
    ZBPicture* pic = ZBPicture::create(format, width, static_cast<int32_t>(rows.size()));
    if (!pic)
        return nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        unsigned char* row = pic->row(static_cast<int32_t>(i));
        // The fill covers the whole stride, so it has to come before the pixel bytes are copied
        // over it. A row given here must not be longer than the stride, as the copy has no bound
        // of its own.
        memset(row, 0xEE, static_cast<size_t>(pic->stride));
        memcpy(row, rows[i].data(), rows[i].size());
    }
    return pic;
}

// An index takes one byte, so the length of the first row is the picture's width, and there must
// be at least one row. An entry must hold four bytes even for an RGB or grey palette, because four
// are copied; the tables below pad with zeros.
ZBPicture* makeIndexed(int paletteFormat, const std::vector<Bytes>& entries, const std::vector<Bytes>& rows)
{
    ZBPicture* pic = makePicture(kZBPictureIndexed, static_cast<int>(rows[0].size()), rows);
    ZBPictureIndexed* indexed = pic->asIndexed();
    indexed->paletteFormat = paletteFormat;
    indexed->paletteCount = static_cast<int32_t>(entries.size());
    for (size_t k = 0; k < entries.size(); ++k)
        memcpy(indexed->palette[k], entries[k].data(), 4);
    return pic;
}

Bytes dataOf(const ZPDFOStream& stream)
{
    return Bytes(stream.data.mem.data, stream.data.mem.data + stream.data.mem.size);
}

std::string dictOf(const ZPDFODict& dict)
{
    ZBOutMemStream out;
    // The qualified call picks the dictionary's own write even when the object is an image, so the
    // result holds the entries without the stream's data.
    dict.ZPDFODict::write(&out);
    return pdfBytes(out);
}

// The text is compared whole, so the order of the entries counts as well as their values. The
// length is that of the stored data: a 2 x 2 picture gives 12 for RGB samples and 4 for a mask.
std::string imageDict(int width, int height, const char* colorSpace, int length)
{
    std::string text = "<</Type /XObject\n/Subtype /Image\n/Width " + std::to_string(width) + "\n/Height "
        + std::to_string(height) + "\n/BitsPerComponent 8\n";
    if (colorSpace)
        text += std::string("/ColorSpace /") + colorSpace + "\n";
    return text + "/Length " + std::to_string(length) + "\n>>";
}

Bytes repeat(unsigned char value, size_t n)
{
    return Bytes(n, value);
}

} // namespace

TEST(PdfImage, NumberedAtConstruction)
{
    ZPDFDoc doc;
    ZPDFImage first(&doc);
    ZPDFXObject second(&doc);
    // A new document has already given out 1 and 2, to the catalog and the page tree root. Numbers
    // follow the order of construction, before anything is written.
    EXPECT_EQ(first.number, 3u);
    EXPECT_EQ(second.number, 4u);
    EXPECT_EQ(dictOf(second), "<</Type /XObject\n>>");
}

TEST(PdfImage, SamplesAndMasksByFormat)
{
    // Stored rows A (bottom) then B (top); samples run B, then A.
    struct Case {
        const char* name;
        // A plain function pointer, which lambdas without captures convert to. The pictures are
        // thus made one at a time in the loop, which deletes them.
        ZBPicture* (*make)();
        const char* colorSpace;
        // Expected samples without row padding. In the 5551 case the bytes are read high byte
        // first: 08 87 is 00001 00010 00011 1, so the fields 1, 2, 3 become 8, 16, 24 and the set
        // last bit becomes 255 in the mask; 07 C0 ends in a clear bit and gives 0.
        Bytes colour;
        Bytes mask;
    } cases[] = {
        {"RGB",
         [] { return makePicture(kZBPictureRGB, 2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}); },
         "DeviceRGB",
         {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6},
         repeat(255, 4)},
        {"RGBA",
         [] {
             // Each pixel splits in two: 7, 8, 9, 202 gives three colour samples and the mask
             // value 202.
             return makePicture(kZBPictureRGBA, 2, {{1, 2, 3, 200, 4, 5, 6, 201}, {7, 8, 9, 202, 10, 11, 12, 203}});
         },
         "DeviceRGB",
         {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6},
         {202, 203, 200, 201}},
        {"alpha only: white under its alpha",
         [] { return makePicture(kZBPictureAlpha, 2, {{10, 20}, {30, 40}}); },
         "DeviceGray",
         repeat(255, 4),
         {30, 40, 10, 20}},
        {"grey", [] { return makePicture(kZBPictureGray, 2, {{1, 2}, {3, 4}}); }, "DeviceGray", {3, 4, 1, 2},
         repeat(255, 4)},
        {"grey with alpha",
         [] { return makePicture(kZBPictureGrayAlpha, 2, {{1, 100, 2, 101}, {3, 102, 4, 103}}); },
         "DeviceGray",
         {3, 4, 1, 2},
         {102, 103, 100, 101}},
        {"RGBA 5551: fields times 8, alpha bit",
         [] { return makePicture(kZBPictureRGBA5551, 2, {{0xF8, 0x01, 0x07, 0xC0}, {0x00, 0x3F, 0x08, 0x87}}); },
         "DeviceRGB",
         {0, 0, 248, 8, 16, 24, 248, 0, 0, 0, 248, 0},
         {255, 255, 255, 0}},
        {"indexed, RGB palette",
         [] { return makeIndexed(kZBPaletteRGB, {{10, 20, 30, 0}, {40, 50, 60, 0}}, {{0, 1}, {1, 0}}); },
         "DeviceRGB",
         {40, 50, 60, 10, 20, 30, 10, 20, 30, 40, 50, 60},
         repeat(255, 4)},
        {"indexed, RGBA palette",
         [] { return makeIndexed(kZBPaletteRGBA, {{10, 20, 30, 128}, {40, 50, 60, 255}}, {{0, 1}, {1, 0}}); },
         "DeviceRGB",
         {40, 50, 60, 10, 20, 30, 10, 20, 30, 40, 50, 60},
         {255, 128, 128, 255}},
        {"indexed, grey palette",
         [] { return makeIndexed(kZBPaletteGray, {{9, 0, 0, 0}, {99, 0, 0, 0}}, {{0, 1}, {1, 1}}); },
         "DeviceRGB",
         {99, 99, 99, 99, 99, 99, 9, 9, 9, 99, 99, 99},
         repeat(255, 4)},
        {"width, not stride",
         [] { return makePicture(kZBPictureRGB, 3, {{1, 2, 3, 4, 5, 6, 7, 8, 9}}); },
         "DeviceRGB",
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         repeat(255, 3)},
    };
    for (const Case& c : cases) {
        ZBPicture* pic = c.make();
        ASSERT_NE(pic, nullptr) << c.name;
        ZPDFDoc doc;
        ZPDFImage image(&doc);
        image.setPicture(pic);
        EXPECT_EQ(dataOf(image), c.colour) << c.name;
        // No filter is added here, so the length equals the number of samples and no line feed
        // follows them.
        EXPECT_EQ(dictOf(image), imageDict(pic->width, pic->height, c.colorSpace, static_cast<int>(c.colour.size())))
            << c.name;
        ZPDFImage mask(&doc);
        mask.setAlphaPicture(pic);
        EXPECT_EQ(dataOf(mask), c.mask) << c.name;
        // A mask is DeviceGray with one byte per pixel whatever the picture's format, even when
        // the picture has no alpha and the mask is all 255.
        EXPECT_EQ(dictOf(mask), imageDict(pic->width, pic->height, "DeviceGray", static_cast<int>(c.mask.size())))
            << c.name;
        EXPECT_TRUE(image.data.mem.isOK() && mask.data.mem.isOK()) << c.name;
        delete pic;
    }
}

TEST(PdfImage, PicturesWithoutPixels)
{
    ZPDFDoc doc;
    ZPDFImage none(&doc);
    // With no picture there is nothing to take a size or colour space from, so those entries are
    // left out altogether, unlike the empty picture below, which writes them with zeros.
    none.setPicture(nullptr);
    EXPECT_EQ(dictOf(none), "<</Type /XObject\n/Subtype /Image\n/Length 0\n>>");

    // A picture whose pixels could not be had keeps its entries, no samples.
    ZBPicture* empty = ZBPicture::createEmpty(kZBPictureRGBA);
    ASSERT_NE(empty, nullptr);
    ZPDFImage image(&doc);
    image.setPicture(empty);
    EXPECT_EQ(dictOf(image), imageDict(0, 0, "DeviceRGB", 0));
    delete empty;
}

TEST(PdfImage, FiltersAddedBeforeTheSamples)
{
    ZBPicture* pic = makePicture(kZBPictureGray, 2, {{1, 2}, {3, 4}});
    ZPDFDoc doc;
    ZPDFImage image(&doc);
    // The filter must be in place before the picture is set, since the samples pass through it as
    // they are stored.
    ASSERT_TRUE(image.addFilter(kZPDFFilterHex));
    image.setPicture(pic);
    // An entry set after the samples lands behind the length and filter entries. The number 9 is
    // just written out; this document has no such object.
    image.setRef("SMask", 9, 0);
    EXPECT_EQ(dictOf(image),
              "<</Type /XObject\n/Subtype /Image\n/Width 2\n/Height 2\n/BitsPerComponent 8\n/ColorSpace "
              "/DeviceGray\n/Length 10\n/Filter /ASCIIHexDecode\n/SMask 9 0 R\n>>");
    // The samples 3, 4, 1, 2 make 8 digits, then come the end marker and a line feed: the 10 bytes
    // of the length entry. The hex filter itself ends at the marker, so the line feed is added
    // when the image's data is finished.
    Bytes expected = {'0', '3', '0', '4', '0', '1', '0', '2', '>', '\n'};
    EXPECT_EQ(dataOf(image), expected);
    delete pic;
}

TEST(PdfImage, JpegSamplesPassUnchanged)
{
    ZBPicture* pic = ZBPicture::createRGB(8, 8);
    ASSERT_NE(pic, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            memcpy(pic->row(y) + 3 * x, "\xC8\x64\x32", 3);
    unsigned char* jpeg = nullptr;
    int size = 0;
    ASSERT_TRUE(pic->saveJPEGToMemory(&jpeg, &size, 90, false, false, nullptr, nullptr));
    delete pic;

    struct Case {
        std::vector<int> before;
        // The same JPEG bytes are used with both values, so the colour space follows this flag and
        // not the data.
        bool gray;
        // The plain cases count one line feed after the JPEG. Through the hex filter there are two
        // digits per byte, a line feed after each 66 digits, the marker and the last line feed:
        // 100 bytes would give 200 + 3 + 2 = 205.
        std::string tail;
    } cases[] = {
        {{}, false, "/ColorSpace /DeviceRGB\n/Length " + std::to_string(size + 1) + "\n/Filter /DCTDecode\n>>"},
        {{}, true, "/ColorSpace /DeviceGray\n/Length " + std::to_string(size + 1) + "\n/Filter /DCTDecode\n>>"},
        {{kZPDFFilterHex}, false,
         "/ColorSpace /DeviceRGB\n/Length " + std::to_string(2 * size + 2 * size / 66 + 2)
             + "\n/Filter [/ASCIIHexDecode /DCTDecode]\n>>"},
    };
    for (const Case& c : cases) {
        ZPDFDoc doc;
        ZPDFImage image(&doc);
        for (int kind : c.before)
            image.addFilter(kind);
        // This adds the DCT filter itself, behind those already there. A reader applies the listed
        // filters from left to right, so hex has to stand first: it was the last to be applied to
        // the data.
        image.setJPEG(8, 8, jpeg, size, c.gray);
        std::string dict = dictOf(image);
        EXPECT_EQ(dict.substr(dict.find("/ColorSpace")), c.tail);
        if (c.before.empty()) {
            Bytes expected(jpeg, jpeg + size);
            expected.push_back('\n');
            EXPECT_EQ(dataOf(image), expected);
        }
    }
    zbx_free_hook(jpeg);
}

namespace {

// The reference document of the rendering and failure tests: a blue page
// with four images, each 200 points square, from the top left:
//   RGBA 5551 with its mask     at x 100-300, y 500-700
//   alpha only with its mask    at x 350-550, y 500-700
//   RGBA with its mask          at x 100-300, y 200-400
//   a JPEG of one colour        at x 350-550, y 200-400
// and the information entries. Both 2 x 2 pictures' stored rows are A
// (bottom) and B (top).
// A caller that cannot make an object records the failure on the document,
// as the exporter does.
struct Pictures {
    ZBPicture* items[3] = {
        makePicture(kZBPictureRGBA5551, 2, {{0xF8, 0x01, 0x07, 0xC0}, {0x00, 0x3F, 0x08, 0x87}}),
        makePicture(kZBPictureAlpha, 2, {{255, 0}, {0, 128}}),
        makePicture(kZBPictureRGBA, 2, {{255, 0, 0, 255, 0, 255, 0, 0}, {255, 255, 0, 255, 0, 0, 0, 255}}),
    };
    // The struct owns its pictures, so it is passed by reference; a copy would delete the same
    // pointers a second time.
    ~Pictures()
    {
        for (ZBPicture* p : items)
            delete p;
    }
};

// Also runs while allocations are refused, so each object made here is checked for null before
// use. It returns whatever was written, and the caller has to ask the stream whether that is
// complete.
std::string buildReference(ZBOutMemStream* out, const unsigned char* jpeg, int jpegSize, const Pictures& pics)
{
    ZBPicture* const* pictures = pics.items;
    ZPDFDoc doc;
    doc.setStream(out);
    doc.info.setProducer("klvchart PDF writer");
    doc.info.setCreator("klvchart tests");
    // A fixed date, not the clock's, keeps two builds equal so that they can be compared byte by
    // byte.
    doc.info.setCreationDate(638397614450000000, 330);
    // The header must come before any object. Soft masks, used below, need PDF 1.4.
    doc.writeHeader(1, 4);
    ZPDFPage* page = doc.getPages()->addPage();
    // Added before the images so that it takes number 5, but filled after the loop, when the
    // drawing text is complete.
    ZPDFContents* contents = page ? page->addContents() : nullptr;
    std::string xobjects = "<<";
    const int places[4][2] = {{100, 500}, {350, 500}, {100, 200}, {350, 200}};
    // The blue fill covers the whole page first, so that it shows through wherever a mask is
    // transparent.
    std::string drawing = "0 0 1 rg 0 0 612 792 re f\n";
    for (int i = 0; i < 4; ++i) {
        ZPDFImage* image = new ZPDFImage(&doc);
        if (!image) {
            doc.noteError(kZBOSNoMemory);
            // Skipping the rest keeps the missing image out of both the resources and the drawing.
            continue;
        }
        image->addFilter(kZPDFFilterFlate);
        if (i < 3) {
            ZPDFImage* mask = new ZPDFImage(&doc);
            if (mask) {
                mask->addFilter(kZPDFFilterFlate);
                mask->setAlphaPicture(pictures[i]);
                // The mask goes into the file ahead of its image though its number is higher;
                // readers find objects through the cross-reference table, so the order in the file
                // is free.
                doc.writeObject(mask);
            } else {
                doc.noteError(kZBOSNoMemory);
            }
            image->setPicture(pictures[i]);
            if (mask)
                image->setRef("SMask", mask->number, 0);
            // Deleted only now because its number was still needed for the reference; deleting
            // null does nothing.
            delete mask;
        } else {
            image->setJPEG(8, 8, jpeg, jpegSize, false);
        }
        doc.writeObject(image);
        std::string name = "Im" + std::to_string(i + 1);
        xobjects += "/" + name + " " + std::to_string(image->number) + " 0 R";
        // An image is drawn in a unit square, so the matrix scales it to 200 points and moves its
        // lower left corner to the given place. The q and Q pair keeps one image's matrix from
        // adding to the next.
        drawing += "q 200 0 0 200 " + std::to_string(places[i][0]) + " " + std::to_string(places[i][1]) + " cm /"
            + name + " Do Q\n";
        delete image;
    }
    if (page) {
        page->resources.setRaw("XObject", (xobjects + ">>").c_str());
        page->resources.setRaw("ProcSet", "[/PDF /ImageB /ImageC]");
    }
    if (contents) {
        contents->addFilter(kZPDFFilterFlate);
        contents->getStream()->write(drawing.data(), static_cast<int>(drawing.size()));
        contents->finish();
    }
    // The order is fixed: the table lists offsets of objects already written, and the trailer has
    // to point to the table.
    doc.writeDocument();
    doc.writeXref();
    doc.writeTrailer();
    return pdfBytes(*out);
}

// Holds an encoded square of the colour 200, 100, 50 and owns the buffer. It is built before
// allocations are refused, so refusals hit the making of the document and not the encoding.
struct Jpeg {
    unsigned char* data = nullptr;
    int size = 0;
    Jpeg()
    {
        ZBPicture* pic = ZBPicture::createRGB(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                memcpy(pic->row(y) + 3 * x, "\xC8\x64\x32", 3);
        pic->saveJPEGToMemory(&data, &size, 95, false, false, nullptr, nullptr);
        delete pic;
    }
    ~Jpeg() { zbx_free_hook(data); }
};

} // namespace

TEST(PdfImage, OnePageWithImagesThroughOutsideReaders)
{
    Jpeg jpeg;
    ASSERT_NE(jpeg.data, nullptr);
    Pictures pictures;
    ZBOutMemStream out;
    std::string file = buildReference(&out, jpeg.data, jpeg.size, pictures);
    ASSERT_TRUE(out.isOK());
    // catalog 1, root 2, page 3, resources 4, contents 5, three images with
    // their masks 6-11, the JPEG 12, information 13.
    EXPECT_EQ(pdfStructure(file),
              "version 1.4\nsubsections 0 14\nobjects 1 2 3 4 5 6 7 8 9 10 11 12 13\nsize 14\ninfo 13\nok\n");

    PdfFile pdf(file);
    // The tool must have started as well as succeeded, so a machine without it fails the test.
    ZBCommandResult check = pdf.run("qpdf --check FILE");
    EXPECT_TRUE(check.ran && check.status == 0) << check.out << check.err;
    ZBCommandResult info = pdf.run("pdfinfo FILE");
    EXPECT_EQ(pdfInfoField(info.out, "Pages"), "1") << info.out;
    ZBCommandResult images = pdf.run("pdfimages -list FILE");
    EXPECT_EQ(images.err, "");

    std::vector<unsigned char> rgb;
    int width = 0;
    int height = 0;
    std::string messages;
    ASSERT_TRUE(pdf.render(&rgb, &width, &height, &messages)) << messages;
    EXPECT_EQ(messages, ""); // rendered silently
    ASSERT_EQ(width, 612);
    ASSERT_EQ(height, 792);
    // Colours at the centres of the pictures' pixels: page y runs up, rows
    // of the raster down, so the picture's top row B lies at raster rows
    // 92-192 for the upper images and 392-492 for the lower ones.
    struct Probe {
        const char* what;
        int x, y;
        int r, g, b;
        // Zero where the colour must be exact. Half white over blue is 255 * 128 / 255 = 128 in
        // red and green, with 2 allowed for rounding; JPEG is lossy and gets 6.
        int tolerance;
    } probes[] = {
        {"background", 20, 20, 0, 0, 255, 0},
        {"5551 B left: blue", 150, 142, 0, 0, 248, 0},
        {"5551 B right", 250, 142, 8, 16, 24, 0},
        {"5551 A left: red", 150, 242, 248, 0, 0, 0},
        {"5551 A right: alpha bit clear", 250, 242, 0, 0, 255, 0},
        {"alpha B left: transparent", 400, 142, 0, 0, 255, 0},
        {"alpha B right: half white", 500, 142, 128, 128, 255, 2},
        {"alpha A left: white", 400, 242, 255, 255, 255, 0},
        {"alpha A right: transparent", 500, 242, 0, 0, 255, 0},
        {"RGBA B left: yellow", 150, 442, 255, 255, 0, 0},
        {"RGBA B right: black", 250, 442, 0, 0, 0, 0},
        {"RGBA A left: red", 150, 542, 255, 0, 0, 0},
        {"RGBA A right: transparent", 250, 542, 0, 0, 255, 0},
        {"JPEG", 450, 492, 200, 100, 50, 6},
    };
    for (const Probe& p : probes) {
        // One pixel per point and three bytes per pixel, with no row padding: x 150, y 142 starts
        // at (142 * 612 + 150) * 3 = 261162.
        const unsigned char* px = &rgb[(static_cast<size_t>(p.y) * 612 + static_cast<size_t>(p.x)) * 3];
        EXPECT_NEAR(px[0], p.r, p.tolerance) << p.what;
        EXPECT_NEAR(px[1], p.g, p.tolerance) << p.what;
        EXPECT_NEAR(px[2], p.b, p.tolerance) << p.what;
    }
}

namespace {

// The file with the trailer's random identifier cut out.
std::string withoutId(std::string file)
{
    // The search runs from the end, where the trailer is, so that equal bytes in stream data are
    // not taken for it. If the entry or its closing bracket is not found, the file comes back
    // unchanged.
    size_t at = file.rfind("/ID [");
    size_t end = at == std::string::npos ? at : file.find("]", at);
    if (end != std::string::npos)
        file.erase(at, end + 1 - at);
    return file;
}

} // namespace

TEST(PdfImage, NoTruncatedFileCountsAsMade)
{
    // Every allocation refused in turn while the reference document is made:
    // either the output stream reports the failure, or the file is the whole
    // reference (its random identifier aside).
    Jpeg jpeg;
    Pictures pictures;
    ZBOutMemStream full;
    std::string reference = withoutId(buildReference(&full, jpeg.data, jpeg.size, pictures));
    int failedRuns = 0;
    // The loop ends at the first run in which nothing was refused, so it needs no count of the
    // allocations beforehand.
    for (int allowed = 0;; ++allowed) {
        ZBOutMemStream out;
        std::string file;
        int refused;
        {
            ZBAllocFailure failure(allowed);
            buildReference(&out, jpeg.data, jpeg.size, pictures);
            // Read while the failure object still exists. The comparisons come after its scope, so
            // that their own allocations are not refused.
            refused = ZBAllocFailure::failures();
        }
        if (refused == 0) {
            EXPECT_TRUE(out.isOK());
            break;
        }
        ++failedRuns;
        if (out.isOK()) {
            // A refusal may be harmless, but then the file must not differ from the reference.
            EXPECT_EQ(withoutId(pdfBytes(out)), reference) << "allowed " << allowed;
        }
        // A bound in case the runs never get through without a refusal.
        ASSERT_LT(allowed, 100000);
    }
    // Without this the test would pass having checked nothing, if refusals never took effect.
    EXPECT_GT(failedRuns, 0);
}
