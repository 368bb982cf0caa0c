// The state of an accumulator (regfit_acc_*): the sums of both passes, the
// rows counted, the first value of the data that is not finite, and the
// scratch of one piece of a chunk.  Internal to libregfit_c.
#ifndef REGFIT_C_ACCUMULATOR_H
#define REGFIT_C_ACCUMULATOR_H

#include "regfit_c/regfit_c.h"

#include <cstddef>
#include <cstdint>

namespace regfit_c_detail {

// A value of x, y or w that is not finite, where the diagnosis names it:
// row -1 for none.  column is x's column, -1 for w and y.
struct row_finding {
    std::int64_t row;
    int argument;  // REGFIT_ARG_X, REGFIT_ARG_Y, REGFIT_ARG_W; 0 for none
    int column;
    double value;
};

struct exact_state;

}  // namespace regfit_c_detail

struct regfit_accumulator {
    int sums;                    // REGFIT_SUMS_ORDERED or REGFIT_SUMS_EXACT
    int npr;
    std::int64_t rows;           // rows of the first pass
    std::int64_t residual_rows;  // rows of the residual pass
    int negative_weight;         // 1 where a weight below 0 was added
    // The first weight or regressor that is not finite, the weight of a row
    // before its regressors; and the first observation that is not, which
    // the diagnosis names only where no weight or regressor is found.
    regfit_c_detail::row_finding first_xw, first_y;

    // Ordered sums, in the order of the rows: the lower triangle of X'WX in
    // the rows of an npr x npr block, X'Wy, and the totals (REGFIT_TOTAL_*).
    // Exact sums keep theirs in exact, and these are not used.
    double* lower;
    double** lower_rows;
    double* xty;
    double totals[REGFIT_NTOTALS];

    // The scratch of one piece of a chunk (a chunk goes in pieces of at most
    // piece_rows rows): row pointers, a row-major copy of a column-major
    // piece, unit weights, the residuals.
    int piece_rows;
    double** piece_x;
    double* piece_copy;
    double* ones;
    double* piece_resid;

    regfit_c_detail::exact_state* exact;  // exact sums; null for ordered ones

    void* block;  // the one allocation that holds all of the above
};

namespace regfit_c_detail {

// The rows of one piece for npr: about 256 KiB of design, between 16 and
// 512 rows.
inline int piece_rows_for(int npr)
{
    int rows = (256 * 1024 / 8) / npr;
    return rows < 16 ? 16 : rows > 512 ? 512 : rows;
}

// Whether v is finite (NaN and the infinities are not).
inline bool finite(double v)
{
    return v - v == 0.0;
}

// f <- g where g comes before f in the diagnosis's order: the lower row,
// and in one row the weight (column -1) before the regressors in order.
inline void keep_first(row_finding& f, const row_finding& g)
{
    if (g.row < 0)
        return;
    if (f.row < 0 || g.row < f.row || (g.row == f.row && g.column < f.column))
        f = g;
}

}  // namespace regfit_c_detail

#endif
