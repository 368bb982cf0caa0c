// The diagnosis of a fit as the C interface gives it: the findings of
// datafile/diagnosis.h as result codes and as a regfit_diagnosis, and the
// caller's flat arrays as the matrices the diagnosis reads.  Internal to
// libregfit_c.
#ifndef REGFIT_C_FINDINGS_H
#define REGFIT_C_FINDINGS_H

#include "datafile/diagnosis.h"
#include "regfit_c/regfit_c.h"

#include <cstddef>

namespace regfit_c_detail {

// A matrix of the caller's in its layout, with leading dimension ld.
inline fit_matrix in_layout(int layout, const double* m, int ld)
{
    std::size_t step = static_cast<std::size_t>(ld);
    return layout == REGFIT_ROW_MAJOR ? fit_matrix{m, step, 1} : fit_matrix{m, 1, step};
}

// The result code of a finding.
inline int finding_code(const fit_finding& f)
{
    switch (f.kind) {
    case finding_not_finite: return REGFIT_NOT_FINITE;
    case finding_zero_pivot: return REGFIT_SINGULAR;
    case finding_dependent_column: return REGFIT_DEPENDENT_COLUMN;
    case finding_dependent_constraint: return REGFIT_DEPENDENT_CONSTRAINT;
    case finding_constraint_not_met: return REGFIT_CONSTRAINT_NOT_MET;
    case finding_overflow: return REGFIT_ARITHMETIC_OVERFLOW;
    default: return REGFIT_OK;
    }
}

// The array of a value that is not finite, as REGFIT_ARG_*.
inline int argument_code(int argument)
{
    switch (argument) {
    case argument_x: return REGFIT_ARG_X;
    case argument_y: return REGFIT_ARG_Y;
    case argument_w: return REGFIT_ARG_W;
    case argument_c: return REGFIT_ARG_C;
    case argument_d: return REGFIT_ARG_D;
    default: return 0;
    }
}

} // namespace regfit_c_detail

#endif
