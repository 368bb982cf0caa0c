// The numbers that tokens of a data file spell.
#ifndef DATAFILE_NUMBER_H
#define DATAFILE_NUMBER_H

#include "common/compiler.h"
#include "common/ieee_double.h"
#include "datafile/bytes.h"
#include "datafile/input.h"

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
// otherwise), so no locale and no C library has a say.  Values too small
// become subnormal or zero.  A finite literal of at least 2^1024 - 2^970,
// the half between the largest double and 2^1024, rounds past the largest
// double (the half itself goes to the even 2^1024) and is out of range; a
// smaller one, though it may lie above the largest double, reads as it.
number_status parse_real(const char* s, std::size_t len, double& v);

// The usual token of a data file, scanned in the same pass that finds its
// end: an optional '-', then at most 19 digits with an optional '.' among
// or after them.  Its value is m / 10^fraction, rounded once, whenever m <=
// 2^53: m and 10^fraction are then exact doubles, so their IEEE quotient
// is the correctly rounded value, the one parse_real gives.  Past 2^53, or
// with an exponent after it (scan_exponent), its digits times the power of
// ten go to short_decimal_value.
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

// 10^0 .. 10^7.
inline constexpr std::uint32_t powers_of_ten_below_10_8[] = {1,      10,      100,      1000,
                                                            10000,  100000,  1000000,  10000000};

// The value of the eight digits of a word, the first in its low byte, each
// byte the digit itself (0 to 9): pairs of bytes, then pairs of 16-bit
// lanes, then the two 32-bit lanes, each pair the first times its base
// plus the second; no lane's sum reaches the next (99, 9999, 10^8 - 1).
inline std::uint64_t eight_digits_value(std::uint64_t digits)
{
    digits = (digits * 10 + (digits >> 8)) & 0x00ff00ff00ff00ffULL;
    digits = (digits * 100 + (digits >> 16)) & 0x0000ffff0000ffffULL;
    return (digits * 10000 + (digits >> 32)) & 0xffffffffULL;
}

// Appends the digits at p to m, modulo 2^64, eight bytes at a time, and
// returns the first byte that is not one; the eight bytes from it must be
// readable.  In each word, the first byte lowest, every byte that is no
// digit has its top bit set in marks: bytes above '9' by the sum, bytes
// below '0' by the difference, bytes from 0x80 up by themselves.  A carry or
// borrow out of a byte changes only the bytes after it, so the lowest mark
// is exact, and 2^(8 k + 7), its bit alone, times the bytes 7, 6, ..., 0
// from the bottom up puts k, its byte's place, in the top byte.  The k
// digits below it are shifted to the top of the word, with zeros below
// them for leading digits.
inline const char* append_digit_words(const char* p, std::uint64_t& m)
{
    for (;; p += 8) {
        std::uint64_t word = load_first_low(p);
        std::uint64_t digits = word - 0x3030303030303030ULL;
        std::uint64_t marks = ((word + 0x4646464646464646ULL) | digits | word) & 0x8080808080808080ULL;
        if (marks == 0) {
            m = m * 100000000 + eight_digits_value(digits);
            continue;
        }
        int k = static_cast<int>(((marks & (0 - marks)) >> 7) * 0x0001020304050607ULL >> 56);
        if (k != 0)
            m = m * powers_of_ten_below_10_8[k] + eight_digits_value(digits << (64 - 8 * k));
        return p + k;
    }
}

// Appends the digits at p to m as append_digit_words does: the first few
// one at a time, unrolled, as short runs are usual, and from there a word
// at a time.
template <int few>
REGFIT_ALWAYS_INLINE const char* append_run(const char* p, std::uint64_t& m)
{
    for (int i = 0; i < few; ++i, ++p) {
        unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9)
            return p;
        m = m * 10 + digit;
    }
    return append_digit_words(p, m);
}

// The one scan of a decimal's digits, for the one-pass reader and the
// general parser alike: digits at p with an optional '.' among or after
// them, appended to m (modulo 2^64, so exact for up to 19 digits); whole and
// fraction count those before and after the point.  Returns the first byte
// after them.  The scan stops only at a byte that is neither a digit nor the
// point, so the bytes must end with such a byte, and seven more bytes after
// it must be readable.  The digits after the point, many in full-precision
// data, are taken a word at a time.
REGFIT_ALWAYS_INLINE const char* scan_digits(const char* p, std::uint64_t& m,
                                             std::ptrdiff_t& whole, std::ptrdiff_t& fraction)
{
    const char* first = p;
    p = append_run<4>(p, m);
    whole = p - first;
    fraction = 0;
    if (*p == '.') {
        const char* point = ++p;
        p = append_run<6>(p, m);
        fraction = p - point;
    }
    return p;
}

// Scans a plain decimal at p and returns the first byte after it, or null
// where the bytes there do not begin one, under the same rule for its end
// as scan_digits; whether the token ends there is the caller's to check.
inline const char* scan_plain(const char* p, plain_decimal& d)
{
    d.negative = *p == '-';
    p += d.negative;
    std::uint64_t m = 0;  // wraps past 19 digits, which are refused below
    std::ptrdiff_t whole, fraction;
    p = scan_digits(p, m, whole, fraction);
    if (whole + fraction == 0 || whole + fraction > 19)
        return nullptr;
    d.m = m;
    d.whole = static_cast<int>(whole);
    d.fraction = static_cast<int>(fraction);
    return p;
}

// Scans the exponent at p, if any: 'e' or 'E', an optional sign and at
// least one digit.  Its digits are added up only while it is below 10^5,
// so it ends at most 999,999 (from 10^5 on, a token of token_max digits
// lies past both ends of the range either way).  Returns the first byte
// after it, with e its value, or p itself with e = 0 where p begins no
// exponent, or null where 'e' or 'E' has no digits after it.  The same rule
// for the end as scan_digits.
inline const char* scan_exponent(const char* p, int& e)
{
    e = 0;
    if ((*p | 0x20) != 'e')  // 'e' and 'E' alone
        return p;
    ++p;
    bool negative = *p == '-';
    p += negative || *p == '+';
    unsigned first = static_cast<unsigned char>(p[0]) - unsigned{'0'};
    unsigned second = static_cast<unsigned char>(p[1]) - unsigned{'0'};
    if (first <= 9 && second <= 9 && !is_digit(p[2])) {  // two digits, as printf writes them
        e = static_cast<int>(10 * first + second);
        p += 2;
    } else {
        const char* start = p;
        for (; is_digit(*p); ++p)
            if (e < 100000)
                e = e * 10 + (*p - '0');
        if (p == start)
            return nullptr;
    }
    if (negative)
        e = -e;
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
