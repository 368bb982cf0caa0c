/*
 * regfit_c - the C interface of regfit: constrained weighted least squares
 * over flat arrays, for C, Fortran (iso_c_binding), Python, R and any other
 * language that calls C.
 *
 * Every function here is a plain C function with a regfit_ prefix, exported
 * by the library regfit_c (libregfit_c.so.1, regfit_c.dll), which reaches
 * the numerical work of a fit through the two functions of libregfit,
 * reg_fit and reg_predict: the results are those functions' results, bit
 * for bit, and the statistics are computed in the operations and the order
 * of the fitreport program, so that they equal its figures to the last bit.
 * The accumulators (regfit_acc_*), which fit in steps, run the same steps
 * as reg_fit, from the same sources of libregfit compiled in.
 *
 * Conventions, as LAPACKE's:
 *   - A matrix is a flat array with a layout and a leading dimension:
 *     REGFIT_ROW_MAJOR puts element (i, j) at m[i*ld + j] (C, numpy's
 *     default), REGFIT_COL_MAJOR at m[i + j*ld] (Fortran, R, numpy's
 *     order='F').  Arrays pass in the caller's own layout, without copies
 *     of the caller's.
 *   - Every input is const and is never written.  reg_fit overwrites its
 *     observations with the residuals; here the residuals go to an output
 *     array of the caller's (which may be the observations' own array, when
 *     the caller wants them replaced).  No other output may overlap an
 *     input or another output.
 *   - Every function returns a result code (below).  The arguments are
 *     checked, in the order the function documents, before any array is read
 *     or written; on any code but REGFIT_OK, REGFIT_SINGULAR and the
 *     diagnosis of a fit (REGFIT_NOT_FINITE to REGFIT_CONSTRAINT_NOT_MET)
 *     nothing is written.
 *   - A fit is never REGFIT_OK where its results are not a fit: after
 *     reg_fit, regfit_fit diagnoses them from the factors and the solution
 *     (a singular design, dependent or unmet constraints, data that are not
 *     numbers) and says so in its code; regfit_diagnose tells which column,
 *     constraint or value.  Where nothing is found this costs about
 *     (npr + nc)^2 operations and leaves every bit as reg_fit gave it.
 *   - Scratch memory (row pointers, and a row-major copy of a column-major
 *     design) is allocated inside each call and released before it returns;
 *     when it cannot be obtained the call returns REGFIT_NO_MEMORY having
 *     written nothing.  regfit_fit_work takes the fit's scratch from the
 *     caller instead, after a query of its size, as LAPACK's workspaces.
 *   - No function keeps state between calls or touches global data: calls
 *     on disjoint output arrays may run concurrently, and calls that only
 *     read the same factors (regfit_predict, regfit_covariance) too.
 *   - Counts and leading dimensions are int.  The extent of a matrix, the
 *     elements from its first to its last, is computed without overflow
 *     from its dimensions and leading dimension, and so is the scratch
 *     storage (REGFIT_TOO_LARGE where either exceeds what the machine can
 *     address, so that no index can wrap).
 */
#ifndef REGFIT_C_H
#define REGFIT_C_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The one mark of an export, as in regfit.h: the DLL's own while it is
 * built (REGFIT_C_BUILDING_LIBRARY), dllimport for its users on Windows,
 * default visibility on ELF, where everything else is hidden. */
#if defined(_WIN32) && defined(REGFIT_C_BUILDING_LIBRARY)
#define REGFIT_C_API __declspec(dllexport)
#elif defined(_WIN32)
#define REGFIT_C_API __declspec(dllimport)
#else
#define REGFIT_C_API __attribute__((visibility("default")))
#endif

/* The version of this interface: the project's version, the same as
 * REGFIT_VERSION_* of regfit.h. */
#define REGFIT_C_VERSION_MAJOR 1
#define REGFIT_C_VERSION_MINOR 2
#define REGFIT_C_VERSION_PATCH 0

/* Layouts of a matrix argument. */
#define REGFIT_ROW_MAJOR 101
#define REGFIT_COL_MAJOR 102

/* Which variance a prediction or a covariance gives (the argument kind). */
#define REGFIT_UNCONSTRAINED 0 /* s2 * x' (X'WX)^-1 x: reg_predict of order npr,
                                  the variance fitreport prints */
#define REGFIT_CONSTRAINED 1   /* s2 * x' G x, G the leading npr x npr block of
                                  the inverse of the bordered matrix: reg_predict
                                  of order npr + nc with x padded by zeros, the
                                  variance under the constraints */

/* Result codes.  0 to 5 are reg_fit's own, with the same meaning. */
#define REGFIT_OK 0                      /* success */
#define REGFIT_SINGULAR 1                /* reg_fit found an exact zero pivot: no solution
                                            (a NaN one is REGFIT_NOT_FINITE or
                                            REGFIT_ARITHMETIC_OVERFLOW) */
#define REGFIT_NEGATIVE_NC 2             /* nc < 0 */
#define REGFIT_NONPOSITIVE_NPR 3         /* npr <= 0 */
#define REGFIT_TOO_FEW_OBSERVATIONS 4    /* npt < npr */
#define REGFIT_TOO_MANY_CONSTRAINTS 5    /* nc > npr */
#define REGFIT_BAD_LAYOUT 6              /* layout is neither REGFIT_ROW_MAJOR nor REGFIT_COL_MAJOR */
#define REGFIT_BAD_LEADING_DIMENSION 7   /* a leading dimension below the least allowed
                                            (lda >= npr + nc is compared exactly, so a sum
                                            beyond int fails here) */
#define REGFIT_BAD_ARGUMENT 8            /* any other argument out of its range (kind,
                                            m < 0, npt < 0) */
#define REGFIT_NULL_ARRAY 9              /* a required pointer is null */
#define REGFIT_TOO_LARGE 10              /* an array's extent or the scratch storage beyond
                                            the address space */
#define REGFIT_NO_MEMORY 11              /* scratch or result storage could not be obtained */
#define REGFIT_CANNOT_OPEN 12            /* regfit_read_problem: the file cannot be opened */
#define REGFIT_BAD_FILE 13               /* regfit_read_problem: a value is missing or malformed,
                                            or the file cannot be read */
/* The diagnosis of a fit (regfit_fit, regfit_diagnose): results that reg_fit
 * returned, but that are not a fit. */
#define REGFIT_NOT_FINITE 14             /* a value of x, y, w, c or d is NaN or infinite */
#define REGFIT_DEPENDENT_COLUMN 15       /* a column of the (weighted) design is, to rounding,
                                            a combination of the columns before it: a pivot
                                            of X'WX within its rounding bound */
#define REGFIT_DEPENDENT_CONSTRAINT 16   /* a constraint is, to rounding, a combination of the
                                            constraints before it: a pivot of the constraint
                                            rows within its rounding bound */
#define REGFIT_CONSTRAINT_NOT_MET 17     /* the estimates miss a constraint by more than the
                                            rounding of the solve can explain */
#define REGFIT_ARITHMETIC_OVERFLOW 18    /* from data that are all finite, a pivot, an
                                            estimate or a multiplier (or a pivot's rounding
                                            bound) came out infinite or NaN: values near the
                                            largest double, whose products overflow */
#define REGFIT_BAD_EQUATION 19           /* regfit_parse_constraint: the equation is not a
                                            constraint over the names given */
/* The accumulators (regfit_acc_*). */
#define REGFIT_OUT_OF_ORDER 20           /* ordered sums: rows not given in order (first_row
                                            is not the count of rows added before), or a
                                            merge, which only exact sums allow */
#define REGFIT_MISMATCH 21               /* accumulators of other kinds or npr merged; or a
                                            residual pass that is not over the rows of the
                                            first (other counts, other weights) */
#define REGFIT_BAD_BYTES 22              /* regfit_acc_load: the bytes are not a saved
                                            accumulator of this format, or are damaged */

/* How an accumulator sums over the observations (regfit_acc_new). */
#define REGFIT_SUMS_ORDERED 0 /* in observation order, as reg_fit sums: rows in order
                                 give regfit_fit's bits on their concatenation */
#define REGFIT_SUMS_EXACT 1   /* each sum exact and rounded once: the same bits for
                                 the rows in any order, in any chunks, merged in any
                                 order */

/* Indices of the totals of an accumulator (regfit_acc_totals), and their
 * count. */
#define REGFIT_TOTAL_SUMW 0     /* sum of w, over the first pass */
#define REGFIT_TOTAL_WY 1       /* sum of w*y */
#define REGFIT_TOTAL_SS 2       /* sum of (y*w)*y: ss, the echo's and the statistics' */
#define REGFIT_TOTAL_RSS 3      /* sum of (w*r)*r, r the residual: the residual pass */
#define REGFIT_TOTAL_RES_SUMW 4 /* sum of w over the residual pass */
#define REGFIT_TOTAL_CTSS 5     /* sum of (w*e)*e, e = y - centre: the residual pass */
#define REGFIT_NTOTALS 6

/* Which array holds a value that is not finite (regfit_diagnosis.argument). */
#define REGFIT_ARG_X 1
#define REGFIT_ARG_Y 2
#define REGFIT_ARG_W 3
#define REGFIT_ARG_C 4
#define REGFIT_ARG_D 5

/* Indices of the array filled by regfit_statistics, and its length.  Both
 * are the same in every version 1.x: a program sizes the array by the
 * REGFIT_NSTATS it was compiled with, and the library fills that many. */
#define REGFIT_STAT_SS 0        /* ss = sum of w*y^2 about zero */
#define REGFIT_STAT_RSQ 1       /* R-sq, uncentred */
#define REGFIT_STAT_REG_MS 2    /* Reg. MS */
#define REGFIT_STAT_F 3         /* F */
#define REGFIT_STAT_RES_MS 4    /* Res. MS, that is s2 */
#define REGFIT_STAT_RES_STDEV 5 /* Res.Stdev., the square root of s2 */
#define REGFIT_NSTATS 6

/*
 * regfit_version - the version of the library as loaded, "MAJOR.MINOR.PATCH"
 * (a static string); with the macros above it tells a program built against
 * one version and run against another.
 */
REGFIT_C_API const char* regfit_version(void);

/*
 * regfit_strerror - a sentence (static, in English, without a final newline)
 * saying what a result code means; for a code not listed above,
 * "unknown result code".
 */
REGFIT_C_API const char* regfit_strerror(int code);

/*
 * regfit_fit - fit npr parameters b to npt weighted observations subject to
 * nc linear constraints C*b = d (reg_fit).
 *
 *   layout (in) REGFIT_ROW_MAJOR or REGFIT_COL_MAJOR: the layout of x and c.
 *   npt    (in) number of observations.
 *   npr    (in) number of parameters.
 *   nc     (in) number of constraints.
 *   x      (in) npt x npr design matrix, leading dimension ldx: row k holds
 *          the regressors of observation k.
 *   ldx    (in) row-major: ldx >= npr; column-major: ldx >= npt.
 *   y      (in) double[npt], the observations.
 *   w      (in) double[npt], the weights (frequency weights, used as they
 *          are: no value is tested, as in reg_fit); null for all weights 1.
 *   c      (in) nc x npr constraint matrix, leading dimension ldc: row q
 *          holds the coefficients of constraint q.  Not read, and may be
 *          null, when nc = 0.
 *   ldc    (in) row-major: ldc >= npr; column-major: ldc >= nc.  Not
 *          checked when nc = 0.
 *   d      (in) double[nc], the values of the constraints.  Not read, and
 *          may be null, when nc = 0.
 *   par    (out) double[npr + nc]: the estimates b_0..b_{npr-1}, then the
 *          multipliers lambda_0..lambda_{nc-1}.
 *   a      (out) double[(npr + nc) * lda]: the factors L*D*L' of the
 *          bordered matrix, stored row by row whatever the layout (row i at
 *          a + i*lda, as reg_fit's row-pointer matrix of order N = npr + nc
 *          documents it: D_k at a[k*lda + k], L_ik at a[i*lda + k] for
 *          i > k, the bordered matrix above the diagonal).  Handed back
 *          unchanged to regfit_predict and regfit_covariance.
 *   lda    (in) lda >= npr + nc.
 *   resid  (out) double[npt]: the residuals y - X*b, not weighted.  May be
 *          y itself (then the observations are replaced), or must not
 *          overlap it.
 *   s2     (out) the residual mean square, sum of w*r^2 / (sumw - npr + nc),
 *          unguarded as in reg_fit (a zero denominator gives NaN or an
 *          infinity).
 *   sumw   (out) the weight total.
 *
 * Checked in this order: layout (REGFIT_BAD_LAYOUT); the counts as reg_fit
 * checks them (REGFIT_NEGATIVE_NC, REGFIT_NONPOSITIVE_NPR,
 * REGFIT_TOO_FEW_OBSERVATIONS, REGFIT_TOO_MANY_CONSTRAINTS); ldx, ldc (when
 * nc > 0), lda (REGFIT_BAD_LEADING_DIMENSION); the extents of x, c and a
 * and the scratch storage (REGFIT_TOO_LARGE); x, y, c and d (when nc > 0),
 * par, a, resid, s2, sumw (REGFIT_NULL_ARRAY); the scratch storage
 * (REGFIT_NO_MEMORY).  The scratch is the row pointers of x, c and a, a
 * row-major copy of x and of c where they are column-major, and the unit
 * weights where w is null.  Then reg_fit runs, and its results are
 * diagnosed, in this order (regfit_diagnose says what was found):
 *   1. a value of c or d, or of x, y or w, that is NaN or infinite
 *      (REGFIT_NOT_FINITE).  The observations need a scan only where s2 or
 *      sumw came out NaN or infinite, which any such value makes them, or
 *      where reg_fit stopped at a zero pivot; c and d are always scanned;
 *   2. the pivot that stopped reg_fit (its result 1): exactly zero
 *      (REGFIT_SINGULAR), or NaN, from products that overflowed
 *      (REGFIT_ARITHMETIC_OVERFLOW);
 *   3. the first pivot, in order, that is infinite or whose bound is
 *      (REGFIT_ARITHMETIC_OVERFLOW), or that is not above its rounding
 *      bound: for
 *      a parameter, about (k + 3) u times twice the diagonal element of
 *      column k, u = 2^-53, and with every weight at least 0, where X'WX
 *      cannot have one, any negative pivot (REGFIT_DEPENDENT_COLUMN); for
 *      a constraint, its bound of the same form
 *      (REGFIT_DEPENDENT_CONSTRAINT);
 *   4. an estimate or a multiplier that is not finite
 *      (REGFIT_ARITHMETIC_OVERFLOW);
 *   5. a constraint q with |c_q b - d_q| beyond the rounding bound of the
 *      solve, which holds however ill-conditioned the problem is
 *      (REGFIT_CONSTRAINT_NOT_MET).
 * Each names the first parameter or constraint it finds.  docs/accuracy.md
 * derives the bounds and says what helps an ill-conditioned design.
 *
 * Result: REGFIT_OK, and then par, a, resid, s2 and sumw are reg_fit's and
 * the input of regfit_predict, regfit_covariance and regfit_statistics;
 * REGFIT_SINGULAR, and then the outputs hold what reg_fit left, which is not
 * meaningful (a must not be used for predictions); REGFIT_NOT_FINITE to
 * REGFIT_ARITHMETIC_OVERFLOW, and then the outputs hold what reg_fit
 * left, which is not a fit: where the factorization completed (always for
 * REGFIT_DEPENDENT_COLUMN, REGFIT_DEPENDENT_CONSTRAINT and
 * REGFIT_CONSTRAINT_NOT_MET, and for the others where regfit_diagnose
 * says factored), a and par may be handed to regfit_predict and the other
 * functions, whose figures are then those fitreport prints for the same
 * problem with its exit status 4; any other code, and nothing has been
 * written.  Where resid is y itself, the observations are gone when the
 * results are diagnosed, and their residuals stand for them: the code is
 * the same, but an observation that is not finite is named by the first
 * residual that is not, which may be an earlier row's (estimates that are
 * not finite make every residual so), and a residual that overflowed
 * (data near the largest double) is taken for an observation that is not
 * finite.
 */
REGFIT_C_API int regfit_fit(int layout, int npt, int npr, int nc,
                            const double* x, int ldx, const double* y, const double* w,
                            const double* c, int ldc, const double* d,
                            double* par, double* a, int lda, double* resid,
                            double* s2, double* sumw);

/*
 * regfit_fit_work - regfit_fit with the scratch storage given by the
 * caller, as LAPACK takes a workspace: first a query of its size, then the
 * fit in it.  A caller that fits again and again can keep one workspace for
 * all its fits, and one whose allocator hands out large blocks in huge
 * pages (numpy's does, on Linux) pays less for new storage than for the
 * heap's new 4 KiB pages, which regfit_fit takes in every call.
 *
 *   layout ... sumw  (in, out) as for regfit_fit.
 *   work       (in/out) the workspace, work_bytes bytes aligned to 8 bytes
 *              at least (as malloc's and numpy's storage is), which the call
 *              overwrites and keeps no reference to; or null to ask for its
 *              size.
 *   work_bytes (in/out) with work null, (out) the size the fit needs, in
 *              bytes; otherwise (in) the size of the workspace at work.
 *
 * The size depends on layout, npt, npr, nc and whether w is null, and on
 * nothing else, so that one query serves every fit of the same shape: the
 * row pointers of x, c and a, a row-major copy of x and of c where they are
 * column-major (npt*npr + nc*npr doubles), and unit weights where w is null
 * (npt doubles).
 *
 * Checked in this order: as regfit_fit, with work_bytes after sumw
 * (REGFIT_NULL_ARRAY); then, with work null, the size is written to
 * *work_bytes and the result is REGFIT_OK, nothing else written; otherwise
 * *work_bytes below the size, or work not aligned to 8 bytes
 * (REGFIT_BAD_ARGUMENT).  Nothing is allocated: the result is never
 * REGFIT_NO_MEMORY.
 *
 * Result: as for regfit_fit.  regfit_fit is this function with a
 * workspace of its own from the heap.
 */
REGFIT_C_API int regfit_fit_work(int layout, int npt, int npr, int nc,
                                 const double* x, int ldx, const double* y, const double* w,
                                 const double* c, int ldc, const double* d,
                                 double* par, double* a, int lda, double* resid,
                                 double* s2, double* sumw, void* work, size_t* work_bytes);

/*
 * The diagnosis of a fit: what regfit_fit found, and where.
 */
typedef struct regfit_diagnosis {
    int code;      /* the code regfit_fit returned for these results: REGFIT_OK,
                      REGFIT_SINGULAR, or REGFIT_NOT_FINITE to
                      REGFIT_ARITHMETIC_OVERFLOW */
    int factored;  /* 1 where the factorization of the bordered matrix completed
                      (reg_fit returned 0), so that a and par serve regfit_predict
                      and the others, whether or not the results are a fit; 0
                      where it stopped at a zero (or NaN) pivot */
    int argument;  /* REGFIT_NOT_FINITE: the array, REGFIT_ARG_X to REGFIT_ARG_D;
                      otherwise 0 */
    int64_t row;   /* REGFIT_NOT_FINITE: the observation (x, y, w) or the
                      constraint (c, d); REGFIT_SINGULAR and
                      REGFIT_ARITHMETIC_OVERFLOW in the constraint rows,
                      REGFIT_DEPENDENT_CONSTRAINT, REGFIT_CONSTRAINT_NOT_MET: the
                      constraint; otherwise -1.  From 0. */
    int column;    /* REGFIT_NOT_FINITE in x or c: the column; REGFIT_SINGULAR and
                      REGFIT_ARITHMETIC_OVERFLOW in the parameter rows,
                      REGFIT_DEPENDENT_COLUMN: the column (for the last, one that
                      is to rounding a combination of the columns before it);
                      otherwise -1.  From 0. */
    double value;  /* the value that is not finite; the pivot (REGFIT_SINGULAR,
                      REGFIT_DEPENDENT_*), or the pivot, estimate or multiplier
                      that is not finite (REGFIT_ARITHMETIC_OVERFLOW);
                      c_q b - d_q (REGFIT_CONSTRAINT_NOT_MET); otherwise 0 */
    double bound;  /* the rounding bound that the pivot is within, or that the
                      residual of the constraint exceeds; otherwise 0 */
} regfit_diagnosis;

/*
 * regfit_diagnose - the diagnosis of the results of regfit_fit (or
 * regfit_fit_work), the same that gave its code, with the column, the
 * constraint or the value it found.
 *
 *   layout ... d  (in) the arguments of the fit, as they were passed to it;
 *                 y the observations (where the fit's resid was y itself,
 *                 the residuals, as regfit_fit reads them then).
 *   par, a, lda   (in) as the fit left them.
 *   s2, sumw      (in) as the fit returned them.
 *   diagnosis     (out) what was found.
 *
 * The factors tell whether the factorization completed (a zero or NaN
 * pivot stops it, and none is left where it completes), and with it the
 * rest: called on the outputs of a fit that returned REGFIT_OK,
 * REGFIT_SINGULAR or a code of the diagnosis, it gives that code in
 * diagnosis->code, and returns it.  Costs about (npr + nc)^2 operations,
 * and a scan of x, y and w where s2 or sumw is not finite or the
 * factorization did not complete.  Allocates nothing.
 *
 * Of the values that are not finite, c and d come first, then the weights
 * and the regressors, row by row, and only where all those are finite the
 * observations.
 *
 * Checked in this order: layout; the counts as regfit_fit checks them; ldx,
 * ldc (when nc > 0), lda; the extents of x, c and a; x, y, c and d (when
 * nc > 0), par, a, diagnosis (REGFIT_NULL_ARRAY); on any of these codes
 * nothing is written.
 *
 * Result: the code of the diagnosis, as in diagnosis->code; or the code of
 * an argument refused.
 */
REGFIT_C_API int regfit_diagnose(int layout, int npt, int npr, int nc,
                                 const double* x, int ldx, const double* y, const double* w,
                                 const double* c, int ldc, const double* d,
                                 const double* par, const double* a, int lda,
                                 double s2, double sumw, regfit_diagnosis* diagnosis);

/*
 * regfit_predict - predicted values and their variances at m regressor
 * vectors (reg_predict at each), after a regfit_fit that returned REGFIT_OK.
 *
 *   layout (in) the layout of x.
 *   m      (in) number of regressor vectors, >= 0 (0: nothing to do).
 *   npr    (in), nc (in): the counts of the fit.
 *   kind   (in) REGFIT_UNCONSTRAINED or REGFIT_CONSTRAINED (above).
 *   x      (in) m x npr matrix, leading dimension ldx: row i is a regressor
 *          vector.
 *   ldx    (in) row-major: ldx >= npr; column-major: ldx >= max(1, m).
 *   par    (in) double[npr + nc] from regfit_fit.
 *   a      (in) the factors from regfit_fit, with its lda.
 *   s2     (in) s2 from regfit_fit.
 *   yhat   (out) double[m]: the predicted values x_i'b.
 *   var    (out) double[m]: their variances; or null for the values alone,
 *          without the solve of order npr (or npr + nc) that each variance
 *          takes, which is most of a prediction's cost.
 *
 * With REGFIT_UNCONSTRAINED and the design rows of the fit, yhat and var are
 * the fitted values and variances that fitreport prints, bit for bit, and
 * with the unit vectors the estimates and the squares of its standard
 * errors.  With REGFIT_CONSTRAINED yhat also sums the multipliers times the
 * zeros of the padding (NaN where a multiplier is not finite).  yhat is the
 * same whether var is given or null: reg_predict's sum from 0 of
 * par[i]*x[i] in ascending i, each product and each sum rounded.  Along a
 * direction the constraints fix, a REGFIT_CONSTRAINED variance is 0 in exact
 * arithmetic, and rounding leaves a tiny value of either sign: clamp a
 * negative one to 0 before its square root.  Where reg_predict cannot obtain
 * its own scratch vector, var is NaN (as reg_predict documents).
 *
 * Checked in this order: layout; m >= 0 and kind (REGFIT_BAD_ARGUMENT); npr
 * and nc as regfit_fit checks them (npt is not known here); ldx, lda;
 * extents and scratch; x (when m > 0), par, a, yhat (when m > 0); the
 * scratch storage (the row pointers of a and one regressor vector), taken
 * only where var is given.  a and lda are checked with var null too, though
 * the values do not read a.  m = 0 returns REGFIT_OK after the checks,
 * having done nothing.
 */
REGFIT_C_API int regfit_predict(int layout, int m, int npr, int nc, int kind,
                                const double* x, int ldx,
                                const double* par, const double* a, int lda, double s2,
                                double* yhat, double* var);

/*
 * regfit_covariance - the npr x npr covariance matrix of the estimates,
 * after a regfit_fit that returned REGFIT_OK.
 *
 *   npr, nc (in) the counts of the fit.
 *   kind    (in) REGFIT_UNCONSTRAINED: s2 * (X'WX)^-1, the library's
 *           definition, whose diagonal holds the squares of the standard
 *           errors fitreport prints; REGFIT_CONSTRAINED: s2 * G, the
 *           covariance under the constraints.
 *   par, a, lda, s2 (in) from regfit_fit.
 *   cov     (out) double[npr * ldcov], symmetric (so the layout does not
 *           matter): cov[i*ldcov + j] = cov[j*ldcov + i].
 *   ldcov   (in) ldcov >= npr.
 *
 * Only reg_predict is called.  The diagonal element (j, j) is its variance
 * at the unit vector e_j, bit for bit; an element off the diagonal is
 * (v(e_i + e_j) - v(e_i - e_j)) / 4, v being reg_predict's variance, the
 * covariance defined by the variances of sums and differences.  The cost is
 * npr^2 predictions of order npr (or npr + nc), about npr^4 operations: small
 * beside the fit's npt*npr^2/2 only where npt is well above npr^2.  For the
 * standard errors alone, regfit_predict at the npr unit vectors gives the
 * diagonal bit for bit at npr predictions.
 *
 * Checked in this order: kind (REGFIT_BAD_ARGUMENT); npr and nc as
 * regfit_fit checks them; lda, ldcov; extents and scratch; par, a, cov; the
 * scratch storage (the row pointers of a and one regressor vector).
 */
REGFIT_C_API int regfit_covariance(int npr, int nc, int kind,
                                   const double* par, const double* a, int lda, double s2,
                                   double* cov, int ldcov);

/*
 * regfit_fixed_parameters - which estimates the constraints fix, after a
 * regfit_fit that returned REGFIT_OK: those whose variance under the
 * constraints is zero to within its rounding bound, which an estimate
 * pinned by them (b_j = 2, or b_j = b_k with b_k pinned) has, and which
 * therefore have no test and no interval of their own.
 *
 *   npr, nc (in) the counts of the fit.
 *   par, a, lda (in) from regfit_fit.
 *   fixed   (out) int[npr]: 1 where the variance of b_j under the
 *           constraints, the REGFIT_CONSTRAINED variance at e_j with
 *           s2 = 1, is at most 2 gamma_{4N+4} times its REGFIT_UNCONSTRAINED
 *           variance, N = npr + nc, gamma_m = m u / (1 - m u), u = 2^-53:
 *           rounding alone can leave a fixed estimate that much, of either
 *           sign (docs/accuracy.md derives it); 0 otherwise, and 0 for
 *           every estimate where nc = 0.  s2 takes no part: an exact fit's
 *           estimates are told apart all the same.
 *
 * Checked in this order: npr and nc as regfit_fit checks them; lda; the
 * extent of a and the scratch; par, a, fixed (REGFIT_NULL_ARRAY); the
 * scratch storage (the row pointers of a and one vector).  2 npr
 * predictions of orders npr and npr + nc.
 */
REGFIT_C_API int regfit_fixed_parameters(int npr, int nc, const double* par, const double* a,
                                         int lda, int* fixed);

/*
 * regfit_statistics - the figures of fitreport's statistics lines, computed
 * in its operations and order, so that they are its figures bit for bit.
 *
 *   npt, npr (in) the counts of the fit.
 *   y       (in) double[npt]: the observations (not the residuals).
 *   w       (in) double[npt]: the weights of the fit, or null for all 1.
 *   s2, sumw (in) from regfit_fit.
 *   stats   (out) double[REGFIT_NSTATS]: ss = sum of (y*w)*y, in observation
 *           order; with R = (sumw - npr) * s2: R-sq = 1 - R/ss; Reg. MS =
 *           (ss - R)/npr; F = (ss - R)/(npr*s2); Res. MS = s2; Res.Stdev. =
 *           sqrt(s2).
 *
 * fitreport replaces a weight below 0 or NaN by 0 as it reads the file, and
 * fits with the weights so replaced; regfit_read_problem returns them so.
 * The echo's ss, which fitreport prints before any fit (also for counts
 * that the fit refuses), is regfit_problem's ss; with the same y and w it
 * is stats[REGFIT_STAT_SS] here, bit for bit.
 *
 * Checked in this order: npt >= 0 (REGFIT_BAD_ARGUMENT); npr > 0
 * (REGFIT_NONPOSITIVE_NPR, as everywhere); y (when npt > 0), stats
 * (REGFIT_NULL_ARRAY).  Nothing is allocated.
 */
REGFIT_C_API int regfit_statistics(int npt, int npr, const double* y, const double* w,
                                   double s2, double sumw, double* stats);

/*
 * regfit_report_is_result - whether fitreport's results report of a fit is
 * a result, by the program's own rule (its code, applied to the same
 * figures): the report is not a result where it prints a NaN anywhere, or
 * an infinite estimate, standard error, residual, fitted value or variance
 * (Res. MS and its root Res.Stdev. among them).  An infinite R-sq, Reg. MS
 * or F alone is a result: F is infinite beside a Res. MS of 0, the right
 * answer for data that the model fits exactly.
 *
 *   npt, npr     (in) the counts of the fit.
 *   estimates    (in) double[npr]: the estimates as the report prints them,
 *                the predicted values at the unit vectors e_j
 *                (regfit_predict with REGFIT_UNCONSTRAINED at the npr x npr
 *                identity: NaN, unlike par[j], where another estimate is
 *                infinite).
 *   estimate_var (in) double[npr]: their variances, whose square roots are
 *                the standard errors the report prints.
 *   stats        (in) double[REGFIT_NSTATS] from regfit_statistics.
 *   resid        (in) double[npt]: the residuals from regfit_fit.
 *   fitted, var  (in) double[npt]: regfit_predict with REGFIT_UNCONSTRAINED
 *                at the design rows of the fit.
 *   is_result    (out) 1 where the report is a result, else 0.
 *
 * fitreport ends with exit status 0 where the report is a result and the
 * fit passes its diagnosis (regfit_fit returned REGFIT_OK), and with 4 where
 * the report is not a result or regfit_fit returned one of the codes of the
 * diagnosis with the factorization complete (REGFIT_NOT_FINITE to
 * REGFIT_CONSTRAINT_NOT_MET; regfit_diagnose's factored); status 3 (the
 * file holds data beyond what its counts call for: regfit_problem's
 * data_left) wins over both.
 *
 * Checked in this order: npt >= 0 (REGFIT_BAD_ARGUMENT); npr > 0
 * (REGFIT_NONPOSITIVE_NPR); estimates, estimate_var, stats, resid, fitted
 * and var (the last three when npt > 0), is_result (REGFIT_NULL_ARRAY).
 * Nothing is allocated.
 */
REGFIT_C_API int regfit_report_is_result(int npt, int npr, const double* estimates,
                                         const double* estimate_var, const double* stats,
                                         const double* resid, const double* fitted,
                                         const double* var, int* is_result);

/*
 * A problem as fitreport reads it from a data file: the counts of the
 * header and every value, each the double the program reads, weights below
 * 0 or NaN already replaced by 0.  Matrices are row-major and dense (x[k*npr
 * + j], c[q*npr + j]); an array of no length is null.  A count that is zero
 * or negative gives no values along its dimension, as in the program (so
 * with npr <= 0 a constraint record is its value alone).  ss is the figure
 * of the echo's ss line, summed as the program sums it while it reads, which
 * needs no fit.
 */
typedef struct regfit_problem {
    int npt, npr, nc; /* the counts, as the header gives them */
    double* w;        /* npt weights */
    double* y;        /* npt observations */
    double* x;        /* npt x npr design rows */
    double* c;        /* nc x npr constraint rows */
    double* d;        /* nc constraint values */
    double ss;        /* the echo's ss: the sum of (y*w)*y over the observations
                         in their order, as the reader sums it (0 for none) */
    int data_left;    /* 1 where the file holds data beyond what the counts call
                         for (fitreport's exit status 3), else 0 */
} regfit_problem;

/*
 * regfit_read_problem - read a fitreport data file, with the program's own
 * reader: the same grammar, the same values, the same messages.  The
 * storage is that of the arrays returned, so counts that leave the program
 * without storage for its work matrix may still be read here.
 *
 *   path    (in) the file's name in UTF-8, on every system.  On Windows it
 *           is converted to UTF-16 and opened with _wfopen, as fitreport.exe
 *           opens its argument, so that names outside the ANSI code page
 *           open; a path that is not UTF-8, a device's name (CON, aux.dat)
 *           and whatever opens as no file on disk give REGFIT_CANNOT_OPEN.
 *           Elsewhere its bytes are the name, as fopen takes it.
 *   problem (out) the problem; its arrays are allocated here and released by
 *           regfit_free_problem.  On any result but REGFIT_OK it is left all
 *           null and zero, with nothing allocated.
 *   message (out) char[message_size], or null: on failure the program's own
 *           message, without its final newline ("Error in opening PATH",
 *           "Error in reading x(1) of observation 2 on line 4: not a number:
 *           \"1.5x\"", "Error in allocating storage for npt = ..."),
 *           truncated to fit and always terminated (nothing is written
 *           when message_size is 0); on success "".  Where the program has
 *           no message (REGFIT_NULL_ARRAY, no storage for the reading
 *           itself), regfit_strerror's sentence.
 *
 * Result: REGFIT_OK; REGFIT_CANNOT_OPEN; REGFIT_BAD_FILE (a missing or
 * malformed value, or a read error); REGFIT_NO_MEMORY (the counts call for
 * more storage than can be had); REGFIT_NULL_ARRAY (path, or text with
 * len > 0, or problem null), checked first.  The file is read in binary
 * mode, as the program reads it.
 */
REGFIT_C_API int regfit_read_problem(const char* path, regfit_problem* problem,
                                     char* message, size_t message_size);

/* regfit_read_problem_text - the same from the len bytes at text. */
REGFIT_C_API int regfit_read_problem_text(const char* text, size_t len, regfit_problem* problem,
                                          char* message, size_t message_size);

/* regfit_free_problem - releases the arrays of a problem read above and sets
 * it all null and zero; a null pointer or an all-null problem is no error. */
REGFIT_C_API void regfit_free_problem(regfit_problem* problem);

/*
 * regfit_parse_constraint - one constraint, sum_j c[j] b_j = d, from an
 * equation over the coefficients' names, such as "x1 + 2*x2 = 3": the one
 * reader of such equations for every binding.
 *
 *   text    (in) the equation, NUL-terminated.  Terms on either side of one
 *           "=", each after any signs (+ and -, an odd number of - making it
 *           negative): a name, a number, or a number and a name with "*"
 *           between them, either way round.  A name is the longest of the
 *           names that stands there followed by the end, a blank or one of
 *           + - * =, or one between backquotes taken as it stands (for a
 *           name with such characters).  A number is digits with an
 *           optional point and fraction, or a point and digits, then an
 *           optional exponent; it reads as the data file's numbers do,
 *           correctly rounded.  Blanks are spaces and tabs.
 *   npr     (in) the number of coefficients.
 *   names   (in) npr names, each NUL-terminated and matched byte for byte.
 *   c       (out) double[npr]: each name's numbers, moved to the left and
 *           added in the order written.
 *   d       (out) the numbers alone, moved to the right, in the same way.
 *   message (out) char[message_size], or null: on REGFIT_BAD_EQUATION what
 *           is wrong ("unknown coefficient name \"x3\" in the constraints;
 *           the coefficients are ...", "no \"=\"", "the constraint has no
 *           coefficient that is not zero"), truncated to fit and always
 *           terminated; otherwise "".
 *
 * Checked in this order: npr > 0 (REGFIT_NONPOSITIVE_NPR); text, names and
 * each name, c, d (REGFIT_NULL_ARRAY); the row's storage
 * (REGFIT_NO_MEMORY); the equation (REGFIT_BAD_EQUATION).  On any code but
 * REGFIT_OK nothing is written but the message.
 */
REGFIT_C_API int regfit_parse_constraint(const char* text, int npr, const char* const* names,
                                         double* c, double* d, char* message,
                                         size_t message_size);

/*
 * Accumulators: a fit over observations that come in chunks, of any size
 * and layout, never all in memory at once: a file larger than memory, a
 * reader of chunks (numpy memmaps, pandas' chunks, a connection), a
 * collection spread over processes or machines.  regfit_fit is the special
 * case of one chunk.  A fit takes two passes over the same observations:
 *
 *   1. regfit_acc_add over every chunk: the sums of the normal equations
 *      (X'WX, X'Wy) and the totals of the first pass;
 *   2. regfit_acc_solve with C and d: the estimates and multipliers and the
 *      factors, as regfit_fit gives them, diagnosed as regfit_fit
 *      diagnoses its results, with the same codes;
 *   3. regfit_acc_add_residuals over every chunk again, with the estimates:
 *      each residual, and the residual sums;
 *   4. regfit_acc_finish: s2 and sumw.
 *
 * The factors and the estimates then serve regfit_predict,
 * regfit_covariance and regfit_fixed_parameters as those of regfit_fit,
 * and regfit_acc_finish gives the figures of regfit_statistics.
 *
 * Two kinds of sums:
 *   - REGFIT_SUMS_ORDERED sums in observation order, each product and each
 *     sum rounded as reg_fit rounds them: the chunks given in order give
 *     exactly regfit_fit's bits on their concatenation, whatever their
 *     sizes and layouts.  The rows must come in order, and such an
 *     accumulator does not merge.
 *   - REGFIT_SUMS_EXACT rounds each product as reg_fit does, then sums the
 *     products exactly and rounds each sum once, to nearest: the results
 *     are the same for the rows in any order, in any chunks, summed in any
 *     number of accumulators merged in any order (regfit_acc_merge), on
 *     every platform.  They are not regfit_fit's bits, which sums in order,
 *     but those of the exact sums of the same products, which are as close
 *     to the exact normal equations as a double can hold them.  The sums
 *     cost about 3 times the ordered kind's, a fit read from a file about
 *     1.3 times, the reading included (docs/scale.md).
 *
 * An accumulator saves to bytes (regfit_acc_save) that load back on any
 * machine (regfit_acc_load), so that partial sums travel between
 * processes: a worker sums its chunks and sends the bytes, the coordinator
 * merges them.  The format is defined byte by byte, and its version is
 * checked on loading.
 *
 * An accumulator is state the caller owns: calls on one accumulator must
 * not overlap; calls on different ones may run concurrently.
 */
typedef struct regfit_accumulator regfit_accumulator;

/*
 * regfit_acc_new - a new accumulator with no rows.
 *
 *   sums (in) REGFIT_SUMS_ORDERED or REGFIT_SUMS_EXACT.
 *   npr  (in) the number of parameters, 1 <= npr <= REGFIT_ACC_MAX_NPR, and
 *        for exact sums npr <= REGFIT_ACC_MAX_EXACT_NPR.
 *   acc  (out) the accumulator, released by regfit_acc_free.
 *
 * Checked in this order: sums (REGFIT_BAD_ARGUMENT); npr > 0
 * (REGFIT_NONPOSITIVE_NPR) and npr within its kind's bound (REGFIT_TOO_LARGE);
 * acc (REGFIT_NULL_ARRAY); the storage (REGFIT_NO_MEMORY), then *acc is
 * null.  The storage is about (npr + 2)^2 / 2 doubles for ordered sums, and
 * for exact sums some hundreds of bytes for each of those sums.
 */
#define REGFIT_ACC_MAX_NPR 2048
#define REGFIT_ACC_MAX_EXACT_NPR 256
REGFIT_C_API int regfit_acc_new(int sums, int npr, regfit_accumulator** acc);

/* regfit_acc_free - releases an accumulator; a null pointer is no error. */
REGFIT_C_API void regfit_acc_free(regfit_accumulator* acc);

/*
 * regfit_acc_add - the first pass over m observations: their products
 * added to the sums of X'WX and X'Wy, and to the totals.
 *
 *   acc       (in/out) the accumulator.
 *   first_row (in) the index of the chunk's first observation among all
 *             the observations, from 0.  Ordered sums: the number of rows
 *             added before (REGFIT_OUT_OF_ORDER otherwise), so that a chunk
 *             missed or given twice is caught.  Exact sums: any index >= 0;
 *             it numbers the rows in the diagnosis, and nothing else.
 *   layout    (in) the layout of x.
 *   m         (in) the observations of the chunk, >= 0.
 *   x         (in) m x npr, leading dimension ldx (as in regfit_fit).
 *   ldx       (in) row-major: ldx >= npr; column-major: ldx >= max(1, m).
 *   y         (in) double[m].
 *   w         (in) double[m], or null for all weights 1.
 *
 * Values that are not finite are added as they are (the sums become NaN or
 * infinite), and the first of them, in the diagnosis's order, is kept for
 * regfit_acc_solve to name.
 *
 * Checked in this order: acc, then layout; m >= 0 and first_row >= 0, and
 * first_row + m within int64_t (REGFIT_BAD_ARGUMENT); ldx; the extent of x
 * (REGFIT_TOO_LARGE); x and y when m > 0 (REGFIT_NULL_ARRAY); the order
 * (REGFIT_OUT_OF_ORDER).  Allocates nothing.
 */
REGFIT_C_API int regfit_acc_add(regfit_accumulator* acc, int64_t first_row, int layout, int m,
                                const double* x, int ldx, const double* y, const double* w);

/*
 * regfit_acc_merge - adds another accumulator's sums (both passes) and rows
 * to acc; from is left as it was.  Exact sums only: the result is the same
 * whatever the order of the merges.
 *
 * Checked in this order: acc and from (REGFIT_NULL_ARRAY); both of exact
 * sums (REGFIT_OUT_OF_ORDER); the same npr (REGFIT_MISMATCH); the row
 * counts within int64_t (REGFIT_BAD_ARGUMENT).  acc may not be from.
 */
REGFIT_C_API int regfit_acc_merge(regfit_accumulator* acc, const regfit_accumulator* from);

/*
 * regfit_acc_info - what an accumulator is and holds: its kind of sums, its
 * npr, and the rows of each pass so far.
 *
 *   sums          (out) REGFIT_SUMS_ORDERED or REGFIT_SUMS_EXACT.
 *   npr           (out) the number of parameters.
 *   rows          (out) rows added by regfit_acc_add (and merges).
 *   residual_rows (out) rows of regfit_acc_add_residuals (and merges).
 *
 * Checked: acc, sums, npr, rows, residual_rows (REGFIT_NULL_ARRAY).
 */
REGFIT_C_API int regfit_acc_info(const regfit_accumulator* acc, int* sums, int* npr,
                                 int64_t* rows, int64_t* residual_rows);

/*
 * regfit_acc_solve - the estimates from the sums of the first pass, with nc
 * constraints C*b = d: the normal equations bordered by C, factored and
 * solved as reg_fit does it, and diagnosed as regfit_fit diagnoses its
 * results.
 *
 *   acc       (in) the accumulator, with every row added.
 *   layout    (in) the layout of c.
 *   nc        (in) number of constraints, 0 <= nc <= npr.
 *   c, ldc, d (in) as for regfit_fit.
 *   par       (out) double[npr + nc], as regfit_fit's.
 *   a         (out) the factors, (npr + nc) rows of lda, as regfit_fit's.
 *   lda       (in) lda >= npr + nc.
 *   diagnosis (out) what was found, as regfit_diagnose gives it (its row an
 *             index among all the observations); or null.
 *
 * The diagnosis needs no data: the first value that is not finite was kept
 * as the rows were added, and the rest reads the factors, C and d.  With
 * ordered sums and the rows of a regfit_fit, par and a are that fit's, bit
 * for bit, and so is the code.
 *
 * Checked in this order: acc, then layout; nc (REGFIT_NEGATIVE_NC,
 * REGFIT_TOO_MANY_CONSTRAINTS); the rows added, at least npr
 * (REGFIT_TOO_FEW_OBSERVATIONS); ldc (when nc > 0) and lda
 * (REGFIT_BAD_LEADING_DIMENSION); the extents and the scratch
 * (REGFIT_TOO_LARGE); c and d (when nc > 0), par, a (REGFIT_NULL_ARRAY); the
 * scratch storage (REGFIT_NO_MEMORY).  Then as regfit_fit: REGFIT_OK,
 * REGFIT_SINGULAR, or REGFIT_NOT_FINITE to REGFIT_ARITHMETIC_OVERFLOW, with
 * the outputs written as regfit_fit writes them.  The accumulator is not
 * changed: it can take more rows, and be solved again.
 */
REGFIT_C_API int regfit_acc_solve(const regfit_accumulator* acc, int layout, int nc,
                                  const double* c, int ldc, const double* d, double* par,
                                  double* a, int lda, regfit_diagnosis* diagnosis);

/*
 * regfit_acc_add_residuals - the residual pass over m observations: each
 * residual y - X*b, computed as reg_fit computes it, and the residual sums
 * of the totals.
 *
 *   acc, first_row, layout, m, x, ldx, y, w (in) as for regfit_acc_add,
 *             the same rows as the first pass (first_row and the order
 *             checked as there, against the rows of this pass).
 *   par       (in) double[npr]: the estimates from regfit_acc_solve (only
 *             the first npr are read).
 *   centre    (in) the value about which REGFIT_TOTAL_CTSS sums the squares,
 *             for the centred total sum of squares: the weighted mean of y,
 *             REGFIT_TOTAL_WY / REGFIT_TOTAL_SUMW of the first pass; any
 *             number, 0 where it is not needed.
 *   resid     (out) double[m], the residuals; or null.  May be y itself.
 *
 * An accumulator that took no first pass may take this one (a worker of a
 * distributed fit, its partial sums merged into the coordinator's).
 *
 * Checked in this order: as regfit_acc_add, with par after y
 * (REGFIT_NULL_ARRAY).  Allocates nothing.
 */
REGFIT_C_API int regfit_acc_add_residuals(regfit_accumulator* acc, int64_t first_row,
                                          int layout, int m, const double* x, int ldx,
                                          const double* y, const double* w, const double* par,
                                          double centre, double* resid);

/*
 * regfit_acc_totals - the totals of both passes so far, in the kind's sums.
 *
 *   totals (out) double[REGFIT_NTOTALS], indexed by REGFIT_TOTAL_*.
 *
 * Checked: acc, totals (REGFIT_NULL_ARRAY).
 */
REGFIT_C_API int regfit_acc_totals(const regfit_accumulator* acc, double* totals);

/*
 * regfit_acc_finish - s2 and sumw of the fit, after both passes: s2 =
 * rss / ((sumw - npr) + nc), as reg_fit computes it, sumw the weight total;
 * and the statistics as regfit_statistics gives them.
 *
 *   acc   (in) the accumulator, both passes over the same rows.
 *   nc    (in) the constraints of the solve.
 *   s2, sumw (out).
 *   stats (out) double[REGFIT_NSTATS], or null.
 *
 * Checked in this order: acc; nc (REGFIT_NEGATIVE_NC,
 * REGFIT_TOO_MANY_CONSTRAINTS); s2, sumw (REGFIT_NULL_ARRAY); the passes
 * (REGFIT_MISMATCH): as many rows in each, and the same weight total, bit
 * for bit, which the same weights always give.
 */
REGFIT_C_API int regfit_acc_finish(const regfit_accumulator* acc, int nc, double* s2,
                                   double* sumw, double* stats);

/*
 * regfit_acc_save - the accumulator as bytes, for regfit_acc_load on any
 * machine: a query of the size, then the bytes.
 *
 *   acc   (in) the accumulator.
 *   bytes (out) unsigned char[*size], or null to ask for the size.
 *   size  (in/out) with bytes null, (out) the size; otherwise (in) the room
 *         at bytes, (out) the size written.
 *
 * The size depends on the kind and npr alone (and at most
 * REGFIT_ACC_MAX_BYTES).  Checked in this order: acc, size
 * (REGFIT_NULL_ARRAY); the room below the size (REGFIT_BAD_ARGUMENT).
 */
#define REGFIT_ACC_MAX_BYTES ((size_t)1 << 31)
REGFIT_C_API int regfit_acc_save(const regfit_accumulator* acc, unsigned char* bytes,
                                 size_t* size);

/*
 * regfit_acc_load - an accumulator from the bytes of regfit_acc_save.
 *
 *   bytes (in) unsigned char[size].
 *   size  (in) their number.
 *   acc   (out) the accumulator, released by regfit_acc_free; null on any
 *         code but REGFIT_OK.
 *
 * The bytes come from outside and are checked whole before anything is
 * allocated: the format's mark and version, the kind, npr within
 * REGFIT_ACC_MAX_NPR, the size that those call for, and every field within
 * its range (REGFIT_BAD_BYTES).  Checked first: bytes (when size > 0), acc
 * (REGFIT_NULL_ARRAY); last, the storage (REGFIT_NO_MEMORY).
 */
REGFIT_C_API int regfit_acc_load(const unsigned char* bytes, size_t size,
                                 regfit_accumulator** acc);

#ifdef __cplusplus
}
#endif

#endif
