// The observation lines of the report printed a chunk at a time: the same bytes and the same verdict whatever the chunks, and those of reg_predict and printf row by row.
#include "fitreport/report.h"
#include "regfit/regfit.h"
#include "tools/problems.h"
#include "tools/random_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// A fitted problem of npt observations and npr parameters, one constraint
// tying the first two, with the residuals that reg_fit leaves in y.
problem fitted_problem(int npt, int npr, std::uint64_t seed)
{
    problem p = sized_problem(npt, npr, 1);
    std::uint64_t s = seed;
    for (int k = 0; k < npt; ++k) {
        p.w[static_cast<std::size_t>(k)] = random_between(s, 0.5, 2.0);
        p.y[static_cast<std::size_t>(k)] = random_between(s, -1000.0, 1000.0);
        for (int j = 0; j < npr; ++j)
            p.x.at(k, j) = j == 0 ? 1.0 : random_between(s, -100.0, 100.0);
    }
    p.c.at(0, 0) = 1.0;
    p.c.at(0, 1) = -1.0;
    p.par[static_cast<std::size_t>(npr)] = 0.5;
    EXPECT_EQ(fit_with(reg_fit, p), 0);
    return p;
}

struct printed {
    std::string text;
    bool result;
};

// The observation lines of p, chunk rows at a time (the last chunk
// shorter), into a buffer large enough never to be flushed.
printed print_in_chunks(problem& p, int chunk)
{
    std::vector<char> buf(static_cast<std::size_t>(p.npt) * 200 + 4096);
    output out;
    output_to_stream(out, nullptr, buf.data(), buf.size());
    observation_lines lines;
    observation_lines_start(lines);
    double** x = p.x.p();
    for (int k0 = 0; k0 < p.npt; k0 += chunk) {
        int rows = p.npt - k0 < chunk ? p.npt - k0 : chunk;
        print_observation_rows(out, lines, rows, p.y.data() + k0, x + k0, p.npr, p.par.data(),
                               p.a.p(), p.s2);
    }
    return {std::string(out.buf, out.pos), observation_lines_are_result(lines)};
}

// The same lines from reg_predict row by row and printf.
std::string print_row_by_row(problem& p)
{
    std::string text;
    for (int k = 0; k < p.npt; ++k) {
        double yhat, var;
        reg_predict(p.npr, p.x.p()[k], p.par.data(), p.a.p(), p.s2, yhat, var);
        char line[1400];
        std::snprintf(line, sizeof line, "%d: y = %lf %lf %lf %lf\n", k,
                      p.y[static_cast<std::size_t>(k)], yhat, var, std::sqrt(var));
        text += line;
    }
    for (std::size_t at; (at = text.find("-nan")) != std::string::npos;)
        text.erase(at, 1);  // the program prints every NaN without its sign
    return text;
}

TEST(ObservationLines, AreTheSameBytesInChunksOfAnySize)
{
    // Orders of the straight solves and above them; line numbers through
    // 9, 99 and 100 within chunks and at their edges.
    for (int npr : {3, 10, 20}) {
        problem p = fitted_problem(131, npr, static_cast<std::uint64_t>(npr));
        std::string want = print_row_by_row(p);
        for (int chunk : {1, 7, 8, 9, 64, 131}) {
            printed got = print_in_chunks(p, chunk);
            EXPECT_EQ(got.text, want) << "npr " << npr << ", chunks of " << chunk;
            EXPECT_TRUE(got.result) << "npr " << npr << ", chunks of " << chunk;
        }
    }
}

TEST(ObservationLines, ALineThatIsNoResultCountsInWhicheverChunkItIs)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double odd : {std::nan(""), inf, -inf}) {
        for (int bad : {0, 3, 8, 40}) {
            problem p = fitted_problem(41, 10, 3);
            p.x.at(bad, 2) = odd;  // a fitted value and variance that are not finite
            std::string want = print_row_by_row(p);
            for (int chunk : {1, 7, 8, 9, 41}) {
                printed got = print_in_chunks(p, chunk);
                EXPECT_EQ(got.text, want) << odd << " in row " << bad << ", chunks of " << chunk;
                EXPECT_FALSE(got.result) << odd << " in row " << bad << ", chunks of " << chunk;
            }
        }
    }
}

TEST(ObservationLines, NoRowsPrintNothingAndAreAResult)
{
    problem p = fitted_problem(5, 3, 1);
    std::vector<char> buf(4096);
    output out;
    output_to_stream(out, nullptr, buf.data(), buf.size());
    observation_lines lines;
    observation_lines_start(lines);
    print_observation_rows(out, lines, 0, p.y.data(), p.x.p(), p.npr, p.par.data(), p.a.p(),
                           p.s2);
    EXPECT_EQ(out.pos, out.buf);
    EXPECT_TRUE(observation_lines_are_result(lines));
}

} // namespace
