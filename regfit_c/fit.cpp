// regfit_fit and regfit_fit_work: the flat arrays of a fit checked, given
// row pointers (and a row-major copy where they are column-major) in
// scratch from the heap or from the caller, handed to reg_fit, and its
// results diagnosed.
#include "regfit_c/regfit_c.h"

#include "datafile/diagnosis.h"
#include "regfit/regfit.h"
#include "regfit_c/checks.h"
#include "regfit_c/findings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace regfit_c_detail;

namespace {

// The arguments of one fit, as the caller gave them.
struct fit_args {
    int layout, npt, npr, nc;
    const double* x;
    int ldx;
    const double* y;
    const double* w;
    const double* c;
    int ldc;
    const double* d;
    double* par;
    double* a;
    int lda;
    double* resid;
    double* s2;
    double* sumw;
};

int check_lds(const fit_args& f)
{
    bool ok = valid_ld(f.layout, f.npt, f.npr, f.ldx) &&
              (f.nc == 0 || valid_ld(f.layout, f.nc, f.npr, f.ldc)) &&
              f.lda >= static_cast<std::int64_t>(f.npr) + f.nc;
    return ok ? REGFIT_OK : REGFIT_BAD_LEADING_DIMENSION;
}

// The extents of x, c and a within the address space.
bool extents_fit(const fit_args& f)
{
    std::size_t n = 0;
    return extent(f.layout, f.npt, f.npr, f.ldx, n) && extent(f.layout, f.nc, f.npr, f.ldc, n) &&
           extent(REGFIT_ROW_MAJOR, f.npr + f.nc, f.npr + f.nc, f.lda, n);
}

// The scratch: row pointers of x, a and c, row-major copies of x and c when
// they are column-major, unit weights when w is null.  False when an array
// or the scratch is beyond the address space.
bool plan_fit(const fit_args& f, scratch_plan& plan)
{
    plan = scratch_plan{0, 0, !extents_fit(f)};
    std::size_t npt = static_cast<std::size_t>(f.npt);
    std::size_t npr = static_cast<std::size_t>(f.npr);
    std::size_t nc = static_cast<std::size_t>(f.nc);
    if (f.layout == REGFIT_COL_MAJOR) {
        plan_add(plan, plan.doubles, npt, npr);
        plan_add(plan, plan.doubles, nc, npr);
    }
    if (!f.w)
        plan_add(plan, plan.doubles, npt);
    plan_add(plan, plan.pointers, npt);
    plan_add(plan, plan.pointers, npr + nc);
    plan_add(plan, plan.pointers, nc);
    return !plan.too_large && plan_bytes(plan) != 0;
}

int check_arrays(const fit_args& f)
{
    bool constraints = f.nc == 0 || (f.c && f.d);
    bool ok = f.x && f.y && constraints && f.par && f.a && f.resid && f.s2 && f.sumw;
    return ok ? REGFIT_OK : REGFIT_NULL_ARRAY;
}

// Row pointers of the rows x cols matrix m into rows[], over m itself when
// it is row-major, over a row-major copy in copy[] when it is not.  The
// copy goes row by row, each row gathered from the columns side by side:
// every column is read in order, one stream for each, and the rows are
// written in order.  On 1e6 x 10 that runs at the speed of the memory, as
// numpy's own copy of a Fortran-ordered array into C order does; tiles of
// rows and columns were slower on every shape measured (up to 1000
// columns).
void point_matrix(int layout, const double* m, int ld, int rows_n, int cols, double* copy,
                  double** rows)
{
    std::size_t width = static_cast<std::size_t>(cols);
    std::size_t step = static_cast<std::size_t>(ld);
    for (int i = 0; i < rows_n; ++i) {
        if (layout == REGFIT_ROW_MAJOR) {
            rows[i] = const_cast<double*>(m) + static_cast<std::size_t>(i) * step;
            continue;
        }
        const double* from = m + i;
        double* row = copy + static_cast<std::size_t>(i) * width;
        for (std::size_t j = 0; j < width; ++j)
            row[j] = from[j * step];
        rows[i] = row;
    }
}

// The scratch block of a fit, carved: the doubles (copies of x and c when
// they are column-major, unit weights when w is null), then the pointers.
struct fit_scratch {
    double *x_copy, *c_copy, *ones;
    double **x_rows, **a_rows, **c_rows;
};

fit_scratch carve(const fit_args& f, const scratch_plan& plan, char* block)
{
    std::size_t npt = static_cast<std::size_t>(f.npt);
    std::size_t npr = static_cast<std::size_t>(f.npr);
    bool copies = f.layout == REGFIT_COL_MAJOR;
    fit_scratch t;
    t.x_copy = reinterpret_cast<double*>(block);
    t.c_copy = t.x_copy + (copies ? npt * npr : 0);
    t.ones = t.c_copy + (copies ? static_cast<std::size_t>(f.nc) * npr : 0);
    t.x_rows = reinterpret_cast<double**>(block + plan.doubles * sizeof(double));
    t.a_rows = t.x_rows + npt;
    t.c_rows = t.a_rows + (f.npr + f.nc);
    return t;
}

// The checks of both forms, in the documented order, up to the arrays;
// plan <- the scratch of the fit.  Nothing is read or written.
int check_fit(const fit_args& f, scratch_plan& plan)
{
    if (!valid_layout(f.layout))
        return REGFIT_BAD_LAYOUT;
    if (int code = check_counts(true, f.npt, f.npr, f.nc))
        return code;
    if (int code = check_lds(f))
        return code;
    if (!plan_fit(f, plan))
        return REGFIT_TOO_LARGE;
    return check_arrays(f);
}

// The fit in the scratch block of the plan, which the checks have passed,
// and the code of its diagnosis.
int fit_in(const fit_args& f, const scratch_plan& plan, char* block)
{
    // Row pointers over the caller's arrays or their copies.
    fit_scratch t = carve(f, plan, block);
    point_matrix(f.layout, f.x, f.ldx, f.npt, f.npr, t.x_copy, t.x_rows);
    point_matrix(f.layout, f.c, f.ldc, f.nc, f.npr, t.c_copy, t.c_rows);
    point_rows(f.a, f.npr + f.nc, f.lda, t.a_rows);
    const double* w = f.w;
    if (!w) {
        for (int k = 0; k < f.npt; ++k)
            t.ones[k] = 1.0;
        w = t.ones;
    }

    // reg_fit overwrites its observations: the residuals go to resid, which
    // starts as a copy of y (or is y), and the values of the constraints go
    // to the tail of par.
    if (f.resid != f.y)
        std::memcpy(f.resid, f.y, static_cast<std::size_t>(f.npt) * sizeof(double));
    for (int q = 0; q < f.nc; ++q)
        f.par[f.npr + q] = f.d[q];
    int result = reg_fit(f.npt, f.npr, f.nc, const_cast<double*>(w), f.resid, t.x_rows, f.par,
                         t.a_rows, f.nc > 0 ? t.c_rows : nullptr, *f.s2, *f.sumw);

    // Whether the results are a fit, read from the caller's own arrays: the
    // observations, or where resid is y their residuals.
    fit_finding finding;
    diagnose_fit(f.npt, f.npr, f.nc, result, f.w, f.resid == f.y ? f.resid : f.y,
                 in_layout(f.layout, f.x, f.ldx), in_layout(f.layout, f.c, f.ldc), f.d, f.par,
                 fit_matrix{f.a, static_cast<std::size_t>(f.lda), 1}, *f.s2, *f.sumw, finding);
    return finding_code(finding);
}

// Whether reg_fit completed the factorization: it stops at the first pivot
// that is zero or NaN, which it leaves on the diagonal, and leaves none
// where it completes.
bool factored(const fit_matrix& a, int n)
{
    for (int k = 0; k < n; ++k) {
        double pivot = element(a, k, k);
        if (!(pivot < 0.0 || pivot > 0.0))
            return false;
    }
    return true;
}

} // namespace

extern "C" int regfit_fit(int layout, int npt, int npr, int nc, const double* x, int ldx,
                          const double* y, const double* w, const double* c, int ldc,
                          const double* d, double* par, double* a, int lda, double* resid,
                          double* s2, double* sumw)
{
    fit_args f = {layout, npt, npr, nc, x, ldx, y, w, c, ldc, d, par, a, lda, resid, s2, sumw};
    scratch_plan plan;
    if (int code = check_fit(f, plan))
        return code;
    char* block = static_cast<char*>(allocate(plan_bytes(plan)));
    if (!block)
        return REGFIT_NO_MEMORY;
    int result = fit_in(f, plan, block);
    std::free(block);
    return result;
}

extern "C" int regfit_fit_work(int layout, int npt, int npr, int nc, const double* x, int ldx,
                               const double* y, const double* w, const double* c, int ldc,
                               const double* d, double* par, double* a, int lda, double* resid,
                               double* s2, double* sumw, void* work, size_t* work_bytes)
{
    fit_args f = {layout, npt, npr, nc, x, ldx, y, w, c, ldc, d, par, a, lda, resid, s2, sumw};
    scratch_plan plan;
    if (int code = check_fit(f, plan))
        return code;
    if (!work_bytes)
        return REGFIT_NULL_ARRAY;
    std::size_t bytes = plan_bytes(plan);
    if (!work) {
        *work_bytes = bytes;
        return REGFIT_OK;
    }
    if (*work_bytes < bytes || reinterpret_cast<std::uintptr_t>(work) % 8 != 0)
        return REGFIT_BAD_ARGUMENT;
    return fit_in(f, plan, static_cast<char*>(work));
}

extern "C" int regfit_diagnose(int layout, int npt, int npr, int nc, const double* x, int ldx,
                               const double* y, const double* w, const double* c, int ldc,
                               const double* d, const double* par, const double* a, int lda,
                               double s2, double sumw, regfit_diagnosis* diagnosis)
{
    fit_args f = {layout, npt, npr, nc, x, ldx, y, w, c, ldc, d,
                  const_cast<double*>(par), const_cast<double*>(a), lda, nullptr, nullptr, nullptr};
    if (!valid_layout(layout))
        return REGFIT_BAD_LAYOUT;
    if (int code = check_counts(true, npt, npr, nc))
        return code;
    if (int code = check_lds(f))
        return code;
    if (!extents_fit(f))
        return REGFIT_TOO_LARGE;
    if (!x || !y || (nc > 0 && (!c || !d)) || !par || !a || !diagnosis)
        return REGFIT_NULL_ARRAY;

    fit_matrix factors{a, static_cast<std::size_t>(lda), 1};
    bool complete = factored(factors, npr + nc);
    fit_finding finding;
    diagnose_fit(npt, npr, nc, complete ? 0 : 1, w, y, in_layout(layout, x, ldx),
                 in_layout(layout, c, ldc), d, par, factors, s2, sumw, finding);
    *diagnosis = regfit_diagnosis{finding_code(finding), complete ? 1 : 0,
                                  argument_code(finding.argument), finding.row, finding.column,
                                  finding.value, finding.bound};
    return diagnosis->code;
}
