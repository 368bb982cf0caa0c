// Exact sums of doubles, rounded once: the accumulator, its bytes.  Internal to the library.
#ifndef REGFIT_ENGINE_EXACT_SUM_H
#define REGFIT_ENGINE_EXACT_SUM_H

#include "common/ieee_double.h"

#include <cstddef>
#include <cstdint>

/*
 * An exact_sum holds the exact sum of any number of doubles (up to 2^63 of
 * them in all, the terms of every sum merged into it counted), and gives
 * it rounded once to the nearest double, ties to even.  Since the sum is
 * exact, its value does not depend on the order of the terms, on how they
 * were split into partial sums, or on the order those were merged in; and
 * its bytes (exact_sum_store) are the same on every machine, so partial
 * sums can be merged in another process or on another machine.
 *
 * The finite part is a whole number N of units of 2^-1074 (every double is
 * one), in exact_sum_limbs signed 64-bit limbs, limb i weighing 2^(32 i):
 * N = sum of limb[i] * 2^(32 i), which covers the 2^-1074 of the smallest
 * subnormal to beyond 2^1087, what 2^63 terms of at most the largest double
 * reach.  Each limb holds a digit of 32 bits and room for the carries of
 * exact_sum_pending_limit adds; exact_sum_normalize propagates them (the
 * proof of the bounds is in exact_sum.cpp).  Infinities and NaNs are flags
 * beside it.  The fields are the functions' to write; read them only to
 * check the bounds.
 */
constexpr int exact_sum_limbs = 68;

// The flags of the infinities and NaNs added: +inf, -inf, NaN.
constexpr std::uint32_t exact_sum_plus_infinity = 1;
constexpr std::uint32_t exact_sum_minus_infinity = 2;
constexpr std::uint32_t exact_sum_nan = 4;

// Adds (or merges, or spills) that an exact_sum takes after a normalisation
// before it normalises again, well within what its limbs can hold.
constexpr std::uint32_t exact_sum_pending_limit = std::uint32_t{1} << 20;

// The canonical top limb: -2^20 <= limb[exact_sum_limbs - 1] < 2^20, so
// |N| < 2^(2144 + 20), a sum of magnitude below 2^1090.
constexpr std::int64_t exact_sum_top_bound = std::int64_t{1} << 20;

struct exact_sum {
    std::int64_t limb[exact_sum_limbs];
    std::uint32_t pending;  // adds since the carries were last propagated
    std::uint32_t flags;    // exact_sum_plus_infinity | ...
};

/*
 * The bytes of an exact_sum (exact_sum_store, exact_sum_load), the same on
 * every host, exact_sum_bytes of them:
 *
 *   byte 0      exact_sum_format (1), the layout's version;
 *   byte 1      the flags, 0 to 7;
 *   bytes 2...  limb 0, limb 1, ..., limb 67 of the normalised sum, four
 *               bytes each, lowest first: limbs 0 to 66 are digits 0 to
 *               2^32 - 1, limb 67 the top limb, -2^20 to 2^20 - 1, as 32
 *               bits in two's complement.
 *
 * Every sum has exactly one such form (the same value and the same flags
 * give the same bytes), and a string of bytes is the form of a sum exactly
 * when byte 0 is 1, byte 1 is at most 7 and the top limb is in its range.
 */
constexpr unsigned char exact_sum_format = 1;
constexpr std::size_t exact_sum_bytes = 2 + 4 * exact_sum_limbs;

// s <- the empty sum (exactly zero, no flags).
void exact_sum_clear(exact_sum& s);

// s <- s + t.  An infinity or a NaN sets its flag.
void exact_sum_add(exact_sum& s, double t);

/*
 * s <- s + v * 2^(shift - 1074), or s - v * 2^(shift - 1074) where
 * negative: the addition under exact_sum_add and the spill of the front
 * end's bins (exact_rows.h).  0 <= shift <= 2045, v any 64-bit value.
 */
void exact_sum_add_scaled(exact_sum& s, std::uint64_t v, int shift, bool negative);

// s <- s + other, flags and all; other may be s itself.
void exact_sum_merge(exact_sum& s, const exact_sum& other);

/*
 * The carries propagated: every limb but the top one a digit, 0 to
 * 2^32 - 1, the top one in [-exact_sum_top_bound, exact_sum_top_bound);
 * the value and the flags unchanged.  A sum whose top limb falls outside
 * (only a sum of more than 2^63 terms can) becomes an infinity of its
 * sign: its flag set, its finite part zero.
 */
void exact_sum_normalize(exact_sum& s);

/*
 * The sum rounded once to the nearest double, ties to even: NaN when a NaN
 * was added or both infinities were; otherwise the infinity added, if one
 * was; otherwise the exact finite sum rounded, +0.0 when it is zero, and
 * an infinity of its sign when it rounds past the largest double.
 */
double exact_sum_value(const exact_sum& s);

// bytes[0 .. exact_sum_bytes-1] <- the form of s (s itself unchanged).
void exact_sum_store(const exact_sum& s, unsigned char* bytes);

/*
 * s <- the sum whose form bytes[0 .. exact_sum_bytes-1] are, and true;
 * false, with s unchanged, when they are the form of no sum.  Any bytes
 * may be given.
 */
bool exact_sum_load(exact_sum& s, const unsigned char* bytes);

#endif
