// The L*D*L' factorization and the solve, each element by the operations of
// the textbook loops in their order.
#include "regfit/engine/ldlt.h"
#include "regfit/engine/kernel_shape.h"

#include <cstddef>
#include <utility>

// Every element of the factors and of the solution is computed by the
// operations of the textbook loops, in their order: the updates of one
// element run in ascending index order, each product formed as written.
// What is rearranged is only the order in which independent elements are
// worked on, so that several chains of operations are in flight at once and
// rows are read along their length.

namespace {

// Updates of column k taken from columns j0..j1-1 are staged in u, products
// of a pivot and an entry of row k; stack space, since the fit allocates
// nothing.
constexpr int stage = 256;

// a[i][k] -= u[j - j0] * a[i][j] for j = j0..j1-1, rows i = k..n-1 (the
// diagonal first), four rows at a time so that four chains of subtractions
// run side by side.
void update_column(double** a, int n, int k, int j0, int j1, const double* u)
{
    int i = k;
    for (; i + 4 <= n; i += 4) {
        const double* r0 = a[i];
        const double* r1 = a[i + 1];
        const double* r2 = a[i + 2];
        const double* r3 = a[i + 3];
        double sum0 = r0[k], sum1 = r1[k], sum2 = r2[k], sum3 = r3[k];
        for (int j = j0; j < j1; ++j) {
            double uj = u[j - j0];
            sum0 = sum0 - uj * r0[j];
            sum1 = sum1 - uj * r1[j];
            sum2 = sum2 - uj * r2[j];
            sum3 = sum3 - uj * r3[j];
        }
        a[i][k] = sum0;
        a[i + 1][k] = sum1;
        a[i + 2][k] = sum2;
        a[i + 3][k] = sum3;
    }
    for (; i < n; ++i) {
        const double* r = a[i];
        double sum = r[k];
        for (int j = j0; j < j1; ++j)
            sum = sum - u[j - j0] * r[j];
        a[i][k] = sum;
    }
}

// b[i] -= b[j] * L_ij for j = 0..i-1, in order, two steps a turn.
void forward_row(double* b, const double* row, int i)
{
    double s = b[i];
    int j = 0;
    for (; j + 2 <= i; j += 2) {
        s = s - b[j] * row[j];
        s = s - b[j + 1] * row[j + 1];
    }
    if (j < i)
        s = s - b[j] * row[j];
    b[i] = s;
}

// The solve of a small order n, known when compiled: the loops unroll into
// one straight sequence of the same operations in the same order, the
// components held in registers and each row pointer loaded once.
template <int n>
void solve_small(double* b, double** a)
{
    const double* row[std::size_t{n}];
    double z[std::size_t{n}];
    REGFIT_UNROLL_SMALL
    for (int i = 0; i < n; ++i) {
        row[i] = a[i];
        z[i] = b[i];
    }
    REGFIT_UNROLL_SMALL
    for (int i = 1; i < n; ++i) {
        double s = z[i];
        REGFIT_UNROLL_SMALL
        for (int j = 0; j < i; ++j)
            s = s - z[j] * row[i][j];
        z[i] = s;
    }
    REGFIT_UNROLL_SMALL
    for (int i = n - 1; i >= 0; --i) {
        double s = z[i] / row[i][i];
        REGFIT_UNROLL_SMALL
        for (int m = i + 1; m < n; ++m)
            s = s - row[m][i] * z[m];
        z[i] = s;
    }
    REGFIT_UNROLL_SMALL
    for (int i = 0; i < n; ++i)
        b[i] = z[i];
}

template <int... orders>
void solve_small_of(int n, double* b, double** a, std::integer_sequence<int, orders...>)
{
    // Calls solve_small<n>: exactly one of the orders matches.
    ((n == orders + 1 ? solve_small<orders + 1>(b, a) : void()), ...);
}

// Rows i..i+rows_at_once-1 of the forward pass: their chains over the
// finished components 0..i-1 run side by side, then the small triangle among
// the rows is finished in order.
constexpr int rows_at_once = 8;

void forward_rows(double* b, double** a, int i)
{
    const double* r[rows_at_once];
    double s[rows_at_once];
    for (int q = 0; q < rows_at_once; ++q) {
        r[q] = a[i + q];
        s[q] = b[i + q];
    }
    for (int j = 0; j < i; ++j) {
        double bj = b[j];
        for (int q = 0; q < rows_at_once; ++q)
            s[q] = s[q] - bj * r[q][j];
    }
    for (int q = 0; q < rows_at_once; ++q) {
        for (int p = 0; p < q; ++p)
            s[q] = s[q] - s[p] * r[q][i + p];
        b[i + q] = s[q];
    }
}

// b <- L^-1 b.  The first rows have short chains and go one by one, and so
// do all rows of an order too small for a block after them; then blocks of
// rows_at_once rows, then the rows left over one by one.
void forward_solve(double* b, double** a, int n)
{
    constexpr int one_by_one = 16;  // rows with chains shorter than this
    int blocks_from = n - one_by_one >= rows_at_once ? one_by_one : n;
    int i = 0;
    for (; i < blocks_from; ++i)
        forward_row(b, a[i], i);
    for (; i + rows_at_once <= n; i += rows_at_once)
        forward_rows(b, a, i);
    for (; i < n; ++i)
        forward_row(b, a[i], i);
}

// b <- L'^-1 D^-1 b, reading L column-wise below the diagonal.  Component i
// needs i+1 first and the rest after it, so this pass is one chain: there is
// nothing to run side by side.
void backward_solve(double* b, double** a, int n)
{
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i] / a[i][i];
        int m = i + 1;
        for (; m + 2 <= n; m += 2) {
            s = s - a[m][i] * b[m];
            s = s - a[m + 1][i] * b[m + 1];
        }
        if (m < n)
            s = s - a[m][i] * b[m];
        b[i] = s;
    }
}

} // namespace

int ldlt_factor(double** a, int n)
{
    for (int k = 0; k < n; ++k) {
        // Column k, diagonal first, less (D_j * L_kj) * L_ij for j < k.  The
        // factor D_j * L_kj is the same product for every row i.
        double u[stage];
        for (int j0 = 0; j0 < k; j0 += stage) {
            int j1 = k - j0 < stage ? k : j0 + stage;
            for (int j = j0; j < j1; ++j)
                u[j - j0] = a[j][j] * a[k][j];
            update_column(a, n, k, j0, j1, u);
        }

        // Pivot test: false for +0, -0 and NaN alike.
        double d = a[k][k];
        if (!(d < 0.0 || d > 0.0))
            return 1;

        // Scale the column below the pivot.
        for (int i = k + 1; i < n; ++i)
            a[i][k] = a[i][k] / d;
    }
    return 0;
}

void ldlt_solve(double* b, double** a, int n)
{
    if (n <= small_order) {
        solve_small_of(n, b, a, std::make_integer_sequence<int, small_order>());
        return;
    }
    forward_solve(b, a, n);
    backward_solve(b, a, n);
}
