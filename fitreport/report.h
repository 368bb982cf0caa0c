// What a run prints after the fit: one message for a failing fit, or the
// results report.
#ifndef FITREPORT_REPORT_H
#define FITREPORT_REPORT_H

#include "fitreport/output.h"
#include "fitreport/storage.h"
#include "regfit/ieee_double.h"

// The message line of fit results 1 to 5; null for any other result, which
// is reported like a success.
const char* fit_message(int result);

// Prints the estimates with their standard errors, R-sq, the regression
// mean square with F, the residual mean square with its square root, and the
// residual, fitted value, variance and standard error of every observation.
// s holds the run's arrays as reg_fit left them; ss is the weighted sum of
// squares of the observations, s2 and sumw as reg_fit returned them.
void print_report(output& out, int npt, int npr, storage& s, double ss, double s2, double sumw);

#endif
