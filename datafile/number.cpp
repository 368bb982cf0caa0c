// Numbers from tokens: whole numbers, and reals read in one rounding where
// that is exact, from a 128-bit power of ten where that decides, and in
// whole numbers of many bits otherwise.
#include "datafile/number.h"

#include "datafile/bignum.h"
#include "datafile/short_decimal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Case-insensitive comparison of s[0..len-1] with the lower-case word.
bool equals_word(const char* s, std::size_t len, const char* word)
{
    std::size_t i = 0;
    for (; i < len && word[i]; ++i) {
        char ch = s[i];
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != word[i])
            return false;
    }
    return i == len && !word[i];
}

// Length of the run of decimal digits at s[i..len-1].
std::size_t digit_run(const char* s, std::size_t i, std::size_t len)
{
    std::size_t start = i;
    while (i < len && is_digit(s[i]))
        ++i;
    return i - start;
}

// The digits of a decimal token: its value is m * 10^e10 when the token
// has at most 19 significant digits (exact is then true: leading zeros add
// nothing to m, and m cannot overflow).  The digits, with the point if
// any, are first..last-1.
struct decimal {
    std::uint64_t m;
    int e10;
    bool exact;
    const char* first;
    const char* last;
};

// The first byte of p..last-1 that is neither a zero nor the point, or last.
const char* skip_leading_zeros(const char* p, const char* last)
{
    while (p < last && (*p == '0' || *p == '.'))
        ++p;
    return p;
}

// The digits of first..last-1 from the first that is not zero on.
std::ptrdiff_t significant_digits(const char* first, const char* last)
{
    first = skip_leading_zeros(first, last);
    return (last - first) - (std::find(first, last, '.') != last);
}

// Reads p..end-1, where *end is a NUL that ends the scan, as digits with an
// optional fraction, at least one digit in all, and then an optional
// exponent; false if it is anything else.  With at most token_max digits
// before and after the point and the exponent of scan_exponent, e10 stays
// far inside int.
bool scan_decimal(const char* p, const char* end, decimal& d)
{
    d.m = 0;
    d.first = p;
    std::ptrdiff_t whole, fraction;
    p = scan_digits(p, d.m, whole, fraction);
    std::ptrdiff_t count = whole + fraction;
    if (count == 0)
        return false;
    d.last = p;
    int exponent;
    p = scan_exponent(p, exponent);
    if (p != end)  // null included
        return false;
    d.exact = count <= 19 || significant_digits(d.first, d.last) <= 19;
    d.e10 = exponent - static_cast<int>(fraction);
    return true;
}

// The correctly rounded value when one rounding gives it: m and 10^|e10|
// are then exact doubles, and their IEEE product or quotient is the exact
// value rounded once.
bool value_one_rounding(const decimal& d, double& r)
{
    if (!d.exact || d.m > (std::uint64_t(1) << 53) || d.e10 < -22 || d.e10 > 22)
        return false;
    double m = static_cast<double>(d.m);
    r = d.e10 >= 0 ? m * exact_powers_of_ten[d.e10] : m / exact_powers_of_ten[-d.e10];
    return true;
}

// The double nearest (q + f) * 2^e, ties to even, for 2^62 <= q < 2^64, 0
// <= f < 1 and inexact = (f > 0); false where it rounds past the largest
// double.  The value is rounded at its 53rd bit, or at 2^-1074 where that
// lies higher (a subnormal or zero result): shift is the number of q's bits
// below the rounding place, at least 10.
bool nearest_double(std::uint64_t q, int e, bool inexact, double& r)
{
    int length = (q >> 63) != 0 ? 64 : 63;
    int shift = length - 53;
    if (-1074 - e > shift)
        shift = -1074 - e;
    std::uint64_t kept, half, below;
    if (shift > 64) {  // below 2^(e + 64) <= 2^-1075, half the least subnormal
        kept = half = 0;
        below = 1;
    } else if (shift == 64) {
        kept = 0;
        half = q >> 63;
        below = (q << 1) != 0 || inexact;
    } else {
        kept = q >> shift;
        half = (q >> (shift - 1)) & 1;
        below = (q & ((std::uint64_t(1) << (shift - 1)) - 1)) != 0 || inexact;
    }
    kept += half & (below | (kept & 1));
    int unit = e + shift;  // the value is kept * 2^unit
    const std::uint64_t hidden = std::uint64_t(1) << 52;
    if (kept == 2 * hidden) {  // the rounding carried into a 54th bit
        kept = hidden;
        ++unit;
    }
    std::uint64_t bits = kept;  // a subnormal: unit is -1074
    if (kept >= hidden) {
        int biased = unit + 1075;  // kept * 2^unit = 1.f * 2^(unit + 52)
        if (biased >= 2047)
            return false;
        bits = std::uint64_t(static_cast<unsigned>(biased)) << 52 | (kept - hidden);
    }
    std::memcpy(&r, &bits, sizeof r);
    return true;
}

// The longest whole number the exact path makes: the digits D of the
// longest token (D < 10^token_max < 2^13607, as log2(10) < 3.322), shifted
// left by less than a limb when the division normalizes them, and one limb
// of zeros above (428 limbs for 4096 bytes).
static_assert((token_max * 3322 / 1000 + 1 + 31 + 31) / 32 + 1 <= bignum_limbs,
              "bignums hold the longest token's digits");

// Any other decimal, read exactly in whole numbers.  With the digits D
// (leading zeros dropped, trailing ones moved into e) the value is
// D * 10^e, n digits long, so 10^(n-1+e) <= D * 10^e < 10^(n+e).  At
// n + e <= -324 it is below 10^-324 < 2^-1075, half the least subnormal,
// and rounds to zero; from n + e > 309 on it is at least 10^309, past the
// largest double.  In between:
// - e >= 0: D * 5^e <= D * 10^e < 10^309 < 2^1027 is a whole number,
//   rounded from its top 64 bits and whether any bit below them is set,
//   at 2^e times its place;
// - e < 0: the value is D / (5^k * 2^k) with k = -e <= n + 323, so
//   5^k < 2^10262.  With s = 63 - bits(D) + bits(5^k), the quotient q of
//   D * 2^s by 5^k (of D by 5^k * 2^-s, for s < 0) lies in [2^62, 2^64),
//   as D / 5^k lies between 2^(bits(D) - 1 - bits(5^k)) and
//   2^(bits(D) - bits(5^k) + 1), and the value is (q + f) * 2^(-s - k).
//   Numerator and divisor have at most max(bits(D), 63 + 10262) bits.
number_status value_exact(const decimal& d, double& r)
{
    const char* p = skip_leading_zeros(d.first, d.last);
    const char* end = d.last;
    int e = d.e10;
    while (end > p && (end[-1] == '0' || end[-1] == '.')) {
        e += end[-1] == '0';
        --end;
    }
    if (p == end) {
        r = 0.0;
        return number_ok;
    }

    bignum digits_value;
    big_set(digits_value, 0);
    int n = 0;
    std::uint32_t chunk = 0, scale = 1;
    for (; p < end; ++p) {
        if (*p == '.')
            continue;
        chunk = chunk * 10 + static_cast<std::uint32_t>(*p - '0');
        scale *= 10;
        ++n;
        if (scale == 1000000000u) {
            big_mul_add(digits_value, scale, chunk);
            chunk = 0;
            scale = 1;
        }
    }
    if (scale != 1)
        big_mul_add(digits_value, scale, chunk);

    if (n + e <= -324) {
        r = 0.0;
        return number_ok;
    }
    if (n + e > 309)
        return number_out_of_range;

    std::uint64_t q;
    int binary_exponent;
    bool inexact;
    if (e >= 0) {
        big_mul_pow5(digits_value, e);
        int length;
        q = big_top_64(digits_value, length, inexact);
        binary_exponent = e + length - 64;
    } else {
        int k = -e;
        bignum divisor;
        big_set(divisor, 1);
        big_mul_pow5(divisor, k);
        int s = 63 - big_bit_length(digits_value) + big_bit_length(divisor);
        if (s >= 0)
            big_shift_left(digits_value, s);
        else
            big_shift_left(divisor, -s);
        q = big_divide_64(digits_value, divisor, inexact);
        binary_exponent = -s - k;
    }
    if (!nearest_double(q, binary_exponent, inexact, r))
        return number_out_of_range;
    return number_ok;
}

} // namespace

number_status parse_int(const char* s, std::size_t len, int& v)
{
    if (len > token_max)
        return number_invalid;
    std::size_t i = 0;
    bool negative = false;
    if (i < len && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (digit_run(s, i, len) != len - i || i == len)
        return number_invalid;

    // Accumulate the magnitude, stopping once it is past any int.
    const std::int64_t limit = 2147483648;  // |INT_MIN|
    std::int64_t m = 0;
    for (; i < len && m <= limit; ++i)
        m = m * 10 + (s[i] - '0');
    if (m > limit || (!negative && m == limit))
        return number_out_of_range;
    v = static_cast<int>(negative ? -m : m);
    return number_ok;
}

number_status parse_real(const char* s, std::size_t len, double& v)
{
    if (len > token_max)
        return number_invalid;
    // The scan needs a byte after the token that ends it, and seven more
    // that it may read: a copy has them.
    char text[token_max + 8];
    std::memcpy(text, s, len);
    std::memset(text + len, 0, 8);
    std::size_t i = 0;
    bool negative = false;
    if (i < len && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    const double inf = std::numeric_limits<double>::infinity();
    bool word = i < len && !is_digit(text[i]) && text[i] != '.';
    if (word && (equals_word(text + i, len - i, "inf") ||
                 equals_word(text + i, len - i, "infinity"))) {
        v = negative ? -inf : inf;
        return number_ok;
    }
    if (word && equals_word(text + i, len - i, "nan")) {
        v = std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
        return number_ok;
    }
    decimal d;
    if (!scan_decimal(text + i, text + len, d))
        return number_invalid;
    double r;
    if (!value_one_rounding(d, r) &&
        !(d.exact && short_decimal_value(d.m, d.e10, r))) {
        number_status status = value_exact(d, r);
        if (status != number_ok)
            return status;
    }
    v = negative ? -r : r;
    return number_ok;
}
