// predict_batch against reg_predict row for row: the same bits for every row, on orders below and above the unrolled ones, with and without constraints, for any number of rows, NaNs and infinities among their values.
#include "regfit/engine/predict_batch.h"
#include "regfit/regfit.h"
#include "tools/problems.h"
#include "tools/random_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

const double inf = std::numeric_limits<double>::infinity();

// A fitted problem: npt random rows of npr values, the first a column of
// ones, and nc constraints that tie each parameter to the next, fitted by
// reg_fit, whose factors and estimates the predictions use.
struct fitted {
    problem p;
    int result;
};

fitted fit_random(int npt, int npr, int nc, std::uint64_t seed)
{
    fitted f{sized_problem(npt, npr, nc), 0};
    problem& p = f.p;
    std::uint64_t s = seed;
    for (int k = 0; k < npt; ++k) {
        p.w[static_cast<std::size_t>(k)] = random_between(s, 0.5, 2.0);
        p.y[static_cast<std::size_t>(k)] = random_between(s, -50.0, 50.0);
        for (int j = 0; j < npr; ++j)
            p.x.at(k, j) = j == 0 ? 1.0 : random_between(s, -100.0, 100.0);
    }
    for (int q = 0; q < nc; ++q) {
        p.c.at(q, q) = 1.0;
        if (q + 1 < npr)
            p.c.at(q, q + 1) = -2.0;
        p.par[static_cast<std::size_t>(npr + q)] = random_between(s, -1.0, 1.0);
    }
    f.result = fit_with(reg_fit, p);
    return f;
}

// rows rows of order n to predict: random ones, some with a NaN, an
// infinity, a zero of either sign or a huge or tiny value in one place.
row_matrix rows_to_predict(int rows, int n, std::uint64_t seed)
{
    const double odd[] = {std::nan(""), inf, -inf, 0.0, -0.0, 1e300, -1e-310, 1e-300};
    row_matrix x = make_matrix(rows, n);
    std::uint64_t s = seed;
    for (int k = 0; k < rows; ++k) {
        for (int j = 0; j < n; ++j)
            x.at(k, j) = random_between(s, -100.0, 100.0);
        if (n > 0 && random_below(s, 3) == 0)
            x.at(k, static_cast<int>(random_below(s, static_cast<std::uint64_t>(n)))) =
                odd[random_below(s, sizeof odd / sizeof odd[0])];
    }
    return x;
}

// predict_batch of the rows, with scratch one double past an aligned
// start, against reg_predict of each; the inputs keep every bit.  Returns
// how many variances came out finite.
int expect_batch_is_reg_predict(int n, row_matrix x, problem& p, double s2)
{
    std::vector<double> x0 = x.data, par0 = p.par, a0 = p.a.data;
    std::size_t rows = static_cast<std::size_t>(x.rows);
    std::vector<double> yhat(rows + 1, canary()), var(rows + 1, canary());
    std::vector<double> work(predict_batch_work(n) + 1, canary());
    predict_batch(n, x.rows, x.p(), p.par.data(), p.a.p(), s2, yhat.data(), var.data(),
                  work.data() + 1);
    EXPECT_EQ(bits(yhat[rows]), bits(canary())) << "written past the rows";
    EXPECT_EQ(bits(var[rows]), bits(canary())) << "written past the rows";
    EXPECT_EQ(bits(x.data), bits(x0));
    EXPECT_EQ(bits(p.par), bits(par0));
    EXPECT_EQ(bits(p.a.data), bits(a0));
    int finite = 0;
    for (int k = 0; k < x.rows; ++k) {
        std::vector<double> row(x.data.begin() + static_cast<std::ptrdiff_t>(k) * n,
                                x.data.begin() + static_cast<std::ptrdiff_t>(k + 1) * n);
        double want_yhat, want_var;
        reg_predict(n, row.data(), p.par.data(), p.a.p(), s2, want_yhat, want_var);
        std::size_t i = static_cast<std::size_t>(k);
        EXPECT_TRUE(same(yhat[i], want_yhat))
            << "row " << k << " of " << x.rows << ", order " << n << ": fitted value " << yhat[i]
            << " against " << want_yhat;
        EXPECT_TRUE(same(var[i], want_var))
            << "row " << k << " of " << x.rows << ", order " << n << ": variance " << var[i]
            << " against " << want_var;
        finite += std::isfinite(want_var);
    }
    return finite;
}

struct shape {
    int npt, npr, nc;
};

TEST(PredictBatch, GivesTheBitsOfRegPredictRowForRow)
{
    // Orders of the straight small solves (1 to 16) and of the loops above
    // them (17 on), with and without constraints; fewer observations than
    // a batch; numbers of rows that fill no batch, one, or some and a part.
    const shape shapes[] = {{5, 1, 0},  {6, 2, 1},   {7, 3, 0},   {30, 10, 2}, {40, 10, 0},
                            {60, 16, 3}, {60, 16, 0}, {70, 17, 0}, {70, 17, 4}, {90, 24, 2},
                            {120, 40, 5}};
    const int row_counts[] = {0, 1, 5, 7, 8, 9, 16, 23, 64, 101};
    for (const shape& sh : shapes) {
        fitted f = fit_random(sh.npt, sh.npr, sh.nc, static_cast<std::uint64_t>(sh.npr * 100 + sh.nc));
        ASSERT_EQ(f.result, 0) << sh.npt << ' ' << sh.npr << ' ' << sh.nc;
        for (int rows : row_counts) {
            SCOPED_TRACE(testing::Message() << "npt " << sh.npt << ", npr " << sh.npr << ", nc "
                                            << sh.nc << ", " << rows << " rows");
            // The report's order, npr; rows of the design itself, as the
            // report predicts them, where there are enough.
            row_matrix x = rows_to_predict(rows, sh.npr, static_cast<std::uint64_t>(rows));
            for (int k = 0; k < rows && rows <= sh.npt; ++k) {
                for (int j = 0; j < sh.npr; ++j)
                    x.at(k, j) = f.p.x.at(k, j);
            }
            int finite = expect_batch_is_reg_predict(sh.npr, x, f.p, f.p.s2);
            // Random rows with odd values, which must not all be NaN.
            row_matrix odd = rows_to_predict(rows, sh.npr, static_cast<std::uint64_t>(rows + 7));
            finite += expect_batch_is_reg_predict(sh.npr, odd, f.p, f.p.s2);
            if (rows >= 5) {
                EXPECT_GT(finite, rows / 2) << "the rows compared are mostly not finite";
            }
            // The whole bordered order, as reg_predict also takes it.
            int n = sh.npr + sh.nc;
            expect_batch_is_reg_predict(n, rows_to_predict(rows, n, static_cast<std::uint64_t>(rows + 9)),
                                        f.p, f.p.s2);
        }
    }
}

TEST(PredictBatch, OddS2GoesIntoEveryVarianceAsInRegPredict)
{
    fitted f = fit_random(30, 10, 2, 5);
    ASSERT_EQ(f.result, 0);
    for (double s2 : {0.0, -0.0, -1.5, inf, std::nan(""), 1e-320})
        expect_batch_is_reg_predict(10, rows_to_predict(13, 10, 11), f.p, s2);
}

TEST(PredictBatch, OrderZeroGivesZeroAndS2TimesZero)
{
    std::vector<double*> rows(9, nullptr);
    for (double s2 : {0.9, -0.9, inf}) {
        std::vector<double> yhat(9, canary()), var(9, canary());
        predict_batch(0, 9, rows.data(), nullptr, nullptr, s2, yhat.data(), var.data(), nullptr);
        for (std::size_t k = 0; k < 9; ++k) {
            double want_yhat, want_var;
            reg_predict(0, nullptr, nullptr, nullptr, s2, want_yhat, want_var);
            EXPECT_EQ(bits(yhat[k]), bits(want_yhat)) << s2;
            EXPECT_TRUE(same(var[k], want_var)) << s2 << ": " << var[k] << " against " << want_var;
        }
    }
}

TEST(PredictBatch, ScratchOnlyAboveTheSmallOrders)
{
    EXPECT_EQ(predict_batch_work(1), 0u);
    EXPECT_EQ(predict_batch_work(16), 0u);
    EXPECT_EQ(predict_batch_work(17), 2u * 17u * predict_batch_rows);
    EXPECT_EQ(predict_batch_work(400), 2u * 400u * predict_batch_rows);
}

} // namespace
