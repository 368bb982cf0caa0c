// regfit_acc_new, _free, _add, _merge, _info and _totals: an accumulator's
// storage, the first pass over a chunk piece by piece, and the merge of
// exact sums.
#include "regfit_c/regfit_c.h"

#include "regfit/engine/gram.h"
#include "regfit_c/accumulate_pieces.h"
#include "regfit_c/accumulate_exact.h"
#include "regfit_c/accumulator.h"
#include "regfit_c/checks.h"
#include "datafile/figures.h"

#include <cstdlib>
#include <cstring>

using namespace regfit_c_detail;

namespace {

// The one block of an accumulator: the ordered sums (npr x npr, npr), the
// scratch of a piece (piece_rows x npr, piece_rows, piece_rows), then the
// pointers (npr rows of the triangle, piece_rows rows of a piece), then the
// exact sums where the kind has them.
struct acc_plan {
    // The first two are element counts, the last two are in bytes; bytes leaves out the slack that
    // new_accumulator adds for alignment.
    std::size_t doubles, pointers, exact_offset, bytes;
};

// Sizes are computed in size_t, so npr * npr is not formed as an int. With npr = 3 and pieces of P
// rows, doubles is 9 + 3 + 3P + 2P and pointers is 3 + P. The carving in new_accumulator must
// follow the same order and sizes.
acc_plan plan_accumulator(int sums, int npr)
{
    std::size_t n = static_cast<std::size_t>(npr);
    std::size_t piece = static_cast<std::size_t>(piece_rows_for(npr));
    acc_plan p;
    p.doubles = n * n + n + piece * n + 2 * piece;
    p.pointers = n + piece;
    std::size_t head = p.doubles * sizeof(double) + p.pointers * sizeof(double*);
    // The exact sums start on a boundary of 64 bytes within the block.
    p.exact_offset = (head + 63) / 64 * 64;
    p.bytes = p.exact_offset + (sums == REGFIT_SUMS_EXACT ? exact_state_bytes(npr) : 0);
    return p;
}

}  // namespace

namespace regfit_c_detail {

// Returns the sums to the state before any row, keeping the storage, the row pointers and the
// ones. A finding with row -1 means none. lower_rows must already point at its rows, since
// gram_clear gets them.
void clear_sums(regfit_accumulator* acc)
{
    acc->rows = 0;
    acc->residual_rows = 0;
    acc->negative_weight = 0;
    acc->first_xw = row_finding{-1, 0, -1, 0.0};
    acc->first_y = row_finding{-1, 0, -1, 0.0};
    gram_clear(acc->npr, acc->xty, acc->lower_rows);
    for (double& t : acc->totals)
        t = 0.0;
    if (acc->exact)
        exact_clear(acc->exact, acc->npr);
}

// Expects sums and npr already checked by the caller. *out stays null unless everything succeeded.
int new_accumulator(int sums, int npr, regfit_accumulator** out)
{
    *out = nullptr;
    acc_plan p = plan_accumulator(sums, npr);
    // 64-byte alignment for the exact sums' bins; malloc's 16 would do for
    // the rest.
    void* raw = allocate(p.bytes + 64);
    regfit_accumulator* acc = static_cast<regfit_accumulator*>(allocate(sizeof(regfit_accumulator)));
    if (!raw || !acc) {
        // Either allocation may have failed alone; free accepts null, so both are released without
        // asking which.
        std::free(raw);
        std::free(acc);
        return REGFIT_NO_MEMORY;
    }
    // Moves up to the next multiple of 64: an address 16 past a boundary moves by 48. The outer
    // remainder turns a move of 64 into 0 for an address already aligned, so the move is at most
    // 63 and fits in the 64 extra bytes.
    char* block = static_cast<char*>(raw) + (64 - reinterpret_cast<std::uintptr_t>(raw) % 64) % 64;
    std::size_t n = static_cast<std::size_t>(npr);
    int piece = piece_rows_for(npr);
    std::size_t rows = static_cast<std::size_t>(piece);

    acc->sums = sums;
    acc->npr = npr;
    acc->lower = reinterpret_cast<double*>(block);
    acc->xty = acc->lower + n * n;
    acc->piece_copy = acc->xty + n;
    acc->ones = acc->piece_copy + rows * n;
    acc->piece_resid = acc->ones + rows;
    double** pointers = reinterpret_cast<double**>(block + p.doubles * sizeof(double));
    acc->lower_rows = pointers;
    acc->piece_x = pointers + n;
    acc->piece_rows = piece;
    acc->exact = sums == REGFIT_SUMS_EXACT
                     ? reinterpret_cast<exact_state*>(block + p.exact_offset)
                     : nullptr;
    // The address as allocated, not the aligned one, because only this one may be passed to free.
    acc->block = raw;

    std::memset(acc->lower, 0, n * n * sizeof(double));
    for (std::size_t i = 0; i < n; ++i)
        acc->lower_rows[i] = acc->lower + i * n;
    for (std::size_t k = 0; k < rows; ++k)
        acc->ones[k] = 1.0;
    clear_sums(acc);
    *out = acc;
    return REGFIT_OK;
}

}  // namespace regfit_c_detail

extern "C" int regfit_acc_new(int sums, int npr, regfit_accumulator** acc)
{
    // The kind is checked first because the limit on npr depends on it. A call refused by these
    // checks leaves *acc unwritten.
    if (sums != REGFIT_SUMS_ORDERED && sums != REGFIT_SUMS_EXACT)
        return REGFIT_BAD_ARGUMENT;
    if (npr <= 0)
        return REGFIT_NONPOSITIVE_NPR;
    if (npr > max_npr(sums))
        return REGFIT_TOO_LARGE;
    if (!acc)
        return REGFIT_NULL_ARRAY;
    return new_accumulator(sums, npr, acc);
}

extern "C" void regfit_acc_free(regfit_accumulator* acc)
{
    if (!acc)
        return;
    // The sums, scratch, pointers and exact state all lie in this block, so they go with it.
    std::free(acc->block);
    std::free(acc);
}

extern "C" int regfit_acc_add(regfit_accumulator* acc, int64_t first_row, int layout, int m,
                              const double* x, int ldx, const double* y, const double* w)
{
    chunk ch = {first_row, layout, m, x, ldx, y, w};
    if (int code = check_chunk(acc, ch, acc ? acc->rows : 0))
        return code;

    // With m = 10 and piece_rows = 4, pieces start at rows 0, 4 and 8 of the chunk.
    for (int k0 = 0; k0 < m; k0 += acc->piece_rows) {
        piece p = point_piece(acc, ch, k0);
        find_not_finite(acc, p);
        if (acc->exact) {
            exact_add_piece(acc->exact, acc->npr, p);
            // The exact kind leaves acc->totals at zero; regfit_acc_totals derives its totals from
            // the exact sums instead.
            continue;
        }
        gram_accumulate(p.rows, acc->npr, p.w, p.y, p.x, acc->xty, acc->lower_rows);
        double* t = acc->totals;
        // Rows are added one at a time onto the stored totals, so dividing the same rows into
        // other chunks keeps the order of additions, and with it the rounding.
        for (int k = 0; k < p.rows; ++k) {
            t[REGFIT_TOTAL_SUMW] = p.w[k] + t[REGFIT_TOTAL_SUMW];
            t[REGFIT_TOTAL_WY] = p.w[k] * p.y[k] + t[REGFIT_TOTAL_WY];
            t[REGFIT_TOTAL_SS] = add_square(t[REGFIT_TOTAL_SS], p.y[k], p.w[k]);
        }
    }
    acc->rows += m;
    return REGFIT_OK;
}

// Only exact sums can be merged: ordered ones depend on the order of their additions. All checks
// come before the first change, so a refused merge leaves acc as it was.
extern "C" int regfit_acc_merge(regfit_accumulator* acc, const regfit_accumulator* from)
{
    if (!acc || !from)
        return REGFIT_NULL_ARRAY;
    if (!acc->exact || !from->exact)
        return REGFIT_OUT_OF_ORDER;
    if (acc->npr != from->npr)
        return REGFIT_MISMATCH;
    // Subtracting from INT64_MAX tests the row counts without overflowing: with acc->rows at
    // INT64_MAX - 5, 5 more rows pass and 6 are refused.
    if (acc == from || from->rows > INT64_MAX - acc->rows ||
        from->residual_rows > INT64_MAX - acc->residual_rows)
        return REGFIT_BAD_ARGUMENT;
    exact_merge(acc->exact, from->exact, acc->npr);
    acc->rows += from->rows;
    acc->residual_rows += from->residual_rows;
    acc->negative_weight |= from->negative_weight;
    keep_first(acc->first_xw, from->first_xw);
    keep_first(acc->first_y, from->first_y);
    return REGFIT_OK;
}

extern "C" int regfit_acc_info(const regfit_accumulator* acc, int* sums, int* npr,
                               int64_t* rows, int64_t* residual_rows)
{
    if (!acc || !sums || !npr || !rows || !residual_rows)
        return REGFIT_NULL_ARRAY;
    *sums = acc->sums;
    *npr = acc->npr;
    *rows = acc->rows;
    *residual_rows = acc->residual_rows;
    return REGFIT_OK;
}

extern "C" int regfit_acc_totals(const regfit_accumulator* acc, double* totals)
{
    // totals must have room for REGFIT_NTOTALS doubles.
    if (!acc || !totals)
        return REGFIT_NULL_ARRAY;
    if (acc->exact)
        exact_totals(acc->exact, acc->npr, totals);
    else
        std::memcpy(totals, acc->totals, sizeof acc->totals);
    return REGFIT_OK;
}
