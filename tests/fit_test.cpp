// reg_fit through its interface: results against closed forms, every result code, what it writes and leaves.
#include "regfit/regfit.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A problem sized exactly for its counts, with these values; a and par hold
// the canary, so that every element the fit must write is checked.
problem make_problem(int npt, int npr, int nc, std::vector<double> w, std::vector<double> y,
                     std::initializer_list<double> xs, std::initializer_list<double> cs = {},
                     std::vector<double> d = {})
{
    problem p = sized_problem(npt, npr, nc);
    p.w = std::move(w);
    p.y = std::move(y);
    p.x = make_matrix(npt, npr, xs);
    p.c = make_matrix(nc, npr, cs);
    for (int q = 0; q < nc; ++q)
        p.par[static_cast<std::size_t>(npr + q)] = d[static_cast<std::size_t>(q)];
    return p;
}

// Fits, and checks that the read-only arguments kept every bit.
int fit(problem& p)
{
    std::vector<double> w0 = p.w, x0 = p.x.data, c0 = p.c.data;
    int r = fit_with(reg_fit, p);
    EXPECT_EQ(bits(p.w), bits(w0));
    EXPECT_EQ(bits(p.x.data), bits(x0));
    EXPECT_EQ(bits(p.c.data), bits(c0));
    return r;
}

problem line(int nc = 0, double weight = 1.0)
{
    std::vector<double> w(4, weight);
    if (nc == 0)
        return make_problem(4, 2, 0, w, {1, 3, 4, 8}, {1, 0, 1, 1, 1, 2, 1, 3});
    return make_problem(4, 2, 1, w, {1, 3, 4, 8}, {1, 0, 1, 1, 1, 2, 1, 3}, {1, 1}, {3});
}

TEST(RegFit, FitsTheUnconstrainedLine)
{
    problem p = line();
    ASSERT_EQ(fit(p), 0);
    EXPECT_DOUBLE_EQ(p.par[0], 0.7);
    EXPECT_DOUBLE_EQ(p.par[1], 2.2);
    EXPECT_NEAR(p.y[0], 0.3, 1e-15);
    EXPECT_NEAR(p.y[1], 0.1, 1e-15);
    EXPECT_NEAR(p.y[2], -1.1, 1e-15);
    EXPECT_NEAR(p.y[3], 0.7, 1e-15);
    EXPECT_EQ(p.sumw, 4.0);
    EXPECT_DOUBLE_EQ(p.s2, 0.9);
}

TEST(RegFit, FitsTheConstrainedLineWithAnExactZeroResidual)
{
    problem p = line(1);
    ASSERT_EQ(fit(p), 0);
    EXPECT_DOUBLE_EQ(p.par[0], 5.0 / 6.0);
    EXPECT_DOUBLE_EQ(p.par[1], 13.0 / 6.0);
    EXPECT_NEAR(p.par[2], -1.0 / 3.0, 1e-15);
    EXPECT_NEAR(p.y[0], 1.0 / 6.0, 1e-15);
    EXPECT_EQ(bits(p.y[1]), bits(0.0));
    EXPECT_NEAR(p.y[2], -7.0 / 6.0, 1e-15);
    EXPECT_NEAR(p.y[3], 2.0 / 3.0, 1e-15);
    EXPECT_EQ(p.sumw, 4.0);
    EXPECT_DOUBLE_EQ(p.s2, 11.0 / 18.0);
}

TEST(RegFit, StrictUpperTriangleKeepsTheBorderedMatrix)
{
    // Two constraints on two parameters: C' in the last columns and a zero
    // above the diagonal of the trailing block.
    problem p = make_problem(4, 2, 2, {1, 1, 1, 1}, {1, 3, 4, 8}, {1, 0, 1, 1, 1, 2, 1, 3}, {1, 1, 1, -1}, {3, 1});
    ASSERT_EQ(fit(p), 0);
    double** a = p.a.p();
    EXPECT_EQ(a[0][1], 6.0);
    EXPECT_EQ(a[0][2], 1.0);
    EXPECT_EQ(a[1][2], 1.0);
    EXPECT_EQ(a[0][3], 1.0);
    EXPECT_EQ(a[1][3], -1.0);
    EXPECT_EQ(bits(a[2][3]), bits(0.0));
    // As many independent constraints as parameters fix the estimates.
    EXPECT_DOUBLE_EQ(p.par[0], 2.0);
    EXPECT_DOUBLE_EQ(p.par[1], 1.0);
}

TEST(RegFit, DoublingTheWeightsKeepsEstimatesBitForBitAndDoublesTheWeightTotal)
{
    problem once = line(), twice = line(0, 2.0);
    ASSERT_EQ(fit(once), 0);
    ASSERT_EQ(fit(twice), 0);
    EXPECT_EQ(bits(twice.par), bits(once.par));  // scaling by 2 is exact throughout
    EXPECT_EQ(twice.sumw, 8.0);
    EXPECT_DOUBLE_EQ(twice.s2, 0.6);
}

TEST(RegFit, ZeroWeightObservationGetsItsResidualAndNoInfluence)
{
    problem base = line();
    problem more = make_problem(5, 2, 0, {1, 1, 1, 1, 0}, {1, 3, 4, 8, 100}, {1, 0, 1, 1, 1, 2, 1, 3, 1, 10});
    ASSERT_EQ(fit(base), 0);
    ASSERT_EQ(fit(more), 0);
    EXPECT_EQ(bits(more.par), bits(base.par));
    EXPECT_EQ(bits(more.s2), bits(base.s2));
    EXPECT_EQ(more.sumw, 4.0);
    EXPECT_EQ(more.y[4], 100 - 1 * base.par[0] - 10 * base.par[1]);
}

struct count_case {
    int npt, npr, nc, result;
};

TEST(RegFit, CountsAreCheckedInOrderWithoutTouchingAnyArray)
{
    const count_case cases[] = {
        {0, 0, 0, 3},  {5, 3, 4, 5},  {2, 3, 5, 4},   {1, 0, -1, 2}, {3, 3, -1, 2},
        {3, -2, 0, 3}, {2, 3, 0, 4},  {4, 2, 3, 5},   {-1, 1, 0, 4}, {-1, -1, -1, 2},
    };
    for (const count_case& t : cases) {
        double s2 = canary(), sumw = canary();
        // Null arrays: any read or write would fault.
        int r = reg_fit(t.npt, t.npr, t.nc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s2, sumw);
        EXPECT_EQ(r, t.result) << t.npt << ' ' << t.npr << ' ' << t.nc;
        EXPECT_EQ(bits(s2), bits(canary()));
        EXPECT_EQ(bits(sumw), bits(canary()));
    }
}

TEST(RegFit, EqualCountsPassTheChecks)
{
    problem p = make_problem(3, 3, 3, {1, 1, 1}, {1, 2, 3}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1},
              {4, 5, 6});
    ASSERT_EQ(fit(p), 0);
    EXPECT_DOUBLE_EQ(p.par[0], 4.0);
    EXPECT_DOUBLE_EQ(p.par[1], 5.0);
    EXPECT_DOUBLE_EQ(p.par[2], 6.0);
}

TEST(RegFit, ExactDependenciesGiveNoSolution)
{
    problem same_columns = make_problem(3, 2, 0, {1, 1, 1}, {1, 2, 3}, {1, 1, 2, 2, 3, 3});
    // The constraint b0 - b1 = 0 would identify the parameters, but the
    // parameter columns are eliminated first.
    problem identified = make_problem(3, 2, 1, {1, 1, 1}, {1, 2, 3}, {1, 1, 2, 2, 3, 3}, {1, -1}, {0});
    problem same_constraints = make_problem(4, 3, 2, {1, 1, 1, 1}, {1, 2, 3, 5}, {1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1},
                             {1, 2, 3, 1, 2, 3}, {1, 1});
    EXPECT_EQ(fit(same_columns), 1);
    EXPECT_EQ(fit(identified), 1);
    EXPECT_EQ(fit(same_constraints), 1);
}

TEST(RegFit, ResidualPassRunsOverTheRightHandSideAfterAZeroPivot)
{
    problem p = make_problem(3, 2, 0, {1, 1, 1}, {1, 2, 3}, {1, 1, 2, 2, 3, 3});
    ASSERT_EQ(fit(p), 1);
    // par holds X'Wy = (14, 14), so the residuals are y - 28 x0.
    EXPECT_EQ(p.par[0], 14.0);
    EXPECT_EQ(p.par[1], 14.0);
    EXPECT_EQ(p.y[0], -27.0);
    EXPECT_EQ(p.y[1], -54.0);
    EXPECT_EQ(p.y[2], -81.0);
    EXPECT_EQ(p.sumw, 3.0);
    EXPECT_EQ(p.s2, 729.0 + 2916.0 + 6561.0);
}

TEST(RegFit, DependencyRoundedToATinyPivotPasses)
{
    // The third column is the sum of the first two.
    problem p = make_problem(4, 3, 0, {1, 1, 1, 1}, {1, 2, 3, 4},
              {1, 0.1, 1.1, 1, 0.2, 1.2, 1, 0.3, 1.3, 1, 0.7, 1.7});
    ASSERT_EQ(fit(p), 0);
    EXPECT_NE(p.a.at(2, 2), 0.0);
    EXPECT_LT(std::fabs(p.a.at(2, 2)), 1e-14);
}

TEST(RegFit, ZeroDegreesOfFreedomGiveTheIeeeQuotient)
{
    problem exact = make_problem(2, 2, 0, {1, 1}, {1, 3}, {1, 0, 1, 1});
    ASSERT_EQ(fit(exact), 0);
    EXPECT_EQ(exact.par[0], 1.0);
    EXPECT_EQ(exact.par[1], 2.0);
    EXPECT_TRUE(std::isnan(exact.s2));  // 0 / 0
    EXPECT_EQ(exact.sumw, 2.0);
}

} // namespace
