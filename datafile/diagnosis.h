// Whether the results of a reg_fit are a fit: a singular design, dependent
// or unmet constraints and data that are not numbers, told from what the
// fit leaves behind.  Not part of libregfit, whose exports are its two
// functions: the C interface and the program compile it in, and read only
// what regfit.h promises of the results (the factor layout among them).
#ifndef DATAFILE_DIAGNOSIS_H
#define DATAFILE_DIAGNOSIS_H

#include "common/ieee_double.h"

#include <cstddef>

// A matrix as the diagnosis reads it: element (i, j) at
// at[i * row_step + j * col_step], so that row-major, column-major and a
// row-pointer matrix whose rows lie one after another in one block all
// pass as they are.
struct fit_matrix {
    const double* at;
    std::size_t row_step;
    std::size_t col_step;
};

inline double element(const fit_matrix& m, int i, int j)
{
    return m.at[static_cast<std::size_t>(i) * m.row_step + static_cast<std::size_t>(j) * m.col_step];
}

// What the diagnosis found, in the order it looks (diagnose_fit).
enum fit_finding_kind {
    finding_none = 0,              // the results are a fit
    finding_not_finite = 1,        // a value of x, y, w, c or d is NaN or infinite
    finding_zero_pivot = 2,        // reg_fit's result 1: an exact zero (or NaN) pivot
    finding_dependent_column = 3,  // a pivot of X'WX within its rounding bound
    finding_dependent_constraint = 4,  // a pivot of the constraint rows within its bound
    finding_constraint_not_met = 5,    // |c_q b - d_q| beyond the rounding bound of the solve
    finding_overflow = 6               // from finite data, a pivot, an estimate or a
                                       // multiplier that is not finite
};

// The array that holds a value that is not a number.
enum fit_argument {
    argument_none = 0,
    argument_x = 1,
    argument_y = 2,
    argument_w = 3,
    argument_c = 4,
    argument_d = 5
};

// One finding.  row and column are -1 where they do not apply:
//   finding_not_finite: argument, and the observation (x, y, w) or the
//     constraint (c, d) in row, the column of x or c in column; value is
//     the value itself, bound 0.
//   finding_zero_pivot: the parameter in column (a zero pivot of X'WX), or
//     the constraint in row (a zero pivot of the constraint rows); value
//     the pivot (0 or NaN), bound 0.
//   finding_dependent_column: column k, which is to rounding a combination
//     of the columns 0..k-1 of X (weighted); value the pivot D_k, bound
//     its rounding bound.
//   finding_dependent_constraint: constraint q in row, to rounding a
//     combination of the constraints 0..q-1 as the design sees them; value
//     the pivot, bound its rounding bound.
//   finding_constraint_not_met: constraint q in row; value c_q b - d_q,
//     bound the rounding bound of the solve for it.
//   finding_overflow: the parameter in column or the constraint in row
//     whose pivot (NaN, or infinite), estimate or multiplier is not
//     finite although every value of the data is, or whose pivot's
//     rounding bound overflowed: the arithmetic left the range of doubles
//     (values near the largest double, whose products overflow); value
//     that pivot, estimate or multiplier, bound 0.
struct fit_finding {
    int kind;
    int argument;
    int row;
    int column;
    double value;
    double bound;
};

/*
 * diagnose_fit - the first finding of the results of reg_fit, in this
 * order: data that are not numbers; reg_fit's zero pivot (an overflow where
 * the pivot is NaN); in the order of the pivots, one that is not finite
 * (an overflow) or within its rounding bound (a dependent column or
 * constraint); an estimate or multiplier that is not finite (an
 * overflow); a constraint not met.
 *
 *   npt, npr, nc (in) the counts of the call, which reg_fit accepted (it
 *                returned 0 or 1).
 *   result       (in) reg_fit's result, 0 or 1.
 *   w            (in) double[npt], the weights of the call; null for all 1.
 *   y            (in) double[npt], the observations as they were passed,
 *                or, where they are gone, the residuals reg_fit left in
 *                their place.  A residual is not finite where its
 *                observation is not (see diagnosis.cpp), and also where the
 *                estimates are not or where it overflowed: with residuals
 *                the finding is the same, but the row of an observation
 *                that is not finite is the first whose residual is not,
 *                which may be an earlier one.
 *   x            (in) npt x npr, the design of the call.
 *   c            (in) nc x npr, the constraints of the call.
 *   d            (in) double[nc], the values of the constraints (reg_fit
 *                has overwritten them in par).
 *   par          (in) double[npr + nc] as reg_fit left it.
 *   a            (in) (npr + nc) x (npr + nc), the factors reg_fit left;
 *                only the diagonal and the lower triangle are read.
 *   s2, sumw     (in) as reg_fit returned them.
 *   finding      (out) what was found; kind finding_none for a fit.
 *
 * The data are scanned only where the results show that a value may not be
 * finite (see the proof in diagnosis.cpp), and C and d always (nc * npr
 * values); the rest reads the factors and the solution, about (npr+nc)^2
 * operations beside the fit's npt * npr^2.  Allocates nothing.
 */
void diagnose_fit(int npt, int npr, int nc, int result, const double* w, const double* y,
                  const fit_matrix& x, const fit_matrix& c, const double* d, const double* par,
                  const fit_matrix& a, double s2, double sumw, fit_finding& finding);

/*
 * diagnose_solution - the checks of diagnose_fit that follow the zero
 * pivot, alone, for the results of a reg_fit that returned 0 and data that
 * are all finite: the pivots, the solution, the constraints.  The arguments as above; w is read
 * only where a pivot of X'WX is negative (to learn whether every weight is
 * at least 0).  True where something was found.
 */
bool diagnose_solution(int npt, int npr, int nc, const double* w, const fit_matrix& c,
                       const double* d, const double* par, const fit_matrix& a,
                       fit_finding& finding);

/*
 * rows_finite - whether every value of rows observations is finite: w[k],
 * y[k] and x[k][0..npr-1] for k = 0..rows-1.  v * 0 is 0 for a finite v
 * and NaN for an infinity or a NaN, and a sum of such products is NaN
 * exactly where one of them is, in any order: the sums go in vectors of
 * two lanes, which every target has, at a few instructions a row.
 */
bool rows_finite(int npr, int rows, const double* w, const double* y, double* const* x);

/*
 * diagnose_sums - diagnose_fit for a fit from sums accumulated over the
 * observations in passes (the C interface's accumulators), where the data
 * are no longer at hand: what a scan of them would find was kept as they
 * went by.
 *
 *   npr, nc, result, c, d, par, a (in) as for diagnose_fit.
 *   data     (in) the first value of x, y or w that is not finite, as the
 *            scan of diagnose_fit orders them (every weight and regressor
 *            before any observation); kind finding_none where all are
 *            finite.  Its row may be any index the caller gives rows.
 *   weights_not_negative (in) whether every weight is at least 0.
 *   finding  (out) what diagnose_fit finds for the same data, factors and
 *            solution (a scan of the data finds the same value where s2 or
 *            sumw is not finite, and there is none to find where they are).
 */
void diagnose_sums(int npr, int nc, int result, const fit_finding& data, bool weights_not_negative,
                   const fit_matrix& c, const double* d, const double* par, const fit_matrix& a,
                   fit_finding& finding);

/*
 * fixed_by_constraints - whether the constraints fix an estimate: its
 * variance under them (var_constrained, reg_predict of order n = npr + nc
 * at its unit vector padded by zeros, with s2 = 1) is within the rounding
 * bound of zero beside its variance without them (var_unconstrained, of
 * order npr, with s2 = 1).  See diagnosis.cpp for the bound.
 */
bool fixed_by_constraints(double var_constrained, double var_unconstrained, int n);

#endif
