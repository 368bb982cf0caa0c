// The entry points of the package's shared library, called from R with
// .Call: what each takes and gives back.
#ifndef REGFIT_R_CALLS_H
#define REGFIT_R_CALLS_H

#define R_NO_REMAP
#include <Rinternals.h>

extern "C" {

// The index, from 1, of the first element of the double vector v that is
// not finite (or, with weights TRUE, that is below 0), as a double; 0 where
// there is none.
SEXP regfit_r_first_bad(SEXP v, SEXP weights);

// regfit_fit on the column-major npt x npr double matrix x, with y
// (double[npt]), w (double[npt], or NULL for all weights 1), c (the
// column-major nc x npr constraint matrix) and d (double[nc]); counts is
// c(npt, npr, nc), integer.  Result: list(code, finite, par, factors,
// residuals, fitted, s2, sumw): finite whether every value of x is finite
// (checked after the fit; R refuses the fit where one is not), par the npr
// estimates and nc multipliers, factors the (npr + nc)^2 doubles of the
// factored bordered matrix row by row, fitted the predicted values;
// meaningful only with code 0.
SEXP regfit_r_fit(SEXP x, SEXP counts, SEXP y, SEXP w, SEXP c, SEXP d);

// regfit_predict at the rows of the column-major m x npr matrix x; counts is
// c(m, npr, nc), kind 0 (unconstrained) or 1 (constrained), par, factors and
// s2 those of the fit.  Result: list(code, fit, var).
SEXP regfit_r_predict(SEXP x, SEXP counts, SEXP kind, SEXP par, SEXP factors, SEXP s2);

// regfit_covariance; counts is c(npr, nc).  Result: list(code, cov).
SEXP regfit_r_covariance(SEXP counts, SEXP kind, SEXP par, SEXP factors, SEXP s2);

// regfit_statistics of the observations y with the weights w (NULL for all
// 1).  Result: list(code, stats), stats in the order of REGFIT_STAT_*.
SEXP regfit_r_statistics(SEXP y, SEXP w, SEXP npr, SEXP s2, SEXP sumw);

// regfit_read_problem on the file named by the string source, or
// regfit_read_problem_text on the raw vector source.  Result: list(code,
// message, npt, npr, nc, w, y, x, C, d, data_left), x and C column-major.
SEXP regfit_r_read_problem(SEXP source);

// regfit_strerror of a code; regfit_version.
SEXP regfit_r_strerror(SEXP code);
SEXP regfit_r_version(void);

}

#endif
