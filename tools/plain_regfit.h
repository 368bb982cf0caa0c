// The fit and prediction written as plainly as they are defined: the loops
// one after another, each element summed on its own, nothing rearranged.
// The differential test holds the library to these bits, and the benchmark
// baseline program is built on them.
#ifndef TOOLS_PLAIN_REGFIT_H
#define TOOLS_PLAIN_REGFIT_H

#include <cstdlib>

namespace plain {

// Factors symmetric a in place without pivoting, using only the lower triangle: D ends on the
// diagonal and unit L below it. Returns 1 at a zero or NaN pivot, leaving a half factored.
inline int ldlt_factor(double** a, int n)
{
    for (int k = 0; k < n; ++k) {
        for (int i = k; i < n; ++i)
            for (int j = 0; j < k; ++j)
                a[i][k] = a[i][k] - (a[j][j] * a[k][j]) * a[i][j];
        // Negative pivots pass, since the zero constraint block produces them: {2, 1; 1, 0} gives
        // 2, then 0 - (2 * 0.5) * 0.5 = -0.5.
        if (a[k][k] == 0.0 || a[k][k] != a[k][k])
            return 1;
        for (int i = k + 1; i < n; ++i)
            a[i][k] = a[i][k] / a[k][k];
    }
    return 0;
}

inline void ldlt_solve(double* b, double** a, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j)
            b[i] = b[i] - b[j] * a[i][j];
    for (int i = n - 1; i >= 0; --i) {
        // Divides by D within the backward pass; every b[m] with m > i is already final.
        b[i] = b[i] / a[i][i];
        for (int m = i + 1; m < n; ++m)
            b[i] = b[i] - a[m][i] * b[m];
    }
}

// On entry par[npr + q] must hold the right-hand side of constraint q. Codes 2 to 5 return before
// anything is written. Otherwise a keeps the factor for reg_predict and y becomes the residuals,
// even when the result is 1 and par is unsolved.
inline int reg_fit(int npt, int npr, int nc, double* w, double* y, double** x, double* par,
                   double** a, double** c, double& s2, double& sumw)
{
    if (nc < 0)
        return 2;
    if (npr <= 0)
        return 3;
    if (npt < npr)
        return 4;
    if (nc > npr)
        return 5;
    for (int i = 0; i < npr; ++i) {
        par[i] = 0.0;
        for (int k = 0; k < npt; ++k)
            par[i] = (w[k] * x[k][i]) * y[k] + par[i];
        for (int j = 0; j < npr; ++j) {
            a[j][i] = 0.0;
            for (int k = 0; k < npt; ++k)
                a[j][i] = (x[k][i] * x[k][j]) * w[k] + a[j][i];
        }
    }
    int n = npr + nc;
    for (int q = 0; q < nc; ++q) {
        int r = npr + q;
        for (int j = 0; j < npr; ++j) {
            a[j][r] = c[q][j];
            a[r][j] = c[q][j];
        }
        for (int m = npr; m < n; ++m)
            a[m][r] = 0.0;
    }
    int r = ldlt_factor(a, n);
    if (r == 0)
        ldlt_solve(par, a, n);
    s2 = 0.0;
    sumw = 0.0;
    for (int k = 0; k < npt; ++k) {
        for (int j = 0; j < npr; ++j)
            y[k] = y[k] - x[k][j] * par[j];
        s2 = (w[k] * y[k]) * y[k] + s2;
        sumw = w[k] + sumw;
    }
    // Each constraint gives back a degree of freedom: sumw 10, npr 3, nc 1 divides by 8.
    s2 = s2 / ((sumw - npr) + nc);
    return r;
}

// Needs a as reg_fit factored it. With n = npr the leading block is itself a factor, so var
// ignores the constraints; n = npr + nc includes them.
inline void reg_predict(int n, double* x, double* par, double** a, double s2, double& yhat,
                        double& var)
{
    double* t = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(n > 0 ? n : 1)));
    yhat = 0.0;
    var = 0.0;
    for (int i = 0; i < n; ++i) {
        yhat = par[i] * x[i] + yhat;
        t[i] = x[i];
    }
    ldlt_solve(t, a, n);
    for (int i = 0; i < n; ++i)
        var = t[i] * x[i] + var;
    var = s2 * var;
    std::free(t);
}

} // namespace plain

#endif
