// reg_fit and reg_predict over the shapes users run, each beside the plain
// loops on the same data, so that the ratio comes from one run.
#include "regfit/regfit.h"
#include "reference/plain_regfit.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

struct problem {
    int npt, npr, nc;
    std::vector<double> w, y, d, x_block, c_block, a_block, par;
    std::vector<double*> x, c, a;
};

// A seeded, well-conditioned problem: a column of ones, uniform regressors,
// positive weights and independent constraint rows.
problem make(int npt, int npr, int nc)
{
    std::uint64_t s = 12345;
    auto uniform = [&s] {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s >> 11) * 0x1p-53;
    };
    problem p{npt, npr, nc, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    std::size_t n = static_cast<std::size_t>(npr + nc);
    p.x_block.resize(static_cast<std::size_t>(npt) * static_cast<std::size_t>(npr));
    p.c_block.assign(static_cast<std::size_t>(nc) * static_cast<std::size_t>(npr), 0.0);
    p.a_block.resize(n * n);
    p.par.resize(n);
    for (int k = 0; k < npt; ++k) {
        p.w.push_back(0.5 + uniform());
        p.y.push_back(10 * uniform() - 5);
        for (int j = 0; j < npr; ++j)
            p.x_block[static_cast<std::size_t>(k) * static_cast<std::size_t>(npr) + static_cast<std::size_t>(j)] =
                j == 0 ? 1.0 : 2 * uniform() - 1;
    }
    for (int q = 0; q < nc; ++q) {
        p.c_block[static_cast<std::size_t>(q) * static_cast<std::size_t>(npr) + static_cast<std::size_t>(q)] = 1.0;
        p.d.push_back(uniform());
    }
    for (int k = 0; k < npt; ++k)
        p.x.push_back(&p.x_block[static_cast<std::size_t>(k) * static_cast<std::size_t>(npr)]);
    for (int q = 0; q < nc; ++q)
        p.c.push_back(&p.c_block[static_cast<std::size_t>(q) * static_cast<std::size_t>(npr)]);
    for (std::size_t i = 0; i < n; ++i)
        p.a.push_back(&p.a_block[i * n]);
    return p;
}

using fit_function = int (*)(int, int, int, double*, double*, double**, double*, double**,
                             double**, double&, double&);

int fit(problem& p, std::vector<double>& y, fit_function f)
{
    y = p.y;
    for (int q = 0; q < p.nc; ++q)
        p.par[static_cast<std::size_t>(p.npr + q)] = p.d[static_cast<std::size_t>(q)];
    double s2, sumw;
    return f(p.npt, p.npr, p.nc, p.w.data(), y.data(), p.x.data(), p.par.data(), p.a.data(),
             p.c.data(), s2, sumw);
}

void fit_bench(benchmark::State& state, fit_function f)
{
    problem p = make(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     static_cast<int>(state.range(2)));
    std::vector<double> y;
    for (auto _ : state) {
        // Refreshing y and the constraint values is part of every call.
        benchmark::DoNotOptimize(fit(p, y, f));
        benchmark::ClobberMemory();
    }
}

using predict_function = void (*)(int, double*, double*, double**, double, double&, double&);

// One prediction per design row, as the report makes them.
void predict_bench(benchmark::State& state, predict_function f)
{
    problem p = make(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     static_cast<int>(state.range(2)));
    std::vector<double> y;
    fit(p, y, reg_fit);
    std::size_t k = 0;
    for (auto _ : state) {
        double yhat, var;
        f(p.npr, p.x[k], p.par.data(), p.a.data(), 0.5, yhat, var);
        benchmark::DoNotOptimize(var);
        k = k + 1 == p.x.size() ? 0 : k + 1;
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
