// reg_fit: the normal equations bordered by the constraints, factored and solved, and the residuals.
#include "regfit/regfit.h"
#include "regfit/gram.h"
#include "regfit/ldlt.h"

namespace {

// Border X'WX with the constraint rows: C in the last nc rows, C' in the
// last nc columns, zeros in the trailing nc x nc block.
void border(int npr, int nc, double** c, double** a)
{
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
}

// y <- y - X*par; returns the weighted residual sum of squares and the
// weight total through s2 and sumw.
void residuals(int npt, int npr, const double* w, double* y, double** x,
               const double* par, double& s2, double& sumw)
{
    s2 = 0.0;
    sumw = 0.0;
    for (int k = 0; k < npt; ++k) {
        const double* xk = x[k];
        for (int j = 0; j < npr; ++j)
            y[k] = y[k] - xk[j] * par[j];
        s2 = (w[k] * y[k]) * y[k] + s2;
        sumw = w[k] + sumw;
    }
}

} // namespace

int reg_fit(int npt, int npr, int nc, double* w, double* y, double** x,
            double* par, double** a, double** c, double& s2, double& sumw)
{
    // Check the counts; nothing is read or written on failure.
    if (nc < 0)
        return 2;
    if (npr <= 0)
        return 3;
    if (npt < npr)
        return 4;
    if (nc > npr)
        return 5;

    // Build and solve the bordered normal equations.
    gram_build(npt, npr, w, y, x, par, a);
    border(npr, nc, c, a);
    int r = ldlt_factor(a, npr + nc);
    if (r == 0)
        ldlt_solve(par, a, npr + nc);

    // Residuals, also after a zero pivot.
    residuals(npt, npr, w, y, x, par, s2, sumw);

    // Degrees of freedom: weight total less the free parameters npr - nc.
    s2 = s2 / ((sumw - npr) + nc);
    return r;
}
