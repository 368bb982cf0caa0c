// The differential test: the library against the plain loops, bit for bit,
// on random problems of many shapes, weights and values, singular ones among
// them.  A program of its own, without GoogleTest, so that every build runs
// it, under an emulator too; it prints the first difference and fails.
#include "regfit/regfit.h"
#include "tools/problems.h"
#include "tools/plain_regfit.h"
#include "tools/random_numbers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// Problems drawn from the generator of tools/random_numbers.h, so that
// every standard library draws the same ones.
struct generator {
    std::uint64_t state;

    double uniform(double lo, double hi) { return random_between(state, lo, hi); }
    int below(int n) { return static_cast<int>(random_below(state, static_cast<std::uint64_t>(n))); }
    bool chance(int percent) { return below(100) < percent; }

    // Mostly ordinary decimals, now and then an awkward value.
    double value(int odd_percent)
    {
        if (!chance(odd_percent))
            return uniform(-10, 10);
        const double inf = std::numeric_limits<double>::infinity();
        const double odd[] = {0.0, -0.0, 1.0, inf, -inf, std::nan(""), 1e-310, 1e300, -1e-300, 3.0};
        return odd[below(10)];
    }

    double weight()
    {
        switch (below(10)) {
        case 0: return 0.0;
        case 1: return -uniform(0, 2);
        case 2: return 1e-300 * uniform(0, 1);
        case 3: return 1.0;
        default: return uniform(0, 5);
        }
    }

    problem make(int npt, int npr, int nc, int odd_percent)
    {
        problem p = sized_problem(npt, npr, nc);
        for (int k = 0; k < npt; ++k) {
            p.w[static_cast<std::size_t>(k)] = weight();
            p.y[static_cast<std::size_t>(k)] = value(odd_percent);
            for (int j = 0; j < npr; ++j)
                p.x.at(k, j) = value(odd_percent);
        }
        // A singular design now and then: one column repeats another.
        if (npr > 1 && chance(15)) {
            int from = below(npr), to = below(npr);
            for (int k = 0; k < npt; ++k)
                p.x.at(k, to) = p.x.at(k, from);
        }
        for (int q = 0; q < nc; ++q)
            for (int j = 0; j < npr; ++j)
                p.c.at(q, j) = chance(30) ? 0.0 : value(odd_percent / 4);
        if (nc > 1 && chance(10))
            for (int j = 0; j < npr; ++j)
                p.c.at(nc - 1, j) = p.c.at(0, j);
        p.par.assign(static_cast<std::size_t>(npr + nc), canary());
        for (int q = 0; q < nc; ++q)
            p.par[static_cast<std::size_t>(npr + q)] = value(odd_percent / 4);
        return p;
    }
};

// Runs both and reports the first element that differs, or "".
std::string compare(generator& g, const problem& p)
{
    problem fast = p;
    problem ref = p;
    int rf = fit_with(reg_fit, fast);
    int rr = fit_with(plain::reg_fit, ref);
    if (rf != rr)
        return "result " + std::to_string(rf) + " against " + std::to_string(rr);
    if (bits(fast.w) != bits(p.w) || bits(fast.x.data) != bits(p.x.data) ||
        bits(fast.c.data) != bits(p.c.data))
        return "w, x or c changed";
    if (!same(fast.s2, ref.s2) || !same(fast.sumw, ref.sumw))
        return "s2 or sumw";
    for (std::size_t i = 0; i < fast.par.size(); ++i)
        if (!same(fast.par[i], ref.par[i]))
            return "par[" + std::to_string(i) + "]";
    for (std::size_t k = 0; k < fast.y.size(); ++k)
        if (!same(fast.y[k], ref.y[k]))
            return "y[" + std::to_string(k) + "]";
    for (std::size_t i = 0; i < fast.a.data.size(); ++i)
        if (!same(fast.a.data[i], ref.a.data[i]))
            return "a element " + std::to_string(i);
    if (rf != 0)
        return "";

    // Predictions at unit vectors and design rows, of order npr and, padded
    // with zeros, of the whole order npr + nc (the variance under the
    // constraints); then at random vectors of every order up to npr + nc.
    const int n_all = fast.npr + fast.nc;
    std::vector<double> v(static_cast<std::size_t>(n_all));
    for (int t = 0; t < 2 * (fast.npr + 4) + n_all + 1; ++t) {
        int kind = t < 2 * (fast.npr + 4) ? t / 2 : -1;
        int n = t % 2 == 0 ? fast.npr : n_all;
        std::fill(v.begin(), v.end(), 0.0);
        if (kind >= 0 && kind < fast.npr) {
            v[static_cast<std::size_t>(kind)] = 1.0;
        } else if (kind >= 0 && fast.npt > 0) {
            const double* row = &fast.x.at(g.below(fast.npt), 0);
            std::copy(row, row + fast.npr, v.begin());
        } else if (kind < 0) {
            n = t - 2 * (fast.npr + 4);
            for (int i = 0; i < n; ++i)
                v[static_cast<std::size_t>(i)] = g.value(5);
        }
        double yf, vf, yr, vr;
        std::vector<double> v0 = v, par0 = fast.par, a0 = fast.a.data;
        reg_predict(n, v.data(), fast.par.data(), fast.a.p(), fast.s2, yf, vf);
        if (bits(v) != bits(v0) || bits(fast.par) != bits(par0) || bits(fast.a.data) != bits(a0))
            return "prediction " + std::to_string(t) + " changed x, par or a";
        plain::reg_predict(n, v.data(), ref.par.data(), ref.a.p(), ref.s2, yr, vr);
        if (!same(yf, yr) || !same(vf, vr))
            return "prediction " + std::to_string(t) + " of order " + std::to_string(n);
    }
    return "";
}

// Random problems of up to 40 parameters.
std::string random_shapes()
{
    generator g{20261222};
    for (int trial = 0; trial < 600; ++trial) {
        int npr = 1 + g.below(40);
        int nc = g.below(npr + 1);
        int npt = npr + g.below(3 * npr + 5);
        int odd = g.chance(70) ? 0 : 1 + g.below(5);
        problem p = g.make(npt, npr, nc, odd);
        std::string where = compare(g, p);
        if (!where.empty())
            return "trial " + std::to_string(trial) + ": npt = " + std::to_string(npt) +
                   ", npr = " + std::to_string(npr) + ", nc = " + std::to_string(nc) + ": " + where;
    }
    return "";
}

// Shapes past the sizes at which the kernels split their work: chunks of
// rows in X'WX, stages of the factorization's updates.
std::string large_shapes()
{
    generator g{7};
    const int shapes[][3] = {{5000, 40, 3}, {3000, 9, 0}, {2500, 17, 17}, {4000, 3, 1},
                             {2000, 64, 5}, {700, 263, 4}};
    for (const auto& s : shapes) {
        problem p = g.make(s[0], s[1], s[2], 0);
        std::string where = compare(g, p);
        if (!where.empty())
            return "npt = " + std::to_string(s[0]) + ", npr = " + std::to_string(s[1]) +
                   ", nc = " + std::to_string(s[2]) + ": " + where;
    }
    return "";
}

} // namespace

int main()
{
    int status = 0;
    const struct {
        const char* name;
        std::string (*run)();
    } parts[] = {{"random problems of many shapes", random_shapes},
                 {"large shapes spanning every split of the work", large_shapes}};
    for (const auto& part : parts) {
        std::string where = part.run();
        if (where.empty()) {
            std::printf("%s: the same bits as the plain loops\n", part.name);
        } else {
            std::printf("FAIL: %s: %s\n", part.name, where.c_str());
            status = 1;
        }
    }
    return status;
}
