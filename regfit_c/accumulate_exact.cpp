// The exact sums of an accumulator: the products of each row, rounded as
// reg_fit rounds them, summed exactly (regfit/engine/exact_sum.h), each sum
// rounded once where it is read.
#include "regfit_c/accumulate_exact.h"

#include "common/compiler.h"
#include "regfit/engine/exact_rows.h"
#include "regfit/engine/kernel_shape.h"
#include "regfit/engine/exact_sum.h"
#include "regfit/engine/solve.h"
#include "regfit_c/regfit_c.h"

#include <cstring>
#include <utility>

namespace regfit_c_detail {

// The sums of the first pass in the order of a row's terms: the lower
// triangle of X'WX row by row, X'Wy, then the totals w, w*y, (y*w)*y; the
// residual pass's three after them, in the small exact sums that hold
// every sum.  The first pass's terms go through the fast front end
// (regfit/engine/exact_rows.h) where its bins are few enough: 32 KiB for
// each sum, which for more sums than front_limit would be more storage
// than the front end saves time; beyond it they go to the small sums one
// by one.
struct exact_state {
    int first;         // sums of the first pass
    exact_sum* sum;    // first + residual_totals of them
    bool fronted;      // whether the first pass goes through front
    exact_rows front;
    double* terms;     // one row of the first pass's terms
};

namespace {

constexpr int first_totals = 3;
constexpr int residual_totals = 3;
// npr 16: 136 + 16 + 3 sums, 5 MB of bins.
constexpr int front_limit = 155;

std::size_t triangle(int npr)
{
    std::size_t n = static_cast<std::size_t>(npr);
    return n * (n + 1) / 2;
}

int first_sums(int npr)
{
    return static_cast<int>(triangle(npr)) + npr + first_totals;
}

std::size_t round_up(std::size_t n)
{
    return (n + 63) / 64 * 64;
}

// The parts of the state, each on a 64-byte boundary: the struct, the
// exact sums, the terms of a row, the front end.
struct layout_of {
    std::size_t sums, terms, front, bytes;
};

layout_of layout_for(int npr)
{
    std::size_t k = static_cast<std::size_t>(first_sums(npr));
    layout_of l;
    l.sums = round_up(sizeof(exact_state));
    l.terms = l.sums + round_up((k + residual_totals) * sizeof(exact_sum));
    l.front = l.terms + round_up(k * sizeof(double));
    l.bytes = l.front + (first_sums(npr) <= front_limit ? round_up(exact_rows_bytes(k)) : 0);
    return l;
}

// Moves what the front end holds into the small sums, which changes no
// sum's value.
void collect(exact_state* s)
{
    if (s->fronted)
        exact_rows_collect(s->front, s->sum);
}

}  // namespace

std::size_t exact_state_bytes(int npr)
{
    return layout_for(npr).bytes;
}

void exact_clear(exact_state* s, int npr)
{
    layout_of l = layout_for(npr);
    char* base = reinterpret_cast<char*>(s);
    s->first = first_sums(npr);
    s->sum = reinterpret_cast<exact_sum*>(base + l.sums);
    s->terms = reinterpret_cast<double*>(base + l.terms);
    s->fronted = s->first <= front_limit;
    for (int i = 0; i < s->first + residual_totals; ++i)
        exact_sum_clear(s->sum[i]);
    if (s->fronted)
        exact_rows_init(s->front, static_cast<std::size_t>(s->first), base + l.front);
}

namespace {

// The terms of a row into t, in the order of the sums.  The order n is a
// constant where it is small, so that the loops unroll into straight
// products that vectorise; each product is the same either way.
template <int n>
REGFIT_ALWAYS_INLINE void row_terms(int npr, const double* xk, double wk, double yk, double* t)
{
    int order = n > 0 ? n : npr;
    int at = 0;
    REGFIT_UNROLL_SMALL
    for (int i = 0; i < order; ++i) {
        double xi = xk[i];
        REGFIT_UNROLL_SMALL
        for (int j = 0; j <= i; ++j)
            t[at + j] = (xi * xk[j]) * wk;
        at += i + 1;
    }
    REGFIT_UNROLL_SMALL
    for (int i = 0; i < order; ++i)
        t[at + i] = (wk * xk[i]) * yk;
    at += order;
    t[at] = wk;
    t[at + 1] = wk * yk;
    t[at + 2] = (yk * wk) * yk;
}

template <int n>
void add_rows(exact_state* s, int npr, const piece& p)
{
    double* t = s->terms;
    for (int k = 0; k < p.rows; ++k) {
        row_terms<n>(npr, p.x[k], p.w[k], p.y[k], t);
        if (s->fronted) {
            exact_rows_add(s->front, t);
            continue;
        }
        for (int i = 0; i < s->first; ++i)
            exact_sum_add(s->sum[i], t[i]);
    }
}

template <int... orders>
bool add_rows_small(exact_state* s, int npr, const piece& p, std::integer_sequence<int, orders...>)
{
    // Calls add_rows<npr> where npr is one of the orders.
    return ((npr == orders + 1 ? (add_rows<orders + 1>(s, npr, p), true) : false) || ...);
}

}  // namespace

void exact_add_piece(exact_state* s, int npr, const piece& p)
{
    if (!add_rows_small(s, npr, p, std::make_integer_sequence<int, small_order>()))
        add_rows<0>(s, npr, p);
}

void exact_residual_piece(exact_state* s, int npr, const piece& p, const double* par,
                          double centre, double* r)
{
    double rss = 0.0, sumw = 0.0;
    residual_sums(p.rows, npr, p.w, r, p.x, par, rss, sumw);
    exact_sum* tail = s->sum + s->first;
    for (int k = 0; k < p.rows; ++k) {
        double e = p.y[k] - centre;
        exact_sum_add(tail[0], (p.w[k] * r[k]) * r[k]);
        exact_sum_add(tail[1], p.w[k]);
        exact_sum_add(tail[2], (p.w[k] * e) * e);
    }
}

void exact_merge(exact_state* into, const exact_state* from, int npr)
{
    (void)npr;
    // Collecting moves what a front end holds into its small sums, which
    // changes no sum's value: from is left as it was, as the caller sees it.
    collect(into);
    collect(const_cast<exact_state*>(from));
    for (int i = 0; i < into->first + residual_totals; ++i)
        exact_sum_merge(into->sum[i], from->sum[i]);
}

void exact_normal_equations(const exact_state* s, int npr, double* par, double** a)
{
    exact_state* m = const_cast<exact_state*>(s);
    collect(m);
    int at = 0;
    for (int i = 0; i < npr; ++i)
        for (int j = 0; j <= i; ++j)
            a[i][j] = exact_sum_value(s->sum[at++]);
    for (int i = 0; i < npr; ++i)
        par[i] = exact_sum_value(s->sum[at++]);
}

void exact_totals(const exact_state* s, int npr, double* totals)
{
    exact_state* m = const_cast<exact_state*>(s);
    collect(m);
    int at = static_cast<int>(triangle(npr)) + npr;
    totals[REGFIT_TOTAL_SUMW] = exact_sum_value(s->sum[at]);
    totals[REGFIT_TOTAL_WY] = exact_sum_value(s->sum[at + 1]);
    totals[REGFIT_TOTAL_SS] = exact_sum_value(s->sum[at + 2]);
    totals[REGFIT_TOTAL_RSS] = exact_sum_value(s->sum[s->first]);
    totals[REGFIT_TOTAL_RES_SUMW] = exact_sum_value(s->sum[s->first + 1]);
    totals[REGFIT_TOTAL_CTSS] = exact_sum_value(s->sum[s->first + 2]);
}

std::size_t exact_store_bytes(int npr)
{
    return static_cast<std::size_t>(first_sums(npr) + residual_totals) * exact_sum_bytes;
}

void exact_store(const exact_state* s, int npr, unsigned char* out)
{
    (void)npr;
    collect(const_cast<exact_state*>(s));
    for (int i = 0; i < s->first + residual_totals; ++i)
        exact_sum_store(s->sum[i], out + static_cast<std::size_t>(i) * exact_sum_bytes);
}

bool exact_load(exact_state* s, int npr, const unsigned char* in)
{
    (void)npr;
    for (int i = 0; i < s->first + residual_totals; ++i)
        if (!exact_sum_load(s->sum[i], in + static_cast<std::size_t>(i) * exact_sum_bytes))
            return false;
    return true;
}

}  // namespace regfit_c_detail
