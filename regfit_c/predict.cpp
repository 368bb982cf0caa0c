// regfit_predict, regfit_covariance and regfit_fixed_parameters:
// reg_predict at regressor vectors (or its predicted values alone, summed
// as it sums them), for the covariance at the sums and differences of unit
// vectors, and at the unit vectors of both orders for the estimates that
// the constraints fix.
#include "regfit_c/regfit_c.h"

#include "datafile/diagnosis.h"
#include "regfit/regfit.h"
#include "regfit_c/checks.h"

#include <cstdlib>

using namespace regfit_c_detail;

namespace {

bool valid_kind(int kind)
{
    return kind == REGFIT_UNCONSTRAINED || kind == REGFIT_CONSTRAINED;
}

// The factors of one fit, and the order of reg_predict's block: npr for
// the variance without the constraints, npr + nc with them (the vector
// padded by zeros).
struct factors {
    int npr, nc, order;
    const double* par;
    double** a_rows;
    double s2;
};

// The scratch of a prediction: the row pointers of a, then one vector of
// the order.  False when a or the scratch is beyond the address space.
bool plan_factors(int npr, int nc, int lda, scratch_plan& plan)
{
    std::size_t n = 0;
    bool ok = extent(REGFIT_ROW_MAJOR, npr + nc, npr + nc, lda, n);
    plan = scratch_plan{0, 0, !ok};
    plan_add(plan, plan.doubles, static_cast<std::size_t>(npr) + static_cast<std::size_t>(nc));
    plan_add(plan, plan.pointers, static_cast<std::size_t>(npr) + static_cast<std::size_t>(nc));
    return !plan.too_large && plan_bytes(plan) != 0;
}

// The block of the plan, carved: the vector v of the order (its padding
// zero), and the row pointers of a.
char* take_factors(const scratch_plan& plan, factors& f, const double* a, int lda,
                   double*& v)
{
    char* block = static_cast<char*>(allocate(plan_bytes(plan)));
    if (!block)
        return nullptr;
    v = reinterpret_cast<double*>(block);
    f.a_rows = reinterpret_cast<double**>(block + plan.doubles * sizeof(double));
    point_rows(a, f.npr + f.nc, lda, f.a_rows);
    for (int i = 0; i < f.npr + f.nc; ++i)
        v[i] = 0.0;
    return block;
}

void predict_at(const factors& f, const double* v, double& yhat, double& var)
{
    reg_predict(f.order, const_cast<double*>(v), const_cast<double*>(f.par), f.a_rows, f.s2,
                yhat, var);
}

// The variance at e_i + sign * e_j (i != j), with v all zero on entry and
// on return.
double variance_of_pair(const factors& f, double* v, int i, int j, double sign)
{
    v[i] = 1.0;
    v[j] = sign;
    double yhat, var;
    predict_at(f, v, yhat, var);
    v[i] = 0.0;
    v[j] = 0.0;
    return var;
}

// reg_predict's yhat at rows first..first+R-1 of x (padded by order - npr
// zeros) into yhat[0..R-1], without the variances.  Each value is the same
// sum as reg_predict's: from 0, par[j]*x[j] + yhat for j = 0, 1, ... in
// turn, each product and each sum rounded to double, never fused.  The R
// rows are independent, so their sums run side by side in registers while
// the columns pass; the order within each row is unchanged.  Element
// (i, j) is x[i*row_step + j*col_step].
template <std::size_t R>
void values_of_rows(const double* x, std::size_t row_step, std::size_t col_step, int first,
                    int npr, int order, const double* par, double* yhat)
{
    double v[R];
    for (std::size_t r = 0; r < R; ++r)
        v[r] = 0.0;
    const double* rows = x + static_cast<std::size_t>(first) * row_step;
    for (int j = 0; j < npr; ++j) {
        const double* e = rows + static_cast<std::size_t>(j) * col_step;
        double b = par[j];
        for (std::size_t r = 0; r < R; ++r)
            v[r] = b * e[r * row_step] + v[r];
    }
    // The padding: the multipliers times zeros, as reg_predict adds them.
    for (int j = npr; j < order; ++j) {
        double b = par[j];
        for (std::size_t r = 0; r < R; ++r)
            v[r] = b * 0.0 + v[r];
    }
    for (std::size_t r = 0; r < R; ++r)
        yhat[r] = v[r];
}

// The values at the m rows of x, four rows at a time (the speed of the
// memory on 1e6 x 10), the rest one at a time.
void values(int layout, int m, const double* x, int ldx, int npr, int order, const double* par,
            double* yhat)
{
    std::size_t ld = static_cast<std::size_t>(ldx);
    std::size_t row_step = layout == REGFIT_ROW_MAJOR ? ld : 1;
    std::size_t col_step = layout == REGFIT_ROW_MAJOR ? 1 : ld;
    int i = 0;
    for (; i + 4 <= m; i += 4)
        values_of_rows<4>(x, row_step, col_step, i, npr, order, par, yhat + i);
    for (; i < m; ++i)
        values_of_rows<1>(x, row_step, col_step, i, npr, order, par, yhat + i);
}

} // namespace

extern "C" int regfit_predict(int layout, int m, int npr, int nc, int kind, const double* x,
                              int ldx, const double* par, const double* a, int lda, double s2,
                              double* yhat, double* var)
{
    // Checks, in the documented order.
    if (!valid_layout(layout))
        return REGFIT_BAD_LAYOUT;
    if (m < 0 || !valid_kind(kind))
        return REGFIT_BAD_ARGUMENT;
    if (int code = check_counts(false, 0, npr, nc))
        return code;
    if (!valid_ld(layout, m, npr, ldx) || lda < static_cast<std::int64_t>(npr) + nc)
        return REGFIT_BAD_LEADING_DIMENSION;
    std::size_t n = 0;
    scratch_plan plan;
    if (!extent(layout, m, npr, ldx, n) || !plan_factors(npr, nc, lda, plan))
        return REGFIT_TOO_LARGE;
    if ((m > 0 && (!x || !yhat)) || !par || !a)
        return REGFIT_NULL_ARRAY;
    if (m == 0)
        return REGFIT_OK;

    factors f = {npr, nc, kind == REGFIT_CONSTRAINED ? npr + nc : npr, par, nullptr, s2};
    if (!var) {
        values(layout, m, x, ldx, npr, f.order, par, yhat);
        return REGFIT_OK;
    }
    double* v;
    char* block = take_factors(plan, f, a, lda, v);
    if (!block)
        return REGFIT_NO_MEMORY;

    // A row-major row without padding is the vector itself; any other is
    // copied into v, whose padding stays zero.
    bool in_place = layout == REGFIT_ROW_MAJOR && f.order == npr;
    for (int i = 0; i < m; ++i) {
        const double* row = element(layout, x, ldx, i, 0);
        if (!in_place) {
            for (int j = 0; j < npr; ++j)
                v[j] = *element(layout, x, ldx, i, j);
            row = v;
        }
        predict_at(f, row, yhat[i], var[i]);
    }
    std::free(block);
    return REGFIT_OK;
}

extern "C" int regfit_covariance(int npr, int nc, int kind, const double* par, const double* a,
                                 int lda, double s2, double* cov, int ldcov)
{
    // Checks, in the documented order.
    if (!valid_kind(kind))
        return REGFIT_BAD_ARGUMENT;
    if (int code = check_counts(false, 0, npr, nc))
        return code;
    if (lda < static_cast<std::int64_t>(npr) + nc || !valid_ld(REGFIT_ROW_MAJOR, npr, npr, ldcov))
        return REGFIT_BAD_LEADING_DIMENSION;
    std::size_t n = 0;
    scratch_plan plan;
    if (!extent(REGFIT_ROW_MAJOR, npr, npr, ldcov, n) || !plan_factors(npr, nc, lda, plan))
        return REGFIT_TOO_LARGE;
    if (!par || !a || !cov)
        return REGFIT_NULL_ARRAY;

    factors f = {npr, nc, kind == REGFIT_CONSTRAINED ? npr + nc : npr, par, nullptr, s2};
    double* v;
    char* block = take_factors(plan, f, a, lda, v);
    if (!block)
        return REGFIT_NO_MEMORY;

    // The diagonal: the variance at e_j, as fitreport predicts it.  Off it:
    // (v(e_i + e_j) - v(e_i - e_j)) / 4, the same for (i, j) and (j, i).
    std::size_t ld = static_cast<std::size_t>(ldcov);
    for (int j = 0; j < npr; ++j) {
        std::size_t jj = static_cast<std::size_t>(j);
        double yhat;
        v[j] = 1.0;
        predict_at(f, v, yhat, cov[jj * ld + jj]);
        v[j] = 0.0;
        for (int i = 0; i < j; ++i) {
            std::size_t ii = static_cast<std::size_t>(i);
            double sum = variance_of_pair(f, v, i, j, 1.0);
            double difference = variance_of_pair(f, v, i, j, -1.0);
            double c = (sum - difference) / 4;
            cov[ii * ld + jj] = c;
            cov[jj * ld + ii] = c;
        }
    }
    std::free(block);
    return REGFIT_OK;
}

extern "C" int regfit_fixed_parameters(int npr, int nc, const double* par, const double* a,
                                       int lda, int* fixed)
{
    // Checks, in the documented order.
    if (int code = check_counts(false, 0, npr, nc))
        return code;
    if (lda < static_cast<std::int64_t>(npr) + nc)
        return REGFIT_BAD_LEADING_DIMENSION;
    scratch_plan plan;
    if (!plan_factors(npr, nc, lda, plan))
        return REGFIT_TOO_LARGE;
    if (!par || !a || !fixed)
        return REGFIT_NULL_ARRAY;

    factors f = {npr, nc, npr, par, nullptr, 1.0};
    double* v;
    char* block = take_factors(plan, f, a, lda, v);
    if (!block)
        return REGFIT_NO_MEMORY;
    for (int j = 0; j < npr; ++j) {
        double yhat, unconstrained, constrained;
        v[j] = 1.0;
        f.order = npr;
        predict_at(f, v, yhat, unconstrained);
        f.order = npr + nc;
        predict_at(f, v, yhat, constrained);
        v[j] = 0.0;
        fixed[j] = nc > 0 && fixed_by_constraints(constrained, unconstrained, npr + nc) ? 1 : 0;
    }
    std::free(block);
    return REGFIT_OK;
}
