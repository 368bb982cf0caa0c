#include "regfit/regfit.h"
#include "arrays.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The straight line through (0,1), (1,3), (2,4), (3,8), fitted with or
// without the constraint b0 + b1 = 3.
struct fitted {
    row_matrix a;
    std::vector<double> par;
    double s2;
};

fitted fit_line(int nc)
{
    double w[4] = {1, 1, 1, 1};
    double y[4] = {1, 3, 4, 8};
    row_matrix x = make_matrix(4, 2, {1, 0, 1, 1, 1, 2, 1, 3});
    row_matrix c = nc ? make_matrix(1, 2, {1, 1}) : make_matrix(0, 2);
    fitted f{make_matrix(2 + nc, 2 + nc), std::vector<double>(static_cast<std::size_t>(2 + nc), 3.0), 0};
    double sumw;
    EXPECT_EQ(reg_fit(4, 2, nc, w, y, x.p(), f.par.data(), f.a.p(), c.p(), f.s2, sumw), 0);
    return f;
}

struct prediction {
    double yhat, var;
};

// Predicts, and checks that x, par and a kept every bit.
prediction predict(fitted& f, std::vector<double> x)
{
    std::vector<double> x0 = x, par0 = f.par, a0 = f.a.data;
    prediction p;
    reg_predict(static_cast<int>(x.size()), x.data(), f.par.data(), f.a.p(), f.s2, p.yhat, p.var);
    EXPECT_EQ(bits(x), bits(x0));
    EXPECT_EQ(bits(f.par), bits(par0));
    EXPECT_EQ(bits(f.a.data), bits(a0));
    return p;
}

TEST(RegPredict, UnitVectorsGiveEstimatesAndTheirVariances)
{
    fitted f = fit_line(0);
    prediction p0 = predict(f, {1, 0}), p1 = predict(f, {0, 1});
    EXPECT_EQ(bits(p0.yhat), bits(f.par[0]));
    EXPECT_EQ(bits(p1.yhat), bits(f.par[1]));
    EXPECT_DOUBLE_EQ(p0.var, 0.63);
    EXPECT_DOUBLE_EQ(p1.var, 0.18);
}

TEST(RegPredict, DesignRowGivesFittedValueAndItsVariance)
{
    fitted f = fit_line(0);
    prediction p = predict(f, {1, 2});
    EXPECT_DOUBLE_EQ(p.yhat, 5.1);
    EXPECT_DOUBLE_EQ(p.var, 0.27);
}

TEST(RegPredict, ConstrainedFitUsesTheParameterBlockAlone)
{
    fitted f = fit_line(1);
    prediction p0 = predict(f, {1, 0}), p1 = predict(f, {0, 1});
    EXPECT_DOUBLE_EQ(p0.yhat, 5.0 / 6.0);
    EXPECT_DOUBLE_EQ(p1.yhat, 13.0 / 6.0);
    EXPECT_DOUBLE_EQ(p0.var, 11.0 / 18.0 * 0.7);
    EXPECT_DOUBLE_EQ(p1.var, 11.0 / 18.0 * 0.2);
}

TEST(RegPredict, EmptyVectorGivesZeroTimesS2)
{
    double yhat = canary(), var = canary();
    reg_predict(0, nullptr, nullptr, nullptr, 0.9, yhat, var);
    EXPECT_EQ(bits(yhat), bits(0.0));
    EXPECT_EQ(bits(var), bits(0.0));
}

} // namespace
