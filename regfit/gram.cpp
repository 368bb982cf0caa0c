#include "regfit/gram.h"

#include <cstring>

// X'WX is built from its lower triangle in tiles of tile_rows x tile_cols
// elements whose running sums stay in registers while a chunk of rows of x
// goes past; the chunks go in observation order, so every element still
// sums its products in ascending k.  An element is owned by exactly one tile
// and loaded and stored by that tile alone: tiles at the edge are shifted
// back inside the matrix, and what they compute twice is thrown away.

namespace {

// Lanes of the widest vectors the target has.  Each lane of a vector
// operation is one IEEE operation on doubles, rounded on its own, exactly as
// the scalar operation would be.
#if defined(__AVX512F__)
constexpr int lanes = 8;
#elif defined(__AVX__)
constexpr int lanes = 4;
#else
constexpr int lanes = 2;
#endif
typedef double vec __attribute__((vector_size(lanes * sizeof(double))));

constexpr int tile_rows = 4;
constexpr int tile_vecs = 2;
constexpr int tile_cols = tile_vecs * lanes;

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
// tile_cols (and so tile_rows).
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

// The lower triangle for rows k0..k1-1 when npr is too small for a tile:
// row by row, the running sums in a itself.
void lower_rows(int npr, const double* w, double** x, int k0, int k1, double** a)
{
    for (int k = k0; k < k1; ++k) {
        const double* xk = x[k];
        double wk = w[k];
        for (int i = 0; i < npr; ++i) {
            double* ai = a[i];
            double xi = xk[i];
            for (int j = 0; j <= i; ++j)
                ai[j] = (xi * xk[j]) * wk + ai[j];
        }
    }
}

} // namespace

void gram_build(int npt, int npr, const double* w, const double* y, double** x,
                double* par, double** a)
{
    for (int i = 0; i < npr; ++i) {
        par[i] = 0.0;
        for (int j = 0; j <= i; ++j)
            a[i][j] = 0.0;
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

        if (npr >= tile_cols)
            lower_tiled(npr, w, x, k0, k1, a);
        else
            lower_rows(npr, w, x, k0, k1, a);
    }

    // The upper triangle: the same sums of the same products.
    for (int i = 1; i < npr; ++i)
        for (int j = 0; j < i; ++j)
            a[j][i] = a[i][j];
}
