// The entry points of the package's shared library, called from R with
// .Call: what each takes and gives back.
#ifndef REGFIT_R_CALLS_H
#define REGFIT_R_CALLS_H

#define R_NO_REMAP
#include <Rinternals.h>

extern "C" {

// The index, from 1, of the first element of the double vector v that is
// below 0, as a double; 0 where there is none (a NaN is not below 0).
SEXP regfit_r_first_negative(SEXP v);

// regfit_fit on the column-major npt x npr double matrix x, with y
// (double[npt]), w (double[npt], or NULL for all weights 1), c (the
// column-major nc x npr constraint matrix) and d (double[nc]); counts is
// c(npt, npr, nc), integer.  Result: list(code, diagnosis, par, factors,
// residuals, fitted, s2, sumw): par the npr estimates and nc multipliers,
// factors the (npr + nc)^2 doubles of the factored bordered matrix row by
// row, fitted the predicted values.  diagnosis is NULL, or where the code
// is REGFIT_SINGULAR or one of the diagnosis (14 to 17) regfit_diagnose's
// list(code, factored, argument, row, column, value, bound), row and column
// from 0 (-1 where they do not apply), row a double where it is beyond R's
// integers (a fit in chunks).  The results are a fit with code 0;
// with a code of the diagnosis and factored TRUE they are what the library
// left, fitted included, which the figures of fitreport's report are made
// of; otherwise they are not meaningful.
SEXP regfit_r_fit(SEXP x, SEXP counts, SEXP y, SEXP w, SEXP c, SEXP d);

// regfit_predict at the rows of the column-major m x npr matrix x; counts is
// c(m, npr, nc), kind 0 (unconstrained) or 1 (constrained), par, factors and
// s2 those of the fit.  Result: list(code, fit, var).
SEXP regfit_r_predict(SEXP x, SEXP counts, SEXP kind, SEXP par, SEXP factors, SEXP s2);

// regfit_covariance; counts is c(npr, nc).  Result: list(code, cov).
SEXP regfit_r_covariance(SEXP counts, SEXP kind, SEXP par, SEXP factors, SEXP s2);

// regfit_fixed_parameters; counts is c(npr, nc).  Result: list(code,
// fixed), fixed a logical vector of npr, TRUE for an estimate the
// constraints fix.
SEXP regfit_r_fixed_parameters(SEXP counts, SEXP par, SEXP factors);

// regfit_parse_constraint of the equation text (a string) over the names
// (a character vector of npr), both in UTF-8.  Result: list(code,
// coefficients, value, message): the row of C, its d, and on
// REGFIT_BAD_EQUATION what is wrong.
SEXP regfit_r_parse_constraint(SEXP text, SEXP names);

// regfit_statistics of the observations y with the weights w (NULL for all
// 1).  Result: list(code, stats), stats in the order of REGFIT_STAT_*.
SEXP regfit_r_statistics(SEXP y, SEXP w, SEXP npr, SEXP s2, SEXP sumw);

// The weighted sum of squares of the residuals resid with the weights w
// (NULL for all 1): the sum of (w*r)*r in observation order, each product
// and sum rounded, as reg_fit sums it for s2 before its division.
SEXP regfit_r_deviance(SEXP resid, SEXP w);

// The mean of each column of the double matrix x: its sum in row order,
// each addition rounded, over the number of rows.
SEXP regfit_r_column_means(SEXP x);

// regfit_read_problem on the file named by the string source, or
// regfit_read_problem_text on the raw vector source.  Result: list(code,
// message, npt, npr, nc, w, y, x, C, d, data_left), x and C column-major.
SEXP regfit_r_read_problem(SEXP source);

// The accumulator of a fit in chunks (regfit_acc_*), held by an external
// pointer whose finalizer releases it.  regfit_r_acc_new: list(code,
// accumulator), the pointer NULL on any code but REGFIT_OK.
// regfit_r_acc_free: releases it now (the pointer is then refused, as a
// null accumulator).  Every matrix is column-major, rows the observations;
// first_row a double (int64_t in the C interface); w NULL for all 1.
// regfit_r_acc_add: the code.  regfit_r_acc_solve with the nc x npr
// matrix c and d: list(code, diagnosis, par, factors) as regfit_r_fit's.
// regfit_r_acc_add_residuals with the par (npr + nc) and factors of the
// solve: list(code, residuals, fitted).  regfit_r_acc_finish: list(code,
// s2, sumw, stats).
SEXP regfit_r_acc_new(SEXP sums, SEXP npr);
SEXP regfit_r_acc_free(SEXP acc);
SEXP regfit_r_acc_add(SEXP acc, SEXP first_row, SEXP x, SEXP y, SEXP w);
SEXP regfit_r_acc_solve(SEXP acc, SEXP c, SEXP d);
SEXP regfit_r_acc_add_residuals(SEXP acc, SEXP first_row, SEXP x, SEXP y, SEXP w, SEXP par,
                                SEXP factors);
SEXP regfit_r_acc_finish(SEXP acc, SEXP nc);

// regfit_strerror of a code; regfit_version.
SEXP regfit_r_strerror(SEXP code);
SEXP regfit_r_version(void);

}

#endif
