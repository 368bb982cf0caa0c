// A chunk of observations as the accumulators take it: its checks, its
// pieces of at most piece_rows rows with their row pointers, and the scan of
// a piece for values that are not finite.  Internal to libregfit_c.
#ifndef REGFIT_C_ACCUMULATE_PIECES_H
#define REGFIT_C_ACCUMULATE_PIECES_H

#include "regfit_c/accumulator.h"
#include "datafile/diagnosis.h"
#include "regfit_c/checks.h"

#include <cstdint>

namespace regfit_c_detail {

// A chunk as the caller gave it.
struct chunk {
    std::int64_t first_row;
    int layout;
    int m;
    const double* x;
    int ldx;
    const double* y;
    const double* w;
};

// A piece of a chunk, rows k0.. of it: row pointers into the caller's x (or
// a row-major copy of it), its y, and its weights (or unit weights).
struct piece {
    std::int64_t first_row;  // among all the observations
    int rows;
    double** x;
    const double* y;
    const double* w;
};

// The largest npr of an accumulator of the kind.
inline int max_npr(int sums)
{
    return sums == REGFIT_SUMS_EXACT ? REGFIT_ACC_MAX_EXACT_NPR : REGFIT_ACC_MAX_NPR;
}

// The checks of regfit_acc_add and regfit_acc_add_residuals, in their
// order, up to par; expected is the count of rows of the pass before this
// chunk, which ordered sums require of first_row.
inline int check_chunk(const regfit_accumulator* acc, const chunk& ch, std::int64_t expected)
{
    if (!acc)
        return REGFIT_NULL_ARRAY;
    if (!valid_layout(ch.layout))
        return REGFIT_BAD_LAYOUT;
    if (ch.m < 0 || ch.first_row < 0 || ch.first_row > INT64_MAX - ch.m ||
        expected > INT64_MAX - ch.m)
        return REGFIT_BAD_ARGUMENT;
    if (!valid_ld(ch.layout, ch.m, acc->npr, ch.ldx))
        return REGFIT_BAD_LEADING_DIMENSION;
    std::size_t n;
    if (!extent(ch.layout, ch.m, acc->npr, ch.ldx, n))
        return REGFIT_TOO_LARGE;
    if (ch.m > 0 && (!ch.x || !ch.y))
        return REGFIT_NULL_ARRAY;
    if (acc->sums == REGFIT_SUMS_ORDERED && ch.first_row != expected)
        return REGFIT_OUT_OF_ORDER;
    return REGFIT_OK;
}

// Rows k0 .. k0 + piece_rows - 1 of the chunk (fewer at its end).
inline piece point_piece(regfit_accumulator* acc, const chunk& ch, int k0)
{
    int rows = ch.m - k0 < acc->piece_rows ? ch.m - k0 : acc->piece_rows;
    std::size_t npr = static_cast<std::size_t>(acc->npr);
    std::size_t step = static_cast<std::size_t>(ch.ldx);
    for (int k = 0; k < rows; ++k) {
        std::size_t row = static_cast<std::size_t>(k0 + k);
        if (ch.layout == REGFIT_ROW_MAJOR) {
            acc->piece_x[k] = const_cast<double*>(ch.x) + row * step;
            continue;
        }
        // Column by column along the row, as regfit_fit copies.
        double* to = acc->piece_copy + static_cast<std::size_t>(k) * npr;
        const double* from = ch.x + row;
        for (std::size_t j = 0; j < npr; ++j)
            to[j] = from[j * step];
        acc->piece_x[k] = to;
    }
    return piece{ch.first_row + k0, rows, acc->piece_x, ch.y + k0, ch.w ? ch.w + k0 : acc->ones};
}

// Keeps the first weight or regressor, and the first observation, of the
// piece that is not finite, where they come before those kept; notes a
// weight below 0.  The rows are searched only where the piece holds a
// value that is not finite, and an observation only where no weight or
// regressor is kept, which the diagnosis would name first.
inline void find_not_finite(regfit_accumulator* acc, const piece& p)
{
    int npr = acc->npr;
    int negative = 0;
    for (int k = 0; k < p.rows; ++k)
        negative |= p.w[k] < 0.0;
    acc->negative_weight |= negative;
    if (rows_finite(npr, p.rows, p.w, p.y, p.x))
        return;
    for (int k = 0; k < p.rows; ++k) {
        std::int64_t row = p.first_row + k;
        row_finding xw{-1, 0, -1, 0.0};
        if (!finite(p.w[k])) {
            xw = row_finding{row, REGFIT_ARG_W, -1, p.w[k]};
        } else {
            for (int j = 0; j < npr; ++j) {
                if (!finite(p.x[k][j])) {
                    xw = row_finding{row, REGFIT_ARG_X, j, p.x[k][j]};
                    break;
                }
            }
        }
        keep_first(acc->first_xw, xw);
        if (acc->first_xw.row < 0 && !finite(p.y[k]))
            keep_first(acc->first_y, row_finding{row, REGFIT_ARG_Y, -1, p.y[k]});
    }
}

}  // namespace regfit_c_detail

#endif
