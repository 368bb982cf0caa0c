// regfit_predict and regfit_covariance: reg_predict at regressor vectors
// (or its predicted values alone, summed as it sums them) and, for the
// covariance, at the sums and differences of unit vectors.
#include "regfit_c/regfit_c.h"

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

// The rows of x in blocks of this many, whose sums stay in yhat, in the
// cache, while the columns pass.
constexpr int value_block = 256;

// yhat[i] <- reg_predict's yhat at row i of x (padded by order - npr zeros)
// for the rows of one block, without the variances.  Each value is the same
// sum as reg_predict's (from 0, par[j]*x[j] + yhat for j = 0, 1, ... in
// turn, each product and sum rounded to double, never fused), taken across
// the rows of the block column by column: the order within each row is
// unchanged, and the rows are independent, so the columns' loops run over
// adjacent values (column-major) or from one cache-resident block of rows.
void values_of_block(int layout, const double* x, int ldx, int first, int rows, int npr,
                     int order, const double* par, double* yhat)
{
    for (int i = 0; i < rows; ++i)
        yhat[i] = 0.0;
    std::size_t step = static_cast<std::size_t>(ldx);
    const double* block = element(layout, x, ldx, first, 0);
    for (int j = 0; j < npr; ++j) {
        double b = par[j];
        std::size_t jj = static_cast<std::size_t>(j);
        if (layout == REGFIT_COL_MAJOR) {
            const double* column = block + jj * step;
            for (int i = 0; i < rows; ++i)
                yhat[i] = b * column[i] + yhat[i];
        } else {
            for (int i = 0; i < rows; ++i)
                yhat[i] = b * block[static_cast<std::size_t>(i) * step + jj] + yhat[i];
        }
    }
    // The padding: the multipliers times zeros, as reg_predict adds them.
    for (int j = npr; j < order; ++j) {
        double b = par[j];
        for (int i = 0; i < rows; ++i)
            yhat[i] = b * 0.0 + yhat[i];
    }
}

void values(int layout, int m, const double* x, int ldx, int npr, int order, const double* par,
            double* yhat)
{
    for (int first = 0; first < m; first += value_block) {
        int rows = m - first < value_block ? m - first : value_block;
        values_of_block(layout, x, ldx, first, rows, npr, order, par, yhat + first);
    }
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
