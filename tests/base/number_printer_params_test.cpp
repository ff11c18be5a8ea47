/*
 * Checks the store that hands out date printers by LCID, together with the default separators kept
 * beside it. A request resolves LCID 127 to the store's own locale, searches the printers already
 * made and appends a new one when none matches. A search that finds a printer records its index in
 * lastUsed, which retainLCIDs sets back to -1 because removal shifts the entries. With too little
 * memory a request gives either null or a printer that works, even if the array couldn't keep it.
 */
#include "base/number_printer_params.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/alloc_failure.h"
#include "support/string_probe.h"

namespace {

// Lists the LCIDs in array order, so a comparison checks the order of the printers as well as
// which ones are there.
std::vector<int32_t> lcidsOf(ZBNumberPrinterParams const& params)
{
    std::vector<int32_t> lcids;
    for (int i = 0; i < params.datePrinters.count; ++i)
        lcids.push_back(params.datePrinters.data[i]->lcid);
    return lcids;
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, before
// retainLCIDs runs, and the calling test goes on.
void retain(ZBNumberPrinterParams& params, std::vector<int> const& list)
{
    ZBTArray<int> lcids;
    for (int lcid : list)
        ASSERT_TRUE(lcids.append(lcid));
    params.retainLCIDs(lcids);
}

} // namespace

TEST(NumberPrinterParams, Construction)
{
    ZBNumberPrinterParams params;
    EXPECT_EQ(params.lcid, 127);
    EXPECT_EQ(params.datePrinters.count, 0);
    EXPECT_EQ(params.lastUsed, -1);
    EXPECT_EQ(params.decimalSeparator, L'.');
    EXPECT_EQ(params.thousandsSeparator, L',');
    // The stored lcid is still 127; getLCID() reports 1033 in its place, while another value such
    // as 1036 comes back as it is.
    EXPECT_EQ(params.getLCID(), 1033);
    params.lcid = 1036;
    EXPECT_EQ(params.getLCID(), 1036);
}

TEST(NumberPrinterParams, TheInvariantLocaleStandsForTheChartsOwn)
{
    ZBNumberPrinterParams params;
    ZBDatePrinter* english = params.getDatePrinter(127);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->lcid, 1033);
    EXPECT_EQ(params.getDatePrinter(1033), english);
    EXPECT_EQ(params.datePrinters.count, 1);

    // LCID 127 is resolved at each request, so changing the store's own lcid makes the same
    // request give another printer. The English one stays in the array under 1033.
    params.lcid = 1031;
    ZBDatePrinter* german = params.getDatePrinter(127);
    ASSERT_NE(german, nullptr);
    EXPECT_NE(german, english);
    EXPECT_EQ(german->lcid, 1031);
    // Whatever the LCID, the names are the English ones.
    EXPECT_EQ(zbText(german->monthNames[0]), L"January");
    EXPECT_EQ(params.getDatePrinter(1031), german);
}

TEST(NumberPrinterParams, PrintersAreMadeOncePerLCID)
{
    ZBNumberPrinterParams params;
    ZBDatePrinter* a = params.getDatePrinter(1033);
    ZBDatePrinter* b = params.getDatePrinter(1036);
    ZBDatePrinter* c = params.getDatePrinter(2057);
    EXPECT_EQ(lcidsOf(params), (std::vector<int32_t>{1033, 1036, 2057}));
    // Appending does not move the last-used index; a search does.
    EXPECT_EQ(params.lastUsed, -1);
    EXPECT_EQ(params.getDatePrinter(1036), b);
    EXPECT_EQ(params.lastUsed, 1);
    EXPECT_EQ(params.getDatePrinter(1036), b);
    EXPECT_EQ(params.getDatePrinter(2057), c);
    EXPECT_EQ(params.lastUsed, 2);
    EXPECT_EQ(params.getDatePrinter(1033), a);
    EXPECT_EQ(params.lastUsed, 0);
    EXPECT_EQ(params.datePrinters.count, 3);

    // A printer is found under its own LCID field.
    b->lcid = 3082;
    EXPECT_EQ(params.getDatePrinter(3082), b);
    EXPECT_EQ(params.datePrinters.count, 3);

    // Many LCIDs: the array grows past its first block.
    for (int32_t lcid = 5000; lcid < 5020; ++lcid)
        EXPECT_NE(params.getDatePrinter(lcid), nullptr);
    // The 3 earlier printers and 20 new ones make 23. LCID 5010 is the eleventh of the new ones,
    // at index 3 + 10 = 13.
    EXPECT_EQ(params.datePrinters.count, 23);
    EXPECT_EQ(params.getDatePrinter(5010), params.datePrinters.data[13]);
}

TEST(NumberPrinterParams, RetainLCIDs)
{
    ZBNumberPrinterParams params;
    for (int32_t lcid : {1033, 1036, 2057, 1031, 3082})
        params.getDatePrinter(lcid);
    // Moves lastUsed to 2 first, so that the reset to -1 after the removal can be seen.
    params.getDatePrinter(2057);
    EXPECT_EQ(params.lastUsed, 2);

    // The list only selects: the survivors keep their array order, not the list's, and 4242, which
    // has no printer, doesn't get one made.
    retain(params, {3082, 1036, 1033, 4242});
    EXPECT_EQ(lcidsOf(params), (std::vector<int32_t>{1033, 1036, 3082}));
    EXPECT_EQ(params.lastUsed, -1);

    retain(params, {1033});
    EXPECT_EQ(lcidsOf(params), (std::vector<int32_t>{1033}));

    retain(params, {});
    EXPECT_EQ(params.datePrinters.count, 0);
    // After the array was emptied, a request must make a printer afresh and not follow an index
    // left from before.
    ZBDatePrinter* again = params.getDatePrinter(1033);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(params.datePrinters.count, 1);
}

TEST(NumberPrinterParams, ResetSeparators)
{
    ZBNumberPrinterParams params;
    EXPECT_FALSE(params.resetSeparators());
    params.thousandsSeparator = L' ';
    EXPECT_TRUE(params.resetSeparators());
    EXPECT_EQ(params.thousandsSeparator, L',');
    params.decimalSeparator = L',';
    EXPECT_TRUE(params.resetSeparators());
    EXPECT_EQ(params.decimalSeparator, L'.');
}

TEST(NumberPrinterParams, NoMemoryForAPrinterGivesNone)
{
    ZBNumberPrinterParams params;
    ZBAllocFailure noMemory;
    EXPECT_EQ(params.getDatePrinter(1033), nullptr);
    EXPECT_EQ(params.datePrinters.count, 0);
}

TEST(NumberPrinterParams, APrinterTheArrayCannotKeepStaysUsable)
{
    // Eight printers fill the array's first block; the ninth needs it to
    // grow. Each allowance lets the allocations fail at another point; a
    // printer that is handed out must work whether the array kept it or not,
    // and nothing may leak.
    for (int allowed = 0; allowed < 120; ++allowed) {
        SCOPED_TRACE(allowed);
        ZBNumberPrinterParams params;
        for (int32_t lcid = 1; lcid <= 8; ++lcid)
            ASSERT_NE(params.getDatePrinter(lcid), nullptr);
        // The loop depends on a full first block, so that keeping a ninth printer forces the array
        // to grow.
        ASSERT_EQ(params.datePrinters.capacity, 8);
        ZBDatePrinter* printer;
        {
            // The limit ends with this inner scope, so the format call and the second request
            // below have memory again and test only what the limited call left behind.
            ZBAllocFailure limited(allowed);
            printer = params.getDatePrinter(9);
        }
        if (!printer) {
            // A request that gives null must not leave a half-made entry behind.
            EXPECT_EQ(params.datePrinters.count, 8);
            continue;
        }
        EXPECT_EQ(printer->lcid, 9);
        ZBStringW out;
        printer->format(45000.0, ZBStringW(L"yyyy"), out);
        EXPECT_EQ(zbText(out), L"2023");
        if (params.datePrinters.count == 8) {
            // Not kept: the next request makes another one.
            ZBDatePrinter* next = params.getDatePrinter(9);
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(params.datePrinters.count, 9);
        } else {
            EXPECT_EQ(params.datePrinters.data[8], printer);
        }
    }
}
