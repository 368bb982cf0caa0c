// The program's calls of the library's reg_fit and reg_predict, and of the
// engine's batch of predictions, which the page's build of the program also
// hands to the page's hooks.
#ifndef FITREPORT_CALLS_H
#define FITREPORT_CALLS_H

#include "regfit/engine/predict_batch.h"
#include "regfit/regfit.h"

// FITREPORT_PAGE_HOOKS is defined only where web/CMakeLists.txt compiles the
// program's sources again for the page.  There each call also hands its
// values to these hooks, which web/capture.cpp defines (C names, which no
// C++ mangling ties to a type).  Every other build has no hook: each
// function below is the library's call and nothing else.
#if defined(FITREPORT_PAGE_HOOKS)
extern "C" {
// (in) npt, npr, nc: the counts; w, y: the npt weights and observations,
// as reg_fit is given them.
void page_before_fit(int npt, int npr, int nc, const double* w, const double* y);
// (in) result: what reg_fit returned; y: the npt residuals it left; s2, sumw.
void page_after_fit(int result, int npt, const double* y, double s2, double sumw);
// (in) yhat, variance: what one reg_predict call gave, or the batch for
// one row.
void page_prediction(double yhat, double variance);
}
#endif

// reg_fit (regfit/regfit.h): the same arguments, its result.
inline int call_reg_fit(int npt, int npr, int nc, double* w, double* y, double** x,
                        double* par, double** a, double** c, double& s2, double& sumw)
{
#if defined(FITREPORT_PAGE_HOOKS)
    page_before_fit(npt, npr, nc, w, y);
    int result = reg_fit(npt, npr, nc, w, y, x, par, a, c, s2, sumw);
    page_after_fit(result, npt, y, s2, sumw);
    return result;
#else
    return reg_fit(npt, npr, nc, w, y, x, par, a, c, s2, sumw);
#endif
}

// reg_predict (regfit/regfit.h): the same arguments.
inline void call_reg_predict(int n, double* x, double* par, double** a, double s2,
                             double& yhat, double& var)
{
    reg_predict(n, x, par, a, s2, yhat, var);
#if defined(FITREPORT_PAGE_HOOKS)
    page_prediction(yhat, var);
#endif
}

// predict_batch (regfit/engine/predict_batch.h), which the program links
// statically, hidden as in the library: the same arguments.  The page is
// handed each row's prediction in turn, as from reg_predict row by row.
inline void call_predict_batch(int n, int rows, double* const* x, double* par, double** a,
                               double s2, double* yhat, double* var, double* work)
{
    predict_batch(n, rows, x, par, a, s2, yhat, var, work);
#if defined(FITREPORT_PAGE_HOOKS)
    for (int k = 0; k < rows; ++k)
        page_prediction(yhat[k], var[k]);
#endif
}

#endif
