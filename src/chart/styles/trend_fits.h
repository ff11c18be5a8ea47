// The numeric pieces the trend lines fit with: vectors and a matrix indexed
// from 1, the least-squares line over the valid points, and the solution
// of a square linear system by Gauss-Jordan elimination with full
// pivoting.
#ifndef KLV_CHART_STYLES_TREND_FITS_H
#define KLV_CHART_STYLES_TREND_FITS_H

#include <cstddef>
#include <cstdint>

#include "base/tarray.h"
#include "base/zbx.h"

// A vector of doubles used with indices 1 .. size(); element i is
// data[i - 1].
class NRVector : public ZBTArray<double> {
public:
    // Exactly n zeros (empty for n <= 0); false, empty, when the storage
    // cannot be had.
    bool init(int n);
    int size() const { return count; }
    double& operator()(int i) { return data[i - 1]; }
    double operator()(int i) const { return data[i - 1]; }
};

// A vector of 32-bit integers used with indices 1 .. size().
class NRIVector : public ZBTArray<int32_t> {
public:
    // Exactly n zeros (empty for n <= 0); false, empty, when the storage
    // cannot be had.
    bool init(int n);
    int size() const { return count; }
    int32_t& operator()(int i) { return data[i - 1]; }
    int32_t operator()(int i) const { return data[i - 1]; }
};

// A rows x columns matrix of doubles indexed from 1: the elements in one
// vector, row by row, and a table whose entry r - 1 points at the first
// element of row r.
class NRMatrix {
public:
    int rows;                  // 0 until init
    int columns;               // 0 until init
    NRVector storage;          // rows x columns elements, row by row
    ZBTArray<double*> rowPtr;  // start of each row in storage

    NRMatrix() : rows(0), columns(0) {}
    // Releases the storage and the row table.
    virtual ~NRMatrix() {}

    NRMatrix(NRMatrix const&) = delete;
    NRMatrix& operator=(NRMatrix const&) = delete;

    static void* operator new(size_t size) noexcept { return zbx_malloc_hook(size); }
    static void operator delete(void* block) noexcept { zbx_free_hook(block); }

    // r x c zeros. False, the matrix empty, for a size below 1 or beyond
    // the block limit (zbBlockSize), or when memory runs out.
    bool init(int r, int c);
    double& operator()(int r, int c) { return rowPtr.data[r - 1][c - 1]; }
    double operator()(int r, int c) const { return rowPtr.data[r - 1][c - 1]; }
};

// The least-squares line y = slope x + intercept over the points i
// (0 .. n - 1 of the three arrays, which hold n values each) whose valid
// flag is not 0. 0, outputs untouched, for fewer than two valid points or a
// zero determinant n Sxx - Sx Sx; else 1.
int fcLeastSquaresLine(double const* x, double const* y, int32_t const* valid, int n, double* slope,
                       double* intercept);

// Solves a x = b in place by Gauss-Jordan elimination with full pivoting
// (a square, of b's size): b becomes the solution, a its inverse. Each step
// takes the largest magnitude among the rows and columns not yet used as
// pivots, the later one on ties. 0 when a column is chosen twice, no pivot
// is found (NaNs) or a pivot is 0: the system is singular.
int fcGaussJordan(NRMatrix& a, NRVector& b);

#endif
