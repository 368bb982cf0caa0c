// X'WX and X'Wy, built in cache-sized chunks of rows, with vectors of doubles.
#include "regfit/engine/gram.h"
#include "regfit/engine/kernel_shape.h"

#include <cstring>
#include <utility>

// X'WX is built from its lower triangle in tiles of tile_rows x tile_cols
// elements whose running sums stay in registers while a chunk of rows of x
// goes past; the chunks go in observation order, so every element still
// sums its products in ascending k.  An element is owned by exactly one tile
// and loaded and stored by that tile alone: tiles at the edge are shifted
// back inside the matrix, and what they compute twice is thrown away.

namespace {

typedef vector_of<double, lanes> vec;

constexpr int tile_rows = 4;
constexpr int tile_vecs = 2;
constexpr int tile_cols = tile_vecs * lanes;

// Orders above small_order go tile by tile, and a tile must fit inside the
// matrix: every such order is at least tile_cols (and tile_rows).
static_assert(small_order + 1 >= tile_cols && small_order + 1 >= tile_rows,
              "the tiled path needs npr of at least the tile's width");

// About 256 KiB of design rows per chunk, so that a chunk stays in cache
// while every tile passes over it.
int chunk_rows(int npr)
{
    int rows = (256 * 1024 / 8) / npr;
    return rows < 16 ? 16 : rows;
}

bool owned(int i, int j, int own_i, int own_j)
{
    return i >= own_i && j >= own_j && j <= i;
}

// One tile of the lower triangle: rows i0.., columns j0..; it owns the
// elements (i, j) with i >= own_i, j >= own_j and j <= i.  The running sums
// of the elements it does not own start at zero and are thrown away.
void tile(double** x, const double* w, int k0, int k1, double** a,
          int i0, int j0, int own_i, int own_j)
{
    vec acc[tile_rows][tile_vecs];
    for (int r = 0; r < tile_rows; ++r) {
        double start[tile_cols];
        for (int c = 0; c < tile_cols; ++c) {
            int i = i0 + r, j = j0 + c;
            start[c] = owned(i, j, own_i, own_j) ? a[i][j] : 0.0;
        }
        std::memcpy(acc[r], start, sizeof start);
    }

    for (int k = k0; k < k1; ++k) {
        const double* xk = x[k];
        double wk = w[k];
        vec xj[tile_vecs];
        std::memcpy(xj, xk + j0, sizeof xj);
        for (int r = 0; r < tile_rows; ++r) {
            double xi = xk[i0 + r];
            for (int c = 0; c < tile_vecs; ++c)
                acc[r][c] = (xi * xj[c]) * wk + acc[r][c];
        }
    }

    for (int r = 0; r < tile_rows; ++r) {
        double sum[tile_cols];
        std::memcpy(sum, acc[r], sizeof sum);
        for (int c = 0; c < tile_cols; ++c) {
            int i = i0 + r, j = j0 + c;
            if (owned(i, j, own_i, own_j))
                a[i][j] = sum[c];
        }
    }
}

// The lower triangle for rows k0..k1-1, tile by tile.  Needs npr at least
// tile_cols and tile_rows, as every order above small_order has.
void lower_tiled(int npr, const double* w, double** x, int k0, int k1, double** a)
{
    for (int own_i = 0; own_i < npr; own_i += tile_rows) {
        int i0 = own_i + tile_rows <= npr ? own_i : npr - tile_rows;
        int last = i0 + tile_rows - 1;
        for (int own_j = 0; own_j <= last; own_j += tile_cols) {
            int j0 = own_j + tile_cols <= npr ? own_j : npr - tile_cols;
            tile(x, w, k0, k1, a, i0, j0, own_i, own_j);
        }
    }
}

// Orders up to small_order, known when compiled, in one pass over the rows:
// each row of x is copied into a zero-padded row of whole vectors, so that
// row i of the triangle takes its columns 0..i a vector at a time (lanes
// past i, upper-triangle or padding, are summed and thrown away), and the
// running sums of X'Wy and of the triangle stay on the stack, the loops
// unrolled: they start from par and the lower triangle of a, and go back
// there at the end.

template <int n>
void build_small(int npt, const double* w, const double* y, double** x, double* par,
                 double** a)
{
    constexpr std::size_t rows = n;
    constexpr std::size_t vecs = (rows + lanes - 1) / lanes;
    vec sums[rows][vecs];
    double xty[rows];
    for (int i = 0; i < n; ++i) {
        xty[i] = par[i];
        double row[vecs * lanes] = {};
        for (int j = 0; j <= i; ++j)
            row[j] = a[i][j];
        std::memcpy(sums[i], row, sizeof row);
    }
    double padded[vecs * lanes] = {};
    for (int k = 0; k < npt; ++k) {
        const double* xk = x[k];
        double wk = w[k];
        double yk = y[k];
        REGFIT_UNROLL_SMALL
        for (int i = 0; i < n; ++i) {
            padded[i] = xk[i];
            xty[i] = (wk * xk[i]) * yk + xty[i];
        }
        vec xj[vecs];
        std::memcpy(xj, padded, sizeof xj);
        REGFIT_UNROLL_SMALL
        for (int i = 0; i < n; ++i) {
            double xi = xk[i];
            REGFIT_UNROLL_SMALL
            for (int v = 0; v <= i / lanes; ++v)
                sums[i][v] = (xi * xj[v]) * wk + sums[i][v];
        }
    }
    for (int i = 0; i < n; ++i) {
        par[i] = xty[i];
        double row[vecs * lanes];
        std::memcpy(row, sums[i], sizeof row);  // lane l of vector v is column v * lanes + l
        for (int j = 0; j <= i; ++j)
            a[i][j] = row[j];
    }
}

template <int... orders>
void build_small_of(int n, int npt, const double* w, const double* y, double** x,
                    double* par, double** a, std::integer_sequence<int, orders...>)
{
    // Calls build_small<n>: exactly one of the orders matches.
    ((n == orders + 1 ? build_small<orders + 1>(npt, w, y, x, par, a) : void()), ...);
}

} // namespace

void gram_accumulate(int npt, int npr, const double* w, const double* y, double** x,
                     double* par, double** a)
{
    if (npr <= small_order) {
        build_small_of(npr, npt, w, y, x, par, a, std::make_integer_sequence<int, small_order>());
        return;
    }
    int chunk = chunk_rows(npr);
    for (int k0 = 0; k0 < npt; k0 += chunk) {
        int k1 = npt - k0 < chunk ? npt : k0 + chunk;

        // X'Wy, all components advancing together row by row.
        for (int k = k0; k < k1; ++k) {
            const double* xk = x[k];
            double wk = w[k];
            double yk = y[k];
            for (int i = 0; i < npr; ++i)
                par[i] = (wk * xk[i]) * yk + par[i];
        }

        lower_tiled(npr, w, x, k0, k1, a);
    }
}

void gram_clear(int npr, double* par, double** a)
{
    for (int i = 0; i < npr; ++i) {
        par[i] = 0.0;
        for (int j = 0; j <= i; ++j)
            a[i][j] = 0.0;
    }
}

void gram_mirror(int npr, double** a)
{
    for (int i = 1; i < npr; ++i)
        for (int j = 0; j < i; ++j)
            a[j][i] = a[i][j];
}

void gram_build(int npt, int npr, const double* w, const double* y, double** x,
                double* par, double** a)
{
    gram_clear(npr, par, a);
    gram_accumulate(npt, npr, w, y, x, par, a);
    gram_mirror(npr, a);
}
