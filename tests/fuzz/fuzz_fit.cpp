// reg_fit and reg_predict on fuzzed counts and values, with every array
// allocated to exactly the size its counts require (each row on its own),
// so that any access past one is caught.  The results must be the plain
// loops' bits (any NaN matching any NaN), the inputs must keep theirs, and
// on results 2 to 5 no output may change.  The diagnosis of the results
// reads matrices of exactly their size, and what it finds must be true of
// them: a value it names is not finite, and any that is not makes the fit
// stop or s2 or sumw not finite, the claim that lets it leave the data
// unscanned otherwise.
#include "datafile/diagnosis.h"
#include "tests/fuzz/fuzz_bytes.h"
#include "regfit/regfit.h"
#include "tools/plain_regfit.h"
#include "tools/problems.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A count from -2 to 9.
int next_count(bytes& b)
{
    return next_byte(b) % 12 - 2;
}

// One byte picks a value that is hard on arithmetic, a small whole number,
// or the raw double in the next eight bytes.
double next_value(bytes& b)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double odd[] = {0.0, -0.0, 1.0, -1.0, inf, -inf, std::nan(""),
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                          1e-300, 1e300, 0.5, 2.0, 3.0, 1e-8};
    std::uint8_t pick = next_byte(b);
    if (pick < 16)
        return odd[pick];
    if (pick < 128 || b.left < 8)
        return pick - 72.0;
    double v;
    std::memcpy(&v, b.p, sizeof v);
    b.p += 8;
    b.left -= 8;
    return v;
}

// Equal bits, or, unless exact, NaN on both sides.
bool same(double u, double v, bool exact)
{
    return exact ? bits(u) == bits(v) : ::same(u, v);
}

bool same(const double* u, const double* v, int n, bool exact)
{
    for (int i = 0; i < n; ++i)
        if (!same(u[i], v[i], exact))
            return false;
    return true;
}

bool same(double** u, double** v, int rows, int cols, bool exact)
{
    for (int i = 0; i < rows; ++i)
        if (!same(u[i], v[i], cols, exact))
            return false;
    return true;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// n doubles of their own, exactly; null for none.
double* vector_of(int n)
{
    return n > 0 ? static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(n)))
                 : nullptr;
}

// rows x cols, each row its own allocation; null for no rows.
double** matrix_of(int rows, int cols)
{
    if (rows <= 0)
        return nullptr;
    double** m = static_cast<double**>(std::malloc(sizeof(double*) * static_cast<std::size_t>(rows)));
    for (int i = 0; i < rows; ++i)
        m[i] = vector_of(cols);
    return m;
}

void free_matrix(double** m, int rows)
{
    for (int i = 0; i < rows; ++i)
        std::free(m[i]);
    std::free(m);
}

// What the outputs hold until the call writes them: finite, so that even a
// comparison that lets any NaN match any NaN tells it from a NaN written.
const double untouched = 0x1.deadbeefp-7;

// The arrays of one call, each exactly as large as the counts require.
struct arrays {
    int npt, npr, nc, n;
    double *w, *y, *par;
    double **x, **c, **a;
    double s2, sumw;
};

// Room for the arrays of these counts, their values not yet set.
arrays allocated(int npt, int npr, int nc)
{
    int n = npr + nc;
    return {npt, npr, nc, n, vector_of(npt), vector_of(npt), vector_of(n),
            matrix_of(npt, npr), matrix_of(nc, npr), matrix_of(n, n), untouched, untouched};
}

// Inputs from the bytes; par[0..npr-1], a, s2 and sumw hold untouched.
arrays make_arrays(bytes& b)
{
    int npt = next_count(b), npr = next_count(b), nc = next_count(b);
    arrays p = allocated(npt, npr, nc);
    for (int k = 0; k < p.npt; ++k) {
        p.w[k] = next_value(b);
        p.y[k] = next_value(b);
        for (int j = 0; j < p.npr; ++j)
            p.x[k][j] = next_value(b);
    }
    for (int q = 0; q < p.nc; ++q)
        for (int j = 0; j < p.npr; ++j)
            p.c[q][j] = next_value(b);
    for (int i = 0; i < p.n; ++i) {
        p.par[i] = i >= p.npr ? next_value(b) : untouched;
        for (int j = 0; j < p.n; ++j)
            p.a[i][j] = untouched;
    }
    return p;
}

void copy(double* to, const double* from, int n)
{
    if (n > 0)
        std::memcpy(to, from, sizeof(double) * static_cast<std::size_t>(n));
}

arrays copy_of(const arrays& p)
{
    arrays q = allocated(p.npt, p.npr, p.nc);
    q.s2 = p.s2;
    q.sumw = p.sumw;
    copy(q.w, p.w, p.npt);
    copy(q.y, p.y, p.npt);
    copy(q.par, p.par, p.n);
    for (int k = 0; k < p.npt; ++k)
        copy(q.x[k], p.x[k], p.npr);
    for (int i = 0; i < p.nc; ++i)
        copy(q.c[i], p.c[i], p.npr);
    for (int i = 0; i < p.n; ++i)
        copy(q.a[i], p.a[i], p.n);
    return q;
}

void release(arrays& p)
{
    std::free(p.w);
    std::free(p.y);
    std::free(p.par);
    free_matrix(p.x, p.npt);
    free_matrix(p.c, p.nc);
    free_matrix(p.a, p.n);
}

// The read-only arguments, bit for bit.
bool same_inputs(const arrays& p, const arrays& q)
{
    return same(p.w, q.w, p.npt, true) && same(p.x, q.x, p.npt, p.npr, true) &&
           same(p.c, q.c, p.nc, p.npr, true);
}

// What a fit writes: y, par, a, s2 and sumw.
bool same_outputs(const arrays& p, const arrays& q, bool exact)
{
    return same(p.y, q.y, p.npt, exact) && same(p.par, q.par, p.n, exact) &&
           same(p.a, q.a, p.n, p.n, exact) && same(p.s2, q.s2, exact) &&
           same(p.sumw, q.sumw, exact);
}

// rows x cols in one block of exactly that size, copied from m; null for
// none.
double* block_of(double** m, int rows, int cols)
{
    double* block = rows > 0 && cols > 0 ? vector_of(rows * cols) : nullptr;
    for (int i = 0; i < rows && block; ++i)
        copy(block + static_cast<std::size_t>(i) * static_cast<std::size_t>(cols), m[i], cols);
    return block;
}

bool finite(double v)
{
    return v - v == 0.0;
}

// Whether any weight, observation or regressor of p is not finite.
bool any_not_finite(const arrays& p)
{
    for (int k = 0; k < p.npt; ++k) {
        if (!finite(p.w[k]) || !finite(p.y[k]))
            return true;
        for (int j = 0; j < p.npr; ++j)
            if (!finite(p.x[k][j]))
                return true;
    }
    return false;
}

// The diagnosis of the results of a fit that returned r (0 or 1), the
// inputs as they were in before, each matrix read from a block of exactly
// its size; what it finds is checked against the arrays.
void diagnose(const arrays& fit, const arrays& before, int r)
{
    std::size_t npr = static_cast<std::size_t>(fit.npr), n = static_cast<std::size_t>(fit.n);
    double* x = block_of(before.x, fit.npt, fit.npr);
    double* c = block_of(before.c, fit.nc, fit.npr);
    double* a = block_of(fit.a, fit.n, fit.n);
    double* d = vector_of(fit.nc);
    copy(d, before.par + fit.npr, fit.nc);
    fit_finding f;
    diagnose_fit(fit.npt, fit.npr, fit.nc, r, before.w, before.y, fit_matrix{x, npr, 1},
                 fit_matrix{c, npr, 1}, d, fit.par, fit_matrix{a, n, 1}, fit.s2, fit.sumw, f);

    check(!any_not_finite(before) || r != 0 || !finite(fit.s2) || !finite(fit.sumw));
    check(r == 0 ? f.kind != finding_zero_pivot
                 : f.kind == finding_zero_pivot || f.kind == finding_not_finite ||
                       f.kind == finding_overflow);
    if (f.kind == finding_zero_pivot || f.kind == finding_overflow)
        check((f.column >= 0 && f.column < fit.npr && f.row == -1) ||
              (f.row >= 0 && f.row < fit.nc && f.column == -1));
    if (f.kind == finding_overflow)
        check(!any_not_finite(before));
    if (f.kind == finding_not_finite) {
        double v = f.argument == argument_w   ? before.w[f.row]
                   : f.argument == argument_y ? before.y[f.row]
                   : f.argument == argument_x ? before.x[f.row][f.column]
                   : f.argument == argument_c ? before.c[f.row][f.column]
                                              : d[f.row];
        check(!finite(v) && bits(v) == bits(f.value));
    }
    if (f.kind == finding_dependent_column || (f.kind == finding_zero_pivot && f.column >= 0))
        check(f.column >= 0 && f.column < fit.npr && f.row == -1);
    if (f.kind == finding_dependent_constraint || f.kind == finding_constraint_not_met ||
        (f.kind == finding_zero_pivot && f.row >= 0))
        check(f.row >= 0 && f.row < fit.nc && f.column == -1);
    if (f.kind == finding_none)
        check(r == 0);
    std::free(x);
    std::free(c);
    std::free(a);
    std::free(d);
}

using fit_function = int (*)(int, int, int, double*, double*, double**, double*, double**,
                             double**, double&, double&);

int fit(arrays& p, fit_function f)
{
    return f(p.npt, p.npr, p.nc, p.w, p.y, p.x, p.par, p.a, p.c, p.s2, p.sumw);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bytes b = {data, size};
    arrays fast = make_arrays(b);
    arrays before = copy_of(fast);
    arrays plain_run = copy_of(fast);

    // The inputs keep every bit; the results are the plain loops' results;
    // on results 2 to 5 nothing at all was written.
    int r = fit(fast, reg_fit);
    check(r == fit(plain_run, plain::reg_fit) && r >= 0 && r <= 5);
    check(same_inputs(fast, before));
    check(same_outputs(fast, plain_run, false));
    if (r >= 2)
        check(same_outputs(fast, before, true));
    else
        diagnose(fast, before, r);

    // Predictions of every order up to npr + nc, the variance under the
    // constraints included, at a vector of exactly that many values, as the
    // plain loops make them; x, par and a keep their bits.
    if (r == 0) {
        arrays fitted = copy_of(fast);
        for (int order = 0; order <= fast.n; ++order) {
            double* v = vector_of(order);
            for (int i = 0; i < order; ++i)
                v[i] = next_value(b);
            double* v0 = vector_of(order);
            copy(v0, v, order);
            double yhat, var, plain_yhat, plain_var;
            reg_predict(order, v, fast.par, fast.a, fast.s2, yhat, var);
            plain::reg_predict(order, v, plain_run.par, plain_run.a, plain_run.s2, plain_yhat,
                               plain_var);
            check(same(yhat, plain_yhat, false) && same(var, plain_var, false));
            check(same(v, v0, order, true) && same_outputs(fast, fitted, true));
            std::free(v);
            std::free(v0);
        }
        release(fitted);
    }

    release(fast);
    release(before);
    release(plain_run);
    return 0;
}
