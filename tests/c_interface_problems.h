// Problems for the tests of the C interface: flat row-major arrays read
// from the data files of the source tree (the tests run in it), laid out
// anew in either layout with padded leading dimensions, and the outputs of
// one regfit_fit.
#ifndef TESTS_C_INTERFACE_PROBLEMS_H
#define TESTS_C_INTERFACE_PROBLEMS_H

#include "regfit_c/regfit_c.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// A problem as the reader gives it: x and c row-major and dense.
struct flat_problem {
    int npt, npr, nc;
    std::vector<double> w, y, x, c, d;
};

inline std::vector<double> copied(const double* p, std::size_t n)
{
    return p ? std::vector<double>(p, p + n) : std::vector<double>();
}

inline std::size_t size_of(int n)
{
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// The data file at path (relative to the source tree), which must read.
inline flat_problem read_flat(const std::string& path)
{
    regfit_problem p;
    char message[512];
    int code = regfit_read_problem(path.c_str(), &p, message, sizeof message);
    EXPECT_EQ(code, REGFIT_OK) << path << ": " << message;
    std::size_t npt = size_of(p.npt), npr = size_of(p.npr), nc = size_of(p.nc);
    flat_problem f{p.npt, p.npr, p.nc, copied(p.w, npt), copied(p.y, npt),
                   copied(p.x, npt * npr), copied(p.c, nc * npr), copied(p.d, nc)};
    regfit_free_problem(&p);
    return f;
}

// The rows x cols matrix m (row-major, dense) in the layout with leading
// dimension ld, the padding holding the canary.
inline std::vector<double> laid_out(const std::vector<double>& m, int rows, int cols, int layout,
                                    int ld)
{
    std::size_t lines = size_of(layout == REGFIT_ROW_MAJOR ? rows : cols);
    std::vector<double> out(lines * size_of(ld) + 1, canary());
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            std::size_t at = layout == REGFIT_ROW_MAJOR
                                 ? size_of(i) * size_of(ld) + size_of(j)
                                 : size_of(i) + size_of(j) * size_of(ld);
            out[at] = m[size_of(i) * size_of(cols) + size_of(j)];
        }
    return out;
}

// The outputs of one regfit_fit, a with leading dimension lda; every output
// starts as the canary.  work_bytes is the size of the workspace a fit in
// the caller's workspace asked for.
struct c_fit {
    int result;
    int lda;
    std::vector<double> par, a, resid;
    double s2, sumw;
    std::size_t work_bytes;
};

// regfit_fit on p, x and c in the layout with pad elements beyond the
// least leading dimension, a with lda = N + a_pad; unit weights passed as
// null when null_weights is set.  With work given, regfit_fit_work in it
// instead, after the query of its size (work grown to it where it is
// smaller, and otherwise used as the last fit left it).
inline c_fit fit_flat(const flat_problem& p, int layout = REGFIT_ROW_MAJOR, int pad = 0,
                      int a_pad = 0, bool null_weights = false,
                      std::vector<double>* work = nullptr)
{
    int n = p.npr + p.nc;
    int ldx = (layout == REGFIT_ROW_MAJOR ? p.npr : p.npt) + pad;
    int ldc = (layout == REGFIT_ROW_MAJOR ? p.npr : p.nc) + pad;
    if (ldc < 1)
        ldc = 1;
    std::vector<double> x = laid_out(p.x, p.npt, p.npr, layout, ldx);
    std::vector<double> c = laid_out(p.c, p.nc, p.npr, layout, ldc);
    c_fit f{0, n + a_pad, std::vector<double>(size_of(n), canary()),
            std::vector<double>(size_of(n) * size_of(n + a_pad), canary()),
            std::vector<double>(size_of(p.npt), canary()), canary(), canary(), 0};
    const double* w = null_weights ? nullptr : p.w.data();
    if (!work) {
        f.result = regfit_fit(layout, p.npt, p.npr, p.nc, x.data(), ldx, p.y.data(), w, c.data(),
                              ldc, p.d.data(), f.par.data(), f.a.data(), f.lda, f.resid.data(),
                              &f.s2, &f.sumw);
        return f;
    }
    auto fit_work = [&](void* at) {
        return regfit_fit_work(layout, p.npt, p.npr, p.nc, x.data(), ldx, p.y.data(), w, c.data(),
                               ldc, p.d.data(), f.par.data(), f.a.data(), f.lda, f.resid.data(),
                               &f.s2, &f.sumw, at, &f.work_bytes);
    };
    f.result = fit_work(nullptr);
    if (f.result != REGFIT_OK)
        return f;
    std::size_t doubles = (f.work_bytes + sizeof(double) - 1) / sizeof(double);
    if (work->size() < doubles)
        work->resize(doubles, canary());
    f.result = fit_work(work->data());
    return f;
}

// The N x N block of a as bits (the factors and, above the diagonal, the
// bordered matrix), without the padding.
inline std::vector<std::uint64_t> block_bits(const c_fit& f, int n)
{
    std::vector<std::uint64_t> b;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            b.push_back(bits(f.a[size_of(i) * size_of(f.lda) + size_of(j)]));
    return b;
}

// The data files of every golden problem (tests/bindings/golden/*.hex,
// each naming its file on its first line).
inline std::vector<std::string> golden_problems()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator("tests/bindings/golden")) {
        if (entry.path().extension() != ".hex")
            continue;
        std::FILE* f = std::fopen(entry.path().string().c_str(), "rb");
        char line[1024] = "";
        if (f && std::fgets(line, sizeof line, f) && std::strncmp(line, "source ", 7) == 0)
            paths.emplace_back(line + 7, std::strcspn(line + 7, "\n"));
        if (f)
            std::fclose(f);
    }
    EXPECT_GT(paths.size(), 40u) << "too few golden files: not run in the source tree?";
    return paths;
}

#endif
