#include "app/api/gen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/api/gen_failures.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "io/memory_streams.h"
#include "support/temp_dir.h"

namespace {

typedef std::vector<unsigned char> Bytes;

struct Gen {
    FCGCmdsFailures failures;
    FCGen1 gen{&failures};
};

Bytes record(FCGen1& gen)
{
    ZBOutMemStream out;
    gen.packChartParams(out);
    return Bytes(out.data, out.data + out.size);
}

Bytes hex(std::string const& text)
{
    Bytes out;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

Bytes slice(Bytes const& b, size_t at, size_t n)
{
    return at + n <= b.size() ? Bytes(b.begin() + at, b.begin() + at + n) : Bytes();
}

// Where the axis flags begin in a record without style file or data.
const size_t kAxisFlags = 60;

} // namespace

TEST(GenParams, NewGeneratorRecordBegins)
{
    Gen g;
    Bytes b = record(g.gen);
    Bytes const expected = hex("03000000 00000104 0000000000000000 00 01 01 00"
                               " ffffffff ffffffff ffffffff ffffffff"
                               " 55000000 03000000 01000000"
                               " 00000000 00000000 00000000"
                               " 000000000000000000000000");
    EXPECT_EQ(expected, slice(b, 0, expected.size()));
    EXPECT_EQ(kAxisFlags + 12, expected.size());
}

TEST(GenParams, AxisSlotsTextsAndColours)
{
    Gen g;
    // Axis 0 is slot 2: its minimum flag and 5.0.
    g.gen.SetAxisMinValue(0, 5.0);
    g.gen.SetTitle(L"T");
    Bytes b = record(g.gen);
    EXPECT_EQ(hex("000000 000000 01 0000000000001440 0000 000000 01000000 01 5400"), slice(b, kAxisFlags, 27));

    // The effective texts: without overrides the style's.
    Gen s;
    s.gen.loadedStyle->title = ZBStringW(L"AB");
    s.gen.loadedStyle->setAxisTitle(3, ZBStringW(L"Z"));
    Bytes t = record(s.gen);
    EXPECT_EQ(hex("02000000 01 4100 4200"), slice(t, kAxisFlags + 12, 9));
    // Subtitle empty, then slot 3 first.
    EXPECT_EQ(hex("00000000 01000000 01 5a00"), slice(t, kAxisFlags + 21, 11));

    // Colour overrides: series, value, then the colour bytes as stored.
    Gen c;
    c.gen.SetSeriesValueColor(2, 1, L"#102030");
    Bytes r = record(c.gen);
    EXPECT_EQ(hex("01000000 02000000 01000000 102030ff"), slice(r, r.size() - 16, 16));
}

TEST(GenParams, SeriesSlotsAndValueKinds)
{
    Gen g;
    FCData& data = *g.gen.data;
    FCDataSeries* series = data.getOrCreateSeries(1); // slot 0 stays null
    ASSERT_NE(nullptr, series);
    series->caption = ZBStringW(L"S");
    series->resizeY(3);
    series->y.values.data[0].setPresent(2.5, false);
    series->y.values.data[1].setPresent(45000.25, true);
    // value 2 stays missing
    Bytes b = record(g.gen);
    Bytes const tail = hex("00000000"           // no categories
                           "02000000"           // two slots
                           "00"                 // slot 0 null
                           "01 01000000 01 5300" // slot 1, caption S
                           "00000000"           // X values
                           "03000000 00 0000000000000440 02 40c82f47 01" // Y values
                           "00000000"           // Z values
                           "00000000");         // no colour overrides
    EXPECT_EQ(tail, slice(b, b.size() - tail.size(), tail.size()));
}

TEST(GenParams, FailureMakesEveryRecordUnique)
{
    Gen g;
    Bytes before = record(g.gen);
    EXPECT_EQ(before, record(g.gen));
    g.gen.SetWidth(0); // failure 15
    ASSERT_EQ(15, g.failures.code);
    Bytes first = record(g.gen);
    Bytes second = record(g.gen);
    EXPECT_NE(slice(first, 8, 8), slice(second, 8, 8));
    EXPECT_NE(Bytes(8, 0), slice(first, 8, 8));
    EXPECT_EQ(slice(first, 16, first.size() - 16), slice(second, 16, second.size() - 16));
}

TEST(GenParams, StyleFileAndStyleTextDiffer)
{
    ZBTempDir dir;
    ASSERT_TRUE(dir.write("s.kcs", "x"));
    Gen f;
    f.gen.styleFile = dir.wide("s.kcs");
    Bytes file = record(f.gen);
    Gen t;
    t.gen.styleData.append('x');
    Bytes text = record(t.gen);
    EXPECT_NE(file, text);
    // The file's name, then its time (not 0), then no style data.
    size_t nameUnits = static_cast<size_t>(f.gen.styleFile.getLength());
    size_t after = 48 + 5 + 2 * nameUnits;
    EXPECT_NE(Bytes(4, 0), slice(file, after, 4));
    EXPECT_EQ(Bytes(4, 0), slice(file, after + 4, 4));
    // No name, no time, one byte of style data.
    EXPECT_EQ(hex("00000000 00000000 01000000 78"), slice(text, 48, 13));
}

TEST(GenBatch, NestedBatches)
{
    Gen g;
    EXPECT_EQ(0, g.gen.BatchCommands(nullptr, 0));
    unsigned char const version[] = "1\n";
    EXPECT_EQ(0, g.gen.BatchCommands(version, 2));
    EXPECT_EQ(0, g.failures.code);
    // A request line naming no row ends the batch silently.
    unsigned char const invalid[] = "68\n1\n77\n1\n";
    EXPECT_EQ(0, g.gen.BatchCommands(invalid, 10));
    // A failing command ends the nested batch with its status.
    unsigned char const missing[] = "2\nnosuch\n1\n";
    int result = g.gen.BatchCommands(missing, 11);
    EXPECT_NE(0, result);
    EXPECT_EQ(result, g.failures.code);
}
