// Symmetric L*D*L' factorization without pivoting, and the solve with its
// factors.  Internal to the library: not exported.
#ifndef REGFIT_ENGINE_LDLT_H
#define REGFIT_ENGINE_LDLT_H

#include "common/ieee_double.h"

/*
 * ldlt_factor - factor the symmetric matrix a of order n in place into
 * L*D*L', L unit lower triangular, D diagonal, without pivoting.
 *
 *   a  (in/out) row-pointer matrix of order n.
 *      On entry, the diagonal and lower triangle hold the matrix.
 *      On exit, a[k][k] holds D_k and a[i][k], i > k, holds L_ik.
 *      The strict upper triangle is never read or written.
 *   n  (in) int.  Order; n <= 0 is a quick return.
 *
 * Result: 0 when all n columns were factored (also for n <= 0); 1 when the
 * pivot of some column k compared equal to zero or was NaN.  Columns
 * 0..k-1 are then finished, column k has been updated but not divided, and
 * the columns after k are untouched.  Any nonzero pivot is accepted,
 * negative ones included.
 */
int ldlt_factor(double** a, int n);

/*
 * ldlt_solve - solve (L*D*L') z = b in place with factors from ldlt_factor.
 *
 *   b  (in/out) double[n].  On entry the right-hand side, on exit z.
 *   a  (in) factors of order n or larger from an ldlt_factor that returned
 *      0; only rows and columns 0..n-1 of the diagonal and lower triangle
 *      are read.  The leading n x n part of the factors of a larger matrix
 *      is the factorization of its leading n x n block.
 *   n  (in) int.  Order used; n <= 0 does nothing.
 */
void ldlt_solve(double* b, double** a, int n);

#endif
