// Predictions of several design rows at once, each with the bits of reg_predict.
//
// Internal to the library: not exported (the program links the engine
// statically for its observation lines).
#ifndef REGFIT_ENGINE_PREDICT_BATCH_H
#define REGFIT_ENGINE_PREDICT_BATCH_H

#include "common/ieee_double.h"

#include <cstddef>

// The rows that one pass of predict_batch works on side by side, one in
// each lane of its vectors.  A caller that gives it this many rows at a
// time, or a multiple, leaves no lane idle.
constexpr int predict_batch_rows = 8;

/*
 * predict_batch_work - the doubles of scratch that predict_batch needs for
 * order n: none up to the small order (kernel_shape.h), whose solves keep
 * their values on the stack, and 2 * n * predict_batch_rows above it.
 */
std::size_t predict_batch_work(int n);

/*
 * predict_batch - for each design row x[k], k = 0..rows-1, the fitted value
 * yhat[k] = par' x[k] and its variance var[k] = s2 * x[k]' K^-1 x[k], with
 * K^-1 from the factors in a: bit for bit what reg_predict(n, x[k], par, a,
 * s2, yhat[k], var[k]) gives, as every value of a row is computed by
 * reg_predict's operations in reg_predict's order (the sums in ascending
 * index, the solve as ldlt_solve's).  Only which row is worked on when
 * differs: predict_batch_rows rows go through each step together, a row
 * in each lane of vectors whose lanes are one IEEE operation each.
 *
 *   n     (in) int.  Order; n <= 0 gives yhat 0 and var s2 * 0, as
 *         reg_predict does.
 *   rows  (in) int.  Rows to predict, any number; rows <= 0 does nothing.
 *   x     (in) rows row pointers, each to n doubles; not written.
 *   par   (in) double[n], the estimates.
 *   a     (in) factors of order n or larger from ldlt_factor, read as
 *         ldlt_solve reads them.
 *   s2    (in) double.
 *   yhat, var  (out) double[rows] each.
 *   work  (scratch) predict_batch_work(n) doubles, any alignment; not used
 *         (and may be null) where that is 0.
 */
void predict_batch(int n, int rows, const double* const* x, const double* par, double** a,
                   double s2, double* yhat, double* var, double* work);

#endif
