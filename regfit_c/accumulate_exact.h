// The exact sums of an accumulator: every product of a row rounded as reg_fit
// rounds it, then summed exactly, each sum rounded once where it is read.
// Internal to libregfit_c.
#ifndef REGFIT_C_ACCUMULATE_EXACT_H
#define REGFIT_C_ACCUMULATE_EXACT_H

#include "regfit_c/accumulate_pieces.h"

#include <cstddef>

namespace regfit_c_detail {

// The bytes of the exact sums of an accumulator of npr parameters, a
// multiple of 64.
std::size_t exact_state_bytes(int npr);

// No rows: every sum zero.
void exact_clear(exact_state* s, int npr);

// The first pass over a piece: for each row, in this order, the products
// (x_i*x_j)*w of X'WX for j <= i, (w*x_i)*y of X'Wy, and the totals' w, w*y
// and (y*w)*y, each added to its exact sum.
void exact_add_piece(exact_state* s, int npr, const piece& p);

// The residual pass over a piece: r <- y - X*b as reg_fit computes it (r
// holds y on entry), and (w*r)*r, w and (w*e)*e, e = y - centre, added to
// their exact sums.
void exact_residual_piece(exact_state* s, int npr, const piece& p, const double* par,
                          double centre, double* r);

// into <- into + from, sum by sum.
void exact_merge(exact_state* into, const exact_state* from, int npr);

// Each sum rounded once: X'Wy into par[0..npr-1], the lower triangle of
// X'WX into a[i][j], j <= i; the totals, indexed by REGFIT_TOTAL_*.
void exact_normal_equations(const exact_state* s, int npr, double* par, double** a);
void exact_totals(const exact_state* s, int npr, double* totals);

// The sums as bytes, and back: exact_store_bytes(npr) of them, canonical
// (the same sums give the same bytes); exact_load is false where the bytes
// are no such sums, and may then have written s.
std::size_t exact_store_bytes(int npr);
void exact_store(const exact_state* s, int npr, unsigned char* out);
bool exact_load(exact_state* s, int npr, const unsigned char* in);

}  // namespace regfit_c_detail

#endif
