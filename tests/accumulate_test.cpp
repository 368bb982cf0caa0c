// The accumulators: ordered chunks give regfit_fit's bits, exact sums give
// the same bits for any order, chunks and merges, the saved bytes load
// back and refuse damage, and each check answers with its code.
#include "regfit_c/regfit_c.h"
#include "tests/c_interface_problems.h"
#include "tools/problems.h"
#include "tools/random_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// The outputs of a fit through an accumulator, as c_fit holds regfit_fit's,
// with the diagnosis of the solve.
struct acc_fit {
    int result;
    std::vector<double> par, a, resid;
    double s2, sumw;
    regfit_diagnosis diagnosis;
};

// Rows [k0, k0 + m) of p, x in the layout with leading dimension at least
// 1, w null where unit weights go as null.
struct rows_of {
    std::vector<double> x, y, w;
    int ldx;
};

rows_of take_rows(const flat_problem& p, const std::vector<int>& order, std::size_t k0, int m,
                  int layout)
{
    rows_of r;
    r.ldx = std::max(1, layout == REGFIT_ROW_MAJOR ? p.npr : m);
    r.x.assign(size_of(r.ldx) * size_of(layout == REGFIT_ROW_MAJOR ? m : p.npr) + 1, canary());
    for (int k = 0; k < m; ++k) {
        std::size_t row = size_of(order[k0 + size_of(k)]);
        r.y.push_back(p.y[row]);
        r.w.push_back(p.w[row]);
        for (int j = 0; j < p.npr; ++j) {
            std::size_t at = layout == REGFIT_ROW_MAJOR
                                 ? size_of(k) * size_of(r.ldx) + size_of(j)
                                 : size_of(k) + size_of(j) * size_of(r.ldx);
            r.x[at] = p.x[row * size_of(p.npr) + size_of(j)];
        }
    }
    return r;
}

std::vector<int> identity(int npt)
{
    std::vector<int> order;
    for (int k = 0; k < npt; ++k)
        order.push_back(k);
    return order;
}

// One pass over p's rows in the given order, in chunks of the sizes given
// (the last repeated), alternating layouts where asked; rows go to
// accumulators in turn (count of them), each chunk numbered by its rows'
// first index in the order given.  pass 0 adds, pass 1 adds residuals
// with par, writing them to resid in p's own row order.
void one_pass(const flat_problem& p, const std::vector<int>& order, const std::vector<int>& sizes,
              bool alternate_layouts, bool null_weights, std::vector<regfit_accumulator*>& accs,
              int pass, const double* par, double centre, std::vector<double>* resid)
{
    std::size_t k0 = 0, chunk = 0;
    while (k0 < size_of(p.npt)) {
        int want = sizes[std::min(chunk, sizes.size() - 1)];
        int m = static_cast<int>(std::min(size_of(want), size_of(p.npt) - k0));
        int layout = alternate_layouts && chunk % 2 == 1 ? REGFIT_COL_MAJOR : REGFIT_ROW_MAJOR;
        rows_of r = take_rows(p, order, k0, m, layout);
        regfit_accumulator* acc = accs[chunk % accs.size()];
        std::int64_t first = static_cast<std::int64_t>(k0);
        if (accs.size() == 1) {
            int sums, npr;
            std::int64_t rows, residual_rows;
            regfit_acc_info(acc, &sums, &npr, &rows, &residual_rows);
            first = pass == 0 ? rows : residual_rows;
        }
        const double* w = null_weights ? nullptr : r.w.data();
        if (pass == 0) {
            ASSERT_EQ(regfit_acc_add(acc, first, layout, m, r.x.data(), r.ldx, r.y.data(), w),
                      REGFIT_OK);
        } else {
            std::vector<double> out(size_of(m), canary());
            ASSERT_EQ(regfit_acc_add_residuals(acc, first, layout, m, r.x.data(), r.ldx,
                                               r.y.data(), w, par, centre, out.data()),
                      REGFIT_OK);
            for (int k = 0; k < m; ++k)
                (*resid)[size_of(order[k0 + size_of(k)])] = out[size_of(k)];
        }
        k0 += size_of(m);
        ++chunk;
    }
}

struct plan {
    int sums = REGFIT_SUMS_ORDERED;
    std::vector<int> sizes{1 << 30};
    bool alternate_layouts = false;
    bool null_weights = false;
    std::vector<int> order;        // the rows' order; empty for p's own
    int accumulators = 1;          // exact sums: rows spread over this many
    unsigned seed = 0;             // the order of the merges, and which go
                                   // through saved bytes
};

// The merge of accs into one, in an order and with some of them through
// their saved bytes, as the seed draws.
regfit_accumulator* merged(std::vector<regfit_accumulator*>& accs, unsigned seed)
{
    std::mt19937 draw(seed);
    std::shuffle(accs.begin(), accs.end(), draw);
    regfit_accumulator* into = accs[0];
    for (std::size_t i = 1; i < accs.size(); ++i) {
        regfit_accumulator* from = accs[i];
        if (draw() % 2) {
            std::size_t size = 0;
            EXPECT_EQ(regfit_acc_save(from, nullptr, &size), REGFIT_OK);
            std::vector<unsigned char> bytes(size);
            EXPECT_EQ(regfit_acc_save(from, bytes.data(), &size), REGFIT_OK);
            regfit_acc_free(from);
            EXPECT_EQ(regfit_acc_load(bytes.data(), size, &from), REGFIT_OK);
        }
        EXPECT_EQ(regfit_acc_merge(into, from), REGFIT_OK);
        regfit_acc_free(from);
    }
    accs.assign(1, into);
    return into;
}

acc_fit fit_by_accumulator(const flat_problem& p, const plan& pl)
{
    int n = p.npr + p.nc;
    acc_fit f{-1, std::vector<double>(size_of(n), canary()),
              std::vector<double>(size_of(n) * size_of(n), canary()),
              std::vector<double>(size_of(p.npt), canary()), canary(), canary(), {}};
    std::vector<int> order = pl.order.empty() ? identity(p.npt) : pl.order;
    auto fresh = [&](std::vector<regfit_accumulator*>& accs) {
        accs.assign(size_of(pl.accumulators), nullptr);
        for (auto*& acc : accs)
            EXPECT_EQ(regfit_acc_new(pl.sums, p.npr, &acc), REGFIT_OK);
    };

    std::vector<regfit_accumulator*> accs;
    fresh(accs);
    one_pass(p, order, pl.sizes, pl.alternate_layouts, pl.null_weights, accs, 0, nullptr, 0.0,
             nullptr);
    regfit_accumulator* acc = merged(accs, pl.seed);
    int ldc = std::max(1, p.npr);
    f.result = regfit_acc_solve(acc, REGFIT_ROW_MAJOR, p.nc, p.c.data(), ldc, p.d.data(),
                                f.par.data(), f.a.data(), n, &f.diagnosis);
    EXPECT_EQ(f.result, f.diagnosis.code);

    // The residual pass in accumulators of their own, merged into the first.
    std::vector<regfit_accumulator*> second;
    if (pl.accumulators == 1)
        second.assign(1, acc);
    else
        fresh(second);
    one_pass(p, order, pl.sizes, pl.alternate_layouts, pl.null_weights, second, 1,
             f.par.data(), 0.0, &f.resid);
    if (pl.accumulators > 1) {
        regfit_accumulator* residuals = merged(second, pl.seed + 1);
        EXPECT_EQ(regfit_acc_merge(acc, residuals), REGFIT_OK);
        regfit_acc_free(residuals);
    }
    EXPECT_EQ(regfit_acc_finish(acc, p.nc, &f.s2, &f.sumw, nullptr), REGFIT_OK);
    regfit_acc_free(acc);
    return f;
}

// Every output as bits, the diagnosis's fields included, for comparisons
// that name what differs.
std::vector<std::uint64_t> bits_of(const acc_fit& f)
{
    std::vector<std::uint64_t> b{static_cast<std::uint64_t>(f.result)};
    for (const auto* v : {&f.par, &f.a, &f.resid})
        for (double d : *v)
            b.push_back(bits(d));
    b.push_back(bits(f.s2));
    b.push_back(bits(f.sumw));
    return b;
}

// The problems of the golden files that a fit accepts, those with NaN and
// infinite values and singular designs among them.
std::vector<flat_problem> fit_problems()
{
    std::vector<flat_problem> problems;
    for (const std::string& path : golden_problems()) {
        flat_problem p = read_flat(path);
        if (p.npr < 1 || p.nc < 0 || p.nc > p.npr || p.npt < p.npr ||
            p.npr > REGFIT_ACC_MAX_EXACT_NPR)
            continue;
        problems.push_back(p);
    }
    return problems;
}

// The chunk sizes tried on a problem: every size from 1 to npt where npt
// is small, and otherwise a few, with sizes that change from chunk to
// chunk.
std::vector<std::vector<int>> chunkings(int npt)
{
    std::vector<std::vector<int>> all;
    int every = npt <= 40 ? npt : 3;
    for (int m = 1; m <= every; ++m)
        all.push_back({m});
    all.push_back({7, 1, 600, 2});
    all.push_back({npt});
    return all;
}

TEST(Accumulator, OrderedChunksGiveTheBitsOfTheFit)
{
    int fits = 0;
    for (const flat_problem& p : fit_problems()) {
        c_fit whole = fit_flat(p);
        regfit_diagnosis expected{};
        int ldc = std::max(1, p.npr);
        regfit_diagnose(REGFIT_ROW_MAJOR, p.npt, p.npr, p.nc, p.x.data(), p.npr, p.y.data(),
                        p.w.data(), p.c.data(), ldc, p.d.data(), whole.par.data(),
                        whole.a.data(), whole.lda, whole.s2, whole.sumw, &expected);
        acc_fit want{whole.result, whole.par, whole.a, whole.resid, whole.s2, whole.sumw, {}};
        bool unit = std::all_of(p.w.begin(), p.w.end(), [](double v) { return v == 1.0; });
        for (const std::vector<int>& sizes : chunkings(p.npt)) {
            plan pl;
            pl.sizes = sizes;
            pl.alternate_layouts = sizes[0] % 2 == 1;
            pl.null_weights = unit && sizes[0] % 3 == 0;
            acc_fit got = fit_by_accumulator(p, pl);
            ASSERT_EQ(bits_of(got), bits_of(want)) << "npt " << p.npt << ", chunks of " << sizes[0];
            EXPECT_EQ(got.diagnosis.factored, expected.factored);
            EXPECT_EQ(got.diagnosis.argument, expected.argument);
            EXPECT_EQ(got.diagnosis.row, expected.row);
            EXPECT_EQ(got.diagnosis.column, expected.column);
            EXPECT_TRUE(same(got.diagnosis.value, expected.value));
            EXPECT_TRUE(same(got.diagnosis.bound, expected.bound));
        }
        ++fits;
    }
    EXPECT_GT(fits, 30);
}

// A problem whose sums an ordered summation rounds on the way: regressors
// from about 2^-500 to 2^500, some zero, weights of both signs, observations
// of every sign and size; npr above the unrolled small orders.  Drawn with
// the tools' generator and scaled by powers of two, so that every platform
// draws the same values.
flat_problem wide_problem(int npt, int npr, int nc, std::uint64_t seed)
{
    std::uint64_t state = seed;
    auto value = [&] {
        double v = random_between(state, -1.0, 1.0);
        int scale = static_cast<int>(random_below(state, 9)) * 125 - 500;
        return random_below(state, 7) == 0 ? 0.0 : std::ldexp(v, scale);
    };
    flat_problem p{npt, npr, nc, {}, {}, {}, {}, {}};
    for (int k = 0; k < npt; ++k) {
        p.w.push_back(random_below(state, 11) == 0
                          ? -0.5
                          : 0.25 + static_cast<double>(random_below(state, 8)));
        p.y.push_back(value());
        p.x.push_back(1.0);
        for (int j = 1; j < npr; ++j)
            p.x.push_back(value());
    }
    for (int q = 0; q < nc; ++q) {
        for (int j = 0; j < npr; ++j)
            p.c.push_back(j == q ? 1.0 : j == q + 1 ? -1.0 : 0.0);
        p.d.push_back(static_cast<double>(q));
    }
    return p;
}

TEST(Accumulator, ExactSumsDoNotDependOnOrderChunksOrMerges)
{
    std::vector<flat_problem> problems = {wide_problem(300, 5, 1, 1), wide_problem(97, 20, 3, 2)};
    for (const flat_problem& p : fit_problems())
        if (p.npt >= 20 && problems.size() < 12)
            problems.push_back(p);
    for (const flat_problem& p : problems) {
        plan base;
        base.sums = REGFIT_SUMS_EXACT;
        acc_fit want = fit_by_accumulator(p, base);
        std::mt19937 draw(7);
        for (unsigned trial = 0; trial < 4; ++trial) {
            plan pl = base;
            pl.order = identity(p.npt);
            std::shuffle(pl.order.begin(), pl.order.end(), draw);
            pl.sizes = {1 + static_cast<int>(draw() % 9), 1 + static_cast<int>(draw() % 40)};
            pl.alternate_layouts = trial % 2 == 1;
            pl.accumulators = 1 + static_cast<int>(trial);
            pl.seed = trial;
            acc_fit got = fit_by_accumulator(p, pl);
            ASSERT_EQ(bits_of(got), bits_of(want)) << "npt " << p.npt << ", trial " << trial;
        }
    }
}

// A digest of every output's bits (FNV-1a over the bytes of each, lowest
// first), the same on every platform where the bits are.
std::uint64_t digest(const acc_fit& f)
{
    std::uint64_t h = 0xcbf29ce484222325u;
    for (std::uint64_t b : bits_of(f))
        for (int i = 0; i < 64; i += 8)
            h = (h ^ ((b >> i) & 0xff)) * 0x100000001b3u;
    return h;
}

// The exact sums' results on two problems whose sums every ordered
// summation rounds, as x86-64 gives them: every platform gives the same.
TEST(Accumulator, ExactSumsGiveTheSameBitsOnEveryPlatform)
{
    plan pl;
    pl.sums = REGFIT_SUMS_EXACT;
    pl.sizes = {13};
    acc_fit small = fit_by_accumulator(wide_problem(300, 5, 1, 1), pl);
    acc_fit wide = fit_by_accumulator(wide_problem(97, 20, 3, 2), pl);
    EXPECT_EQ(small.result, REGFIT_OK);
    EXPECT_EQ(digest(small), 11849654006144522429u);
    EXPECT_EQ(digest(wide), 11631860866008051503u);
}

// Sums whose ordered value is all rounding: w of 1e16, 1, -1e16 sum to 0 in
// order and to 1 exactly.
TEST(Accumulator, ExactSumsRoundOnceWhereOrderedSumsRoundEachStep)
{
    const double x[] = {1.0, 1.0, 1.0};
    const double y[] = {1.0, 1.0, 1.0};
    const double w[] = {1e16, 1.0, -1e16};
    double ordered[REGFIT_NTOTALS], exact[REGFIT_NTOTALS];
    for (int sums : {REGFIT_SUMS_ORDERED, REGFIT_SUMS_EXACT}) {
        regfit_accumulator* acc;
        ASSERT_EQ(regfit_acc_new(sums, 1, &acc), REGFIT_OK);
        ASSERT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, 3, x, 1, y, w), REGFIT_OK);
        ASSERT_EQ(regfit_acc_totals(acc, sums == REGFIT_SUMS_EXACT ? exact : ordered), REGFIT_OK);
        regfit_acc_free(acc);
    }
    EXPECT_EQ(ordered[REGFIT_TOTAL_SUMW], 0.0);
    EXPECT_EQ(exact[REGFIT_TOTAL_SUMW], 1.0);
    EXPECT_EQ(exact[REGFIT_TOTAL_WY], 1.0);
    EXPECT_EQ(exact[REGFIT_TOTAL_SS], 1.0);
}

// A value that is not finite is named by its row among all the
// observations, past the range of int, and the merge keeps the first.
TEST(Accumulator, DiagnosisNamesTheFirstRowAmongAllObservations)
{
    const double x[] = {1, 0, 1, 1, 1, 2, 1, 3};
    const double y[] = {1, 3, 4, 8};
    double bad_y[] = {1, 3, NAN, 8};
    double bad_x[] = {1, 0, 1, 1, 1, INFINITY, 1, 3};
    const std::int64_t far = 5000000000LL;
    regfit_accumulator *a, *b;
    ASSERT_EQ(regfit_acc_new(REGFIT_SUMS_EXACT, 2, &a), REGFIT_OK);
    ASSERT_EQ(regfit_acc_new(REGFIT_SUMS_EXACT, 2, &b), REGFIT_OK);
    ASSERT_EQ(regfit_acc_add(a, far + 8, REGFIT_ROW_MAJOR, 4, x, 2, bad_y, nullptr), REGFIT_OK);
    ASSERT_EQ(regfit_acc_add(a, far + 4, REGFIT_ROW_MAJOR, 4, x, 2, y, nullptr), REGFIT_OK);
    ASSERT_EQ(regfit_acc_add(b, far + 12, REGFIT_ROW_MAJOR, 4, bad_x, 2, y, nullptr), REGFIT_OK);
    double par[2], fac[4];
    regfit_diagnosis d;
    EXPECT_EQ(regfit_acc_solve(a, REGFIT_ROW_MAJOR, 0, nullptr, 1, nullptr, par, fac, 2, &d),
              REGFIT_NOT_FINITE);
    EXPECT_EQ(d.argument, REGFIT_ARG_Y);
    EXPECT_EQ(d.row, far + 10);
    // A regressor comes before any observation, at any row.
    ASSERT_EQ(regfit_acc_merge(a, b), REGFIT_OK);
    EXPECT_EQ(regfit_acc_solve(a, REGFIT_ROW_MAJOR, 0, nullptr, 1, nullptr, par, fac, 2, &d),
              REGFIT_NOT_FINITE);
    EXPECT_EQ(d.argument, REGFIT_ARG_X);
    EXPECT_EQ(d.row, far + 14);
    EXPECT_EQ(d.column, 1);
    EXPECT_TRUE(std::isinf(d.value));
    regfit_acc_free(a);
    regfit_acc_free(b);
}

std::vector<unsigned char> saved(const regfit_accumulator* acc)
{
    std::size_t size = 0;
    EXPECT_EQ(regfit_acc_save(acc, nullptr, &size), REGFIT_OK);
    std::vector<unsigned char> bytes(size);
    EXPECT_EQ(regfit_acc_save(acc, bytes.data(), &size), REGFIT_OK);
    EXPECT_EQ(size, bytes.size());
    return bytes;
}

// An ordered fit saved half way and continued from the bytes gives the
// bits of the fit never saved; the bytes of a small accumulator are those
// every platform writes.
TEST(Accumulator, SavedOrderedSumsContinueWithTheSameBits)
{
    flat_problem p = wide_problem(50, 4, 1, 3);
    c_fit whole = fit_flat(p);
    regfit_accumulator* acc;
    ASSERT_EQ(regfit_acc_new(REGFIT_SUMS_ORDERED, p.npr, &acc), REGFIT_OK);
    ASSERT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, 20, p.x.data(), p.npr, p.y.data(),
                             p.w.data()),
              REGFIT_OK);
    std::vector<unsigned char> bytes = saved(acc);
    regfit_acc_free(acc);
    ASSERT_EQ(regfit_acc_load(bytes.data(), bytes.size(), &acc), REGFIT_OK);
    EXPECT_EQ(saved(acc), bytes);
    ASSERT_EQ(regfit_acc_add(acc, 20, REGFIT_ROW_MAJOR, 30, p.x.data() + 20 * p.npr, p.npr,
                             p.y.data() + 20, p.w.data() + 20),
              REGFIT_OK);
    std::vector<double> par(5), a(25);
    EXPECT_EQ(regfit_acc_solve(acc, REGFIT_ROW_MAJOR, 1, p.c.data(), p.npr, p.d.data(),
                               par.data(), a.data(), 5, nullptr),
              whole.result);
    EXPECT_EQ(bits(par), bits(whole.par));
    EXPECT_EQ(bits(a), bits(whole.a));
    regfit_acc_free(acc);

    // y = 2, 3 at x = 1 (npr 1, unit weights), ordered: the mark, version 1,
    // kind 0, npr 1, no flags, 2 and 0 rows, no findings, then the sums.
    const double one[] = {1.0, 1.0}, ys[] = {2.0, 3.0};
    ASSERT_EQ(regfit_acc_new(REGFIT_SUMS_ORDERED, 1, &acc), REGFIT_OK);
    ASSERT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, 2, one, 1, ys, nullptr), REGFIT_OK);
    std::string hex;
    for (unsigned char b : saved(acc)) {
        const char digits[] = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    regfit_acc_free(acc);
    std::string none = "ffffffffffffffff" "00000000" "ffffffff" "0000000000000000";
    EXPECT_EQ(hex, std::string("726567666974410a") + "01000000" "00000000" "01000000" "00000000" +
                       "0200000000000000" "0000000000000000" + none + none +
                       "0000000000000040"    // X'WX: 2
                       "0000000000001440"    // X'Wy: 5
                       "0000000000000040"    // sumw: 2
                       "0000000000001440"    // w*y: 5
                       "0000000000002a40"    // ss: 13
                       "0000000000000000" "0000000000000000" "0000000000000000");
}

// Every byte of the saved sums changed in turn: the bytes load only where
// they are the canonical bytes of some accumulator, which saves them back
// as they are; cut or lengthened, they never load.
TEST(Accumulator, DamagedBytesAreRefusedOrCanonical)
{
    for (int sums : {REGFIT_SUMS_ORDERED, REGFIT_SUMS_EXACT}) {
        flat_problem p = wide_problem(9, 2, 0, 4);
        p.y[3] = NAN;
        regfit_accumulator* acc;
        ASSERT_EQ(regfit_acc_new(sums, p.npr, &acc), REGFIT_OK);
        ASSERT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, p.npt, p.x.data(), p.npr, p.y.data(),
                                 p.w.data()),
                  REGFIT_OK);
        std::vector<unsigned char> bytes = saved(acc);
        regfit_acc_free(acc);
        int refused = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            for (unsigned char flip : {0x01, 0x80, 0xff}) {
                std::vector<unsigned char> damaged = bytes;
                damaged[i] ^= flip;
                regfit_accumulator* back = nullptr;
                int code = regfit_acc_load(damaged.data(), damaged.size(), &back);
                if (code != REGFIT_OK) {
                    EXPECT_EQ(code, REGFIT_BAD_BYTES);
                    EXPECT_EQ(back, nullptr);
                    ++refused;
                    continue;
                }
                EXPECT_EQ(saved(back), damaged) << "byte " << i << " ^ " << int(flip);
                regfit_acc_free(back);
            }
        }
        EXPECT_GT(refused, 100);
        for (std::size_t size : {std::size_t(0), std::size_t(7), bytes.size() - 1,
                                 bytes.size() + 1}) {
            std::vector<unsigned char> other(bytes.begin(), bytes.begin() +
                                                                std::min(size, bytes.size()));
            other.resize(size, 0);
            regfit_accumulator* back = nullptr;
            EXPECT_EQ(regfit_acc_load(other.data(), other.size(), &back), REGFIT_BAD_BYTES);
        }
    }
}

TEST(AccumulatorChecks, EachFunctionGivesItsCodesInTheDocumentedOrder)
{
    regfit_accumulator *acc, *exact, *wide;
    const double x[] = {1, 0, 1, 1, 1, 2}, y[] = {1, 3, 4}, c[] = {1, 1}, d[] = {3};
    double par[3], a[9], s2, sumw;
    EXPECT_EQ(regfit_acc_new(2, 2, &acc), REGFIT_BAD_ARGUMENT);
    EXPECT_EQ(regfit_acc_new(REGFIT_SUMS_ORDERED, 0, &acc), REGFIT_NONPOSITIVE_NPR);
    EXPECT_EQ(regfit_acc_new(REGFIT_SUMS_ORDERED, REGFIT_ACC_MAX_NPR + 1, &acc), REGFIT_TOO_LARGE);
    EXPECT_EQ(regfit_acc_new(REGFIT_SUMS_EXACT, REGFIT_ACC_MAX_EXACT_NPR + 1, &acc),
              REGFIT_TOO_LARGE);
    EXPECT_EQ(regfit_acc_new(REGFIT_SUMS_ORDERED, 2, nullptr), REGFIT_NULL_ARRAY);
    ASSERT_EQ(regfit_acc_new(REGFIT_SUMS_ORDERED, 2, &acc), REGFIT_OK);
    ASSERT_EQ(regfit_acc_new(REGFIT_SUMS_EXACT, 2, &exact), REGFIT_OK);
    ASSERT_EQ(regfit_acc_new(REGFIT_SUMS_EXACT, 3, &wide), REGFIT_OK);

    // regfit_acc_add, and the residual pass's checks of the same chunk.
    EXPECT_EQ(regfit_acc_add(nullptr, 0, 0, 3, x, 2, y, nullptr), REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_add(acc, 0, 0, 3, x, 2, y, nullptr), REGFIT_BAD_LAYOUT);
    EXPECT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, -1, x, 2, y, nullptr), REGFIT_BAD_ARGUMENT);
    EXPECT_EQ(regfit_acc_add(acc, -1, REGFIT_ROW_MAJOR, 3, x, 2, y, nullptr), REGFIT_BAD_ARGUMENT);
    EXPECT_EQ(regfit_acc_add(acc, INT64_MAX - 2, REGFIT_ROW_MAJOR, 3, x, 2, y, nullptr),
              REGFIT_BAD_ARGUMENT);
    EXPECT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, 3, x, 1, y, nullptr),
              REGFIT_BAD_LEADING_DIMENSION);
    EXPECT_EQ(regfit_acc_add(acc, 0, REGFIT_COL_MAJOR, 3, x, 2, y, nullptr),
              REGFIT_BAD_LEADING_DIMENSION);
    EXPECT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, INT32_MAX, x, INT32_MAX, y, nullptr),
              REGFIT_TOO_LARGE);
    EXPECT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, 3, nullptr, 2, y, nullptr),
              REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, 3, x, 2, nullptr, nullptr),
              REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, 0, nullptr, 2, nullptr, nullptr), REGFIT_OK);
    EXPECT_EQ(regfit_acc_add(acc, 1, REGFIT_ROW_MAJOR, 3, x, 2, y, nullptr), REGFIT_OUT_OF_ORDER);
    EXPECT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, 2, x, 2, y, nullptr), REGFIT_OK);
    EXPECT_EQ(regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, 1, x + 4, 2, y + 2, nullptr),
              REGFIT_OUT_OF_ORDER);
    EXPECT_EQ(regfit_acc_add(exact, 7, REGFIT_ROW_MAJOR, 1, x + 4, 2, y + 2, nullptr), REGFIT_OK);

    // regfit_acc_merge.
    EXPECT_EQ(regfit_acc_merge(exact, nullptr), REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_merge(exact, acc), REGFIT_OUT_OF_ORDER);
    EXPECT_EQ(regfit_acc_merge(acc, exact), REGFIT_OUT_OF_ORDER);
    EXPECT_EQ(regfit_acc_merge(exact, wide), REGFIT_MISMATCH);
    EXPECT_EQ(regfit_acc_merge(exact, exact), REGFIT_BAD_ARGUMENT);

    // regfit_acc_solve: too few rows, then every other check.
    EXPECT_EQ(regfit_acc_solve(nullptr, REGFIT_ROW_MAJOR, 1, c, 2, d, par, a, 3, nullptr),
              REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_solve(exact, 0, 1, c, 2, d, par, a, 3, nullptr), REGFIT_BAD_LAYOUT);
    EXPECT_EQ(regfit_acc_solve(exact, REGFIT_ROW_MAJOR, -1, c, 2, d, par, a, 3, nullptr),
              REGFIT_NEGATIVE_NC);
    EXPECT_EQ(regfit_acc_solve(exact, REGFIT_ROW_MAJOR, 1, c, 2, d, par, a, 3, nullptr),
              REGFIT_TOO_FEW_OBSERVATIONS);
    EXPECT_EQ(regfit_acc_solve(acc, REGFIT_ROW_MAJOR, 3, c, 2, d, par, a, 3, nullptr),
              REGFIT_TOO_MANY_CONSTRAINTS);
    EXPECT_EQ(regfit_acc_solve(acc, REGFIT_ROW_MAJOR, 1, c, 1, d, par, a, 3, nullptr),
              REGFIT_BAD_LEADING_DIMENSION);
    EXPECT_EQ(regfit_acc_solve(acc, REGFIT_ROW_MAJOR, 1, c, 2, d, par, a, 2, nullptr),
              REGFIT_BAD_LEADING_DIMENSION);
    EXPECT_EQ(regfit_acc_solve(acc, REGFIT_ROW_MAJOR, 1, nullptr, 2, d, par, a, 3, nullptr),
              REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_solve(acc, REGFIT_ROW_MAJOR, 1, c, 2, d, par, nullptr, 3, nullptr),
              REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_solve(acc, REGFIT_ROW_MAJOR, 1, c, 2, d, par, a, 3, nullptr), REGFIT_OK);

    // The residual pass, and s2 only over both passes of the same rows.
    EXPECT_EQ(regfit_acc_add_residuals(acc, 0, REGFIT_ROW_MAJOR, 2, x, 2, y, nullptr, nullptr,
                                       0.0, nullptr),
              REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_add_residuals(acc, 1, REGFIT_ROW_MAJOR, 2, x, 2, y, nullptr, par, 0.0,
                                       nullptr),
              REGFIT_OUT_OF_ORDER);
    EXPECT_EQ(regfit_acc_finish(nullptr, 1, &s2, &sumw, nullptr), REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_finish(acc, -1, &s2, &sumw, nullptr), REGFIT_NEGATIVE_NC);
    EXPECT_EQ(regfit_acc_finish(acc, 3, &s2, &sumw, nullptr), REGFIT_TOO_MANY_CONSTRAINTS);
    EXPECT_EQ(regfit_acc_finish(acc, 1, nullptr, &sumw, nullptr), REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_finish(acc, 1, &s2, &sumw, nullptr), REGFIT_MISMATCH);
    const double other_w[] = {1.0, 2.0};
    EXPECT_EQ(regfit_acc_add_residuals(acc, 0, REGFIT_ROW_MAJOR, 2, x, 2, y, other_w, par, 0.0,
                                       nullptr),
              REGFIT_OK);
    EXPECT_EQ(regfit_acc_finish(acc, 1, &s2, &sumw, nullptr), REGFIT_MISMATCH);

    // Saving and loading.
    std::size_t size = 0;
    EXPECT_EQ(regfit_acc_save(nullptr, nullptr, &size), REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_save(acc, nullptr, nullptr), REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_save(acc, nullptr, &size), REGFIT_OK);
    std::vector<unsigned char> bytes(size);
    std::size_t room = size - 1;
    EXPECT_EQ(regfit_acc_save(acc, bytes.data(), &room), REGFIT_BAD_ARGUMENT);
    regfit_accumulator* back;
    EXPECT_EQ(regfit_acc_load(nullptr, 5, &back), REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_load(bytes.data(), bytes.size(), nullptr), REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_load(bytes.data(), bytes.size(), &back), REGFIT_BAD_BYTES);
    int sums, npr;
    std::int64_t rows, residual_rows;
    EXPECT_EQ(regfit_acc_info(acc, &sums, &npr, &rows, nullptr), REGFIT_NULL_ARRAY);
    EXPECT_EQ(regfit_acc_info(acc, &sums, &npr, &rows, &residual_rows), REGFIT_OK);
    EXPECT_EQ(sums, REGFIT_SUMS_ORDERED);
    EXPECT_EQ(npr, 2);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(residual_rows, 2);
    EXPECT_EQ(regfit_acc_totals(acc, nullptr), REGFIT_NULL_ARRAY);
    regfit_acc_free(acc);
    regfit_acc_free(exact);
    regfit_acc_free(wide);
    regfit_acc_free(nullptr);
}

}  // namespace
