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

#endif
