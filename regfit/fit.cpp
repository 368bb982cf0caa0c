// reg_fit: the normal equations bordered by the constraints, factored and solved, and the residuals.
#include "regfit/regfit.h"
#include "regfit/engine/gram.h"
#include "regfit/engine/solve.h"

int reg_fit(int npt, int npr, int nc, double* w, double* y, double** x,
            double* par, double** a, double** c, double& s2, double& sumw)
{
    // Check the counts; nothing is read or written on failure.
    if (int code = check_fit_counts(npt, npr, nc))
        return code;

    // Build and solve the bordered normal equations.
    gram_build(npt, npr, w, y, x, par, a);
    border(npr, nc, c, a);
    int r = solve_bordered(npr, nc, par, a);

    // Residuals, also after a zero pivot, and the degrees of freedom: the
    // weight total less the free parameters npr - nc.
    s2 = 0.0;
    sumw = 0.0;
    residual_sums(npt, npr, w, y, x, par, s2, sumw);
    s2 = residual_mean_square(s2, sumw, npr, nc);
    return r;
}
