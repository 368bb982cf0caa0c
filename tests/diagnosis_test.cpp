// The diagnosis of a fit: each bound at its borderline in both directions,
// the claim that lets the data go unscanned, and what each finding names.
#include "datafile/diagnosis.h"
#include "regfit/regfit.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double u = 0x1p-53;  // the unit roundoff
const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

fit_matrix whole(row_matrix& m)
{
    return fit_matrix{m.data.data(), static_cast<std::size_t>(m.cols), 1};
}

// Fits p and diagnoses the results, with the observations as they were.
fit_finding fit_and_diagnose(problem& p)
{
    std::vector<double> y = p.y, d;
    for (int q = 0; q < p.nc; ++q)
        d.push_back(p.par[static_cast<std::size_t>(p.npr + q)]);
    int result = fit_with(reg_fit, p);
    fit_finding f;
    diagnose_fit(p.npt, p.npr, p.nc, result, p.w.data(), y.data(), whole(p.x), whole(p.c),
                 d.data(), p.par.data(), whole(p.a), p.s2, p.sumw, f);
    return f;
}

// Design rows (1, 1) of weight 1 and (0, 1) of weight delta: X'WX is
// [[1, 1], [1, 1 + delta]], exact for the deltas below, and its second
// pivot is delta exactly.  The bound of that pivot is gamma_4 * (|D_1| + 2 *
// |D_0| * L_10^2) = 4u * (delta + 2), about 8u: a pivot of 16u is twice the
// bound and a fit, one of 4u half of it and a dependent column.
problem pivot_of(double delta)
{
    problem p = sized_problem(2, 2, 0);
    p.w = {1.0, delta};
    p.y = {1.0, 2.0};
    p.x = make_matrix(2, 2, {1, 1, 0, 1});
    return p;
}

TEST(Diagnosis, APivotOfTwiceItsBoundIsAFitAndOneOfHalfOfItIsNot)
{
    problem above = pivot_of(16 * u);
    EXPECT_EQ(fit_and_diagnose(above).kind, finding_none);
    ASSERT_EQ(above.a.at(1, 1), 16 * u);

    problem within = pivot_of(4 * u);
    fit_finding f = fit_and_diagnose(within);
    EXPECT_EQ(f.kind, finding_dependent_column);
    EXPECT_EQ(f.column, 1);
    EXPECT_EQ(f.row, -1);
    EXPECT_EQ(f.value, 4 * u);
    EXPECT_GT(f.bound, 7.9 * u);
    EXPECT_LT(f.bound, 8.1 * u);
}

// Factors of order 2 as the diagnosis reads them: D_0 = 1, L_10 = 1 and the
// pivot D_1, with the weights given.  The bound is about 8u, as above.
bool dependent_with(double pivot, std::vector<double> w)
{
    row_matrix a = make_matrix(2, 2, {1, 0, 1, pivot});
    std::vector<double> par = {0.0, 0.0};
    row_matrix c = make_matrix(0, 2);
    fit_finding f;
    return diagnose_solution(static_cast<int>(w.size()), 2, 0, w.data(), whole(c), nullptr,
                             par.data(), whole(a), f) &&
           f.kind == finding_dependent_column;
}

TEST(Diagnosis, ANegativePivotIsRoundingWhereEveryWeightIsAtLeastZero)
{
    // X'WX positive semidefinite: any negative pivot, however large.
    EXPECT_TRUE(dependent_with(-16 * u, {1.0, 0.0}));
    EXPECT_TRUE(dependent_with(-1e6, {1.0, -0.0}));
    EXPECT_TRUE(dependent_with(-16 * u, {}));  // no weights: all 1
    // A negative weight makes X'WX indefinite: only the size counts.
    EXPECT_FALSE(dependent_with(-16 * u, {1.0, -1.0}));
    EXPECT_TRUE(dependent_with(-4 * u, {1.0, -1.0}));
    EXPECT_FALSE(dependent_with(16 * u, {1.0, -1.0}));
}

// Factors of order 3 for one parameter and two constraints: D_0 = 1, L_10 =
// L_20 = L_21 = 1, D_1 = -1, and the last pivot D_2.  The bound of a
// constraint pivot is gamma_5 * sum_j |D_j| L_2j^2 = 5u * 2, about 10u:
// a pivot of 20u is a constraint of its own, one of 5u a dependent one.
fit_finding constraint_pivot(double pivot)
{
    row_matrix a = make_matrix(3, 3, {1, 0, 0, 1, -1, 0, 1, 1, pivot});
    row_matrix c = make_matrix(2, 1, {1, 1});
    std::vector<double> par = {0.0, 0.0, 0.0}, d = {0.0, 0.0}, w = {1.0};
    fit_finding f;
    diagnose_solution(1, 1, 2, w.data(), whole(c), d.data(), par.data(), whole(a), f);
    return f;
}

TEST(Diagnosis, AConstraintPivotOfTwiceItsBoundStandsAndOneOfHalfOfItIsDependent)
{
    for (double sign : {1.0, -1.0}) {
        EXPECT_EQ(constraint_pivot(sign * 20 * u).kind, finding_none) << sign;
        fit_finding f = constraint_pivot(sign * 5 * u);
        EXPECT_EQ(f.kind, finding_dependent_constraint) << sign;
        EXPECT_EQ(f.row, 1);
        EXPECT_EQ(f.column, -1);
        EXPECT_GT(f.bound, 9.9 * u);
        EXPECT_LT(f.bound, 10.1 * u);
    }
}

// One parameter and one constraint b = d: factors D_0 = 1, L_10 = 1, D_1 =
// -1, and the solution b = 1, lambda = 0, with d = 1 + delta, so that c b -
// d = -delta exactly.  The bound is gamma_12 * (|L||D||L'||z|)_1 = 12u * 1
// for the solve and gamma_5 * (|c b| + |d|) = 5u * 2 for the residual's own
// rounding, about 22u: 44u is twice it, 10u less than half.
fit_finding residual_of(double delta)
{
    row_matrix a = make_matrix(2, 2, {1, 0, 1, -1});
    row_matrix c = make_matrix(1, 1, {1});
    std::vector<double> par = {1.0, 0.0}, d = {1.0 + delta}, w = {1.0};
    fit_finding f;
    diagnose_solution(1, 1, 1, w.data(), whole(c), d.data(), par.data(), whole(a), f);
    return f;
}

TEST(Diagnosis, AConstraintMissedByTwiceItsBoundIsNotMetAndByLessThanHalfIsMet)
{
    EXPECT_EQ(residual_of(10 * u).kind, finding_none);
    fit_finding f = residual_of(44 * u);
    EXPECT_EQ(f.kind, finding_constraint_not_met);
    EXPECT_EQ(f.row, 0);
    EXPECT_EQ(f.value, -44 * u);
    EXPECT_GT(f.bound, 21.9 * u);
    EXPECT_LT(f.bound, 22.1 * u);
}

// From finite data, a pivot that is infinite, or an estimate or multiplier
// that is not finite, is products that overflowed; and a NaN pivot that
// stopped the factorization too, where the data are finite.
TEST(Diagnosis, WhatIsNotFiniteFromFiniteDataIsAnOverflow)
{
    row_matrix c = make_matrix(1, 1, {1});
    std::vector<double> d = {1.0}, w = {1.0};
    fit_finding f;
    struct state {
        double pivot0, pivot1, b, lambda;
        int row, column;
    };
    const state states[] = {{inf, -1, 1, 0, -1, 0}, {1, -inf, 1, 0, 0, -1},
                            {1, -1, nan, 0, -1, 0}, {1, -1, 1, -inf, 0, -1}};
    for (const state& at : states) {
        row_matrix a = make_matrix(2, 2, {at.pivot0, 0, 1, at.pivot1});
        std::vector<double> par = {at.b, at.lambda};
        EXPECT_TRUE(
            diagnose_solution(1, 1, 1, w.data(), whole(c), d.data(), par.data(), whole(a), f));
        EXPECT_EQ(f.kind, finding_overflow);
        EXPECT_EQ(f.row, at.row);
        EXPECT_EQ(f.column, at.column);
    }

    // Values near the largest double: the products of X'WX overflow.
    for (double big : {1e200, 1e308}) {
        problem p = sized_problem(4, 2, 0);
        p.w = {1, 1, 1, 1};
        p.y = {1, 2, 3, 4};
        p.x = make_matrix(4, 2, {1, big, 1, -big, 1, 1, 1, 2});
        f = fit_and_diagnose(p);
        EXPECT_EQ(f.kind, finding_overflow) << big;
        EXPECT_EQ(f.column, 1) << big;
    }
}

// The claim that lets the diagnosis leave the observations unscanned where
// s2 and sumw are finite: a value of x, y or w that is not finite, at any
// place and beside a weight of any sign, makes one of them NaN or
// infinite, and then the scan names it.
TEST(Diagnosis, AValueThatIsNotFiniteShowsInS2OrSumwAndIsNamed)
{
    struct place {
        int argument, row, column;
    };
    const place places[] = {{argument_x, 0, 0}, {argument_x, 2, 1}, {argument_y, 1, -1},
                            {argument_y, 2, -1}, {argument_w, 0, -1}, {argument_w, 2, -1}};
    for (double bad : {nan, inf, -inf}) {
        for (double weight : {1.0, 0.0, -0.5}) {
            for (const place& at : places) {
                problem p = sized_problem(3, 2, 0);
                p.w = {1.0, 2.0, 1.5};
                p.y = {1.0, 3.0, 4.0};
                p.x = make_matrix(3, 2, {1, 0, 1, 1, 1, 2});
                p.w[static_cast<std::size_t>(at.row)] = weight;
                if (at.argument == argument_x)
                    p.x.at(at.row, at.column) = bad;
                else if (at.argument == argument_y)
                    p.y[static_cast<std::size_t>(at.row)] = bad;
                else
                    p.w[static_cast<std::size_t>(at.row)] = bad;
                fit_finding f = fit_and_diagnose(p);
                std::string where = std::to_string(bad) + " at " + std::to_string(at.argument) +
                                    ", weight " + std::to_string(weight);
                EXPECT_FALSE(std::isfinite(p.s2) && std::isfinite(p.sumw)) << where;
                EXPECT_EQ(f.kind, finding_not_finite) << where;
                EXPECT_EQ(f.argument, at.argument) << where;
                EXPECT_EQ(f.row, at.row) << where;
                EXPECT_EQ(f.column, at.column) << where;
                EXPECT_TRUE(std::isnan(f.value) ? std::isnan(bad) : f.value == bad) << where;
            }
        }
    }
}

TEST(Diagnosis, ConstraintsThatAreNotFiniteAreNamedBeforeAnythingElse)
{
    for (int argument : {argument_c, argument_d}) {
        problem p = sized_problem(4, 2, 2);
        p.w = {1, 1, 1, 1};
        p.y = {1, 3, 4, 8};
        p.x = make_matrix(4, 2, {1, 0, 1, 1, 1, 2, 1, 3});
        p.c = make_matrix(2, 2, {1, 1, 1, -1});
        p.par[2] = 3.0;
        p.par[3] = 1.0;
        if (argument == argument_c)
            p.c.at(1, 0) = inf;
        else
            p.par[3] = nan;
        fit_finding f = fit_and_diagnose(p);
        EXPECT_EQ(f.kind, finding_not_finite) << argument;
        EXPECT_EQ(f.argument, argument);
        EXPECT_EQ(f.row, 1);
        EXPECT_EQ(f.column, argument == argument_c ? 0 : -1);
    }
}

TEST(Diagnosis, AZeroPivotIsNamedAsAColumnOrAConstraint)
{
    // Two identical columns: the second's pivot is exactly 0.
    problem columns = sized_problem(3, 3, 0);
    columns.w = {1, 1, 1};
    columns.y = {1, 2, 4};
    columns.x = make_matrix(3, 3, {1, 0, 0, 1, 1, 1, 1, 2, 2});
    fit_finding f = fit_and_diagnose(columns);
    EXPECT_EQ(f.kind, finding_zero_pivot);
    EXPECT_EQ(f.column, 2);
    EXPECT_EQ(f.row, -1);
    EXPECT_EQ(f.value, 0.0);

    // Two identical constraints: the second's.
    problem constraints = sized_problem(4, 2, 2);
    constraints.w = {1, 1, 1, 1};
    constraints.y = {1, 3, 4, 8};
    constraints.x = make_matrix(4, 2, {1, 0, 1, 1, 1, 2, 1, 3});
    constraints.c = make_matrix(2, 2, {1, 1, 1, 1});
    constraints.par[2] = 3.0;
    constraints.par[3] = 3.0;
    f = fit_and_diagnose(constraints);
    EXPECT_EQ(f.kind, finding_zero_pivot);
    EXPECT_EQ(f.row, 1);
    EXPECT_EQ(f.column, -1);
}

// A column that is to rounding a combination of columns before it, not
// beside them: the first of them is named, and nothing after it.
TEST(Diagnosis, ACopyOfAColumnNotBesideItIsDependent)
{
    for (double scale : {1.0, 3.0, 0.1}) {
        problem p = sized_problem(5, 4, 0);
        p.w = {1, 1, 1, 1, 1};
        p.y = {1, 3, 2, 5, 4};
        p.x = make_matrix(5, 4);
        const double t[] = {0.3, 1.7, 2.2, 3.1, 4.9}, s[] = {2, -1, 0.5, 4, 1};
        for (int k = 0; k < 5; ++k) {
            p.x.at(k, 0) = 1;
            p.x.at(k, 1) = t[k];
            p.x.at(k, 2) = s[k];
            p.x.at(k, 3) = scale * t[k];
        }
        fit_finding f = fit_and_diagnose(p);
        EXPECT_EQ(f.kind, finding_dependent_column) << scale;
        EXPECT_EQ(f.column, 3) << scale;
    }
}

} // namespace
