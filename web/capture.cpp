// The page's copy of the fit's results, for its plots: the hooks that the
// page's build of the program calls beside each reg_fit and reg_predict.
//
// The page's module is the program itself (fitreport/main.cpp and the
// program's code), its sources compiled again with FITREPORT_PAGE_HOOKS:
// there each call the program makes of reg_fit or reg_predict goes through
// fitreport/calls.h, which calls the library's function with the same
// arguments, returns what it returned, and calls the hooks below, which
// hand copies of the values to the page's worker (JavaScript) on the side.
// Every other build of the program has no hook.  Nothing the program reads
// or prints changes: the report is the program's bytes; the plots get the
// library's doubles rather than their six printed decimals.
#include "fitreport/calls.h"

#include <emscripten.h>

#if !defined(FITREPORT_PAGE_HOOKS)
#error "the page's module compiles the program with FITREPORT_PAGE_HOOKS"
#endif

// The hooks, declared in fitreport/calls.h with C names, are JavaScript
// functions of the module.  Pointers arrive as 32-bit integers, which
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
