// regfit_statistics: the figures of fitreport's statistics lines, in the
// program's operations and order.
#include "regfit_c/regfit_c.h"

#include <cmath>

extern "C" int regfit_statistics(int npt, int npr, const double* y, const double* w, double s2,
                                 double sumw, double* stats)
{
    if (npt < 0)
        return REGFIT_BAD_ARGUMENT;
    if (npr <= 0)
        return REGFIT_NONPOSITIVE_NPR;
    if ((npt > 0 && !y) || !stats)
        return REGFIT_NULL_ARRAY;

    // ss as the reader sums it, observation by observation: (y * w) * y + ss.
    double ss = 0.0;
    for (int k = 0; k < npt; ++k)
        ss = (y[k] * (w ? w[k] : 1.0)) * y[k] + ss;

    // As the report prints them: (sumw - npr) * s2 stands for the residual
    // sum of squares, F is taken from SSreg itself, npr converted to double
    // where it meets one.
    double rss = (sumw - npr) * s2;
    double ssreg = ss - rss;
    stats[REGFIT_STAT_SS] = ss;
    stats[REGFIT_STAT_RSQ] = 1.0 - rss / ss;
    stats[REGFIT_STAT_REG_MS] = ssreg / npr;
    stats[REGFIT_STAT_F] = ssreg / (npr * s2);
    stats[REGFIT_STAT_RES_MS] = s2;
    stats[REGFIT_STAT_RES_STDEV] = std::sqrt(s2);
    return REGFIT_OK;
}
