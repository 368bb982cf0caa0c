// The steps of a fit after the normal equations: the border of the
// constraints, the factorization and solve of the bordered system, and the
// residuals with their sums.  Internal to the library, and compiled into
// the C interface for its accumulator, whose fits are these same steps.
#ifndef REGFIT_ENGINE_SOLVE_H
#define REGFIT_ENGINE_SOLVE_H

#include "common/ieee_double.h"

/*
 * check_fit_counts - reg_fit's checks of its counts, in its order: 0 where
 * they pass; 2 (nc < 0), 3 (npr <= 0), 4 (npt < npr), 5 (nc > npr).
 */
inline int check_fit_counts(long long npt, int npr, int nc)
{
    if (nc < 0)
        return 2;
    if (npr <= 0)
        return 3;
    if (npt < npr)
        return 4;
    if (nc > npr)
        return 5;
    return 0;
}

/*
 * border - borders X'WX in the leading npr x npr block of a with the
 * constraint rows: C in rows npr..N-1, C' in columns npr..N-1, zeros in
 * the trailing nc x nc block (N = npr + nc).
 *
 *   npr, nc (in) the counts, npr > 0, nc >= 0.
 *   c       (in) row-pointer matrix nc x npr; not read when nc = 0.
 *   a       (in/out) row-pointer matrix of order N.
 */
void border(int npr, int nc, double** c, double** a);

/*
 * solve_bordered - factors the bordered matrix of order npr + nc in a and,
 * where that succeeds, solves it in place for par, which holds the
 * right-hand side (X'Wy, d) on entry and (b, lambda) on return.  The
 * result is ldlt_factor's: 0, or 1 for a zero or NaN pivot (par then
 * keeps the right-hand side).
 */
int solve_bordered(int npr, int nc, double* par, double** a);

/*
 * residual_sums - y <- y - X*par for the npt observations, and the sums of
 * the residual pass continued: rss <- (w[k]*y[k])*y[k] + rss and sumw <-
 * w[k] + sumw for k = 0, 1, ... in turn.
 */
void residual_sums(int npt, int npr, const double* w, double* y, double** x, const double* par,
                   double& rss, double& sumw);

/*
 * residual_mean_square - s2 from the residual pass's sums:
 * rss / ((sumw - npr) + nc), the denominator unguarded.
 */
inline double residual_mean_square(double rss, double sumw, int npr, int nc)
{
    return rss / ((sumw - npr) + nc);
}

#endif
