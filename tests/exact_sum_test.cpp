// Exact sums rounded once, their bytes and their fast front end, held to the tests' own exact reference (tests/exact_decimal.h).
#include "regfit/engine/exact_rows.h"
#include "regfit/engine/exact_sum.h"
#include "tests/exact_decimal.h"
#include "tools/random_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> byte_string;

std::uint64_t bits(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double from_bits(std::uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

const double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double tiny = std::ldexp(1.0, -1074);  // the smallest subnormal

// --- The reference ----------------------------------------------------------
//
// Every finite double is a whole number of units of 2^-1074: the positive
// terms and the negative ones are summed apart as whole numbers, the
// smaller total taken from the larger, and the result N units read back as
// the decimal N * 5^1074 * 10^-1074, which exact_double rounds correctly.
// The units of a term come from frexp, not from its bits.

void add_whole(whole_number& a, const whole_number& b)
{
    if (a.size() < b.size())
        a.resize(b.size(), 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t t = std::uint64_t{a[i]} + (i < b.size() ? b[i] : 0) + carry;
        a[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0)
        a.push_back(static_cast<std::uint32_t>(carry));
}

// |t| / 2^-1074 for a finite t: |t| = f 2^e with f in [0.5, 1), f 2^53 a
// whole number below 2^53.
whole_number units_of(double t)
{
    int e = 0;
    double f = std::frexp(std::fabs(t), &e);
    std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(f, 53));
    int shift = e - 53 + 1074;
    if (shift < 0) {  // a subnormal: the bits shifted out are zeros
        m >>= -shift;
        shift = 0;
    }
    whole_number w = whole_of(m);
    shift_left(w, shift);
    return w;
}

// The double nearest to +-n units.
double rounded(whole_number n, bool negative)
{
    if (n.empty())
        return 0.0;
    multiply_by_power_of_five(n, 1074);
    double v = 0;
    if (!exact_double((negative ? "-" : "") + decimal_digits(n) + "e-1074", v))
        return negative ? -inf : inf;
    return v;
}

struct reference {
    whole_number above, below;  // the units of the positive terms, of the negative ones
    bool plus_infinity = false, minus_infinity = false, nan = false;

    void add(double t)
    {
        if (std::isnan(t))
            nan = true;
        else if (std::isinf(t))
            (t > 0 ? plus_infinity : minus_infinity) = true;
        else
            add_whole(std::signbit(t) ? below : above, units_of(t));
    }

    // The finite sum as sign and magnitude.
    whole_number magnitude(bool& negative) const
    {
        negative = compare(above, below) < 0;
        whole_number m = negative ? below : above;
        subtract(m, negative ? above : below);
        return m;
    }

    double value() const
    {
        if (nan || (plus_infinity && minus_infinity))
            return nan_value;
        if (plus_infinity || minus_infinity)
            return plus_infinity ? inf : -inf;
        bool negative = false;
        whole_number m = magnitude(negative);
        return rounded(m, negative);
    }
};

double reference_sum(const std::vector<double>& terms)
{
    reference r;
    for (double t : terms)
        r.add(t);
    return r.value();
}

// The same double: the same bits, or both NaN.
::testing::AssertionResult same_double(double got, double want)
{
    if (bits(got) == bits(want) || (std::isnan(got) && std::isnan(want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << got << " (bits " << std::hex << bits(got)
                                         << ") where the exact sum rounds to " << std::hexfloat << want
                                         << " (bits " << std::hex << bits(want) << ")";
}

// --- Sums of the code under test --------------------------------------------

exact_sum empty_sum()
{
    exact_sum s;
    exact_sum_clear(s);
    return s;
}

exact_sum sum_of(const std::vector<double>& terms)
{
    exact_sum s = empty_sum();
    for (double t : terms)
        exact_sum_add(s, t);
    return s;
}

byte_string form_of(const exact_sum& s)
{
    byte_string b(exact_sum_bytes);
    exact_sum_store(s, b.data());
    return b;
}

// The terms as k sums through the front end, row by row: sum j takes terms
// j, j + k, j + 2k, ...  (terms.size() a multiple of k).
std::vector<exact_sum> front_end_sums(const std::vector<double>& terms, std::size_t k)
{
    std::vector<unsigned char> storage(exact_rows_bytes(k) + 3);
    exact_rows r;
    exact_rows_init(r, k, storage.data() + 3);  // any alignment will do
    exact_rows_add_rows(r, terms.data(), terms.size() / k);
    std::vector<exact_sum> out(k, empty_sum());
    exact_rows_collect(r, out.data());
    return out;
}

// --- Terms ------------------------------------------------------------------

double random_finite(std::uint64_t& s)
{
    std::uint64_t sign = random_below(s, 2) << 63;
    std::uint64_t fraction = random_next(s) >> 12;
    switch (random_below(s, 12)) {
    case 0:
        return 0.0;
    case 1:
        return -0.0;
    case 2:  // a subnormal
        return from_bits(sign | fraction);
    case 3:  // the smallest subnormal
        return from_bits(sign | 1);
    case 4:  // near the largest double
        return from_bits(sign | (2040 + random_below(s, 7)) << 52 | fraction);
    case 5:  // the largest significand
        return from_bits(sign | (1 + random_below(s, 2046)) << 52 | ((std::uint64_t{1} << 52) - 1));
    case 6:  // near 1
        return from_bits(sign | (1013 + random_below(s, 20)) << 52 | fraction);
    default:  // any exponent
        return from_bits(sign | random_below(s, 2047) << 52 | fraction);
    }
}

// n terms, with cancellations: some terms are the negation of an earlier
// one, or of an earlier one moved by a unit of its last place.
std::vector<double> random_terms(std::uint64_t& s, std::size_t n)
{
    std::vector<double> t;
    for (std::size_t i = 0; i < n; ++i) {
        if (!t.empty() && random_below(s, 4) == 0) {
            double earlier = t[random_below(s, t.size())];
            double partner = random_below(s, 2) == 0 ? earlier : std::nextafter(earlier, 0.0);
            t.push_back(-partner);
        } else {
            t.push_back(random_finite(s));
        }
    }
    return t;
}

void shuffle(std::vector<double>& t, std::uint64_t& s)
{
    for (std::size_t i = t.size(); i > 1; --i)
        std::swap(t[i - 1], t[random_below(s, i)]);
}

// --- Sums of a table of cases -------------------------------------------------

struct sum_case {
    const char* name;
    std::vector<double> terms;
    bool known;   // whether want is the known sum, checked against the reference too
    double want;
};

double largest_subnormal()
{
    return std::ldexp(1.0, -1022) - tiny;
}

std::vector<sum_case> cases()
{
    const double big = DBL_MAX;
    const double half_unit_of_big = std::ldexp(1.0, 970);
    const double e53 = std::ldexp(1.0, -53);
    return {
        {"no terms", {}, true, 0.0},
        {"a plus zero", {0.0}, true, 0.0},
        {"minus zeros are an exact zero", {-0.0, -0.0}, true, 0.0},
        {"cancelling to an exact zero", {-1.5, 1.5}, true, 0.0},
        {"cancelling subnormals", {1e-320, -1e-320}, true, 0.0},
        {"one in the middle of 1e308 and its negation", {1e308, 1.0, -1e308}, true, 1.0},
        {"partial sums past the largest double", {1e308, 1e308, 1.0, -1e308, -1e308}, true, 1.0},
        {"ten times 1e308 less nine", {1e308, 1e308, 1e308, 1e308, 1e308, 1e308, 1e308, 1e308, 1e308,
                                       1e308, -1e308, -1e308, -1e308, -1e308, -1e308, -1e308, -1e308,
                                       -1e308, -1e308}, true, 1e308},
        {"1e-300 between 1e300 and its negation", {1e300, 1e-300, -1e300}, true, 1e-300},
        {"the smallest subnormal", {tiny}, true, tiny},
        {"three smallest subnormals", {tiny, tiny, tiny}, true, 3 * tiny},
        {"a negative smallest subnormal", {-0.0, -tiny}, true, -tiny},
        {"the largest subnormal and a unit: the smallest normal", {largest_subnormal(), tiny}, true,
         std::ldexp(1.0, -1022)},
        {"the smallest normal less a unit", {std::ldexp(1.0, -1022), -tiny}, true, largest_subnormal()},
        {"a tie rounds to even, down", {1.0, e53}, true, 1.0},
        {"a tie rounds to even, up", {1.0 + 2 * e53, e53}, true, 1.0 + 4 * e53},
        {"a tie broken up by a unit far below", {1.0, e53, tiny}, true, 1.0 + 2 * e53},
        {"a tie broken down by a unit far below", {1.0, e53, -tiny}, true, 1.0},
        {"a negative tie", {-1.0, -e53}, true, -1.0},
        {"a negative tie broken by a unit far below", {-1.0, -e53, -tiny}, true, -1.0 - 2 * e53},
        {"the largest double", {big}, true, big},
        {"the largest double, twice, less once", {big, big, -big}, true, big},
        {"twice the largest double", {big, big}, true, inf},
        {"twice the negative largest double", {-big, -big}, true, -inf},
        {"the largest double and half its unit: a tie, to infinity", {big, half_unit_of_big}, true, inf},
        {"just below that tie", {big, half_unit_of_big, -tiny}, true, big},
        {"just above that tie", {big, half_unit_of_big, tiny}, true, inf},
        {"2^1023 twice", {std::ldexp(1.0, 1023), std::ldexp(1.0, 1023)}, true, inf},
        {"2^1023 twice, less once", {std::ldexp(1.0, 1023), std::ldexp(1.0, 1023), -std::ldexp(1.0, 1023)},
         true, std::ldexp(1.0, 1023)},
        {"0.1 + 0.2 + 0.3", {0.1, 0.2, 0.3}, false, 0},
        // 0.1, 0.2 and 0.3 are 0x1999999999999a, twice that and 0x4ccccccccccccc units of 2^-56: the sum is 2.
        {"0.1 + 0.2 - 0.3", {0.1, 0.2, -0.3}, true, std::ldexp(1.0, -55)},
        {"subnormals and normals", {3e-310, -1e-308, 2.5e-315, 7e-308}, false, 0},
        {"an infinity", {inf}, true, inf},
        {"a minus infinity and a minus zero", {-inf, -0.0}, true, -inf},
        {"both infinities", {inf, 1.0, -inf}, true, nan_value},
        {"a NaN", {1.0, nan_value, -1.0}, true, nan_value},
        {"a NaN and an infinity", {inf, nan_value}, true, nan_value},
        {"an infinity beside a finite part past the largest double", {inf, big, big}, true, inf},
        {"a minus infinity beside a finite part past the largest double", {-inf, big, big}, true, -inf},
        {"two infinities of one sign", {-inf, 5.0, -inf}, true, -inf},
    };
}

TEST(ExactSum, CasesGiveTheExactSumRoundedOnce)
{
    for (const sum_case& c : cases()) {
        SCOPED_TRACE(c.name);
        double want = reference_sum(c.terms);
        if (c.known) {
            ASSERT_TRUE(same_double(want, c.want)) << "the reference itself";
        }
        EXPECT_TRUE(same_double(exact_sum_value(sum_of(c.terms)), want)) << "in order";
        std::vector<double> reversed(c.terms.rbegin(), c.terms.rend());
        EXPECT_TRUE(same_double(exact_sum_value(sum_of(reversed)), want)) << "reversed";
        EXPECT_EQ(form_of(sum_of(reversed)), form_of(sum_of(c.terms)));
        // Each term a row of one sum of the front end.
        EXPECT_TRUE(same_double(exact_sum_value(front_end_sums(c.terms, 1)[0]), want)) << "front end";
        // The first half merged with the second, stored and loaded.
        std::size_t half = c.terms.size() / 2;
        exact_sum first = sum_of(std::vector<double>(c.terms.begin(), c.terms.begin() + half));
        exact_sum second = sum_of(std::vector<double>(c.terms.begin() + half, c.terms.end()));
        exact_sum loaded = empty_sum();
        ASSERT_TRUE(exact_sum_load(loaded, form_of(second).data()));
        exact_sum_merge(first, loaded);
        EXPECT_TRUE(same_double(exact_sum_value(first), want)) << "halves merged";
    }
}

TEST(ExactSum, RandomTermsGiveTheReferenceInAnyOrder)
{
    std::uint64_t s = 1;
    for (int round = 0; round < 150; ++round) {
        std::vector<double> t = random_terms(s, 1 + random_below(s, 40));
        double want = reference_sum(t);
        exact_sum in_order = sum_of(t);
        ASSERT_TRUE(same_double(exact_sum_value(in_order), want)) << "round " << round;
        shuffle(t, s);
        EXPECT_EQ(form_of(sum_of(t)), form_of(in_order)) << "round " << round;
    }
}

// The rounding on its own: sums loaded from random forms, of every size and
// density of bits, ties made on purpose, against the reference's reading of
// the same limbs.
TEST(ExactSum, RandomFormsRoundAsTheReference)
{
    std::uint64_t s = 2;
    for (int round = 0; round < 300; ++round) {
        byte_string b(exact_sum_bytes, 0);
        b[0] = exact_sum_format;
        int top_limb = static_cast<int>(random_below(s, exact_sum_limbs));
        int top_bit = static_cast<int>(random_below(s, 32));
        std::vector<std::uint32_t> digit(exact_sum_limbs, 0);
        for (int i = 0; i <= top_limb; ++i)
            digit[static_cast<std::size_t>(i)] = random_below(s, 3) == 0 ? 0 : static_cast<std::uint32_t>(random_next(s));
        if (top_limb == exact_sum_limbs - 1)  // within the top limb's range
            top_bit = top_bit > 19 ? 19 : top_bit;
        std::uint32_t top_mask = static_cast<std::uint32_t>((std::uint64_t{2} << top_bit) - 1);
        digit[static_cast<std::size_t>(top_limb)] = (digit[static_cast<std::size_t>(top_limb)] & top_mask) |
                                                    (std::uint32_t{1} << top_bit);
        if (random_below(s, 2) == 0) {
            // A tie: the round bit of the highest bit's double set, every
            // bit below it clear; or all but one, anywhere below.
            int h = 32 * top_limb + top_bit;
            int round_bit = h - 53;
            if (round_bit >= 0) {
                for (int bit = 0; bit < round_bit; ++bit)
                    digit[static_cast<std::size_t>(bit / 32)] &= ~(std::uint32_t{1} << (bit % 32));
                digit[static_cast<std::size_t>(round_bit / 32)] |= std::uint32_t{1} << (round_bit % 32);
                if (round_bit > 0 && random_below(s, 2) == 0) {
                    int sticky = static_cast<int>(random_below(s, static_cast<std::uint64_t>(round_bit)));
                    digit[static_cast<std::size_t>(sticky / 32)] |= std::uint32_t{1} << (sticky % 32);
                }
            }
        }
        bool negative = random_below(s, 2) == 0;
        // The magnitude's digits, and the form of +-magnitude: the digits
        // of N = top 2^2144 + D, worked out by whole numbers.
        whole_number m(digit.begin(), digit.end());
        while (!m.empty() && m.back() == 0)
            m.pop_back();
        whole_number n = m;
        if (negative) {
            // 2^2176 - m: every digit's complement, plus one.
            n.assign(exact_sum_limbs, 0xffffffffu);
            subtract(n, m);
            add_whole(n, whole_of(1));
            n.resize(exact_sum_limbs, 0);
        }
        for (int i = 0; i < exact_sum_limbs; ++i) {
            std::uint32_t d = static_cast<std::size_t>(i) < n.size() ? n[static_cast<std::size_t>(i)] : 0;
            for (int byte = 0; byte < 4; ++byte)
                b[static_cast<std::size_t>(2 + 4 * i + byte)] = static_cast<unsigned char>(d >> (8 * byte));
        }
        exact_sum loaded = empty_sum();
        ASSERT_TRUE(exact_sum_load(loaded, b.data())) << "round " << round;
        EXPECT_EQ(form_of(loaded), b) << "round " << round;
        EXPECT_TRUE(same_double(exact_sum_value(loaded), rounded(m, negative))) << "round " << round;
    }
}

// The sticky bit: a tie of an even significand rounds down, and a single
// unit anywhere below the round bit breaks it upwards, for the round bit at
// every position within a limb and across the range.
TEST(ExactSum, AnyBitBelowATieBreaksIt)
{
    std::uint64_t s = 7;
    std::vector<int> highest;  // the position h of the sum's highest bit, in units
    for (int h = 53; h < 53 + 64; ++h)
        highest.push_back(h);
    for (int h = 1060; h < 1060 + 32; ++h)
        highest.push_back(h);
    for (int h = 2097 - 31; h <= 2097; ++h)  // up to the largest double's
        highest.push_back(h);
    for (int h : highest) {
        SCOPED_TRACE(h);
        std::uint64_t g = (std::uint64_t{1} << 52 | random_next(s) >> 12) & ~std::uint64_t{1};
        double even = std::ldexp(static_cast<double>(g), h - 52 - 1074);
        double half = std::ldexp(1.0, h - 53 - 1074);
        for (double sign : {1.0, -1.0}) {
            double up = std::nextafter(sign * even, sign * inf);
            ASSERT_TRUE(same_double(reference_sum({sign * even, sign * half, sign * tiny}), up));
            ASSERT_TRUE(same_double(exact_sum_value(sum_of({sign * even, sign * half})), sign * even));
            for (int p = 0; p < h - 53; ++p) {
                double unit = sign * std::ldexp(1.0, p - 1074);
                ASSERT_TRUE(same_double(exact_sum_value(sum_of({sign * even, sign * half, unit})), up))
                    << "the unit at bit " << p;
            }
        }
    }
}

TEST(ExactSum, MergesInAnyOrderGiveTheSameBytes)
{
    std::uint64_t s = 3;
    std::vector<double> t = random_terms(s, 600);
    double want = reference_sum(t);
    byte_string whole = form_of(sum_of(t));
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        shuffle(t, s);
        // Chunks of random sizes, each a partial sum, some through their bytes.
        std::vector<exact_sum> chunk_sums;
        for (std::size_t at = 0; at < t.size();) {
            std::size_t n = std::min<std::size_t>(1 + random_below(s, 50), t.size() - at);
            exact_sum chunk = sum_of(std::vector<double>(t.begin() + static_cast<std::ptrdiff_t>(at),
                                                        t.begin() + static_cast<std::ptrdiff_t>(at + n)));
            if (random_below(s, 2) == 0) {
                exact_sum loaded = empty_sum();
                ASSERT_TRUE(exact_sum_load(loaded, form_of(chunk).data()));
                chunk = loaded;
            }
            chunk_sums.push_back(chunk);
            at += n;
        }
        // Merged pairwise in random pairs until one is left.
        while (chunk_sums.size() > 1) {
            std::size_t i = random_below(s, chunk_sums.size());
            std::size_t j = random_below(s, chunk_sums.size() - 1);
            j += j >= i;
            exact_sum_merge(chunk_sums[i], chunk_sums[j]);
            chunk_sums.erase(chunk_sums.begin() + static_cast<std::ptrdiff_t>(j));
        }
        EXPECT_EQ(form_of(chunk_sums[0]), whole);
        EXPECT_TRUE(same_double(exact_sum_value(chunk_sums[0]), want));
    }
}

TEST(ExactSum, TheSameSumHasTheSameBytesWhateverItsTerms)
{
    const std::vector<std::vector<std::vector<double>>> groups = {
        {{3.0}, {1.0, 2.0}, {5.0, -2.0}, {1e300, 3.0, -1e300}, {3.0, tiny, -tiny}},
        {{-3.0}, {1.0, -4.0}, {-1e308, -3.0, 1e308}},
        {{}, {0.0}, {-0.0}, {1.0, -1.0}, {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX}},
        {{inf, 1.0}, {1.0, inf, inf}, {0.5, inf, 0.5}},
        {{-tiny}, {-2 * tiny, tiny}},
    };
    std::vector<byte_string> firsts;
    for (const auto& group : groups) {
        byte_string first = form_of(sum_of(group[0]));
        for (const auto& terms : group)
            EXPECT_EQ(form_of(sum_of(terms)), first);
        for (const byte_string& other : firsts)
            EXPECT_NE(first, other) << "different sums, different bytes";
        firsts.push_back(first);
    }
}

// The bytes of a form laid out as exact_sum.h says, from a list of limbs
// (the others zero).
byte_string layout(unsigned char flags, const std::vector<std::pair<int, std::uint32_t>>& limbs)
{
    byte_string b(exact_sum_bytes, 0);
    b[0] = 1;
    b[1] = flags;
    for (const auto& l : limbs)
        for (int byte = 0; byte < 4; ++byte)
            b[static_cast<std::size_t>(2 + 4 * l.first + byte)] = static_cast<unsigned char>(l.second >> (8 * byte));
    return b;
}

TEST(ExactSum, BytesAreTheDocumentedLayoutOnEveryHost)
{
    ASSERT_EQ(exact_sum_bytes, 274u);
    // 1 is 2^1074 units: bit 18 of limb 33.
    EXPECT_EQ(form_of(sum_of({1.0})), layout(0, {{33, 0x40000u}}));
    EXPECT_EQ(form_of(sum_of({tiny})), layout(0, {{0, 1}}));
    EXPECT_EQ(form_of(sum_of({std::ldexp(0x89abcdef, -1074 + 8)})), layout(0, {{0, 0xabcdef00u}, {1, 0x89u}}));
    // -1: digits of 2^2176 - 2^1074, the top limb -1.
    std::vector<std::pair<int, std::uint32_t>> minus_one = {{33, 0xfffc0000u}};
    for (int i = 34; i < exact_sum_limbs; ++i)
        minus_one.push_back({i, 0xffffffffu});
    EXPECT_EQ(form_of(sum_of({-1.0})), layout(0, minus_one));
    EXPECT_EQ(form_of(sum_of({inf})), layout(1, {}));
    EXPECT_EQ(form_of(sum_of({-inf, 1.0})), layout(2, {{33, 0x40000u}}));
    EXPECT_EQ(form_of(sum_of({nan_value, inf, -inf})), layout(7, {}));
}

TEST(ExactSum, LoadRefusesWhatIsTheFormOfNoSum)
{
    const exact_sum before = sum_of({42.0, -inf});
    const int top_at = 2 + 4 * (exact_sum_limbs - 1);
    struct refusal {
        const char* name;
        int at;
        std::uint32_t value;  // the byte at at, or the top limb where at is top_at
    };
    const refusal refused[] = {
        {"format 0", 0, 0},
        {"format 2", 0, 2},
        {"format 255", 0, 255},
        {"flag 8", 1, 8},
        {"flags 15", 1, 15},
        {"flags 255", 1, 255},
        {"top limb 2^20", top_at, 0x100000u},
        {"top limb 2^31 - 1", top_at, 0x7fffffffu},
        {"top limb -2^31", top_at, 0x80000000u},
        {"top limb -2^20 - 1", top_at, 0xffefffffu},
    };
    for (const refusal& r : refused) {
        SCOPED_TRACE(r.name);
        byte_string b = form_of(sum_of({7.0}));
        if (r.at == top_at)
            for (int byte = 0; byte < 4; ++byte)
                b[static_cast<std::size_t>(top_at + byte)] = static_cast<unsigned char>(r.value >> (8 * byte));
        else
            b[static_cast<std::size_t>(r.at)] = static_cast<unsigned char>(r.value);
        exact_sum s = before;
        EXPECT_FALSE(exact_sum_load(s, b.data()));
        EXPECT_EQ(form_of(s), form_of(before)) << "a refused load leaves the sum as it was";
    }
    // The edges of what is accepted, and their values: the top limb
    // 2^20 - 1 is a sum past the largest double, -2^20 one past the most
    // negative.
    for (std::uint32_t top : {0x000fffffu, 0xfff00000u}) {
        byte_string b = layout(0, {{exact_sum_limbs - 1, top}});
        exact_sum s = empty_sum();
        ASSERT_TRUE(exact_sum_load(s, b.data()));
        EXPECT_EQ(form_of(s), b);
        EXPECT_TRUE(same_double(exact_sum_value(s), top == 0x000fffffu ? inf : -inf));
    }
}

// Any bytes may be loaded: a corrupted form is refused, or it is a form,
// loads as a sum and stores back as itself.
TEST(ExactSum, EveryCorruptedByteIsRefusedOrIsAFormItself)
{
    std::uint64_t s = 4;
    const std::vector<exact_sum> sums = {sum_of(random_terms(s, 30)), sum_of({-1.0, nan_value}),
                                         sum_of({DBL_MAX, DBL_MAX, DBL_MAX}), empty_sum()};
    const exact_sum sentinel = sum_of({12345.0});
    for (const exact_sum& sum : sums) {
        const byte_string form = form_of(sum);
        for (std::size_t at = 0; at < exact_sum_bytes; ++at) {
            int refusals = 0;
            for (unsigned mask : {0x01u, 0x02u, 0x04u, 0x08u, 0x10u, 0x20u, 0x40u, 0x80u, 0xffu}) {
                byte_string b = form;
                b[at] = static_cast<unsigned char>(b[at] ^ mask);
                exact_sum loaded = sentinel;
                if (exact_sum_load(loaded, b.data())) {
                    EXPECT_EQ(form_of(loaded), b) << "byte " << at << " ^ " << mask;
                } else {
                    EXPECT_EQ(form_of(loaded), form_of(sentinel)) << "byte " << at << " ^ " << mask;
                    ++refusals;
                }
            }
            // Only the format, the flags and the top limb's range refuse anything.
            if (at == 0)
                EXPECT_EQ(refusals, 9);
            else if (at == 1)
                EXPECT_EQ(refusals, 6);  // the masks 0x08 to 0x80 and 0xff
            else if (at < exact_sum_bytes - 2)  // the digits, and the top limb's low 16 bits
                EXPECT_EQ(refusals, 0) << "byte " << at;
            else  // bits 16 to 31 of the top limb, which these sums have 0 or -1
                EXPECT_GT(refusals, 0) << "byte " << at;
        }
    }
    // Random bytes, the format byte mostly right: load accepts exactly the forms.
    for (int round = 0; round < 2000; ++round) {
        byte_string b(exact_sum_bytes);
        for (unsigned char& c : b)
            c = static_cast<unsigned char>(random_next(s));
        if (random_below(s, 4) != 0)
            b[0] = 1;
        if (random_below(s, 4) != 0)
            b[1] = static_cast<unsigned char>(b[1] & 7);
        if (random_below(s, 2) != 0) {  // a top limb in range: bits 20 to 31 copies of bit 19
            bool minus = (b[exact_sum_bytes - 2] & 0x08) != 0;
            b[exact_sum_bytes - 2] = static_cast<unsigned char>((b[exact_sum_bytes - 2] & 0x0f) | (minus ? 0xf0 : 0));
            b[exact_sum_bytes - 1] = minus ? 0xff : 0;
        }
        std::int64_t top = 0;
        for (int byte = 3; byte >= 0; --byte)
            top = top * 256 + b[exact_sum_bytes - 4 + static_cast<std::size_t>(byte)];
        if (top >= std::int64_t{1} << 31)
            top -= std::int64_t{1} << 32;
        bool form = b[0] == 1 && b[1] <= 7 && top >= -(1 << 20) && top < (1 << 20);
        exact_sum loaded = sentinel;
        ASSERT_EQ(exact_sum_load(loaded, b.data()), form) << "round " << round;
        if (form) {
            EXPECT_EQ(form_of(loaded), b);
            EXPECT_EQ(std::isnan(exact_sum_value(loaded)), (b[1] & 4) != 0 || (b[1] & 3) == 3);
        }
    }
}

// The limbs' carry room: however many adds, no limb leaves the bound that
// exact_sum.cpp proves, and merging a sum into itself again and again ends
// as an infinity rather than an overflow.
TEST(ExactSum, CarriesArePropagatedBeforeTheLimbsFillUp)
{
    // The largest significand at a shift of 31 within its limb, whose
    // middle chunk is 2^32 - 1, the most an add moves a limb; of one sign
    // and then of the other, so that the limbs climb to the top of their
    // room and down to its bottom.
    const double term = std::ldexp(9007199254740991.0, -1074 + 31 + 32 * 20);
    const std::int64_t chunk = (std::int64_t{1} << 32) - 1;
    const std::uint32_t n = 2 * exact_sum_pending_limit + 77;
    for (double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        exact_sum s = empty_sum();
        for (std::uint32_t i = 1; i <= n; ++i) {
            exact_sum_add(s, sign * term);
            if (s.pending >= exact_sum_pending_limit - 1 || s.pending <= 1 || i % 4099 == 0) {
                ASSERT_LE(s.pending, exact_sum_pending_limit);
                for (int l = 0; l < exact_sum_limbs - 1; ++l) {
                    ASSERT_LE(s.limb[l], (std::int64_t{s.pending} + 1) * chunk) << "add " << i << ", limb " << l;
                    ASSERT_GE(s.limb[l], -std::int64_t{s.pending} * chunk) << "add " << i << ", limb " << l;
                }
            }
        }
        whole_number total = units_of(term);
        multiply_add(total, n, 0);
        EXPECT_TRUE(same_double(exact_sum_value(s), rounded(total, sign < 0)));
    }

    // A sum merged into itself: 2^k times its value, exactly, until it
    // leaves the range (2^1090), after which it is an infinity of its sign.
    for (double start : {3.0, -DBL_MAX}) {
        exact_sum d = sum_of({start});
        for (int k = 1; k <= 1100; ++k) {
            exact_sum_merge(d, d);
            double want = std::ldexp(start, k);
            ASSERT_TRUE(same_double(exact_sum_value(d), want)) << start << " * 2^" << k;
        }
        EXPECT_EQ(form_of(d), layout(start > 0 ? 1 : 2, {}));
    }

    // The edges of the range: the largest form, and one unit more; the
    // most negative, and one unit less.
    std::vector<std::pair<int, std::uint32_t>> largest = {{exact_sum_limbs - 1, 0xfffffu}};
    for (int i = 0; i < exact_sum_limbs - 1; ++i)
        largest.push_back({i, 0xffffffffu});
    const byte_string edges[] = {layout(0, largest), layout(0, {{exact_sum_limbs - 1, 0xfff00000u}})};
    for (const byte_string& edge : edges) {
        bool negative = edge.back() == 0xff;
        double inward = negative ? tiny : -tiny;
        exact_sum e = empty_sum();
        ASSERT_TRUE(exact_sum_load(e, edge.data()));
        exact_sum_add(e, inward);
        exact_sum_add(e, -inward);
        EXPECT_EQ(form_of(e), edge) << "within the range";
        exact_sum_add(e, -inward);
        EXPECT_EQ(form_of(e), layout(negative ? 2 : 1, {})) << "past it";
    }
}

// --- The front end -----------------------------------------------------------

// A row of k terms of the kinds a fit's sums see: zeros of dummy
// regressors (a column all zero, or zero in most rows), huge and tiny
// terms, subnormals, the largest significands (which fill bins fastest),
// cancellations, and rarely an infinity or a NaN in the last columns.
std::vector<double> random_rows(std::uint64_t& s, std::size_t rows, std::size_t k, bool with_infinities)
{
    std::vector<double> t(rows * k);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < k; ++j) {
            double& x = t[i * k + j];
            switch ((j + k) % 8) {
            case 0:
                x = 0.0;
                break;
            case 1:
                x = random_below(s, 5) == 0 ? random_between(s, -1.0, 1.0) : (random_below(s, 2) ? 0.0 : -0.0);
                break;
            case 2:  // the largest significand, of one sign
                x = std::ldexp(9007199254740991.0, static_cast<int>(j) - 60);
                break;
            case 3:
                x = -std::ldexp(4503599627370495.0, -1074);  // the largest subnormal, negated
                break;
            case 4:
                x = random_finite(s);
                break;
            case 5:  // cancelling pairs of huge terms, with a tiny remainder
                x = i % 2 == 0 ? 1e300 : std::nextafter(-1e300, 0.0);
                break;
            default:
                x = random_finite(s);
            }
            if (with_infinities && j + 1 == k && random_below(s, 500) == 0)
                x = random_below(s, 3) == 0 ? nan_value : random_below(s, 2) ? inf : -inf;
        }
    return t;
}

// Sum j of rows, one exact_sum_add at a time, in row order.
std::vector<exact_sum> one_at_a_time(const std::vector<double>& t, std::size_t k)
{
    std::vector<exact_sum> sums(k, empty_sum());
    for (std::size_t i = 0; i < t.size(); ++i)
        exact_sum_add(sums[i % k], t[i]);
    return sums;
}

TEST(ExactRows, RowsGiveTheBytesOfOneAtATimeAdds)
{
    std::uint64_t s = 5;
    for (std::size_t k : {1u, 3u, 13u, 68u}) {
        SCOPED_TRACE(k);
        const std::size_t rows = 3000;  // the largest significands spill twice
        std::vector<double> t = random_rows(s, rows, k, true);
        std::vector<exact_sum> want = one_at_a_time(t, k);

        std::vector<unsigned char> storage(exact_rows_bytes(k));
        exact_rows r;
        exact_rows_init(r, k, storage.data());
        // Row by row, collected midway into sums that continue.
        std::vector<exact_sum> out(k, empty_sum());
        for (std::size_t i = 0; i < rows; ++i) {
            exact_rows_add(r, t.data() + i * k);
            if (i == 1234)
                exact_rows_collect(r, out.data());
        }
        exact_rows_collect(r, out.data());
        // The rows in a shuffled order, many at a time.
        std::vector<std::size_t> order(rows);
        for (std::size_t i = 0; i < rows; ++i)
            order[i] = i;
        for (std::size_t i = rows; i > 1; --i)
            std::swap(order[i - 1], order[random_below(s, i)]);
        std::vector<double> shuffled;
        for (std::size_t i : order)
            shuffled.insert(shuffled.end(), t.begin() + static_cast<std::ptrdiff_t>(i * k),
                            t.begin() + static_cast<std::ptrdiff_t>(i * k + k));
        std::vector<exact_sum> at_once = front_end_sums(shuffled, k);

        for (std::size_t j = 0; j < k; ++j) {
            EXPECT_EQ(form_of(out[j]), form_of(want[j])) << "sum " << j << ", row by row";
            EXPECT_EQ(form_of(at_once[j]), form_of(want[j])) << "sum " << j << ", shuffled rows at once";
        }
        // And the values are the reference's (for one k, which has every
        // kind of column: the reference takes its time).
        for (std::size_t j = 0; j < k && k == 13; ++j) {
            reference ref;
            for (std::size_t i = 0; i < rows; ++i)
                ref.add(t[i * k + j]);
            EXPECT_TRUE(same_double(exact_sum_value(out[j]), ref.value())) << "sum " << j;
        }
    }
}

// A bin of the largest significands spills every 1024 terms, one of the
// largest subnormals every 2048: many spills, the sums still exact.
TEST(ExactRows, FullBinsSpillAndTheSumsStayExact)
{
    const double terms[] = {1.9999999999999998, -1.9999999999999998, 4503599627370495 * tiny, DBL_MAX,
                            -DBL_MAX, inf};
    const std::size_t k = sizeof terms / sizeof terms[0];
    const std::uint32_t rows = 10007;
    std::vector<double> t;
    for (std::uint32_t i = 0; i < rows; ++i)
        t.insert(t.end(), terms, terms + k);
    std::vector<exact_sum> got = front_end_sums(t, k);
    for (std::size_t j = 0; j < k; ++j) {
        SCOPED_TRACE(j);
        reference r;
        if (std::isinf(terms[j])) {
            r.add(terms[j]);
        } else {
            whole_number n = units_of(terms[j]);
            multiply_add(n, rows, 0);
            (terms[j] < 0 ? r.below : r.above) = n;
        }
        EXPECT_TRUE(same_double(exact_sum_value(got[j]), r.value()));
    }
    EXPECT_TRUE(same_double(exact_sum_value(got[3]), inf));
    EXPECT_TRUE(same_double(exact_sum_value(got[4]), -inf));
}

TEST(ExactRows, TheStorageItNeeds)
{
    // Each sum's bins and exact_sum, and a cache line's slack for alignment.
    EXPECT_EQ(exact_rows_bytes(0), 63u);
    EXPECT_EQ(exact_rows_bytes(68), 68 * (exact_rows_stride * 8 + sizeof(exact_sum)) + 63);
    EXPECT_EQ(exact_rows_bytes(static_cast<std::size_t>(-1) / 1000), 0u);
    // No sums: rows of no terms, nothing collected.
    std::vector<unsigned char> storage(exact_rows_bytes(0));
    exact_rows r;
    exact_rows_init(r, 0, storage.data());
    exact_rows_add_rows(r, nullptr, 5);
    exact_rows_collect(r, nullptr);
    // Every byte the front end writes is inside the storage: the bins of the
    // last sum's highest exponent and its exact_sum, at every alignment.
    for (std::size_t offset = 0; offset < 64; ++offset) {
        const std::size_t k = 2;
        std::vector<unsigned char> block(exact_rows_bytes(k) + 64 + 64, 0xa5);
        exact_rows_init(r, k, block.data() + offset);
        double row[k] = {-std::ldexp(1.5, 1023), -nan_value};  // the last bin of the last sum
        for (int i = 0; i < 3000; ++i)
            exact_rows_add(r, row);
        std::vector<exact_sum> out(k, empty_sum());
        exact_rows_collect(r, out.data());
        EXPECT_TRUE(same_double(exact_sum_value(out[0]), -inf));
        EXPECT_TRUE(std::isnan(exact_sum_value(out[1])));
        for (std::size_t i = 0; i < offset; ++i)
            EXPECT_EQ(block[i], 0xa5) << "byte " << i << " before the storage";
        for (std::size_t i = offset + exact_rows_bytes(k); i < block.size(); ++i)
            EXPECT_EQ(block[i], 0xa5) << "byte " << i << " after the storage";
    }
}

// --- A billion terms -----------------------------------------------------------

// 512 rows of 68 terms of the kinds above, fed 28,720 times over: about
// 10^9 terms, each sum's total the block's exact sum times 28,720, worked
// out by the reference.  Too long under an emulator.
TEST(ExactRowsLongRun, ABillionTermsGiveTheirExactSum)
{
#if defined(REGFIT_TESTS_UNDER_QEMU)
    GTEST_SKIP() << "a billion terms take minutes under qemu-user: run natively";
#else
    const std::size_t k = 68, rows = 512;
    const std::uint32_t repeats = 28720;
    std::uint64_t s = 6;
    std::vector<double> block = random_rows(s, rows, k, false);
    // Huge terms scaled down, so that the sums mostly stay finite; and two
    // sums near the top of the range: each row's 1 + i/1024 summed over the
    // block is 639.75, times 28,720 about 2^24.13, so 2^999 times that is
    // finite past 2^1023, and 2^1000 times it past the largest double.
    for (double& x : block)
        if (std::fabs(x) > 0x1p900)
            x = std::ldexp(x, -200);
    for (std::size_t i = 0; i < rows; ++i) {
        block[i * k + 7] = std::ldexp(1.0 + static_cast<double>(i) / 1024, 999);
        block[i * k + 15] = std::ldexp(1.0 + static_cast<double>(i) / 1024, 1000);
    }
    std::vector<unsigned char> storage(exact_rows_bytes(k));
    exact_rows r;
    exact_rows_init(r, k, storage.data());
    for (std::uint32_t i = 0; i < repeats; ++i)
        exact_rows_add_rows(r, block.data(), rows);
    std::vector<exact_sum> out(k, empty_sum());
    exact_rows_collect(r, out.data());

    for (std::size_t j = 0; j < k; ++j) {
        reference ref;
        for (std::size_t i = 0; i < rows; ++i)
            ref.add(block[i * k + j]);
        multiply_add(ref.above, repeats, 0);
        multiply_add(ref.below, repeats, 0);
        EXPECT_TRUE(same_double(exact_sum_value(out[j]), ref.value())) << "sum " << j;
    }
    double finite_past_2_1023 = exact_sum_value(out[7]);
    EXPECT_GT(finite_past_2_1023, std::ldexp(1.0, 1023));
    EXPECT_TRUE(std::isfinite(finite_past_2_1023));
    EXPECT_TRUE(same_double(exact_sum_value(out[15]), inf));
#endif
}

} // namespace
