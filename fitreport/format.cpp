#include "fitreport/format.h"

#include "fitreport/bytes.h"
#include "fitreport/c_locale.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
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
    int zeros = __builtin_ctz((digits ^ 0x30303030u) | 0x01000000u) >> 3;
    store_first_low_4(p, digits >> (8 * zeros));
    return p + 4 - zeros;
}

// Writes n >= 10^4 in as many digits as it needs and returns the end.  Kept
// out of line, so that the usual path stays short.
__attribute__((noinline)) char* put_large_whole(char* p, std::uint64_t n)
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

// |v| * 10^d rounded to nearest, ties to even, into n, when the result is
// below 2^64; false otherwise.  bits are those of |v| = m / 2^s exactly, m an
// integer below 2^53, so m * 10^d < 2^83 is exact in two words hi, lo, and n
// is its quotient by 2^s rounded by the first dropped bit and the ones after.
template <int d>
__attribute__((noinline)) bool scaled(std::uint64_t bits, std::uint64_t& n)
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

// The usual case, in floating point: t = |v| * 10^d is the exact product x
// rounded once, and rounding is monotonic, so t lies on the same side as x
// of every double, the half i + 1/2 above i = trunc(t) among them while
// t < 2^52; from 2^52 on, t is x rounded to an integer, ties to even, which
// is n itself.  Only t on the half (x on it, a tie, or beside it) is left
// to the exact path.  t < 2^53 makes t - i exact, and with it the sign of
// t - i - 1/2 (Sterbenz for t - i >= 1/4, and below that the difference is
// at least 1/4 away from zero).
template <int d>
bool scaled_near(double a, std::uint64_t& n)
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

// Values of 2^64 / 10^d and more: printf itself, in the C locale, whose
// decimal point is '.'.
__attribute__((noinline)) char* put_huge(char* p, int d, double v)
{
    locale_t previous = enter_c_locale();
    int n = std::snprintf(p, format_fixed_max - 1, "%.*f", d, v);
    leave_c_locale(previous);
    return p + n;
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
    std::uint64_t n;
    double a = std::fabs(v);
    if (!scaled_near<d>(a, n) && !scaled<d>(bits, n))
        return put_huge(p, d, a);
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
