// The page's copy of the fit's results, for its plots: the program's calls of
// reg_fit and reg_predict pass through here on their way to the library.
//
// The page's module is the program itself (fitreport/main.cpp and the
// program's code, unchanged), linked with --wrap for the two functions: every
// call the program makes of reg_fit or reg_predict comes to the wrapper
// below, which calls the library's function with the same arguments and
// returns what it returned, and hands copies of the values to the page's
// worker (JavaScript) on the side.  Nothing the program reads or prints
// changes: the report is the program's bytes; the plots get the library's
// doubles rather than their six printed decimals.
#include "regfit/regfit.h"

#include <emscripten.h>

// The library's functions, as the linker names them when it wraps their
// symbols (reg_fit's and reg_predict's C++ names, with __real_ before them),
// and the wrappers, under the names the program's calls are given; their
// types are regfit.h's.
decltype(reg_fit) library_reg_fit __asm__("__real__Z7reg_fitiiiPdS_PS_S_S0_S0_RdS1_");
decltype(reg_predict) library_reg_predict __asm__("__real__Z11reg_predictiPdS_PS_dRdS1_");
decltype(reg_fit) page_reg_fit __asm__("__wrap__Z7reg_fitiiiPdS_PS_S_S0_S0_RdS1_");
decltype(reg_predict) page_reg_predict __asm__("__wrap__Z11reg_predictiPdS_PS_dRdS1_");

// What the worker is handed.  Pointers arrive as 32-bit integers, which
// JavaScript sees signed: >>> makes them addresses again above 2 GiB.
// (in) npt, npr, nc: the counts; w, y: the weights and the observations of
// the npt observations, as the fit is given them.
EM_JS(void, page_before_fit, (int npt, int npr, int nc, const double* w, const double* y), {
    var n = npt > 0 ? npt : 0;
    var at = function(p) { return (p >>> 0) / 8; };
    Module.regfitCapture.beforeFit(npt, npr, nc,
        w ? HEAPF64.slice(at(w), at(w) + n) : new Float64Array(0),
        y ? HEAPF64.slice(at(y), at(y) + n) : new Float64Array(0));
});

// (in) result: what reg_fit returned; y: the npt residuals it left; s2, sumw.
EM_JS(void, page_after_fit, (int result, int npt, const double* y, double s2, double sumw), {
    var n = npt > 0 ? npt : 0;
    var at = (y >>> 0) / 8;
    Module.regfitCapture.afterFit(result, y ? HEAPF64.slice(at, at + n) : new Float64Array(0),
                                  s2, sumw);
});

// (in) yhat, variance: what one reg_predict call gave.
EM_JS(void, page_prediction, (double yhat, double variance), {
    Module.regfitCapture.prediction(yhat, variance);
});

int page_reg_fit(int npt, int npr, int nc, double* w, double* y, double** x, double* par,
                 double** a, double** c, double& s2, double& sumw)
{
    page_before_fit(npt, npr, nc, w, y);
    int result = library_reg_fit(npt, npr, nc, w, y, x, par, a, c, s2, sumw);
    page_after_fit(result, npt, y, s2, sumw);
    return result;
}

void page_reg_predict(int n, double* x, double* par, double** a, double s2, double& yhat,
                      double& var)
{
    library_reg_predict(n, x, par, a, s2, yhat, var);
    page_prediction(yhat, var);
}
