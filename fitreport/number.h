// The numbers that tokens of a data file spell.
#ifndef FITREPORT_NUMBER_H
#define FITREPORT_NUMBER_H

#include "fitreport/input.h"
#include "common/ieee_double.h"

#include <cstddef>
#include <cstdint>

// Results of parse_int and parse_real.
enum number_status {
    number_ok,
    number_invalid,      // the whole token is not a number of the kind read
    number_out_of_range  // a well-formed number the type cannot hold
};

// Both parsers read s[0..len-1] as one whole token.  A token of more than
// token_max bytes, the reader's limit, is number_invalid whatever it spells
// (the reader never passes one on, and the exact path below is sized for
// the limit); on any result but number_ok, v is left as it was.

// A whole token of optional sign and decimal digits, within int range.
number_status parse_int(const char* s, std::size_t len, int& v);

// A whole token read as a double: optional sign, then digits with an
// optional fraction (".5" and "5." included) and an optional exponent, or
// one of "inf", "infinity" and "nan" in any case.  The result is the
// correctly rounded double, ties to even, from the program's own arithmetic
// (one IEEE rounding where that is exact, whole numbers of many bits
// otherwise), so no locale and no C library has a say; values too small
// become subnormal or zero, and a finite literal that rounds past the
// largest double is out of range.
number_status parse_real(const char* s, std::size_t len, double& v);

// The usual token of a data file, scanned in the same pass that finds its
// end: an optional '-', then at most 19 digits with an optional '.' among
// or after them.  Its value is m / 10^fraction, rounded once, whenever m <=
// 2^53: m and 10^fraction are then exact doubles, so their IEEE quotient
// is the correctly rounded value, the one parse_real gives.
struct plain_decimal {
    std::uint64_t m;  // the digits as one whole number
    int whole;        // how many of them come before the point
    int fraction;     // and after it
    bool negative;
};

inline bool is_digit(char ch)
{
    return static_cast<unsigned>(ch - '0') < 10;
}

// Appends the digits at p to m and returns the first byte that is not one.
inline const char* append_digits(const char* p, std::uint64_t& m)
{
    for (;; ++p) {
        unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9)
            return p;
        m = m * 10 + digit;
    }
}

// Scans a plain decimal at p and returns the first byte after it, or null
// where the bytes there do not begin one.  The scan stops only at a byte
// that is neither a digit nor the point, so the bytes must end with such a
// byte; whether the token ends there is the caller's to check.
inline const char* scan_plain(const char* p, plain_decimal& d)
{
    d.negative = *p == '-';
    p += d.negative;
    const char* first = p;
    std::uint64_t m = 0;  // wraps past 19 digits, which are refused below
    p = append_digits(p, m);
    std::ptrdiff_t whole = p - first;
    std::ptrdiff_t fraction = 0;
    if (*p == '.') {
        const char* point = ++p;
        p = append_digits(p, m);
        fraction = p - point;
    }
    if (whole + fraction == 0 || whole + fraction > 19)
        return nullptr;
    d.m = m;
    d.whole = static_cast<int>(whole);
    d.fraction = static_cast<int>(fraction);
    return p;
}

// 10^0 .. 10^22, all exactly representable.
inline constexpr double exact_powers_of_ten[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of d when one rounding, m / 10^fraction, gives it; false
// otherwise.
inline bool plain_value_one_rounding(const plain_decimal& d, double& v)
{
    if (d.m > (std::uint64_t(1) << 53))
        return false;
    double r = static_cast<double>(d.m) / exact_powers_of_ten[d.fraction];
    v = d.negative ? -r : r;
    return true;
}

#endif
