// regfit_acc_solve, _add_residuals and _finish: the fit from an
// accumulator's sums by reg_fit's own steps, the residual pass, and s2.
#include "regfit_c/regfit_c.h"

#include "datafile/diagnosis.h"
#include "datafile/figures.h"
#include "regfit/engine/gram.h"
#include "regfit/engine/solve.h"
#include "regfit_c/accumulate_exact.h"
#include "regfit_c/accumulate_pieces.h"
#include "regfit_c/accumulator.h"
#include "regfit_c/checks.h"
#include "regfit_c/findings.h"
#include "regfit_c/statistics_array.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace regfit_c_detail;

namespace {

// The first value of the data that is not finite, as the diagnosis orders
// them, with its row as an int where it has one (the diagnosis's own row
// is int; the accumulator's is written over it).
fit_finding data_finding(const regfit_accumulator* acc)
{
    // A kept observation gives way to any kept weight or regressor, even one in a later row: with
    // a NaN weight in row 9 and a NaN y in row 2, the finding is the weight. A row of -1 in both
    // means the data held no such value.
    const row_finding& f = acc->first_xw.row >= 0 ? acc->first_xw : acc->first_y;
    if (f.row < 0)
        return fit_finding{finding_none, argument_none, -1, -1, 0.0, 0.0};
    int argument = f.argument == REGFIT_ARG_X ? argument_x
                   : f.argument == REGFIT_ARG_W ? argument_w
                                                 : argument_y;
    return fit_finding{finding_not_finite, argument, 0, f.column, f.value, 0.0};
}

// Whether ldlt_factor completed: it leaves no zero or NaN pivot where it
// does.
bool complete(double** a, int n)
{
    // Both comparisons are false for zero and for NaN, so either one ends the scan; an infinite
    // pivot passes.
    for (int k = 0; k < n; ++k)
        if (!(a[k][k] < 0.0 || a[k][k] > 0.0))
            return false;
    return true;
}

// Returns the first code that applies, scalars before the arrays c, d, par and a, and writes
// nothing but plan. On REGFIT_OK, plan holds the counts for the one scratch block of
// regfit_acc_solve.
int check_solve(const regfit_accumulator* acc, int layout, int nc, const double* c, int ldc,
                const double* d, const double* par, const double* a, int lda,
                scratch_plan& plan)
{
    if (!acc)
        return REGFIT_NULL_ARRAY;
    if (!valid_layout(layout))
        return REGFIT_BAD_LAYOUT;
    int npr = acc->npr;
    if (nc < 0)
        return REGFIT_NEGATIVE_NC;
    if (acc->rows < npr)
        return REGFIT_TOO_FEW_OBSERVATIONS;
    if (nc > npr)
        return REGFIT_TOO_MANY_CONSTRAINTS;
    // With nc 0 neither ldc nor c is looked at, so a caller without constraints may pass 0 and
    // null. The order npr + nc is summed in 64 bits so that it cannot overflow an int.
    if ((nc > 0 && !valid_ld(layout, nc, npr, ldc)) ||
        lda < static_cast<std::int64_t>(npr) + nc)
        return REGFIT_BAD_LEADING_DIMENSION;
    std::size_t n = 0;
    plan = scratch_plan{0, 0, false};
    // Just the true or false of extent matters here, n is not used further. The matrix a is
    // row-major whatever the layout of c.
    if (!extent(layout, nc, npr, ldc, n) || !extent(REGFIT_ROW_MAJOR, npr + nc, npr + nc, lda, n))
        return REGFIT_TOO_LARGE;
    std::size_t rows = static_cast<std::size_t>(npr) + static_cast<std::size_t>(nc);
    // For npr 3 and nc 1 the plan is 3 doubles for the copy of C, then 4 row pointers into a and 1
    // into the copy.
    plan_add(plan, plan.doubles, static_cast<std::size_t>(nc), static_cast<std::size_t>(npr));
    plan_add(plan, plan.pointers, rows);
    plan_add(plan, plan.pointers, static_cast<std::size_t>(nc));
    if (plan.too_large || plan_bytes(plan) == 0)
        return REGFIT_TOO_LARGE;
    if ((nc > 0 && (!c || !d)) || !par || !a)
        return REGFIT_NULL_ARRAY;
    return REGFIT_OK;
}

}  // namespace

extern "C" int regfit_acc_solve(const regfit_accumulator* acc, int layout, int nc,
                                const double* c, int ldc, const double* d, double* par,
                                double* a, int lda, regfit_diagnosis* diagnosis)
{
    scratch_plan plan;
    if (int code = check_solve(acc, layout, nc, c, ldc, d, par, a, lda, plan))
        return code;
    char* block = static_cast<char*>(allocate(plan_bytes(plan)));
    if (!block)
        return REGFIT_NO_MEMORY;
    int npr = acc->npr, n = npr + nc;
    std::size_t width = static_cast<std::size_t>(npr);
    double* c_copy = reinterpret_cast<double*>(block);
    double** a_rows = reinterpret_cast<double**>(block + plan.doubles * sizeof(double));
    double** c_rows = a_rows + n;
    // These rows point into the caller's a, so the system is built and factored in place there; C
    // alone is copied.
    point_rows(a, n, lda, a_rows);
    for (int q = 0; q < nc; ++q) {
        double* row = c_copy + static_cast<std::size_t>(q) * width;
        // The copy is row by row in either layout, so that border can take plain row pointers.
        // Column-major with ldc 2, element (1, 2) is read from c[5] and lands in row[2] of the
        // second row.
        for (int j = 0; j < npr; ++j)
            row[j] = *element(layout, c, ldc, q, j);
        c_rows[q] = row;
    }

    // reg_fit's steps from the normal equations on: X'WX and X'Wy from the
    // sums, mirrored, bordered with C and d, factored and solved.
    if (acc->exact) {
        exact_normal_equations(acc->exact, npr, par, a_rows);
    } else {
        // The sums are copied out, not moved, so the accumulator can take more rows and be solved
        // again.
        for (int i = 0; i < npr; ++i) {
            par[i] = acc->xty[i];
            for (int j = 0; j <= i; ++j)
                a_rows[i][j] = acc->lower_rows[i][j];
        }
    }
    // Up to here just the lower triangle of the npr x npr block is filled.
    gram_mirror(npr, a_rows);
    // The right-hand side grows to npr + nc values, so par must have room for that many.
    for (int q = 0; q < nc; ++q)
        par[npr + q] = d[q];
    border(npr, nc, c_rows, a_rows);
    int result = solve_bordered(npr, nc, par, a_rows);

    fit_matrix factors{a, static_cast<std::size_t>(lda), 1};
    fit_finding finding;
    diagnose_sums(npr, nc, result, data_finding(acc), !acc->negative_weight,
                  in_layout(layout, c, ldc), d, par, factors, finding);
    int code = finding_code(finding);
    // The diagnosis is optional; the code is returned either way. For a value that is not finite,
    // the row is picked by the same rule as in data_finding, so that it belongs to the value
    // named.
    if (diagnosis) {
        std::int64_t row = finding.row;
        if (finding.kind == finding_not_finite &&
            (finding.argument == argument_x || finding.argument == argument_y ||
             finding.argument == argument_w))
            row = acc->first_xw.row >= 0 ? acc->first_xw.row : acc->first_y.row;
        *diagnosis = regfit_diagnosis{code, complete(a_rows, n) ? 1 : 0,
                                      argument_code(finding.argument), row, finding.column,
                                      finding.value, finding.bound};
    }
    // Freed after complete has read the pivots through a_rows, which lie in this block.
    std::free(block);
    return code;
}

extern "C" int regfit_acc_add_residuals(regfit_accumulator* acc, int64_t first_row, int layout,
                                        int m, const double* x, int ldx, const double* y,
                                        const double* w, const double* par, double centre,
                                        double* resid)
{
    chunk ch = {first_row, layout, m, x, ldx, y, w};
    // The null test in the argument keeps residual_rows from being read before check_chunk can
    // reject a null acc. The residual pass counts its own rows, so ordered sums take its chunks
    // from row 0 again.
    if (int code = check_chunk(acc, ch, acc ? acc->residual_rows : 0))
        return code;
    if (!par)
        return REGFIT_NULL_ARRAY;

    int npr = acc->npr;
    // With piece_rows 512, a chunk of 1200 rows goes in pieces of 512, 512 and 176.
    for (int k0 = 0; k0 < m; k0 += acc->piece_rows) {
        piece p = point_piece(acc, ch, k0);
        // The residuals where the caller wants them, or in the scratch.
        double* r = resid ? resid + k0 : acc->piece_resid;
        // residual_sums turns r from observations into residuals in place, so r must start as a
        // copy of y; where resid is y itself there is nothing to copy.
        if (r != p.y)
            std::memcpy(r, p.y, static_cast<std::size_t>(p.rows) * sizeof(double));
        if (acc->exact) {
            exact_residual_piece(acc->exact, npr, p, par, centre, r);
            continue;
        }
        double* t = acc->totals;
        // This loop comes before residual_sums because r may be the same storage as p.y, and e
        // needs the observations, not the residuals.
        for (int k = 0; k < p.rows; ++k) {
            double e = p.y[k] - centre;
            t[REGFIT_TOTAL_CTSS] = (p.w[k] * e) * e + t[REGFIT_TOTAL_CTSS];
        }
        residual_sums(p.rows, npr, p.w, r, p.x, par, t[REGFIT_TOTAL_RSS],
                      t[REGFIT_TOTAL_RES_SUMW]);
    }
    // Counted once the whole chunk is in: the next chunk is checked against this count, and
    // regfit_acc_finish compares it with the rows of the first pass.
    acc->residual_rows += m;
    return REGFIT_OK;
}

extern "C" int regfit_acc_finish(const regfit_accumulator* acc, int nc, double* s2,
                                 double* sumw, double* stats)
{
    if (!acc)
        return REGFIT_NULL_ARRAY;
    if (nc < 0)
        return REGFIT_NEGATIVE_NC;
    if (nc > acc->npr)
        return REGFIT_TOO_MANY_CONSTRAINTS;
    if (!s2 || !sumw)
        return REGFIT_NULL_ARRAY;
    double t[REGFIT_NTOTALS];
    regfit_acc_totals(acc, t);
    double first = t[REGFIT_TOTAL_SUMW], second = t[REGFIT_TOTAL_RES_SUMW];
    // The weight sums of the two passes must be equal without tolerance, which catches a second
    // pass given other weights. NaN never equals itself, so two NaN sums are accepted by a test of
    // their own.
    bool same_weights = first == second || (std::isnan(first) && std::isnan(second));
    // Tested before the outputs are written, so a mismatch leaves s2, sumw and stats as they were.
    if (acc->rows != acc->residual_rows || !same_weights)
        return REGFIT_MISMATCH;

    *sumw = second;
    *s2 = residual_mean_square(t[REGFIT_TOTAL_RSS], second, acc->npr, nc);
    // Reads s2 and sumw back, so both must be set first.
    if (stats)
        put_statistics(statistics_of(t[REGFIT_TOTAL_SS], *s2, *sumw, acc->npr), stats);
    return REGFIT_OK;
}
