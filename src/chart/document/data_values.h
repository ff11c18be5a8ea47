// FCDataValues: the numbers of one role of one series (its Y, X or size
// values) with their summary statistics. Every value keeps the value as set
// and a working state that the plots may change while they lay a chart out
// and restore afterwards; the statistics describe the working state.
#ifndef KLV_CHART_DOCUMENT_DATA_VALUES_H
#define KLV_CHART_DOCUMENT_DATA_VALUES_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/wide_string.h"
#include "base/zbx.h"

class FCRawSheetParser;
class ZBNumberPrinter;
class ZBNumberPrinterParams;

class FCDataValues {
public:
    // One value; a plain record copied as a whole. A missing value has
    // missing and curMissing set and every number 0. The numbers go first
    // so that the flags share one word: a million values hold 32 MB.
    struct Value {
        double value;    // the number as set
        double curValue; // working number
        double aux;      // further working number; 0 whenever the value is set or made missing
        bool missing;    // the value as set is missing
        bool isDate;     // the value as set is an OLE automation date
        bool curMissing; // working missing state
        bool isMin;      // mark of the plots: the value as set equals min
        bool isMax;      // mark of the plots: the value as set equals max

        // Makes the value missing: both missing flags set, everything else
        // cleared.
        void setMissing();
        // Makes the value present with number v (a date when date is set);
        // the marks stay.
        void setPresent(double v, bool date);
        // Sets the value from a cell text through the parser: a text that
        // gives no value (FCRawSheetParser::isGap: empty, a missing value's
        // mark, a number beyond the largest double) makes it missing, a word
        // gives a present 0, a number or a date that number.
        void setFromText(FCRawSheetParser const& parser, wchar_t const* text);
        // The text of the value: empty when missing, else printed by the
        // printer, a date with the printer's kind set to time (below 86400)
        // or date for this one call.
        void format(ZBNumberPrinter& printer, ZBNumberPrinterParams& params, ZBStringW& out) const;
    };

    // (The fields are ordered so that they leave little padding: a series
    // keeps three of these.)
    ZBTArray<Value> values; // in order; owned
    bool isDate;            // the first present value is a date
    bool hasMissing;        // a value is missing in its working state
    int32_t count;          // number of present values
    double min;             // smallest present working value; 0 when none
    double max;             // largest present working value; 100 when none
    double mean;            // mean of the present working values; 0 when none
    double deviation;       // sample standard deviation (divisor count - 1)
    double standardError;   // deviation / sqrt(count)

    // No values; min 0, max 100, everything else 0.
    FCDataValues();
    virtual ~FCDataValues();

    FCDataValues(FCDataValues const&) = delete;
    // Copies the values and all eight statistics fields. When the values
    // cannot be stored the set ends empty with the empty statistics.
    FCDataValues& operator=(FCDataValues const& other);

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // n values, every one of them (old or new) missing; the storage is
    // freed for n <= 0. Statistics back to empty; deviation and standard
    // error stay. When the storage cannot grow the set ends empty.
    void resize(int n);
    // Frees the values and resets the statistics as resize does.
    void clear();
    // Appends n missing values; statistics untouched. Nothing when the
    // storage cannot grow.
    void appendMissing(int n);
    // resize(n), then the present values 1 .. n, with the statistics set
    // directly (min 1, max n, mean (n + 1) / 2, count n).
    void setSequence(int n);
    // The statistics and up to n of other's values: when other holds more,
    // value i is other's value (m - 1) * i / (n - 1) (m its count; n = 1
    // takes value 0) and the statistics but deviation and standard error
    // are computed anew. n <= 0 gives an empty set. other may be this set.
    void copyReduced(FCDataValues const& other, int n);
    // Every working state back to the value as set; marks cleared.
    void restore();
    // isDate, hasMissing, min, max, mean and count from the working state.
    void updateStatistics();
    // deviation and standardError from the working state; run after
    // updateStatistics.
    void updateDeviation();

private:
    // Empty-set statistics (deviation and standard error stay).
    void resetStatistics();
    // Copies the eight statistics fields.
    void copyStatistics(FCDataValues const& other);
};

// The most values one list can hold, and so one series: their records fill
// one block of at most kZbMaxBlockSize bytes (134217727 values).
constexpr int32_t kFCMaxListValues = static_cast<int32_t>(kZbMaxBlockSize / sizeof(FCDataValues::Value));

#endif
