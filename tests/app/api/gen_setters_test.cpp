// Every setter of the generator keeps its whole argument or nothing of it:
// with each of its allocations refused in turn, a setter either succeeds
// and the generator holds the whole new value, or it fails with code 11
// (the message naming what was being set) and the generator is exactly as
// it was before the call.
#include "app/api/gen.h"

#include <gtest/gtest.h>

#include <string>

#include "app/api/gen_failures.h"
#include "chart/document/chart_area.h"
#include "chart/document/chart_area_style.h"
#include "chart/document/chart_data.h"
#include "chart/document/style_file.h"
#include "media/font_dirs.h"
#include "media/font_system.h"
#include "support/refuse_one_alloc.h"
#include "support/string_probe.h"

namespace {

// A generator with its own failure object.
struct Gen {
    FCGCmdsFailures failures;
    FCGen1 gen{&failures};
};

void appendValues(std::wstring& out, wchar_t const* name, FCDataValues const& list)
{
    out += name;
    for (int i = 0; i < list.values.count; ++i) {
        FCDataValues::Value const& v = list.values.data[i];
        out += v.missing ? L" -" : L" " + std::to_wstring(v.value) + (v.isDate ? L"d" : L"");
    }
}

// Everything a setter may change, as a text: the overrides, the data, the
// colours, the style's identity and the cache settings.
std::wstring stateOf(FCGen1 const& gen)
{
    std::wstring out = L"title " + std::to_wstring(gen.request.titleSet) + L" " + zbText(gen.request.title);
    out += L"\nsubtitle " + std::to_wstring(gen.request.subtitleSet) + L" " + zbText(gen.request.subtitle);
    for (int slot = 0; slot < 4; ++slot)
        out += L"\naxis " + std::to_wstring(gen.request.axisTitleSet[slot]) + L" " + zbText(gen.request.axisTitle[slot]);
    out += L"\nseparators " + zbText(gen.separators) + L" " + std::to_wstring(gen.ignoreMultDelimiters);
    out += L"\ncategories";
    for (int i = 0; i < gen.data->categories.Count(); ++i)
        out += L" [" + zbText(gen.data->categories[i]) + L"]";
    for (int i = 0; i < gen.data->series.count; ++i) {
        FCDataSeries const* s = gen.data->series.data[i];
        out += L"\nseries " + std::to_wstring(i);
        if (!s)
            continue;
        out += L" index " + std::to_wstring(s->index) + L" [" + zbText(s->caption) + L"]";
        appendValues(out, L" x", s->x);
        appendValues(out, L" y", s->y);
        appendValues(out, L" z", s->z);
    }
    for (FCGenColorOverride const& c : gen.request.seriesValueColors) {
        out += L"\ncolour " + std::to_wstring(c.series) + L" " + std::to_wstring(c.value) + L" "
               + std::to_wstring(c.color.red) + L"," + std::to_wstring(c.color.green) + L","
               + std::to_wstring(c.color.blue) + L"," + std::to_wstring(c.color.alpha);
    }
    out += L"\nformat " + std::to_wstring(gen.request.outputFormat);
    FCGenStyleIdentity const& identity = gen.request.style;
    out += L"\nstyle " + std::to_wstring(identity.kind) + L" " + zbText(identity.path) + L" "
           + std::to_wstring(identity.size) + L" " + std::wstring(identity.digest, identity.digest + 16) + L" "
           + std::wstring(identity.text.data, identity.text.data + identity.text.count) + L" "
           + std::to_wstring(gen.styleData.count) + L" "
           + std::wstring(gen.styleData.data, gen.styleData.data + gen.styleData.count) + L" width "
           + std::to_wstring(gen.chartArea->style->width);
    out += L"\ncache " + zbText(gen.cacheSettings.documentRoot) + L" " + zbText(gen.cacheSettings.cacheName) + L" "
           + zbText(gen.cacheSettings.privateCacheDir) + L" " + zbText(gen.appRootUrl);
    return out;
}

// The style text of a chart of the default style at width twips.
std::string styleText(int width)
{
    FCChartArea* area = new FCChartArea();
    area->style->width = width;
    ZBTArray<char> text;
    bool written = fcStyleToText(area, text);
    delete area;
    EXPECT_TRUE(written);
    return std::string(text.data, text.data + text.count);
}

std::string const& oldStyle()
{
    static std::string const text = styleText(6000);
    return text;
}

std::string const& newStyle()
{
    static std::string const text = styleText(8000);
    return text;
}

// One setter: the old value, the call with the new one, what its failure
// names and the code a failure may have besides 11.
struct SetterCase {
    char const* name;
    void (*setUp)(FCGen1&);
    int (*call)(FCGen1&);
    wchar_t const* set;
    int otherCode;
};

void withData(FCGen1& g)
{
    g.SetCategoriesFromString(L"p;q");
    g.SetSeriesCaptionsFromString(L"S0;S1");
    g.SetSeriesXValuesFromString(0, L"1;2");
    // Eight values fill the list's first block: one more needs another.
    g.SetSeriesYValuesFromString(0, L"3;4;5;6;7;8;9;10");
    g.SetSeriesZValuesFromString(0, L"5;6");
    g.SetSeriesYValuesFromString(1, L"7");
    g.SetSeriesColor(1, L"blue");
}

void withSettings(FCGen1& g)
{
    g.SetTitle(L"old title");
    g.SetSubtitle(L"old subtitle");
    g.SetAxisTitle(1, L"old axis");
    g.SetSeparators(L",", false);
    g.SetSeparators(L";", false);
    g.SetDocumentRoot(L"/old/root");
    g.SetCacheName(L"oldcache");
    g.SetPrivateCacheDir(L"/old/private");
    g.SetAppRootUrl(L"http://old");
}

void withBoth(FCGen1& g)
{
    withSettings(g);
    withData(g);
}

void withStyle(FCGen1& g)
{
    withBoth(g);
    EXPECT_EQ(0, g.SetStyleData(oldStyle().c_str()));
}

wchar_t const* const kTexts[] = {L"10", L"x", L"", L"12.5"};

SetterCase const kSetters[] = {
    {"SetTitle", withBoth, [](FCGen1& g) { return g.SetTitle(L"the new title"); }, L"title", 0},
    {"SetSubtitle", withBoth, [](FCGen1& g) { return g.SetSubtitle(L"the new subtitle"); }, L"subtitle", 0},
    {"SetAxisTitle", withBoth, [](FCGen1& g) { return g.SetAxisTitle(1, L"the new axis"); }, L"axis title", 0},
    {"SetSeparators", withBoth, [](FCGen1& g) { return g.SetSeparators(L",|", true); }, L"separators", 0},
    {"SetCategoriesFromString", withBoth, [](FCGen1& g) { return g.SetCategoriesFromString(L"a;b;;d;e"); },
     L"categories", 0},
    {"SetCategoriesFromArray", withBoth, [](FCGen1& g) { return g.SetCategoriesFromArray(kTexts, 4); },
     L"categories", 0},
    {"SetCategory", withBoth, [](FCGen1& g) { return g.SetCategory(1, L"the new category"); }, L"category", 0},
    {"SetSeriesCaptionsFromString", withBoth,
     [](FCGen1& g) { return g.SetSeriesCaptionsFromString(L"A;;C;;E"); }, L"series captions", 0},
    {"SetSeriesCaptionsFromArray", withBoth, [](FCGen1& g) { return g.SetSeriesCaptionsFromArray(kTexts, 4); },
     L"series captions", 0},
    {"SetSeriesCaption of a new series", withBoth, [](FCGen1& g) { return g.SetSeriesCaption(4, L"four"); },
     L"series caption", 0},
    {"SetSeriesCaption", withBoth, [](FCGen1& g) { return g.SetSeriesCaption(0, L"zero"); }, L"series caption",
     0},
    {"SetSeriesXValuesFromString", withBoth, [](FCGen1& g) { return g.SetSeriesXValuesFromString(0, L"1;;x;4"); },
     L"X values", 0},
    {"SetSeriesYValuesFromString", withBoth,
     [](FCGen1& g) { return g.SetSeriesYValuesFromString(0, L"1;2;3;4;5;6;7;8;9;10;11"); }, L"Y values", 0},
    {"SetSeriesYValuesFromString of a new series", withBoth,
     [](FCGen1& g) { return g.SetSeriesYValuesFromString(3, L"1;1/2/2020;3"); }, L"Y values", 0},
    {"SetSeriesZValuesFromString", withBoth, [](FCGen1& g) { return g.SetSeriesZValuesFromString(1, L"9;8"); },
     L"Z values", 0},
    {"SetSeriesXYValuesFromString", withBoth,
     [](FCGen1& g) { return g.SetSeriesXYValuesFromString(0, L"1;10;2;20;3"); }, L"X and Y values", 0},
    {"SetSeriesXValuesFromArray", withBoth, [](FCGen1& g) { return g.SetSeriesXValuesFromArray(1, kTexts, 4); },
     L"X values", 0},
    {"SetSeriesYValuesFromArray", withBoth, [](FCGen1& g) { return g.SetSeriesYValuesFromArray(2, kTexts, 4); },
     L"Y values", 0},
    {"SetSeriesZValuesFromArray", withBoth, [](FCGen1& g) { return g.SetSeriesZValuesFromArray(0, kTexts, 4); },
     L"Z values", 0},
    {"addSeriesYValue", withBoth, [](FCGen1& g) { return g.addSeriesYValue(0, 7.5); }, L"Y values", 0},
    {"addSeriesYValue of a new series", withBoth, [](FCGen1& g) { return g.addSeriesYValue(5, 7.5); },
     L"Y values", 0},
    {"addSeriesYValueFromText", withBoth, [](FCGen1& g) { return g.addSeriesYValueFromText(0, L"1/2/2020"); },
     L"Y values", 0},
    {"SetSeriesColor", withBoth, [](FCGen1& g) { return g.SetSeriesColor(0, L"  Navy "); }, L"series colour", 0},
    {"SetSeriesColor replacing one", withBoth, [](FCGen1& g) { return g.SetSeriesColor(1, L"#123"); },
     L"series colour", 0},
    {"SetSeriesColor removing one", withBoth, [](FCGen1& g) { return g.SetSeriesColor(1, L" "); },
     L"series colour", 0},
    {"SetSeriesValueColor", withBoth, [](FCGen1& g) { return g.SetSeriesValueColor(1, 3, L"#12345678"); },
     L"value colour", 0},
    {"SetSeriesTrendlineColor", withBoth, [](FCGen1& g) { return g.SetSeriesTrendlineColor(2, L"RED"); },
     L"trend line colour", 0},
    {"SetOutputFormat", withBoth, [](FCGen1& g) { return g.SetOutputFormat(L"PNG"); }, L"output format", 0},
    {"SetDocumentRoot", withBoth, [](FCGen1& g) { return g.SetDocumentRoot(L"/the/new/root"); },
     L"document root", 0},
    {"SetCacheName", withBoth, [](FCGen1& g) { return g.SetCacheName(L"newcache"); }, L"cache name", 0},
    {"SetPrivateCacheDir", withBoth, [](FCGen1& g) { return g.SetPrivateCacheDir(L"/the/new/private"); },
     L"private cache directory", 0},
    {"SetAppRootUrl", withBoth, [](FCGen1& g) { return g.SetAppRootUrl(L"http:\\\\new\\"); },
     L"application root URL", 0},
    // A style text that finds no memory while it is read is no style (24),
    // as a style file is; its copy and characters are the argument's (11).
    {"SetStyleData", withStyle, [](FCGen1& g) { return g.SetStyleData(newStyle().c_str()); }, L"style", 24},
};

} // namespace

TEST(GenSetters, EachRefusedAllocationKeepsTheWholeValueOrTheOld)
{
    ZBRefuseOneAlloc refusing;
    for (SetterCase const& c : kSetters) {
        SCOPED_TRACE(c.name);
        std::wstring before, after;
        {
            Gen g;
            c.setUp(g.gen);
            ASSERT_EQ(0, g.failures.code) << zbText(g.failures.message);
            before = stateOf(g.gen);
            ASSERT_EQ(0, c.call(g.gen)) << zbText(g.failures.message);
            after = stateOf(g.gen);
        }
        ASSERT_NE(before, after) << "the case changes nothing";
        std::wstring const message =
            std::wstring(L"Internal Error while setting the ") + c.set + L": out of memory";
        int failed = 0;
        zbRefuseEachAllocation(200000, [&](long refused) {
            Gen g;
            c.setUp(g.gen);
            ZBRefuseOneAlloc::restart(refused);
            int status = c.call(g.gen);
            long calls = ZBRefuseOneAlloc::calls();
            ZBRefuseOneAlloc::restart(0);
            std::wstring const state = stateOf(g.gen);
            if (status == 0) {
                EXPECT_EQ(0, g.failures.code) << "refused " << refused;
                EXPECT_TRUE(state == after) << "refused " << refused << ": success with\n"
                                            << std::string(state.begin(), state.end());
            } else {
                ++failed;
                EXPECT_TRUE(status == 11 || status == c.otherCode) << "refused " << refused << ": " << status;
                if (status == 11) {
                    EXPECT_EQ(zbText(g.failures.message), message) << "refused " << refused;
                }
                EXPECT_TRUE(g.failures.outOfMemory || status == c.otherCode);
                EXPECT_TRUE(state == before) << "refused " << refused << ": failure " << status << " with\n"
                                             << std::string(state.begin(), state.end());
            }
            return calls;
        });
        EXPECT_GT(failed, 0);
    }
}

// In the quiet and debug modes a setter that finds no memory answers 0, as
// every failure there, and records its failure; the value it had stays.
TEST(GenSetters, QuietAndDebugRecordTheFailureAndKeepTheValue)
{
    ZBRefuseOneAlloc refusing;
    for (int mode : {0, 2}) {
        Gen g;
        g.gen.SetDebugMode(mode);
        g.gen.SetTitle(L"kept");
        g.gen.SetSeriesYValuesFromString(0, L"1;2");
        ZBRefuseOneAlloc::restart(1);
        EXPECT_EQ(0, g.gen.SetTitle(L"lost"));
        ZBRefuseOneAlloc::restart(0);
        EXPECT_EQ(11, g.failures.code);
        EXPECT_EQ(zbText(g.failures.message), L"Internal Error while setting the title: out of memory");
        ZBStringW title;
        EXPECT_EQ(0, g.gen.GetTitle(title));
        EXPECT_EQ(zbText(title), L"kept");
        // The data commands wait for ClearAll, as after any failure.
        EXPECT_EQ(0, g.gen.SetSeriesYValuesFromString(0, L"5"));
        EXPECT_EQ(2, g.gen.data->series.data[0]->y.values.count);
    }
}

// A style name that finds no memory is not looked for as another file.
TEST(GenSetters, LoadStyleWithoutMemoryForItsName)
{
    ZBRefuseOneAlloc refusing;
    Gen g;
    FCChartArea* before = g.gen.chartArea;
    ZBRefuseOneAlloc::restart(1);
    EXPECT_EQ(11, g.gen.LoadStyle(L"/no/such/style"));
    ZBRefuseOneAlloc::restart(0);
    EXPECT_EQ(zbText(g.failures.message), L"Internal Error while setting the style: out of memory");
    EXPECT_EQ(before, g.gen.chartArea);
}

// A failed style text leaves the style that stays with the text it was
// loaded from: the parameter record goes on naming the chart it draws.
TEST(GenSetters, AStyleTextThatFailsKeepsTheTextOfTheStyleThatStays)
{
    Gen g;
    ASSERT_EQ(0, g.gen.SetStyleData(oldStyle().c_str()));
    FCChartArea* before = g.gen.chartArea;
    EXPECT_EQ(24, g.gen.SetStyleData("!!! not a style"));
    EXPECT_EQ(before, g.gen.chartArea);
    EXPECT_EQ(std::string(g.gen.styleData.data, g.gen.styleData.data + g.gen.styleData.count), oldStyle());
}

// The font directory list takes a list of directories, each in its listed
// form and in the list's order, or none of them.
TEST(GenSetters, SetTTFontsDirListsTheWholeDirectoryOrNone)
{
    bool started = ZBFontSystem::instance() == nullptr;
    ASSERT_TRUE(ZBFontSystem::init());
    ZBFontDirs& dirs = *ZBFontSystem::instance()->dirs;
    auto listed = [&](std::wstring const& prefix) {
        std::wstring found;
        for (int i = 0; i < dirs.directories.count; ++i) {
            std::wstring path = zbText(dirs.directories.data[i]->path);
            if (path.compare(0, prefix.size(), prefix) == 0)
                found += L"[" + path + L"]";
        }
        return found;
    };
    ZBRefuseOneAlloc refusing;
    int failed = 0;
    zbRefuseEachAllocation(1000, [&](long refused) {
        // Directories of their own for each round, backslashes and a
        // double separator in a name, both separators between them and one
        // given twice.
        std::wstring const base = L"/klv-fonts-" + std::to_wstring(refused) + L"/";
        std::wstring const name = L"\\klv-fonts-" + std::to_wstring(refused) + L"//sub:" + base + L"b;" + base
                                  + L"sub";
        std::wstring const form = L"[" + base + L"sub/][" + base + L"b/]";
        Gen g;
        ZBRefuseOneAlloc::restart(refused);
        int status = g.gen.SetTTFontsDir(name.c_str());
        long calls = ZBRefuseOneAlloc::calls();
        ZBRefuseOneAlloc::restart(0);
        std::wstring const found = listed(L"/klv-fonts-" + std::to_wstring(refused) + L"/");
        if (status == 0) {
            EXPECT_EQ(found, form) << refused;
        } else {
            ++failed;
            EXPECT_EQ(11, status);
            EXPECT_EQ(zbText(g.failures.message), L"Internal Error while setting the font directories: out of memory");
            EXPECT_EQ(found, L"") << refused;
        }
        return calls;
    });
    EXPECT_GT(failed, 0);
    if (started)
        ZBFontSystem::done();
}
