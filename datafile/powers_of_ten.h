// The powers of ten 10^-342 .. 10^308 as 128-bit significands, worked out
// exactly by the compiler from whole numbers in 32-bit limbs.
#ifndef DATAFILE_POWERS_OF_TEN_H
#define DATAFILE_POWERS_OF_TEN_H

#include <cstdint>

// For each q from power_of_ten_min to power_of_ten_max, 10^q = T * 2^b with
// 2^127 <= T < 2^128, and the table holds floor(T) as two words: hi, the top
// 64 bits, and lo, the next 64.  floor(T) is T itself exactly when 5^q has
// at most 128 bits, for 0 <= q <= power_of_ten_exact_max; otherwise
// 0 < T - floor(T) < 1.  The exponent b is power_of_ten_exponent(q).
//
// Why worked out here rather than written down: the table is what a tool of
// big whole numbers would print, but made from the few lines below on every
// build, so it cannot drift from them, and a test recomputes every entry
// with arithmetic of its own.
constexpr int power_of_ten_min = -342;
constexpr int power_of_ten_max = 308;
constexpr int power_of_ten_count = power_of_ten_max - power_of_ten_min + 1;
constexpr int power_of_ten_exact_max = 55;  // 5^55 < 2^128 < 5^56

struct power_of_ten_table {
    std::uint64_t hi[power_of_ten_count];
    std::uint64_t lo[power_of_ten_count];
    bool checks_hold;  // power_of_ten_exponent gave every b, and 5^q has at most
                       // 128 bits just up to power_of_ten_exact_max
};

// floor(log2(10^q)) - 127, the b above, from floor(q * log2(10)) with
// 217706 / 2^16 for log2(10) (a little above it): checked for every q of
// the table as the table is made.
constexpr int power_of_ten_exponent(int q)
{
    return ((q * 217706) >> 16) - 127;
}

namespace power_of_ten_detail {

// Whole numbers of 30 limbs (960 bits), least significant first: 5^308
// has 716 bits, and 2^928 / 5^k, below, at most 929.
constexpr int limbs = 30;
struct whole {
    std::uint32_t limb[limbs];
};

constexpr int bit_length(const whole& a)
{
    for (int i = limbs - 1; i >= 0; --i)
        if (a.limb[i] != 0) {
            int n = 32 * i;
            for (std::uint32_t top = a.limb[i]; top != 0; top >>= 1)
                ++n;
            return n;
        }
    return 0;
}

constexpr void multiply_by_5(whole& a)
{
    std::uint64_t carry = 0;
    for (int i = 0; i < limbs; ++i) {
        std::uint64_t t = std::uint64_t{a.limb[i]} * 5 + carry;
        a.limb[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
}

constexpr void divide_by_5(whole& a)
{
    std::uint64_t rest = 0;
    for (int i = limbs - 1; i >= 0; --i) {
        std::uint64_t t = rest << 32 | a.limb[i];
        a.limb[i] = static_cast<std::uint32_t>(t / 5);
        rest = t % 5;
    }
}

// Bit i of a, or 0 for i < 0.
constexpr std::uint64_t bit(const whole& a, int i)
{
    return i < 0 ? 0 : a.limb[i / 32] >> (i % 32) & 1;
}

// floor(a / 2^shift) as two words, for a / 2^shift < 2^128 (shift may be
// negative: a times 2^-shift, exactly).
constexpr void top_128(const whole& a, int shift, std::uint64_t& hi, std::uint64_t& lo)
{
    hi = lo = 0;
    for (int i = 127; i >= 0; --i) {
        std::uint64_t b = bit(a, i + shift);
        if (i >= 64)
            hi |= b << (i - 64);
        else
            lo |= b << i;
    }
}

constexpr power_of_ten_table make_table()
{
    power_of_ten_table t{};
    t.checks_hold = true;
    // q >= 0: with n = bits(5^q), T = 5^q * 2^(128 - n), so b = q + n - 128.
    whole five{};
    five.limb[0] = 1;
    for (int q = 0; q <= power_of_ten_max; ++q) {
        int n = bit_length(five);
        int i = q - power_of_ten_min;
        top_128(five, n - 128, t.hi[i], t.lo[i]);
        t.checks_hold = t.checks_hold && power_of_ten_exponent(q) == q + n - 128 &&
                        (n <= 128) == (q <= power_of_ten_exact_max);
        multiply_by_5(five);
    }
    // q = -k < 0: with L = bits(5^k), T = 2^(127 + L) / 5^k, which lies in
    // (2^127, 2^128), so b = -k - 127 - L.  r = floor(2^928 / 5^k), taken
    // down by 5 at each step (floor(floor(x) / 5) = floor(x / 5)), lies in
    // (2^(928 - L), 2^(929 - L)), so it has 929 - L bits, and floor(T) =
    // floor(r / 2^(801 - L)), as 928 >= 127 + L (L <= 795 for k <= 342).
    whole r{};
    r.limb[928 / 32] = std::uint32_t(1) << (928 % 32);
    for (int k = 1; k <= -power_of_ten_min; ++k) {
        divide_by_5(r);
        int length = 929 - bit_length(r);
        int i = -k - power_of_ten_min;
        top_128(r, 801 - length, t.hi[i], t.lo[i]);
        t.checks_hold = t.checks_hold && power_of_ten_exponent(-k) == -k - 127 - length;
    }
    return t;
}

} // namespace power_of_ten_detail

inline constexpr power_of_ten_table powers_of_ten = power_of_ten_detail::make_table();

// Every entry normalized, its top bit set, and the checks of make_table held.
constexpr bool powers_of_ten_hold()
{
    for (int i = 0; i < power_of_ten_count; ++i)
        if ((powers_of_ten.hi[i] >> 63) == 0)
            return false;
    return powers_of_ten.checks_hold;
}
static_assert(powers_of_ten_hold(), "every power of ten has 128 bits, its exponent and its exactness");

#endif
