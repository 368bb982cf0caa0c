#include "fitreport/format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint64_t powers_of_ten[] = {1,         10,         100,        1000,
                                           10000,     100000,     1000000,    10000000,
                                           100000000, 1000000000};

// 10^k for k < 20, all below 2^64.
std::uint64_t powers_of_ten_64(int k)
{
    std::uint64_t p = 1;
    for (int i = 0; i < k; ++i)
        p *= 10;
    return p;
}

const char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the digits of n into p[0..k+1], two at a time from the right in
// 32-bit arithmetic; unrolled, since k is a constant.
template <int k>
void put_pairs(char* p, std::uint32_t n)
{
    if constexpr (k >= 0) {
        std::uint32_t q = n / 100;
        std::memcpy(p + k, digit_pairs + 2 * (n - 100 * q), 2);
        put_pairs<k - 2>(p, q);
    } else if constexpr (k == -1) {
        p[0] = static_cast<char>('0' + n);
    }
}

// Writes n, below 10^width <= 10^9, in exactly `width` digits with leading
// zeros.
template <int width>
void put_width(char* p, std::uint32_t n)
{
    put_pairs<width - 2>(p, n);
}

// Writes n, at least 10000, in as many digits as it needs; returns the end.
char* put_large_whole(char* p, std::uint64_t n)
{
    int width = 5;
    while (width < 20 && n >= powers_of_ten_64(width))
        ++width;
    char* end = p + width;
    char* q = end;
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
    return end;
}

// Writes n in as many digits as it needs; returns the end.  The usual whole
// part, below 10000, is four digits with leading zeros, built in the first
// four of eight bytes; copying the four that end with the last digit keeps
// the `width` digits that count, with no branch on the size.  Four bytes
// are stored whatever the width, the rest written over next.
inline char* put_whole(char* p, std::uint64_t n)
{
    if (n >= 10000)
        return put_large_whole(p, n);
    std::uint32_t m = static_cast<std::uint32_t>(n);
    char digits[8];
    std::memcpy(digits, digit_pairs + 2 * (m / 100), 2);
    std::memcpy(digits + 2, digit_pairs + 2 * (m % 100), 2);
    int width = 1 + (m >= 10) + (m >= 100) + (m >= 1000);
    std::memcpy(p, digits + 4 - width, 4);
    return p + width;
}

// The product of m < 2^53 and f < 2^32 in two words, hi * 2^64 + lo, from
// 32-bit halves of m: neither partial product can overflow a word.
void multiply(std::uint64_t m, std::uint32_t f, std::uint64_t& hi, std::uint64_t& lo)
{
    std::uint64_t low = (m & 0xffffffffu) * f;  // < 2^64
    std::uint64_t high = (m >> 32) * f;         // < 2^53
    lo = low + (high << 32);
    hi = (high >> 32) + (lo < low);
}

// |v| * 10^decimals rounded to nearest, ties to even, into n, when the
// result is below 2^64; false otherwise.  |v| = m / 2^s exactly with m an
// integer below 2^53, so p = m * 10^decimals < 2^83 is exact in two words,
// and n is p / 2^s rounded by its first dropped bit and the ones below it.
template <int decimals>
bool scaled(std::uint64_t bits, std::uint64_t& n)
{
    int biased = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased != 0)
        m |= std::uint64_t(1) << 52;
    int s = 1075 - (biased != 0 ? biased : 1);
    if (s <= 0)  // |v| >= 2^52, so |v| * 10^6 >= 2^71
        return false;
    if (s > 83) {  // p / 2^s < 1/2: rounds to zero
        n = 0;
        return true;
    }

    std::uint64_t hi, lo;
    multiply(m, static_cast<std::uint32_t>(powers_of_ten[decimals]), hi, lo);
    std::uint64_t q, half, below;  // quotient, first dropped bit, any bit after it
    if (s < 64) {
        // The usual case, |v| between 2^-11 and 2^52 or so.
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

// The precision is a constant here, so that the divisions by its power of
// ten become multiplications.
template <int decimals>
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
    if (!scaled<decimals>(bits, n)) {
        // Too large for the fast path: printf itself.
        return p + std::snprintf(p, format_fixed_max - 1, "%.*f", decimals, std::fabs(v));
    }
    constexpr std::uint64_t scale = powers_of_ten[decimals];
    p = put_whole(p, n / scale);
    *p++ = '.';
    put_width<decimals>(p, static_cast<std::uint32_t>(n % scale));
    return p + decimals;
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
