// Doubles in fixed notation: rounded in floating point where that is exact,
// in two 64-bit words near a half and up to 2^52, and above that, where
// doubles are whole numbers, from one word or in base 10^9 from the powers
// of two.
#include "datafile/format.h"

#include "common/compiler.h"
#include "common/ieee_double.h"
#include "datafile/bytes.h"
#include "datafile/powers_of_two.h"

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

// The eight digits of n < 10^8, leading zeros included, the first lowest,
// worked out in lanes of one word: n's two halves of four digits in 32-bit
// lanes, split into hundreds in 16-bit lanes and into tens in bytes.  Each
// lane's quotient is a product and a shift, v * 10486 >> 20 = v / 100 for
// v < 10^4 and v * 103 >> 10 = v / 10 for v < 100, and no product reaches
// the next lane (v * 10486 < 2^27, v * 103 < 2^14); the bits shifted down
// into a lane from the one above are masked off.
inline std::uint64_t eight_digits(std::uint32_t n)
{
    std::uint64_t high = n / 10000;
    std::uint64_t x = high | (n - 10000 * high) << 32;
    std::uint64_t q = (x * 10486 >> 20) & 0x0000007f0000007fULL;
    x = q | (x - 100 * q) << 16;
    q = (x * 103 >> 10) & 0x000f000f000f000fULL;
    x = q | (x - 10 * q) << 8;
    return x | 0x3030303030303030ULL;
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

// The nine digits of n < 10^9, leading zeros included, at p.
inline void put_nine_digits(char* p, std::uint32_t n)
{
    std::uint32_t first = n / 100000000;
    *p = static_cast<char>('0' + first);
    store_first_low(p + 1, eight_digits(n - 100000000 * first));
}

// Writes n < 10^9 in as many digits as it needs and returns the end: its
// nine digits without their leading zeros, which are the low bytes of the
// word of the first eight digits (first lowest) that are '0' (all eight of
// them for n < 10, the ninth digit staying), moved with one copy of nine
// bytes; the bytes past the end are written over next.
inline char* put_top_limb(char* p, std::uint32_t n)
{
    char digits[24] = {};
    put_nine_digits(digits, n);
    std::uint64_t first = load_first_low(digits) ^ 0x3030303030303030ULL;
    int zeros = (count_trailing_zeros_64(first | std::uint64_t(1) << 63) >> 3) + (first == 0);
    std::memcpy(p, digits + zeros, 9);
    return p + 9 - zeros;
}

// Writes n in as many digits as it needs and returns the end, for n >= 10^4
// on the usual path and any n on the exact ones: the parts of n in base
// 10^9, the first without its leading zeros.  Kept out of line, so that the
// usual path stays short; it may write 8 bytes past the end it returns.
REGFIT_NOINLINE char* put_large_whole(char* p, std::uint64_t n)
{
    const std::uint64_t base = 1000000000u;
    if (n < base)
        return put_top_limb(p, static_cast<std::uint32_t>(n));
    std::uint64_t high = n / base;
    std::uint32_t low = static_cast<std::uint32_t>(n - high * base);
    if (high < base) {
        p = put_top_limb(p, static_cast<std::uint32_t>(high));
    } else {
        std::uint64_t top = high / base;  // below 19
        p = put_top_limb(p, static_cast<std::uint32_t>(top));
        put_nine_digits(p, static_cast<std::uint32_t>(high - top * base));
        p += 9;
    }
    put_nine_digits(p, low);
    return p + 9;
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

// Writes n / 10^d with d decimals and returns the end.  Six decimals of
// n < 10^8, |v| < 100, come from the eight digits of n in one word: the
// point goes in after the whole part's two digits, or after its one digit
// where the first is a leading zero (stored as nine bytes, or eight).
template <int d>
char* put_scaled(char* p, std::uint64_t n)
{
    if (d == 6 && n < 100000000) {
        std::uint64_t digits = eight_digits(static_cast<std::uint32_t>(n));
        std::uint64_t fraction = digits >> 16;  // the six decimals, the first lowest
        if (n >= 10000000) {
            store_first_low(p, (digits & 0xffff) | std::uint64_t{'.'} << 16 | fraction << 24);
            p[8] = static_cast<char>(fraction >> 40);
            return p + 9;
        }
        store_first_low(p, (digits >> 8 & 0xff) | std::uint64_t{'.'} << 8 | fraction << 16);
        return p + 8;
    }
    std::uint64_t whole = n / scale_of(d);
    std::uint32_t fraction = static_cast<std::uint32_t>(n - whole * scale_of(d));
    p = whole < 10000 ? put_small_whole(p, static_cast<std::uint32_t>(whole))
                      : put_large_whole(p, whole);
    return put_fraction<d>(p, fraction);
}

// Two words, hi * 2^64 + lo.
struct words {
    std::uint64_t hi, lo;
};

// m * 10^d / 2^s rounded to nearest, ties to even, for m < 2^53 and s >= 1,
// the scaled |v| = m / 2^s < 2^52: m * 10^d < 2^83 is exact in two words,
// and the result is its quotient by 2^s, plus one where the first dropped
// bit is set and a later one, or the quotient's last, is too.
template <int d>
words scaled_two_words(std::uint64_t m, int s)
{
    if (s > 83)  // below 1/2: rounds to zero
        return {0, 0};
    // m * 10^d from 32-bit halves of m: neither partial product overflows.
    std::uint64_t low = (m & 0xffffffffu) * scale_of(d);
    std::uint64_t high = (m >> 32) * scale_of(d);  // < 2^51
    std::uint64_t lo = low + (high << 32);
    std::uint64_t hi = (high >> 32) + (lo < low);

    words q;
    std::uint64_t half, below;  // the first dropped bit, and any bit after it
    if (s < 64) {
        q = {hi >> s, (lo >> s) | (hi << (64 - s))};
        half = (lo >> (s - 1)) & 1;
        below = (lo & ((std::uint64_t(1) << (s - 1)) - 1)) != 0;
    } else if (s == 64) {
        q = {0, hi};
        half = lo >> 63;
        below = (lo << 1) != 0;
    } else {
        int t = s - 64;
        q = {0, hi >> t};
        half = (hi >> (t - 1)) & 1;
        below = ((hi & ((std::uint64_t(1) << (t - 1)) - 1)) | lo) != 0;
    }
    std::uint64_t up = half & (below | (q.lo & 1));
    q.lo += up;
    q.hi += up & (q.lo == 0);
    return q;
}

// Writes n / 10^d with d decimals, for n < 2^83, and returns the end:
// the three 32-bit pieces of n divided by 10^d in turn, each remainder
// below 10^d < 2^30 so that every step stays in one word; the top piece is
// below 2^19 < 10^d, so the whole part has the other two.
template <int d>
char* put_scaled_wide(char* p, words n)
{
    const std::uint64_t scale = scale_of(d);
    std::uint64_t t = n.hi << 32 | n.lo >> 32;
    std::uint64_t whole_high = t / scale;
    t = (t - whole_high * scale) << 32 | (n.lo & 0xffffffffu);
    std::uint64_t whole_low = t / scale;
    std::uint32_t fraction = static_cast<std::uint32_t>(t - whole_low * scale);
    p = put_large_whole(p, whole_high << 32 | whole_low);
    return put_fraction<d>(p, fraction);
}

// Writes the whole number m * 2^k with d zero decimals, for m < 2^53 and
// 11 < k <= 971 (at least 2^64 when m >= 2^52), and returns the end.  With
// k = 7 j + r, x = m * 2^r < 2^59 < 10^18 is two limbs a0, a1 in base 10^9,
// and its product with 2^(7 j) in base 10^9 (powers_of_two.h) is, limb by
// limb, the sum of the products of a0 and a1 with the limbs of the power
// at and below it and the carry: two products below 10^18 and a carry
// below 2 * 10^9 stay below 2^61.  The limbs of the product are its digits,
// nine a limb.
template <int d>
char* put_whole_times_power_of_two(char* p, std::uint64_t m, int k)
{
    const std::uint64_t base = 1000000000u;
    int j = k / power_of_two_step;
    std::uint64_t x = m << (k - power_of_two_step * j);
    std::uint64_t a1 = x / base, a0 = x - a1 * base;
    const std::uint32_t* power = powers_of_two.limb + powers_of_two.first[j];
    int n = powers_of_two.first[j + 1] - powers_of_two.first[j];

    // The product, least significant limb first: below 10^(9 n + 18), so
    // n + 2 limbs, the top ones perhaps zero.
    std::uint32_t limb[40];
    std::uint64_t below = 0, carry = 0;
    for (int i = 0; i < n; ++i) {
        std::uint64_t t = a0 * power[i] + a1 * below + carry;
        below = power[i];
        carry = t / base;
        limb[i] = static_cast<std::uint32_t>(t - carry * base);
    }
    carry += a1 * below;
    std::uint64_t high = carry / base;
    limb[n] = static_cast<std::uint32_t>(carry - high * base);
    limb[n + 1] = static_cast<std::uint32_t>(high);
    int top = n + 1;
    while (limb[top] == 0)
        --top;
    p = put_top_limb(p, limb[top]);
    for (int i = top - 1; i >= 0; --i, p += 9)
        put_nine_digits(p, limb[i]);
    return put_fraction<d>(p, 0);
}

// Any finite |v| with d decimals, exactly, and the end, where one rounding
// in floating point is not exact: bits are those of |v| = m / 2^s, m an
// integer below 2^53.  Below 2^52 (s >= 1) the scaled value is rounded in
// two words; from 2^52 on |v| is the whole number m * 2^-s, printed with
// zeros for its decimals, from one word below 2^64 and from the powers of
// two above.
template <int d>
REGFIT_NOINLINE char* put_exact(char* p, std::uint64_t bits)
{
    int biased = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased != 0)
        m |= std::uint64_t(1) << 52;
    int s = 1075 - (biased != 0 ? biased : 1);
    if (s > 0)
        return put_scaled_wide<d>(p, scaled_two_words<d>(m, s));
    if (s >= -11)
        return put_fraction<d>(put_large_whole(p, m << -s), 0);
    return put_whole_times_power_of_two<d>(p, m, -s);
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
    // n = |v| * 10^d rounded in one floating-point rounding, exact unless
    // the product lies on a half or past 2^53; otherwise in whole numbers.
    std::uint64_t n;
    if (!scaled_one_rounding<d>(std::fabs(v), n))
        return put_exact<d>(p, bits);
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

char* format_whole(char* p, std::uint64_t n)
{
    return put_large_whole(p, n);
}
