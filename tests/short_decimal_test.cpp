// The 128-bit powers of ten against the tests' own whole numbers, and the
// short-decimal conversion on both sides of its fall-back boundary, for
// every power of the table.
#include "datafile/powers_of_ten.h"
#include "datafile/short_decimal.h"
#include "tests/exact_decimal.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

whole_number power_of_five(int k)
{
    whole_number a = whole_of(1);
    multiply_by_power_of_five(a, k);
    return a;
}

// Every entry is floor(T) for 10^q = T * 2^b, 2^127 <= T < 2^128, with b
// the table's exponent, and exact just where 5^q has at most 128 bits.
TEST(PowersOfTen, EveryEntryIsTheTruncated128BitSignificand)
{
    for (int q = power_of_ten_min; q <= power_of_ten_max; ++q) {
        whole_number t;
        int b;
        bool exact;
        if (q >= 0) {  // 10^q = 5^q * 2^q
            t = power_of_five(q);
            int n = bit_length(t);
            exact = n <= 128;
            if (exact)
                shift_left(t, 128 - n);
            else
                t = divide(t, [&] { whole_number unit = whole_of(1); shift_left(unit, n - 128); return unit; }());
            b = q + n - 128;
        } else {  // 10^q = 2^q / 5^-q, T = 2^(127 + L) / 5^-q with L = bits(5^-q)
            whole_number five = power_of_five(-q);
            int length = bit_length(five);
            whole_number top = whole_of(1);
            shift_left(top, 127 + length);
            t = divide(top, five);
            exact = false;
            b = q - 127 - length;
        }
        int i = q - power_of_ten_min;
        ASSERT_EQ(bit_length(t), 128) << q;
        ASSERT_EQ(powers_of_ten.hi[i], word(t, 1)) << "10^" << q;
        ASSERT_EQ(powers_of_ten.lo[i], word(t, 0)) << "10^" << q;
        ASSERT_EQ(power_of_ten_exponent(q), b) << "10^" << q;
        ASSERT_EQ(exact, q >= 0 && q <= power_of_ten_exact_max) << "10^" << q;
    }
}

// w * 10^q against a number H * 2^e, exactly: the sign of the difference,
// and whether it lies within 2^-125 of w * 10^q.
struct comparison {
    int sign;
    bool within_window;
};

comparison compare_with(std::uint64_t w, int q, const whole_number& h, int e)
{
    // Both times 5^max(-q, 0) * 2^-min(q, e, 0), whole numbers.
    int five = q < 0 ? -q : 0;
    int two = -(q < e ? (q < 0 ? q : 0) : (e < 0 ? e : 0));
    whole_number v = whole_of(w);
    multiply_by_power_of_five(v, q + five);
    shift_left(v, q + two);
    whole_number m = h;
    multiply_by_power_of_five(m, five);
    shift_left(m, e + two);
    int sign = compare(v, m);
    whole_number difference = sign >= 0 ? v : m;
    subtract(difference, sign >= 0 ? m : v);
    shift_left(difference, 125);
    return {sign, compare(difference, v) <= 0};
}

// The half between the double r >= 0 and the next one up (up) or down, as
// H * 2^e.
void half_beside(double r, bool up, whole_number& h, int& e)
{
    std::uint64_t b = bits(r);
    int biased = static_cast<int>(b >> 52);
    std::uint64_t m = b & ((std::uint64_t(1) << 52) - 1);
    if (biased != 0)
        m |= std::uint64_t(1) << 52;
    e = (biased != 0 ? biased : 1) - 1076;  // r = 2m * 2^e
    // Below a power of two the half down is a quarter unit away.
    if (!up && m == (std::uint64_t(1) << 52) && biased > 1) {
        h = whole_of(4 * m - 1);
        --e;
        return;
    }
    h = whole_of(up ? 2 * m + 1 : 2 * m - 1);
}

struct outcome {
    int decided = 0, fell_back = 0, ties = 0;
};

// short_decimal_value(w, q) against the exact reference: right wherever it
// decides, and falling back only where it must, within 2^-125 of a half
// between doubles, below the least subnormal, or past the largest double.
void check(std::uint64_t w, int q, outcome& count)
{
    std::string token = std::to_string(w) + "e" + std::to_string(q);
    double exact = canary();
    bool in_range = exact_double(token, exact);
    double got = canary();
    if (short_decimal_value(w, q, got)) {
        ++count.decided;
        ASSERT_TRUE(in_range) << token;
        ASSERT_EQ(bits(got), bits(exact)) << token;
        return;
    }
    ++count.fell_back;
    ASSERT_EQ(bits(got), bits(canary())) << token;
    if (!in_range || compare_with(w, q, whole_of(1), -1074).sign < 0)
        return;  // past the largest double, or below the least subnormal
    whole_number h;
    int e;
    half_beside(exact, true, h, e);
    comparison above = compare_with(w, q, h, e);
    half_beside(exact, false, h, e);
    comparison below = compare_with(w, q, h, e);
    count.ties += above.sign == 0 || below.sign == 0;
    ASSERT_TRUE(above.within_window || below.within_window) << token << " fell back far from a half";
}

// floor(h * 2^e / 10^q), for the decimals beside a half.
std::uint64_t decimal_below(const whole_number& h, int e, int q)
{
    whole_number num = h, den = whole_of(1);
    shift_left(e >= 0 ? num : den, e >= 0 ? e : -e);
    if (q >= 0)
        multiply_by_power_of_ten(den, q);
    else
        multiply_by_power_of_ten(num, -q);
    return word(divide(num, den), 0);
}

// For every power of ten of the table, and at each of them for every
// binade that 19-digit decimals reach: the decimals of 19 and of 16 digits
// just below and just above halves between doubles, where the products
// alone leave the rounding open, so that both products and the fall-back
// are taken; the largest and smallest decimals; and random ones.
TEST(ShortDecimal, RightOnBothSidesOfTheFallBackBoundaryForEveryPower)
{
    std::mt19937_64 rng(23);
    outcome count;
    for (int q = power_of_ten_min; q <= power_of_ten_max; ++q) {
        for (std::uint64_t w : {std::uint64_t(1), std::uint64_t(9999999999999999999u),
                                std::uint64_t(10000000000000000000u), ~std::uint64_t(0),
                                rng() % 10000000000000000000u + 1})
            ASSERT_NO_FATAL_FAILURE(check(w, q, count));
        for (int digits : {19, 16}) {
            // The doubles from 10^(digits - 1 + q) to 10^(digits + q).
            double low = 0, high = 0;
            if (!exact_double("1e" + std::to_string(digits - 1 + q), low))
                continue;  // all of them past the largest double
            if (!exact_double("1e" + std::to_string(digits + q), high))
                high = std::numeric_limits<double>::max();
            if (high == 0)
                continue;  // all of them below half the least subnormal
            int first = std::ilogb(low > 0 ? low : std::ldexp(1.0, -1074));
            for (int binade = first; binade <= std::ilogb(high); ++binade) {
                for (int k = 0; k < 16; ++k) {
                    double r = std::ldexp(1.0 + std::ldexp(static_cast<double>(rng() >> 12), -52), binade);
                    if (!(r >= low && r < high) || r < std::ldexp(1.0, -1074))
                        continue;
                    whole_number h;
                    int e;
                    half_beside(r, true, h, e);
                    std::uint64_t w = decimal_below(h, e, q);
                    for (std::uint64_t near : {w, w + 1}) {
                        if (near != 0) {
                            ASSERT_NO_FATAL_FAILURE(check(near, q, count));
                        }
                    }
                }
            }
        }
    }
    // Every path was taken, and the fall-back only so rarely.
    EXPECT_GT(count.decided, 100000);
    EXPECT_GT(count.fell_back, 0);
    std::printf("decided %d, fell back %d, ties %d\n", count.decided, count.fell_back, count.ties);
}

// A decimal of up to 19 digits is exactly a half between doubles only for
// -4 <= q <= 23; those with q >= 0 are decided, ties to even, and those with
// q < 0 fall back.  Halves of 54 bits, (2M + 1) * 2^(e - 1), written as
// w * 10^q.
TEST(ShortDecimal, ExactHalvesAreTiesToEvenOrFallBack)
{
    std::mt19937_64 rng(29);
    outcome count;
    int checked = 0;
    for (int q = -4; q <= 23; ++q)
        for (int i = 0; i < 1000; ++i) {
            // An odd 54-bit M2 = 2M + 1 that 5^q divides for q > 0, times
            // 2^t: w = M2 * 2^t / 10^q must be a whole number below 2^64.
            std::uint64_t five = 1;
            for (int j = 0; j < (q > 0 ? q : -q); ++j)
                five *= 5;
            std::uint64_t odd = ((rng() >> 10) | (std::uint64_t(1) << 53)) | 1;
            if (q > 0)
                odd = (odd / five | 1) * five;  // odd, and 5^q divides it
            if (q > 0 && odd < (std::uint64_t(1) << 53))
                continue;
            int t = q < 0 ? static_cast<int>(rng() % 4) : q + static_cast<int>(rng() % 4);
            // w = odd * 2^(t - q) * 5^-q for q < 0, odd / 5^q * 2^(t - q) for q > 0.
            int shift = t - q;
            if (shift < 0 || shift > 10)
                continue;
            std::uint64_t base = q > 0 ? odd / five : odd * five;
            if (q < 0 && base / five != odd)
                continue;
            if (base > (~std::uint64_t(0) >> shift))
                continue;
            std::uint64_t w = base << shift;
            ASSERT_NO_FATAL_FAILURE(check(w, q, count));
            ++checked;
        }
    EXPECT_GT(checked, 20000);
    EXPECT_GT(count.ties, 1000);
    std::printf("checked %d: decided %d, fell back %d, ties %d\n", checked, count.decided,
                count.fell_back, count.ties);
}

} // namespace
