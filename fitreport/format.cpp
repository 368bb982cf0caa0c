// Doubles in fixed notation: rounded in floating point where that is exact,
// in two 64-bit words near a half, and in whole numbers of many bits for
// the largest values.
#include "fitreport/format.h"

#include "common/compiler.h"
#include "common/ieee_double.h"
#include "fitreport/bignum.h"
#include "fitreport/bytes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// A value of ordinary size is printed from n = |v| * 10^d rounded to an
// integer, exactly as printf rounds it: the whole part n / 10^d and the d
// digits of n % 10^d, written several digits to a store.  Digits are built
// in words with the first digit in the lowest byte and stored through
// bytes.h, so that no step depends on the host's byte order.

namespace {

const char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of n < 100, the first in the low byte.
inline std::uint64_t two_digits(std::uint32_t n)
{
    return load_first_low_2(digit_pairs + 2 * n);
}

// The four digits of n < 10^4, leading zeros included, the first lowest.
inline std::uint64_t four_digits(std::uint32_t n)
{
    std::uint32_t high = n / 100;
    return two_digits(high) | two_digits(n - 100 * high) << 16;
}

// The eight digits of n < 10^8, leading zeros included, the first lowest.
inline std::uint64_t eight_digits(std::uint32_t n)
{
    std::uint32_t high = n / 10000;
    return four_digits(high) | four_digits(n - 10000 * high) << 32;
}

// Writes n < 10^4 in as many digits as it needs and returns the end.  The
// leading zeros, the low bytes that are '0' but for the last, are shifted
// out of the four digits with no branch on the size; four bytes are stored
// whatever the width, and the rest is written over next.
inline char* put_small_whole(char* p, std::uint32_t n)
{
    std::uint32_t digits = static_cast<std::uint32_t>(four_digits(n));
    int zeros = count_trailing_zeros_32((digits ^ 0x30303030u) | 0x01000000u) >> 3;
    store_first_low_4(p, digits >> (8 * zeros));
    return p + 4 - zeros;
}

// Writes n >= 10^4 in as many digits as it needs and returns the end.  Kept
// out of line, so that the usual path stays short.
REGFIT_NOINLINE char* put_large_whole(char* p, std::uint64_t n)
{
    char digits[20];
    char* q = digits + sizeof digits;
    for (; n >= 100; n /= 100) {
        q -= 2;
        std::memcpy(q, digit_pairs + 2 * (n % 100), 2);
    }
    if (n >= 10) {
        q -= 2;
        std::memcpy(q, digit_pairs + 2 * n, 2);
    } else {
        *--q = static_cast<char>('0' + n);
    }
    std::size_t width = static_cast<std::size_t>(digits + sizeof digits - q);
    std::memcpy(p, q, width);
    return p + width;
}

// Writes '.' and the d digits of f < 10^d and returns the end: one
// eight-byte store for six digits, two for nine (bytes past the end are
// written over next).
template <int d>
char* put_fraction(char* p, std::uint32_t f)
{
    if constexpr (d == 6) {
        std::uint32_t high = f / 10000;
        store_first_low(p, '.' | two_digits(high) << 8 | four_digits(f - 10000 * high) << 24);
        return p + 7;
    } else {
        static_assert(d == 9, "six or nine decimals");
        std::uint32_t first = f / 100000000;
        std::uint64_t rest = eight_digits(f - 100000000 * first);
        store_first_low(p, '.' | std::uint64_t('0' + first) << 8 | rest << 16);
        store_first_low_4(p + 8, static_cast<std::uint32_t>(rest >> 48));
        return p + 10;
    }
}

constexpr std::uint32_t scale_of(int d)
{
    return d == 6 ? 1000000 : 1000000000;
}

// Writes n / 10^d with d decimals and returns the end.
template <int d>
char* put_scaled(char* p, std::uint64_t n)
{
    std::uint64_t whole = n / scale_of(d);
    std::uint32_t fraction = static_cast<std::uint32_t>(n - whole * scale_of(d));
    p = whole < 10000 ? put_small_whole(p, static_cast<std::uint32_t>(whole))
                      : put_large_whole(p, whole);
    return put_fraction<d>(p, fraction);
}

// 2^k mod modulus, and 5^d: constant expressions for the check below.
constexpr std::uint64_t power_of_two_mod(int k, std::uint64_t modulus)
{
    std::uint64_t r = 1;
    for (int i = 0; i < k; ++i)
        r = 2 * r % modulus;
    return r;
}

constexpr std::uint64_t power_of_five(int d)
{
    std::uint64_t r = 1;
    for (int i = 0; i < d; ++i)
        r *= 5;
    return r;
}

// Whether, for some m < 2^53 and s, x = m * 10^d / 2^s lies in [2^64 - 1/2,
// 2^64), where its floor is 2^64 - 1 and rounds up to 2^64.  An x of that
// size has s > d (x is no whole number), so x = m * 5^d / 2^t with t = s - d
// >= 1, and m * 5^d must lie in [2^(t+64) - 2^(t-1), 2^(t+64)); m < 2^53 and
// x >= 2^63 bound t by 2^(t+10) < 5^d.  The multiple of 5^d nearest below
// 2^(t+64) is 2^(t+64) - r, r = 2^(t+64) mod 5^d, so x reaches the
// interval exactly when r <= 2^(t-1).
constexpr bool carries_past_64_bits(int d)
{
    for (int t = 1; (std::uint64_t(1) << (t + 10)) < power_of_five(d); ++t)
        if (power_of_two_mod(t + 64, power_of_five(d)) <= (std::uint64_t(1) << (t - 1)))
            return true;
    return false;
}
static_assert(!carries_past_64_bits(6) && !carries_past_64_bits(9),
              "the rounding of a quotient below 2^64 never carries out of 64 bits");

// |v| * 10^d rounded to nearest, ties to even, into n, when the result is
// below 2^64; false otherwise.  bits are those of |v| = m / 2^s exactly, m an
// integer below 2^53, so m * 10^d < 2^83 is exact in two words hi, lo, and
// n is x = m * 10^d / 2^s rounded: the quotient q by 2^s, plus one where
// the first dropped bit is set and a later one, or q's last, is too.
// q + 1 never wraps: a q of 2^64 - 1 that rounds up would need x in
// [2^64 - 1/2, 2^64), which no double reaches (carries_past_64_bits).
template <int d>
REGFIT_NOINLINE bool scaled_exact_two_words(std::uint64_t bits, std::uint64_t& n)
{
    int biased = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased != 0)
        m |= std::uint64_t(1) << 52;
    int s = 1075 - (biased != 0 ? biased : 1);
    if (s <= 0)  // |v| >= 2^52, so |v| * 10^6 >= 2^71
        return false;
    if (s > 83) {  // m * 10^d / 2^s < 1/2: rounds to zero
        n = 0;
        return true;
    }

    // m * 10^d from 32-bit halves of m: neither partial product overflows.
    std::uint64_t low = (m & 0xffffffffu) * scale_of(d);
    std::uint64_t high = (m >> 32) * scale_of(d);  // < 2^53
    std::uint64_t lo = low + (high << 32);
    std::uint64_t hi = (high >> 32) + (lo < low);

    std::uint64_t q, half, below;  // quotient, first dropped bit, any bit after it
    if (s < 64) {
        // |v| from about 2^-11 up.
        if ((hi >> s) != 0)
            return false;
        q = (lo >> s) | (hi << (64 - s));
        half = (lo >> (s - 1)) & 1;
        below = (lo & ((std::uint64_t(1) << (s - 1)) - 1)) != 0;
    } else if (s == 64) {
        q = hi;
        half = lo >> 63;
        below = (lo << 1) != 0;
    } else {  // q < 2^19
        int t = s - 64;
        q = hi >> t;
        half = (hi >> (t - 1)) & 1;
        below = ((hi & ((std::uint64_t(1) << (t - 1)) - 1)) | lo) != 0;
    }
    n = q + (half & (below | (q & 1)));
    return true;
}

// The usual case, in floating point.  t = |v| * 10^d is the exact product x
// rounded once, and we want n = x rounded to an integer, ties to even.
// Rounding is monotonic: for any double y, x <= y gives t <= y, and x >= y
// gives t >= y.  Let i = trunc(t), so i <= t < i + 1.  While t < 2^52,
// i - 1/2, i + 1/2 and i + 1 are doubles, and then
// - t > i + 1/2 gives x > i + 1/2, and t < i + 1 gives x < i + 1: n = i + 1;
// - t < i + 1/2 gives x < i + 1/2, and t >= i > i - 1/2 gives x > i - 1/2
//   (x itself may lie just below i): n = i.
// From 2^52 on the doubles are the integers, and t is x rounded to one,
// ties to even, which is n: then t - i = 0 takes the second case.  (x just
// below 2^52 with t = 2^52 lies within 1/4 of it, so n = 2^52 too.)  Only
// t = i + 1/2 (x on the half, or beside it) is left to the exact path.
// t < 2^53 makes t - i exact, and with it the sign of t - i - 1/2 (Sterbenz
// for t - i >= 1/4, and below that the difference is at least 1/4 away
// from zero).
template <int d>
bool scaled_one_rounding(double a, std::uint64_t& n)
{
    double t = a * scale_of(d);
    if (!(t < 9007199254740992.0))
        return false;
    std::int64_t i = static_cast<std::int64_t>(t);
    double above_half = (t - static_cast<double>(i)) - 0.5;
    if (above_half > 0) {
        n = static_cast<std::uint64_t>(i) + 1;
        return true;
    }
    if (above_half < 0) {
        n = static_cast<std::uint64_t>(i);
        return true;
    }
    return false;
}

// Any finite |v| with d decimals, exactly, and the end: n = |v| * 10^d
// rounded to nearest, ties to even, as a whole number of up to 1054 bits
// (|v| < 2^1024, 10^9 < 2^30), its decimal digits nine at a time, and the
// point before the last d of them.  Kept for |v| * 10^d >= 2^64, which
// neither word path takes.
REGFIT_NOINLINE char* put_exact_bignum(char* p, int d, std::uint64_t bits)
{
    int biased = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased != 0)
        m |= std::uint64_t(1) << 52;
    int s = 1075 - (biased != 0 ? biased : 1);  // |v| = m / 2^s

    bignum n;
    big_set(n, m);
    big_mul_add(n, scale_of(d), 0);
    if (s < 0)
        big_shift_left(n, -s);
    else
        big_shift_right_rounded(n, s);

    // Nine digits a group, the lowest group first; 1054 bits make at most
    // 318 digits, 36 groups.
    std::uint32_t groups[40];
    int count = 0;
    while (n.size != 0)
        groups[count++] = big_divide_small(n, 1000000000u);

    char digits[360];
    int length = 0;
    for (int g = count - 1; g >= 0; --g)
        for (std::uint32_t place = 100000000u; place != 0; place /= 10)
            digits[length++] = static_cast<char>('0' + groups[g] / place % 10);
    int first = 0;  // leading zeros go, but at least d + 1 digits stay
    while (length - first > d + 1 && digits[first] == '0')
        ++first;
    if (length - first < d + 1) {  // only for n < 10^d, which the caller never passes
        int pad = d + 1 - (length - first);
        std::memmove(digits + pad, digits + first, static_cast<std::size_t>(length - first));
        std::memset(digits, '0', static_cast<std::size_t>(pad));
        length = d + 1;
        first = 0;
    }
    int whole = length - first - d;
    std::memcpy(p, digits + first, static_cast<std::size_t>(whole));
    p += whole;
    *p++ = '.';
    std::memcpy(p, digits + first + whole, static_cast<std::size_t>(d));
    return p + d;
}

template <int d>
char* fixed(char* p, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bool negative = (bits >> 63) != 0;
    bits &= ~(std::uint64_t(1) << 63);

    // The sign of a NaN is the machine's choice, not the data's: x86 makes
    // negative NaNs where ARM and s390x make positive ones.  So it is not
    // shown, and every machine prints the same bytes.
    const std::uint64_t infinity = 0x7ff0000000000000ULL;
    if (bits > infinity) {
        std::memcpy(p, "nan", 3);
        return p + 3;
    }
    *p = '-';
    p += negative;
    if (bits == infinity) {
        std::memcpy(p, "inf", 3);
        return p + 3;
    }
    // Three ways to n = |v| * 10^d rounded, each exact where it answers:
    // one floating-point rounding, unless the product lies on a half or
    // past 2^53; two 64-bit words, unless n passes 2^64; limbs, for all.
    std::uint64_t n;
    double a = std::fabs(v);
    if (!scaled_one_rounding<d>(a, n) && !scaled_exact_two_words<d>(bits, n))
        return put_exact_bignum(p, d, bits);
    return put_scaled<d>(p, n);
}

} // namespace

char* format_lf(char* p, double v)
{
    return fixed<6>(p, v);
}

char* format_9lf(char* p, double v)
{
    return fixed<9>(p, v);
}
