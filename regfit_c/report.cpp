// regfit_report_is_result: fitreport's rule for whether its report is a
// result (datafile/verdict.h, the program's own code), applied to the
// figures the report prints.
#include "regfit_c/regfit_c.h"

#include "datafile/verdict.h"

#include <cmath>

extern "C" int regfit_report_is_result(int npt, int npr, const double* estimates,
                                       const double* estimate_var, const double* stats,
                                       const double* resid, const double* fitted,
                                       const double* var, int* is_result)
{
    if (npt < 0)
        return REGFIT_BAD_ARGUMENT;
    if (npr <= 0)
        return REGFIT_NONPOSITIVE_NPR;
    bool rows = npt == 0 || (resid && fitted && var);
    if (!estimates || !estimate_var || !stats || !rows || !is_result)
        return REGFIT_NULL_ARRAY;

    // The three parts of the report in turn, each figure marked as the
    // program marks it, the standard errors the roots it prints.
    double parameters = 0.0;
    for (int j = 0; j < npr; ++j)
        parameters = parameters + parameter_mark(estimates[j], std::sqrt(estimate_var[j]));
    bool statistics =
        statistics_are_result(stats[REGFIT_STAT_RSQ], stats[REGFIT_STAT_REG_MS],
                              stats[REGFIT_STAT_F], stats[REGFIT_STAT_RES_STDEV]);
    double observations = 0.0;
    for (int k = 0; k < npt; ++k)
        observations = observations + observation_mark(resid[k], fitted[k], std::sqrt(var[k]));
    *is_result = marks_are_result(parameters) && statistics && marks_are_result(observations);
    return REGFIT_OK;
}
