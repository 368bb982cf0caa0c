// The C interface: every result code and the order of the checks, nothing
// written on a refusal, both layouts and padded leading dimensions giving
// the same bits, the bits of reg_fit and reg_predict called directly, and
// threads.
#include "regfit_c/regfit_c.h"

#include "regfit/regfit.h"
#include "tests/c_interface_problems.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

// The straight line through four points under b0 + b1 = 3, row-major.
const double line_x[] = {1, 0, 1, 1, 1, 2, 1, 3};
// With t = 0, 1, 2, 3 in the second column of line_x, the free least-squares line has slope 11 / 5
// = 2.2 and intercept 4 - 2.2 * 1.5 = 0.7. Their sum is 2.9, not 3, so the constraint changes the
// estimates and a fit that ignored it would give other numbers.
const double line_y[] = {1, 3, 4, 8};
const double line_w[] = {1, 1, 1, 1};
const double line_c[] = {1, 1};
const double line_d[] = {3};

// The outputs of a call, all the canary until written.
struct outputs {
    // Sized for the largest fit a case asks of them: two parameters and two constraints make N =
    // 4, so par holds 4 values and a holds 4 * 4 = 16. The plain line fit has N = 3 and uses 3 and
    // 9 of these. A case with more constraints or a larger lda that really fits needs larger
    // arrays here.
    double par[4], a[16], resid[4], s2, sumw;
    // Room for predictions at the four rows of line_x, and for a 2 by 2 covariance matrix without
    // padding.
    double yhat[4], var[4], cov[4], stats[REGFIT_NSTATS];
};

outputs fresh_outputs()
{
    // Left uninitialised because the loop below fills it whole.
    outputs o;
    // The struct is walked as one run of doubles from its first member. That needs par to stay
    // first and each member to be a double or an array of doubles; a member of another type would
    // break both this loop and the one in untouched.
    double* all = &o.par[0];
    for (std::size_t i = 0; i < sizeof o / sizeof(double); ++i)
        all[i] = canary();
    return o;
}

// Looks at the entire struct, including members the call under test was never given. A refused
// regfit_predict is therefore also shown not to have changed par or a of the same outputs.
bool untouched(const outputs& o)
{
    // Bits are compared rather than values, so the check works for whatever the canary is: a NaN
    // would never compare equal to itself, and 0.0 would compare equal to -0.0.
    const double* all = &o.par[0];
    for (std::size_t i = 0; i < sizeof o / sizeof(double); ++i)
        if (bits(all[i]) != bits(canary()))
            return false;
    return true;
}

// One call of regfit_fit, argument by argument.
struct fit_call {
    // The members stand in the order of regfit_fit's parameters, and line_fit fills them by
    // position. A member moved or inserted here must be moved there too, since neighbours of the
    // same type would swap without a compile error.
    int layout, npt, npr, nc;
    const double* x;
    int ldx;
    const double* y;
    const double* w;
    const double* c;
    int ldc;
    const double* d;
    // These point into an outputs object that belongs to the test; fit_call owns nothing.
    double *par, *a;
    int lda;
    double *resid, *s2, *sumw;
};

// The valid call from which the cases start. It keeps pointers into o, so o must outlive the
// returned value. Row-major storage makes ldx and ldc the 2 parameters, and lda is 2 + 1 = 3, each
// the smallest value allowed; lowering any of them by one is an error.
fit_call line_fit(outputs& o)
{
    return {REGFIT_ROW_MAJOR, 4, 2, 1, line_x, 2, line_y, line_w, line_c, 2, line_d,
            o.par, o.a, 3, o.resid, &o.s2, &o.sumw};
}

int call(const fit_call& f)
{
    return regfit_fit(f.layout, f.npt, f.npr, f.nc, f.x, f.ldx, f.y, f.w, f.c, f.ldc, f.d, f.par,
                      f.a, f.lda, f.resid, f.s2, f.sumw);
}

// Serves both uses of regfit_fit_work. With work null it is a query that stores the needed size in
// *bytes; with work given, *bytes states how large the workspace is.
int call_work(const fit_call& f, void* work, std::size_t* bytes)
{
    return regfit_fit_work(f.layout, f.npt, f.npr, f.nc, f.x, f.ldx, f.y, f.w, f.c, f.ldc, f.d,
                           f.par, f.a, f.lda, f.resid, f.s2, f.sumw, work, bytes);
}

// Counts far beyond any array, for the checks that must refuse them
// before they reach one: N = 2^31 - 1, whose a spans 2^62 elements.
void huge_counts(fit_call& f)
{
    // npr + nc = 2^30 + 2^30 - 1 = 2^31 - 1, the largest sum an int holds. The other values are
    // chosen to pass the earlier checks: nc is below npr, npt is above it, ldx and ldc equal npr,
    // and lda equals npr + nc. Only the extents are left to refuse, as 2^62 doubles take 2^65
    // bytes.
    f.npr = 1 << 30;
    f.nc = (1 << 30) - 1;
    f.npt = INT_MAX;
    f.ldx = f.ldc = f.npr;
    f.lda = INT_MAX;
}

// One row of the table: a label printed on failure, an edit of the valid call, and the code
// expected from the edited call.
struct fit_case {
    const char* what;
    // A plain function pointer, so the lambdas in the table can capture nothing. Replacement
    // arrays inside them are static because the call reads them after the lambda has returned; an
    // automatic array would be gone by then.
    void (*change)(fit_call&);
    int code;
};

// Each case changes the valid call; where it makes two arguments bad, the
// one checked first gives the code.  A refusal writes nothing.
TEST(CInterfaceChecks, FitGivesEachCodeInTheDocumentedOrder)
{
    // Cases with one fault show which code belongs to it. Cases with two faults that have
    // different codes fix the order: {nc = -1, npr = 0} must give REGFIT_NEGATIVE_NC, so nc has to
    // be looked at before npr. Swapping two checks in the interface fails here even when each
    // check is right by itself.
    const fit_case cases[] = {
        {"valid", [](fit_call&) {}, REGFIT_OK},
        {"null weights", [](fit_call& f) { f.w = nullptr; }, REGFIT_OK},
        {"no constraints, c, d and ldc unused",
         [](fit_call& f) { f.nc = 0; f.c = f.d = nullptr; f.ldc = 0; }, REGFIT_OK},
        {"identical columns", [](fit_call& f) {
             // Both columns are 1, 2, 3, 4. All sums of products are small integers (1 + 4 + 9 +
             // 16 = 30), so elimination cancels exactly, 30 - 30 * 30 / 30 = 0, and the pivot is a
             // true zero. Contrast the column that is three times another only to rounding, which
             // expects a different code.
             static const double same[] = {1, 1, 2, 2, 3, 3, 4, 4};
             f.x = same; }, REGFIT_SINGULAR},
        // The diagnosis of the results, after the fit, in its order.
        {"a NaN observation", [](fit_call& f) {
             // The factors depend on x, w and c but not on y, so this fault cannot show as a bad
             // pivot and has to be found in the results.
             static const double y[] = {1, 3, NAN, 8};
             f.y = y; }, REGFIT_NOT_FINITE},
        {"a NaN regressor, not the NaN pivot it makes", [](fit_call& f) {
             static const double x[] = {1, 0, 1, NAN, 1, 2, 1, 3};
             f.x = x; }, REGFIT_NOT_FINITE},
        {"an infinite value of a constraint", [](fit_call& f) {
             // Only d is changed; the design, the weights and the constraint's coefficients stay
             // valid and finite.
             static const double d[] = {INFINITY};
             f.d = d; }, REGFIT_NOT_FINITE},
        {"not finite before a zero pivot", [](fit_call& f) {
             static const double same[] = {1, 1, 2, 2, 3, 3, 4, 4}, w[] = {1, 1, INFINITY, 1};
             f.x = same; f.w = w; }, REGFIT_NOT_FINITE},
        {"a column three times the other, to rounding", [](fit_call& f) {
             // 3 * t rounded, as a user's column of 3 * t would hold it.
             static const double x[] = {0.1, 0.30000000000000004, 0.2, 0.6000000000000001,
                                        0.3, 0.8999999999999999, 0.7, 2.0999999999999996};
             // 3 * 0.1 in doubles is 0.30000000000000004, so the second column misses an exact
             // multiple by rounding. What is left of its pivot is rounding noise that need not be
             // zero, hence REGFIT_DEPENDENT_COLUMN and not REGFIT_SINGULAR. The constraint is
             // dropped so that the two columns alone decide the outcome.
             f.x = x; f.nc = 0; }, REGFIT_DEPENDENT_COLUMN},
        {"a constraint that is a tenth of the other", [](fit_call& f) {
             // b0 - b1 = 1 and 0.1 b0 - 0.1 b1 = 0.3: not met together.
             static const double c[] = {1, -1, 0.1, -0.1}, d[] = {1, 0.3};
             // Two constraints make N = 2 + 2 = 4, so lda must rise from 3 to 4. Without that the
             // case would stop at REGFIT_BAD_LEADING_DIMENSION and never reach the fit.
             f.c = c; f.d = d; f.nc = 2; f.lda = 4; }, REGFIT_DEPENDENT_CONSTRAINT},
        {"layout", [](fit_call& f) { f.layout = 0; }, REGFIT_BAD_LAYOUT},
        {"layout before the counts", [](fit_call& f) { f.layout = 103; f.nc = -1; },
         REGFIT_BAD_LAYOUT},
        {"nc < 0", [](fit_call& f) { f.nc = -1; }, REGFIT_NEGATIVE_NC},
        {"nc < 0 before npr", [](fit_call& f) { f.nc = -1; f.npr = 0; }, REGFIT_NEGATIVE_NC},
        {"npr <= 0", [](fit_call& f) { f.npr = 0; }, REGFIT_NONPOSITIVE_NPR},
        {"npr before npt", [](fit_call& f) { f.npr = -1; f.npt = -5; }, REGFIT_NONPOSITIVE_NPR},
        {"npt < npr", [](fit_call& f) { f.npt = 1; }, REGFIT_TOO_FEW_OBSERVATIONS},
        {"npt before nc > npr", [](fit_call& f) { f.npt = 1; f.nc = 3; },
         REGFIT_TOO_FEW_OBSERVATIONS},
        {"nc > npr", [](fit_call& f) { f.nc = 3; }, REGFIT_TOO_MANY_CONSTRAINTS},
        {"counts before leading dimensions", [](fit_call& f) { f.nc = 3; f.ldx = 0; },
         REGFIT_TOO_MANY_CONSTRAINTS},
        {"row-major ldx < npr", [](fit_call& f) { f.ldx = 1; }, REGFIT_BAD_LEADING_DIMENSION},
        {"column-major ldx < npt", [](fit_call& f) { f.layout = REGFIT_COL_MAJOR; f.ldx = 3; },
         REGFIT_BAD_LEADING_DIMENSION},
        {"ldc < npr", [](fit_call& f) { f.ldc = 1; }, REGFIT_BAD_LEADING_DIMENSION},
        {"column-major ldc < nc", [](fit_call& f) {
             // In column-major layout c is nc by npr, so ldc has to be at least nc = 1. ldx is
             // raised to npt = 4 because the row-major value 2 would be refused with the same
             // code, and the case would then pass without testing ldc.
             f.layout = REGFIT_COL_MAJOR; f.ldx = 4; f.ldc = 0; }, REGFIT_BAD_LEADING_DIMENSION},
        {"lda < npr + nc", [](fit_call& f) { f.lda = 2; }, REGFIT_BAD_LEADING_DIMENSION},
        {"npr + nc beyond int", [](fit_call& f) {
             // nc = npr = 2^30 still satisfies nc <= npr, but the sum is 2^31, one more than an
             // int holds, so no lda can be large enough. The comparison of lda with npr + nc must
             // therefore not be made in int, where the sum overflows.
             huge_counts(f); f.nc = 1 << 30; }, REGFIT_BAD_LEADING_DIMENSION},
        {"leading dimensions before arrays", [](fit_call& f) { f.lda = 2; f.x = nullptr; },
         REGFIT_BAD_LEADING_DIMENSION},
        {"extent of a beyond the address space", huge_counts, REGFIT_TOO_LARGE},
        {"extent of x beyond the address space", [](fit_call& f) {
             // npr stays 2, so a remains 3 by 3 and only x is too large: about 2^31 rows of 2^31
             // doubles each, counting the leading dimension.
             f.npt = INT_MAX; f.ldx = INT_MAX; }, REGFIT_TOO_LARGE},
        {"extents before arrays", [](fit_call& f) { huge_counts(f); f.y = nullptr; },
         REGFIT_TOO_LARGE},
        {"x", [](fit_call& f) { f.x = nullptr; }, REGFIT_NULL_ARRAY},
        {"y", [](fit_call& f) { f.y = nullptr; }, REGFIT_NULL_ARRAY},
        {"c", [](fit_call& f) { f.c = nullptr; }, REGFIT_NULL_ARRAY},
        {"d", [](fit_call& f) { f.d = nullptr; }, REGFIT_NULL_ARRAY},
        {"par", [](fit_call& f) { f.par = nullptr; }, REGFIT_NULL_ARRAY},
        {"a", [](fit_call& f) { f.a = nullptr; }, REGFIT_NULL_ARRAY},
        {"resid", [](fit_call& f) { f.resid = nullptr; }, REGFIT_NULL_ARRAY},
        {"s2", [](fit_call& f) { f.s2 = nullptr; }, REGFIT_NULL_ARRAY},
        {"sumw", [](fit_call& f) { f.sumw = nullptr; }, REGFIT_NULL_ARRAY},
    };
    // Outputs and call are built anew for each case. A fit that succeeded would otherwise leave
    // its numbers behind, and the canary check of the next refusal would fail.
    for (const fit_case& c : cases) {
        outputs o = fresh_outputs();
        fit_call f = line_fit(o);
        c.change(f);
        EXPECT_EQ(call(f), c.code) << c.what;
        // Every code but the fit's own and its diagnosis's writes nothing.
        bool fits = c.code == REGFIT_OK || c.code == REGFIT_SINGULAR ||
                    (c.code >= REGFIT_NOT_FINITE && c.code <= REGFIT_ARITHMETIC_OVERFLOW);
        // REGFIT_SINGULAR and the diagnosis codes come from a fit that has run and may have filled
        // its outputs, so they are left out of this check. The diagnosis codes are recognised as a
        // range, which relies on their numbers lying between REGFIT_NOT_FINITE and
        // REGFIT_ARITHMETIC_OVERFLOW with no refusal among them.
        if (!fits) {
            EXPECT_TRUE(untouched(o)) << c.what << ": an output was written";
        }
        // The workspace form: its query makes the same checks and writes
        // nothing but the size; the fit in the workspace gives the code.
        outputs q = fresh_outputs();
        // The workspace form gets outputs of its own, because o may already hold the first fit's
        // results and could no longer show whether the query wrote something.
        fit_call g = line_fit(q);
        c.change(g);
        std::size_t bytes = 0;
        // The query checks the arguments but does not fit. A singular or non-finite problem
        // therefore gets REGFIT_OK here and its own code only from the call with a workspace
        // below.
        EXPECT_EQ(call_work(g, nullptr, &bytes), fits ? REGFIT_OK : c.code) << c.what;
        EXPECT_TRUE(untouched(q)) << c.what << ": the query wrote an output";
        if (fits) {
            // The byte count is rounded up to whole doubles: 20 bytes would give 20 / 8 + 1 = 3
            // doubles, or 24 bytes. A vector of double also provides the alignment the workspace
            // needs, and the canary filling makes it clear that the fit may not expect zeros in
            // it.
            std::vector<double> work(bytes / sizeof(double) + 1, canary());
            EXPECT_EQ(call_work(g, work.data(), &bytes), c.code) << c.what;
            // Bits are compared because a fit with a NaN input may leave NaN here, which would not
            // equal itself by value.
            EXPECT_EQ(bits(q.par[0]), bits(o.par[0])) << c.what;
        }
    }
}

// The workspace's own checks, after those of the fit: its size's pointer,
// then a workspace smaller than the size asked for or misaligned.  Each
// refusal writes nothing.
TEST(CInterfaceChecks, FitWorkChecksItsWorkspace)
{
    outputs o = fresh_outputs();
    fit_call f = line_fit(o);
    std::size_t bytes = 0;
    // A null size pointer is refused with the code of a null array, even for a query whose other
    // arguments are all valid.
    EXPECT_EQ(call_work(f, nullptr, nullptr), REGFIT_NULL_ARRAY);
    // Now the size pointer is good and the fit's own argument is bad, which shows that the size is
    // stored only after all the checks have passed.
    f.x = nullptr;
    EXPECT_EQ(call_work(f, nullptr, &bytes), REGFIT_NULL_ARRAY);
    EXPECT_EQ(bytes, 0u) << "a refused query wrote the size";
    // Rebuilt because x was set to null above; o still holds nothing but canaries.
    f = line_fit(o);
    ASSERT_EQ(call_work(f, nullptr, &bytes), REGFIT_OK);
    EXPECT_GT(bytes, 0u);
    // One double more than rounding up needs, so that a workspace starting 4 bytes in still has
    // the full size behind it. The refusal of the misaligned pointer below can then be due to
    // alignment alone.
    std::vector<double> work(bytes / sizeof(double) + 2, canary());
    // One byte short is the closest failing size, so a check that rounded down to whole doubles or
    // was off by one would be caught.
    std::size_t small = bytes - 1;
    EXPECT_EQ(call_work(f, work.data(), &small), REGFIT_BAD_ARGUMENT);
    std::size_t enough = bytes;
    // The vector's storage is aligned for double, so 4 bytes further in is not a multiple of 8.
    char* misaligned = reinterpret_cast<char*>(work.data()) + 4;
    EXPECT_EQ(call_work(f, misaligned, &enough), REGFIT_BAD_ARGUMENT);
    EXPECT_TRUE(untouched(o));
    // The same workspace and outputs now succeed, which shows that the refusals above came from
    // the size and the alignment and not from the rest of the call.
    EXPECT_EQ(call_work(f, work.data(), &enough), REGFIT_OK);
    EXPECT_EQ(enough, bytes) << "the fit changed the size it was given";
}

// A successful fit of the line, for the functions that take its factors.
struct line_factors {
    // With lda = 3 the fit fills par[0..2], the two coefficients and then the multiplier of the
    // constraint, and the first 9 elements of a.
    double par[4], a[16], resid[4], s2, sumw;
};

// Gives the prediction, covariance, statistics and diagnosis-like checks real factors to read,
// made by the interface itself. The struct is returned by value, so each test owns a copy and may
// change it.
line_factors fitted_line()
{
    line_factors f;
    // Null weights stand for unit weights. EXPECT is used because GoogleTest's ASSERT macros
    // return from the function without a value, which a function with a result cannot do.
    EXPECT_EQ(regfit_fit(REGFIT_ROW_MAJOR, 4, 2, 1, line_x, 2, line_y, nullptr, line_c, 2, line_d,
                         f.par, f.a, 3, f.resid, &f.s2, &f.sumw),
              REGFIT_OK);
    return f;
}

// The arguments of regfit_predict in its order, filled by position in the test below. par and a
// are const here: they are the factors of an earlier fit and inputs of this call.
struct predict_call {
    int layout, m, npr, nc, kind;
    const double* x;
    int ldx;
    const double *par, *a;
    int lda;
    double s2;
    // var may be null, which asks for the values alone; yhat may be null only when m is 0.
    double *yhat, *var;
};

struct predict_case {
    const char* what;
    void (*change)(predict_call&);
    int code;
};

// Applies the scheme of the fit's table to regfit_predict. The interface tells apart three
// situations that look alike: no vectors (m = 0), no variances wanted (var null), and a missing
// array. Each one has its cases, alone and combined with another fault.
TEST(CInterfaceChecks, PredictGivesEachCodeInTheDocumentedOrder)
{
    const predict_case cases[] = {
        {"valid", [](predict_call&) {}, REGFIT_OK},
        {"constrained", [](predict_call& p) { p.kind = REGFIT_CONSTRAINED; }, REGFIT_OK},
        {"no vectors, none given", [](predict_call& p) {
             // With m = 0 nothing is read or written per vector, so x, yhat and var may all be
             // null. par is still demanded, as a later case shows, so an empty prediction does not
             // switch off the check of the factors.
             p.m = 0; p.x = nullptr; p.yhat = p.var = nullptr; }, REGFIT_OK},
        {"layout", [](predict_call& p) { p.layout = 1; }, REGFIT_BAD_LAYOUT},
        {"layout before m", [](predict_call& p) { p.layout = 1; p.m = -1; }, REGFIT_BAD_LAYOUT},
        {"m < 0", [](predict_call& p) { p.m = -1; }, REGFIT_BAD_ARGUMENT},
        {"kind", [](predict_call& p) { p.kind = 2; }, REGFIT_BAD_ARGUMENT},
        {"kind before the counts", [](predict_call& p) { p.kind = -1; p.npr = 0; },
         REGFIT_BAD_ARGUMENT},
        {"nc < 0", [](predict_call& p) { p.nc = -1; }, REGFIT_NEGATIVE_NC},
        {"npr <= 0", [](predict_call& p) { p.npr = 0; }, REGFIT_NONPOSITIVE_NPR},
        {"nc > npr", [](predict_call& p) { p.nc = 3; }, REGFIT_TOO_MANY_CONSTRAINTS},
        {"row-major ldx < npr", [](predict_call& p) { p.ldx = 1; },
         REGFIT_BAD_LEADING_DIMENSION},
        {"column-major ldx < m", [](predict_call& p) { p.layout = REGFIT_COL_MAJOR; p.ldx = 3; },
         REGFIT_BAD_LEADING_DIMENSION},
        {"column-major ldx < 1", [](predict_call& p) {
             // With m = 0 the rule ldx >= m would admit 0. The leading dimension must still be at
             // least 1, so the limit in column-major layout is the larger of 1 and m.
             p.layout = REGFIT_COL_MAJOR; p.m = 0; p.ldx = 0; }, REGFIT_BAD_LEADING_DIMENSION},
        {"lda < npr + nc", [](predict_call& p) { p.lda = 2; }, REGFIT_BAD_LEADING_DIMENSION},
        {"extent of x", [](predict_call& p) { p.m = INT_MAX; p.ldx = INT_MAX; },
         REGFIT_TOO_LARGE},
        {"extent of a", [](predict_call& p) {
             // npr + nc = 2^31 - 1 = lda and ldx = npr, so the count and leading-dimension checks
             // pass and the extents remain. par and a still point at the small arrays of the line,
             // so the refusal must come before any of them is read.
             p.npr = 1 << 30; p.nc = (1 << 30) - 1; p.ldx = p.npr; p.lda = INT_MAX; },
         REGFIT_TOO_LARGE},
        {"extents before arrays", [](predict_call& p) {
             // Two faults at once: an x of about 2^62 elements and a null par. REGFIT_TOO_LARGE
             // shows that extents are computed before pointers are looked at.
             p.m = INT_MAX; p.ldx = INT_MAX; p.par = nullptr; }, REGFIT_TOO_LARGE},
        {"x", [](predict_call& p) { p.x = nullptr; }, REGFIT_NULL_ARRAY},
        {"par", [](predict_call& p) { p.par = nullptr; }, REGFIT_NULL_ARRAY},
        {"par, also for no vectors", [](predict_call& p) { p.m = 0; p.par = nullptr; },
         REGFIT_NULL_ARRAY},
        {"a", [](predict_call& p) { p.a = nullptr; }, REGFIT_NULL_ARRAY},
        {"yhat", [](predict_call& p) { p.yhat = nullptr; }, REGFIT_NULL_ARRAY},
        {"no var: the values alone", [](predict_call& p) { p.var = nullptr; }, REGFIT_OK},
        {"no var, but yhat", [](predict_call& p) { p.var = nullptr; p.yhat = nullptr; },
         REGFIT_NULL_ARRAY},
        {"no var, but a", [](predict_call& p) { p.var = nullptr; p.a = nullptr; },
         REGFIT_NULL_ARRAY},
        {"no var, lda checked", [](predict_call& p) { p.var = nullptr; p.lda = 2; },
         REGFIT_BAD_LEADING_DIMENSION},
    };
    // One fit serves all the cases, since regfit_predict only reads its factors.
    line_factors f = fitted_line();
    for (const predict_case& c : cases) {
        outputs o = fresh_outputs();
        // The four rows of line_x serve as the vectors to predict at, so the outputs are exactly
        // the four elements of o.yhat and o.var.
        predict_call p = {REGFIT_ROW_MAJOR, 4, 2, 1, REGFIT_UNCONSTRAINED, line_x, 2,
                          f.par, f.a, 3, f.s2, o.yhat, o.var};
        c.change(p);
        EXPECT_EQ(regfit_predict(p.layout, p.m, p.npr, p.nc, p.kind, p.x, p.ldx, p.par, p.a,
                                 p.lda, p.s2, p.yhat, p.var),
                  c.code)
            << c.what;
        // A call for zero vectors succeeds but has nothing to store, so it is held to the same
        // rule as a refusal.
        if (c.code != REGFIT_OK || p.m == 0) {
            EXPECT_TRUE(untouched(o)) << c.what << ": an output was written";
        }
        // When the values are wanted without variances, yhat has been written and untouched would
        // fail. Only o.var is examined, to show that a null var did not lead to a write elsewhere
        // in these outputs.
        if (!p.var) {
            for (double v : o.var)
                EXPECT_EQ(bits(v), bits(canary())) << c.what << ": a variance was written";
        }
    }
}

// The arguments of regfit_covariance in its order. There is no layout among them: a covariance
// matrix is symmetric, so it reads the same by rows and by columns.
struct covariance_call {
    int npr, nc, kind;
    const double *par, *a;
    int lda;
    double s2;
    double* cov;
    int ldcov;
};

struct covariance_case {
    const char* what;
    void (*change)(covariance_call&);
    int code;
};

// The checks of regfit_covariance, with the kind looked at before the counts as in regfit_predict.
// Each case starts from the factors of the line's fit and a 2 by 2 result.
TEST(CInterfaceChecks, CovarianceGivesEachCodeInTheDocumentedOrder)
{
    const covariance_case cases[] = {
        {"valid", [](covariance_call&) {}, REGFIT_OK},
        {"constrained", [](covariance_call& v) { v.kind = REGFIT_CONSTRAINED; }, REGFIT_OK},
        {"kind", [](covariance_call& v) { v.kind = 5; }, REGFIT_BAD_ARGUMENT},
        {"kind before the counts", [](covariance_call& v) { v.kind = 5; v.nc = -1; },
         REGFIT_BAD_ARGUMENT},
        {"nc < 0", [](covariance_call& v) { v.nc = -1; }, REGFIT_NEGATIVE_NC},
        {"npr <= 0", [](covariance_call& v) { v.npr = -3; }, REGFIT_NONPOSITIVE_NPR},
        {"nc > npr", [](covariance_call& v) { v.nc = 3; }, REGFIT_TOO_MANY_CONSTRAINTS},
        {"lda < npr + nc", [](covariance_call& v) { v.lda = 2; }, REGFIT_BAD_LEADING_DIMENSION},
        {"ldcov < npr", [](covariance_call& v) { v.ldcov = 1; }, REGFIT_BAD_LEADING_DIMENSION},
        {"extent of a", [](covariance_call& v) {
             // ldcov is raised with npr, and lda to npr + nc = 2^31 - 1. Left at 2 and 3 they
             // would be refused first, as leading dimensions, and the extents would not be
             // reached.
             v.npr = 1 << 30; v.nc = (1 << 30) - 1; v.ldcov = v.npr; v.lda = INT_MAX; },
         REGFIT_TOO_LARGE},
        {"par", [](covariance_call& v) { v.par = nullptr; }, REGFIT_NULL_ARRAY},
        {"a", [](covariance_call& v) { v.a = nullptr; }, REGFIT_NULL_ARRAY},
        {"cov", [](covariance_call& v) { v.cov = nullptr; }, REGFIT_NULL_ARRAY},
    };
    line_factors f = fitted_line();
    for (const covariance_case& c : cases) {
        outputs o = fresh_outputs();
        // npr = 2 and ldcov = 2 make the result fill the four elements of o.cov exactly.
        covariance_call v = {2, 1, REGFIT_UNCONSTRAINED, f.par, f.a, 3, f.s2, o.cov, 2};
        c.change(v);
        EXPECT_EQ(regfit_covariance(v.npr, v.nc, v.kind, v.par, v.a, v.lda, v.s2, v.cov, v.ldcov),
                  c.code)
            << c.what;
        if (c.code != REGFIT_OK) {
            EXPECT_TRUE(untouched(o)) << c.what << ": an output was written";
        }
    }
}

// The checks of regfit_statistics, which needs no factors but only the observations, s2 and sumw.
// The table holds plain values because few arguments vary.
TEST(CInterfaceChecks, StatisticsGivesEachCodeInTheDocumentedOrder)
{
    const struct {
        const char* what;
        int npt, npr;
        // Whether the array is passed or replaced by null. y may be null when there are no
        // observations, as the second case shows, while stats is required.
        bool y, stats;
        int code;
    } cases[] = {
        {"valid", 4, 2, true, true, REGFIT_OK},
        {"no observations, no y", 0, 2, false, true, REGFIT_OK},
        {"npt < 0", -1, 2, true, true, REGFIT_BAD_ARGUMENT},
        {"npt before npr", -1, 0, true, true, REGFIT_BAD_ARGUMENT},
        {"npr <= 0", 4, 0, true, true, REGFIT_NONPOSITIVE_NPR},
        {"npr before arrays", 4, 0, false, false, REGFIT_NONPOSITIVE_NPR},
        {"y", 4, 2, false, true, REGFIT_NULL_ARRAY},
        {"stats", 4, 2, true, false, REGFIT_NULL_ARRAY},
    };
    // Only s2 and sumw of this fit are used; the weights are passed as null, matching the null
    // weights of the fit itself.
    line_factors f = fitted_line();
    for (const auto& c : cases) {
        outputs o = fresh_outputs();
        EXPECT_EQ(regfit_statistics(c.npt, c.npr, c.y ? line_y : nullptr, nullptr, f.s2, f.sumw,
                                    c.stats ? o.stats : nullptr),
                  c.code)
            << c.what;
        if (c.code != REGFIT_OK) {
            EXPECT_TRUE(untouched(o)) << c.what << ": an output was written";
        }
    }
}

// The report's rule, one figure at a time on a report that is a result:
// a NaN anywhere, or an infinite estimate, standard error, residual,
// fitted value or variance, is none; an infinite R-sq, Reg. MS or F is.
// Then the checks, in the documented order.
TEST(CInterfaceChecks, ReportIsResultByTheProgramsRule)
{
    // Sized for 3 observations and 2 coefficients, the counts passed in the calls below. b_var
    // holds variances, not standard errors, so a negative value there means a standard error that
    // is not a number.
    struct figures {
        double b[2], b_var[2], stats[REGFIT_NSTATS], resid[3], fitted[3], var[3];
    };
    // A report with finite figures and positive variances, which the first case confirms to be a
    // result. The other cases start from a copy of it, so a different answer can only come from
    // the figures they change.
    const figures good = {{1, 2}, {0.5, 0.25}, {10, 0.9, 4, 8, 0.5, std::sqrt(0.5)},
                          {0.1, -0.2, 0.1}, {1, 2, 3}, {0.1, 0.2, 0.3}};
    // The variance cases mark the boundary at zero: -1e-300 already spoils the report although it
    // is tiny, while -0.0 does not, because it equals 0 and its square root is -0.0, not NaN. A
    // test on the sign bit instead of on < 0 would get the last case wrong.
    const struct {
        const char* what;
        void (*change)(figures&);
        int is_result;
    } cases[] = {
        {"all finite", [](figures&) {}, 1},
        {"infinite F", [](figures& f) { f.stats[REGFIT_STAT_F] = INFINITY; }, 1},
        {"infinite R-sq and Reg. MS", [](figures& f) {
             f.stats[REGFIT_STAT_RSQ] = -INFINITY; f.stats[REGFIT_STAT_REG_MS] = INFINITY; }, 1},
        {"NaN F", [](figures& f) { f.stats[REGFIT_STAT_F] = NAN; }, 0},
        {"NaN R-sq", [](figures& f) { f.stats[REGFIT_STAT_RSQ] = NAN; }, 0},
        {"infinite Res.Stdev.", [](figures& f) { f.stats[REGFIT_STAT_RES_STDEV] = INFINITY; }, 0},
        {"infinite estimate", [](figures& f) { f.b[1] = -INFINITY; }, 0},
        {"infinite estimate variance", [](figures& f) { f.b_var[0] = INFINITY; }, 0},
        {"negative estimate variance", [](figures& f) { f.b_var[0] = -1; }, 0},
        {"infinite residual", [](figures& f) { f.resid[2] = INFINITY; }, 0},
        {"NaN fitted value", [](figures& f) { f.fitted[0] = NAN; }, 0},
        {"negative variance", [](figures& f) { f.var[1] = -1e-300; }, 0},
        {"negative zero variance", [](figures& f) { f.var[1] = -0.0; }, 1},
    };
    for (const auto& c : cases) {
        figures f = good;
        c.change(f);
        // Neither 0 nor 1, so a call that returned REGFIT_OK without storing an answer is noticed.
        int is_result = -1;
        EXPECT_EQ(regfit_report_is_result(3, 2, f.b, f.b_var, f.stats, f.resid, f.fitted, f.var,
                                          &is_result),
                  REGFIT_OK)
            << c.what;
        EXPECT_EQ(is_result, c.is_result) << c.what;
    }
    figures f = good;
    int is_result = -1;
    // Without observations the residuals, fitted values and variances may be null, and the
    // estimates and statistics alone decide.
    EXPECT_EQ(regfit_report_is_result(0, 2, f.b, f.b_var, f.stats, nullptr, nullptr, nullptr,
                                      &is_result),
              REGFIT_OK);
    EXPECT_EQ(is_result, 1);
    // Set back once and then left alone: all the refusals that follow share this variable, and the
    // last line of the test checks that none of them stored an answer.
    is_result = -1;
    // npt and npr are both bad; REGFIT_BAD_ARGUMENT shows that npt is checked first.
    EXPECT_EQ(regfit_report_is_result(-1, 0, f.b, f.b_var, f.stats, f.resid, f.fitted, f.var,
                                      &is_result),
              REGFIT_BAD_ARGUMENT);
    // npr is bad and b is null; the count is reported, so counts are checked before arrays.
    EXPECT_EQ(regfit_report_is_result(3, 0, nullptr, f.b_var, f.stats, f.resid, f.fitted, f.var,
                                      &is_result),
              REGFIT_NONPOSITIVE_NPR);
    EXPECT_EQ(regfit_report_is_result(3, 2, f.b, nullptr, f.stats, f.resid, f.fitted, f.var,
                                      &is_result),
              REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_report_is_result(3, 2, f.b, f.b_var, nullptr, f.resid, f.fitted, f.var,
                                      &is_result),
              REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_report_is_result(3, 2, f.b, f.b_var, f.stats, f.resid, f.fitted, nullptr,
                                      &is_result),
              REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_report_is_result(3, 2, f.b, f.b_var, f.stats, f.resid, f.fitted, f.var,
                                      nullptr),
              REGFIT_NULL_ARRAY);
    EXPECT_EQ(is_result, -1) << "a refusal wrote the answer";
}

// The reader's own checks, and its message: cut to the room given,
// always terminated, left alone where there is no room.
TEST(CInterfaceChecks, ReadProblemRefusesNullsAndCutsItsMessage)
{
    // Not initialised on purpose: the calls below must bring it into a defined state themselves,
    // even when they fail.
    regfit_problem p;
    char message[16];
    // The buffer of 16 holds 15 characters and the terminator, which is why the full sentence is
    // cut to 15 for the comparison.
    EXPECT_EQ(regfit_read_problem(nullptr, &p, message, sizeof message), REGFIT_NULL_ARRAY);
    EXPECT_EQ(std::string(message), std::string(regfit_strerror(REGFIT_NULL_ARRAY)).substr(0, 15));
    // A null message with size 0 is accepted, so a caller who wants no text still gets the code.
    EXPECT_EQ(regfit_read_problem("examples/line.dat", nullptr, nullptr, 0), REGFIT_NULL_ARRAY);
    // Null text is refused when its length claims a byte. With length 0, as below, it counts as an
    // empty text and fails only for its content, with REGFIT_BAD_FILE.
    EXPECT_EQ(regfit_read_problem_text(nullptr, 1, &p, nullptr, 0), REGFIT_NULL_ARRAY);

    // Known content, to show that a size of 0 keeps the message from being written, even its
    // terminator.
    std::strcpy(message, "kept");
    EXPECT_EQ(regfit_read_problem_text(nullptr, 0, &p, message, 0), REGFIT_BAD_FILE);
    EXPECT_STREQ(message, "kept");
    // A failed read leaves the problem empty, with zero counts and null arrays, and not as it was
    // before the call.
    EXPECT_EQ(p.npt, 0);
    EXPECT_EQ(p.w, nullptr);
    // Room for 10 leaves 9 characters, "Error in " with its trailing space, before the terminator.
    EXPECT_EQ(regfit_read_problem_text("1 2", 3, &p, message, 10), REGFIT_BAD_FILE);
    EXPECT_STREQ(message, "Error in ");
    EXPECT_EQ(regfit_read_problem("tests/cli/no/such/file", &p, message, sizeof message),
              REGFIT_CANNOT_OPEN);
    EXPECT_STREQ(message, "Error in openin");
    // Freeing null does nothing, like free itself.
    regfit_free_problem(nullptr);
    // The last read into p failed, so this relies on the reader having left it empty. A caller may
    // free a problem after any outcome.
    regfit_free_problem(&p);
}

namespace fs = std::filesystem;

// Makes the name of the scratch folder differ between test processes that run at the same time, so
// that one does not delete the files of another.
long process_id()
{
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<long>(getpid());
#endif
}

// The name of the bytes s: UTF-8 made UTF-16 on Windows, the bytes
// themselves elsewhere.
fs::path name_of(const char* s)
{
#ifdef _WIN32
    // A path built straight from a char string on Windows would be decoded with the ANSI code
    // page, which is what this test has to avoid.
    return fs::u8path(s);
#else
    // On POSIX systems a path keeps the bytes it is given, so names that are not UTF-8 also reach
    // the file system unchanged.
    return fs::path(std::string(s));
#endif
}

// Paths in UTF-8 on every system, with names of no single ANSI code page
// (on Windows opened through UTF-16, as fitreport.exe opens them), in a
// scratch folder: the problem of the file copied there.  Bytes that are not
// UTF-8 open nothing on Windows, though the ANSI code page (1252) would read
// "donn\xE9es.dat" as données.dat, which is there; elsewhere they are the
// name's bytes, and open the file of those bytes.
TEST(CInterface, ReadProblemTakesUtf8Paths)
{
    struct path_case {
        const char* name;  // the bytes of the path within the folder
        bool utf8;         // whether they are UTF-8, and so a file is made of them
    };
    // The literals are split after some escapes because a hexadecimal escape takes as many hex
    // digits as follow. In "\xA9es" the e would be read as part of the number; "\xA9" "es" ends
    // the escape first, and the compiler joins the two pieces afterwards.
    const path_case cases[] = {
        {"donn\xC3\xA9" "es.dat", true},                             // données.dat
        {"\xE6\x95\xB0\xE6\x8D\xAE.dat", true},                   // 数据.dat
        {"\xCE\xBB-donn\xC3\xA9" "es/\xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC.dat", true},
        {"\xF0\x9F\x98\x80 beyond the BMP.dat", true},             // an emoji
        {"donn\xE9" "es.dat", false},                                // Latin-1 é
        {"\xED\xA0\x80.dat", false},                                // an encoded surrogate
        {"\xC3.dat", false},                                         // a sequence cut short
        {"\xC0\xAE.dat", false},                                     // an overlong '.'
    };
    // The reference problem, read through a plain ASCII path; the copies read below must equal it.
    regfit_problem line;
    ASSERT_EQ(regfit_read_problem("examples/line.dat", &line, nullptr, 0), REGFIT_OK);
    fs::path dir = fs::temp_directory_path() /
                   ("regfit-utf8-paths-" + std::to_string(process_id()));
    // Clears what an earlier run with the same process id may have left, since copy_file fails if
    // its target exists.
    fs::remove_all(dir);
    // Creates the scratch folder and, inside it, the subfolder that the third case needs, so that
    // a folder name beyond ASCII is tested as well as a file name.
    fs::create_directories(dir / name_of("\xCE\xBB-donn\xC3\xA9" "es"));
    for (const path_case& c : cases) {
#ifdef _WIN32
        if (!c.utf8)
            continue;  // Windows names are UTF-16, which these bytes are not
#endif
        // The copies are made through std::filesystem and not through the interface, so the names
        // on disk do not depend on the code under test.
        fs::copy_file("examples/line.dat", dir / name_of(c.name));
    }
    for (const path_case& c : cases) {
        // The path is joined as bytes and not as an fs::path, because the interface takes bytes
        // and must do its own conversion. This relies on C++17, where u8string returns a
        // std::string; from C++20 on it returns another type.
        std::string path = dir.u8string() + "/" + c.name;
        regfit_problem p;
        char message[1024];
        int code = regfit_read_problem(path.c_str(), &p, message, sizeof message);
#ifdef _WIN32
        bool opens = c.utf8;
#else
        bool opens = true;
#endif
        if (!opens) {
            EXPECT_EQ(code, REGFIT_CANNOT_OPEN) << path;
            // The message repeats the path byte for byte, also when those bytes are not UTF-8.
            EXPECT_EQ(message, "Error in opening " + path);
            continue;
        }
        ASSERT_EQ(code, REGFIT_OK) << path << ": " << message;
        // The count, ss and the bits of y are enough to tell that the copy was read and not some
        // other file.
        EXPECT_EQ(p.npt, line.npt) << path;
        EXPECT_EQ(bits(p.ss), bits(line.ss)) << path;
        EXPECT_EQ(bits(copied(p.y, size_of(p.npt))), bits(copied(line.y, size_of(line.npt))))
            << path;
        // A problem that was read holds storage of the library and is given back after each case.
        // The branch above skips this, as a failed read has nothing to release.
        regfit_free_problem(&p);
    }
    regfit_free_problem(&line);
    fs::remove_all(dir);
}

// Ties three statements of the version together, the text of regfit_version, the macros of the C
// header and those of the library header, so that raising one without the others fails. It then
// checks the sentence of each result code.
TEST(CInterface, VersionAndSentences)
{
    std::string version = std::to_string(REGFIT_C_VERSION_MAJOR) + "." +
                          std::to_string(REGFIT_C_VERSION_MINOR) + "." +
                          std::to_string(REGFIT_C_VERSION_PATCH);
    EXPECT_EQ(regfit_version(), version);
    EXPECT_EQ(version, std::to_string(REGFIT_VERSION_MAJOR) + "." +
                           std::to_string(REGFIT_VERSION_MINOR) + "." +
                           std::to_string(REGFIT_VERSION_PATCH));
    std::vector<std::string> seen;
    // Runs over all the integers between the two codes, so the codes must be numbered without gaps
    // and REGFIT_BAD_BYTES must stay the last. A code added after it makes the check one past the
    // end fail, as a reminder to extend the loop.
    for (int code = REGFIT_OK; code <= REGFIT_BAD_BYTES; ++code) {
        std::string s = regfit_strerror(code);
        EXPECT_NE(s, "unknown result code") << code;
        // Compares with the sentences seen so far, so two codes that share a sentence are found,
        // for instance after a copied line was not edited.
        for (const std::string& t : seen)
            EXPECT_NE(s, t) << code;
        seen.push_back(s);
    }
    EXPECT_STREQ(regfit_strerror(-1), "unknown result code");
    EXPECT_STREQ(regfit_strerror(REGFIT_BAD_BYTES + 1), "unknown result code");
}

// The problems of the bit-for-bit tests: constrained and not, weighted and
// not, the small kernels and the tiled ones.
const char* const bit_problems[] = {
    "examples/line-constrained.dat",     "examples/line-weights-two.dat",
    "tests/nist/Longley.dat",            "tests/bindings/data/gen-60-4-2-7.dat",
    "tests/bindings/data/gen-200-20-4-13.dat",
};

// One value and one variance for each row of the design.
struct predicted {
    std::vector<double> yhat, var;
};

// Predicts at the rows of the problem's own design. The layout and padding here concern x alone
// and may differ from those of the fit f, whose factors are passed with their own lda.
predicted predict_flat(const flat_problem& p, const c_fit& f, int kind, int layout, int pad)
{
    // A row has npr elements in row-major layout and a column has npt in column-major; the padding
    // is added to whichever is contiguous.
    int ldx = (layout == REGFIT_ROW_MAJOR ? p.npr : p.npt) + pad;
    std::vector<double> x = laid_out(p.x, p.npt, p.npr, layout, ldx);
    predicted r{std::vector<double>(size_of(p.npt), canary()),
                std::vector<double>(size_of(p.npt), canary())};
    EXPECT_EQ(regfit_predict(layout, p.npt, p.npr, p.nc, kind, x.data(), ldx, f.par.data(),
                             f.a.data(), f.lda, f.s2, r.yhat.data(), r.var.data()),
              REGFIT_OK);
    return r;
}

// Returns the matrix with its padding, so element (i, j) is at i * ldcov + j and the elements from
// npr to ldcov - 1 of each row are not part of the result.
std::vector<double> covariance_of(const flat_problem& p, const c_fit& f, int kind, int ldcov)
{
    std::vector<double> cov(size_of(p.npr) * size_of(ldcov), canary());
    EXPECT_EQ(regfit_covariance(p.npr, p.nc, kind, f.par.data(), f.a.data(), f.lda, f.s2,
                                cov.data(), ldcov),
              REGFIT_OK);
    return cov;
}

// Row-major, column-major and padded leading dimensions, and null weights
// for unit ones: the same bits in every output, and no input written.
TEST(CInterface, LayoutsAndLeadingDimensionsGiveTheSameBits)
{
    for (const char* path : bit_problems) {
        flat_problem p = read_flat(path);
        // A copy made before any call, compared at the end to show that x, y and w were left as
        // they were.
        flat_problem before = p;
        int n = p.npr + p.nc;
        // Row-major without padding and with the file's weights: the reference for all the
        // variants.
        c_fit base = fit_flat(p);
        ASSERT_EQ(base.result, REGFIT_OK) << path;
        predicted base_u = predict_flat(p, base, REGFIT_UNCONSTRAINED, REGFIT_ROW_MAJOR, 0);
        predicted base_c = predict_flat(p, base, REGFIT_CONSTRAINED, REGFIT_ROW_MAJOR, 0);
        // The first of the four combinations repeats the reference exactly and shows that a fit
        // can be repeated bit for bit; the other three vary the layout, the padding or both.
        for (int layout : {REGFIT_ROW_MAJOR, REGFIT_COL_MAJOR})
            for (int pad : {0, 3}) {
                c_fit f = fit_flat(p, layout, pad, pad);
                std::string what = std::string(path) + (layout == REGFIT_ROW_MAJOR ? " row" : " col") +
                                   "-major, padding " + std::to_string(pad);
                ASSERT_EQ(f.result, REGFIT_OK) << what;
                EXPECT_EQ(bits(f.par), bits(base.par)) << what;
                // Compared over the n by n block, because the two arrays may have different
                // leading dimensions and then keep the same element at different places.
                EXPECT_EQ(block_bits(f, n), block_bits(base, n)) << what;
                EXPECT_EQ(bits(f.resid), bits(base.resid)) << what;
                EXPECT_EQ(bits(f.s2), bits(base.s2)) << what;
                EXPECT_EQ(bits(f.sumw), bits(base.sumw)) << what;
                predicted u = predict_flat(p, f, REGFIT_UNCONSTRAINED, layout, pad);
                predicted c = predict_flat(p, f, REGFIT_CONSTRAINED, layout, pad);
                EXPECT_EQ(bits(u.yhat), bits(base_u.yhat)) << what;
                EXPECT_EQ(bits(u.var), bits(base_u.var)) << what;
                EXPECT_EQ(bits(c.yhat), bits(base_c.yhat)) << what;
                EXPECT_EQ(bits(c.var), bits(base_c.var)) << what;
                // The padding moves the elements: with npr = 2 and pad = 3, element (1, 0) is at 5
                // in the padded matrix and at 2 in the other. The matrices are therefore compared
                // element by element and not as whole vectors.
                std::vector<double> cov = covariance_of(p, f, REGFIT_CONSTRAINED, p.npr + pad);
                std::vector<double> base_cov = covariance_of(p, base, REGFIT_CONSTRAINED, p.npr);
                for (int i = 0; i < p.npr; ++i)
                    for (int j = 0; j < p.npr; ++j)
                        EXPECT_EQ(bits(cov[size_of(i * (p.npr + pad) + j)]),
                                  bits(base_cov[size_of(i * p.npr + j)]))
                            << what << " cov(" << i << ", " << j << ")";
            }
        EXPECT_EQ(bits(p.x), bits(before.x)) << path;
        EXPECT_EQ(bits(p.y), bits(before.y)) << path;
        EXPECT_EQ(bits(p.w), bits(before.w)) << path;
    }
    // This comparison needs a file whose weights are all 1. The last argument of fit_flat asks for
    // null weights, and sumw must then still come out as the sum of the unit weights.
    flat_problem line = read_flat("examples/line-constrained.dat");
    c_fit ones = fit_flat(line), null_weights = fit_flat(line, REGFIT_ROW_MAJOR, 0, 0, true);
    EXPECT_EQ(bits(null_weights.par), bits(ones.par));
    EXPECT_EQ(bits(null_weights.s2), bits(ones.s2));
    EXPECT_EQ(bits(null_weights.sumw), bits(ones.sumw));

    // The residuals may replace the observations.
    std::vector<double> y = line.y;
    // Made for its arrays only, which have the right sizes for N = 3; the call below overwrites
    // them.
    c_fit f = fit_flat(line);
    // y is passed as the observations and again as resid. The fit must therefore be done with each
    // observation before its residual takes the place, and the result must match a fit into
    // separate storage.
    EXPECT_EQ(regfit_fit(REGFIT_ROW_MAJOR, 4, 2, 1, line.x.data(), 2, y.data(), nullptr,
                         line.c.data(), 2, line.d.data(), f.par.data(), f.a.data(), 3, y.data(),
                         &f.s2, &f.sumw),
              REGFIT_OK);
    EXPECT_EQ(bits(y), bits(ones.resid));
}

// A workspace of the caller's, used again as each fit leaves it, gives the
// bits of regfit_fit in both layouts, with weights and without; the size
// asked for depends on the shape, not on the leading dimensions.
TEST(CInterface, FitInTheCallersWorkspaceGivesTheBitsOfTheFit)
{
    // Shared by all the problems, layouts and weights below and never cleared, so each fit meets
    // the leftovers of another, often of a different shape. A fit that read scratch before writing
    // it would give different bits.
    std::vector<double> work;
    for (const char* path : bit_problems)
        for (int layout : {REGFIT_ROW_MAJOR, REGFIT_COL_MAJOR})
            for (bool null_weights : {false, true}) {
                flat_problem p = read_flat(path);
                std::string what = std::string(path) + (layout == REGFIT_ROW_MAJOR ? " row" : " col") +
                                   (null_weights ? "-major, unit weights" : "-major");
                // Fitted without the caller's workspace, as the reference for the two fits that
                // use it.
                c_fit base = fit_flat(p, layout, 0, 0, null_weights);
                c_fit f = fit_flat(p, layout, 0, 0, null_weights, &work);
                c_fit padded = fit_flat(p, layout, 3, 1, null_weights, &work);
                ASSERT_EQ(base.result, REGFIT_OK) << what;
                for (const c_fit* g : {&f, &padded}) {
                    ASSERT_EQ(g->result, REGFIT_OK) << what;
                    EXPECT_EQ(bits(g->par), bits(base.par)) << what;
                    EXPECT_EQ(block_bits(*g, p.npr + p.nc), block_bits(base, p.npr + p.nc)) << what;
                    EXPECT_EQ(bits(g->resid), bits(base.resid)) << what;
                    EXPECT_EQ(bits(g->s2), bits(base.s2)) << what;
                    EXPECT_EQ(bits(g->sumw), bits(base.sumw)) << what;
                }
                // Equal sizes although the paddings are 3 and 1 against 0 and 0: a caller can ask
                // once for a shape and keep the workspace when only the leading dimensions change.
                EXPECT_EQ(padded.work_bytes, f.work_bytes) << what;
            }
}

// regfit_diagnose on the outputs of a fit of p in the layout, with its
// fields as bits; x and c laid out as fit_flat lays them.
std::vector<std::uint64_t> diagnosis_of(const flat_problem& p, const c_fit& f, int layout,
                                        int pad, const double* y, int& code)
{
    int ldx = (layout == REGFIT_ROW_MAJOR ? p.npr : p.npt) + pad;
    int ldc = (layout == REGFIT_ROW_MAJOR ? p.npr : p.nc) + pad;
    // Without constraints, column-major layout and no padding would make ldc 0; a leading
    // dimension of at least 1 is kept instead.
    if (ldc < 1)
        ldc = 1;
    std::vector<double> x = laid_out(p.x, p.npt, p.npr, layout, ldx);
    std::vector<double> c = laid_out(p.c, p.nc, p.npr, layout, ldc);
    regfit_diagnosis d;
    code = regfit_diagnose(layout, p.npt, p.npr, p.nc, x.data(), ldx, y, p.w.data(), c.data(),
                           ldc, p.d.data(), f.par.data(), f.a.data(), f.lda, f.s2, f.sumw, &d);
    // The code is reported twice, as the return value and in the struct, and the two must agree.
    EXPECT_EQ(code, d.code);
    // Everything becomes a 64-bit integer so that one vector comparison covers all the fields,
    // with NaN equal to NaN. A -1 turns into 2^64 - 1, alike on both sides. The order matters to
    // the caller below, which picks fields by position: 0 is the code, 2 the argument, 3 the row
    // and 5 the value.
    return {static_cast<std::uint64_t>(d.code), static_cast<std::uint64_t>(d.factored),
            static_cast<std::uint64_t>(d.argument), static_cast<std::uint64_t>(d.row),
            static_cast<std::uint64_t>(d.column), bits(d.value), bits(d.bound)};
}

// The diagnosis of every golden problem the counts let fit: the code and
// what regfit_diagnose finds are the same in both layouts with padded
// leading dimensions; and where the residuals replace the observations
// (resid = y), whose residuals then stand for them, the same but for the
// row of an observation that is not finite, which estimates that are not
// finite leave to the first residual.
TEST(CInterface, DiagnosisIsTheSameInEveryLayoutAndInPlace)
{
    // Counts the problems whose fit did not end in REGFIT_OK, so that the test can tell whether it
    // met enough of them.
    int diagnosed = 0;
    for (const std::string& path : golden_problems()) {
        flat_problem p = read_flat(path);
        c_fit base = fit_flat(p);
        // Problems refused for their counts have no outputs to diagnose. The test for them relies
        // on the count codes being numbered in one run from REGFIT_NEGATIVE_NC to
        // REGFIT_TOO_MANY_CONSTRAINTS.
        if (base.result >= REGFIT_NEGATIVE_NC && base.result <= REGFIT_TOO_MANY_CONSTRAINTS)
            continue;
        int code;
        std::vector<std::uint64_t> expected = diagnosis_of(p, base, REGFIT_ROW_MAJOR, 0,
                                                           p.y.data(), code);
        // A diagnosis made afterwards from the inputs and outputs must arrive at the same code
        // that the fit returned.
        EXPECT_EQ(code, base.result) << path;
        c_fit column = fit_flat(p, REGFIT_COL_MAJOR, 3, 2);
        EXPECT_EQ(column.result, base.result) << path;
        // The padding 3 is repeated here so that x is laid out as in that fit; the padding of a
        // travels with the fit as its lda.
        EXPECT_EQ(diagnosis_of(p, column, REGFIT_COL_MAJOR, 3, p.y.data(), code), expected)
            << path;

        // In place: the observations become the residuals.
        flat_problem q = p;
        // Arrays without padding, so lda is n, as in the reference fit whose lda is used again
        // below.
        int n = p.npr + p.nc;
        std::vector<double> par(size_of(n)), a(size_of(n) * size_of(n));
        double s2, sumw;
        // q.y is both input and output, so q is a copy and p keeps the observations for the
        // diagnosis and the later comparisons.
        int in_place = regfit_fit(REGFIT_ROW_MAJOR, q.npt, q.npr, q.nc, q.x.data(), q.npr,
                                  q.y.data(), q.w.data(), q.c.data(), q.npr > 0 ? q.npr : 1,
                                  q.d.data(), par.data(), a.data(), n, q.y.data(), &s2, &sumw);
        EXPECT_EQ(in_place, base.result) << path;
        EXPECT_EQ(bits(q.y), bits(base.resid)) << path;
        // Takes lda, s2 and sumw from the reference but par and a from the fit in place, so that
        // the diagnosis reads what that fit produced.
        c_fit replaced = base;
        replaced.par = par;
        replaced.a = a;
        std::vector<std::uint64_t> from_residuals =
            diagnosis_of(p, replaced, REGFIT_ROW_MAJOR, 0, q.y.data(), code);
        // When an observation is at fault, the row and the value are the two fields that may
        // differ, since a residual now stands where the observation was. They are replaced by the
        // expected ones, and everything else, the code and the argument included, must still
        // agree.
        if (expected[0] == REGFIT_NOT_FINITE && expected[2] == REGFIT_ARG_Y) {
            from_residuals[3] = expected[3];
            from_residuals[5] = expected[5];
        }
        EXPECT_EQ(from_residuals, expected) << path;
        diagnosed += base.result != REGFIT_OK;
    }
    // Guards against a test that passes because the golden problems all fit.
    EXPECT_GE(diagnosed, 10);
}

struct diagnose_case {
    const char* what;
    // The pointer to the diagnosis is passed by reference, so that a case can replace it by null
    // as well as change the arguments it shares with the fit.
    void (*change)(fit_call&, regfit_diagnosis*&);
    int code;
};

// regfit_diagnose's checks, in the documented order, on the outputs of the
// line's fit; a refusal writes nothing.
TEST(CInterfaceChecks, DiagnoseGivesEachCodeInTheDocumentedOrder)
{
    const diagnose_case cases[] = {
        {"valid", [](fit_call&, regfit_diagnosis*&) {}, REGFIT_OK},
        {"no weights", [](fit_call& f, regfit_diagnosis*&) { f.w = nullptr; }, REGFIT_OK},
        {"layout", [](fit_call& f, regfit_diagnosis*&) { f.layout = 0; }, REGFIT_BAD_LAYOUT},
        {"counts", [](fit_call& f, regfit_diagnosis*&) { f.nc = -1; }, REGFIT_NEGATIVE_NC},
        {"nc > npr", [](fit_call& f, regfit_diagnosis*&) { f.nc = 3; },
         REGFIT_TOO_MANY_CONSTRAINTS},
        {"lda", [](fit_call& f, regfit_diagnosis*&) { f.lda = 2; },
         REGFIT_BAD_LEADING_DIMENSION},
        {"extents", [](fit_call& f, regfit_diagnosis*&) { huge_counts(f); }, REGFIT_TOO_LARGE},
        {"x", [](fit_call& f, regfit_diagnosis*&) { f.x = nullptr; }, REGFIT_NULL_ARRAY},
        {"y", [](fit_call& f, regfit_diagnosis*&) { f.y = nullptr; }, REGFIT_NULL_ARRAY},
        {"d", [](fit_call& f, regfit_diagnosis*&) { f.d = nullptr; }, REGFIT_NULL_ARRAY},
        {"par", [](fit_call& f, regfit_diagnosis*&) { f.par = nullptr; }, REGFIT_NULL_ARRAY},
        {"a", [](fit_call& f, regfit_diagnosis*&) { f.a = nullptr; }, REGFIT_NULL_ARRAY},
        {"diagnosis", [](fit_call&, regfit_diagnosis*& d) { d = nullptr; }, REGFIT_NULL_ARRAY},
    };
    outputs o = fresh_outputs();
    // The outputs in o are inputs of regfit_diagnose, so one fit is enough and each case only
    // builds its call again around them.
    ASSERT_EQ(call(line_fit(o)), REGFIT_OK);
    for (const diagnose_case& c : cases) {
        fit_call f = line_fit(o);
        // -7 rather than -1 marks the integers as unwritten, because -1 is what the diagnosis
        // itself stores for no row and no column.
        regfit_diagnosis d = {-7, -7, -7, -7, -7, 0.5, 0.5};
        regfit_diagnosis* to = &d;
        c.change(f, to);
        // s2 and sumw are passed by value here, while fit_call holds pointers to them. No case may
        // set those two to null, as they are dereferenced before the call.
        int code = regfit_diagnose(f.layout, f.npt, f.npr, f.nc, f.x, f.ldx, f.y, f.w, f.c, f.ldc,
                                   f.d, f.par, f.a, f.lda, *f.s2, *f.sumw, to);
        EXPECT_EQ(code, c.code) << c.what;
        if (c.code == REGFIT_OK) {
            // A good fit is reported as factored, with no row or column named.
            EXPECT_EQ(d.code, REGFIT_OK);
            EXPECT_EQ(d.factored, 1);
            EXPECT_EQ(d.row, -1);
            EXPECT_EQ(d.column, -1);
        } else {
            EXPECT_EQ(d.code, -7) << c.what << ": the diagnosis was written";
        }
    }
}

// Predicted values without their variances are reg_predict's yhat, bit for
// bit, on every golden problem that fits: with and without the constraints
// (the multipliers times the padding's zeros summed too), row-major and
// column-major with padded leading dimensions.
TEST(CInterface, ValuesAloneAreThoseOfRegPredict)
{
    int checked = 0;
    for (const std::string& path : golden_problems()) {
        flat_problem p = read_flat(path);
        c_fit f = fit_flat(p);
        if (f.result != REGFIT_OK)
            continue;
        int n = p.npr + p.nc;
        // reg_predict takes a as an array of row pointers, while the interface stores it as one
        // block. The pointers step by lda, so padding is skipped.
        std::vector<double*> a_rows;
        for (int i = 0; i < n; ++i)
            a_rows.push_back(f.a.data() + size_of(i) * size_of(f.lda));
        for (int kind : {REGFIT_UNCONSTRAINED, REGFIT_CONSTRAINED}) {
            // The order chooses the prediction: with npr the leading block gives the unconstrained
            // one, and with n = npr + nc the multipliers and the constraint part of the factors
            // take part.
            int order = kind == REGFIT_UNCONSTRAINED ? p.npr : n;
            // v has n elements, of which the loop sets only the first npr; the nc behind them stay
            // 0. This is the vector the constrained prediction expects.
            std::vector<double> expected(size_of(p.npt)), v(size_of(n), 0.0);
            for (int k = 0; k < p.npt; ++k) {
                for (int j = 0; j < p.npr; ++j)
                    v[size_of(j)] = p.x[size_of(k) * size_of(p.npr) + size_of(j)];
                // reg_predict always computes a variance too; it is not used here, as only the
                // values are compared.
                double var;
                reg_predict(order, v.data(), f.par.data(), a_rows.data(), f.s2,
                            expected[size_of(k)], var);
            }
            for (int layout : {REGFIT_ROW_MAJOR, REGFIT_COL_MAJOR}) {
                int ldx = (layout == REGFIT_ROW_MAJOR ? p.npr : p.npt) + 1;
                std::vector<double> x = laid_out(p.x, p.npt, p.npr, layout, ldx);
                // One element more than the call may write, to catch a write past the end.
                std::vector<double> yhat(size_of(p.npt) + 1, canary());
                ASSERT_EQ(regfit_predict(layout, p.npt, p.npr, p.nc, kind, x.data(), ldx,
                                         f.par.data(), f.a.data(), f.lda, f.s2, yhat.data(),
                                         nullptr),
                          REGFIT_OK)
                    << path;
                for (int k = 0; k < p.npt; ++k)
                    ASSERT_TRUE(same(yhat[size_of(k)], expected[size_of(k)]))
                        << path << " kind " << kind << " layout " << layout << " row " << k;
                EXPECT_EQ(bits(yhat.back()), bits(canary())) << path << ": written past m";
            }
        }
        ++checked;
    }
    // Guards against a loop that compared almost nothing because most problems were skipped.
    EXPECT_GT(checked, 30);

    // No golden fit has a multiplier that is not finite, which the padding
    // turns into NaN values (infinity times 0) only under the constraints.
    line_factors f = fitted_line();
    // par[2] is the multiplier of the line's single constraint, behind the two coefficients. The
    // unconstrained prediction has order 2 and never reads it. The constrained one adds infinity
    // times 0, which is NaN, and a shortcut that left out the zero terms would return a finite
    // value instead.
    f.par[2] = INFINITY;
    for (int kind : {REGFIT_UNCONSTRAINED, REGFIT_CONSTRAINED})
        for (int m : {1, 4}) {
            double values[4];
            ASSERT_EQ(regfit_predict(REGFIT_ROW_MAJOR, m, 2, 1, kind, line_x, 2, f.par, f.a, 3,
                                     f.s2, values, nullptr),
                      REGFIT_OK);
            for (int k = 0; k < m; ++k) {
                // Row k of line_x followed by a 0 for the constraint, for example {1, 2, 0} for k
                // = 2.
                double v[3] = {line_x[2 * k], line_x[2 * k + 1], 0.0}, yhat, var;
                double* rows[3] = {f.a, f.a + 3, f.a + 6};
                reg_predict(kind == REGFIT_CONSTRAINED ? 3 : 2, v, f.par, rows, f.s2, yhat, var);
                EXPECT_TRUE(same(values[k], yhat)) << "kind " << kind << " row " << k;
                // States the expected outcome outright, so the test would still fail if both
                // functions left the term out.
                EXPECT_EQ(std::isnan(values[k]), kind == REGFIT_CONSTRAINED) << k;
            }
        }
}

// The problem p as reg_fit takes it, row pointers over storage of its own.
problem direct_problem(const flat_problem& p)
{
    // The vectors assigned below are copies. That is needed because reg_fit replaces y with the
    // residuals, and p is used again afterwards.
    problem d = sized_problem(p.npt, p.npr, p.nc);
    d.w = p.w;
    d.y = p.y;
    d.x.data = p.x;
    d.c.data = p.c;
    // reg_fit takes no separate d: the value of constraint q enters in par[npr + q], where its
    // multiplier stands after the fit.
    for (int q = 0; q < p.nc; ++q)
        d.par[size_of(p.npr + q)] = p.d[size_of(q)];
    return d;
}

// The C interface gives the bits of reg_fit and reg_predict called directly
// on the same values: fit, predictions with and without the constraints,
// and the covariance, its diagonal the variances at the unit vectors and
// the rest from the variances at their sums and differences.
TEST(CInterface, SameBitsAsTheLibraryCalledDirectly)
{
    for (const char* path : bit_problems) {
        flat_problem p = read_flat(path);
        int n = p.npr + p.nc;
        // Column-major with padding, so that the comparison with the row pointers of the library
        // also covers the conversion in the interface.
        c_fit f = fit_flat(p, REGFIT_COL_MAJOR, 1, 2);
        problem d = direct_problem(p);
        ASSERT_EQ(fit_with(reg_fit, d), f.result) << path;
        EXPECT_EQ(bits(f.par), bits(d.par)) << path;
        // The n by n block without its padding, since the library's matrix has none and the two
        // could not be compared as whole vectors.
        std::vector<double> a_dense;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                a_dense.push_back(f.a[size_of(i * f.lda + j)]);
        EXPECT_EQ(bits(a_dense), bits(d.a.data)) << path;
        // reg_fit has no residual argument; it leaves the residuals where the observations were.
        EXPECT_EQ(bits(f.resid), bits(d.y)) << path;
        EXPECT_EQ(bits(f.s2), bits(d.s2)) << path;
        EXPECT_EQ(bits(f.sumw), bits(d.sumw)) << path;

        for (int kind : {REGFIT_UNCONSTRAINED, REGFIT_CONSTRAINED}) {
            int order = kind == REGFIT_UNCONSTRAINED ? p.npr : n;
            predicted r = predict_flat(p, f, kind, REGFIT_ROW_MAJOR, 0);
            std::vector<double> v(size_of(n), 0.0);
            for (int k = 0; k < p.npt; ++k) {
                for (int j = 0; j < p.npr; ++j)
                    v[size_of(j)] = p.x[size_of(k * p.npr + j)];
                double yhat, var;
                reg_predict(order, v.data(), d.par.data(), d.a.p(), d.s2, yhat, var);
                ASSERT_TRUE(same(r.yhat[size_of(k)], yhat)) << path << " " << k;
                ASSERT_TRUE(same(r.var[size_of(k)], var)) << path << " " << k;
            }
            // Tests the covariance by its definition through variances: var(bi + bj) - var(bi -
            // bj) = 4 cov(bi, bj). With variances 2 and 3 and covariance 0.5 this is 6 - 4 = 2,
            // and 2 / 4 = 0.5.
            std::vector<double> cov = covariance_of(p, f, kind, p.npr);
            // The variance at the unit vector of i, or at e_i plus sign times e_j. For i = j the
            // sign is ignored; without that test the 1 would be overwritten. The elements for the
            // constraints stay 0 in both kinds.
            auto variance = [&](int i, int j, double sign) {
                std::vector<double> e(size_of(n), 0.0);
                e[size_of(i)] = 1.0;
                if (j != i)
                    e[size_of(j)] = sign;
                double yhat, var;
                reg_predict(order, e.data(), d.par.data(), d.a.p(), d.s2, yhat, var);
                return var;
            };
            for (int i = 0; i < p.npr; ++i)
                for (int j = 0; j < p.npr; ++j) {
                    // Bits must agree, so this has to use the same formula as the interface,
                    // including the order of the subtraction and the division by 4. An
                    // algebraically equal form could round differently.
                    double expected = i == j ? variance(i, i, 1.0)
                                             : (variance(i, j, 1.0) - variance(i, j, -1.0)) / 4;
                    ASSERT_TRUE(same(cov[size_of(i * p.npr + j)], expected))
                        << path << " kind " << kind << " (" << i << ", " << j << ")";
                }
        }
    }
}

// Threads fitting, predicting and reading at once give the bits of one
// thread alone.
TEST(CInterface, ThreadsGiveTheBitsOfOneThread)
{
#if defined(REGFIT_TESTS_EMULATOR_WITHOUT_THREADS)
    GTEST_SKIP() << "qemu-user for i386 hangs in any program that starts a thread "
                    "(even one that only prints): threads are tested natively and on the "
                    "other targets";
#endif
    const char* path = "tests/bindings/data/gen-200-20-4-13.dat";
    flat_problem p = read_flat(path);
    // The references are computed before any thread starts and only read afterwards, so the
    // threads can share them without a lock.
    c_fit alone = fit_flat(p);
    predicted alone_c = predict_flat(p, alone, REGFIT_CONSTRAINED, REGFIT_COL_MAJOR, 0);
    std::vector<double> alone_cov = covariance_of(p, alone, REGFIT_CONSTRAINED, p.npr);
    const int threads = 8, rounds = 10;
    // One counter per thread, so no two threads write to the same element. This would not hold for
    // a vector<bool>, which packs several elements into one byte.
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                flat_problem q = read_flat(path);
                // The layout alternates with t and the padding runs through 0, 1 and 2, so fits
                // that take different paths run at the same time. Layout and padding do not change
                // the bits, so one reference serves them all.
                c_fit f = fit_flat(q, t % 2 ? REGFIT_COL_MAJOR : REGFIT_ROW_MAJOR, t % 3);
                // Uses the shared factors of the single-threaded fit, so that eight threads read
                // the same par and a at once.
                predicted c = predict_flat(q, alone, REGFIT_CONSTRAINED, REGFIT_COL_MAJOR, 0);
                std::vector<double> cov = covariance_of(q, alone, REGFIT_CONSTRAINED, q.npr);
                bool same_bits = bits(q.x) == bits(p.x) && bits(f.par) == bits(alone.par) &&
                                 bits(f.resid) == bits(alone.resid) &&
                                 bits(f.s2) == bits(alone.s2) && bits(c.var) == bits(alone_c.var) &&
                                 bits(cov) == bits(alone_cov);
                mismatches[size_of(t)] += same_bits ? 0 : 1;
            }
        });
    // All the threads must have ended before the counters are read, and a std::thread that is
    // destroyed while joinable ends the program.
    for (std::thread& t : running)
        t.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(mismatches[size_of(t)], 0) << "thread " << t;
}

// Scratch that the heap cannot give is REGFIT_NO_MEMORY, with nothing
// written: a column-major design of 2^31 - 1 rows and 1024 columns lies
// within a 64-bit address space, and its row-major copy, 16 TiB, is
// refused.  The array is never read: the scratch comes first.  (The test
// of refused storage, c_interface_refused_storage, refuses every request
// in turn on every machine.)
TEST(CInterface, ScratchTheHeapRefusesIsNoMemory)
{
    // In 32 bits the extent of x alone exceeds the address space, so the call would be refused for
    // its size before it asked for memory.
    if (sizeof(void*) < 8)
        GTEST_SKIP() << "a 32-bit address space holds no design that large: "
                        "c_interface_refused_storage covers the refusal";
    outputs o = fresh_outputs();
    // x and the outputs keep their small arrays while the counts claim far more. The call must
    // therefore fail before it reads or writes any of them.
    fit_call f = line_fit(o);
    f.layout = REGFIT_COL_MAJOR;
    // (2^31 - 1) * 1024 doubles of 8 bytes are about 2^44 bytes, or 16 TiB: little enough to pass
    // the extent check and far too much for the heap.
    f.npt = INT_MAX;
    f.npr = 1024;
    // Without constraints c and d are not used and N = npr = 1024, which is the lda set below.
    f.nc = 0;
    f.ldx = INT_MAX;
    f.lda = 1024;
    EXPECT_EQ(call(f), REGFIT_NO_MEMORY);
    EXPECT_TRUE(untouched(o));
}

// Constraints from equations over the coefficients' names: each name's
// numbers to the left, in the order written, the numbers alone to the
// right; names the longest that stands there, or between backquotes.
const char* const equation_names[] = {"(Intercept)", "x1", "x2", "x1:x2", "groupb c", "x"};

struct equation_case {
    const char* text;
    // One coefficient for each of equation_names, in that order.
    double c[6];
    double d;
};

TEST(CInterface, ParseConstraintReadsEquationsOverTheNames)
{
    // Terms are moved to one side: "x1*0.5 + 1 = 2 - x2" becomes 0.5 x1 + x2 = 2 - 1 = 1. A name
    // that occurs twice adds up, and two minus signs cancel. The last case expects 0.1 + 0.2,
    // which is 0.30000000000000004 in doubles, and not 0.3, because the sum is formed in the order
    // written and compared by bits.
    const equation_case cases[] = {
        {"x1 + x2 = 3", {0, 1, 1, 0, 0, 0}, 3},
        {"2*x1 - x2 = 0", {0, 2, -1, 0, 0, 0}, 0},
        {"(Intercept) = 0", {1, 0, 0, 0, 0, 0}, 0},
        {"x1 = x2", {0, 1, -1, 0, 0, 0}, 0},
        {"x1*0.5 + 1 = 2 - x2", {0, 0.5, 1, 0, 0, 0}, 1},
        {"-x1:x2 + 1e-3 * x = -.5", {0, 0, 0, -1, 0, 0.001}, -0.5},
        {"groupb c + `x1` + x1 = 2", {0, 2, 0, 0, 1, 0}, 2},
        {"  x   -   - x2=+4", {0, 0, 1, 0, 0, 1}, 4},
        {"0.1 * x1 + 0.2 * x1 = 0.3", {0, 0.1 + 0.2, 0, 0, 0, 0}, 0.3},
    };
    for (const equation_case& e : cases) {
        // Filled with 9 so that coefficients of names missing from the equation are shown to be
        // set to 0 and not just left alone.
        double c[6] = {9, 9, 9, 9, 9, 9}, d = 9;
        char message[64] = "unset";
        ASSERT_EQ(regfit_parse_constraint(e.text, 6, equation_names, c, &d, message, sizeof message),
                  REGFIT_OK)
            << e.text << ": " << message;
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(bits(c[j]), bits(e.c[j])) << e.text << ", c[" << j << "]";
        EXPECT_EQ(bits(d), bits(e.d)) << e.text;
        // Success replaces the earlier text with an empty message.
        EXPECT_STREQ(message, "");
    }
}

struct bad_equation {
    const char* text;
    // The beginning of the message is enough. The first case spells out the whole list of known
    // names, the others stop before it.
    const char* message;
};

// A bad equation says what is wrong, and writes nothing else; the checks of
// the arguments come first.
TEST(CInterface, ParseConstraintSaysWhatIsWrongWithAnEquation)
{
    // Several cases guard the matching of names: "x12" must not be read as x1 followed by a 2, and
    // "(intercept)" differs from the known name by its case. "x1 - x1 = 0" is well formed, but its
    // numbers cancel and leave no constraint. 1e999 exceeds the largest double, about 1.8e308.
    const bad_equation cases[] = {
        {"x1 + x3 = 1", "unknown coefficient name \"x3\" in the constraints; the coefficients "
                        "are \"(Intercept)\", \"x1\", \"x2\", \"x1:x2\", \"groupb c\", \"x\""},
        {"x + x12 = 1", "unknown coefficient name \"x12\""},
        {"(intercept) = 0", "unknown coefficient name \"(intercept)\""},
        {"x1 + x2", "no \"=\""},
        {"x1 = x2 = 0", "more than one \"=\""},
        {"x1 + = 2", "a term is missing before \"= 2\""},
        {"x1 +", "a term is missing"},
        {"2 x1 = 0", "\"+\", \"-\" or \"=\" expected before \"x1 = 0\""},
        {"x1 * x2 = 0", "a number must follow \"x1 *\""},
        {"2 * = 0", "a coefficient name must follow \"*\""},
        {"`x9` = 0", "unknown coefficient name \"x9\""},
        {"`x1 = 0", "a backquote is not closed"},
        {"x1 - x1 = 0", "the constraint has no coefficient that is not zero"},
        {"1e999 * x1 = 0", "the number \"1e999\" is out of range"},
    };
    for (const bad_equation& e : cases) {
        double c[6] = {9, 9, 9, 9, 9, 9}, d = 9;
        char message[256];
        EXPECT_EQ(regfit_parse_constraint(e.text, 6, equation_names, c, &d, message, sizeof message),
                  REGFIT_BAD_EQUATION)
            << e.text;
        EXPECT_EQ(std::string(message).substr(0, std::strlen(e.message)), e.message) << e.text;
        // c and d keep their 9, even where terms before the error had already been understood, as
        // in "x1 + x3 = 1".
        EXPECT_EQ(d, 9.0) << e.text;
        EXPECT_EQ(c[1], 9.0) << e.text;
    }
    // Cut to the room given, and terminated.
    double c[6], d;
    char small[8];
    // The message has 6 characters, so with its terminator it fits in 8 uncut; the next call
    // allows only 4 and gets 3 characters.
    EXPECT_EQ(regfit_parse_constraint("x1 + x2", 6, equation_names, c, &d, small, sizeof small),
              REGFIT_BAD_EQUATION);
    EXPECT_STREQ(small, "no \"=\"");
    EXPECT_EQ(regfit_parse_constraint("x1 + x3 = 1", 6, equation_names, c, &d, small, 4),
              REGFIT_BAD_EQUATION);
    EXPECT_STREQ(small, "unk");
    // The arguments.
    const char* const with_null[] = {"a", nullptr};
    // The count is reported first. A null message with size 0 is accepted here too.
    EXPECT_EQ(regfit_parse_constraint("a = 1", 0, equation_names, c, &d, nullptr, 0),
              REGFIT_NONPOSITIVE_NPR);
    EXPECT_EQ(regfit_parse_constraint(nullptr, 6, equation_names, c, &d, nullptr, 0),
              REGFIT_NULL_ARRAY);
    // The null is the second name, while the equation uses only the first, so the names are all
    // checked and not just those the text needs.
    EXPECT_EQ(regfit_parse_constraint("a = 1", 2, with_null, c, &d, nullptr, 0), REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_parse_constraint("a = 1", 6, equation_names, nullptr, &d, nullptr, 0),
              REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_parse_constraint("a = 1", 6, equation_names, c, nullptr, nullptr, 0),
              REGFIT_NULL_ARRAY);
}

// The estimates the constraints fix: where the variance under them is zero
// to within its rounding bound, 2 gamma_{4N+4} times the variance without
// them.  Factors of one parameter and one constraint b = d: D_0 = 1, L_10
// = 1 and D_1 = -(1 + e) leave the variance under the constraint about e
// beside 1 without it; with N = 2 the bound is 2 * 12u, so that e = 48u is
// twice it and an estimate of its own, e = 12u half of it and fixed.
TEST(CInterface, FixedParametersAreThoseWhoseConstrainedVarianceIsRoundingAlone)
{
    // The unit roundoff of a double, half the distance from 1 to the next larger double.
    const double u = 0x1p-53;
    // Both values are multiples of 2u = 2^-52, so 1 + e is exact and the factors hold precisely
    // the e intended.
    for (double e : {48 * u, 12 * u}) {
        const double par[] = {1, 0};
        // With the vector (1, 0), forward elimination gives 1 and then 0 - 1 * 1 = -1. The
        // variance under the constraint is 1 / 1 - 1 / (1 + e), about e, and without the
        // constraint it is 1 / 1 = 1.
        const double a[] = {1, 1, 1, -(1 + e)};
        int fixed = -1;
        ASSERT_EQ(regfit_fixed_parameters(1, 1, par, a, 2, &fixed), REGFIT_OK);
        // 20u merely separates the two values of e in this loop; the bound being tested is 24u.
        EXPECT_EQ(fixed, e < 20 * u ? 1 : 0) << e / u << "u";
    }

    // Fits: b1 = 2 fixes b1 alone; b1 - b2 = 0 and b2 = 1 fix both; b0 + b1
    // = 3 fixes neither; no constraint fixes nothing.
    const double x[] = {1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 2, 1};
    const double y[] = {1, 2, 3, 5, 4};
    struct constrained {
        int nc;
        // Up to two constraints of three coefficients, stored row by row, so ldc is 3; with fewer
        // constraints the rest is unused.
        double c[6], d[2];
        int fixed[3];
    };
    const constrained cases[] = {{1, {0, 1, 0}, {2}, {0, 1, 0}},
                                 {2, {0, 1, -1, 0, 0, 1}, {0, 1}, {0, 1, 1}},
                                 {1, {1, 1, 0}, {3}, {0, 0, 0}},
                                 {0, {}, {}, {0, 0, 0}}};
    for (const constrained& k : cases) {
        // N changes with the number of constraints, from 3 to 5, and is also the lda of the fit
        // and of the question asked about it.
        int n = 3 + k.nc;
        std::vector<double> par(size_of(n)), a(size_of(n * n)), resid(5);
        double s2, sumw;
        ASSERT_EQ(regfit_fit(REGFIT_ROW_MAJOR, 5, 3, k.nc, x, 3, y, nullptr, k.c, 3, k.d,
                             par.data(), a.data(), n, resid.data(), &s2, &sumw),
                  REGFIT_OK);
        // Neither 0 nor 1, so an element the call did not set is noticed.
        int fixed[3] = {-1, -1, -1};
        ASSERT_EQ(regfit_fixed_parameters(3, k.nc, par.data(), a.data(), n, fixed), REGFIT_OK);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(fixed[j], k.fixed[j]) << "nc " << k.nc << ", b" << j;
    }

    // The checks, in their order.
    const double par[] = {1, 0};
    // Factors like those above with e = 0. The calls below are all refused, so their values do not
    // matter, only their presence.
    const double a[] = {1, 1, 1, -1};
    int fixed[1];
    // lda = 3 is right for N = 1 + 2, so the number of constraints is the only fault.
    EXPECT_EQ(regfit_fixed_parameters(1, 2, par, a, 3, fixed), REGFIT_TOO_MANY_CONSTRAINTS);
    EXPECT_EQ(regfit_fixed_parameters(1, 1, par, a, 1, fixed), REGFIT_BAD_LEADING_DIMENSION);
    EXPECT_EQ(regfit_fixed_parameters(1, 1, nullptr, a, 2, fixed), REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_fixed_parameters(1, 1, par, a, 2, nullptr), REGFIT_NULL_ARRAY);
}

} // namespace
