#include "fitreport/format.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 u128;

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

// Writes n, below 10^width, in exactly `width` digits with leading zeros.
// Each pair of digits is taken from n on its own, so that the divisions by
// constants do not wait for one another.
template <int width>
void put_width(char* p, std::uint64_t n)
{
    for (int k = 0; k < width / 2; ++k) {
        std::uint64_t pair = n / powers_of_ten[2 * k] % 100;
        std::memcpy(p + width - 2 - 2 * k, digit_pairs + 2 * pair, 2);
    }
    if (width % 2 != 0)
        p[0] = static_cast<char>('0' + n / powers_of_ten[width - 1] % 10);
}

// Writes n in as many digits as it needs; returns the end.
char* put_whole(char* p, std::uint64_t n)
{
    if (n < 100) {
        if (n < 10) {
            *p = static_cast<char>('0' + n);
            return p + 1;
        }
        std::memcpy(p, digit_pairs + 2 * n, 2);
        return p + 2;
    }
    int width = 3;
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

// |v| * 10^decimals rounded to nearest, ties to even, into n, when the
// result is below 2^64; false otherwise.  |v| = m * 2^e exactly with m an
// integer below 2^53, and m * 10^decimals < 2^83 holds in 128 bits, so the
// quotient and the remainder below are exact.
template <int decimals>
bool scaled(std::uint64_t bits, std::uint64_t& n)
{
    int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased != 0)
        m |= std::uint64_t(1) << 52;
    int e = (biased != 0 ? biased : 1) - 1075;

    u128 p = static_cast<u128>(m) * powers_of_ten[decimals];
    if (e >= 0) {
        if (e > 10 || (p >> (64 - e)) != 0)
            return false;
        n = static_cast<std::uint64_t>(p << e);
        return true;
    }
    int s = -e;
    if (s > 83) {  // p / 2^s < 1/2: rounds to zero
        n = 0;
        return true;
    }
    u128 q = p >> s;
    u128 r = p - (q << s);
    u128 half = static_cast<u128>(1) << (s - 1);
    if (r > half || (r == half && (q & 1) != 0))
        ++q;
    if ((q >> 64) != 0)
        return false;
    n = static_cast<std::uint64_t>(q);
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

    std::uint64_t n;
    if (bits >= 0x7ff0000000000000ULL || !scaled<decimals>(bits, n)) {
        // Not finite, or too large for the fast path: to_chars is exact too,
        // and spells the non-finite values as printf does.
        return std::to_chars(p, p + format_fixed_max, v, std::chars_format::fixed, decimals).ptr;
    }
    if (negative)
        *p++ = '-';
    constexpr std::uint64_t scale = powers_of_ten[decimals];
    p = put_whole(p, n / scale);
    *p++ = '.';
    put_width<decimals>(p, n % scale);
    return p + decimals;
}

} // namespace

char* format_fixed(char* p, double v, int decimals)
{
    switch (decimals) {
    case 1: return fixed<1>(p, v);
    case 2: return fixed<2>(p, v);
    case 3: return fixed<3>(p, v);
    case 4: return fixed<4>(p, v);
    case 5: return fixed<5>(p, v);
    case 6: return fixed<6>(p, v);
    case 7: return fixed<7>(p, v);
    case 8: return fixed<8>(p, v);
    default: return fixed<9>(p, v);
    }
}
