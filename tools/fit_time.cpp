// fit_time DATA_FILE ROUNDS: reads a data file with regfit_read_problem and
// times regfit_fit on it ROUNDS times, with the design and constraints
// column-major (as R passes them) and row-major, each round timing both,
// and regfit_fit_work in one workspace kept from fit to fit (its pages in
// memory after the first), both ways; prints the best wall time of each in
// seconds, the weight total and s2 (to hold them to R's fit of the same
// file).
#include "regfit_c/regfit_c.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The column-major copy of the row-major rows x cols matrix m.
std::vector<double> column_major(const double* m, int rows, int cols)
{
    std::vector<double> out(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            out[static_cast<std::size_t>(j) * static_cast<std::size_t>(rows) +
                static_cast<std::size_t>(i)] =
                m[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
                  static_cast<std::size_t>(j)];
    return out;
}

struct timed_fit {
    double seconds, s2, sumw;
    int result;
};

// regfit_fit, or with work given regfit_fit_work in *work (grown to the
// size it asks for before the clock starts).
timed_fit fit(const regfit_problem& p, int layout, const double* x, const double* c,
              std::vector<double>& par, std::vector<double>& a, std::vector<double>& resid,
              std::vector<double>* work = nullptr)
{
    int n = p.npr + p.nc;
    bool rows = layout == REGFIT_ROW_MAJOR;
    int ldx = rows ? p.npr : p.npt, ldc = rows ? p.npr : p.nc;
    timed_fit t{};
    std::size_t bytes = 0;
    if (work) {
        t.result = regfit_fit_work(layout, p.npt, p.npr, p.nc, x, ldx, p.y, p.w, c, ldc, p.d,
                                   par.data(), a.data(), n, resid.data(), &t.s2, &t.sumw,
                                   nullptr, &bytes);
        if (t.result != REGFIT_OK)
            return t;
        if (work->size() * sizeof(double) < bytes)
            work->resize(bytes / sizeof(double) + 1);
    }
    auto start = std::chrono::steady_clock::now();
    if (work)
        t.result = regfit_fit_work(layout, p.npt, p.npr, p.nc, x, ldx, p.y, p.w, c, ldc, p.d,
                                   par.data(), a.data(), n, resid.data(), &t.s2, &t.sumw,
                                   work->data(), &bytes);
    else
        t.result = regfit_fit(layout, p.npt, p.npr, p.nc, x, ldx, p.y, p.w, c, ldc, p.d,
                              par.data(), a.data(), n, resid.data(), &t.s2, &t.sumw);
    t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::printf("usage: fit_time DATA_FILE ROUNDS\n");
        return 2;
    }
    regfit_problem p;
    char message[512];
    if (regfit_read_problem(argv[1], &p, message, sizeof message) != REGFIT_OK) {
        std::printf("%s\n", message);
        return 2;
    }
    int rounds = std::atoi(argv[2]);
    int n = p.npr + p.nc;
    std::vector<double> xc = column_major(p.x, p.npt, p.npr);
    std::vector<double> cc = column_major(p.c, p.nc, p.npr);
    std::vector<double> par(static_cast<std::size_t>(n)), resid(static_cast<std::size_t>(p.npt));
    std::vector<double> a(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    double best[4] = {1e300, 1e300, 1e300, 1e300};
    std::vector<double> work;
    timed_fit t{};
    int failed = REGFIT_OK;
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 4; ++k) {
            bool rows = k % 2 == 1;
            t = fit(p, rows ? REGFIT_ROW_MAJOR : REGFIT_COL_MAJOR, rows ? p.x : xc.data(),
                    rows ? p.c : cc.data(), par, a, resid, k >= 2 ? &work : nullptr);
            failed = failed ? failed : t.result;
            if (t.seconds < best[k])
                best[k] = t.seconds;
        }
    std::printf("column-major %.4f\nrow-major %.4f\ncolumn-major-kept-work %.4f\n"
                "row-major-kept-work %.4f\nresult %d\nsumw %.17g\ns2 %.17g\n",
                best[0], best[1], best[2], best[3], failed, t.sumw, t.s2);
    regfit_free_problem(&p);
    return failed == REGFIT_OK ? 0 : 1;
}
