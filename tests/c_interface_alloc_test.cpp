// The C interface when the heap refuses: built from its sources with an
// allocator of this test's (REGFIT_C_TESTING), each request of each call is
// refused in turn.  The call returns REGFIT_NO_MEMORY having written
// nothing, and frees what it had (the sanitizers and valgrind see leaks).
#include "regfit_c/regfit_c.h"

#include "regfit_c/checks.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

int requests = 0;  // made since the count was reset
int refused = 0;   // the request refused, counted from 1; 0 for none

} // namespace

void* regfit_c_detail::allocate(std::size_t bytes)
{
    return ++requests == refused ? nullptr : std::malloc(bytes);
}

namespace {

const double line_x[] = {1, 0, 1, 1, 1, 2, 1, 3};
const double line_y[] = {1, 3, 4, 8};
const double line_c[] = {1, 1};
const double line_d[] = {3};
const char line_text[] = "4 2 1\n1 1 1 0\n1 3 1 1\n1 4 1 2\n1 8 1 3\n3 1 1\n";

// Outputs of every kind, the canary until written.
struct outputs {
    double par[3], a[9], resid[4], s2, sumw, yhat[4], var[4], cov[4];
    regfit_problem problem;
    char message[128];
};

void reset(outputs& o)
{
    double* all = &o.par[0];
    for (std::size_t i = 0; i < offsetof(outputs, problem) / sizeof(double); ++i)
        all[i] = canary();
    std::memset(&o.problem, 0x5a, sizeof o.problem);
    std::strcpy(o.message, "untouched");
}

bool doubles_untouched(const outputs& o)
{
    const double* all = &o.par[0];
    for (std::size_t i = 0; i < offsetof(outputs, problem) / sizeof(double); ++i)
        if (bits(all[i]) != bits(canary()))
            return false;
    return true;
}

struct operation {
    const char* what;
    std::function<int(outputs&)> run;
    bool reads;  // a reading: its problem is left empty, with a message
};

// How many requests a call makes when all are granted; then the call with
// each refused in turn.
void refuse_each(const operation& op)
{
    outputs o;
    reset(o);
    requests = 0;
    refused = 0;
    ASSERT_EQ(op.run(o), REGFIT_OK) << op.what;
    if (op.reads)
        regfit_free_problem(&o.problem);
    int made = requests;
    ASSERT_GT(made, 0) << op.what;
    for (refused = 1; refused <= made; ++refused) {
        reset(o);
        requests = 0;
        EXPECT_EQ(op.run(o), REGFIT_NO_MEMORY) << op.what << ", request " << refused << " refused";
        EXPECT_TRUE(doubles_untouched(o)) << op.what << ", request " << refused;
        if (!op.reads)
            continue;
        EXPECT_TRUE(o.problem.w == nullptr && o.problem.y == nullptr && o.problem.x == nullptr &&
                    o.problem.c == nullptr && o.problem.d == nullptr && o.problem.npt == 0 &&
                    o.problem.data_left == 0)
            << op.what << ", request " << refused;
        // The reading's own storage first; then the arrays, which the
        // program's message names.
        std::string expected = refused == 1 ? regfit_strerror(REGFIT_NO_MEMORY)
                                            : "Error in allocating storage for npt = 4, npr = 2, nc = 1";
        EXPECT_EQ(o.message, expected) << op.what << ", request " << refused;
    }
    refused = 0;
}

int fit_line(outputs& o, int layout, const double* w)
{
    static const double col_x[] = {1, 1, 1, 1, 0, 1, 2, 3};
    return regfit_fit(layout, 4, 2, 1, layout == REGFIT_ROW_MAJOR ? line_x : col_x,
                      layout == REGFIT_ROW_MAJOR ? 2 : 4, line_y, w, line_c,
                      layout == REGFIT_ROW_MAJOR ? 2 : 1, line_d, o.par, o.a, 3, o.resid, &o.s2,
                      &o.sumw);
}

// Factors of a fit made before any request is refused.
struct factors {
    double par[3], a[9], resid[4], s2, sumw;
};

TEST(CInterfaceRefusedStorage, EveryRequestRefusedIsNoMemoryAndWritesNothing)
{
    static const double weights[] = {1, 2, 1, 2};
    factors f;
    ASSERT_EQ(regfit_fit(REGFIT_ROW_MAJOR, 4, 2, 1, line_x, 2, line_y, nullptr, line_c, 2, line_d,
                         f.par, f.a, 3, f.resid, &f.s2, &f.sumw),
              REGFIT_OK);
    const operation operations[] = {
        {"fit, row-major", [](outputs& o) { return fit_line(o, REGFIT_ROW_MAJOR, weights); }, false},
        {"fit, column-major, unit weights",
         [](outputs& o) { return fit_line(o, REGFIT_COL_MAJOR, nullptr); }, false},
        {"predict",
         [&f](outputs& o) {
             return regfit_predict(REGFIT_COL_MAJOR, 2, 2, 1, REGFIT_CONSTRAINED, line_x, 2, f.par,
                                   f.a, 3, f.s2, o.yhat, o.var);
         },
         false},
        {"covariance",
         [&f](outputs& o) {
             return regfit_covariance(2, 1, REGFIT_UNCONSTRAINED, f.par, f.a, 3, f.s2, o.cov, 2);
         },
         false},
        {"read a file",
         [](outputs& o) {
             return regfit_read_problem("examples/line-constrained.dat", &o.problem, o.message,
                                        sizeof o.message);
         },
         true},
        {"read text",
         [](outputs& o) {
             return regfit_read_problem_text(line_text, sizeof line_text - 1, &o.problem,
                                             o.message, sizeof o.message);
         },
         true},
    };
    for (const operation& op : operations)
        refuse_each(op);
}

// The calls whose storage is the caller's ask the heap for nothing: the fit
// in a workspace of the caller's, its query, and predicted values without
// their variances.
TEST(CInterfaceRefusedStorage, CallsOnTheCallersStorageAskForNone)
{
    factors f;
    double yhat[4];
    std::vector<double> work(64);
    std::size_t bytes = 0;
    requests = 0;
    ASSERT_EQ(regfit_fit_work(REGFIT_COL_MAJOR, 4, 2, 1, line_x, 4, line_y, nullptr, line_c, 1,
                              line_d, f.par, f.a, 3, f.resid, &f.s2, &f.sumw, nullptr, &bytes),
              REGFIT_OK);
    ASSERT_LE(bytes, work.size() * sizeof(double));
    EXPECT_EQ(regfit_fit_work(REGFIT_COL_MAJOR, 4, 2, 1, line_x, 4, line_y, nullptr, line_c, 1,
                              line_d, f.par, f.a, 3, f.resid, &f.s2, &f.sumw, work.data(), &bytes),
              REGFIT_OK);
    EXPECT_EQ(regfit_predict(REGFIT_ROW_MAJOR, 4, 2, 1, REGFIT_CONSTRAINED, line_x, 2, f.par, f.a,
                             3, f.s2, yhat, nullptr),
              REGFIT_OK);
    EXPECT_EQ(requests, 0);
}

// A file that does not open: the reading's storage, then that of the
// opening error, which holds the whole path; each refused is
// REGFIT_NO_MEMORY, with the sentence for a message.
TEST(CInterfaceRefusedStorage, OpeningErrorRefusedIsNoMemory)
{
    const std::string path = "tests/cli/no/such/" + std::string(2000, 'x');
    regfit_problem p;
    std::vector<char> message(4096);
    requests = 0;
    ASSERT_EQ(regfit_read_problem(path.c_str(), &p, message.data(), message.size()),
              REGFIT_CANNOT_OPEN);
    EXPECT_EQ(std::string(message.data()), "Error in opening " + path);
    ASSERT_EQ(requests, 2);
    for (refused = 1; refused <= 2; ++refused) {
        requests = 0;
        EXPECT_EQ(regfit_read_problem(path.c_str(), &p, message.data(), message.size()),
                  REGFIT_NO_MEMORY)
            << "request " << refused << " refused";
        EXPECT_STREQ(message.data(), regfit_strerror(REGFIT_NO_MEMORY)) << refused;
        EXPECT_TRUE(p.w == nullptr && p.npt == 0) << refused;
    }
    refused = 0;
}

} // namespace
