// reg_fit and reg_predict on fuzzed counts and values, with every array
// allocated to exactly the size its counts require (each row on its own),
// so that any access past one is caught.  The results must be the plain
// loops' bits (any NaN matching any NaN), the inputs must keep theirs, and
// on results 2 to 5 no output may change.
#include "regfit/regfit.h"
#include "reference/plain_regfit.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

struct bytes {
    const std::uint8_t* p;
    std::size_t left;
};

std::uint8_t next_byte(bytes& b)
{
    if (b.left == 0)
        return 0;
    --b.left;
    return *b.p++;
}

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

bool same(double u, double v)
{
    return std::memcmp(&u, &v, sizeof u) == 0 || (std::isnan(u) && std::isnan(v));
}

bool same_bits(const double* u, const double* v, int n)
{
    return n <= 0 || std::memcmp(u, v, sizeof(double) * static_cast<std::size_t>(n)) == 0;
}

bool same_values(const double* u, const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!same(u[i], v[i]))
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

const double canary = 0x1.deadbeefp-7;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bytes b = {data, size};
    int npt = next_count(b), npr = next_count(b), nc = next_count(b);
    int n = npr + nc;
    int obs = npt > 0 ? npt : 0, cols = npr > 0 ? npr : 0, cons = nc > 0 ? nc : 0;

    // Inputs, and copies of everything for the plain loops and the checks.
    double* w = vector_of(npt);
    double* y = vector_of(npt);
    double** x = matrix_of(npt, npr);
    double** c = matrix_of(nc, npr);
    double* par = vector_of(n);
    double** a = matrix_of(n, n);
    double* w0 = vector_of(npt);
    double* y0 = vector_of(npt);
    double* y1 = vector_of(npt);
    double** x0 = matrix_of(npt, npr);
    double** c0 = matrix_of(nc, npr);
    double* par1 = vector_of(n);
    double** a1 = matrix_of(n, n);
    for (int k = 0; k < obs; ++k) {
        w0[k] = w[k] = next_value(b);
        y1[k] = y0[k] = y[k] = next_value(b);
        for (int j = 0; j < cols; ++j)
            x0[k][j] = x[k][j] = next_value(b);
    }
    for (int q = 0; q < cons; ++q)
        for (int j = 0; j < cols; ++j)
            c0[q][j] = c[q][j] = next_value(b);
    for (int i = 0; i < n; ++i) {
        par1[i] = par[i] = i >= npr ? next_value(b) : canary;
        for (int j = 0; j < n; ++j)
            a1[i][j] = a[i][j] = canary;
    }

    double s2 = canary, sumw = canary, s2_1 = canary, sumw_1 = canary;
    int r = reg_fit(npt, npr, nc, w, y, x, par, a, c, s2, sumw);
    int r1 = plain::reg_fit(npt, npr, nc, w0, y1, x0, par1, a1, c0, s2_1, sumw_1);

    // The inputs keep every bit; the results are the plain loops' results.
    check(r == r1 && r >= 0 && r <= 5);
    check(same_bits(w, w0, npt));
    for (int k = 0; k < obs; ++k)
        check(same_bits(x[k], x0[k], npr));
    for (int q = 0; q < cons; ++q)
        check(same_bits(c[q], c0[q], npr));
    check(same(s2, s2_1) && same(sumw, sumw_1) && same_values(y, y1, npt) && same_values(par, par1, n));
    for (int i = 0; i < n; ++i)
        check(same_values(a[i], a1[i], n));
    if (r >= 2) {
        // Nothing was read or written.
        check(same_bits(y, y0, npt) && same_bits(&s2, &canary, 1) && same_bits(&sumw, &canary, 1));
        for (int i = 0; i < n; ++i) {
            check(i < npr ? same_bits(&par[i], &canary, 1) : true);
            for (int j = 0; j < n; ++j)
                check(same_bits(&a[i][j], &canary, 1));
        }
    }

    // Predictions of every order up to npr, at a vector of exactly that many
    // values; x, par and a keep their bits.
    if (r == 0) {
        for (int order = 0; order <= npr; ++order) {
            double* v = vector_of(order);
            for (int i = 0; i < order; ++i)
                v[i] = next_value(b);
            double* v0 = vector_of(order);
            double* par0 = vector_of(n);
            if (order > 0)
                std::memcpy(v0, v, sizeof(double) * static_cast<std::size_t>(order));
            std::memcpy(par0, par, sizeof(double) * static_cast<std::size_t>(n));
            double yhat, var, yhat1, var1;
            reg_predict(order, v, par, a, s2, yhat, var);
            plain::reg_predict(order, v, par1, a1, s2_1, yhat1, var1);
            check(same(yhat, yhat1) && same(var, var1));
            check(same_bits(v, v0, order) && same_bits(par, par0, n));
            for (int i = 0; i < n; ++i)
                check(same_values(a[i], a1[i], n));
            std::free(v);
            std::free(v0);
            std::free(par0);
        }
    }

    std::free(w);
    std::free(y);
    std::free(par);
    std::free(w0);
    std::free(y0);
    std::free(y1);
    std::free(par1);
    free_matrix(x, npt);
    free_matrix(c, nc);
    free_matrix(a, n);
    free_matrix(x0, npt);
    free_matrix(c0, nc);
    free_matrix(a1, n);
    return 0;
}
