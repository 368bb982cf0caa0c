// What the functions of the C interface check before they touch an array:
// layouts, counts, leading dimensions, extents and scratch sizes within the
// address space, computed without overflow.  Internal to libregfit_c.
#ifndef REGFIT_C_CHECKS_H
#define REGFIT_C_CHECKS_H

#include "regfit_c/regfit_c.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace regfit_c_detail {

inline bool valid_layout(int layout)
{
    return layout == REGFIT_ROW_MAJOR || layout == REGFIT_COL_MAJOR;
}

// The counts as reg_fit checks them, in its order: REGFIT_OK or the code.
// Without npt (has_npt false) the test of npt < npr is left out.
inline int check_counts(bool has_npt, int npt, int npr, int nc)
{
    if (nc < 0)
        return REGFIT_NEGATIVE_NC;
    if (npr <= 0)
        return REGFIT_NONPOSITIVE_NPR;
    if (has_npt && npt < npr)
        return REGFIT_TOO_FEW_OBSERVATIONS;
    if (nc > npr)
        return REGFIT_TOO_MANY_CONSTRAINTS;
    return REGFIT_OK;
}

// Whether ld is a leading dimension of a rows x cols matrix (rows, cols >= 0)
// in the layout: at least the length of a row (row-major) or of a column
// (column-major), and at least 1.
inline bool valid_ld(int layout, int rows, int cols, int ld)
{
    int least = layout == REGFIT_ROW_MAJOR ? cols : rows;
    return ld >= least && ld >= 1;
}

// The most doubles one array may hold: a difference of pointers into it
// must be representable.
constexpr std::size_t max_doubles = static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(double);

// n <- the elements from the first to the last of a rows x cols matrix with
// leading dimension ld in the layout (0 for an empty one); false where they
// are more than max_doubles.
inline bool extent(int layout, int rows, int cols, int ld, std::size_t& n)
{
    n = 0;
    if (rows <= 0 || cols <= 0)
        return true;
    std::size_t lines = static_cast<std::size_t>(layout == REGFIT_ROW_MAJOR ? rows : cols) - 1;
    std::size_t length = static_cast<std::size_t>(layout == REGFIT_ROW_MAJOR ? cols : rows);
    std::size_t step = static_cast<std::size_t>(ld);
    if (lines > (max_doubles - length) / step)
        return false;
    n = lines * step + length;
    return true;
}

// The scratch storage of one call, as one block: doubles first, then
// pointers, whose alignment is no stricter than a double's.  Counts are
// added as the call's plan is made; too_large stays set once a sum passes
// what can be addressed.
struct scratch_plan {
    std::size_t doubles;
    std::size_t pointers;
    bool too_large;
};

// plan <- plan plus a * b elements of the kind (a, b >= 0).
inline void plan_add(scratch_plan& plan, std::size_t& kind, std::size_t a, std::size_t b = 1)
{
    const std::size_t limit = max_doubles;
    if (plan.too_large || (b != 0 && a > limit / b) || a * b > limit - kind) {
        plan.too_large = true;
        return;
    }
    kind += a * b;
}

// The bytes of the whole block; 0 when the plan is too large.
inline std::size_t plan_bytes(const scratch_plan& plan)
{
    if (plan.too_large || plan.doubles + plan.pointers > max_doubles)
        return 0;
    return plan.doubles * sizeof(double) + plan.pointers * sizeof(double*);
}

// The storage of every allocation of the interface.  A test build routes
// it through a function of the test's, which can refuse any one request;
// the library itself calls malloc, and keeps no state.
#if defined(REGFIT_C_TESTING)
void* allocate(std::size_t bytes);
#else
inline void* allocate(std::size_t bytes)
{
    return std::malloc(bytes);
}
#endif

// The row pointers of an N x N matrix stored row by row with leading
// dimension lda, into rows[0..n-1].
inline void point_rows(const double* m, int n, int lda, double** rows)
{
    for (int i = 0; i < n; ++i)
        rows[i] = const_cast<double*>(m) + static_cast<std::size_t>(i) * static_cast<std::size_t>(lda);
}

// Element (i, j) of a matrix in the layout with leading dimension ld.
inline const double* element(int layout, const double* m, int ld, int i, int j)
{
    std::size_t step = static_cast<std::size_t>(ld);
    return layout == REGFIT_ROW_MAJOR
               ? m + static_cast<std::size_t>(i) * step + static_cast<std::size_t>(j)
               : m + static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * step;
}

} // namespace regfit_c_detail

#endif
