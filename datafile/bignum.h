// Whole numbers of a few thousand bits in 32-bit limbs, for the rare decimal
// that neither one rounding nor a 128-bit power of ten reads exactly.
// Limbs are kept least significant first in an array and combined in
// 64-bit words only, so nothing depends on the host's byte order or word
// size.
#ifndef DATAFILE_BIGNUM_H
#define DATAFILE_BIGNUM_H

#include <cstdint>

// Room for 13,792 bits: the longest token's digits (4096 of them, below
// 2^13607) and the powers of five and shifts that reading it takes, with
// room to spare.  number.cpp checks its bound against it.
constexpr int bignum_limbs = 431;

struct bignum {
    int size;  // limbs in use: limb[size - 1] != 0, or size == 0 for zero
    std::uint32_t limb[bignum_limbs];
};

void big_set(bignum& a, std::uint64_t v);

// a * m + add.
void big_mul_add(bignum& a, std::uint32_t m, std::uint32_t add);

// a * 5^k.
void big_mul_pow5(bignum& a, int k);

// a * 2^k.
void big_shift_left(bignum& a, int k);

// The number of bits of a: 0 for zero, otherwise 1 + the index of its top bit.
int big_bit_length(const bignum& a);

// a / d (d > 0) into a; returns the remainder.
std::uint32_t big_divide_small(bignum& a, std::uint32_t d);

// The 64 bits from the top bit of a > 0 down, so that a = (top + f) *
// 2^(bits - 64) with 0 <= f < 1 (a shorter than 64 bits comes back shifted
// left, f = 0); bits is a's bit length, and sticky says whether f > 0.
std::uint64_t big_top_64(const bignum& a, int& bits, bool& sticky);

// floor(a / b), for b > 0 and a < b * 2^64, by long division in limbs;
// inexact says whether b does not divide a.  a is used up.
std::uint64_t big_divide_64(bignum& a, const bignum& b, bool& inexact);

#endif
