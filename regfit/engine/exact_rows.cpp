// The fast front end of exact sums: a bin per sign and exponent, spilled into the exact accumulators.
#include "regfit/engine/exact_rows.h"

#include "common/compiler.h"

#include <cstring>

/*
 * A term t with bits x, sign s, exponent field e and fraction f goes into
 * bin x >> 52 (= 2048 s + e) of its sum, as the whole number
 *
 *     g = x - bias[x >> 52],
 *
 * one subtraction for every kind of term, the bias taking the sign and the
 * exponent bits off and putting the leading bit on:
 *
 *   e = 0 (zeros and subnormals): bias = s 2^63, so g = f, and t = g 2^-1074;
 *   1 <= e <= 2046 (normal): bias = s 2^63 + (e - 1) 2^52, so
 *     g = 2^52 + f, and t = g 2^(e - 1075);
 *   e = 2047 (infinities and NaNs): bias = (1 - s) 2^63 + 2047 2^52
 *     (modulo 2^64), so g = 2^63 + f.
 *
 * So a bin of e <= 2046 holds a whole number of units of 2^(max(e, 1) -
 * 1075), that of a zero getting 0; it is the exact_sum_add_scaled of that
 * number at shift max(e, 1) - 1 (with s for the sign).
 *
 * The bounds.  A bin is below 2^63 before every add: it starts at zero, and
 * an add that takes it to 2^63 or more spills it at once (adds it to the
 * exact_sum) and sets it to zero.  A finite term adds g < 2^53, so the total
 * just after an add is below 2^63 + 2^53 < 2^64: the unsigned addition never
 * wraps, and the spill takes a value below 2^64, exactly.  It takes at least
 * 2^63 / 2^53 = 1024 terms to reach 2^63, so a bin spills at most once every
 * 1024 of its terms.  An infinity or a NaN adds 2^63 + f and is spilled by
 * the same test, alone: the bins of e = 2047 are zero before every add, so
 * the total is exactly 2^63 + f, and f tells a NaN (f != 0) from an
 * infinity.  The exact_sums take care of their own carries (exact_sum.cpp),
 * a spill counting as one of their adds; the number of terms they stand for
 * is that of the rows, so the limits of exact_sum hold for up to 2^63 terms
 * in all.
 */

namespace {

constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;
constexpr std::size_t bins_per_sum = 4096;
static_assert(exact_rows_stride >= bins_per_sum, "every bin of a sum in its stride");

struct bias_table {
    std::uint64_t v[bins_per_sum];
};

constexpr bias_table make_biases()
{
    bias_table t{};
    for (std::uint64_t i = 0; i < bins_per_sum; ++i) {
        std::uint64_t sign = (i >> 11) << 63;
        std::uint64_t e = i & 0x7ff;
        t.v[i] = e == 0x7ff ? ((sign ^ top_bit) | e << 52) : (sign | (e == 0 ? 0 : (e - 1) << 52));
    }
    return t;
}

constexpr bias_table biases = make_biases();

// A bin (at 2^63 or more, or any bin at the end) into its sum's exact_sum,
// and the bin emptied: bin i of sum j, found from where it is.
REGFIT_NOINLINE void spill(std::uint64_t* all, exact_sum* sums, std::uint64_t* bin)
{
    std::size_t at = static_cast<std::size_t>(bin - all);
    std::size_t j = at / exact_rows_stride, i = at % exact_rows_stride;
    std::uint64_t v = *bin;
    *bin = 0;
    exact_sum& s = sums[j];
    bool negative = i >> 11 != 0;
    int e = static_cast<int>(i & 0x7ff);
    if (e == 0x7ff)
        s.flags |= v != top_bit ? exact_sum_nan : negative ? exact_sum_minus_infinity : exact_sum_plus_infinity;
    else
        exact_sum_add_scaled(s, v, e == 0 ? 0 : e - 1, negative);
}

// A term into its bin: bins are those of the term's sum.
REGFIT_ALWAYS_INLINE void add_term(std::uint64_t* all, exact_sum* sums, std::uint64_t* bins,
                                   const double* t)
{
    std::uint64_t x;
    std::memcpy(&x, t, sizeof x);
    std::uint64_t i = x >> 52;
    std::uint64_t v = bins[i] + (x - biases.v[i]);
    bins[i] = v;
    if (v >> 63 != 0)
        spill(all, sums, bins + i);
}

// n rows of k terms, four sums a step.  The fields are copied to locals:
// a store to a bin could otherwise be taken to change them.
void add_rows(const exact_rows& r, const double* terms, std::size_t n)
{
    std::uint64_t* const all = r.bins;
    exact_sum* const sums = r.sums;
    const std::size_t k = r.k;
    const std::size_t k4 = k - k % 4;
    for (std::size_t row = 0; row < n; ++row, terms += k) {
        std::uint64_t* bins = all;
        const double* t = terms;
        for (const double* end = terms + k4; t != end; t += 4, bins += 4 * exact_rows_stride) {
            add_term(all, sums, bins, t);
            add_term(all, sums, bins + exact_rows_stride, t + 1);
            add_term(all, sums, bins + 2 * exact_rows_stride, t + 2);
            add_term(all, sums, bins + 3 * exact_rows_stride, t + 3);
        }
        for (const double* end = terms + k; t != end; ++t, bins += exact_rows_stride)
            add_term(all, sums, bins, t);
    }
}

} // namespace

std::size_t exact_rows_bytes(std::size_t k)
{
    const std::size_t per_sum = exact_rows_stride * sizeof(std::uint64_t) + sizeof(exact_sum);
    const std::size_t slack = 63;  // to align the bins to a cache line
    if (k > (static_cast<std::size_t>(-1) - slack) / per_sum)
        return 0;
    return k * per_sum + slack;
}

void exact_rows_init(exact_rows& r, std::size_t k, void* storage)
{
    unsigned char* p = static_cast<unsigned char*>(storage);
    std::size_t misaligned = reinterpret_cast<std::uintptr_t>(p) % 64;
    p += misaligned == 0 ? 0 : 64 - misaligned;
    r.k = k;
    r.bins = reinterpret_cast<std::uint64_t*>(p);
    r.sums = reinterpret_cast<exact_sum*>(p + k * exact_rows_stride * sizeof(std::uint64_t));
    std::memset(r.bins, 0, k * exact_rows_stride * sizeof(std::uint64_t));
    for (std::size_t j = 0; j < k; ++j)
        exact_sum_clear(r.sums[j]);
}

void exact_rows_add(exact_rows& r, const double* terms)
{
    add_rows(r, terms, 1);
}

void exact_rows_add_rows(exact_rows& r, const double* terms, std::size_t n)
{
    add_rows(r, terms, n);
}

void exact_rows_collect(exact_rows& r, exact_sum* out)
{
    for (std::size_t j = 0; j < r.k; ++j) {
        std::uint64_t* bins = r.bins + j * exact_rows_stride;
        for (std::size_t i = 0; i < bins_per_sum; i += 8) {
            std::uint64_t any = 0;
            for (std::size_t b = 0; b < 8; ++b)
                any |= bins[i + b];
            if (any == 0)
                continue;
            for (std::size_t b = i; b < i + 8; ++b)
                if (bins[b] != 0)
                    spill(r.bins, r.sums, bins + b);
        }
        exact_sum_merge(out[j], r.sums[j]);
        exact_sum_clear(r.sums[j]);
    }
}
