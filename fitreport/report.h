// The results report, printed after a fit that succeeded: the parameters,
// the statistics, and the observations.
#ifndef FITREPORT_REPORT_H
#define FITREPORT_REPORT_H

#include "common/ieee_double.h"
#include "datafile/output.h"
#include "datafile/storage.h"

// What the report needs besides the arrays: ss, the weighted sum of squares
// of the observations, and s2 and sumw as reg_fit returned them.
struct fit_sums {
    double ss;
    double s2;
    double sumw;
};

// Each part says whether what it printed is a result (datafile/verdict.h,
// whose rule the C interface applies to the same figures): false where it
// printed a NaN, or an infinite estimate, standard error, residual, fitted
// value or variance (Res. MS, and its root Res.Stdev., among them).  An
// infinite R-sq, Reg. MS or F is a result: F is infinite beside a Res. MS
// of 0, which is the right answer for data that the model fits exactly.

// "  par(j) = ESTIMATE STANDARD_ERROR" for each parameter, from predictions
// at the unit vectors.
bool print_parameters(output& out, storage& s, double s2);

// "R-sq", "Reg. MS ... F" and "Res. MS ... Res.Stdev.", uncentred.
bool print_statistics(output& out, const storage& s, const fit_sums& sums);

// "k: y = RESIDUAL FITTED VARIANCE STANDARD_ERROR" for each observation.
bool print_observations(output& out, const storage& s, double s2);

// The observation lines a chunk of rows at a time, for rows that are not
// all at hand at once: what runs on from one chunk to the next is the
// number of the next line and the marks of the lines printed so far.  The
// lines, and whether they are a result, are the same bytes however the
// rows are cut into chunks; print_observations is one chunk of them all.
struct observation_lines {
    decimal_counter index;  // the next line's number, k
    double marks;           // the marks of the lines printed (verdict.h)
};

// Before the first chunk: the next line is number 0, and no line is marked.
void observation_lines_start(observation_lines& lines);

// The lines of the next rows observations: residual y[i] and design row
// x[i] for i = 0..rows-1, with the npr estimates par, the factors a and s2
// as reg_fit left them.  The predictions are made several rows at a time
// (regfit/engine/predict_batch.h), each with reg_predict's bits.
void print_observation_rows(output& out, observation_lines& lines, int rows, const double* y,
                            double* const* x, int npr, double* par, double** a, double s2);

// Whether every line printed so far is a result.
bool observation_lines_are_result(const observation_lines& lines);

// The three parts in order, and whether all of them are a result.  s holds
// the run's arrays as reg_fit left them.
bool print_report(output& out, storage& s, const fit_sums& sums);

#endif
