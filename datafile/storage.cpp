// The arrays of one run: sized from the header's counts, taken in few allocations, freed together.
#include "datafile/storage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

std::size_t count_of(long long n)
{
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// p <- storage for n elements, false when the size overflows or the heap
// refuses.  No length gives a null pointer and succeeds.
template <typename T>
bool take(T*& p, std::size_t n)
{
    p = nullptr;
    if (n == 0)
        return true;
    if (n > SIZE_MAX / sizeof(T))
        return false;
    p = static_cast<T*>(std::malloc(n * sizeof(T)));
    return p != nullptr;
}

// rows x cols doubles in one block, and room for the row pointers into it;
// the pointers themselves are set by place_rows or storage_row.
bool take_matrix(double**& m, double*& block, std::size_t rows, std::size_t cols)
{
    m = nullptr;
    block = nullptr;
    if (rows == 0 || cols == 0)
        return true;
    if (rows > SIZE_MAX / cols)
        return false;
    return take(block, rows * cols) && take(m, rows);
}

// Points every row of m into block.
void place_rows(double** m, double* block, std::size_t rows, std::size_t cols)
{
    for (std::size_t i = 0; i < rows; ++i)
        m[i] = block + i * cols;
}

// The storage for window observations of the counts.
bool alloc_rows(storage& s, int npt, int npr, int nc, int window)
{
    s = storage{};
    s.npt = npt;
    s.npr = npr;
    s.nc = nc;
    s.window = window;
    std::size_t n_obs = count_of(window);
    std::size_t n_par = count_of(npr);
    std::size_t n_con = count_of(nc);
    // N may exceed int range, so it is formed in a wider type.
    std::size_t n_all = count_of(static_cast<long long>(npr) + nc);

    bool ok = take(s.w, n_obs) && take(s.y, n_obs) &&
              take_matrix(s.x, s.x_block, n_obs, n_par) &&
              take_matrix(s.c, s.c_block, n_con, n_par) &&
              take(s.par, n_all) && take(s.d, n_con) &&
              take_matrix(s.a, s.a_block, n_all, n_all) &&
              take(s.e, n_par);
    if (!ok) {
        storage_free(s);
        return false;
    }
    // The work matrix is used whole; the rows of x and c as they are read.
    place_rows(s.a, s.a_block, n_all, n_all);
    return true;
}

} // namespace

bool storage_alloc(storage& s, int npt, int npr, int nc)
{
    return alloc_rows(s, npt, npr, nc, npt);
}

bool storage_alloc_window(storage& s, int npt, int npr, int nc, int window,
                          bool (*take_rows)(void* context, storage& s, int rows), void* context)
{
    if (!alloc_rows(s, npt, npr, nc, window))
        return false;
    s.take_rows = take_rows;
    s.context = context;
    return true;
}

bool storage_bytes(int npt, int npr, int nc, std::size_t& bytes)
{
    // The doubles and the row pointers of storage_alloc (a pointer counted
    // as 8 bytes, which it is at most), summed with a check at each step.
    std::size_t n_obs = count_of(npt), n_par = count_of(npr), n_con = count_of(nc);
    std::size_t n_all = count_of(static_cast<long long>(npr) + nc);
    std::size_t parts[][2] = {{n_obs, 2 + n_par},
                              {n_con, n_par + 1},
                              {n_all, n_all + 1},
                              {n_par, 1},
                              {n_obs + n_con + n_all, 1}};
    bytes = 0;
    for (const auto& part : parts) {
        if (part[1] != 0 && part[0] > SIZE_MAX / part[1] / sizeof(double))
            return false;
        std::size_t b = part[0] * part[1] * sizeof(double);
        if (b > SIZE_MAX - bytes)
            return false;
        bytes += b;
    }
    return true;
}

double* storage_row(double** m, double* block, int i, int cols)
{
    m[i] = block + static_cast<std::size_t>(i) * static_cast<std::size_t>(cols);
    return m[i];
}

void storage_free(storage& s)
{
    std::free(s.w);
    std::free(s.y);
    std::free(s.x);
    std::free(s.c);
    std::free(s.par);
    std::free(s.d);
    std::free(s.a);
    std::free(s.e);
    std::free(s.x_block);
    std::free(s.c_block);
    std::free(s.a_block);
    s = storage{};
}

