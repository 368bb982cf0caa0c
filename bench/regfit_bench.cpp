// reg_fit and reg_predict over the shapes users run, each beside the plain
// loops on the same data, so that the ratio comes from one run.
#include "regfit/regfit.h"
#include "tools/plain_regfit.h"
#include "tools/problems.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A seeded, well-conditioned problem: a column of ones, uniform regressors,
// positive weights and independent constraint rows.  d keeps the constraint
// values, which every fit finds in par.
struct bench_problem {
    problem p;
    std::vector<double> d;
};

bench_problem make(int npt, int npr, int nc)
{
    std::uint64_t s = 12345;
    auto uniform = [&s] {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s >> 11) * 0x1p-53;
    };
    bench_problem b{sized_problem(npt, npr, nc), {}};
    problem& p = b.p;
    for (int k = 0; k < npt; ++k) {
        p.w[static_cast<std::size_t>(k)] = 0.5 + uniform();
        p.y[static_cast<std::size_t>(k)] = 10 * uniform() - 5;
        for (int j = 0; j < npr; ++j)
            p.x.at(k, j) = j == 0 ? 1.0 : 2 * uniform() - 1;
    }
    for (int q = 0; q < nc; ++q) {
        p.c.at(q, q) = 1.0;
        b.d.push_back(uniform());
    }
    return b;
}

using fit_function = int (*)(int, int, int, double*, double*, double**, double*, double**,
                             double**, double&, double&);

// One fit of a fresh copy of the observations and constraint values, as a
// caller makes it; the row pointers are the problem's, made once.
int fit(bench_problem& b, std::vector<double>& y, double** x, double** a, double** c,
        fit_function f)
{
    problem& p = b.p;
    y = p.y;
    for (int q = 0; q < p.nc; ++q)
        p.par[static_cast<std::size_t>(p.npr + q)] = b.d[static_cast<std::size_t>(q)];
    return f(p.npt, p.npr, p.nc, p.w.data(), y.data(), x, p.par.data(), a, c, p.s2, p.sumw);
}

void fit_bench(benchmark::State& state, fit_function f)
{
    bench_problem b = make(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                           static_cast<int>(state.range(2)));
    double** x = b.p.x.p();
    double** a = b.p.a.p();
    double** c = b.p.c.p();
    std::vector<double> y;
    for (auto _ : state) {
        // Refreshing y and the constraint values is part of every call.
        benchmark::DoNotOptimize(fit(b, y, x, a, c, f));
        benchmark::ClobberMemory();
    }
}

using predict_function = void (*)(int, double*, double*, double**, double, double&, double&);

// One prediction per design row, as the report makes them.
void predict_bench(benchmark::State& state, predict_function f)
{
    bench_problem b = make(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                           static_cast<int>(state.range(2)));
    double** x = b.p.x.p();
    double** a = b.p.a.p();
    std::vector<double> y;
    fit(b, y, x, a, b.p.c.p(), reg_fit);
    int k = 0;
    for (auto _ : state) {
        double yhat, var;
        f(b.p.npr, x[k], b.p.par.data(), a, 0.5, yhat, var);
        benchmark::DoNotOptimize(var);
        k = k + 1 == b.p.npt ? 0 : k + 1;
    }
}

void shapes(benchmark::internal::Benchmark* b)
{
    b->Args({1000000, 10, 2})->Args({20000, 400, 10})->Args({2000, 1000, 0})->Args({100, 3, 1});
    b->ArgNames({"npt", "npr", "nc"})->Unit(benchmark::kMillisecond);
}

void predict_shapes(benchmark::internal::Benchmark* b)
{
    shapes(b);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(fit_bench, reg_fit, &reg_fit)->Apply(shapes);
BENCHMARK_CAPTURE(fit_bench, plain_loops, &plain::reg_fit)->Apply(shapes)->Iterations(1);
BENCHMARK_CAPTURE(predict_bench, reg_predict, &reg_predict)->Apply(predict_shapes);
BENCHMARK_CAPTURE(predict_bench, plain_loops, &plain::reg_predict)->Apply(predict_shapes);

} // namespace

BENCHMARK_MAIN();
