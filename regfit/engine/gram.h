// The normal equations of a weighted fit.  Internal to the library.
#ifndef REGFIT_ENGINE_GRAM_H
#define REGFIT_ENGINE_GRAM_H

#include "common/ieee_double.h"

/*
 * gram_build - par[0..npr-1] <- X'Wy and the leading npr x npr block of
 * a <- X'WX, both triangles.
 *
 *   npt  (in) int.  Number of observations, >= 0.
 *   npr  (in) int.  Number of parameters, > 0.
 *   w    (in) double[npt].  Weights.
 *   y    (in) double[npt].  Observations.
 *   x    (in) row-pointer matrix npt x npr.  Design rows.
 *   par  (out) double[npr].
 *   a    (out) row-pointer matrix, rows and columns 0..npr-1 written.
 *
 * Element (i, j) of X'WX is the sum over k = 0, 1, ..., npt-1, in that
 * order, of (x[k][i] * x[k][j]) * w[k], added to the running sum; par[i] is
 * the sum in the same order of (w[k] * x[k][i]) * y[k].  a[j][i] and
 * a[i][j] are the same sums of the same products, since multiplication
 * commutes, so the upper triangle is a copy of the lower.  Allocates
 * nothing.
 */
void gram_build(int npt, int npr, const double* w, const double* y, double** x,
                double* par, double** a);

/*
 * gram_accumulate - the sums of gram_build continued over npt more
 * observations: par[i] and a[i][j] for j <= i hold running sums on entry
 * (of the observations before these) and on return, each advanced by the
 * products of these rows in ascending k, as gram_build advances them.  The
 * upper triangle is neither read nor written.  So the rows of a design fed
 * chunk after chunk, in order, give gram_build's sums of all of them, bit
 * for bit, whatever the chunks: gram_build is gram_clear, gram_accumulate
 * over every row, then gram_mirror.  Allocates nothing.
 */
void gram_accumulate(int npt, int npr, const double* w, const double* y, double** x,
                     double* par, double** a);

/*
 * gram_clear - par[0..npr-1] and the lower triangle of the leading npr x
 * npr block of a (the diagonal included) set to zero: the sums of no
 * observation.
 */
void gram_clear(int npr, double* par, double** a);

/*
 * gram_mirror - the upper triangle of the leading npr x npr block of a
 * copied from the lower: the same sums of the same products, since
 * multiplication commutes.
 */
void gram_mirror(int npr, double** a);

#endif
