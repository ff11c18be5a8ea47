// Chart packs filled from chart styles and their compressed records: the
// layout checked by Python's zlib, round trips, older and uncompressed
// bodies, unknown versions and hostile records.
#include "chart/layout/chart_packs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chart/document/chart_area_style.h"
#include "chart/layout/pack_fixtures.h"
#include "chart/layout/plot_area_style.h"
#include "chart/styles/plot_style.h"
#include "chart/styles/series_style.h"
#include "chart/styles/style_records.h"
#include "io/memory_streams.h"
#include "io/zlib_streams.h"
#include "support/alloc_failure.h"
#include "support/python_run.h"
#include "support/stream_fixtures.h"

namespace {

// Serialises a pack and copies the bytes out, so the result does not depend on the stream, which
// ends with the function. A failed write is reported here, while the caller still gets whatever
// was written.
RecordBytes packRecord(FCChartPack const& pack)
{
    ZBOutMemStream out;
    pack.write(out);
    EXPECT_TRUE(out.isOK());
    return RecordBytes(out.data, out.data + out.size);
}

// The record of a chart style alone. The tests use it to compare two looks byte by byte, which
// covers each stored setting without naming it.
RecordBytes chartRecord(FCChartAreaStyle& style)
{
    ZBOutMemStream out;
    style.write(out);
    return RecordBytes(out.data, out.data + out.size);
}

// FCChartPack::read reports through the stream, so the stream's error is the result of the read.
// The pack is passed in by the caller, who can then check what a failed read left in it.
ZBOSError readPack(FCChartPack& pack, RecordBytes const& bytes)
{
    ZBInMemStream in(bytes.data(), int(bytes.size()));
    pack.read(in);
    return in.getError();
}

// A pack taken from a chart with a column and a pie plot and three series.
void makePack(FCChartPack& pack)
{
    // The chart ends with this function, so the pack must hold copies of all it keeps.
    FCChartAreaStyle chart;
    makePackChart(chart, true);
    pack.setFromChartStyle(&chart, false);
    pack.name = ZBStringW(L"Pack one");
    // The digits of the id differ from byte to byte, so a swapped byte order shows in the stored
    // record.
    pack.id.data1 = 0x11223344;
    pack.id.data2 = 0x5566;
    pack.id.data3 = 0x7788;
}

// Writes two lower-case digits per byte with a leading zero, so 0x0A gives "0a". The buffer has
// room for the two digits and the terminator.
std::string hex(RecordBytes const& bytes)
{
    std::string s;
    char two[3];
    for (unsigned char b : bytes) {
        snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

// The body of a version 2 record: what follows its five header bytes,
// inflated by the project's own inflater.
RecordBytes inflatedBody(RecordBytes const& record)
{
    // The five bytes are the version word and the flag that marks a compressed body. A failed
    // inflation is reported as a test failure and returns whatever came out.
    ZBTArray<unsigned char> out;
    EXPECT_TRUE(zbZUncompress(record.data() + 5, int(record.size() - 5), out, false));
    return RecordBytes(out.data, out.data + out.count);
}

// A version 1 record: the version word and the body as it is.
RecordBytes version1(RecordBytes const& body)
{
    return cat({le32(1), body});
}

// The series names and ids of a pack, in order, with the plot types.
std::string listing(FCChartPack const& pack)
{
    // A plot pack reads as type, colon, its series packs each closed by a semicolon, and a bar,
    // for instance "1:Style 1/77/5;|". Characters are narrowed to char, which suits the plain
    // ASCII names used here.
    std::ostringstream s;
    for (int i = 0; i < pack.plotPacks.count; ++i) {
        FCPlotPack const* p = pack.plotPacks.data[i];
        s << p->getPlotType() << ":";
        for (int k = 0; k < p->seriesPacks.count; ++k) {
            FCSeriesPack const* sp = p->seriesPacks.data[k];
            std::string name;
            for (int c = 0; c < sp->name.getLength(); ++c)
                name += char(sp->name.getChars()[c]);
            s << name << "/" << sp->id.data1 << "/" << sp->id.data3 << ";";
        }
        s << "|";
    }
    return s.str();
}

} // namespace

TEST(FCChartPack, SetFromChartStyleNumbersTheSeriesPacks)
{
    FCChartAreaStyle chart;
    makePackChart(chart, false);
    // A second plot style of the same type is what shows that packs are made per type and not per
    // plot style.
    FCPlotStyle* extra = fcCreatePlotStyle(chart.plotAreaStyle, kFCPlotColumn);
    chart.plotAreaStyle->plotStyles.append(extra);
    chart.plotAreaStyle->ensureSeriesStyles(3);
    FCChartPack pack;
    pack.setFromChartStyle(&chart, false);
    ASSERT_NE(pack.chartStyle, nullptr);
    // Two column plot styles share one plot pack; each adds every series.
    ASSERT_EQ(pack.plotPacks.count, 1);
    FCPlotPack* column = pack.plotPacks.data[0];
    EXPECT_EQ(column->getPlotType(), kFCPlotColumn);
    // Two plot styles with three series each make 2 * 3 = 6. The numbering runs on over both, so
    // the second plot style's packs are Style 4 to Style 6.
    ASSERT_EQ(column->seriesPacks.count, 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(column->seriesPacks.data[k]->name, zbFormatW(L"Style %d", k + 1));
    // The plot pack's style is a copy of the first column plot style.
    EXPECT_EQ(column->plotStyle->seriesIndices.count, 2);
    // The copy must belong to the pack's own plot area and not to that of the source chart.
    EXPECT_EQ(column->plotStyle->owner, pack.chartStyle->plotAreaStyle);

    // The chart look: no texts, no plot or series styles, the looks kept.
    FCChartAreaStyle const& look = *pack.chartStyle;
    EXPECT_EQ(look.title, ZBStringW());
    EXPECT_EQ(look.axisTitles[0], ZBStringW());
    EXPECT_EQ(look.plotAreaStyle->plotStyles.count, 0);
    EXPECT_EQ(look.plotAreaStyle->seriesStyles.count, 0);
    EXPECT_EQ(look.margins.left, 500);
    EXPECT_EQ(look.plotAreaStyle->hAxis1Style.majorTickLength, 90);

    // The series looks are reset copies owned by the pack's plot area.
    FCSeriesStyle const* kept = column->seriesPacks.data[1]->seriesStyle;
    EXPECT_EQ(kept->owner, look.plotAreaStyle);
    EXPECT_EQ(kept->defaultValueStyle.frame.fill.color, packShade(1));
    // The colour of the series survives, while settings for single values are dropped and the
    // label mode goes back to its default.
    EXPECT_EQ(kept->valueStyles.count, 0);
    EXPECT_EQ(kept->labelMode, kFCShowEveryNth);
}

TEST(FCChartPack, SetFromChartStyleWithKeepAppendsAndKeepsTheLook)
{
    FCChartAreaStyle chart;
    makePackChart(chart, false);
    FCChartPack pack;
    pack.setFromChartStyle(&chart, false);
    // The bytes are taken before the second call, so that a change made in place, behind an
    // unchanged pointer, would show too.
    RecordBytes look = chartRecord(*pack.chartStyle);
    FCChartAreaStyle* held = pack.chartStyle;

    FCChartAreaStyle other;
    makePackChart(other, false);
    // The margins differ from the first chart's 500, so it can be seen which of the two looks the
    // pack holds.
    other.margins = FCChartAreaStyle::Sides(1);
    pack.setFromChartStyle(&other, true);
    EXPECT_EQ(pack.chartStyle, held);
    EXPECT_EQ(chartRecord(*pack.chartStyle), look);
    ASSERT_EQ(pack.plotPacks.count, 1);
    // Each call adds the two series of its chart to the existing column pack: 2, then 4, and 6
    // after the next call.
    ASSERT_EQ(pack.plotPacks.data[0]->seriesPacks.count, 4);
    EXPECT_EQ(pack.plotPacks.data[0]->seriesPacks.data[3]->name, ZBStringW(L"Style 4"));

    // Without keep the look is replaced; the plot packs stay, owned by the
    // new look's plot area.
    pack.setFromChartStyle(&other, false);
    EXPECT_EQ(pack.chartStyle->margins.left, 1);
    FCPlotPack const* column = pack.plotPacks.data[0];
    ASSERT_EQ(column->seriesPacks.count, 6);
    // The old plot area goes away with the old look, so plot styles and series looks that still
    // named it as owner would point to a destroyed object. The nested default value style has an
    // owner of its own and is checked as well.
    FCPlotAreaStyle* area = pack.chartStyle->plotAreaStyle;
    EXPECT_EQ(column->plotStyle->owner, area);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(column->seriesPacks.data[k]->seriesStyle->owner, area);
        EXPECT_EQ(column->seriesPacks.data[k]->seriesStyle->defaultValueStyle.owner, area);
    }

    // The pack's own look as the source.
    pack.setFromChartStyle(pack.chartStyle, false);
    // Here the source is the object about to be replaced, so it has to be copied before it is
    // released.
    EXPECT_EQ(pack.chartStyle->margins.left, 1);
    pack.setFromChartStyle(nullptr, false);
    // The pack's own look has no plot styles left and a null source has nothing to give, so
    // neither call adds series packs.
    EXPECT_EQ(pack.plotPacks.data[0]->seriesPacks.count, 6);
}

// Reads the record with an independent inflater and parser, so an error made alike by the
// project's writer and reader cannot cancel out.
TEST(FCChartPack, RecordLayoutAsPythonsZlibReadsIt)
{
    FCChartPack pack;
    makePack(pack);
    RecordBytes r = packRecord(pack);
    // Fatal on purpose: the next line steps five bytes into the record.
    ASSERT_GE(r.size(), 5u);
    // The version 2 as a little-endian word, then the flag 1 for a compressed body.
    EXPECT_EQ(RecordBytes(r.begin(), r.begin() + 5), (RecordBytes{2, 0, 0, 0, 1}));

    // Python inflates the rest and walks the nested blobs.
    std::string program = R"PY(
import sys, zlib, struct
data = bytes.fromhex(sys.stdin.read().strip())
assert data[:5] == b'\x02\x00\x00\x00\x01'
d = zlib.decompressobj()
body = d.decompress(data[5:]) + d.flush()
assert d.eof and d.unused_data == b''
p = 0
def u32():
    global p
    v = struct.unpack_from('<I', body, p)[0]
    p += 4
    return v
n = u32()
name = ''
if n:
    assert body[p] == 1
    p += 1
    name = body[p:p + 2 * n].decode('utf-16-le')
    p += 2 * n
guid = body[p:p + 16]
p += 16
def blob(buf, q):
    kind, length = struct.unpack_from('<Ii', buf, q)
    return kind, buf[q + 8:q + 8 + length], q + 8 + length
k1, look, p = blob(body, p)
k2, plots, p = blob(body, p)
assert p == len(body)
out = [name.replace(' ', '_'), guid.hex(), str(k1), look.hex(), str(k2)]
count = struct.unpack_from('<I', plots, 0)[0]
q = 4
for i in range(count):
    t = struct.unpack_from('<I', plots, q)[0]
    k, rec, q = blob(plots, q + 4)
    out += [str(t), str(k), rec.hex()]
assert q == len(plots)
print(' '.join(out))
)PY";
    std::string printed;
    // The record goes in as hex text on standard input. The script's assertions end it with an
    // error, and the output is then shown with the failure.
    ASSERT_TRUE(zbRunPython(program, hex(r), &printed)) << printed;
    std::vector<std::string> fields;
    // Splitting at white space is why the script replaces the blank in the name with an
    // underscore.
    std::istringstream words(printed);
    for (std::string w; words >> w;)
        fields.push_back(w);
    // Five fields describe the pack, then three follow for each of its two plot packs: type, blob
    // kind and record.
    ASSERT_EQ(fields.size(), 5u + 3u * 2u) << printed;
    EXPECT_EQ(fields[0], "Pack_one");
    // The first three parts of the id are stored little-endian: 0x11223344 becomes 44332211,
    // 0x5566 becomes 6655 and 0x7788 becomes 8877. The last eight bytes were not set and are zero.
    EXPECT_EQ(fields[1], "44332211665588770000000000000000");
    EXPECT_EQ(fields[2], "1");
    EXPECT_EQ(fields[3], hex(chartRecord(*pack.chartStyle)));
    EXPECT_EQ(fields[4], "1");
    // The group of plot pack i starts at field 5 + 3 * i, so the second one takes fields 8 to 10.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(fields[5 + 3 * i], std::to_string(pack.plotPacks.data[i]->getPlotType()));
        EXPECT_EQ(fields[6 + 3 * i], "1");
        EXPECT_EQ(fields[7 + 3 * i], hex(recordOf(*pack.plotPacks.data[i])));
    }
}

TEST(FCChartPack, RecordRoundTrips)
{
    FCChartPack pack;
    makePack(pack);
    RecordBytes r = packRecord(pack);
    FCChartPack back;
    // Packs held before the read are replaced.
    back.setFromChartStyle(pack.chartStyle, false);
    // A bubble pack is not in the record, so it would show up in the listing if the read added to
    // the old packs.
    back.getPlotPack(kFCPlotBubble);
    ASSERT_EQ(readPack(back, r), kZBOSOk);
    EXPECT_EQ(back.name, ZBStringW(L"Pack one"));
    EXPECT_TRUE(back.id == pack.id);
    EXPECT_EQ(listing(back), listing(pack));
    ASSERT_NE(back.chartStyle, nullptr);
    EXPECT_EQ(back.chartStyle->title, ZBStringW());
    EXPECT_EQ(back.chartStyle->plotAreaStyle->plotStyles.count, 0);
    EXPECT_EQ(back.chartStyle->plotAreaStyle->seriesStyles.count, 0);
    EXPECT_EQ(chartRecord(*back.chartStyle), chartRecord(*pack.chartStyle));
    for (int i = 0; i < back.plotPacks.count; ++i) {
        FCPlotPack const* p = back.plotPacks.data[i];
        // Owners are not part of the record and have to be set again while reading.
        EXPECT_EQ(p->owner, &back);
        EXPECT_EQ(p->plotStyle->owner, back.chartStyle->plotAreaStyle);
        EXPECT_EQ(recordOf(*p), recordOf(*pack.plotPacks.data[i]));
    }
    // Writing the pack read back gives the same bytes, compressed body included.
    EXPECT_EQ(packRecord(back), r);
}

TEST(FCChartPack, UncompressedBodiesAreRead)
{
    FCChartPack pack;
    makePack(pack);
    RecordBytes r = packRecord(pack);
    RecordBytes body = inflatedBody(r);
    // The same body in two wrappings: version 1, which has no flag byte, and version 2 with the
    // flag 0.
    RecordBytes const forms[] = {version1(body), cat({le32(2), RecordBytes{0}, body})};
    for (RecordBytes const& form : forms) {
        FCChartPack back;
        ASSERT_EQ(readPack(back, form), kZBOSOk);
        EXPECT_EQ(listing(back), listing(pack));
        // Whatever form was read, writing gives the compressed version 2 record.
        EXPECT_EQ(packRecord(back), r);
    }
}

TEST(FCChartPack, ReadsFromAStreamThatCannotTellItsLength)
{
    FCChartPack pack;
    makePack(pack);
    RecordBytes r = packRecord(pack);
    // With no length to ask for, the reader has to find the end of the body by reading up to it.
    TrickleInStream in(r, 7);
    FCChartPack back;
    back.read(in);
    EXPECT_EQ(in.getError(), kZBOSOk);
    EXPECT_EQ(listing(back), listing(pack));

    // A stream cut inside the compressed body fails.
    TrickleInStream cut(RecordBytes(r.begin(), r.end() - 9), 7);
    FCChartPack none;
    // The pack was empty before and must be empty after, with nothing listed from the part that
    // did arrive.
    none.read(cut);
    EXPECT_NE(cut.getError(), kZBOSOk);
    EXPECT_EQ(none.plotPacks.count, 0);
}

TEST(FCChartPack, UnknownVersionsAndBadBodiesLeaveThePackAlone)
{
    FCChartPack pack;
    makePack(pack);
    RecordBytes r = packRecord(pack);
    RecordBytes corrupt = r;
    // XOR with a value other than zero is sure to change the byte, whatever it held.
    corrupt[corrupt.size() / 2] ^= 0x55;
    corrupt[corrupt.size() / 2 + 1] ^= 0xAA;
    RecordBytes badHeader = r;
    // Byte 5 is the first after the version word and the flag. A zlib stream needs the method 8 in
    // its low four bits, so 0 cannot start one.
    badHeader[5] = 0x00; // not a zlib header
    // The status tells the stages apart. An unknown version is malformed, and a body that does not
    // inflate is corrupt. With the version word alone the flag is missing, which counts as no
    // data, while a flag with nothing behind it is a corrupt body.
    struct Case {
        char const* name;
        RecordBytes bytes;
        ZBOSError status;
    } const cases[] = {
        {"version 3", cat({le32(3), RecordBytes(r.begin() + 4, r.end())}), kZBOSMalformed},
        {"version 0", cat({le32(0), RecordBytes(r.begin() + 4, r.end())}), kZBOSMalformed},
        {"corrupt stream", corrupt, kZBOSCorruptData},
        {"not a zlib stream", badHeader, kZBOSCorruptData},
        {"stream cut short", RecordBytes(r.begin(), r.end() - 20), kZBOSCorruptData},
        {"no body", RecordBytes(r.begin(), r.begin() + 5), kZBOSCorruptData},
        {"no compressed byte", RecordBytes(r.begin(), r.begin() + 4), kZBOSNoData},
    };
    for (Case const& c : cases) {
        FCChartPack target;
        makePack(target);
        // Differs from the "Pack one" in the records, so a read that took over just the name
        // before failing would be noticed.
        target.name = ZBStringW(L"Mine");
        std::string before = listing(target);
        EXPECT_EQ(readPack(target, c.bytes), c.status) << c.name;
        EXPECT_EQ(target.name, ZBStringW(L"Mine")) << c.name;
        EXPECT_EQ(listing(target), before) << c.name;
    }
}

TEST(FCChartPack, HostileBodiesFailCleanly)
{
    FCChartPack pack;
    makePack(pack);
    RecordBytes body = inflatedBody(packRecord(pack));
    // Offsets in the body: name record, id, the look blob, the list blob.
    size_t lookAt = 4 + 1 + 2 * 8 + 16;
    // A blob is a kind word, a length word and then its bytes, so the length stands at + 4 and the
    // content at + 8.
    size_t lookLength = zbGetLE32(body.data() + lookAt + 4);
    size_t listAt = lookAt + 8 + lookLength;
    size_t countAt = listAt + 8;
    size_t firstType = countAt + 4;
    size_t firstBlob = firstType + 4;
    // Overwrites four bytes in a copy of the body and wraps it as version 1. The damage thus
    // reaches the parser directly, without passing through compression.
    auto with = [&](size_t at, uint32_t v) {
        RecordBytes b = body;
        RecordBytes w = le32(v);
        std::copy(w.begin(), w.end(), b.begin() + long(at));
        return version1(b);
    };
    // Counts and lengths far beyond the data must be refused as malformed. A count of 3 is small
    // enough to be tried: the two stored packs are read, the third finds no data, and the two stay
    // listed.
    struct Case {
        char const* name;
        RecordBytes bytes;
        ZBOSError status;
        int packs; // plot packs listed afterwards
    } const cases[] = {
        {"huge plot count", with(countAt, 0x7FFFFFFF), kZBOSMalformed, 0},
        {"plot count beyond the bytes", with(countAt, 1000), kZBOSMalformed, 0},
        {"one plot pack more than stored", with(countAt, 3), kZBOSNoData, 2},
        {"huge look blob", with(lookAt + 4, 0x7FFFFFF0), kZBOSMalformed, 0},
        {"look of an unknown version", with(lookAt + 8, 13), kZBOSMalformed, 0},
        {"plot blob past the list", with(firstBlob + 4, 0x10000), kZBOSNoData, 0},
        {"plot pack of version 2", with(firstBlob + 8, 2), kZBOSMalformed, 0},
        {"plot style of an unknown version", with(firstBlob + 8 + 4 + 8 + 4, 99), kZBOSMalformed, 0},
        {"huge name", with(0, 0x7FFFFFFF), kZBOSMalformed, 0},
    };
    for (Case const& c : cases) {
        FCChartPack target;
        EXPECT_EQ(readPack(target, c.bytes), c.status) << c.name;
        EXPECT_EQ(target.plotPacks.count, c.packs) << c.name;
        // Whatever remains listed after a failure must be complete enough to use, so each plot
        // pack needs its plot style.
        for (int i = 0; i < target.plotPacks.count; ++i)
            EXPECT_NE(target.plotPacks.data[i]->plotStyle, nullptr) << c.name;
    }

    // Every cut of an uncompressed record fails.
    RecordBytes whole = version1(body);
    // The step grows with the length to keep the number of reads low: each length up to 64 is
    // tried, while at 640 the next cut is 11 bytes further on. The whole record itself is left
    // out.
    for (size_t n = 0; n < whole.size(); n += 1 + n / 64) {
        FCChartPack target;
        EXPECT_NE(readPack(target, RecordBytes(whole.begin(), whole.begin() + long(n))), kZBOSOk) << n;
    }
}

TEST(FCChartPack, ReadingWithoutMemoryFailsCleanly)
{
    FCChartPack pack;
    FCChartAreaStyle chart;
    addPackPlots(*chart.plotAreaStyle, false);
    pack.setFromChartStyle(&chart, false);
    RecordBytes r = packRecord(pack);
    // Every fifth allocation count, up to the first that succeeds.
    for (int allowed = 0;; allowed += 5) {
        FCChartPack back;
        ZBOSError status;
        {
            // Confined to its own block, so that the limit covers the read and not the checks
            // after it, which allocate too.
            ZBAllocFailure fail(allowed);
            status = readPack(back, r);
        }
        if (status == kZBOSOk) {
            // The first success has to be a complete one: a swallowed failure would give a record
            // that differs.
            EXPECT_EQ(packRecord(back), r);
            break;
        }
        // The loop has no condition of its own, so this bound ends it if the read keeps failing.
        ASSERT_LT(allowed, 100000);
    }
}

TEST(FCChartPack, PackWithoutAChartStyleStoresADefaultOne)
{
    FCChartPack pack;
    FCPlotPack* line = pack.getPlotPack(kFCPlotLine);
    ASSERT_NE(line, nullptr);
    // A null look is allowed and gives the series pack a default one, so the pack has something to
    // store although no chart was ever set.
    line->addSeriesPack(nullptr);
    FCChartPack back;
    ASSERT_EQ(readPack(back, packRecord(pack)), kZBOSOk);
    ASSERT_NE(back.chartStyle, nullptr);
    FCChartAreaStyle fresh;
    // The writer puts a default look where the pack has none, so the reader gets one equal to a
    // newly made chart style.
    EXPECT_EQ(chartRecord(*back.chartStyle), chartRecord(fresh));
    EXPECT_EQ(listing(back), listing(pack));
}
