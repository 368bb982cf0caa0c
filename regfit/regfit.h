/*
 * regfit - weighted least squares under linear equality constraints.
 *
 * The library exports two plain functions: reg_fit builds, factors and solves
 * the bordered normal equations of a constrained weighted fit, and
 * reg_predict turns a regressor vector into a prediction with its variance
 * from the results of that fit.  The library does no input or output, keeps
 * no state between calls and allocates nothing but one scratch vector inside
 * reg_predict.  All arithmetic is IEEE double, each operation rounded on its
 * own in a fixed order, so results are the same to the last bit on every
 * conforming platform.
 *
 * Conforming means: double is IEEE binary64, round-to-nearest is in effect
 * (the default), every operation is evaluated in double precision (no x87
 * extended precision: on 32-bit x86 the library is built for SSE2
 * arithmetic) and no multiplication and addition are contracted into a
 * fused multiply-add (the library is built with -ffp-contract=off and
 * without fast math).  The results do not depend on byte order or word
 * size: Linux on x86-64, aarch64, armel, armhf, i686, mips64el, mipsel,
 * ppc64el, ppc64, riscv64 and s390x gives the same bits (proven natively on
 * x86-64 and under qemu-user elsewhere), and so does Windows x86-64 with
 * the DLL built by MinGW-w64's g++ (proven under wine, not with MSVC, whose
 * C++ names differ: link the DLL from MinGW code).  Where a result is NaN, its sign bit and payload are the
 * machine's and may differ.
 *
 * Row-pointer matrix: an array of pointers to rows, each row a contiguous
 * array of doubles; element [i][j] is row i, column j.  Rows need not lie next
 * to each other.
 */
#ifndef REGFIT_REGFIT_H
#define REGFIT_REGFIT_H

/* The one mark of an exported function.  On ELF platforms (GCC or Clang on
 * Linux) everything else in the library is compiled with hidden visibility
 * and this attribute is the export.  On Windows (MinGW-w64) the DLL exports
 * what is marked __declspec(dllexport), and nothing else once anything is:
 * the build of the library (and of the tests that compile its objects into
 * themselves) defines REGFIT_BUILDING_LIBRARY for that; a program using the
 * DLL sees __declspec(dllimport) and calls through its import table. */
#if defined(_WIN32) && defined(REGFIT_BUILDING_LIBRARY)
#define REGFIT_API __declspec(dllexport)
#elif defined(_WIN32)
#define REGFIT_API __declspec(dllimport)
#else
#define REGFIT_API __attribute__((visibility("default")))
#endif

/* The version of the library this header belongs to.  The major number is
 * that of the SONAME (libregfit.so.1) and grows only with a change that
 * breaks programs built against an earlier version; the minor number grows
 * with additions that keep them working, the patch number with fixes.  The
 * build takes the project's version from these three lines, and the manual
 * pages and debian/changelog carry the same (tests/check_docs.py holds them
 * to it). */
#define REGFIT_VERSION_MAJOR 1
#define REGFIT_VERSION_MINOR 2
#define REGFIT_VERSION_PATCH 0

/*
 * reg_fit - fit npr parameters b to npt weighted observations subject to nc
 * linear constraints C*b = d, by solving the bordered normal equations
 *
 *     [ X'WX  C' ] [ b      ]   [ X'Wy ]
 *     [ C     0  ] [ lambda ] = [ d    ]
 *
 * Arguments (N = npr + nc):
 *
 *   npt   (in) int.  Number of observations.
 *   npr   (in) int.  Number of parameters.
 *   nc    (in) int.  Number of constraints.
 *   w     (in) double[npt].  Weights, read only.  No value is tested: zero and
 *         negative weights are used as they are.  Weights act as frequency
 *         weights (see s2): scaling every weight by k keeps the estimates
 *         and multiplies every variance by (sumw - npr + nc) /
 *         (k*sumw - npr + nc).  Scale inverse-variance weights to sum to
 *         npt for the variances of the usual weighted fit with estimated
 *         scale.
 *   y     (in/out) double[npt].
 *         On entry, the observations.
 *         On exit, the residuals y - X*b (not multiplied by any weight).
 *   x     (in) row-pointer matrix npt x npr.  x[k][j] is regressor j of
 *         observation k.  Read only.
 *   par   (in/out) double[N].
 *         On entry, par[npr+q] holds d_q, the value of constraint q;
 *         par[0..npr-1] are ignored.
 *         On exit, par[0..npr-1] holds the estimates b_j and par[npr+q] the
 *         multiplier lambda_q.
 *   a     (out) row-pointer matrix of order N, each row at least N doubles.
 *         Its contents on entry do not matter: every element of the N x N
 *         block is written before it is read.  On exit:
 *           - diagonal and lower triangle: the factors L*D*L' of the
 *             bordered matrix, with no pivoting: a[k][k] = D_k, and
 *             a[i][k] = L_ik for i > k (the unit diagonal of L is implied);
 *           - strict upper triangle: the bordered matrix itself, that is
 *             X'WX above the diagonal of the leading npr x npr block, C' in
 *             rows 0..npr-1 of the last nc columns, and zeros above the
 *             diagonal of the trailing nc x nc block.
 *         Because the parameter rows come first, rows and columns 0..npr-1
 *         of the factors are the factorization of X'WX alone.
 *   c     (in) row-pointer matrix nc x npr.  c[q][j] is the coefficient of
 *         b_j in constraint q.  Read only; not read at all when nc = 0.
 *   s2    (out) double.  Residual mean square
 *         sum_k w[k]*r[k]^2 / (sumw - npr + nc).  The denominator is not
 *         guarded: a zero denominator gives the IEEE quotient (NaN or an
 *         infinity), a negative one a negative s2.
 *   sumw  (out) double.  Weight total sum_k w[k].
 *
 * Result:
 *   0  the fit completed.  par, a and s2 are now the input of reg_predict,
 *      for any number of calls, and stay valid for as long as the caller
 *      leaves par[0..npr-1] and the diagonal and lower triangle of a
 *      unchanged (the strict upper triangle of a is never read again).
 *   1  the bordered matrix has an exact zero (or NaN) pivot: no solution.
 *      y, s2 and sumw are still computed, from a par that then holds the
 *      right-hand side (X'Wy, d) instead of a solution; a holds a partial
 *      factorization.  None of these is meaningful, and a must not be passed
 *      to reg_predict.
 *   2  nc < 0.
 *   3  npr <= 0.
 *   4  npt < npr (npt = npr is accepted).
 *   5  nc > npr (nc = npr is accepted).
 *   The counts are checked in this order.  For results 2 to 5 no array is
 *   read or written and s2 and sumw are left as they were.
 *
 * Only an exact zero pivot is detected.  A dependency among the regressors or
 * among the constraints that rounding turns into a tiny nonzero pivot passes
 * with result 0, and its estimates are not meaningful; so may a copy of a
 * column with other columns between it and its original.  Two identical
 * regressor columns side by side give result 1 even when the constraints
 * would make the parameters identifiable, since the parameter columns are
 * eliminated first.  The C interface (regfit_c.h) diagnoses the results
 * and refuses such dependencies.
 *
 * The caller owns every array.  The function allocates nothing, touches no
 * global data and keeps no reference to any argument after it returns, so
 * calls on disjoint arrays may run concurrently.  npr + nc must be
 * representable as an int (arrays of that order cannot exist otherwise).
 */
REGFIT_API int reg_fit(int npt, int npr, int nc, double* w, double* y,
                       double** x, double* par, double** a, double** c,
                       double& s2, double& sumw);

/*
 * reg_predict - predicted value x'*b and its variance s2 * x'*K^-1*x, where K
 * is the leading n x n block of the matrix that reg_fit factored.
 *
 * Arguments:
 *
 *   n     (in) int.  Number of leading entries used, and order of the block
 *         of the factors used.  n must not exceed the order reg_fit factored.
 *         With n = npr, K = X'WX and the constraint rows are not consulted:
 *         var is the variance of x'b as if there were no constraints.
 *         With n = npr + nc and x[npr..n-1] = 0, K is the whole bordered
 *         matrix and var = s2 * x'*G*x, G the leading npr x npr block of
 *         K^-1, that is M^-1 - M^-1 C' (C M^-1 C')^-1 C M^-1 with
 *         M = X'WX: the variance of x'b under the constraints (zero along
 *         any x that the constraints fix; there rounding leaves a tiny
 *         value of either sign, about 1e-16 of the variance without the
 *         constraints, so clamp a negative var to 0 before its square
 *         root).
 *   x     (in) double[n].  Regressor vector.  Not modified.
 *   par   (in) double[>= n].  Solution from reg_fit; par[0..n-1] is read.
 *   a     (in) row-pointer matrix.  Factors left by a reg_fit that returned
 *         0; only the diagonal and lower triangle of rows and columns
 *         0..n-1 are read.  Not modified.
 *   s2    (in) double.  Residual mean square from reg_fit.
 *   yhat  (out) double.  Predicted value sum_i par[i]*x[i].
 *   var   (out) double.  Variance of yhat.  With the unit vector e_j,
 *         yhat = par[j] and var = s2 * (K^-1)_jj.
 *
 * The function takes one scratch vector of n doubles from the heap and
 * releases it before returning.  If that storage cannot be obtained, yhat is
 * computed as usual and var is set to NaN.  For n <= 0, yhat = 0 and
 * var = s2 * 0.  There is no result code.  Only the scratch vector is
 * written besides yhat and var, so any number of calls on the same factors
 * may run concurrently.
 */
REGFIT_API void reg_predict(int n, double* x, double* par, double** a,
                            double s2, double& yhat, double& var);

#endif
