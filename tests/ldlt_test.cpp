// The L*D*L' factorization and the solves: known factors, zero and NaN pivots, what is read and written.
#include "regfit/engine/ldlt.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The bordered matrix of a straight-line fit under b0 + b1 = 3.
row_matrix bordered_example(double upper)
{
    // Row-major, with the matrix itself in the lower triangle and the diagonal; upper only fills
    // the three places above it.
    return make_matrix(3, 3, {4, upper, upper, 6, 14, upper, 1, 1, 0});
}

TEST(LdltFactor, FactorsTheBorderedExampleWithANegativePivot)
{
    row_matrix m = bordered_example(0.0);
    double** a = m.p();
    // The factors replace the matrix: D on the diagonal, L below it. Here 14 - 6 * 1.5 = 5, then 0
    // - 1 * 0.25 - 0.5 * 0.1 = -0.3; a negative pivot is no failure.
    ASSERT_EQ(ldlt_factor(a, 3), 0);
    EXPECT_EQ(a[0][0], 4.0);
    EXPECT_EQ(a[1][1], 5.0);
    EXPECT_DOUBLE_EQ(a[2][2], -0.3);
    EXPECT_EQ(a[1][0], 1.5);
    EXPECT_EQ(a[2][0], 0.25);
    EXPECT_EQ(a[2][1], -0.1);  // -0.5 / 5, one correctly rounded division

    double b[3] = {16, 35, 3};
    // b is overwritten in place: eliminating with L gives 16, 11, 0.1, dividing by D gives 4, 2.2,
    // -1/3, and back substitution gives the solution, whose first two entries sum to 3.
    ldlt_solve(b, a, 3);
    EXPECT_NEAR(b[0], 5.0 / 6.0, 1e-15);
    EXPECT_NEAR(b[1], 13.0 / 6.0, 1e-15);
    EXPECT_NEAR(b[2], -1.0 / 3.0, 1e-15);
}

TEST(LdltFactor, ZeroPivotStopsAfterUpdatingItsColumn)
{
    row_matrix m = make_matrix(2, 2, {1, 1, 1, 1});
    // The second pivot is 1 - 1 * 1 = 0, found only once the column is updated, so the multiplier
    // and the zero are already stored.
    ASSERT_EQ(ldlt_factor(m.p(), 2), 1);
    EXPECT_EQ(bits(m.at(1, 1)), bits(0.0));
    EXPECT_EQ(m.at(1, 0), 1.0);
}

TEST(LdltFactor, ZeroOrNaNFirstPivotChangesNothing)
{
    for (double pivot : {0.0, -0.0, std::nan("")}) {
        row_matrix m = make_matrix(2, 2, {pivot, 7, 3, 5});
        // Compared by bits, since a NaN equals nothing and -0.0 equals 0.0.
        std::vector<double> before = m.data;
        EXPECT_EQ(ldlt_factor(m.p(), 2), 1) << pivot;
        EXPECT_EQ(bits(m.data), bits(before)) << pivot;
    }
}

TEST(LdltFactor, LaterNaNPivotIsRejected)
{
    // The NaN reaches the second pivot through NaN - 1 * 0.5; a test for equality with zero alone
    // would let it pass.
    row_matrix m = make_matrix(2, 2, {2, 0, 1, std::nan("")});
    EXPECT_EQ(ldlt_factor(m.p(), 2), 1);
}

TEST(LdltFactor, NonPositiveOrderIsAQuickReturn)
{
    // The null pointers show that nothing is dereferenced at these orders.
    EXPECT_EQ(ldlt_factor(nullptr, 0), 0);
    EXPECT_EQ(ldlt_factor(nullptr, -4), 0);
    ldlt_solve(nullptr, nullptr, 0);
    ldlt_solve(nullptr, nullptr, -4);
}

TEST(LdltFactor, StrictUpperTriangleIsNeitherReadNorWritten)
{
    row_matrix clean = bordered_example(0.0);
    row_matrix dirty = bordered_example(canary());
    ASSERT_EQ(ldlt_factor(clean.p(), 3), 0);
    ASSERT_EQ(ldlt_factor(dirty.p(), 3), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(bits(dirty.at(i, j)), bits(j > i ? canary() : clean.at(i, j))) << i << j;

    // The canaries are still above dirty's diagonal, so equal bits show that the solve ignores
    // them too.
    double b1[3] = {16, 35, 3}, b2[3] = {16, 35, 3};
    ldlt_solve(b1, clean.p(), 3);
    ldlt_solve(b2, dirty.p(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bits(b1[i]), bits(b2[i]));
}

TEST(LdltSolve, LeadingOrderSolvesWithTheLeadingBlockAlone)
{
    row_matrix big = bordered_example(0.0);
    row_matrix lead = make_matrix(2, 2, {4, 0, 6, 14});
    ASSERT_EQ(ldlt_factor(big.p(), 3), 0);
    ASSERT_EQ(ldlt_factor(lead.p(), 2), 0);
    double b1[2] = {16, 35}, b2[2] = {16, 35};
    // Rows are factored without regard to later ones, so the first two rows of big hold the
    // factors of lead.
    ldlt_solve(b1, big.p(), 2);
    ldlt_solve(b2, lead.p(), 2);
    EXPECT_EQ(bits(b1[0]), bits(b2[0]));
    EXPECT_EQ(bits(b1[1]), bits(b2[1]));
    EXPECT_DOUBLE_EQ(b1[0], 0.7);
    EXPECT_DOUBLE_EQ(b1[1], 2.2);
}

TEST(LdltFactor, TinyNonzeroPivotIsAcceptedAndGivesHugeSolutions)
{
    const double eps = std::ldexp(1.0, -52);
    // 1 + eps is the next double after 1, so the second pivot, (1 + eps) - 1, is exactly eps.
    row_matrix m = make_matrix(2, 2, {1, 0, 1, 1 + eps});
    ASSERT_EQ(ldlt_factor(m.p(), 2), 0);
    EXPECT_EQ(m.at(1, 1), eps);
    double b[2] = {1, 2};
    ldlt_solve(b, m.p(), 2);
    EXPECT_EQ(b[1], 1 / eps);  // (2 - 1) / eps, exactly
    EXPECT_EQ(b[0], 1 - 1 / eps);
}

} // namespace
