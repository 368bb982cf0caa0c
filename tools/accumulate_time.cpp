// accumulate_time DATA_FILE ROUNDS [CHUNK]: reads a data file with
// regfit_read_problem (timed once), then each round times regfit_fit on it
// and a fit through an accumulator of each kind over chunks of CHUNK rows
// (4096 by default): both passes, the solve and s2; prints the best wall
// time of each, per row and beside the ordered kind, and the reading and
// fitting end to end beside each other.  The ordered kind must give
// regfit_fit's bits; the tool says so, or fails.
#include "regfit_c/regfit_c.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Seconds on a steady clock with an arbitrary zero: a single value means nothing, the difference
// of two is an elapsed time.
double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The results of one fit. With npr = 2, nc = 1 and npt = 5, fresh gives par 3 entries, a 9 (a
// square of order npr + nc in one block) and resid 5.
struct outputs {
    std::vector<double> par, a, resid;
    double s2 = 0.0, sumw = 0.0;
};

outputs fresh(const regfit_problem& p)
{
    std::size_t n = static_cast<std::size_t>(p.npr + p.nc);
    return outputs{std::vector<double>(n), std::vector<double>(n * n),
                   std::vector<double>(static_cast<std::size_t>(p.npt))};
}

// The clock stops before the code is looked at. Codes strictly between REGFIT_SINGULAR and
// REGFIT_NOT_FINITE end the program; those two themselves do not, so such a fit is still timed and
// compared.
double fit_whole(const regfit_problem& p, outputs& o)
{
    double t0 = now();
    int code = regfit_fit(REGFIT_ROW_MAJOR, p.npt, p.npr, p.nc, p.x, p.npr, p.y, p.w, p.c,
                          p.npr, p.d, o.par.data(), o.a.data(), p.npr + p.nc, o.resid.data(),
                          &o.s2, &o.sumw);
    double t = now() - t0;
    if (code > REGFIT_SINGULAR && code < REGFIT_NOT_FINITE) {
        std::fprintf(stderr, "accumulate_time: regfit_fit: %s\n", regfit_strerror(code));
        std::exit(1);
    }
    return t;
}

// The time covers the accumulator's creation and release as well as both passes.
double fit_chunks(const regfit_problem& p, int sums, int chunk, outputs& o)
{
    double t0 = now();
    regfit_accumulator* acc;
    if (regfit_acc_new(sums, p.npr, &acc) != REGFIT_OK) {
        std::fprintf(stderr, "accumulate_time: no accumulator\n");
        std::exit(1);
    }
    std::size_t npr = static_cast<std::size_t>(p.npr);
    for (int pass = 0; pass < 2; ++pass) {
        // The solve has to stand between the passes: it needs the sums of every row, and the
        // second pass takes its residuals from the o.par it fills.
        if (pass == 1)
            regfit_acc_solve(acc, REGFIT_ROW_MAJOR, p.nc, p.c, p.npr, p.d, o.par.data(),
                             o.a.data(), p.npr + p.nc, nullptr);
        for (int k0 = 0; k0 < p.npt; k0 += chunk) {
            // The last chunk may be shorter: 10000 rows in chunks of 4096 go as 4096, 4096 and
            // 1808.
            int m = std::min(chunk, p.npt - k0);
            // Widened before the multiplication, since at * npr can pass the range of int.
            std::size_t at = static_cast<std::size_t>(k0);
            if (pass == 0)
                regfit_acc_add(acc, k0, REGFIT_ROW_MAJOR, m, p.x + at * npr, p.npr, p.y + at,
                               p.w + at);
            else
                regfit_acc_add_residuals(acc, k0, REGFIT_ROW_MAJOR, m, p.x + at * npr, p.npr,
                                         p.y + at, p.w + at, o.par.data(), 0.0,
                                         o.resid.data() + at);
        }
    }
    regfit_acc_finish(acc, p.nc, &o.s2, &o.sumw, nullptr);
    regfit_acc_free(acc);
    return now() - t0;
}

// Compares bytes, not values: 0.0 and -0.0 differ, and a NaN matches one of the same bits, neither
// of which holds with ==.
bool same_bits(const outputs& u, const outputs& v)
{
    auto eq = [](const std::vector<double>& a, const std::vector<double>& b) {
        // The size test comes first so that memcmp stays inside both vectors.
        return a.size() == b.size() &&
               std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    return eq(u.par, v.par) && eq(u.a, v.a) && eq(u.resid, v.resid) &&
           std::memcmp(&u.s2, &v.s2, sizeof u.s2) == 0 &&
           std::memcmp(&u.sumw, &v.sumw, sizeof u.sumw) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: accumulate_time DATA_FILE ROUNDS [CHUNK]\n");
        return 2;
    }
    int rounds = std::atoi(argv[2]);
    int chunk = argc > 3 ? std::atoi(argv[3]) : 4096;
    regfit_problem p;
    char message[512];
    double t0 = now();
    if (regfit_read_problem(argv[1], &p, message, sizeof message) != REGFIT_OK) {
        std::fprintf(stderr, "accumulate_time: %s\n", message);
        return 1;
    }
    double read = now() - t0;
    // Indexed as names is below: whole, ordered, exact. The start value exceeds any real time, so
    // the first round replaces it.
    double best[3] = {1e300, 1e300, 1e300};
    outputs whole = fresh(p), ordered = fresh(p), exact = fresh(p);
    // Each round runs all three kinds in turn, so a slow spell of the machine tends to touch them
    // alike. The outputs are overwritten every round.
    for (int r = 0; r < rounds; ++r) {
        best[0] = std::min(best[0], fit_whole(p, whole));
        best[1] = std::min(best[1], fit_chunks(p, REGFIT_SUMS_ORDERED, chunk, ordered));
        best[2] = std::min(best[2], fit_chunks(p, REGFIT_SUMS_EXACT, chunk, exact));
    }
    // Checks the last round's results, before any time is printed.
    if (!same_bits(whole, ordered)) {
        std::fprintf(stderr, "accumulate_time: the ordered sums do not give regfit_fit's bits\n");
        return 1;
    }
    const char* names[] = {"regfit_fit", "ordered", "exact"};
    // With no rows the per-row figures divide by 1 instead of 0.
    double rows = p.npt > 0 ? p.npt : 1;
    std::printf("%d rows, %d parameters, %d constraints, chunks of %d, best of %d\n", p.npt,
                p.npr, p.nc, chunk, rounds);
    std::printf("reading        %.3f s  %.1f ns/row\n", read, read / rows * 1e9);
    for (int i = 0; i < 3; ++i)
        std::printf("%-14s %.3f s  %.1f ns/row  %.3f x ordered\n", names[i], best[i],
                    best[i] / rows * 1e9, best[i] / best[1]);
    // The single reading time is added to both sides: reading 0.9 s, exact 0.3 s and ordered 0.1 s
    // give 1.2 / 1.0 = 1.200, though the fits alone differ threefold.
    std::printf("end to end, exact / ordered: %.3f (reading included)\n",
                (read + best[2]) / (read + best[1]));
    std::printf("the ordered sums give regfit_fit's bits\n");
    regfit_free_problem(&p);
    return 0;
}
