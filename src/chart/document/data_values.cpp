#include "chart/document/data_values.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "base/checked_size.h"
#include "base/number_printer.h"
#include "chart/document/raw_sheet_parser.h"

namespace {

// A date value below this prints as a time of day.
constexpr double kTimeOfDayLimit = 86400.0;

// Makes the storage of values hold exactly n elements when it holds fewer;
// the elements and the count stay. False (nothing changed) when the block
// cannot be had.
bool reserveExactly(ZBTArray<FCDataValues::Value>& values, int64_t n)
{
    if (n <= values.capacity)
        return true;
    size_t bytes;
    if (n > INT_MAX || !zbBlockSize(n, sizeof(FCDataValues::Value), 0, &bytes))
        return false;
    void* block = zbx_realloc_hook(values.data, bytes);
    if (!block)
        return false;
    values.data = static_cast<FCDataValues::Value*>(block);
    values.capacity = static_cast<int>(n);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Value
// ---------------------------------------------------------------------------

void FCDataValues::Value::setMissing()
{
    missing = true;
    isDate = false;
    value = 0;
    curMissing = true;
    curValue = 0;
    aux = 0;
    isMin = false;
    isMax = false;
}

void FCDataValues::Value::setPresent(double v, bool date)
{
    missing = false;
    isDate = date;
    value = v;
    curMissing = false;
    curValue = v;
    aux = 0;
}

void FCDataValues::Value::setFromText(FCRawSheetParser const& parser, wchar_t const* text)
{
    double number = 0;
    int32_t kind = kFCCellEmpty;
    parser.parseValue(text, &number, &kind);
    // A word among numbers stands for 0, unless it marks a missing value;
    // it is then a gap in the line, as an empty text is.
    if (FCRawSheetParser::isGap(kind, number, text))
        setMissing();
    else
        setPresent(number, kind == kFCCellDate);
}

void FCDataValues::Value::format(ZBNumberPrinter& printer, ZBNumberPrinterParams& params, ZBStringW& out) const
{
    if (missing) {
        out = ZBStringW();
        return;
    }
    if (!isDate) {
        printer.print(params, value, out);
        return;
    }
    // A date below 86400 prints as a time of day, above it as a date. The
    // limit reads like seconds, but dates count days, so every date before
    // the year 2136 takes the time pattern; nothing calls this yet, and the
    // test is kept as the value texts define it.
    int32_t saved = printer.kind;
    printer.setFormat(value < kTimeOfDayLimit ? kZbPrintTime : kZbPrintDate);
    printer.print(params, value, out);
    printer.setFormat(saved);
}

// ---------------------------------------------------------------------------
// FCDataValues
// ---------------------------------------------------------------------------

FCDataValues::FCDataValues()
    : isDate(false), hasMissing(false), count(0), min(0), max(100), mean(0), deviation(0), standardError(0)
{
}

FCDataValues::~FCDataValues() {}

void FCDataValues::resetStatistics()
{
    isDate = false;
    hasMissing = false;
    min = 0;
    max = 100;
    mean = 0;
    count = 0;
}

void FCDataValues::copyStatistics(FCDataValues const& other)
{
    isDate = other.isDate;
    hasMissing = other.hasMissing;
    min = other.min;
    max = other.max;
    mean = other.mean;
    count = other.count;
    deviation = other.deviation;
    standardError = other.standardError;
}

FCDataValues& FCDataValues::operator=(FCDataValues const& other)
{
    if (this == &other)
        return *this;
    int n = other.values.count;
    if (n <= 0) {
        values.clear();
    } else {
        // The storage is made exact when too small, and also when it is
        // more than half again too large, so that copies of short sets do
        // not keep the room of long ones.
        if (n > values.capacity || n < values.capacity - values.capacity / 2) {
            values.clear();
            if (!reserveExactly(values, n)) {
                clear();
                return *this;
            }
        }
        memcpy(values.data, other.values.data, size_t(n) * sizeof(Value));
        values.count = n;
    }
    copyStatistics(other);
    return *this;
}

void FCDataValues::resize(int n)
{
    if (n <= 0) {
        values.clear();
    } else {
        if (!reserveExactly(values, n)) {
            values.clear();
            n = 0;
        }
        values.count = n;
        for (int i = 0; i < n; ++i)
            values.data[i].setMissing();
    }
    resetStatistics();
}

void FCDataValues::clear()
{
    values.clear();
    resetStatistics();
}

void FCDataValues::appendMissing(int n)
{
    if (n <= 0)
        return;
    int64_t total = int64_t(values.count) + n;
    if (!reserveExactly(values, total))
        return;
    for (int i = values.count; i < total; ++i)
        values.data[i].setMissing();
    values.count = static_cast<int>(total);
}

void FCDataValues::setSequence(int n)
{
    // A negative length is no length: the count must never be negative.
    if (n < 0)
        n = 0;
    resize(n);
    for (int i = 0; i < values.count; ++i)
        values.data[i].setPresent(i + 1, false);
    isDate = false;
    hasMissing = false;
    min = 1;
    max = n;
    mean = (double(n) + 1) / 2;
    count = n;
    if (values.count != n && n > 0) {
        // The storage could not be had: the statistics describe what is
        // there, nothing.
        resetStatistics();
    }
}

void FCDataValues::copyReduced(FCDataValues const& other, int n)
{
    int m = other.values.count;
    if (n >= m) {
        *this = other;
        return;
    }
    if (n <= 0) {
        values.clear();
        copyStatistics(other);
        resetStatistics();
        return;
    }
    copyStatistics(other);
    if (this == &other) {
        // Entry i comes from an index at or above i, which the forward walk
        // has not overwritten yet.
    } else {
        values.clear();
        if (!reserveExactly(values, n)) {
            resetStatistics();
            return;
        }
    }
    for (int i = 0; i < n; ++i) {
        int64_t from = n == 1 ? 0 : int64_t(m - 1) * i / (n - 1);
        values.data[i] = other.values.data[from];
    }
    values.count = n;
    updateStatistics();
}

void FCDataValues::restore()
{
    for (int i = 0; i < values.count; ++i) {
        Value& v = values.data[i];
        v.curValue = v.value;
        v.curMissing = v.missing;
        v.isMin = false;
        v.isMax = false;
    }
}

void FCDataValues::updateStatistics()
{
    isDate = false;
    hasMissing = false;
    count = 0;
    double sum = 0;
    for (int i = 0; i < values.count; ++i) {
        Value const& v = values.data[i];
        if (v.curMissing) {
            hasMissing = true;
            continue;
        }
        if (count == 0) {
            min = max = v.curValue;
            isDate = v.isDate;
        } else if (v.curValue < min) {
            min = v.curValue;
        } else if (v.curValue > max) {
            max = v.curValue;
        }
        ++count;
        sum += v.curValue;
    }
    if (count > 0) {
        mean = sum / count;
    } else {
        mean = 0;
        min = 0;
        max = 100;
    }
}

void FCDataValues::updateDeviation()
{
    if (count < 2) {
        deviation = 0;
        standardError = 0;
        return;
    }
    double squares = 0;
    for (int i = 0; i < values.count; ++i) {
        Value const& v = values.data[i];
        if (!v.curMissing) {
            double d = v.curValue - mean;
            squares += d * d;
        }
    }
    deviation = std::sqrt(squares / (count - 1));
    standardError = deviation / std::sqrt(double(count));
}
