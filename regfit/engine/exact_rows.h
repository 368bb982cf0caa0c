// The fast front end of exact sums: k sums fed a row of k terms at a time.  Internal to the library.
#ifndef REGFIT_ENGINE_EXACT_ROWS_H
#define REGFIT_ENGINE_EXACT_ROWS_H

#include "regfit/engine/exact_sum.h"

#include <cstddef>
#include <cstdint>

/*
 * exact_rows keeps k exact sums, each fed one term of every row.  Each sum
 * has a bin for every value of a term's top twelve bits (its sign and its
 * exponent field): an unsigned 64-bit total of the significands of the
 * terms that have them, every one a whole number at the same scale.  A
 * term costs a few integer operations and no branch on its kind: zeros,
 * subnormals and normal terms all take the same path, and infinities and
 * NaNs the rare one of a full bin.  A bin whose total reaches 2^63 (after at
 * least 1024 terms) is spilled at once into the sum's exact_sum and starts
 * again from zero, so no bin can overflow; exact_rows_collect spills every
 * bin and merges the exact_sums into the caller's.  The proof of the
 * bounds is in exact_rows.cpp.
 *
 * The storage (exact_rows_bytes(k) bytes, any alignment) is the caller's:
 * 32,832 bytes of bins and an exact_sum of 552 for each sum, 2.27 MB for
 * k = 68, of which the adds touch only the bins of the signs and
 * exponents the terms have (8 bytes each, 8 to a cache line: a sum whose
 * terms span 16 binades of one sign keeps 2 or 3 lines warm).
 * exact_rows_collect reads every bin, about 0.7 million instructions for
 * k = 68: it is meant for the end of many rows.  The fields are the
 * functions'.
 */
struct exact_rows {
    std::size_t k;            // sums, and terms in a row
    std::uint64_t* bins;      // sum j's bins at bins + j * exact_rows_stride
    exact_sum* sums;          // where sum j's bins spill
};

// Bins of a sum: 4096, and a cache line more, so that the bins of the same
// exponent in consecutive sums fall in different sets of a cache.
constexpr std::size_t exact_rows_stride = 4096 + 8;

// The bytes exact_rows_init needs for k sums; 0 when that is more than a
// size_t counts.
std::size_t exact_rows_bytes(std::size_t k);

// r <- k empty sums over storage, exact_rows_bytes(k) (not 0) bytes at
// storage.
void exact_rows_init(exact_rows& r, std::size_t k, void* storage);

// Term j of terms[0 .. k-1] added to sum j, for every j.
void exact_rows_add(exact_rows& r, const double* terms);

// exact_rows_add of each of n rows, row i at terms + i * k.
void exact_rows_add_rows(exact_rows& r, const double* terms, std::size_t n);

/*
 * out[j] <- out[j] + sum j, for j = 0 .. k-1, and r's sums emptied: r
 * takes further rows at once, and a later collect adds only those.
 */
void exact_rows_collect(exact_rows& r, exact_sum* out);

#endif
