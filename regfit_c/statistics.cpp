// regfit_statistics: the figures of fitreport's statistics lines, by the
// program's own code for them (datafile/figures.h).
#include "regfit_c/regfit_c.h"

#include "datafile/figures.h"
#include "regfit_c/statistics_array.h"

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
    regfit_c_detail::put_statistics(statistics_of(ss, s2, sumw, npr), stats);
    return REGFIT_OK;
}
