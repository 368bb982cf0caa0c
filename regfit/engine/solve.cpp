// The border, the solve of the bordered system and the residual pass of a
// fit, each element by the operations and in the order of the fit's steps.
#include "regfit/engine/solve.h"

#include "regfit/engine/ldlt.h"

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

int solve_bordered(int npr, int nc, double* par, double** a)
{
    int r = ldlt_factor(a, npr + nc);
    if (r == 0)
        ldlt_solve(par, a, npr + nc);
    return r;
}

void residual_sums(int npt, int npr, const double* w, double* y, double** x, const double* par,
                   double& rss, double& sumw)
{
    for (int k = 0; k < npt; ++k) {
        const double* xk = x[k];
        for (int j = 0; j < npr; ++j)
            y[k] = y[k] - xk[j] * par[j];
        rss = (w[k] * y[k]) * y[k] + rss;
        sumw = w[k] + sumw;
    }
}
