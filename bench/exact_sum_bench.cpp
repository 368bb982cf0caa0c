// The exact sums' front end beside the plain ordered sum, on the same rows of a fit's terms, in one run.
//
//   exact_sum_bench [ROWS [ROUNDS]]   (default 20000 rows, 50 rounds)
//
// The rows are the 68 terms one observation adds to the sums of a fit of
// ten regressors (a column of ones, seven uniform ones, two dummies of 0
// and 1): the 55 products (x_i x_j) w of X'WX, the 10 of (w x_i) y of
// X'Wy, w, (w y) y and y.  Each pass runs over every row ROUNDS times: the
// plain pass as s_j = t + s_j in row order; the exact ones through
// exact_rows_add_rows, through exact_rows_add a row at a time (as a fit
// that makes each row's terms in turn would), each with one
// exact_rows_collect at its end, and through exact_sum_add a term at a
// time.  It prints the nanoseconds per term of each (the best of five
// passes), checks that the exact passes agree bit for bit, and says how
// many of the plain sums differ from the exact ones.  For instructions,
// run it under callgrind and read the inclusive counts of the passes,
// each called five times:
//
//   valgrind --tool=callgrind --callgrind-out-file=cg.out exact_sum_bench 2000 5
//   callgrind_annotate --inclusive=yes cg.out | grep -E '_pass'
#include "common/compiler.h"
#include "regfit/engine/exact_rows.h"
#include "tools/random_numbers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int npr = 10;
constexpr std::size_t k = npr * (npr + 1) / 2 + npr + 3;

std::vector<double> fit_terms(std::size_t rows)
{
    std::uint64_t state = 20240611;
    std::vector<double> t;
    t.reserve(rows * k);
    for (std::size_t r = 0; r < rows; ++r) {
        double x[npr];
        x[0] = 1.0;
        for (int i = 1; i < 8; ++i)
            x[i] = random_between(state, -100.0, 100.0);
        x[8] = static_cast<double>(random_below(state, 2));
        x[9] = static_cast<double>(random_below(state, 2));
        double w = random_between(state, 0.5, 2.0);
        double y = random_between(state, -5.0, 5.0);
        for (int i = 0; i < npr; ++i)
            for (int j = 0; j <= i; ++j)
                t.push_back((x[i] * x[j]) * w);
        for (int i = 0; i < npr; ++i)
            t.push_back((w * x[i]) * y);
        t.push_back(w);
        t.push_back((w * y) * y);
        t.push_back(y);
    }
    return t;
}

REGFIT_NOINLINE void plain_pass(const double* t, std::size_t rows, int rounds, double* s)
{
    for (std::size_t j = 0; j < k; ++j)
        s[j] = 0.0;
    for (int round = 0; round < rounds; ++round)
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t j = 0; j < k; ++j)
                s[j] = t[r * k + j] + s[j];
}

REGFIT_NOINLINE void exact_pass(exact_rows& er, const double* t, std::size_t rows, int rounds,
                                          exact_sum* out)
{
    for (std::size_t j = 0; j < k; ++j)
        exact_sum_clear(out[j]);
    for (int round = 0; round < rounds; ++round)
        exact_rows_add_rows(er, t, rows);
    exact_rows_collect(er, out);
}

REGFIT_NOINLINE void exact_row_pass(exact_rows& er, const double* t, std::size_t rows, int rounds,
                                    exact_sum* out)
{
    for (std::size_t j = 0; j < k; ++j)
        exact_sum_clear(out[j]);
    for (int round = 0; round < rounds; ++round)
        for (std::size_t r = 0; r < rows; ++r)
            exact_rows_add(er, t + r * k);
    exact_rows_collect(er, out);
}

REGFIT_NOINLINE void one_at_a_time_pass(const double* t, std::size_t rows, int rounds, exact_sum* out)
{
    for (std::size_t j = 0; j < k; ++j)
        exact_sum_clear(out[j]);
    for (int round = 0; round < rounds; ++round)
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t j = 0; j < k; ++j)
                exact_sum_add(out[j], t[r * k + j]);
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t rows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 50;
    std::vector<double> t = fit_terms(rows);
    std::vector<unsigned char> storage(exact_rows_bytes(k));
    exact_rows er;
    exact_rows_init(er, k, storage.data());
    std::vector<double> plain(k);
    std::vector<exact_sum> exact(k), by_row(k), single(k);

    double best[4] = {1e300, 1e300, 1e300, 1e300};
    for (int rep = 0; rep < 5; ++rep) {
        double took[4];
        auto start = std::chrono::steady_clock::now();
        plain_pass(t.data(), rows, rounds, plain.data());
        took[0] = seconds_since(start);
        start = std::chrono::steady_clock::now();
        exact_pass(er, t.data(), rows, rounds, exact.data());
        took[1] = seconds_since(start);
        start = std::chrono::steady_clock::now();
        exact_row_pass(er, t.data(), rows, rounds, by_row.data());
        took[2] = seconds_since(start);
        start = std::chrono::steady_clock::now();
        one_at_a_time_pass(t.data(), rows, rounds, single.data());
        took[3] = seconds_since(start);
        for (int i = 0; i < 4; ++i)
            best[i] = took[i] < best[i] ? took[i] : best[i];
    }
    double terms = static_cast<double>(rows) * static_cast<double>(rounds) * static_cast<double>(k);
    int differ = 0, disagree = 0;
    for (std::size_t j = 0; j < k; ++j) {
        unsigned char a[exact_sum_bytes], b[exact_sum_bytes], c[exact_sum_bytes];
        exact_sum_store(exact[j], a);
        exact_sum_store(by_row[j], b);
        exact_sum_store(single[j], c);
        disagree += std::memcmp(a, b, sizeof a) != 0 || std::memcmp(a, c, sizeof a) != 0;
        double v = exact_sum_value(exact[j]);
        differ += std::memcmp(&v, &plain[j], sizeof v) != 0;
    }
    std::printf("%zu rows of %zu terms, %d rounds: %.0f terms a pass\n", rows, k, rounds, terms);
    const char* names[4] = {"plain ordered sum", "exact, rows at once", "exact, row by row",
                            "exact_sum_add alone"};
    for (int i = 0; i < 4; ++i)
        std::printf("%-20s %6.3f ns/term (%.2f times the plain sum)\n", names[i], best[i] * 1e9 / terms,
                    best[i] / best[0]);
    std::printf("%d of %zu plain sums differ from the exact ones\n", differ, k);
    if (disagree != 0) {
        std::printf("%d of %zu exact sums differ between the exact passes\n", disagree, k);
        return 1;
    }
    return 0;
}
