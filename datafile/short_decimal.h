// The double nearest a decimal of at most 19 digits, whatever its exponent,
// from the 128-bit powers of ten: one product of 64-bit words, or two, each
// from four products of 32-bit halves.  Inline, for the reader's one-pass
// path.
#ifndef DATAFILE_SHORT_DECIMAL_H
#define DATAFILE_SHORT_DECIMAL_H

#include "common/compiler.h"
#include "datafile/powers_of_ten.h"

#include <cstdint>
#include <cstring>

// Why this is exact.  Let x = w * 2^z, with z the leading zeros of w, so
// that 2^63 <= x < 2^64, and 10^q = T * 2^b as in powers_of_ten.h.  Then
// w * 10^q = X * 2^(b - z), X = x * T, and 2^190 <= X < 2^192.
//
// The table holds t = floor(T) = hi * 2^64 + lo with 0 <= T - t < 1, and
// t = T for 0 <= q <= 55.  So the product of three words P = x * t has
//     P <= X < P + x < P + 2^64,                                      (1)
// with X = P exactly when t = T; and since hi * 2^64 <= T < (hi + 1) *
// 2^64, the product of two words Q = x * hi has
//     Q <= X / 2^64 < Q + x < Q + 2^64.                               (2)
// Either way the value is known up to a window of less than one unit of
// the product's lowest word.
//
// The rounding to 53 bits reads the product's top word W, whose top bit is
// 62 or 63 (Q >= 2^126, P >= 2^190), with the last place of the double at
// bit s of W: 52 below the top, or higher for a subnormal (s > 63, values
// below 2^-1074, are left to the exact path).  Let r be W's bits below bit
// s, and h = 2^(s-1) the half.  Below W the value has less than two units
// of W's bit 0 at Q (the low word, and the window of (2)), and at P less
// than one unit unless the middle word is all ones (the middle and low
// words, and the window of (1) below one unit of the middle word).  So:
// - r >= h: the value is at least the half, and above it but where r = h,
//   the lower words are zero and the value is exact: a tie.  A window that
//   carries past the next multiple of 2^s changes nothing, as the value
//   rounds up to that multiple either way, nor where the carry would lift
//   the top bit above W's: 2^53 units of 2^s are 2^52 units of 2^(s+1).
// - r <= h - 2, or r = h - 1 at P with the middle word not all ones: the
//   value stays below the half.
// - r = h - 1 otherwise: the window may hold the half, and the rounding is
//   undecided; so is r = h with a zero low word at Q, perhaps a tie.
// At Q the undecided cases go on to P.  At P an exact value (t = T) is
// rounded from all its bits, ties to even; an inexact one is undecided
// only less than 2^64 units below a half, less than 2^-126 of X, and the
// exact path, in whole numbers, decides those.
//
// No decimal w * 10^q, w < 2^64, is exactly a half between doubles unless
// -4 <= q <= 23.  A half has 54 significant bits, odd * 2^e with 2^53 <
// odd < 2^54 (a subnormal half, odd * 2^-1075, is out of reach of w and
// 5^-q < 2^64).  For q < 0, odd * 5^-q divides w * 2^-e, so 5^-q < 2^64 /
// 2^53 = 2^11; for q > 0, 5^q divides odd < 2^54.  The halves with q >= 0
// are exact here and round to even; those with q < 0 fall back.

// Two words, hi * 2^64 + lo.
struct two_words {
    std::uint64_t hi, lo;
};

// a * b in two words, from the four products of their 32-bit halves.
inline two_words multiply_64(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t low = 0xffffffffu;
    std::uint64_t a0 = a & low, a1 = a >> 32, b0 = b & low, b1 = b >> 32;
    std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    std::uint64_t middle = (p00 >> 32) + (p01 & low) + (p10 & low);  // < 3 * 2^32
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), middle << 32 | (p00 & low)};
}

// Where the last place of the double lies in the top word W, whose top bit
// is 62 or 63 and whose bit 0 weighs 2^unit: 52 bits below the top, or,
// for a subnormal, at 2^-1074.
inline int last_place_in_word(std::uint64_t top_word, int unit)
{
    int s = 10 + static_cast<int>(top_word >> 63);
    return unit + s < -1074 ? -1074 - unit : s;
}

// The double nearest w * 10^q, ties to even, into v, for w < 2^64 and
// any q, where the products decide it; false, v left as it was, where the
// caller must work it out exactly: a value less than 2^-126 of its size
// below the half between two doubles, or on the half of a power of ten
// 10^q with -4 <= q <= -1 (the only halves of 19 digits not decided here),
// a value that rounds past the largest double (10^309 and above among
// them), and a value below 2^-1074 with q >= -342 (below that, zero).
inline bool short_decimal_value(std::uint64_t w, int q, double& v)
{
    if (w == 0 || q < power_of_ten_min) {  // w * 10^q < 2^64 * 10^-343 < 2^-1075
        v = 0.0;
        return true;
    }
    if (q > power_of_ten_max)  // at least 10^309
        return false;
    int z = count_leading_zeros_64(w);
    std::uint64_t x = w << z;
    int i = q - power_of_ten_min;
    int unit = 128 + power_of_ten_exponent(q) - z;  // bit 0 of the top word weighs 2^unit

    // The first word of the product, Q, with its window of (2).
    two_words first = multiply_64(x, powers_of_ten.hi[i]);
    std::uint64_t top = first.hi;
    int s = last_place_in_word(top, unit);
    if (s > 63)  // below 2^(unit + 64) <= 2^-1074, and perhaps above half of it
        return false;
    std::uint64_t half = std::uint64_t(1) << (s - 1);
    std::uint64_t rest = top & (2 * half - 1);
    if (rest == half - 1 || (rest == half && first.lo == 0)) {
        // The window of (2) may hold the half: the second product, P, with
        // the window of (1).  The carry into the top word may move its top
        // bit, and with it the last place.
        two_words second = multiply_64(x, powers_of_ten.lo[i]);
        std::uint64_t middle = first.lo + second.hi;
        top = first.hi + (middle < first.lo);
        s = last_place_in_word(top, unit);
        half = std::uint64_t(1) << (s - 1);
        rest = top & (2 * half - 1);
        if (q >= 0 && q <= power_of_ten_exact_max) {
            // X = P: ties to even, with every lower bit in the sticky part.
            bool below = (middle | second.lo) != 0;
            bool odd = (top >> s & 1) != 0;
            rest = rest > half || (rest == half && (below || odd)) ? half : 0;
        } else if (rest == half - 1 && middle == ~std::uint64_t(0)) {
            return false;
        }
    }
    std::uint64_t m = (top >> s) + (rest >= half);  // 2^52 <= m <= 2^53 unless subnormal

    // m units of 2^(unit + s): the exponent field is what lies above 2^52 of
    // m, so m = 2^53 carries into it, and a subnormal m (unit + s = -1074)
    // is the bits themselves.
    std::uint64_t bits = (static_cast<std::uint64_t>(unit + s + 1074) << 52) + m;
    if (bits >= 0x7ff0000000000000ULL)  // rounds past the largest double
        return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

#endif
