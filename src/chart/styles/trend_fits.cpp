/*
 * Fits a straight line by least squares and solves square linear systems in place, using vectors
 * and a matrix that init sizes and zeroes. The line fit reads plain arrays from index 0, while the
 * solver addresses its vectors and matrix from 1. Both return 1 on success and 0 on failure. A
 * failed line fit leaves its outputs untouched, but a failed solve may already have changed the
 * matrix and the right-hand side.
 */
#include "chart/styles/trend_fits.h"

#include <cmath>
#include <cstring>

#include "base/checked_size.h"

namespace {

// Sets the array to exactly n zeroed elements; empty for n <= 0.
template <class T>
bool zeroed(ZBTArray<T>& array, int n)
{
    array.clear();
    if (n <= 0)
        return true;
    array.setSize(n);
    // A failed allocation is recognised by the count, so it must be tested before the memory is
    // cleared.
    if (array.count != n)
        return false;
    memset(array.data, 0, size_t(n) * sizeof(T));
    return true;
}

} // namespace

bool NRVector::init(int n)
{
    return zeroed(*this, n);
}

bool NRIVector::init(int n)
{
    return zeroed(*this, n);
}

bool NRMatrix::init(int r, int c)
{
    // The dimensions go to 0 first and are set again only at the end, so after a failed init the
    // matrix reads as empty and fcGaussJordan rejects it.
    rows = columns = 0;
    storage.clear();
    rowPtr.clear();
    size_t bytes = 0;
    // The product is taken in 64 bits so that the size check sees the real element count; 65536 x
    // 65536 would wrap to 0 in 32 bits.
    if (r < 1 || c < 1 || !zbBlockSize(int64_t(r) * c, sizeof(double), 0, &bytes))
        return false;
    if (!storage.init(r * c) || !zeroed(rowPtr, r)) {
        storage.clear();
        rowPtr.clear();
        return false;
    }
    // Each row pointer addresses the row's first element; the 1-based
    // column is taken off at the access, so no pointer ever points before
    // the block.
    for (int i = 0; i < r; ++i)
        rowPtr.data[i] = storage.data + size_t(i) * size_t(c);
    rows = r;
    columns = c;
    return true;
}

int fcLeastSquaresLine(double const* x, double const* y, int32_t const* valid, int n, double* slope,
                       double* intercept)
{
    if (n <= 0)
        return 0;
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    int used = 0;
    for (int i = 0; i < n; ++i) {
        if (!valid[i])
            continue;
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
        ++used;
    }
    if (used < 2)
        return 0;
    double count = used;
    // This is zero when all used x are equal, where no slope exists. For (0,1), (1,3), (2,5) the
    // sums are 3, 9, 5 and 13, so d = 15 - 9 = 6, the slope is (39 - 27) / 6 = 2 and the intercept
    // (45 - 39) / 6 = 1.
    double d = count * sxx - sx * sx;
    if (d == 0.0)
        return 0;
    *slope = (count * sxy - sx * sy) / d;
    *intercept = (sy * sxx - sx * sxy) / d;
    return 1;
}

// Gauss-Jordan elimination with full pivoting: on success b holds the solution and a its own
// inverse, so a caller that still needs the original matrix must copy it first.
int fcGaussJordan(NRMatrix& a, NRVector& b)
{
    int n = a.rows;
    if (n < 1 || a.columns != n || b.size() != n)
        return 0;
    NRIVector indxc, indxr, ipiv;
    if (!indxc.init(n) || !indxr.init(n) || !ipiv.init(n))
        return 0;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        int irow = 0, icol = 0;
        for (int j = 1; j <= n; ++j) {
            // A 1 in ipiv marks a row and column that have already supplied a pivot.
            if (ipiv(j) == 1)
                continue;
            for (int k = 1; k <= n; ++k) {
                if (ipiv(k) == 0) {
                    // With >= even a zero entry is accepted as a candidate, so a singular matrix
                    // reaches the zero pivot test below; comparisons with NaN fail.
                    if (std::fabs(a(j, k)) >= big) {
                        big = std::fabs(a(j, k));
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv(k) > 1) {
                    return 0;
                }
            }
        }
        // Only NaNs left among the candidates: nothing to pivot on.
        if (icol == 0)
            return 0;
        ++ipiv(icol);
        // The exchange brings the pivot onto the diagonal. b is exchanged too, so that each
        // equation keeps its right-hand side.
        if (irow != icol) {
            for (int l = 1; l <= n; ++l) {
                double t = a(irow, l);
                a(irow, l) = a(icol, l);
                a(icol, l) = t;
            }
            double t = b(irow);
            b(irow) = b(icol);
            b(icol) = t;
        }
        indxr(i) = irow;
        indxc(i) = icol;
        if (a(icol, icol) == 0.0)
            return 0;
        double pivinv = 1.0 / a(icol, icol);
        // Storing 1 before the row is scaled leaves the inverse's element in the pivot's place:
        // for the single equation 4x = 8, a becomes 0.25 and b becomes 2.
        a(icol, icol) = 1.0;
        for (int l = 1; l <= n; ++l)
            a(icol, l) *= pivinv;
        b(icol) *= pivinv;
        for (int ll = 1; ll <= n; ++ll) {
            if (ll == icol)
                continue;
            double dum = a(ll, icol);
            a(ll, icol) = 0.0;
            for (int l = 1; l <= n; ++l)
                a(ll, l) -= a(icol, l) * dum;
            b(ll) -= b(icol) * dum;
        }
    }
    // Row exchanges in a turn up as column exchanges in its inverse, and they must be undone last
    // first. b needs no such step.
    for (int l = n; l >= 1; --l) {
        if (indxr(l) == indxc(l))
            continue;
        for (int k = 1; k <= n; ++k) {
            double t = a(k, indxr(l));
            a(k, indxr(l)) = a(k, indxc(l));
            a(k, indxc(l)) = t;
        }
    }
    return 1;
}
