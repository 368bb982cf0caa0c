// regfit_statistics: the figures of fitreport's statistics lines, by the
// program's own code for them (datafile/figures.h).
#include "regfit_c/regfit_c.h"

#include "datafile/figures.h"

extern "C" int regfit_statistics(int npt, int npr, const double* y, const double* w, double s2,
                                 double sumw, double* stats)
{
    if (npt < 0)
        return REGFIT_BAD_ARGUMENT;
    if (npr <= 0)
        return REGFIT_NONPOSITIVE_NPR;
    if ((npt > 0 && !y) || !stats)
        return REGFIT_NULL_ARRAY;

    // ss as the reader sums it, observation by observation.
    double ss = 0.0;
    for (int k = 0; k < npt; ++k)
        ss = add_square(ss, y[k], w ? w[k] : 1.0);

    // The report's own figures.
    statistics st = statistics_of(ss, s2, sumw, npr);
    stats[REGFIT_STAT_SS] = st.ss;
    stats[REGFIT_STAT_RSQ] = st.r_sq;
    stats[REGFIT_STAT_REG_MS] = st.reg_ms;
    stats[REGFIT_STAT_F] = st.f;
    stats[REGFIT_STAT_RES_MS] = st.res_ms;
    stats[REGFIT_STAT_RES_STDEV] = st.res_stdev;
    return REGFIT_OK;
}
