// The statistics of a fit as the C interface gives them: the array indexed
// by REGFIT_STAT_*.  Internal to libregfit_c.
#ifndef REGFIT_C_STATISTICS_ARRAY_H
#define REGFIT_C_STATISTICS_ARRAY_H

#include "datafile/figures.h"
#include "regfit_c/regfit_c.h"

namespace regfit_c_detail {

// stats[0..REGFIT_NSTATS-1] <- the figures of st.
inline void put_statistics(const statistics& st, double* stats)
{
    stats[REGFIT_STAT_SS] = st.ss;
    stats[REGFIT_STAT_RSQ] = st.r_sq;
    stats[REGFIT_STAT_REG_MS] = st.reg_ms;
    stats[REGFIT_STAT_F] = st.f;
    stats[REGFIT_STAT_RES_MS] = st.res_ms;
    stats[REGFIT_STAT_RES_STDEV] = st.res_stdev;
}

}  // namespace regfit_c_detail

#endif
