// Predictions of a batch of rows side by side, a row in each lane: the fitted values, the solves with the factors and the variances.
#include "regfit/engine/predict_batch.h"
#include "regfit/engine/kernel_shape.h"

#include <cstring>
#include <type_traits>
#include <utility>

// Each row of a batch is one lane of every vector below, and each lane of a
// vector operation is the scalar IEEE operation on that lane's values
// (kernel_shape.h), so a row's values are those of reg_predict as long as
// every lane goes through reg_predict's operations in reg_predict's order:
//   yhat = par[i] * x[i] + yhat            for i = 0, 1, ..., from 0
//   z_i  = x_i - z_j * L_ij                for j = 0..i-1 in turn, i ascending
//   z_i  = z_i / D_i - L_mi * z_m          for m = i+1..n-1 in turn, i descending
//   var  = z[i] * x[i] + var               for i = 0, 1, ..., from 0; then s2 * var
// which are ldlt_solve's operations for every order (its straight small
// solves and its blocked rows change which element is worked on when, never
// the operations of one element), each product formed as it writes it.

namespace {

typedef vector_of<double, lanes> vec;

constexpr int batch = predict_batch_rows;
static_assert(batch % lanes == 0, "a batch is whole vectors");
constexpr int vecs = batch / lanes;

// A batch's values of one component lie at p[i * batch + q] for row q:
// vector v of component i is lanes v * lanes.. of them.  Moved lane by
// lane, so that the scratch of the caller needs no alignment (and through
// references, as a vector wider than the target's has no register to be
// returned in).  Not by memcpy: g++ 12 at -O1 and above, on riscv64, mips64el
// and mipsel, moved a load of z by memcpy before the store by memcpy that
// it must follow in the back solve (the stale z_m gave wrong variances);
// lane by lane the order holds there, and x86-64 makes the same vector
// moves of it.
inline void load(vec& r, const double* p, int i, int v)
{
    load_lanes(r, p + i * batch + v * lanes);
}

inline void store(double* p, int i, int v, const vec& r)
{
    double* q = p + i * batch + v * lanes;
    for (int k = 0; k < lanes; ++k)
        q[k] = lane(r, k);
}

// One batch: the rows r[0..batch-1] of order n into f and g, the fitted
// values and the variances, with xt and z of n * batch doubles for the
// rows' components and the solution.  order is a compile-time constant for
// the small orders, whose loops the unroll marks then unroll whole, and int
// above them, whose loops they unroll sixteen steps at a time.
template <typename order>
void predict_one_batch(order order_n, const double* const* r, const double* par, double** a,
                       double s2, double* f, double* g, double* xt, double* z)
{
    const int n = order_n;  // a plain int in the loops, which the unroll marks need
    for (int q = 0; q < batch; ++q) {
        const double* row = r[q];
        REGFIT_UNROLL_SMALL
        for (int i = 0; i < n; ++i)
            xt[i * batch + q] = row[i];
    }

    // The fitted values.
    vec fitted[vecs] = {};
    REGFIT_UNROLL_SMALL
    for (int i = 0; i < n; ++i) {
        double p = par[i];
        for (int v = 0; v < vecs; ++v) {
            vec x{};
            load(x, xt, i, v);
            fitted[v] = p * x + fitted[v];
        }
    }

    // z <- L^-1 x, component by component: z_0 = x_0, with nothing to
    // subtract, then the others.  (z_0 apart, rather than as the first turn
    // of the loop, where it is a turn with no subtraction: g++ 12 at -O3
    // split that loop at i > 0 for armel and computed wrong solves there,
    // above the small orders; written so, the loop is not split.)
    for (int v = 0; v < vecs; ++v) {
        vec s{};
        load(s, xt, 0, v);
        store(z, 0, v, s);
    }
    REGFIT_UNROLL_SMALL
    for (int i = 1; i < n; ++i) {
        const double* row = a[i];
        vec s[vecs] = {};
        for (int v = 0; v < vecs; ++v)
            load(s[v], xt, i, v);
        REGFIT_UNROLL_SMALL
        for (int j = 0; j < i; ++j) {
            double l = row[j];
            for (int v = 0; v < vecs; ++v) {
                vec zj{};
                load(zj, z, j, v);
                s[v] = s[v] - zj * l;
            }
        }
        for (int v = 0; v < vecs; ++v)
            store(z, i, v, s[v]);
    }

    // z <- L'^-1 D^-1 z, from the last component back.
    REGFIT_UNROLL_SMALL
    for (int i = n - 1; i >= 0; --i) {
        double d = a[i][i];
        vec s[vecs] = {};
        for (int v = 0; v < vecs; ++v) {
            load(s[v], z, i, v);
            s[v] = s[v] / d;
        }
        REGFIT_UNROLL_SMALL
        for (int m = i + 1; m < n; ++m) {
            double l = a[m][i];
            for (int v = 0; v < vecs; ++v) {
                vec zm{};
                load(zm, z, m, v);
                s[v] = s[v] - l * zm;
            }
        }
        for (int v = 0; v < vecs; ++v)
            store(z, i, v, s[v]);
    }

    // The variances.
    vec variance[vecs] = {};
    REGFIT_UNROLL_SMALL
    for (int i = 0; i < n; ++i)
        for (int v = 0; v < vecs; ++v) {
            vec zi{}, x{};
            load(zi, z, i, v);
            load(x, xt, i, v);
            variance[v] = zi * x + variance[v];
        }
    for (int v = 0; v < vecs; ++v) {
        variance[v] = s2 * variance[v];
        std::memcpy(f + v * lanes, &fitted[v], sizeof fitted[v]);
        std::memcpy(g + v * lanes, &variance[v], sizeof variance[v]);
    }
}

// All rows, a batch at a time; the lanes of a last, short batch repeat its
// last row, and what they compute is thrown away.
template <typename order>
void predict_rows(order n, int rows, const double* const* x, const double* par, double** a,
                  double s2, double* yhat, double* var, double* xt, double* z)
{
    for (int k0 = 0; k0 < rows; k0 += batch) {
        int count = rows - k0 < batch ? rows - k0 : batch;
        const double* r[batch];
        for (int q = 0; q < batch; ++q)
            r[q] = x[k0 + (q < count ? q : count - 1)];
        double f[batch], g[batch];
        predict_one_batch(n, r, par, a, s2, f, g, xt, z);
        for (int q = 0; q < count; ++q) {
            yhat[k0 + q] = f[q];
            var[k0 + q] = g[q];
        }
    }
}

// The small order n, known when compiled, with its scratch on the stack;
// a function of its own for each order (and by its name in a profile).
template <int n>
REGFIT_NOINLINE void predict_small(int rows, const double* const* x, const double* par, double** a, double s2,
                   double* yhat, double* var)
{
    double xt[std::size_t{n} * batch];
    double z[std::size_t{n} * batch];
    predict_rows(std::integral_constant<int, n>(), rows, x, par, a, s2, yhat, var, xt, z);
}

template <int... orders>
void predict_small_of(int n, int rows, const double* const* x, const double* par, double** a,
                      double s2, double* yhat, double* var, std::integer_sequence<int, orders...>)
{
    // Calls predict_small<n>: exactly one of the orders matches.
    ((n == orders + 1 ? predict_small<orders + 1>(rows, x, par, a, s2, yhat, var) : void()),
     ...);
}

} // namespace

std::size_t predict_batch_work(int n)
{
    if (n <= small_order)
        return 0;
    // Where a size_t cannot count them (an order no matrix of a 32-bit
    // address space reaches), as many as it can: no allocation gets them.
    std::size_t most = static_cast<std::size_t>(-1) / (2 * batch);
    std::size_t order = static_cast<std::size_t>(n);
    return order > most ? static_cast<std::size_t>(-1) : 2 * order * batch;
}

void predict_batch(int n, int rows, const double* const* x, const double* par, double** a,
                   double s2, double* yhat, double* var, double* work)
{
    if (n <= 0) {
        // Nothing to sum or solve: reg_predict's starting values.
        for (int k = 0; k < rows; ++k) {
            yhat[k] = 0.0;
            var[k] = s2 * 0.0;
        }
        return;
    }
    if (n <= small_order) {
        predict_small_of(n, rows, x, par, a, s2, yhat, var,
                         std::make_integer_sequence<int, small_order>());
        return;
    }
    double* z = work + static_cast<std::size_t>(n) * batch;
    predict_rows(n, rows, x, par, a, s2, yhat, var, work, z);
}
