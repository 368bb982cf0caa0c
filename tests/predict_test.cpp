// reg_predict after reg_fit: estimates, fitted values and their variances, with and without the constraints.
#include "regfit/regfit.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// With n = npr + nc and x padded with nc zeros, the solve runs through the
// whole bordered matrix K = [M C'; C 0], and x' K^-1 x uses the leading
// block of K^-1, M^-1 - M^-1 C' (C M^-1 C')^-1 C M^-1: the variance under
// the constraints.  Here M^-1 = [14 -6; -6 4] / 20 and C = (1 1), so
// M^-1 C' = (0.4, -0.1)', C M^-1 C' = 0.3, and the block is
// [1 -1; -1 1] / 6: under b0 + b1 = 3, x'b is known exactly along (1, 1).
TEST(RegPredict, FullOrderWithZeroPaddingGivesTheVarianceUnderTheConstraints)
{
    fitted f = fit_line(1);
    const double block[2][2] = {{1.0 / 6, -1.0 / 6}, {-1.0 / 6, 1.0 / 6}};
    const double rows[][2] = {{1, 0}, {0, 1}, {1, 1}, {1, 2}, {1, 3}, {2, -0.5}};
    for (const auto& x : rows) {
        double closed = 0;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                closed += x[i] * block[i][j] * x[j];
        closed *= f.s2;
        prediction p = predict(f, {x[0], x[1], 0.0});
        EXPECT_NEAR(p.var, closed, 1e-15) << x[0] << ' ' << x[1];
        EXPECT_DOUBLE_EQ(p.yhat, x[0] * f.par[0] + x[1] * f.par[1]);
    }
}

TEST(RegPredict, EmptyVectorGivesZeroTimesS2)
{
    double yhat = canary(), var = canary();
    reg_predict(0, nullptr, nullptr, nullptr, 0.9, yhat, var);
    EXPECT_EQ(bits(yhat), bits(0.0));
    EXPECT_EQ(bits(var), bits(0.0));
}

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// Caps the address space of this process a little above what it uses now.
bool limit_address_space(std::size_t headroom)
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    bool ok = f && std::fscanf(f, "%lu", &pages) == 1;
    if (f)
        std::fclose(f);
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + headroom;
    return ok && setrlimit(RLIMIT_AS, &lim) == 0;
}

// The child reads 1 GiB of zeros as both x and par; the scratch vector of
// the same size cannot be had under the limit, and a is never read.
[[noreturn]] void predict_without_scratch()
{
    const int n = 1 << 27;
    double* v = static_cast<double*>(std::calloc(static_cast<std::size_t>(n), sizeof(double)));
    if (!v || !limit_address_space(64u << 20))
        std::exit(2);
    double yhat = canary();
    double var = canary();
    reg_predict(n, v, v, nullptr, 1.0, yhat, var);
    bool as_documented = bits(yhat) == bits(0.0) && std::isnan(var) && bits(var) != bits(canary());
    std::free(v);
    std::exit(as_documented ? 0 : 1);
}
#endif

TEST(RegPredictDeathTest, RefusedScratchVectorGivesTheEstimateAndANaNVariance)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Windows has no address-space limit for a process (setrlimit): "
                    "the refused scratch vector is tested on Linux";
#elif defined(__EMSCRIPTEN__)
    GTEST_SKIP() << "wasm has no address-space limit for a process and no fork: "
                    "the refused scratch vector is tested on Linux";
#else
#ifdef REGFIT_TESTS_UNDER_EMULATOR
    GTEST_SKIP() << "qemu-user applies no address-space limit, and cannot fork an i386 process";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(predict_without_scratch(), ::testing::ExitedWithCode(0), "");
#endif
}

} // namespace
